/*
 * Fetches images and other media by name from the server and hands them out as bytes, images or
 * pixmaps. A getter returns what is held; otherwise getImageData() sends a request and returns
 * null, and imageReply() later stores the answer and emits ImageAvailable, after which the caller
 * asks again. Bytes lie in imageCache, or aside if too large for it; finished pixmaps lie in
 * QPixmapCache, which all studies share. highResolution, fetchedHighRes and switchPending together
 * decide when a held copy is dropped and fetched anew.
 */
#include "model/Study.h"

#include "import/VXImage.h"
#include "media/MediaTypes.h"
#include "model/Plate.h"
#include "model/StudyConnection.h"
#include "util/ScreenFonts.h"
#include "util/SearchTerms.h"

#include <QBitmap>
#include <QBuffer>
#include <QImageReader>
#include <QPixmapCache>

#include <algorithm>

namespace {

// The unit of cost in imageCache, so its maximum cost is counted in mebibytes too.
constexpr qint64 mebibyte = 1048576;

// A one-bit image stays one bit deep as a QBitmap, which a painter draws in its pen colour.
QPixmap toPixmap(const QImage &image)
{
    if (image.depth() == 1)
        return QBitmap::fromImage(image, Qt::MonoOnly);
    return QPixmap::fromImage(image);
}

} // namespace

// The bytes returned stay owned by the study, and a later insertion may evict them, so callers
// must neither delete nor keep the pointer. Null means no answer yet; an empty array means the
// server answered without an image.
QByteArray *Study::getImageData(const QString &imageName)
{
    if (QByteArray *bytes = imageCache.object(imageName))
        return bytes;
    if (!oversizeName.isEmpty() && oversizeName == imageName)
        return &oversizeBytes;
    // A name already asked for is not requested again while its reply is outstanding.
    for (const ImageRequest *r : std::as_const(imageRequests))
        if (r->name == imageName)
            return nullptr;
    StudyConnection *link = connection();
    if (!link)
        return nullptr;
    const quint16 id = link->loadImage(this, imageName, highResolution);
    imageRequests.append(new ImageRequest(id, imageName));
    return nullptr;
}

void Study::imageReply(
    quint16 id, const QString &contentType, int status, const QString &message, const QByteArray &body)
{
    ImageRequest *request = nullptr;
    for (qsizetype i = 0; i < imageRequests.size(); ++i) {
        // Taking the request off the list before the signal lets a listener ask for the name
        // again. A reply with an unknown id is ignored.
        if (imageRequests.at(i)->id == id) {
            request = imageRequests.takeAt(i);
            break;
        }
    }
    if (!request)
        return;
    const QString imageName = request->name;
    // A failed transfer has no type: the next reply for the name may still
    // give it one.
    const QString media = contentType.mid(6).toLower();
    // Dropping six characters turns "image/png" into "png". The first type learned for a name is
    // kept.
    if (!media.isEmpty() && !mediaTypes.contains(imageName))
        mediaTypes.insert(imageName, media);
    fetchedHighRes.insert(imageName, highResolution);
    // A missing image (404) is no refusal: it prints as a blank page. Nor
    // is 403: the server gives a name the user may not read the same answer
    // whether an image is stored under it or not.
    if (status == 200 || status == 403 || status == 404)
        imageRefusals.remove(imageName);
    else
        imageRefusals.insert(imageName,
            message.isEmpty() ? tr("The server did not send image %1 (status %2).").arg(imageName).arg(status)
                              : message);
    if (status == 200) {
        // Whole mebibytes, at least 1: a body of 3.5 MiB costs 3, one of 20 KiB costs 1.
        const qint64 cost = qMax<qint64>(1, body.size() / mebibyte);
        if (cost > imageCache.maxCost()) {
            // Too large for the cache: held aside (one at a time) so that
            // the windows that wait for it get it instead of asking again
            // and again.
            imageCache.remove(imageName);
            oversizeName = imageName;
            oversizeBytes = body;
        } else {
            imageCache.insert(imageName, new QByteArray(body), cost);
        }
    } else {
        // The empty array marks the name as answered, so getters stop asking until
        // clearFromCache() removes it.
        imageCache.insert(imageName, new QByteArray, 1);
    }
    // Comes after the storing, because listeners ask for the image again at once.
    emit ImageAvailable(imageName);
    delete request;
}

QByteArray *Study::getMediaData(const QString &imageName, QString &type)
{
    QByteArray *bytes = getImageData(imageName);
    if (bytes && mediaTypes.contains(imageName))
        type = mediaTypes.value(imageName);
    return bytes;
}

QString Study::getMediaType(const QString &imageName) const
{
    const auto it = mediaTypes.constFind(imageName);
    return it == mediaTypes.constEnd() ? QString() : mediaDisplayType(it.value());
}

// A null image with pending false means that bytes came but could not be decoded, or that there
// are none. Without a connection pending is true as well.
QImage Study::getImage(const QString &imageName, bool *pending)
{
    if (pending)
        *pending = false;
    const QByteArray *bytes = getImageData(imageName);
    if (!bytes) {
        if (pending)
            *pending = true;
        return QImage();
    }
    QImage image;
    image.loadFromData(*bytes);
    if (getMediaType(imageName) == QLatin1String("CRF") && !imageName.startsWith(QLatin1Char('$')) && !image.isNull()) {
        // Converts dots per metre to dots per inch: 11811 * 0.0254 = 299.9994, rounded to 300.
        const int dx = qRound(image.dotsPerMeterX() * 0.0254);
        const int dy = qRound(image.dotsPerMeterY() * 0.0254);
        const int recorded = getResolution(imageName);
        if (dx == 300 && dy == 300)
            changeHD300ImageRes(image, 306, 294);
        hd300Images.insert(imageName, dx >= 300);
        // A recorded value of 300 or more is kept: after 300, a later copy at 200 changes nothing,
        // while 200 after 100 is stored.
        if ((dx < 300 && recorded < 300) || recorded == 0)
            imageResolutions.insert(imageName, dx);
    }
    return image;
}

// The pointer leads to one of two static pixmaps, one for pages and one for backgrounds, shared by
// all studies. The next call for another image of the same kind overwrites it, so use or copy it
// at once.
QPixmap *Study::getPixmap(const QString &imageName, const QColor &foreground, const QColor &background)
{
    static QPixmap pp;
    static QString pp_key;
    static QPixmap bk_pp;
    static QString bk_pp_key;

    const bool isBackground = Plate::isBkgdName(imageName);
    // The study number keeps equal image names of two studies apart. Image "a" of study 7 in black
    // gives "a_7000000"; clearFromCache() must build the same keys.
    QString key = imageName + QLatin1Char('_') + QString::number(number);
    if (imageName.isEmpty()) {
        pp = QPixmap();
        bk_pp = QPixmap();
        return nullptr;
    }
    // A page held in low resolution, or marked by switchResolution(), is dropped here so that
    // getImage() below requests it again.
    if (highResolution && !isBackground && fetchedHighRes.contains(imageName)) {
        if (!(fetchedHighRes.value(imageName) && !switchPending) && getMediaType(imageName) == QLatin1String("CRF")) {
            pp_key.clear();
            clearFromCache(imageName);
            fetchedHighRes.remove(imageName);
            switchPending = false;
        }
    }
    if (isBackground && background.isValid())
        key += background == QColor(Qt::black) ? QStringLiteral("_bb") : QStringLiteral("_ww");
    if (foreground.isValid())
        key += foreground.name().mid(1);

    QPixmap &held = isBackground ? bk_pp : pp;
    QString &heldKey = isBackground ? bk_pp_key : pp_key;
    if (key == heldKey && !held.isNull())
        return &held;
    QPixmap found;
    if (QPixmapCache::find(key, &found)) {
        held = found;
        heldKey = key;
        return &held;
    }
    bool pending = false;
    QImage image = getImage(imageName, &pending);
    if (pending || image.isNull())
        return nullptr;
    held = toPixmap(image);
    heldKey = key;
    // Only backgrounds deeper than one bit are recoloured, and only with both colours valid;
    // toGrayscale() gets an 8-bit indexed image.
    if (isBackground && image.depth() > 1 && foreground.isValid() && background.isValid()) {
        VXImage indexed(image);
        if (indexed.format() != QImage::Format_Indexed8)
            indexed = VXImage(VXColorMap().convertImage(image, 255));
        indexed.toGrayscale(foreground.rgb(), background.rgb());
        held = toPixmap(indexed);
    }
    QPixmapCache::insert(key, held);
    return &held;
}

// Only a refused name is cleared for another try; a 403 or 404 stays cached as empty.
void Study::forgetRefusal(const QString &imageName)
{
    if (imageRefusals.contains(imageName))
        clearFromCache(imageName);
}

void Study::clearFromCache(const QString &imageName)
{
    imageRefusals.remove(imageName);
    imageCache.remove(imageName);
    if (oversizeName == imageName) {
        oversizeName.clear();
        oversizeBytes.clear();
    }
    const QString k = imageName + QLatin1Char('_') + QString::number(number);
    QPixmapCache::remove(k);
    // QPixmapCache removes by exact key, so a foreground must be listed here for its pixmaps to
    // go.
    for (const char *colour : { "000000", "ccffcc" }) {
        const QString c = QLatin1String(colour);
        QPixmapCache::remove(k + c);
        QPixmapCache::remove(k + QStringLiteral("_bb") + c);
        QPixmapCache::remove(k + QStringLiteral("_ww") + c);
    }
}

// Returns true only if the held copy was dropped and has to be fetched again. Going back to low
// resolution drops nothing.
bool Study::switchResolution(bool highRes, const QString &imageName)
{
    if (imageName.isEmpty() || !highRes || highRes == highResolution) {
        highResolution = highRes;
        return false;
    }
    highResolution = true;
    if (fetchedHighRes.value(imageName, false))
        return false;
    const QString display = getMediaType(imageName);
    if (!display.isEmpty() && display != QLatin1String("CRF"))
        return false;
    switchPending = true;
    clearFromCache(imageName);
    fetchedHighRes.remove(imageName);
    return true;
}

void Study::clearCache()
{
    imageRefusals.clear();
    imageCache.clear();
    oversizeName.clear();
    oversizeBytes.clear();
    QPixmapCache::clear();
    // An empty name makes getPixmap() release both static pixmaps; the colours are not used.
    getPixmap(QString(), QColor(Qt::white), QColor(Qt::black));
}

QString Study::getPlateImageName(unsigned int plate, const QString &visit, QString type, bool usePlt) const
{
    QString v = visit.trimmed();
    if (type.isEmpty())
        type = crfType;
    if (!v.isEmpty()) {
        bool ok = false;
        unsigned int n = visit.trimmed().toUInt(&ok);
        if (!ok)
            n = 0;
        // The visit is replaced by the key of the first range that holds it: if key 2 covers 10 to
        // 19, visit "12" becomes "2". Without a match it stays as given.
        for (auto it = crfBkgdMap.map.constBegin(); it != crfBkgdMap.map.constEnd(); ++it) {
            if (it.value() && it.value()->isInRange(n)) {
                v = QString::number(it.key());
                break;
            }
        }
    }
    QString imageName = getImageFileName(plate, v, type);
    if (usePlt)
        imageName.replace(QLatin1String("VXbkgd"), QLatin1String("plt"));
    if (!imageName.isEmpty())
        imageName.prepend(QLatin1Char('$'));
    return imageName;
}

QSize Study::plateFrameSize(unsigned int plate, bool *pending)
{
    if (pending)
        *pending = false;
    if (plate == 0)
        return QSize();
    const QString name = Plate::bkgdName(plate);
    QByteArray *bytes = getImageData(name);
    if (!bytes) {
        // Unlike in getImage(), pending is true only while a request is really outstanding, so it
        // is false without a connection.
        if (pending)
            *pending = std::any_of(imageRequests.cbegin(), imageRequests.cend(),
                [&name](const ImageRequest *r) { return r->name == name; });
        return QSize();
    }
    // Only the header is read: a missing background is held as no bytes.
    QBuffer in(bytes);
    return QImageReader(&in).size();
}

void Study::setResolution(const QString &imageName, int dpi)
{
    if (!imageResolutions.contains(imageName))
        return;
    if (dpi > 0)
        imageResolutions.insert(imageName, dpi);
    else
        imageResolutions.remove(imageName);
}

double Study::getCrfZoomFactor(const QString &key) const
{
    if (key.isEmpty())
        return 0;
    return crfZoomFactors.value(key, 0);
}

void Study::setCrfZoomFactor(const QString &key, double factor)
{
    // Refusing 0 and less keeps 0 free as getCrfZoomFactor()'s answer for "none stored".
    if (!key.isEmpty() && factor > 0)
        crfZoomFactors.insert(key, factor);
}

void Study::setCRFType(const QString &type, bool notify)
{
    if (type == crfType)
        return;
    // Set before the signal, so listeners that call getPlateImageName() get the new default type.
    crfType = type;
    if (notify)
        emit CRFTypeChanged();
}
