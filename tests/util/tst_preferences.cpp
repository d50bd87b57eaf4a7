/*
 * Runs the preference classes against a real database file in a temporary folder and checks both
 * what they read back and what lies in the raw cells. initTestCase() redirects QSettings once,
 * because the database path and the fallback store both follow from it; init() then gives each
 * test an empty database. A test hands the connection to a setting object with setSqlDB(), calls
 * save(), and usually reads through a second object, so the values must have passed through the
 * file. columnsOf() and scalar() go round the setting classes and query the tables directly.
 */
#include "OstTest.h"

#include "util/ImgSetting.h"
#include "util/LutSetting.h"
#include "util/PreferenceDb.h"
#include "util/ProxyPassword.h"
#include "util/ProxySetting.h"
#include "util/ServerSetting.h"
#include "util/StudySetting.h"
#include "util/VXsqlite.h"

#include <QDir>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A keychain that either keeps secrets in memory or never answers.
class FakeKeychain : public SecretBackend
{
public:
    explicit FakeKeychain(QHash<QString, QString> *store)
        : store(store)
    { }
    Result write(const QString &key, const QString &secret) override
    {
        // A null store plays the keychain that never answers. It has to differ from NotFound,
        // which is the answer of a working keychain that lacks the key.
        if (!store)
            return Unavailable;
        store->insert(key, secret);
        return Ok;
    }
    Result read(const QString &key, QString &secret) override
    {
        if (!store)
            return Unavailable;
        if (!store->contains(key))
            return NotFound;
        secret = store->value(key);
        return Ok;
    }
    Result remove(const QString &key) override
    {
        if (!store)
            return Unavailable;
        // Removing a key that was never stored still returns Ok, since QHash::remove ignores a
        // missing key.
        store->remove(key);
        return Ok;
    }
    // Not owned: the test keeps the map, so it must outlive this backend or be replaced by another
    // backend first.
    QHash<QString, QString> *store;
};

// Lists the column names in table order. The table name goes into the SQL text as it is, so pass
// plain literal names only. A failed statement and a table that does not exist both give an empty
// list.
QStringList columnsOf(VXsqlite *db, const QString &table)
{
    QStringList names;
    if (!db->execSQL(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table)))
        return names;
    QList<G_Record *> rows;
    db->getRowData(rows);
    for (G_Record *r : rows)
        names << r->at(0).toString();
    // The records from getRowData() are freed here, after their texts have been copied out.
    qDeleteAll(rows);
    return names;
}

// Returns the first cell of the first row as text. Errors come back as the words "failed" and "no
// row", so a failing QCOMPARE prints which of the two happened.
QString scalar(VXsqlite *db, const QString &sql)
{
    if (!db->execSQL(sql))
        return QStringLiteral("failed");
    QList<G_Record *> rows;
    db->getRowData(rows);
    // The text is copied before the records are deleted; a reference into the first record would
    // dangle after the next line.
    const QString v = rows.isEmpty() ? QStringLiteral("no row") : rows.first()->at(0).toString();
    qDeleteAll(rows);
    return v;
}

} // namespace

class PreferenceDbTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Declared after home and therefore destroyed before it, so the wrapper is gone when the
    // temporary folder is deleted.
    std::unique_ptr<VXsqlite> db;

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // Both formats are redirected: the database folder is expected under the ini path, while
        // settingsStoreFallback() writes a NativeFormat store. This has to happen before a
        // QSettings object is created, as setPath() does not affect existing ones.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral("native")));
    }

    void init()
    {
        // The file has to go before open(), which keeps the rows of a database it finds.
        QFile::remove(PreferenceDb::filePath());
        db.reset(PreferenceDb::open());
        QVERIFY(db);
    }

    void freshFileHoldsTheSixTables()
    {
        QCOMPARE(PreferenceDb::folder(), home.filePath(QStringLiteral("ini/Ostrella_db")));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("ini/Ostrella_db/Ostrella.db"))));
        const QStringList extras = { "Extra1", "Extra2", "Extra3", "Extra4", "Extra5" };
        // The comparison covers order as well as names, so a column that is added or moved in the
        // table must be added or moved here too.
        QCOMPARE(columnsOf(db.get(), QStringLiteral("OSTPREF")),
            QStringList({ "Server", "Login", "Study", "StudyNum", "Preference", "Preference2", "PreferLock", "Timeout",
                "Logout", "LogoutTime", "Xpos", "Ypos", "Width", "Height", "Window", "Record", "Query", "QuerySite",
                "Reason", "ReasonSite", "Traverse", "SessionDays", "Uncommitted", "FaxSelect", "DrfPath", "LastReport",
                "BinderState", "ReviewSplit", "BkgdType", "ReportFont" })
                + extras);
        QCOMPARE(columnsOf(db.get(), QStringLiteral("SVRHISTORY")), QStringList({ "Key", "Server" }) + extras);
        QCOMPARE(columnsOf(db.get(), QStringLiteral("PRXHISTORY")), QStringList({ "Key", "Proxy" }) + extras);
        QCOMPARE(columnsOf(db.get(), QStringLiteral("LUTPREF")), QStringList({ "Login", "MatchAny" }) + extras);
        QCOMPARE(columnsOf(db.get(), QStringLiteral("IMGPREF")), QStringList({ "Login", "Server", "IsHD" }) + extras);
        QCOMPARE(columnsOf(db.get(), QStringLiteral("ROUTERPREF")),
            QStringList({ "Server", "Login", "Xpos", "Ypos", "Width", "Height", "Logout", "OutTime" }) + extras);
        // SQLite keeps the text of the CREATE statement in sqlite_master; it is expected to be a
        // single line.
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name='OSTPREF'")).contains('\n'),
            false);
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT count(*) FROM OSTPREF")), QStringLiteral("0"));

        // A second start creates nothing and keeps the rows.
        ServerSetting servers;
        servers.setSqlDB(db.get());
        servers.history = QStringLiteral("a.example|b.example");
        servers.save();
        // open() runs before reset() deletes the old wrapper, so the second start meets a file
        // that another connection still holds.
        db.reset(PreferenceDb::open());
        QCOMPARE(
            scalar(db.get(), QStringLiteral("SELECT Server FROM SVRHISTORY")), QStringLiteral("a.example|b.example"));
    }

    // No row and no settings store entry exists for this key. The fields are first set to values
    // that are not defaults, so a read() that left them alone would fail: width must go from 1 to
    // 800 and query from 9 to 1.
    void unknownKeyReadsDefaults()
    {
        StudySetting s(QStringLiteral("srv"), QStringLiteral("ann"), QStringLiteral("Trial"), 254);
        s.setSqlDB(db.get());
        s.preference = 7;
        s.width = 1;
        s.query = 9;
        s.record = QStringLiteral("old");
        s.querySite = 4;
        s.read();
        QCOMPARE(s.preference, 0x500174);
        QCOMPARE(s.sessionDays, 15);
        QCOMPARE(s.width, 800);
        QCOMPARE(s.height, 660);
        QCOMPARE(s.query, 1);
        QCOMPARE(s.reason, 1);
        QCOMPARE(s.querySite, 0);
        QCOMPARE(s.record, QString());
        QCOMPARE(s.studyNum, 0);
    }

    void saveAndReadBack()
    {
        // Quotes, semicolons and SQL words in the key must be stored as plain text. If they
        // reached the statement unquoted, the save would fail or hit another row.
        StudySetting s(QStringLiteral("it's;srv"), QStringLiteral("o'brien; DROP TABLE OSTPREF"), QString(), 12);
        s.setSqlDB(db.get());
        s.querySite = -5;
        s.record = QStringLiteral("1|2|3");
        s.reportFont = QStringLiteral("Courier,12");
        s.save();
        // The second save has the same server, login and study, so it must update the row rather
        // than add one: the count stays 1 and the width becomes 1024.
        s.width = 1024;
        s.save();
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT count(*) FROM OSTPREF")), QStringLiteral("1"));
        // Empty texts are stored as NULL.
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT typeof(DrfPath) FROM OSTPREF")), QStringLiteral("null"));

        StudySetting again(s.server, s.login, QString(), 12);
        again.setSqlDB(db.get());
        again.read();
        QCOMPARE(again.width, 1024);
        // From the database a negative value comes back unchanged, unlike from the settings store,
        // where settingsStoreFallback() expects -5 to be read as -1.
        QCOMPARE(again.querySite, -5);
        QCOMPARE(again.record, QStringLiteral("1|2|3"));
        QCOMPARE(again.reportFont, QStringLiteral("Courier,12"));
        QCOMPARE(again.drfPath, QString());

        // The login's own row (study 0) keeps the last study picked.
        StudySetting login(s.server, s.login, QString(), 0);
        login.setSqlDB(db.get());
        login.studyNum = 12;
        login.save();
        StudySetting login2(s.server, s.login, QString(), 0);
        login2.setSqlDB(db.get());
        login2.read();
        QCOMPARE(login2.studyNum, 12);
    }

    // Two clients of one user on one machine, each with its own connection
    // to the file: each save keeps what the other wrote meanwhile, down to
    // the bits of the preference mask, and writes what this client changed.
    void twoClientsKeepBothTheirSettings()
    {
        const unsigned expandVisits = 1u << 30;
        const unsigned retainPosition = 1u << 15;
        const unsigned lockedByNone = 0x4u;
        {
            // Puts a row on file first, so that both clients start from the same state: mask 0x4
            // and width 900.
            StudySetting first(QStringLiteral("srv"), QStringLiteral("ann"), QStringLiteral("Trial"), 254);
            first.setSqlDB(db.get());
            first.preference = int(lockedByNone);
            first.width = 900;
            QVERIFY(first.save());
        }
        std::unique_ptr<VXsqlite> otherDb(PreferenceDb::open());
        QVERIFY(otherDb);
        StudySetting a(QStringLiteral("srv"), QStringLiteral("ann"), QStringLiteral("Trial"), 254);
        StudySetting b(a.server, a.login, a.studyName, a.study);
        a.setSqlDB(db.get());
        b.setSqlDB(otherDb.get());
        // Both read before either saves. If b read after a's save, it would already hold a's
        // changes and the test would prove nothing about merging.
        a.read();
        b.read();

        a.preference |= int(expandVisits);
        a.width = 1000;
        QVERIFY(a.save());
        // In memory b now has mask 0x8004 and width 900, while the file has 0x40000004 and 1000.
        // Writing b's fields as they stand would undo a's save, so only b's differences from what
        // it read may go in: bit 15 and xpos. The file must end at 0x40008004.
        b.preference |= int(retainPosition);
        b.xpos = 5;
        QVERIFY(b.save());

        // Reads the row through a new object each time, so neither a's nor b's own copy can hide
        // what is on file.
        auto onFile = [&] {
            auto s = std::make_unique<StudySetting>(a.server, a.login, a.studyName, a.study);
            s->setSqlDB(db.get());
            s->read();
            return s;
        };
        std::unique_ptr<StudySetting> now = onFile();
        QCOMPARE(unsigned(now->preference), lockedByNone | expandVisits | retainPosition);
        QCOMPARE(now->width, 1000);
        QCOMPARE(now->xpos, 5);

        // A save with nothing changed since keeps the other's bit; a bit
        // cleared goes, and only that one.
        QVERIFY(a.save());
        // Clearing a bit counts as a change too: 0x40008004 without 0x4 must leave 0x40008000,
        // with a's bit 30 still set.
        b.preference &= ~int(lockedByNone);
        QVERIFY(b.save());
        now = onFile();
        QCOMPARE(unsigned(now->preference), expandVisits | retainPosition);
        QCOMPARE(now->width, 1000);
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT count(*) FROM OSTPREF")), QStringLiteral("1"));
    }

    void noDatabaseOrBadKeyDoesNothing()
    {
        // A negative study is no valid key. read() must then leave the fields alone instead of
        // loading defaults, so width stays 3 and not 800, and save() must add no row.
        StudySetting s(QStringLiteral("srv"), QStringLiteral("ann"), QString(), -1);
        s.setSqlDB(db.get());
        s.width = 3;
        s.read();
        s.save();
        QCOMPARE(s.width, 3);
        s.study = 1;
        // An empty login blocks the save in the same way, even with a valid study.
        s.login.clear();
        s.save();
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT count(*) FROM OSTPREF")), QStringLiteral("0"));

        // The guarded pointer forgets a wrapper that went away.
        s.login = QStringLiteral("ann");
        db.reset();
        QVERIFY(!s.sqlDB);
        // Without a database read() changes nothing; neither the defaults nor the settings store
        // are applied.
        s.read();
        QCOMPARE(s.width, 3);
    }

    void settingsStoreFallback()
    {
        {
            // The inner scope matters: the destructor of QSettings writes pending changes out
            // before s.read() looks for them.
            QSettings store(
                QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Ostrella"), QStringLiteral("Ostrella"));
            // The group is built from server, login, study number padded to six digits, and study
            // name, so study 42 becomes 000042. The object below must carry the same four values
            // to find it.
            store.beginGroup(QStringLiteral("srv.example/bob:000042-Heart Study"));
            store.setValue(QStringLiteral("QuerySite"), -5);
            store.setValue(QStringLiteral("Width"), 1200);
            store.setValue(QStringLiteral("DrfPath"), QString::fromUtf8("/tmp/caf\xc3\xa9"));
            store.endGroup();
        }
        StudySetting s(QStringLiteral("srv.example"), QStringLiteral("bob"), QStringLiteral("Heart Study"), 42);
        s.setSqlDB(db.get());
        s.read();
        // The -5 in the store is read as -1.
        QCOMPARE(s.querySite, -1);
        QCOMPARE(s.width, 1200);
        // Height has no entry in the group, so the default fills it: the fallback works value by
        // value.
        QCOMPARE(s.height, 660);
        QCOMPARE(s.drfPath, QString::fromUtf8("/tmp/caf\xc3\xa9"));

        // An OSTPREF made by hand with other columns is used as it is: the
        // select fails and the settings store answers.
        QVERIFY(db->execSQL(QStringLiteral("DROP TABLE OSTPREF")));
        QVERIFY(db->execSQL(QStringLiteral("CREATE TABLE OSTPREF (Server TEXT, Login TEXT, Study INTEGER)")));
        // The table exists by name, so it is not recreated or extended and keeps its three
        // columns.
        PreferenceDb::createMissingTables(db.get());
        QCOMPARE(columnsOf(db.get(), QStringLiteral("OSTPREF")).size(), 3);
        StudySetting t(QStringLiteral("srv.example"), QStringLiteral("bob"), QStringLiteral("Heart Study"), 42);
        t.setSqlDB(db.get());
        t.read();
        QCOMPARE(t.width, 1200);
    }

    void historyAndLoginRecords()
    {
        ServerSetting servers;
        servers.setSqlDB(db.get());
        servers.history = QStringLiteral("x");
        servers.read();
        // With no row on file read() clears the old "x" rather than keeping it.
        QCOMPARE(servers.history, QString());

        // Without a login both calls do nothing: no row is written, and matchAny keeps its 2
        // instead of falling to the default 0.
        LutSetting nobody { QString() };
        nobody.setSqlDB(db.get());
        nobody.matchAny = 2;
        nobody.save();
        nobody.read();
        QCOMPARE(nobody.matchAny, 2);
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT count(*) FROM LUTPREF")), QStringLiteral("0"));

        LutSetting lut(QStringLiteral("o'neil"));
        lut.setSqlDB(db.get());
        lut.matchAny = 2;
        lut.save();
        LutSetting lut2(QStringLiteral("o'neil"));
        lut2.setSqlDB(db.get());
        lut2.read();
        QCOMPARE(lut2.matchAny, 2);
        // SQLite stores text even in a numeric column. Such a value must read as 0, not leave the
        // 2 from the read before.
        QVERIFY(db->execSQL(QStringLiteral("UPDATE LUTPREF SET MatchAny='many'")));
        lut2.read();
        QCOMPARE(lut2.matchAny, 0);

        ImgSetting onA(QStringLiteral("ann"), QStringLiteral("a.example"));
        onA.setSqlDB(db.get());
        onA.isHD = 1;
        onA.save();
        // The row belongs to the login alone. An object for another server finds the value saved
        // under a.example but keeps its own server name.
        ImgSetting onB(QStringLiteral("ann"), QStringLiteral("b.example"));
        onB.setSqlDB(db.get());
        onB.read();
        QCOMPARE(onB.isHD, 1);
        QCOMPARE(onB.server, QStringLiteral("b.example"));
        onB.isHD = 0;
        onB.save();
        // Joins the row count and the server into one text: "1b.example" means that one row is
        // left and that the second save replaced its server.
        QCOMPARE(
            scalar(db.get(), QStringLiteral("SELECT count(*) || Server FROM IMGPREF")), QStringLiteral("1b.example"));
    }

    void proxyPasswordsStayOutOfTheDatabase()
    {
        QHash<QString, QString> keychain;
        ProxyPassword::setBackend(std::make_unique<FakeKeychain>(&keychain));
        // Entries are separated by '|' and their fields by blanks. The last field of the first
        // entry is the password; the second entry has none.
        const QString history = QStringLiteral("VXPROXY:proxy.example 3128 3 dXNlcg== c2VjcmV0|other 1080 1");

        ProxySetting proxy;
        proxy.setSqlDB(db.get());
        proxy.history = history;
        proxy.save();
        // Only the password is cut. The blank before it stays, which is why a space precedes the
        // '|'.
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT Proxy FROM PRXHISTORY")),
            QStringLiteral("VXPROXY:proxy.example 3128 3 dXNlcg== |other 1080 1"));
        // The keychain entry is named by host and port, and holds the password just as it was
        // written in the history.
        QCOMPARE(keychain.value(QStringLiteral("proxy proxy.example:3128")), QStringLiteral("c2VjcmV0"));

        ProxySetting again;
        again.setSqlDB(db.get());
        // read() has to join the row and the keychain entry again to give back the full history.
        again.read();
        QCOMPARE(again.history, history);

        // No keychain: the password lives for this session only and the
        // user is told once.
        QStringList notices;
        ProxyPassword::setBackend(std::make_unique<FakeKeychain>(nullptr));
        ProxyPassword::setNoticeHandler([&](const QString &text) { notices << text; });
        // Saved twice on purpose: the second save must not raise a second notice.
        proxy.save();
        proxy.save();
        QVERIFY(ProxyPassword::isSessionOnly());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT Proxy FROM PRXHISTORY")),
            QStringLiteral("VXPROXY:proxy.example 3128 3 dXNlcg== |other 1080 1"));
        again.read();
        QCOMPARE(again.history, history);

        proxy.history.clear();
        proxy.save();
        QCOMPARE(scalar(db.get(), QStringLiteral("SELECT typeof(Proxy) FROM PRXHISTORY")), QStringLiteral("null"));
        again.read();
        QCOMPARE(again.history, QString());
        // The handler captures the local list by reference, so it must be removed before this test
        // returns.
        ProxyPassword::setNoticeHandler(nullptr);
        ProxyPassword::setBackend(std::make_unique<FakeKeychain>(nullptr));
    }
};

OST_TEST(PreferenceDbTest)
#include "tst_preferences.moc"
