/*
 * Keeps documents by name and sends each new one down the path for its kind: a PDF or DICOM source
 * object, or a plain file path for images, audio and video. mediaTypes is the index the lookups
 * consult first, so it has to change together with the table of the kind. The methods that add a
 * document return its path, or an empty string when it could not be taken. Loaded sources are
 * limited in number, and the order lists decide which one goes next. Temporary files are told from
 * the user's own by their path, and clear() deletes just the former.
 */
#include "media/gui/MediaManager.h"

#include "media/MediaTypes.h"
#include "media/gui/MediaStack.h"
#include "media/gui/VXdcmMedia.h"
#include "media/gui/VXpdfMedia.h"

#include <QFile>
#include <QImage>

namespace {

// The one picture of still images: getPixmap hands out the last one read.
QPixmap &sharedPixmap()
{
    // Made on first use and not destroyed, since a static QPixmap would otherwise be torn down
    // after the application object it depends on. It is shared by the managers too: a still image
    // read through one replaces the picture handed out by another.
    static QPixmap *qpixmap = new QPixmap;
    return *qpixmap;
}

// Counted separately for PDF and DICOM, so one manager can hold up to ten of each.
const int maxLoaded = 10;

} // namespace

MediaManager::MediaManager(QObject *parent)
    : QObject(parent)
{
    // Temporary paths are made by plain joining of tmpDir and the stamped prefix, so a directory
    // put here must bring its own trailing separator. ownTmpFile relies on the same joining.
    tmpDir = privateDir.path();
    // Both lists are in lower case because the suffix is compared exactly when a document is
    // added.
    roImageTypes = { QStringLiteral("pnm"), QStringLiteral("pgm"), QStringLiteral("pbm"), QStringLiteral("gif") };
    rwImageTypes = { QStringLiteral("xpm"), QStringLiteral("xbm"), QStringLiteral("ppm"), QStringLiteral("tiff"),
        QStringLiteral("tif"), QStringLiteral("png"), QStringLiteral("jp2"), QStringLiteral("jpeg"),
        QStringLiteral("jpg"), QStringLiteral("bmp") };
}

MediaManager::~MediaManager()
{
    deleteMedia();
}

// Chooses the kind by the file's suffix and looks at its first bytes only when there is none. A
// suffix that is not known is taken as audio or video, so "clip.xyz" goes to avFile and it is left
// to the player to accept or reject it.
QString MediaManager::addMediaFile(const QString &name, const QString &file)
{
    QString suffix = file.section(QLatin1Char('.'), -1).toLower();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        errorMesg = tr("Error: unable to read file.");
        return QString();
    }
    const qint64 size = f.size();
    const QByteArray head = f.read(24);
    f.close();
    // A maxFileSize of 0 means no limit.
    if (maxFileSize > 0 && size > maxFileSize) {
        errorMesg = tr("Error: file size is too big (maximum %1 bytes)").arg(maxFileSize);
        return QString();
    }
    // With no dot in it, section() returns the whole string: "scan" gives "scan", which is no
    // suffix. "scan.PDF" gives "pdf" and is kept.
    if (suffix.compare(file, Qt::CaseInsensitive) == 0)
        suffix.clear();
    if (suffix.isEmpty())
        suffix = imageFormat(head);
    if (suffix.isEmpty())
        suffix = avFormat(head);
    if (suffix.isEmpty()) {
        errorMesg = tr("Error: not supported document format");
        return QString();
    }
    if (suffix == QLatin1String("pdf"))
        return pdfFile(name, file);
    if (suffix == QLatin1String("dcm") || suffix == QLatin1String("dic") || suffix == QLatin1String("dicom"))
        return dcmFile(name, file);
    if (rwImageTypes.contains(suffix) || roImageTypes.contains(suffix))
        return imageFile(name, file);
    return avFile(name, file);
}

// The suffix has to come without a dot and in lower case, as it is neither trimmed nor converted
// here. "dcm" is the one spelling that leads to DICOM on this path.
QString MediaManager::addMediaData(const QString &name, const QString &suffix, const QByteArray &data)
{
    if (suffix == QLatin1String("pdf"))
        return pdfFile(name, data);
    if (suffix == QLatin1String("dcm"))
        return dcmFile(name, data);
    if (rwImageTypes.contains(suffix) || roImageTypes.contains(suffix))
        return imageFile(name, data, suffix);
    return avFile(name, data, suffix);
}

QString MediaManager::imageFile(const QString &name, const QString &file)
{
    // A name already known keeps its first path. The file belongs to the user and is not copied,
    // so it must stay readable while the document is shown.
    if (!imageFiles.contains(name)) {
        imageFiles.insert(name, file);
        mediaTypes.insert(name, MEDIA_IMAGE);
    }
    return file;
}

QString MediaManager::avFile(const QString &name, const QString &file)
{
    if (!avFiles.contains(name)) {
        avFiles.insert(name, file);
        mediaTypes.insert(name, MEDIA_AV);
    }
    return file;
}

QString MediaManager::writeTmpFile(QHash<QString, QString> &table, int kind, const QString &name,
    const QByteArray &data, const QString &suffix, const QString &failure)
{
    // The same name means the same document: its earlier file is returned and the new bytes are
    // ignored.
    const auto known = table.constFind(name);
    if (known != table.constEnd())
        return known.value();
    if (data.isEmpty())
        return QString();
    // "png" becomes ".png". getData later reads the suffix back from this path.
    const QString tail = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QString path = tmpDir + mediaStamp(tmpPrefix) + tail;
    // Never write over a file of another document.
    while (QFile::exists(path))
        path = tmpDir + mediaStamp(tmpPrefix) + tail;
    QFile f(path);
    if (tmpDir.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        errorMesg = failure;
        return QString();
    }
    // A short write, as on a full disk, removes the partial file, so no name ever leads to half a
    // document.
    if (f.write(data) != data.size()) {
        f.close();
        f.remove();
        errorMesg = failure;
        return QString();
    }
    f.close();
    // Entered after the file is complete and closed; a failure above leaves both tables as they
    // were.
    table.insert(name, path);
    mediaTypes.insert(name, kind);
    return path;
}

QString MediaManager::imageFile(const QString &name, const QByteArray &data, const QString &suffix)
{
    return writeTmpFile(
        imageFiles, MEDIA_IMAGE, name, data, suffix, tr("Error: unable to create temprary image file."));
}

QString MediaManager::avFile(const QString &name, const QByteArray &data, const QString &suffix)
{
    return writeTmpFile(avFiles, MEDIA_AV, name, data, suffix, tr("Error: unable to create temprary AV file."));
}

// Makes room for one more: nine entries are left alone, while at ten the front one goes, and the
// caller's new entry brings the list back to ten. MediaRemoved is emitted while the source still
// exists, so directly connected listeners can let go of its frames before they are deleted.
void MediaManager::evictOldest(QStringList &order, bool pdf)
{
    if (order.size() < maxLoaded)
        return;
    const QString oldest = order.takeFirst();
    emit MediaRemoved(oldest);
    if (pdf)
        delete pdfMedia.take(oldest);
    else
        delete dcmMedia.take(oldest);
    mediaTypes.remove(oldest);
}

// Drops rendered frames but keeps the sources loaded, so a document can be shown again without
// being read from its file or bytes anew.
void MediaManager::clearCaches()
{
    for (const QString &n : std::as_const(pdfOrder))
        if (VXpdfMedia *m = pdfMedia.value(n))
            m->clearCache();
    for (const QString &n : std::as_const(dcmOrder))
        if (VXdcmMedia *m = dcmMedia.value(n))
            m->clearCache();
}

// Eviction and the clearing of caches come before the load, so the new document does not have to
// fit in memory beside the old ones. The source is registered after it has loaded; on failure its
// message is copied before it is deleted.
template <class Media, class Load>
Media *MediaManager::loadSource(
    QHash<QString, Media *> &sources, QStringList &order, bool pdf, int type, const QString &name, Load load)
{
    evictOldest(order, pdf);
    clearCaches();
    auto *media = new Media(true, this);
    if (!load(media)) {
        errorMesg = media->errorMesg;
        delete media;
        return nullptr;
    }
    sources.insert(name, media);
    mediaTypes.insert(name, type);
    order.append(name);
    return media;
}

QString MediaManager::pdfFile(const QString &name, const QString &file)
{
    if (pdfMedia.contains(name))
        return file;
    // Capturing by reference is fine here because loadSource calls the function before it returns
    // and does not keep it.
    const auto load = [&](VXpdfMedia *m) { return m->loadPdfFile(name, file); };
    return loadSource(pdfMedia, pdfOrder, true, MEDIA_PDF, name, load) ? file : QString();
}

QString MediaManager::pdfFile(const QString &name, const QByteArray &data)
{
    // A name already loaded answers with its source's own file path, and the bytes passed in are
    // not looked at.
    if (VXpdfMedia *loaded = pdfMedia.value(name))
        return loaded->pdfFile;
    const auto load = [&](VXpdfMedia *m) { return m->loadPdfData(name, data); };
    VXpdfMedia *media = loadSource(pdfMedia, pdfOrder, true, MEDIA_PDF, name, load);
    return media ? media->pdfFile : QString();
}

QString MediaManager::dcmFile(const QString &name, const QString &file)
{
    if (dcmMedia.contains(name))
        return file;
    const auto load = [&](VXdcmMedia *m) { return m->loadDcmFile(name, file); };
    return loadSource(dcmMedia, dcmOrder, false, MEDIA_DICOM, name, load) ? file : QString();
}

QString MediaManager::dcmFile(const QString &name, const QByteArray &data)
{
    if (VXdcmMedia *loaded = dcmMedia.value(name))
        return loaded->dataFile;
    const auto load = [&](VXdcmMedia *m) { return m->loadDcmData(name, data); };
    VXdcmMedia *media = loadSource(dcmMedia, dcmOrder, false, MEDIA_DICOM, name, load);
    return media ? media->dataFile : QString();
}

// The pointers are guarded ones: a stack destroyed before the manager turns null in the list,
// which deleteMedia() tests for.
void MediaManager::addMediaStack(QPointer<MediaStack> stack)
{
    if (!mediaStacks.contains(stack))
        mediaStacks.append(stack);
}

int MediaManager::getMediaType(const QString &name) const
{
    return mediaTypes.value(name, MEDIA_NONE);
}

QString MediaManager::getMediaFile(const QString &name) const
{
    switch (getMediaType(name)) {
    case MEDIA_IMAGE:
        return imageFiles.value(name);
    case MEDIA_AV:
        return avFiles.value(name);
    case MEDIA_PDF:
        if (VXpdfMedia *m = pdfMedia.value(name))
            return m->pdfFile;
        break;
    case MEDIA_DICOM:
        if (VXdcmMedia *m = dcmMedia.value(name))
            return m->dataFile;
        break;
    }
    return QString();
}

QString MediaManager::getMediaInfo(const QString &name) const
{
    if (getMediaType(name) == MEDIA_DICOM)
        if (VXdcmMedia *m = dcmMedia.value(name))
            return m->infoTable;
    return QString();
}

// Still images, audio, video and unknown names count as one frame, so 1 does not prove that the
// document exists.
int MediaManager::frameCount(const QString &name) const
{
    switch (getMediaType(name)) {
    case MEDIA_DICOM:
        if (VXdcmMedia *m = dcmMedia.value(name))
            return m->frameCount();
        break;
    case MEDIA_PDF:
        if (VXpdfMedia *m = pdfMedia.value(name))
            return m->frameCount();
        break;
    }
    return 1;
}

// 0 stands for no rate of its own, which covers everything but DICOM.
int MediaManager::frameRate(const QString &name) const
{
    if (getMediaType(name) == MEDIA_DICOM)
        if (VXdcmMedia *m = dcmMedia.value(name))
            return m->frameRate();
    return 0;
}

// Has to produce frame 0 to measure it. For a still image this reads the file and replaces the
// shared picture, so a pointer from an earlier getPixmap call then shows this image.
QSize MediaManager::frameSize(const QString &name)
{
    const QPixmap *p = getPixmap(name, 0);
    if (!p || p->isNull())
        return QSize();
    return p->size();
}

QPixmap *MediaManager::getPixmap(const QString &name, int frame)
{
    switch (getMediaType(name)) {
    case MEDIA_DICOM:
        if (VXdcmMedia *m = dcmMedia.value(name))
            return m->getPixmap(frame);
        break;
    case MEDIA_PDF:
        if (VXpdfMedia *m = pdfMedia.value(name))
            return m->getPixmap(frame);
        break;
    // Read from disk on each call, with the frame number ignored. Audio, video and unknown names
    // match no case and get null.
    case MEDIA_IMAGE: {
        QImage image;
        if (!image.load(imageFiles.value(name)))
            return nullptr;
        sharedPixmap() = QPixmap::fromImage(image);
        return &sharedPixmap();
    }
    }
    return nullptr;
}

bool MediaManager::getData(const QString &name, QByteArray &data, QString &suffix)
{
    // Emptied first, so a failed call cannot leave the bytes of an earlier document with the
    // caller.
    data.clear();
    suffix.clear();
    const int kind = getMediaType(name);
    if (kind == MEDIA_IMAGE || kind == MEDIA_AV) {
        const QString path = kind == MEDIA_IMAGE ? imageFiles.value(name) : avFiles.value(name);
        suffix = path.section(QLatin1Char('.'), -1).toLower();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            errorMesg = kind == MEDIA_IMAGE ? tr("Error: unable to read image file.")
                                            : tr("Error: unable to read media file.");
            return false;
        }
        data = f.readAll();
        return true;
    }
    if (kind == MEDIA_PDF) {
        suffix = QStringLiteral("pdf");
        VXpdfMedia *m = pdfMedia.value(name);
        if (m && m->getData(data))
            return true;
        if (m)
            errorMesg = m->errorMesg;
        return false;
    }
    if (kind == MEDIA_DICOM) {
        suffix = QStringLiteral("dcm");
        VXdcmMedia *m = dcmMedia.value(name);
        if (m && m->getData(data))
            return true;
        if (m)
            errorMesg = m->errorMesg;
        return false;
    }
    return false;
}

// Marks a document as the most recently used. With the order a, b, c, showing a gives b, c, a, so
// b is now the next to be evicted. Images, audio and video have no order list and skip this step.
void MediaManager::setCurrentMedia(const QString &name)
{
    const int kind = getMediaType(name);
    QStringList *order = kind == MEDIA_PDF ? &pdfOrder : kind == MEDIA_DICOM ? &dcmOrder : nullptr;
    if (order) {
        const int at = order->indexOf(name);
        if (at >= 0 && at < order->size() - 1)
            order->move(at, order->size() - 1);
    }
    // Only the frames of the document being shown stay cached.
    clearCaches();
}

// The tables are emptied without asking for the kind, since take() gives null for an absent name
// and deleting null does nothing. Unlike eviction this emits no MediaRemoved, so the caller must
// have let go of the document's frames beforehand.
bool MediaManager::removeMedia(const QString &name)
{
    if (!mediaTypes.contains(name))
        return false;
    delete pdfMedia.take(name);
    delete dcmMedia.take(name);
    imageFiles.remove(name);
    avFiles.remove(name);
    pdfOrder.removeAll(name);
    dcmOrder.removeAll(name);
    mediaTypes.remove(name);
    return true;
}

void MediaManager::clear()
{
    for (VXdcmMedia *m : std::as_const(dcmMedia))
        delete m;
    dcmMedia.clear();
    for (VXpdfMedia *m : std::as_const(pdfMedia))
        delete m;
    pdfMedia.clear();
    // A temporary file the player still holds keeps its entry.
    for (auto it = avFiles.begin(); it != avFiles.end();) {
        // The user's own files just lose their entry. An own file that cannot be deleted yet keeps
        // it, so a later clear() or deleteMedia() can try again.
        if (!ownTmpFile(it.value()) || QFile::remove(it.value()))
            it = avFiles.erase(it);
        else
            ++it;
    }
    for (const QString &path : std::as_const(imageFiles))
        if (ownTmpFile(path))
            QFile::remove(path);
    imageFiles.clear();
    mediaTypes.clear();
    dcmOrder.clear();
    pdfOrder.clear();
}

void MediaManager::deleteMedia()
{
    // The stacks go first so that their players release the files which clear() is about to
    // delete. The pass after it tries the leftovers once more and then forgets them either way.
    for (const QPointer<MediaStack> &stack : std::as_const(mediaStacks))
        if (stack)
            stack->deleteMedia();
    clear();
    for (const QString &path : std::as_const(avFiles))
        if (ownTmpFile(path))
            QFile::remove(path);
    avFiles.clear();
}
