#pragma once

#include "media/MediaFiles.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class MediaStack;
class VXdcmMedia;
class VXpdfMedia;

// The registry of the documents attached to records and shown beside them:
// still images, PDF documents, DICOM objects and audio or video. Each is
// known by a name; the manager knows its kind, keeps its file or loaded
// source, writes downloaded bytes to its own temporary files, hands out
// frames, and removes only the files it wrote.
class MediaManager : public QObject
{
    Q_OBJECT
public:
    enum MediaType { MEDIA_NONE = 0, MEDIA_IMAGE = 1, MEDIA_PDF = 2, MEDIA_DICOM = 3, MEDIA_AV = 4 };

    explicit MediaManager(QObject *parent = nullptr);
    ~MediaManager() override;

    QString addMediaFile(const QString &name, const QString &file);
    QString addMediaData(const QString &name, const QString &suffix, const QByteArray &data);
    QString imageFile(const QString &name, const QString &file);
    QString avFile(const QString &name, const QString &file);
    QString imageFile(const QString &name, const QByteArray &data, const QString &suffix);
    QString avFile(const QString &name, const QByteArray &data, const QString &suffix);
    QString pdfFile(const QString &name, const QString &file);
    QString pdfFile(const QString &name, const QByteArray &data);
    QString dcmFile(const QString &name, const QString &file);
    QString dcmFile(const QString &name, const QByteArray &data);
    void addMediaStack(QPointer<MediaStack> stack);

    int getMediaType(const QString &name) const;
    QString getMediaFile(const QString &name) const;
    QString getMediaInfo(const QString &name) const;
    int frameCount(const QString &name) const;
    int frameRate(const QString &name) const;
    QSize frameSize(const QString &name);
    // Owned by the manager or the source: copy it before the next call.
    QPixmap *getPixmap(const QString &name, int frame);
    bool getData(const QString &name, QByteArray &data, QString &suffix);
    bool isROimage(const QString &suffix) const { return roImageTypes.contains(suffix.toLower()); }
    bool isRWimage(const QString &suffix) const { return rwImageTypes.contains(suffix.toLower()); }

    void setCurrentMedia(const QString &name);
    bool removeMedia(const QString &name);
    // Forgets every document and removes the manager's own temporary files.
    void clear();
    // Tells every stack to drop its documents, then clears.
    void deleteMedia();

    QString errorMesg;
    QString tmpDir;
    QString tmpPrefix = QStringLiteral("VXmedia");
    QList<QPointer<MediaStack>> mediaStacks;
    QHash<QString, int> mediaTypes;
    QHash<QString, VXpdfMedia *> pdfMedia;
    QHash<QString, VXdcmMedia *> dcmMedia;
    QHash<QString, QString> imageFiles;
    QHash<QString, QString> avFiles;
    QStringList dcmOrder;
    QStringList pdfOrder;
    QStringList roImageTypes;
    QStringList rwImageTypes;
    qint32 maxFileSize = 0;

signals:
    void MediaRemoved(const QString &name);

private:
    bool ownTmpFile(const QString &path) const { return !tmpDir.isEmpty() && path.startsWith(tmpDir + tmpPrefix); }
    QString writeTmpFile(QHash<QString, QString> &table, int kind, const QString &name, const QByteArray &data,
        const QString &suffix, const QString &failure);
    void evictOldest(QStringList &order, bool pdf);
    void clearCaches();
    // Makes a source of kind Media for `name`, lets `load` fill it and files
    // it with the others of its kind, the oldest of them given up first;
    // null, with the source's message, when it cannot be loaded.
    template <class Media, class Load>
    Media *loadSource(
        QHash<QString, Media *> &sources, QStringList &order, bool pdf, int type, const QString &name, Load load);

    MediaTempDir privateDir;
};
