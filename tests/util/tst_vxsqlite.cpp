/*
 * Runs VXsqlite against real database files in a temporary folder and checks what it stores,
 * returns and reports. Before each test a new connection opens a file named after that test and
 * creates a two-column table t, so no test meets the rows of another. Statements go through
 * execSQL, or through putData with a list of records to bind, and results come back from
 * getRowData as records the caller must delete. The helpers at the top build such records and turn
 * a result into plain strings for comparing.
 */
#include "OstTest.h"

#include "util/VXsqlite.h"

#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

// The order of the fields matters: field 0 is bound to :v1 and field 1 to :v2 in the statements
// below.
G_Record row(std::initializer_list<G_Field> fields)
{
    G_Record r;
    for (const G_Field &f : fields)
        r.append(f);
    return r;
}

// A null QString given here is stored as SQL NULL, which the NOT NULL and typeof checks rely on.
G_Field text(const QString &s)
{
    return G_Field(G_Field::GF_Text, s);
}

// Runs a select and hands back its rows as "a|b" texts.
QStringList selectRows(VXsqlite &db, const QString &sql)
{
    QStringList out;
    // A failed statement comes back as one "failed: ..." entry, so the comparison in the test
    // shows the database's message instead of a bare empty list.
    if (!db.execSQL(sql))
        return { QStringLiteral("failed: ") + db.getErrMsg() };
    QList<G_Record *> rows;
    db.getRowData(rows);
    for (G_Record *r : rows) {
        QStringList fields;
        for (int i = 0; i < r->count(); ++i)
            fields << r->at(i).toString();
        out << fields.join(QLatin1Char('|'));
    }
    // The caller owns the fetched records. Their texts were already copied into the result, so
    // they can go here.
    qDeleteAll(rows);
    return out;
}

} // namespace

class VXsqliteTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<VXsqlite> db;

private slots:
    void init()
    {
        // The assignment also destroys the connection of the test before. The function name in the
        // path gives each test its own file, so CREATE TABLE below cannot hit an existing t.
        db = std::make_unique<VXsqlite>(dir.filePath(QStringLiteral("t%1.db").arg(QTest::currentTestFunction())));
        QVERIFY(db->openDB());
        QVERIFY(db->execSQL(QStringLiteral("CREATE TABLE t (a, b)")));
    }

    void selectFlagAndCreateText()
    {
        // Spaces at both ends are trimmed before the text is kept, and a lower-case "select" is
        // recognised as well.
        QVERIFY(db->execSQL(QStringLiteral("  select a FROM t  ")));
        QVERIFY(db->isSelect());
        QCOMPARE(db->getSql(), QStringLiteral("select a FROM t"));

        // The word followed by a line break is no select, and a row from it
        // is the failure of a statement that returned a row.
        QVERIFY(db->execSQL(QStringLiteral("INSERT INTO t VALUES (1, 2)")));
        QVERIFY(!db->execSQL(QStringLiteral("SELECT\na FROM t")));
        QVERIFY(!db->isSelect());
        QVERIFY(db->getErrMsg().startsWith(QStringLiteral("Error executing SQL: ")));

        // Each run of spaces, tabs and line breaks in a CREATE statement becomes one space, while
        // the case of the words is kept.
        QVERIFY(db->execSQL(QStringLiteral("create  TABLE u (\n  x   TEXT,\n\ty INTEGER )")));
        QCOMPARE(db->getSql(), QStringLiteral("create TABLE u ( x TEXT, y INTEGER )"));

        QVERIFY(!db->execSQL(QStringLiteral("NOT SQL AT ALL")));
        QVERIFY(db->getErrMsg().startsWith(QStringLiteral("Error executing SQL: ")));
        // Blank text counts as a failure, and the success after it must clear the message, so that
        // getErrMsg speaks only of the latest statement.
        QVERIFY(!db->execSQL(QStringLiteral("   ")));
        QVERIFY(db->execSQL(QStringLiteral("DELETE FROM t")));
        QVERIFY(db->getErrMsg().isEmpty());
    }

    void parametersWithoutRows()
    {
        // An INSERT with parameters but no record to bind succeeds without storing anything, hence
        // the count of 0. A SELECT in the same position does run, with its parameters left NULL.
        QVERIFY(db->execSQL(QStringLiteral("INSERT INTO t VALUES (:v1, :v2)")));
        QCOMPARE(selectRows(*db, QStringLiteral("SELECT count(*) FROM t")), QStringList { QStringLiteral("0") });
        QVERIFY(db->execSQL(QStringLiteral("SELECT :v1 IS NULL, :v2 IS NULL")));
        QCOMPARE(db->bindingCount(), 2);
        QList<G_Record *> rows;
        QCOMPARE(db->getRowData(rows), 1);
        // SQLite gives 1 for true, so this says that :v1 was NULL.
        QCOMPARE(rows.first()->at(0).toString(), QStringLiteral("1"));
        qDeleteAll(rows);
    }

    void boundRowsStopAtFirstFailure()
    {
        QVERIFY(db->execSQL(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY, v TEXT NOT NULL)")));
        G_Record r1 = row({ G_Field(G_Field::GF_Integer, QStringLiteral("1")), text(QStringLiteral("one")) });
        // The null text breaks the NOT NULL rule of column v. The row before it stays and the one
        // after it is never tried, which leaves just "1|one".
        G_Record r2 = row({ G_Field(G_Field::GF_Integer, QStringLiteral("2")), text(QString()) });
        G_Record r3 = row({ G_Field(G_Field::GF_Integer, QStringLiteral("3")), text(QStringLiteral("three")) });
        QVERIFY(!db->putData(QStringLiteral("INSERT INTO k VALUES (:v1, :v2)"), { &r1, &r2, &r3 }));
        QVERIFY(db->getErrMsg().contains(QStringLiteral("NOT NULL")));
        QCOMPARE(selectRows(*db, QStringLiteral("SELECT id, v FROM k")), QStringList { QStringLiteral("1|one") });

        G_Record empty;
        // A null pointer and a record without fields are passed over without an error, so only r3
        // is stored and the count goes from 1 to 2.
        QVERIFY(db->putData(QStringLiteral("INSERT INTO k VALUES (:v1, :v2)"), { nullptr, &empty, &r3 }));
        QCOMPARE(selectRows(*db, QStringLiteral("SELECT count(*) FROM k")), QStringList { QStringLiteral("2") });
    }

    void bindingTypes()
    {
        // The declared type is only a wish: a value that does not convert whole is bound as text.
        // "42" becomes an integer, but 12345678901 is beyond a 32-bit int and "word" is no number,
        // so both stay text, as does "103 ABC" among the floats. A null string becomes NULL
        // whatever its type. Column a has no declared type, so SQLite converts nothing and typeof
        // shows what was bound.
        const QList<G_Field> values = {
            G_Field(G_Field::GF_Integer, QStringLiteral("42")),
            G_Field(G_Field::GF_Integer, QStringLiteral("12345678901")),
            G_Field(G_Field::GF_Integer, QStringLiteral("word")),
            G_Field(G_Field::GF_Float, QStringLiteral("102.345")),
            G_Field(G_Field::GF_Float, QStringLiteral("103 ABC")),
            G_Field(G_Field::GF_Blob, QByteArray("\x00\x01", 2)),
            text(QString()),
            G_Field(G_Field::GF_Integer, QString()),
            text(QStringLiteral("it's; \"x\" \xe9")),
        };
        QList<G_Record> rows;
        for (const G_Field &f : values)
            rows.append(row({ f }));
        QList<G_Record *> pointers;
        // Pointers are taken only once the list is full, since a further append could move the
        // records in memory.
        for (G_Record &r : rows)
            pointers.append(&r);
        QVERIFY(db->putData(QStringLiteral("INSERT INTO t (a) VALUES (:v1)"), pointers));
        QCOMPARE(selectRows(*db, QStringLiteral("SELECT typeof(a) FROM t ORDER BY rowid")),
            (QStringList { "integer", "text", "text", "real", "text", "blob", "null", "null", "text" }));

        QVERIFY(db->execSQL(QStringLiteral("SELECT a FROM t ORDER BY rowid")));
        QList<G_Record *> fetched;
        QCOMPARE(db->getRowData(fetched), 9);
        QCOMPARE(fetched.at(0)->at(0).type(), G_Field::GF_Integer);
        QCOMPARE(fetched.at(0)->at(0).toInt(), 42);
        QCOMPARE(fetched.at(3)->at(0).type(), G_Field::GF_Float);
        QCOMPARE(fetched.at(5)->at(0).type(), G_Field::GF_Blob);
        QCOMPARE(fetched.at(5)->at(0).toByteArray(), QByteArray("\x00\x01", 2));
        // NULL comes back as a text field that compares equal to an empty string, so the type
        // alone does not tell the two apart.
        QCOMPARE(fetched.at(6)->at(0).type(), G_Field::GF_Text);
        QCOMPARE(fetched.at(6)->at(0).toString(), QString(""));
        QCOMPARE(fetched.at(8)->at(0).toString(), QStringLiteral("it's; \"x\" \xe9"));
        qDeleteAll(fetched);
    }

    void fetchingAppendsAndDoesNotRepeat()
    {
        for (int i = 0; i < 3; ++i)
            QVERIFY(db->execSQL(QStringLiteral("INSERT INTO t VALUES (%1, 'x')").arg(i)));
        // Two records are in the list beforehand to show that fetching appends and returns the
        // size of the whole list: 2 + 3 = 5.
        QList<G_Record *> rows { new G_Record, new G_Record };
        QVERIFY(db->execSQL(QStringLiteral("SELECT a, b FROM t")));
        QCOMPARE(db->getRowData(rows), 5);
        // A finished select is not run again.
        QCOMPARE(db->getRowData(rows), 5);
        qDeleteAll(rows);

        QVERIFY(db->execSQL(QStringLiteral("SELECT a, b FROM t")));
        QByteArray names;
        // Asking for the column names uses up no row: all three are still delivered afterwards.
        QCOMPARE(db->getColumnData(names), 2);
        QCOMPARE(names, QByteArray("a|b"));
        QByteArray data;
        // Starts as true so that the call can be seen to reset it.
        bool isBlob = true;
        QCOMPARE(db->getRowData(data, isBlob), 3);
        QVERIFY(!isBlob);
        QCOMPARE(data, QByteArray("0|x\r\n1|x\r\n2|x\r\n"));
    }

    void recordEdges()
    {
        G_Record r = row({ text(QStringLiteral("a")), text(QStringLiteral("b")) });
        QVERIFY(!r.fieldPtr(-1));
        QVERIFY(!r.fieldPtr(r.count()));
        // A position past the end is brought back to the end: 5 in a record of two fields lands at
        // index 2. Replacing past the end, in contrast, changes nothing.
        r.insert(r.count() + 3, text(QStringLiteral("c")));
        QCOMPARE(r.at(2).toString(), QStringLiteral("c"));
        r.replace(7, text(QStringLiteral("z")));
        QCOMPARE(r.count(), 3);
        r.fieldPtr(0)->operator=(G_Field(G_Field::GF_Integer, QStringLiteral("x9")));
        QCOMPARE(r.at(0).toInt(), 0);
        QCOMPARE(G_Field(G_Field::GF_Text, QVariant()).toString(), QString());
        QCOMPARE(G_Field(G_Field::GF_Text, QVariant()).toByteArray(), QByteArray());
    }

    void transactions()
    {
        // Committing with no transaction open counts as success.
        QVERIFY(db->commitTransaction());
        QVERIFY(db->beginTransaction());
        QVERIFY(db->execSQL(QStringLiteral("INSERT INTO t VALUES (1, 1)")));
        QVERIFY(db->rollbackTransaction());
        QCOMPARE(selectRows(*db, QStringLiteral("SELECT count(*) FROM t")), QStringList { QStringLiteral("0") });

        // A commit that fails leaves the transaction open.
        QVERIFY(db->beginTransaction());
        QVERIFY(db->execSQL(QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY)")));
        QVERIFY(db->execSQL(QStringLiteral("CREATE TABLE c (p REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)")));
        QVERIFY(db->commitTransaction());
        QVERIFY(db->execSQL(QStringLiteral("PRAGMA foreign_keys = ON")));
        QVERIFY(db->beginTransaction());
        // Table p has no row 7, but the deferred constraint is checked only at commit, so the
        // insert passes and the commit is what fails.
        QVERIFY(db->execSQL(QStringLiteral("INSERT INTO c VALUES (7)")));
        QVERIFY(!db->commitTransaction());
        QVERIFY(db->rollbackTransaction());
        QCOMPARE(selectRows(*db, QStringLiteral("SELECT count(*) FROM c")), QStringList { QStringLiteral("0") });
    }

    // Another client on the machine holds the file's lock: a write waits
    // for it and lands once the lock is free; only a lock held past the
    // wait fails, and the same write then succeeds once it is free.
    void writesWaitForAnotherConnectionsLock()
    {
        VXsqlite holder(db->fileName());
        QVERIFY(holder.openDB());
        QVERIFY(holder.execSQL(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")));
        // The lock is let go after 300 ms while the write below is already waiting, so the default
        // wait must be longer than that.
        std::thread release([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.execSQL(QStringLiteral("COMMIT TRANSACTION"));
        });
        G_Record values = row({ text(QStringLiteral("kept")), text(QStringLiteral("1")) });
        const bool written = db->putData(QStringLiteral("INSERT INTO t VALUES (:v1, :v2)"), { &values });
        // Join before any check: a failed QVERIFY returns at once, and destroying a thread that is
        // still joinable ends the whole program.
        release.join();
        QVERIFY2(written, qPrintable(db->getErrMsg()));
        QCOMPARE(selectRows(holder, QStringLiteral("SELECT a, b FROM t")), QStringList { QStringLiteral("kept|1") });

        // A short wait keeps the failing case quick, as the holder does not let go until the write
        // has been refused.
        db->setBusyTimeout(50);
        QVERIFY(holder.execSQL(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")));
        QVERIFY(!db->execSQL(QStringLiteral("DELETE FROM t")));
        QCOMPARE(db->getErrMsg(), QStringLiteral("Error executing SQL: database is locked"));
        QVERIFY(holder.execSQL(QStringLiteral("COMMIT TRANSACTION")));
        QVERIFY(db->execSQL(QStringLiteral("DELETE FROM t")));
        QCOMPARE(selectRows(holder, QStringLiteral("SELECT count(*) FROM t")), QStringList { QStringLiteral("0") });
    }

    void openFailureAndClosedUse()
    {
        VXsqlite missing(dir.filePath(QStringLiteral("no/such/folder/x.db")));
        // SQLite creates a missing file but not missing folders, so this path cannot be opened.
        QVERIFY(!missing.openDB());
        QVERIFY(!missing.isOpen());
        QCOMPARE(missing.getErrMsg(), QStringLiteral("Error opening database: %1").arg(missing.fileName()));
        QVERIFY(!missing.execSQL(QStringLiteral("SELECT 1")));
        QList<G_Record *> rows;
        QCOMPARE(missing.getRowData(rows), 0);
        // Closing a connection that never opened returns 0, the same as closing an open one.
        QCOMPARE(missing.closeDB(), 0);
        QCOMPARE(db->closeDB(), 0);
        QVERIFY(!db->isOpen());
    }

    void sampleWriters()
    {
        QVERIFY(db->execSQL(QStringLiteral("CREATE TABLE re1 (n, s)")));
        // The call without arguments writes rows of its own into re1, so that table must exist
        // first.
        QVERIFY(db->putData());
        QCOMPARE(selectRows(*db, QStringLiteral("SELECT typeof(n), typeof(s) FROM re1 WHERE rowid IN (3, 4)")),
            (QStringList { "text|text", "real|null" }));
        // A failing putBlob is accepted here. What may not happen is a success with no image.png
        // in the working folder.
        QVERIFY(!db->putBlob() || QFile::exists(QStringLiteral("image.png")));
    }
};

OST_TEST(VXsqliteTest)
#include "tst_vxsqlite.moc"
