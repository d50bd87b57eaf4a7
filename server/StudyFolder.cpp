#include "StudyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

bool readFile(const QString &path, QByteArray &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return true;
}

// Table name as asked on the wire -> file name in the study folder.
const QHash<QString, QString> &tableFiles()
{
    static const QHash<QString, QString> files = {
        {"setup", "setup.json"},       {"tips", "tips"},
        {"server.config", "server.config"},
        {"pagemap", "pagemap"},        {"visitmap", "visitmap"},
        {"missingmap", "missingmap"},  {"centers", "centers"},
        {"watermark", "watermark"},    {"qcproblemmap", "qcproblemmap"},
        {"crftypemap", "crftypemap"},  {"crfbkgdmap", "crfbkgdmap"},
        {"qcsort", "qcsort"},          {"editchecks", "editchecks"},
        {"cplatemap", "cplatemap"},    {"cvisitmap", "cvisitmap"},
        {"ccyclemap", "ccyclemap"},    {"ctermmap", "ctermmap"},
        {"qcmessages", "qcmessages"},  {"qccovers", "qccovers"},
        {"qctitles", "qctitles"},      {"lutmap", "lutmap"},
    };
    return files;
}

} // namespace

bool StudyFolder::isSafeName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,127}$"));
    return re.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

bool StudyFolder::open(const QString &folder, unsigned number)
{
    dir = folder;
    studyNumber = number;
    studyName = QStringLiteral("Study %1").arg(number);
    readSetup();
    readCenters();
    return QFileInfo(dir).isDir();
}

bool StudyFolder::hasSetup() const
{
    return QFileInfo::exists(dir + QStringLiteral("/setup.json"));
}

bool StudyFolder::isKnownTable(const QString &info)
{
    return tableFiles().contains(info);
}

bool StudyFolder::table(const QString &info, QByteArray &out) const
{
    const auto it = tableFiles().constFind(info);
    if (it == tableFiles().constEnd())
        return false;
    return readFile(dir + QLatin1Char('/') + it.value(), out);
}

QByteArray StudyFolder::permissionXml(const QString &login) const
{
    QByteArray xml;
    if (isSafeName(login))
        readFile(dir + QStringLiteral("/perms/") + login + QStringLiteral(".xml"), xml);
    return xml;
}

bool StudyFolder::lookupTable(const QString &name, QByteArray &out) const
{
    return isSafeName(name) && readFile(dir + QStringLiteral("/lut/") + name, out);
}

bool StudyFolder::image(const QString &imageId, bool highRes, QByteArray &out, QString &format) const
{
    QString id = imageId;
    QString folder;
    if (id.startsWith(QLatin1Char('$'))) {
        folder = QStringLiteral("/bkgd/");
        id = id.mid(1);
    } else {
        folder = QStringLiteral("/images/");
        // A raster name "yyww/ppppsss" is kept as "yyww_ppppsss".
        id.replace(QLatin1Char('/'), QLatin1Char('_'));
    }
    const int dot = id.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        id = id.left(dot);
    if (!isSafeName(id))
        return false;
    // A background asked with a visit or type suffix falls back to the
    // plate's plain background, as the study's background map allows.
    while (true) {
        const QStringList exts = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("pdf")};
        for (const QString &ext : exts) {
            const QString base = dir + folder + id;
            if (highRes && readFile(base + QStringLiteral("_hd.") + ext, out)) {
                format = ext;
                return true;
            }
            if (readFile(base + QLatin1Char('.') + ext, out)) {
                format = ext;
                return true;
            }
        }
        const int cut = id.lastIndexOf(QLatin1Char('_'));
        if (folder != QLatin1String("/bkgd/") || cut <= 0)
            return false;
        id = id.left(cut);
    }
}

unsigned StudyFolder::siteOf(quint64 pid) const
{
    for (const Site &s : siteList)
        for (const auto &r : s.ranges)
            if (pid >= r.first && pid <= r.second)
                return s.number;
    unsigned monitor = 0;
    for (const Site &s : siteList)
        if (s.errorMonitor)
            monitor = s.number;
    return monitor;
}

QList<unsigned> StudyFolder::sites() const
{
    QList<unsigned> out;
    for (const Site &s : siteList)
        out.append(s.number);
    return out;
}

void StudyFolder::readSetup()
{
    fieldCounts.clear();
    QByteArray json;
    if (!readFile(dir + QStringLiteral("/setup.json"), json))
        return;
    const QJsonObject study = QJsonDocument::fromJson(json).object().value(QStringLiteral("study")).toObject();
    const QString name = study.value(QStringLiteral("name")).toString();
    if (!name.isEmpty())
        studyName = name;
    const QJsonArray plates = study.value(QStringLiteral("plates")).toArray();
    for (const QJsonValue &pv : plates) {
        const QJsonObject plate = pv.toObject();
        const int number = plate.value(QStringLiteral("number")).toInt();
        if (number < 1 || number > 511)
            continue;
        // Each placed field is one "|" field of the record line; the line
        // adds status, level, image, study, plate, the screen status and
        // the two stamps (the visit and patient fields are placed fields),
        // and one more for a plate whose visit is coded in its barcode.
        int placed = 0;
        const QJsonArray refs = plate.value(QStringLiteral("moduleRefs")).toArray();
        for (const QJsonValue &rv : refs) {
            const QJsonObject ref = rv.toObject();
            if (ref.value(QStringLiteral("moduleId")).toInt() <= 0)
                continue;
            placed += ref.value(QStringLiteral("fieldRefs")).toArray().size();
        }
        const bool barcode = plate.value(QStringLiteral("sequenceCoded")).toString() == QLatin1String("Barcode");
        fieldCounts.insert(unsigned(number), placed + 8 + (barcode ? 1 : 0));
    }
}

void StudyFolder::readCenters()
{
    siteList.clear();
    QByteArray text;
    if (!readFile(dir + QStringLiteral("/centers"), text))
        return;
    const QList<QByteArray> lines = text.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('|'));
        if (fields.size() < 11)
            continue;
        Site site;
        site.number = fields.at(0).toUInt();
        for (int i = 10; i < fields.size(); ++i) {
            const QString &f = fields.at(i);
            if (f.contains(QLatin1String("ERROR MONITOR"))) {
                site.errorMonitor = true;
            } else if (f.trimmed() == QLatin1String("*")) {
                site.ranges.append({0, 281474976710655ULL});
            } else if (f.contains(QLatin1Char(' '))) {
                const int sp = f.indexOf(QLatin1Char(' '));
                bool ok1 = false;
                bool ok2 = false;
                const quint64 lo = f.left(sp).toULongLong(&ok1);
                const quint64 hi = f.mid(sp + 1).toULongLong(&ok2);
                if (ok1 && ok2 && lo <= hi)
                    site.ranges.append({lo, hi});
            }
        }
        siteList.append(site);
    }
}
