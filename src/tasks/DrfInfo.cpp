/*
 * Collects data retrieval files into one owned list, either by scanning a folder or by taking
 * lines of the server's list. For a folder, setPath must succeed first, then buildDrfList reads
 * each file's heading through readDrf. One cursor is shared by first, next and find, so two walks
 * over the same list cannot be interleaved.
 */
#include "tasks/DrfInfo.h"

#include <QDir>
#include <QFile>
#include <QStringConverter>
#include <QTextStream>

bool DrfInfoList::setPath(const QString &path)
{
    // A refused path leaves the earlier folder in place; only the error text changes.
    if (!QDir(path).exists()) {
        error = QStringLiteral("No such directory: '") + path + QLatin1Char('\'');
        return false;
    }
    folder = path;
    return true;
}

bool DrfInfoList::buildDrfList()
{
    QDir dir(folder);
    const QStringList names = dir.entryList(QStringList() << QStringLiteral("*.drf"),
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // QString compares by character code, so "B.drf" comes before "a.drf" here, unlike in the
    // listing above.
    QStringList sorted = names;
    // Character order, case-sensitive, whatever the folder listing gave.
    std::sort(sorted.begin(), sorted.end());
    for (const QString &name : sorted) {
        QString creation;
        QString description;
        // The listing also returns directories named like a retrieval file; isFile drops them
        // before readDrf would try to open them.
        if (!QFileInfo(fileName(name)).isFile() || !readDrf(fileName(name), creation, description))
            continue;
        append(new DrfInfo(name, creation, description, 0, true));
    }
    return true;
}

bool DrfInfoList::readDrf(const QString &path, QString &creation, QString &description)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line) && line.isEmpty()) { }
    file.close();
    // "# v2 | Late  pages" gives the creation text "v2" and the description "Late pages". When the
    // line is no comment the two texts stay as the caller passed them, and the file still counts
    // as read.
    if (line.startsWith(QLatin1Char('#'))) {
        const QString text = line.mid(1);
        creation = text.section(QLatin1Char('|'), 0, 0).simplified();
        description = text.section(QLatin1Char('|'), 1, 1).simplified();
    }
    return true;
}

void DrfInfoList::load(const QString &line)
{
    if (line.isEmpty())
        return;
    const QString name = line.section(QLatin1Char('|'), 0, 0);
    if (name.isEmpty())
        return;
    // The last section runs to the end of the line, so "a.drf|x|y|z" keeps "y|z" as its
    // description.
    append(new DrfInfo(
        name, line.section(QLatin1Char('|'), 1, 1).trimmed(), line.section(QLatin1Char('|'), 2).trimmed(), 0, false));
}

DrfInfo *DrfInfoList::first()
{
    cursor = 0;
    return next();
}

DrfInfo *DrfInfoList::next()
{
    if (cursor >= entries.size())
        return nullptr;
    return entries.at(cursor++);
}

DrfInfo *DrfInfoList::find(const QString &name)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i)->name == name) {
            // Leaves the cursor behind the hit, so next() goes on from there; a miss does not move
            // it.
            cursor = i + 1;
            return entries.at(i);
        }
    }
    return nullptr;
}

void DrfInfoList::clear()
{
    qDeleteAll(entries);
    entries.clear();
    cursor = 0;
}

bool DrfInfoList::isDrfFile(const QString &name)
{
    return !name.isEmpty() && name.endsWith(QLatin1String(".drf"), Qt::CaseSensitive);
}

QString DrfInfoList::fileName(const QString &name) const
{
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}
