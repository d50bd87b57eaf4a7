#include "OstTest.h"

#include "ImpFixture.h"
#include "entry/FieldData.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpSaveFile.h"
#include "import/gui/ImpTable.h"
#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Plate 2 of the fixture study in the review grid: keys and pulse fed by
// input columns 0 to 7, every other column by a fixed value. Row 0 and 1
// qualify, row 2 has no site (not permitted), row 3 a visit outside the map.
struct Rows
{
    impfixture::VitalsStudy s;
    ImpData data { &s.study };
    ImpTable table;
    ImpSaveFile dialog;
    QTemporaryDir dir;

    // `more` further qualifying rows after the four.
    explicit Rows(const QHash<int, QString> &fixed = {}, int more = 0)
    {
        data.setDelimiter(QStringLiteral("|"));
        QString text = QStringLiteral("1|1|0001R0000001|254|2|1|1500|72\n"
                                      "1|1|0001R0000002|254|2|2|1999|80\n"
                                      "1|1|0001R0000003|254|2|1|5000|64\n"
                                      "1|1|0001R0000004|254|2|9|1500|90\n");
        for (int i = 0; i < more; ++i)
            text += QStringLiteral("1|1|0001R%1|254|2|1|1500|72\n").arg(i + 10, 7, 10, QLatin1Char('0'));
        QTextStream in(&text);
        data.load(in, 0);
        data.initPlate(s.plate);
        const int n = int(data.getAllFieldData().size());
        QList<int> fieldMap(n, -1);
        QStringList headers;
        QStringList values(n, QString());
        for (int c = 0; c < n; ++c) {
            if (c <= 7)
                fieldMap[c] = c;
            values[c] = fixed.value(c);
            const bool mapped = c <= 7 || fixed.contains(c);
            headers.append((mapped ? QStringLiteral("in %1").arg(c) : QString()) + QStringLiteral("\nf%1").arg(c));
        }
        data.applyFieldMap(fieldMap, headers, values);
        table.setDataSource(&data);
        table.setQualify(true);
        dialog.setDataTable(&table, 2, QStringLiteral("26/12/18 05:00:00"), QString(), QStringLiteral("info"));
    }

    int cols() const { return table.columnCount(); }
    QString path(const QString &name = QStringLiteral("out.dat")) const { return dir.filePath(name); }

    // Presses OK on the named file; true when the dialog accepted.
    bool save(const QString &name)
    {
        dialog.setResult(0);
        dialog.fileVal->setText(name);
        dialog.slotOk();
        return dialog.result() == QDialog::Accepted;
    }
};

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return { QStringLiteral("<unreadable>") };
    const QString all = QString::fromUtf8(f.readAll());
    QStringList lines = all.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class ImpSaveFileTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { ModalSeam::clear(); }

    void setUp()
    {
        ImpSaveFile d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Ostrella - Save Records to Data File"));
        QVERIFY(!d.okBtn->isEnabled());
        QVERIFY(d.mesgLbl->text().isEmpty());
        QVERIFY(d.pipeCk->isChecked());
        d.fileVal->setText(QStringLiteral("   "));
        QVERIFY(!d.okBtn->isEnabled());
        d.fileVal->setText(QStringLiteral(" a.dat "));
        QVERIFY(d.okBtn->isEnabled());
        d.setButtonLabel(QStringLiteral("&Save rejected records"), QStringLiteral("&Cancel"));
        QCOMPARE(d.okBtn->text(), QStringLiteral("&Save rejected records"));
        QCOMPARE(d.cancelBtn->text(), QStringLiteral("&Cancel"));
    }

    // Only the qualifying rows are written, each column as the grid shows
    // it; a comma file quotes what needs it, a "|" or tab file writes the
    // delimiter inside a value as a blank so no column moves.
    void qualifyingRowsPerDelimiter_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("note");
        QTest::newRow("pipe") << 0 << "|"
                              << "a b, c\td";
        QTest::newRow("comma") << 1 << ","
                               << "\"a b, c\td\"";
        QTest::newRow("tab") << 2 << "\t"
                             << "a b, c d";
    }
    void qualifyingRowsPerDelimiter()
    {
        QFETCH(int, choice);
        QFETCH(QString, sep);
        QFETCH(QString, note);
        const int noteCol = 11;
        Rows fixed({ { noteCol, QStringLiteral("a b, c\td") } });
        QCOMPARE(fixed.data.getFieldData(noteCol)->name, QStringLiteral("NOTE"));
        (choice == 1 ? fixed.dialog.commaCk : choice == 2 ? fixed.dialog.tabCk : fixed.dialog.pipeCk)->setChecked(true);
        QVERIFY(fixed.save(fixed.path()));
        const QStringList lines = readLines(fixed.path());
        QCOMPARE(lines.size(), 2);
        for (int row = 0; row < 2; ++row) {
            QStringList expected;
            for (int c = 0; c < fixed.cols(); ++c)
                expected.append(c == noteCol ? note
                        : c >= fixed.cols() - 2
                        ? fixed.table.text(row, c).replace(QStringLiteral("today"), QStringLiteral("26/12/18 05:00:00"))
                        : fixed.table.text(row, c));
            QCOMPARE(lines.at(row), expected.join(sep));
        }
        QVERIFY(lines.at(1).startsWith(QStringLiteral("1") + sep + QStringLiteral("1") + sep + "0001R0000002"));
    }

    // The header line holds each column header without its first line,
    // passed through the CSV quoting in a comma file.
    void headerLine()
    {
        Rows r;
        r.dialog.headerCk->setChecked(true);
        r.dialog.commaCk->setChecked(true);
        QStringList h = r.data.getHeaders();
        h[0] = QStringLiteral("in 0\nstatus, first");
        h[1] = QStringLiteral("no break");
        r.data.setHeaders(h);
        QVERIFY(r.save(r.path()));
        const QStringList lines = readLines(r.path());
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("\"status, first\",,f2,")), qPrintable(lines.at(0)));
        QVERIFY(lines.at(0).endsWith(QStringLiteral("f%1").arg(r.cols() - 1)));
    }

    // "today" in the stamp columns becomes the server's stamp; a date field
    // holding just "today" becomes today's date in the field's format.
    void todayStamps()
    {
        const int seenCol = 8;
        Rows probe;
        QCOMPARE(probe.data.getFieldData(seenCol)->name, QStringLiteral("SEEN"));
        const int last = probe.cols() - 1;
        Rows r({ { seenCol, QStringLiteral("today") } });
        QVERIFY(r.save(r.path()));
        const QStringList fields = readLines(r.path()).value(0).split(QLatin1Char('|'));
        QCOMPARE(fields.size(), r.cols());
        QCOMPARE(fields.at(seenCol), QDate::currentDate().toString(QStringLiteral("yy/MM/dd")));
        QCOMPARE(fields.at(last - 1), QStringLiteral("26/12/18 05:00:00"));
        QCOMPARE(fields.at(last), QStringLiteral("26/12/18 05:00:00"));
    }

    // Rejected rows: only listed rows that qualify; an empty list writes
    // only the header line.
    void listedRows()
    {
        Rows r;
        QList<int> rows { 1, 2, 3 };
        r.dialog.setSaveRows(&rows, true);
        QVERIFY(r.save(r.path()));
        QStringList lines = readLines(r.path());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.at(0).contains(QStringLiteral("0001R0000002")));

        rows.clear();
        r.dialog.headerCk->setChecked(true);
        QVERIFY(r.save(r.path(QStringLiteral("empty.dat"))));
        QCOMPARE(readLines(r.path(QStringLiteral("empty.dat"))).size(), 1);
    }

    // The rows the grid's filter shows, in the grid's order.
    void filteredSubsetInGridOrder()
    {
        Rows r;
        r.table.sortKeys(true, true);
        r.data.getImpRec(0)->inFilter = true;
        r.data.getImpRec(1)->inFilter = true;
        r.data.getImpRec(2)->inFilter = true;
        r.data.setShowFilter(true);
        QCOMPARE(r.table.rowCount(), 3);
        QStringList order;
        for (int row = 0; row < 3; ++row) {
            if (r.table.getImpRec(row)->permitted)
                order.append(r.table.text(row, 2));
        }
        QCOMPARE(order, QStringList({ QStringLiteral("0001R0000002"), QStringLiteral("0001R0000001") }));
        QVERIFY(r.save(r.path()));
        const QStringList lines = readLines(r.path());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).split(QLatin1Char('|')).at(2), order.at(0));
        QCOMPARE(lines.at(1).split(QLatin1Char('|')).at(2), order.at(1));
    }

    // Refusals leave the dialog open: the previewed input file, a folder, an
    // unwritable folder, and a write that fails.
    void refusals()
    {
        Rows r;
        const QString preview = r.path(QStringLiteral("input.dat"));
        r.dialog.setDataTable(&r.table, 2, QString(), preview, QString());
        MesgForm::setNextAnswer(1);
        QVERIFY(!r.save(preview));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("This file is currently in use in preview mode:<br>") + preview);
        QVERIFY(!QFile::exists(preview));

        MesgForm::setNextAnswer(1);
        QVERIFY(!r.save(r.dir.path()));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Invalid file name specified.<br>")));

        MesgForm::setNextAnswer(1);
        QVERIFY(!r.save(r.path(QStringLiteral("no/such/folder.dat"))));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("No permission on specified file.<br>")));

        // A write cut short is a failed save, not a saved file.
        if (QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
            AskForm::setNextAnswer(1);
            MesgForm::setNextAnswer(1);
            QVERIFY(!r.save(QStringLiteral("/dev/full")));
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
            QCOMPARE(
                ModalSeam::lastText(), QStringLiteral("Unable to save file: /dev/full<br>No space left on device"));
        }
    }

    // The list saved over an old file on a disk that fills at its first
    // write, its second, and so on until the list is written: each is a
    // failed save that says the disk's cause and leaves the old file byte
    // for byte, with nothing beside it.
    void aDiskThatFillsLeavesTheOldList()
    {
        Rows r({}, 1500);
        const QString file = r.path(QStringLiteral("list.dat"));
        for (int n = 1;; ++n) {
            QVERIFY2(n < 50, "the save never ended");
            {
                QFile old(file);
                QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate) && old.write("old|list\n") == 9);
            }
            AskForm::setNextAnswer(1);
            MesgForm::setNextAnswer(1);
            OutputFile::failWriteForTests(n);
            const bool saved = r.save(file);
            const bool reached = OutputFile::writesForTests() >= n;
            OutputFile::failWriteForTests(0);
            QCOMPARE(
                QDir(r.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("list.dat") });
            if (!reached) {
                QVERIFY(saved);
                QVERIFY(n > 2);
                QCOMPARE(readLines(file).size(), 1502);
                break;
            }
            QVERIFY(!saved);
            QCOMPARE(
                ModalSeam::lastText(), QStringLiteral("Unable to save file: %1<br>No space left on device").arg(file));
            QCOMPARE(readLines(file), QStringList { QStringLiteral("old|list") });
            ModalSeam::clear();
        }
    }

    // A typed name asks before replacing an existing file; one chosen in
    // the file dialog (which asked already) does not.
    void replaceQuestion()
    {
        Rows r;
        const QString existing = r.path(QStringLiteral("old.dat"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep\n");
        }
        AskForm::setNextAnswer(0);
        QVERIFY(!r.save(existing));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("already exists.")));
        QCOMPARE(readLines(existing), QStringList { QStringLiteral("keep") });

        AskForm::setNextAnswer(1);
        QVERIFY(r.save(existing));
        QCOMPARE(readLines(existing).size(), 2);

        ModalSeam::clear();
        FileDialogSeam::setNextAnswer({ existing });
        r.dialog.slotFile();
        QCOMPARE(r.dialog.fileVal->text(), existing);
        r.dialog.setResult(0);
        r.dialog.slotOk();
        QCOMPARE(r.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(ModalSeam::lastDialog().isEmpty());
    }
};

OST_TEST(ImpSaveFileTest)
#include "tst_impsavefile.moc"
