/*
 * Splits search text into terms, builds and shortens background image names, and checks whether a
 * path can be written. The image name functions share one layout, in which the first underscore
 * ends the plate part and the second ends the type, so a change to what getImageFileName builds
 * must be matched in the two that cut names apart.
 */
#include "util/SearchTerms.h"

#include <QCoreApplication>
#include <QFileInfo>

QStringList parseSearchTerms(const QString &input)
{
    const QString text = input.trimmed();
    const int n = int(text.size());
    QStringList terms;
    int i = 0;
    while (i < n) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        if (text.at(i) == QLatin1Char('\'')) {
            // The phrase ends at an apostrophe followed by white space or the
            // end, so "it's" stays whole.
            int close = -1;
            for (int j = i + 1; j < n; ++j) {
                if (text.at(j) == QLatin1Char('\'') && (j + 1 == n || text.at(j + 1).isSpace())) {
                    close = j;
                    break;
                }
            }
            // With no closing apostrophe the rest of the text is one term and keeps its leading
            // apostrophe.
            if (close < 0) {
                terms.append(text.mid(i));
                break;
            }
            const QString phrase = text.mid(i + 1, close - i - 1);
            if (!phrase.isEmpty())
                terms.append(phrase);
            i = close + 1;
            continue;
        }
        int j = i;
        while (j < n && !text.at(j).isSpace())
            ++j;
        terms.append(text.mid(i, j - i));
        i = j;
    }
    return terms;
}

// Plate 7 with type "2" and suffix "ab" gives plt007_2_ab. A type that is not a number becomes
// "all", but only when there is a suffix; without one it is left out, giving plt007. Plate 0 gives
// an empty name.
QString getImageFileName(unsigned int plate, const QString &type, const QString &suffix)
{
    if (plate == 0)
        return QString();
    QString name = QStringLiteral("plt%1").arg(plate, 3, 10, QLatin1Char('0'));
    bool isNumber = false;
    const unsigned int number = type.toUInt(&isNumber);
    const QString trimmedSuffix = suffix.trimmed();
    if (!trimmedSuffix.isEmpty())
        name += QLatin1Char('_') + (isNumber ? QString::number(number) : QStringLiteral("all")) + QLatin1Char('_')
            + trimmedSuffix;
    else if (isNumber)
        name += QLatin1Char('_') + QString::number(number);
    return name;
}

// From plt007_2_ab.png this makes plt007_all_ab.png with allTypes and plt007.png without;
// plt007_2.png gives plt007.png either way.
QString getDefaultImageFileName(const QString &name, bool allTypes)
{
    const int first = int(name.indexOf(QLatin1Char('_')));
    if (first < 0)
        return name;
    QString result = name.left(first);
    const int second = int(name.indexOf(QLatin1Char('_'), first + 1));
    if (allTypes && second >= 0)
        return result + QStringLiteral("_all") + name.mid(second);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot >= 0)
        result += name.mid(dot);
    return result;
}

// Keeps the type and drops what follows it up to the extension: plt007_2_ab.png becomes
// plt007_2.png.
QString stripBkgdType(const QString &name)
{
    const int first = int(name.indexOf(QLatin1Char('_')));
    const int second = first < 0 ? -1 : int(name.indexOf(QLatin1Char('_'), first + 1));
    if (second < 0)
        return name;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return name.left(second) + (dot >= 0 ? name.mid(dot) : QString());
}

// Text that is not a number counts as 0, so "10" sorts after "9" and "abc" ties with "0".
bool sortStrAsUInt(const QString &a, const QString &b)
{
    return a.toUInt() < b.toUInt();
}

bool isFileWritable(const QString &path, QString &error, bool isFile)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        if (isFile) {
            error = QCoreApplication::translate("QCoreApplication", "Invalid file name specified.");
            return false;
        }
        if (!info.isWritable()) {
            error = QCoreApplication::translate("QCoreApplication", "No permission on specified directory.");
            return false;
        }
        return true;
    }
    if (!isFile) {
        error = QCoreApplication::translate("QCoreApplication", "Invalid directory specified.");
        return false;
    }
    bool writable;
    if (info.exists()) {
        writable = info.isWritable();
    } else {
        // A file yet to be created needs an existing, writable folder; a bare name is looked up in
        // the current directory.
        const QFileInfo folder(info.absolutePath());
        writable = folder.isDir() && folder.isWritable();
    }
    if (!writable)
        error = QCoreApplication::translate("QCoreApplication", "No permission on specified file.");
    return writable;
}
