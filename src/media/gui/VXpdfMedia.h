#pragma once

#include "media/MediaFiles.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QSize>
#include <QStringList>

// One PDF document as a series of page images: the page renderer VXgs turns
// every page into a PNG file in the source's own folder, once, and the
// pages are then served from those files through a pixmap cache.
class VXpdfMedia : public QObject
{
    Q_OBJECT
public:
    explicit VXpdfMedia(bool showProgress, QObject *parent = nullptr);
    ~VXpdfMedia() override;

    bool loadPdfFile(const QString &name, const QString &file);
    // With the name already loaded, only says whether that load gave pages.
    bool loadPdfData(const QString &name, const QByteArray &data);

    int frameCount() const { return pageFiles.size(); }
    int frameRate() const { return 0; }
    // A new image owned by the caller; null for a page out of range.
    QImage *getImage(int page) const;
    // Owned by the cache: valid until the cache is emptied or trims it.
    QPixmap *getPixmap(int page);
    void clearCache() { pixmapCache.clear(); }
    bool getData(QByteArray &data);
    QStringList getImageFileList() const { return pageFiles; }
    QSize frameSize();
    int frameWidth();
    int frameHeight();
    // Removes the page files in tmpDir whose names are prefix, anything, ".png".
    void removeTmpFiles(const QString &prefix);

    // The longest the renderer may run for one document, in milliseconds.
    static int renderTimeLimit;

    int progressValue = 0;
    int progressMax = 100;
    // Guarded: the dialog's parent window may go first.
    QPointer<QProgressDialog> progress;
    QImage *firstPage = nullptr;
    QString errorMesg;
    QString gsProgram;
    QString tmpDir;
    QString mediaName;
    QString pdfFile;
    bool ownDataFile = false;
    QStringList pageFiles;
    QCache<int, QPixmap> pixmapCache;
    bool showProgress;

public slots:
    void slotUpdateProgress();

private:
    QStringList listPages(const QString &stamp) const;

    MediaTempDir privateDir;
    QString dataStamp;
};
