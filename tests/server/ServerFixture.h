#pragma once

// What the stand-in's suites share: the demo logins and their passwords, a
// session of one of them on study 254, the files of the seed and of the
// running server's data folder, its control path's limits, its store read
// and written beside it, a digest of all it holds, its memory peak, and its
// setup changed.
// Header only.

#include "VxServerProcess.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

inline const QString monitorPassword = QStringLiteral("Monitor254!");
inline const QString sitePassword = QStringLiteral("Site254go");
inline const QString reviewerPassword = QStringLiteral("Review254!");

// The password of the demo login: the monitor's, the site user's, else the
// reviewer's.
inline QString passwordOf(const QString &login)
{
    if (login == QLatin1String("monitor"))
        return monitorPassword;
    return login == QLatin1String("siteuser") ? sitePassword : reviewerPassword;
}

// A session of the demo login with study 254 set; none when a step failed.
inline std::unique_ptr<ost::VxHttpClient> session(const ost::VxServerProcess &server, const QString &login)
{
    return ost::studySession(server.port(), login, passwordOf(login));
}

// The target of a sign-in of the login with the password.
inline QByteArray authorizeTarget(const QString &login, const QString &password)
{
    return "/DEdid?cmd=authorize&username=" + ost::VxHttpClient::encode(login)
        + "&password=" + ost::VxHttpClient::encode(password) + "&prog=Ost";
}

// Connections opened and not signed in, each a client of its own; none
// when one of them could not be opened.
inline std::vector<std::unique_ptr<ost::VxHttpClient>> openConnections(quint16 port, int count)
{
    std::vector<std::unique_ptr<ost::VxHttpClient>> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(std::make_unique<ost::VxHttpClient>(port));
        if (!out.back()->open(20000))
            return {};
    }
    return out;
}

// A file of the demo seed the server's data folder is made from.
inline QByteArray seedFile(const QString &relative)
{
    QFile f(QStringLiteral(OST_SERVER_SEED "/") + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small PNG (the router's canned page image).
inline QByteArray png()
{
    return seedFile(QStringLiteral("router/images/2612.0003001.png"));
}

// A file of the running server's data folder as it is now.
inline QByteArray dataFile(const ost::VxServerProcess &server, const QString &relative)
{
    QFile f(server.dataDir() + QLatin1Char('/') + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file of the running server's data folder (a study's permission
// XML that the next sign-in reads).
inline bool putDataFile(const ost::VxServerProcess &server, const QString &relative, const QByteArray &bytes)
{
    QFile f(server.dataDir() + QLatin1Char('/') + relative);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The file of the user's permission XML in study 254 of the data folder.
inline QString permsFile(const ost::VxServerProcess &server, const char *login)
{
    return server.dataDir() + QStringLiteral("/studies/254/perms/") + QLatin1String(login) + QStringLiteral(".xml");
}

// Changes one element of the user's permission record in the data folder
// (read anew at every select-study, and by a session at its next request).
inline bool setPerm(
    const ost::VxServerProcess &server, const char *login, const QByteArray &element, const QByteArray &value)
{
    QFile f(permsFile(server, login));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = f.readAll();
    f.close();
    const QByteArray open = "<" + element + ">";
    const QByteArray close = "</" + element + ">";
    const qsizetype from = xml.indexOf(open);
    const qsizetype to = xml.indexOf(close, from);
    if (from < 0 || to < 0)
        return false;
    xml.replace(from + open.size(), to - from - open.size(), value);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xml) == xml.size();
}

// The demo login's permission XML with the elements of its first record
// set to the values given; a second record (a further role) is added after
// it when one is given, as elements in the same form.
inline QByteArray permsOf(const char *login, const QList<QPair<QByteArray, QByteArray>> &set,
    const QList<QPair<QByteArray, QByteArray>> &secondRole = {})
{
    QByteArray xml = seedFile(QStringLiteral("studies/254/perms/") + QLatin1String(login) + QStringLiteral(".xml"));
    const auto setIn = [](QByteArray &rec, const QList<QPair<QByteArray, QByteArray>> &values) {
        for (const auto &v : values) {
            const QByteArray open = "<" + v.first + ">";
            const qsizetype from = rec.indexOf(open);
            const qsizetype to = rec.indexOf(QByteArray("</" + v.first + ">"), from);
            if (from >= 0 && to >= 0)
                rec.replace(from + open.size(), to - from - open.size(), v.second);
        }
    };
    const qsizetype from = xml.indexOf("<PERMREC>");
    const qsizetype to = xml.indexOf("</PERMREC>") + qsizetype(qstrlen("</PERMREC>"));
    const QByteArray seedRecord = xml.mid(from, to - from);
    QByteArray first = seedRecord;
    setIn(first, set);
    QByteArray records = first;
    if (!secondRole.isEmpty()) {
        QByteArray second = seedRecord;
        setIn(second, secondRole);
        records += "\n" + second;
    }
    return xml.replace(from, to - from, records);
}

inline bool putPerms(const ost::VxServerProcess &server, const char *login, const QByteArray &xml)
{
    return putDataFile(
        server, QStringLiteral("studies/254/perms/") + QLatin1String(login) + QStringLiteral(".xml"), xml);
}

// The dark pixels of the box: what is written there.
inline int inked(const QImage &img, const QRect &box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

// Sets time limits of the running server through its control path, for
// example "idle=400&request=400".
inline bool setLimits(const ost::VxServerProcess &server, const QByteArray &limits)
{
    ost::VxHttpClient c(server.port());
    return c.open() && c.get("/control/limits?" + limits + "&token=" + server.token()).status == 200;
}

// Runs statements on the store of a stopped server; the first value of the
// last row, as text, when asked.
inline bool onStore(const ost::VxServerProcess &server, const QByteArray &sql, QByteArray *value = nullptr)
{
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(server.dataDir() + QStringLiteral("/store.sqlite"));
    bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK;
    if (ok && value) {
        sqlite3_stmt *st = nullptr;
        ok = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
        while (ok && sqlite3_step(st) == SQLITE_ROW)
            *value = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    } else if (ok) {
        ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

// What the data folder holds: a digest of every file but the store, and of
// every table of the store (or of the tables named), row by row. Two states
// that differ name what changed.
using DataState = QMap<QString, QByteArray>;

inline DataState dataState(const ost::VxServerProcess &server, const QList<QByteArray> &only = {})
{
    DataState out;
    const QString root = server.dataDir();
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        if (relative.startsWith(QLatin1String("store.sqlite")))
            continue;
        QFile f(path);
        out.insert(relative,
            f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1)
                                        : QByteArray("unreadable"));
    }
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(root + QStringLiteral("/store.sqlite"));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        QList<QByteArray> tables = only;
        sqlite3_stmt *st = nullptr;
        if (tables.isEmpty()
            && sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &st, nullptr)
                == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                tables.append(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QByteArray &table : tables) {
            QCryptographicHash rows(QCryptographicHash::Sha1);
            const QByteArray sql = "SELECT * FROM " + table + " ORDER BY rowid";
            st = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                rows.addData("no such table");
            while (st && sqlite3_step(st) == SQLITE_ROW)
                for (int col = 0; col < sqlite3_column_count(st); ++col) {
                    rows.addData(QByteArray(
                        static_cast<const char *>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col)));
                    rows.addData("|");
                }
            sqlite3_finalize(st);
            out.insert(QStringLiteral("store:") + QString::fromUtf8(table), rows.result());
        }
    }
    sqlite3_close(db);
    return out;
}

// What a write to pages may have written: every file of the data folder but
// the store's own, and every row of the store's page tables.
inline DataState pageState(const ost::VxServerProcess &server)
{
    return dataState(server, { "records", "secondary", "queries", "reasons", "lost" });
}

// The names of what differs between two states, "" when they are alike.
inline QString changes(const DataState &before, const DataState &after)
{
    QStringList out;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            out.append(it.key());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            out.append(it.key() + QStringLiteral(" (gone)"));
    return out.join(QStringLiteral(", "));
}

// The most memory the process has held since its peak was last set back,
// in KiB; with "VmRSS:" what it holds now.
inline qint64 peakKiB(qint64 pid, const char *field = "VmHWM:")
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the process's peak back to what it holds now.
inline bool resetPeak(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Changes each object of the array under the key of the owner.
inline void editEach(QJsonObject &owner, const QString &key, const std::function<void(QJsonObject &item)> &edit)
{
    QJsonArray items = owner.value(key).toArray();
    for (int i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        edit(item);
        items[i] = item;
    }
    owner[key] = items;
}

// Study 254's setup as the running server holds it, each plate changed by
// edit.
inline QByteArray setupWithPlates(
    const ost::VxServerProcess &server, const std::function<void(QJsonObject &plate)> &edit)
{
    QJsonObject doc = QJsonDocument::fromJson(dataFile(server, QStringLiteral("studies/254/setup.json"))).object();
    QJsonObject study = doc.value(QStringLiteral("study")).toObject();
    editEach(study, QStringLiteral("plates"), edit);
    doc[QStringLiteral("study")] = study;
    return QJsonDocument(doc).toJson();
}

// Changes each placed field (an entry of "fieldRefs") of the plate, when it
// is the plate of that number.
inline void editPlacedFields(QJsonObject &plate, int number, const std::function<void(QJsonObject &field)> &edit)
{
    if (plate.value(QStringLiteral("number")).toInt() != number)
        return;
    editEach(plate, QStringLiteral("moduleRefs"),
        [&](QJsonObject &ref) { editEach(ref, QStringLiteral("fieldRefs"), edit); });
}
