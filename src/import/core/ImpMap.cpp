/*
 * Writes an import field map to a text file of key=value lines and reads it back into the same
 * public fields. save() and read() have to agree on the key names, since a line with an unknown
 * key is passed over in silence. Both return false with the reason in errMsg, and both record the
 * path in mapFile only once they have succeeded. Callers set curPlate before read(), which
 * compares the map's plate with it.
 */
#include "import/core/ImpMap.h"

#include "util/OutputFile.h"

#include <QFile>
#include <QTextStream>

// Resets curPlate as well, so the current plate has to be set again before the next read().
// createdBy and createdAt keep their values.
void ImpMap::clear()
{
    mapFile.clear();
    errMsg.clear();
    isLoaded = false;
    curPlate = 0;
    mapStudy = 0;
    mapPlate = 0;
    mapField.clear();
    mapValue.clear();
    mapSep.clear();
    mapHeader.clear();
    mapFormat.clear();
}

bool ImpMap::save(const QString &path)
{
    OutputFile file(path);
    if (!file.open()) {
        errMsg = tr("Error: unable to open file:<br> %1").arg(path) + QStringLiteral("<br>") + file.errorString();
        return false;
    }
    // read() skips this line because of its leading "#", so who made the map and when is not
    // loaded back.
    QString text = QStringLiteral("# Ostrella Import field map created by ") + createdBy + QLatin1Char(' ') + createdAt
        + QLatin1Char('\n');
    text += QStringLiteral("MapStudy=") + QString::number(mapStudy) + QLatin1Char('\n');
    text += QStringLiteral("MapPlate=") + QString::number(mapPlate) + QLatin1Char('\n');
    text += QStringLiteral("MapField=") + mapField + QLatin1Char('\n');
    text += QStringLiteral("MapValue=") + mapValue + QLatin1Char('\n');
    text += QStringLiteral("MapSep=") + mapSep + QLatin1Char('\n');
    text += QStringLiteral("MapHeader=") + mapHeader + QLatin1Char('\n');
    text += QStringLiteral("MapFormat=") + mapFormat + QLatin1Char('\n');
    // A map cut short by a full disk would set the next import up wrongly:
    // it is written whole or not at all.
    if (!file.write(text.toUtf8()) || !file.commit()) {
        errMsg = tr("Error: unable to write file:<br> %1").arg(path) + QStringLiteral("<br>") + file.errorString();
        return false;
    }
    mapFile = path;
    return true;
}

// Fields whose keys the file lacks keep the values they had. A true result can still come with
// text in errMsg.
bool ImpMap::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errMsg = tr("Error: unable to open file:<br> %1").arg(path);
        return false;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool numberRead = false;
    // Comment and blank lines count towards the 100 as well.
    for (int lineNo = 0; lineNo < 100 && !in.atEnd(); ++lineNo) {
        const QString raw = in.readLine();
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first "=" splits the line, so "MapField=a=b" gives the key "MapField" and the
        // value "a=b". A line without "=" is a key with an empty value.
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.isEmpty())
            continue;
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (key == QLatin1String("MapStudy") || key == QLatin1String("MapPlate")) {
            bool ok = false;
            const int n = value.toInt(&ok, 10);
            (key == QLatin1String("MapStudy") ? mapStudy : mapPlate) = ok ? n : 0;
            numberRead = ok;
        } else if (key == QLatin1String("MapField")) {
            mapField = value;
        } else if (key == QLatin1String("MapValue")) {
            mapValue = value;
        } else if (key == QLatin1String("MapFormat")) {
            mapFormat = value;
        } else if (key == QLatin1String("MapSep")) {
            // Trimming takes a tab that is the whole value: read it from the
            // line as it stands.
            const int rawEq = raw.indexOf(QLatin1Char('='));
            const QString sep = raw.mid(rawEq + 1);
            if (sep == QLatin1String("\t"))
                mapSep = sep;
            else if (value == QLatin1String("|") || value == QLatin1String(","))
                mapSep = value;
            else
                mapSep = QStringLiteral("|");
        } else if (key == QLatin1String("MapHeader")) {
            // The case of the word does not matter: "YES" becomes "yes", while "1" or an empty
            // value becomes "no".
            mapHeader = value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ? QStringLiteral("yes")
                                                                                      : QStringLiteral("no");
        }
    }
    file.close();
    if (mapField.isEmpty() && mapValue.isEmpty() && mapSep.isEmpty() && mapHeader.isEmpty() && mapFormat.isEmpty()) {
        errMsg = tr("Error: No field map info loaded from file:<br>%1").arg(path);
        return false;
    }
    // A map that names no readable study or plate cannot be applied to a
    // plate: say so rather than fail without a reason.
    if (!numberRead || mapPlate == 0) {
        errMsg = tr("Error: invalid plate number");
        return false;
    }
    // A map made for another plate is still loaded: errMsg holds a warning here, not a failure.
    if (mapPlate != curPlate)
        errMsg = tr("This map file is for another plate %1!").arg(mapPlate);
    isLoaded = true;
    mapFile = path;
    return true;
}
