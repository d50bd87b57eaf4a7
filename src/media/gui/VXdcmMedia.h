#pragma once

#include "media/DicomFrames.h"
#include "media/MediaFiles.h"

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QSize>
#include <QStringList>

// One DICOM document as the media viewers use it: it is read once with
// DCMTK, every frame is written to a JPEG file in the source's own folder,
// and frames are then served from those files through a pixmap cache.
class VXdcmMedia : public QObject
{
    Q_OBJECT
public:
    explicit VXdcmMedia(bool showProgress, QObject *parent = nullptr);
    ~VXdcmMedia() override;

    bool loadDcmFile(const QString &name, const QString &file);
    // With the name already loaded, only says whether that load gave frames.
    bool loadDcmData(const QString &name, const QByteArray &data);

    int frameCount() const { return frames; }
    int frameWidth() const { return width; }
    int frameHeight() const { return height; }
    QSize frameSize() const { return QSize(width, height); }
    int frameRate() const { return rate; }
    // A new image owned by the caller; null for a frame without a file.
    QImage *getImage(int frame) const;
    // Owned by the cache: valid until the cache is emptied or trims it.
    QPixmap *getPixmap(int frame);
    void clearCache() { pixmapCache.clear(); }
    bool getData(QByteArray &data);
    QStringList getImageFileList() const { return frameFiles; }

    int progressValue = 0;
    int progressMax = 100;
    // Guarded: the dialog's parent window may go first.
    QPointer<QProgressDialog> progress;
    bool jp2Frames = false;
    int frames = 0;
    int width = 0;
    int height = 0;
    int rate = 0;
    QString errorMesg;
    QString tmpDir;
    QString mediaName;
    QString dataFile;
    bool ownDataFile = false;
    QString infoTable;
    QString framePrefix;
    QStringList frameFiles;
    QCache<int, QPixmap> pixmapCache;
    bool showProgress;

private:
    void clearDcmObject();
    void removeTmpFiles();
    void stepProgress();

    MediaTempDir privateDir;
    DicomFrames reader;
};
