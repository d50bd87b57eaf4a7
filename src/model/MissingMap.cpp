#include "model/MissingMap.h"

#include "model/RangeList.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QtDebug>

namespace {

void readCodeLines(QTextStream &stream, QMap<QString, QString> &map)
{
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        const QStringList p = line.split(QLatin1Char('|'));
        if (p.size() == 2)
            map.insert(p.at(0), p.at(1));
        else if (p.size() == 1)
            map.insert(line, line);
    }
}

QString codeOf(const QMap<QString, QString> &map, const QString &label)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == label)
            return it.key();
    }
    return QString();
}

} // namespace

void MissingMap::load(QTextStream &stream)
{
    readCodeLines(stream, map);
}

bool MissingMap::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream in(&file);
    load(in);
    file.close();
    return true;
}

QString MissingMap::getCode(const QString &label) const
{
    return codeOf(map, label);
}

void MissingMap::dump() const
{
    qDebug("\nCode   Missing Label");
    qDebug("-----  -----------------------------");
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        qDebug("%-4s  %s", it.key().toUtf8().constData(), it.value().toUtf8().constData());
    qDebug("Find missing code: .D = %s", getLabel(QStringLiteral(".D")).toUtf8().constData());
}

void CRFTypeMap::load(QTextStream &stream)
{
    map.clear();
    readCodeLines(stream, map);
}

QString CRFTypeMap::getType(const QString &label) const
{
    return codeOf(map, label);
}

CRFBKGDMap::~CRFBKGDMap()
{
    clear();
}

void CRFBKGDMap::clear()
{
    qDeleteAll(map);
    map.clear();
}

void CRFBKGDMap::load(QTextStream &stream)
{
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList p = line.split(QLatin1Char('|'));
        if (p.size() < 2)
            continue;
        bool ok = false;
        const unsigned int visit = p.at(0).toUInt(&ok, 10);
        if (!ok || map.contains(visit))
            continue;
        auto *list = new Q_UINT32RangeList;
        unsigned int pos = 0;
        if (!list->updateList(p.at(1), pos) || list->isEmpty()) {
            delete list;
            continue;
        }
        map.insert(visit, list);
    }
}

bool CRFBKGDMap::findBackgroundVisit(unsigned int visit, unsigned int &background) const
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value()->isInRange(visit)) {
            background = it.key();
            return true;
        }
    }
    return false;
}
