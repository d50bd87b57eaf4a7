/*
 * Reads flat files and converts image ids, file names and formats into each other, keeping no
 * state. An id becomes a file name through imageFileName, imageStored takes such a name, and
 * namesOfImageFile goes back from a file to the ids that reach it. The functions that answer true
 * or false hand their result back through a reference.
 */
#include "ServiceFiles.h"

#include "StudyFolder.h"

#include <QFile>
#include <QHash>

bool readFile(const QString &path, QByteArray &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return true;
}

QStringList textLines(const QByteArray &bytes)
{
    QStringList out;
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        // Only the test trims: a kept line still has its leading and trailing spaces.
        if (!line.trimmed().isEmpty())
            out.append(line);
    }
    return out;
}

bool imageFormat(const QString &format, QString &ext)
{
    // The documents a record may carry; other spellings of a suffix are
    // stored under the one the image fetch looks for.
    static const QHash<QString, QString> spellings
        = { { QStringLiteral("jpeg"), QStringLiteral("jpg") }, { QStringLiteral("tiff"), QStringLiteral("tif") },
              { QStringLiteral("dic"), QStringLiteral("dcm") }, { QStringLiteral("dicom"), QStringLiteral("dcm") } };
    // "TIFF" is lowered, then found as "tif"; a format without another spelling stands for itself.
    const QString f = spellings.value(format.toLower(), format.toLower());
    if (!StudyFolder::imageFormats().contains(f))
        return false;
    ext = f;
    return true;
}

bool imageFileName(const QString &imageId, QString &out)
{
    if (imageId.count(QLatin1Char('/')) > 1 || imageId.startsWith(QLatin1Char('$')))
        return false;
    // Written before the checks below, so out is changed even when they answer false.
    out = imageId;
    out.replace(QLatin1Char('/'), QLatin1Char('_'));
    return StudyFolder::isSafeName(out) && !out.contains(QLatin1Char('.')) && !out.endsWith(QLatin1String("_hd"));
}

bool imageStored(const QString &imagesDir, const QString &file)
{
    return !StudyFolder::storedFormat(imagesDir, file).isEmpty();
}

QStringList namesOfImageFile(const QString &file)
{
    QStringList names { file };
    // Each name replaces one underscore in a fresh copy: "a_b_c" gives "a_b_c", "a/b_c" and
    // "a_b/c".
    for (qsizetype at = file.indexOf(QLatin1Char('_')); at >= 0; at = file.indexOf(QLatin1Char('_'), at + 1))
        names.append(QString(file).replace(at, 1, QLatin1Char('/')));
    return names;
}

QString studyFileOfRouterPage(const QString &page)
{
    return page.size() > 4 ? QString(page).replace(4, 1, QLatin1Char('_')) : page;
}

QString sequencePrefixOf(const QString &imageId)
{
    if (imageId.size() != 12)
        return QString();
    const QChar mark = imageId.at(4);
    if (mark != QLatin1Char('R') && mark != QLatin1Char('/') && mark != QLatin1Char('_'))
        return QString();
    // Compared with 0 to 9 because QChar::isDigit would also take digits of other scripts.
    for (int i = 0; i < 12; ++i)
        if (i != 4 && !(imageId.at(i) >= QLatin1Char('0') && imageId.at(i) <= QLatin1Char('9')))
            return QString();
    QString prefix = imageId.left(9);
    prefix[4] = QLatin1Char('R');
    return prefix;
}
