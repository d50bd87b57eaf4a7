/*
 * Drives the input step of an import with small files in a temporary directory, then checks the
 * dialog's widgets, the loaded table and the field map. Each test builds its own Step, which wires
 * the three together, so a load started in the dialog can be read back from the other two. Loads
 * go through ok(), which runs the OK slot without showing the dialog. Windows that would wait for
 * a user get their answer queued beforehand through the seam classes, whose shared state init()
 * clears before each test.
 */
#include "OstTest.h"

#include "ImpFixture.h"
#include "import/core/ImpData.h"
#include "import/core/ImpMap.h"
#include "import/gui/ImpFile.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Members are destroyed in reverse order, so the dialog goes before the map and the data it was
// given, and the data before the study. Keep the dialog declared after them.
struct Step
{
    impfixture::VitalsStudy s;
    ImpData data { &s.study };
    ImpMap map;
    ImpFile dialog;
    QTemporaryDir dir;

    Step()
    {
        dialog.setImpData(&data);
        dialog.setImpMap(&map);
        dialog.setPlateList({ QStringLiteral("002 - Vitals"), QStringLiteral("510 - metadata - Reasons") });
    }

    // The file is closed when f goes out of scope, so the text is on disk before a dialog opens
    // the path. The path comes back even when the open fails.
    QString write(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return path;
    }

    // A data file of n rows, with a header line when asked.
    QString rows(int n, bool header = false)
    {
        QString text = header ? QStringLiteral("Status|Level|Image\n") : QString();
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("1|1|0001R%1\n").arg(i, 7, 10, QLatin1Char('0'));
        // Count and header flag are both part of the name: rows(5, true) writes rows5h.dat and
        // rows(5) writes rows5.dat, so neither overwrites the other.
        return write(QStringLiteral("rows%1%2.dat").arg(n).arg(header ? "h" : ""), text);
    }

    // A dialog keeps its result between runs, so it is reset first; otherwise an earlier accepted
    // OK would hide a refused one.
    bool ok()
    {
        dialog.setResult(0);
        dialog.slotOK();
        return dialog.result() == QDialog::Accepted;
    }
};

} // namespace

class ImpFileTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { ModalSeam::clear(); }

    void getters()
    {
        Step t;
        QCOMPARE(t.dialog.windowTitle(), QStringLiteral("Ostrella - Input Data File"));
        QCOMPARE(t.dialog.getPlate(), QStringLiteral("002 - Vitals"));
        QCOMPARE(ImpFile::plateNumberOf(t.dialog.getPlate()), 2);
        QCOMPARE(ImpFile::plateNumberOf(QStringLiteral("510 - metadata - Reasons")), 510);
        t.dialog.setPlateList({});
        QCOMPARE(t.dialog.getPlate(), QString());
        QCOMPARE(ImpFile::plateNumberOf(t.dialog.getPlate()), 0);

        QCOMPARE(t.dialog.getDelimiter(), QStringLiteral("|"));
        t.dialog.commaCk->setChecked(true);
        QCOMPARE(t.dialog.getDelimiter(), QStringLiteral(","));
        QVERIFY(!t.dialog.pipeCk->isChecked());
        t.dialog.tabCk->setChecked(true);
        QCOMPARE(t.dialog.getDelimiter(), QStringLiteral("\t"));

        QCOMPARE(t.dialog.dateFmtVal->count(), 13);
        QCOMPARE(t.dialog.dateFmtVal->itemText(0), QStringLiteral("per study setup"));
        // The first entry is a phrase for the user, not a format, so it is returned as an empty
        // string. The same phrase typed in capitals gives the same result further down, and blanks
        // around a typed format are dropped.
        QCOMPARE(t.dialog.getDateFormat(), QString());
        // Checking the box empties the edit field for a new format; unchecking it below brings the
        // phrase back.
        t.dialog.dateFmtCk->setChecked(true);
        QVERIFY(t.dialog.dateFmtVal->isEnabled());
        QCOMPARE(t.dialog.dateFmtVal->currentText(), QString());
        t.dialog.dateFmtVal->setEditText(QStringLiteral("  dd/mm/yyyy "));
        QCOMPARE(t.dialog.getDateFormat(), QStringLiteral("dd/mm/yyyy"));
        t.dialog.dateFmtVal->setEditText(QStringLiteral("PER STUDY SETUP"));
        QCOMPARE(t.dialog.getDateFormat(), QString());
        t.dialog.dateFmtCk->setChecked(false);
        QVERIFY(!t.dialog.dateFmtVal->isEnabled());
        QCOMPARE(t.dialog.dateFmtVal->currentText(), QStringLiteral("per study setup"));

        QVERIFY(!t.dialog.okBtn->isEnabled());
        t.dialog.fileVal->setText(QStringLiteral("   "));
        QVERIFY(!t.dialog.okBtn->isEnabled());
        t.dialog.fileVal->setText(QStringLiteral(" a.dat "));
        QVERIFY(t.dialog.okBtn->isEnabled());
        QCOMPARE(t.dialog.getDataFile(), QStringLiteral("a.dat"));
    }

    // The preview pane shows the first three lines; a file that cannot be
    // opened says so and holds OK back.
    void previewPane()
    {
        Step t;
        // Five rows and a header make six lines, so the pane holds the header and two rows. Empty
        // parts are skipped below so that a closing newline does not count as a fourth line.
        t.dialog.fileVal->setText(t.rows(5, true));
        t.dialog.slotPreviewData();
        QCOMPARE(t.dialog.pvw_data->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3);
        QVERIFY(t.dialog.pvw_data->toPlainText().startsWith(QStringLiteral("Status|Level|Image\n")));

        t.dialog.fileVal->setText(t.dir.filePath(QStringLiteral("none.dat")));
        QVERIFY(t.dialog.pvw_data->toPlainText().isEmpty());
        QTest::keyClick(t.dialog.fileVal, Qt::Key_Return);
        QVERIFY(t.dialog.msgLbl->text().startsWith(QStringLiteral("Error: unable to open file:<br><b>")));
        QVERIFY(!t.dialog.okBtn->isEnabled());
    }

    // A preview load with a header row reads the limit plus the header; a
    // shorter file is read whole and closed, a longer one stays open until
    // loadRest reads the rest.
    void previewThenRest_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<int>("firstRows");
        // The line count leaves out the header and is held against a limit of five. With 9 rows,
        // OK loads 5 and loadRest brings the total to 9; with exactly 5 nothing is left, so the
        // load is no preview.
        QTest::newRow("shorter") << 4 << false << 4;
        QTest::newRow("exactly") << 5 << false << 5;
        QTest::newRow("longer") << 9 << true << 5;
    }
    void previewThenRest()
    {
        QFETCH(int, lines);
        QFETCH(bool, preview);
        QFETCH(int, firstRows);
        Step t;
        t.dialog.fldCk->setChecked(true);
        t.dialog.prvwCk->setChecked(true);
        QVERIFY(t.dialog.prvwCnt->isEnabled());
        QCOMPARE(t.dialog.prvwCnt->value(), 5);
        t.dialog.fileVal->setText(t.rows(lines, true));
        QVERIFY(t.ok());
        QCOMPARE(t.data.numRows(), firstRows);
        QCOMPARE(t.data.getHeaderRow().value(0), QStringLiteral("1 -Status"));
        QCOMPARE(t.dialog.isPreview(), preview);
        t.dialog.loadRest();
        QVERIFY(!t.dialog.isPreview());
        QCOMPARE(t.data.numRows(), lines);
    }

    // The load takes the dialog's delimiter and date format, and records
    // the settings in the map.
    void settingsReachTableAndMap()
    {
        Step t;
        t.dialog.commaCk->setChecked(true);
        t.dialog.dateFmtCk->setChecked(true);
        t.dialog.dateFmtVal->setEditText(QStringLiteral("dd/mm/yyyy"));
        t.dialog.pltBox->setCurrentIndex(1);
        // The quoted comma belongs to the value: the line splits into three fields with a,b in the
        // middle one, not into four.
        t.dialog.fileVal->setText(t.write(QStringLiteral("c.csv"), QStringLiteral("1,\"a,b\",3\n")));
        QVERIFY(t.ok());
        QCOMPARE(t.data.getDelimiter(), QStringLiteral(","));
        QCOMPARE(t.data.getInputDateFmt(), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(t.data.getImpRec(0)->getField(1), QStringLiteral("a,b"));
        QCOMPARE(t.map.mapSep, QStringLiteral(","));
        QCOMPARE(t.map.mapHeader, QStringLiteral("no"));
        QCOMPARE(t.map.mapFormat, QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(t.map.curPlate, 510);
    }

    // At most 12 characters of one valid format; anything else is refused
    // before the map or the table is touched.
    void dateFormatLength_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("12") << "dd. mmm yyyy" << true;
        // One blank more than the row above makes 13 characters. The two-format text has 17 and
        // breaks both rules, while mm/yyyy is short enough and fails for lack of a day.
        QTest::newRow("13") << "dd.  mmm yyyy" << false;
        QTest::newRow("two formats") << "dd/mm/yy mm/dd/yy" << false;
        QTest::newRow("no day") << "mm/yyyy" << false;
    }
    void dateFormatLength()
    {
        QFETCH(QString, format);
        QFETCH(bool, accepted);
        Step t;
        t.dialog.dateFmtCk->setChecked(true);
        t.dialog.dateFmtVal->setEditText(format);
        t.dialog.fileVal->setText(t.rows(2));
        QCOMPARE(t.ok(), accepted);
        QCOMPARE(t.data.numRows(), accepted ? 2 : 0);
        QCOMPARE(t.map.mapFormat, accepted ? format : QString());
        if (!accepted)
            QCOMPARE(t.dialog.msgLbl->text(),
                QStringLiteral("Error: invalid input date format. Only one date format is allowed."));
    }

    void nothingLoaded()
    {
        Step t;
        // This file opens, but two blank lines yield no record, so the message differs from the
        // one for a missing file below.
        t.dialog.fileVal->setText(t.write(QStringLiteral("empty.dat"), QStringLiteral("\n\n")));
        QVERIFY(!t.ok());
        QVERIFY(t.dialog.msgLbl->text().startsWith(QStringLiteral("Error: no records loaded from file:<br><b>")));
        QVERIFY(!t.dialog.isPreview());

        t.dialog.fileVal->setText(t.dir.filePath(QStringLiteral("gone.dat")));
        QVERIFY(!t.ok());
        QVERIFY(t.dialog.msgLbl->text().startsWith(QStringLiteral("Error: unable to open file:<br><b>")));
        t.dialog.slotCancel();
        QVERIFY(t.dialog.msgLbl->text().isEmpty());
        QCOMPARE(t.dialog.result(), int(QDialog::Rejected));
    }

    // A map read through the menu sets the dialog up; one of another plate
    // asks first, and No clears it.
    void mapFile()
    {
        Step t;
        // Plate 2 is the dialog's current plate, so this map is taken without a question. The
        // header flag is in capitals here and in lower case in execFollowsMap; both turn the
        // header box on.
        const QString own = t.write(QStringLiteral("own.txt"),
            QStringLiteral("MapStudy=254\nMapPlate=2\nMapField=|1\nMapSep=,\nMapHeader=YES\nMapFormat=dd/mm/yyyy\n"));
        FileDialogSeam::setNextAnswer({ own });
        t.dialog.slotChooseMapFile();
        QVERIFY(t.map.isLoaded);
        QVERIFY(t.dialog.commaCk->isChecked());
        QVERIFY(t.dialog.fldCk->isChecked());
        QVERIFY(t.dialog.dateFmtCk->isChecked());
        QCOMPARE(t.dialog.getDateFormat(), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(t.dialog.mapVal->text(), own);

        t.dialog.slotClearMapFile();
        QVERIFY(!t.map.isLoaded);
        QVERIFY(t.dialog.pipeCk->isChecked());
        QVERIFY(!t.dialog.fldCk->isChecked());
        QVERIFY(t.dialog.mapVal->text().isEmpty());

        const QString other
            = t.write(QStringLiteral("other.txt"), QStringLiteral("MapStudy=254\nMapPlate=7\nMapSep=\t\n"));
        FileDialogSeam::setNextAnswer({ other });
        // Answer 0 is No: the map counts as not loaded, and its tab separator must not reach the
        // dialog.
        AskForm::setNextAnswer(0);
        t.dialog.slotChooseMapFile();
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("This map file is for another plate 7!")));
        QVERIFY(!t.map.isLoaded);
        QVERIFY(t.dialog.pipeCk->isChecked());

        FileDialogSeam::setNextAnswer({ other });
        AskForm::setNextAnswer(1);
        t.dialog.slotChooseMapFile();
        QVERIFY(t.map.isLoaded);
        // After Yes the map is taken over for the dialog's plate, so mapPlate is 2 although the
        // file says 7.
        QCOMPARE(t.map.mapPlate, 2);
        QVERIFY(t.dialog.tabCk->isChecked());

        // Without a MapPlate line there is no valid plate number. The map accepted just before is
        // dropped as well, so a failed read leaves none loaded.
        const QString bad = t.write(QStringLiteral("bad.txt"), QStringLiteral("MapField=|1\n"));
        FileDialogSeam::setNextAnswer({ bad });
        MesgForm::setNextAnswer(1);
        t.dialog.slotChooseMapFile();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Error: invalid plate number"));
        QVERIFY(!t.map.isLoaded);
    }

    // Showing the dialog brings it in line with a map the wizard changed.
    void execFollowsMap()
    {
        Step t;
        t.map.isLoaded = true;
        t.map.mapFile = QStringLiteral("/maps/vitals.map");
        // This is none of the delimiters offered, so the dialog falls back to the pipe. Comma is
        // checked beforehand to show that the choice really changes.
        t.map.mapSep = QStringLiteral("x");
        t.map.mapHeader = QStringLiteral("yes");
        t.dialog.commaCk->setChecked(true);
        t.dialog.fileVal->setText(t.rows(3));
        ModalSeam::setNextAnswer(QStringLiteral("ImpFile"), 0);
        QCOMPARE(t.dialog.exec(), 0);
        QVERIFY(t.dialog.pipeCk->isChecked());
        QVERIFY(t.dialog.fldCk->isChecked());
        QCOMPARE(t.dialog.mapVal->text(), QStringLiteral("/maps/vitals.map"));
        QVERIFY(!t.dialog.pvw_data->toPlainText().isEmpty());
    }
};

OST_TEST(ImpFileTest)
#include "tst_impfile.moc"
