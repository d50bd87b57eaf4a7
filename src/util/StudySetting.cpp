/*
 * Keeps one user's settings for one study in the OSTPREF table, with kColumns tying each column
 * name to a member for reading, merging and writing. read fills the members from the row, or from
 * the QSettings store when no row is found, and records them in known with their key. save
 * compares the members with known, reads the row again and puts this client's changes on top of
 * it. Without a usable database and key, read and save change nothing, while dump prints the
 * members regardless.
 */
#include "util/StudySetting.h"

#include "util/ClientModes.h"
#include "util/PreferenceDb.h"

#include <QSettings>

#include <cstdio>

namespace {

// Every value column with the member it fills, in the order of `columns`.
struct Column
{
    const char *name;
    // One of number and text is set and the other null; the code asks number alone which of them
    // applies.
    int StudySetting::*number;
    QString StudySetting::*text;
};

// The columns that hold bit masks: two clients that each change a bit of
// the same mask both keep their bit.
bool isMaskColumn(const char *name)
{
    return qstrcmp(name, "Preference") == 0 || qstrcmp(name, "Preference2") == 0 || qstrcmp(name, "PreferLock") == 0;
}

// Positions in this table must match columns, values() and the fields of a fetched row, which are
// paired by index. An entry added here is read and saved without further code, but OSTPREF must
// have the column, and dump lists its members by hand.
const Column kColumns[] = {
    { "StudyNum", &StudySetting::studyNum, nullptr },
    { "Preference", &StudySetting::preference, nullptr },
    { "Preference2", &StudySetting::preference2, nullptr },
    { "PreferLock", &StudySetting::preferLock, nullptr },
    { "Timeout", &StudySetting::timeout, nullptr },
    { "Logout", &StudySetting::logout, nullptr },
    { "LogoutTime", nullptr, &StudySetting::logoutTime },
    { "Window", &StudySetting::window, nullptr },
    { "Xpos", &StudySetting::xpos, nullptr },
    { "Ypos", &StudySetting::ypos, nullptr },
    { "Width", &StudySetting::width, nullptr },
    { "Height", &StudySetting::height, nullptr },
    { "Record", nullptr, &StudySetting::record },
    { "Query", &StudySetting::query, nullptr },
    { "QuerySite", &StudySetting::querySite, nullptr },
    { "Reason", &StudySetting::reason, nullptr },
    { "ReasonSite", &StudySetting::reasonSite, nullptr },
    { "Traverse", &StudySetting::traverse, nullptr },
    { "SessionDays", &StudySetting::sessionDays, nullptr },
    { "Uncommitted", &StudySetting::uncommitted, nullptr },
    { "FaxSelect", nullptr, &StudySetting::faxSelect },
    { "DrfPath", nullptr, &StudySetting::drfPath },
    { "LastReport", nullptr, &StudySetting::lastReport },
    { "BinderState", &StudySetting::binderState, nullptr },
    { "ReviewSplit", &StudySetting::reviewSplit, nullptr },
    { "BkgdType", nullptr, &StudySetting::bkgdType },
    { "ReportFont", nullptr, &StudySetting::reportFont },
};

} // namespace

StudySetting::StudySetting(const QString &server, const QString &login, const QString &studyName, int study)
    : server(server)
    , login(login)
    , studyName(studyName)
    , study(study)
{
    for (const Column &c : kColumns)
        columns.append(QString::fromLatin1(c.name));
}

bool StudySetting::canUseDB() const
{
    return sqlDB && study >= 0 && !server.isEmpty() && !login.isEmpty();
}

QList<QVariant> StudySetting::values() const
{
    QList<QVariant> out;
    for (const Column &c : kColumns)
        out.append(c.number ? QVariant(this->*c.number) : QVariant(this->*c.text));
    return out;
}

QStringList StudySetting::key() const
{
    return { server, login, QString::number(study) };
}

bool StudySetting::readRow(QList<QVariant> &out) const
{
    out.clear();
    const QString sql = QStringLiteral("SELECT %1 FROM OSTPREF WHERE Server=:v1 AND Login=:v2 AND Study=:v3")
                            .arg(columns.join(QLatin1String(", ")));
    G_Record key;
    key.append(G_Field(G_Field::GF_Text, server));
    key.append(G_Field(G_Field::GF_Text, login));
    key.append(G_Field(G_Field::GF_Integer, QString::number(study)));
    QList<G_Record *> rows;
    const bool found = PreferenceDb::select(sqlDB, sql, key, rows) && !rows.isEmpty();
    if (found) {
        G_Record *row = rows.first();
        // A row shorter than the column list is padded with empty text, which reads as 0 or an
        // empty string, so the index below stays in range.
        while (row->count() < columns.count())
            row->append(G_Field(G_Field::GF_Text, QString()));
        for (int i = 0; i < columns.count(); ++i)
            out.append(kColumns[i].number ? QVariant(row->at(i).toInt()) : QVariant(row->at(i).toString()));
    }
    qDeleteAll(rows);
    return found;
}

void StudySetting::read()
{
    if (!canUseDB())
        return;
    QList<QVariant> row;
    if (readRow(row)) {
        for (int i = 0; i < columns.count(); ++i) {
            const Column &c = kColumns[i];
            if (c.number)
                this->*c.number = row.at(i).toInt();
            else
                this->*c.text = row.at(i).toString();
        }
    } else {
        // A failed query lands here as well as a missing row, since readRow reports both as false.
        readSettingsStore();
    }
    known = values();
    knownKey = key();
}

void StudySetting::readSettingsStore()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, settingsOrganisation(), QStringLiteral("Ostrella"));
    // Study 12 on server s with login u and name n gives the group s/u:000012-n.
    const QString group = QStringLiteral("%1/%2:%3-%4")
                              .arg(server, login, QStringLiteral("%1").arg(study, 6, 10, QLatin1Char('0')), studyName);
    store.beginGroup(group);
    // A freshly built object supplies the default for a value that is missing or, for numbers,
    // unreadable.
    const StudySetting d(QString(), QString(), QString(), 0);
    for (const Column &c : kColumns) {
        const QString key = QString::fromLatin1(c.name);
        if (c.number) {
            const QVariant v = store.value(key);
            bool ok = false;
            const int n = v.toInt(&ok);
            this->*c.number = v.isValid() && ok ? n : d.*c.number;
        } else {
            const QVariant v = store.value(key);
            this->*c.text = v.isValid() ? QString::fromUtf8(v.toByteArray()) : d.*c.text;
        }
    }
    store.endGroup();
    if (querySite < 0)
        querySite = -1;
    if (reasonSite < 0)
        reasonSite = -1;
}

bool StudySetting::save()
{
    if (!canUseDB())
        return false;
    QStringList params;
    // The key takes :v1 to :v3, so the 27 columns take :v4 to :v30, in the order the fields are
    // appended to row below.
    for (int n = 4; n <= 3 + int(columns.count()); ++n)
        params.append(QStringLiteral(":v%1").arg(n));
    // The statement replaces the whole row, so each column goes in, changed or not; SQLite would
    // give one left out its default.
    const QString sql
        = QStringLiteral("INSERT OR REPLACE INTO %1 (Server, Login, Study, %2) VALUES (:v1, :v2, :v3, %3)")
              .arg(QStringLiteral("OSTPREF"), columns.join(QLatin1String(", ")), params.join(QLatin1String(", ")));
    // Another client of the same user may have written the row since this
    // one read it: only what this client changed since it read or last
    // saved the row goes over what the file holds now.
    const QList<QVariant> mine = values();
    QList<QVariant> out = mine;
    QList<QVariant> onFile;
    // Merging needs a known state of the same row: after a change of server, login or study, or
    // with no row on file, the members are written as they are.
    if (knownKey == key() && known.size() == mine.size() && readRow(onFile)) {
        for (int i = 0; i < mine.size(); ++i) {
            if (isMaskColumn(kColumns[i].name)) {
                // The bits this client flipped. With known 5, mine 4 and 13 on file, changed is 1
                // and the result is 12: bit 0 is cleared and the other client's 8 survives.
                const int changed = mine.at(i).toInt() ^ known.at(i).toInt();
                out[i] = (onFile.at(i).toInt() & ~changed) | (mine.at(i).toInt() & changed);
            } else if (mine.at(i) == known.at(i)) {
                out[i] = onFile.at(i);
            }
        }
    }
    G_Record row;
    row.append(G_Field(G_Field::GF_Text, server));
    row.append(G_Field(G_Field::GF_Text, login));
    row.append(G_Field(G_Field::GF_Integer, QString::number(study)));
    for (int i = 0; i < out.size(); ++i) {
        if (kColumns[i].number)
            row.append(G_Field(G_Field::GF_Integer, QString::number(out.at(i).toInt())));
        else
            row.append(G_Field(G_Field::GF_Text, out.at(i).toString()));
    }
    if (!sqlDB->putData(sql, QList<G_Record *> { &row }))
        return false;
    // The members are remembered, not the merged row, because the merge did not update them. With
    // out here, the next save would take the other client's values for changes of this one and
    // overwrite them. After a failed write known stays, so the next save still sees the changes.
    known = mine;
    knownKey = key();
    return true;
}

void StudySetting::dump()
{
    auto text = [](const char *label, const QString &value) {
        std::fprintf(stderr, "%-8s = %s\n", label, value.toUtf8().constData());
    };
    auto number = [](const char *label, int value) { std::fprintf(stderr, "%-8s = %d\n", label, value); };
    // Masks are printed in hexadecimal, as 0Xc for 12; the cast gives %x the unsigned value it
    // expects.
    auto mask = [](const char *label, int value) {
        std::fprintf(stderr, "%-8s = 0X%x\n", label, static_cast<unsigned>(value));
    };
    text("server", server);
    text("login", login);
    number("study", study);
    mask("prefer", preference);
    mask("prefer2", preference2);
    mask("preflock", preferLock);
    number("timeout", timeout);
    number("logout", logout);
    text("outtime", logoutTime);
    number("winid", window);
    number("xpos", xpos);
    number("ypos", ypos);
    number("width", width);
    number("height", height);
    text("record", record);
    number("query", query);
    number("querySite", querySite);
    number("reason", reason);
    number("reasonSite", reasonSite);
    number("traverse", traverse);
    number("session", sessionDays);
    number("uncommit", uncommitted);
    text("faxselect", faxSelect);
    text("drfpath", drfPath);
    text("lastRpt", lastReport);
    number("binderS", binderState);
    number("reviewS", reviewSplit);
    text("bkgdtype", bkgdType);
    text("rptFont", reportFont);
    std::fflush(stderr);
}
