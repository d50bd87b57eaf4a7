/*
 * Drives BatchCriteria through tables of texts and through real files in a temporary folder. Text
 * setters are checked in pairs: the returned verdict, and the field afterwards, which must keep
 * its earlier value after a refusal. File names are resolved against the folder members ctlDir,
 * batchDir and drfDir, so each case fills those in before it calls setFile. The one piece of state
 * shared between tests is the test clock of VXdateTime, which setters() fixes and cleanup()
 * resets.
 */
#include "OstTest.h"

#include "batch/BatchCriteria.h"
#include "model/VXdateTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The record criteria of a batch: each setter's accepted and refused texts,
// the sort check, the input retrieval file and its temporary copy.
class BatchCriteriaTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row, even when a failed
    // comparison has left the test early, so the date fixed in setters() does not carry over into
    // later tests.
    void cleanup() { VXdateTime::setClockForTests(QDateTime()); }

    void setters_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");

        // Together the plate rows pin the range 1 to 501: both ends pass, while 0 and 502 fail. A
        // range that only partly leaves it, such as 1-600, is refused whole and not cut down to
        // 1-501.
        QTest::newRow("plates 1-501") << "plates"
                                      << "1-501" << true << "1-501";
        QTest::newRow("plates list") << "plates"
                                     << "1,5~9" << true << "1,5~9";
        QTest::newRow("plates 0") << "plates"
                                  << "0" << false << "old";
        QTest::newRow("plates 502") << "plates"
                                    << "502" << false << "old";
        QTest::newRow("plates 1-600") << "plates"
                                      << "1-600" << false << "old";
        QTest::newRow("plates *") << "plates"
                                  << "*" << false << "old";
        QTest::newRow("plates 5-3") << "plates"
                                    << "5-3" << false << "old";
        QTest::newRow("plates blanks") << "plates"
                                       << "   " << false << "old";
        // An empty text is accepted and clears the field, whereas the row of blanks above is
        // refused and leaves "old" in place.
        QTest::newRow("plates empty") << "plates"
                                      << "" << true << "";
        QTest::newRow("visits 0") << "visits"
                                  << "0" << true << "0";
        QTest::newRow("visits 65535") << "visits"
                                      << "65535" << true << "65535";
        QTest::newRow("visits 65536") << "visits"
                                      << "65536" << false << "old";
        QTest::newRow("visits far") << "visits"
                                    << "70000~80000" << false << "old";
        QTest::newRow("levels 0-7") << "levels"
                                    << "0-7" << true << "0-7";
        QTest::newRow("levels 8") << "levels"
                                  << "8" << false << "old";
        // Patients differ from plates in two ways: the star is accepted, and so is a text of
        // blanks, which is stored as typed and not trimmed.
        QTest::newRow("patients *") << "patients"
                                    << "*" << true << "*";
        QTest::newRow("patients blanks") << "patients"
                                         << "  " << true << "  ";
        QTest::newRow("patients 12-x") << "patients"
                                       << "12-x" << false << "old";
        // Statuses are not stored as typed. The result is lower case, joined by commas without
        // blanks, with "Dirty" turned into incomplete, and its order is fixed: the next row gives
        // pending,final and gets final,pending.
        QTest::newRow("statuses FINAL, Dirty") << "statuses"
                                               << "FINAL, Dirty" << true << "final,incomplete";
        QTest::newRow("statuses pending,final") << "statuses"
                                                << "pending,final" << true << "final,pending";
        QTest::newRow("statuses primary") << "statuses"
                                          << "primary" << true << "final,incomplete,pending";
        // This word is accepted yet stores an empty text, so an empty statuses field after a
        // successful call does not prove that the input was empty.
        QTest::newRow("statuses secondary") << "statuses"
                                            << "secondary" << true << "";
        // A blank alone separates words here, as the comma does in the rows above.
        QTest::newRow("statuses error clean") << "statuses"
                                              << "error clean" << true << "final,pending";
        QTest::newRow("statuses done") << "statuses"
                                       << "done" << false << "old";
        // The word today stays in the stored text and is not replaced by the date of the clock, so
        // a saved criterion keeps moving with the day.
        QTest::newRow("creates to today") << "creates"
                                          << "26/01/01-today" << true << "26/01/01-today";
        // Today is a word on its own or a range end, not a base for arithmetic, and the next row
        // shows that its case matters.
        QTest::newRow("creates today-7") << "creates"
                                         << "today-7" << false << "old";
        QTest::newRow("creates Today") << "creates"
                                       << "Today" << false << "old";
        QTest::newRow("modifies list") << "modifies"
                                       << "26/01/01,26/02/01~26/03/01" << true << "26/01/01,26/02/01~26/03/01";
        QTest::newRow("modifies backwards") << "modifies"
                                            << "26/03/01-26/02/01" << false << "old";
    }

    void setters()
    {
        QFETCH(QString, setter);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        // Puts today at 18 December 2026, so that the range 26/01/01-today runs forwards whatever
        // the date of the machine. The modifies rows show that a range running backwards is
        // refused.
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
        BatchCriteria c;
        QString *field = nullptr;
        // The field and its setter are picked together as pointers, so one pair of comparisons at
        // the end serves all rows.
        bool (BatchCriteria::*set)(const QString &) = nullptr;
        if (setter == QLatin1String("plates")) {
            field = &c.plates;
            set = &BatchCriteria::setPlates;
        } else if (setter == QLatin1String("visits")) {
            field = &c.visits;
            set = &BatchCriteria::setVisits;
        } else if (setter == QLatin1String("levels")) {
            field = &c.levels;
            set = &BatchCriteria::setLevels;
        } else if (setter == QLatin1String("patients")) {
            field = &c.patients;
            set = &BatchCriteria::setPatients;
        } else if (setter == QLatin1String("statuses")) {
            field = &c.statuses;
            set = &BatchCriteria::setStatuses;
        } else if (setter == QLatin1String("creates")) {
            field = &c.creates;
            set = &BatchCriteria::setCreates;
        } else {
            // The last branch takes whatever name is left over. A row for a further setter needs a
            // branch of its own above, or it would exercise modifies.
            field = &c.modifies;
            set = &BatchCriteria::setModifies;
        }
        *field = QStringLiteral("old");
        // The field was preset to "old", so a refused row checks two things at once: false is
        // returned and the old text survives.
        QCOMPARE((c.*set)(text), accepted);
        QCOMPARE(*field, stored);
    }

    void sortCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four keys") << "id;-visit;+plate;img" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("id twice") << "id;id" << false;
        QTest::newRow("empty middle") << "id;;visit" << false;
        QTest::newRow("empty last") << "id;" << false;
        QTest::newRow("x") << "x" << false;
        QTest::newRow("+") << "+" << false;
        QTest::newRow("ID") << "ID" << false;
        // The sign is not part of the key when repeats are looked for, so -img and img count as
        // the same key twice.
        QTest::newRow("img twice") << "-img;img" << false;
    }

    void sortCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(BatchCriteria::isValidSort(text), valid);
        BatchCriteria c;
        c.sort = QStringList { "old" };
        QCOMPARE(c.setSort(text), valid);
        // For the empty text, split gives a list with one empty string, not an empty list, and
        // that is what sort must hold after the accepted call.
        QCOMPARE(c.sort, valid ? text.split(QLatin1Char(';')) : QStringList { "old" });
    }

    void edits()
    {
        BatchCriteria c;
        // A text made of separators alone names no edit check, and the call reports that with
        // false.
        QVERIFY(!c.addEdits(QStringLiteral(";,.")));
        // Commas inside the parentheses do not split, and the bracket inside the quotes does not
        // close the call. Three entries are read, a, b(...) and a, and the repeated a is dropped,
        // which leaves two.
        QVERIFY(c.addEdits(QStringLiteral("a, b(\"x)\", 2) a")));
        QCOMPARE(c.edits, (QStringList { "a", "b(\"x)\", 2)" }));
        // Adding a name that is already listed still returns true; the list just does not grow.
        QVERIFY(c.addEdits(QStringLiteral("a")));
        QCOMPARE(c.edits.size(), 2);
        // Unlike addEdits, this replaces the list: two entries become the single z.
        QVERIFY(c.setEdits(QStringLiteral("z")));
        QCOMPARE(c.edits, QStringList { "z" });
    }

    void inputFile()
    {
        QTemporaryDir dir;
        QFile keys(dir.filePath(QStringLiteral("in.drf")));
        // Opening for writing and closing at once leaves an empty file on disk. The lookup needs
        // no more than that, as no content is read here.
        QVERIFY(keys.open(QIODevice::WriteOnly));
        keys.close();

        BatchCriteria local;
        local.ctlDir = dir.path();
        QVERIFY(local.setFile(QStringLiteral("in.drf")));
        QCOMPARE(local.idrf, dir.filePath(QStringLiteral("in.drf")));
        QVERIFY(!local.useCriteria);

        BatchCriteria missing;
        missing.ctlDir = dir.path();
        // A failed lookup leaves useCriteria on, whereas the successful one above switched it off.
        QVERIFY(!missing.setFile(QStringLiteral("none.drf")));
        QVERIFY(missing.useCriteria);
        QVERIFY(!missing.setFile(QStringLiteral("in.txt")));
        // The refused name is nevertheless kept in idrf, so callers have to go by the returned
        // value and not by whether idrf is filled.
        QCOMPARE(missing.idrf, QStringLiteral("in.txt"));
        QVERIFY(!missing.setFile(QStringLiteral("../in.drf")));
        QVERIFY(missing.setFile(QString()));

        BatchCriteria server;
        // With this control folder the name is accepted although the test creates no such file.
        // The leading drfDir is cut off, so /studies/s1/drf/sub/k.drf is kept as sub/k.drf.
        server.ctlDir = QStringLiteral("VX:");
        server.drfDir = QStringLiteral("/studies/s1/drf/");
        QVERIFY(server.setFile(QStringLiteral("/studies/s1/drf/sub/k.drf")));
        QCOMPARE(server.idrf, QStringLiteral("sub/k.drf"));
        QVERIFY(!server.useCriteria);
        QVERIFY(!BatchCriteria().setFile(QStringLiteral("a b.drf")));

        // A control file in the study's own batch folder finds its
        // retrieval files in the drf folder.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("s/batch")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("s/drf")));
        QFile drf(dir.filePath(QStringLiteral("s/drf/k.drf")));
        QVERIFY(drf.open(QIODevice::WriteOnly));
        drf.close();
        BatchCriteria study;
        study.ctlDir = dir.filePath(QStringLiteral("s/batch"));
        study.batchDir = study.ctlDir + QLatin1Char('/');
        study.drfDir = dir.filePath(QStringLiteral("s/drf/"));
        // The file k.drf was created in s/drf only, so the expected path cannot come from a lookup
        // in the batch folder.
        QVERIFY(study.setFile(QStringLiteral("k.drf")));
        QCOMPARE(study.idrf, dir.filePath(QStringLiteral("s/drf/k.drf")));
    }

    void temporaryCopies()
    {
        QString first;
        {
            // The inner block ends the life of both objects before the check below it, which
            // expects the temporary file to go with its owner.
            BatchCriteria a;
            BatchCriteria b;
            QVERIFY(a.saveTmpIdrf("1|2|3\n"));
            QVERIFY(b.saveTmpIdrf("4|5|6\n"));
            QVERIFY(a.tmpIdrf != b.tmpIdrf);
            QVERIFY(QFileInfo(a.tmpIdrf).fileName().startsWith(QLatin1String("idrf")));
            // The copy must not lie directly in the system's temporary folder under its idrf name.
            QVERIFY(!a.tmpIdrf.startsWith(QDir::tempPath() + QLatin1String("/idrf")));
            QByteArray bytes;
            QVERIFY(a.loadTmpIdrf(bytes));
            QCOMPARE(bytes, QByteArray("1|2|3\n"));
            // The path is copied out because the object holding it is gone when the file's removal
            // is checked.
            first = a.tmpIdrf;
        }
        QVERIFY(!QFile::exists(first));
        BatchCriteria none;
        QByteArray bytes;
        // An object that never saved a copy reports failure on loading.
        QVERIFY(!none.loadTmpIdrf(bytes));
    }
};

OST_TEST(BatchCriteriaTest)
#include "tst_batchcriteria.moc"
