/*
 * Drives a ReportLookup dialog directly, without showing it: a test fills the public report lists,
 * calls populateReports(), then changes rows or calls slots and reads the widgets back. The
 * Fixture hands the dialog a small catalogue, which supplies both the labels in the report boxes
 * and the choices in the option box. Report lists must be set before populateReports(), because
 * the boxes take their rows from them there. Message boxes and beeps are caught by process-wide
 * hooks that are reset after each test.
 */
#include "OstTest.h"

#include "util/Beep.h"
#include "views/core/ReportInfo.h"
#include "views/gui/ReportLookup.h"
#include "widgets/ModalSeam.h"

#include <QTest>
#include <QTextCursor>

// The report lookup: entries shown by name or title that always name their
// report, options put together from the documented ones, and the checks of
// the options text.
class ReportLookupTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        ReportInfoList infos;
        ReportLookup dlg;
        Fixture()
        {
            // The three titles cover the label cases: one that begins with the report name, one
            // that does not mention it, and one where the name is followed by a plain blank.
            add(QStringLiteral("r1"), QStringLiteral("r1: the first"),
                { QStringLiteral("-p <pid>...one patient"), QStringLiteral("-v <visit>...one visit"),
                    QStringLiteral("-a...all") });
            add(QStringLiteral("r2"), QStringLiteral("Other report"), {});
            add(QStringLiteral("r3"), QStringLiteral("r3 weekly"), {});
            dlg.setReportInfoList(&infos);
        }
        void add(const QString &name, const QString &title, const QStringList &options)
        {
            auto *info = new ReportInfo(name);
            info->setTitle(title);
            for (const QString &o : options)
                info->addOption(o);
            infos.reports.insert(name, info);
        }
        QStringList rows(QListWidget *box) const
        {
            QStringList out;
            for (int i = 0; i < box->count(); ++i)
                out << box->item(i)->text();
            return out;
        }
        // Calls the slot with the full option line, as it stands in the option box, so no popup
        // has to be opened.
        void choose(const QString &option) { dlg.slotReportOptionChanged(option); }
    };

private slots:
    // Qt Test runs this after each test function, also after a failed one. The beep handler set in
    // optionsAreChecked() captures a local counter by reference, so it must not outlive that
    // function.
    void cleanup()
    {
        ModalSeam::clear();
        setBeepHandler(nullptr);
    }

    void entriesKeepTheirReportName()
    {
        Fixture f;
        // "bare" has no catalogue entry, so its label can only come from the name itself.
        f.dlg.vxReports = QStringList { "r1", "r2", "r3", "bare" };
        f.dlg.studyReports = QStringList { "s1" };
        f.dlg.populateReports();
        QCOMPARE(f.dlg.windowTitle(), QStringLiteral("Ostrella - Report Lookup"));
        // A title that already starts with the name is shown as it is; otherwise the name is put
        // in front, so "Other report" becomes "r2 : Other report". getReport() must give back the
        // plain name for each of these forms.
        QCOMPARE(f.rows(f.dlg.vxRptBox), (QStringList { "r1: the first", "r2 : Other report", "r3 weekly", "bare" }));
        const QStringList names { "r1", "r2", "r3", "bare" };
        for (int i = 0; i < names.size(); ++i) {
            f.dlg.vxRptBox->setCurrentRow(i);
            QCOMPARE(f.dlg.getReport(), names.at(i));
        }
        QCOMPARE(f.dlg.getType(), QStringLiteral("vessaro"));

        // The study list starts with no current entry while Vessaro
        // reports are offered; it shows only "Clear Options" until one is
        // picked.
        QCOMPARE(f.dlg.stRptBox->currentRow(), -1);
        f.dlg.stCk->setChecked(true);
        QVERIFY(f.dlg.vxRptBox->isHidden());
        QCOMPARE(f.dlg.getType(), QStringLiteral("study"));
        // With no current row there is no report, and the result is an empty string rather than
        // the Vessaro report chosen before.
        QCOMPARE(f.dlg.getReport(), QString());
        QCOMPARE(f.dlg.optBox->count(), 1);
        QCOMPARE(f.dlg.optBox->itemText(0), QStringLiteral("Clear Options"));

        // Filled once only.
        f.dlg.vxReports = QStringList { "new" };
        f.dlg.populateReports();
        QCOMPARE(f.dlg.vxRptBox->count(), 4);

        Fixture s;
        // With no Vessaro reports to offer, the study list gets its first row as current at once.
        s.dlg.studyReports = QStringList { "s1", "s2" };
        s.dlg.populateReports();
        QCOMPARE(s.dlg.stRptBox->currentRow(), 0);
        QCOMPARE(s.dlg.vxRptBox->count(), 0);
    }

    void optionsAreAssembled()
    {
        Fixture f;
        f.dlg.vxReports = QStringList { "r1" };
        f.dlg.populateReports();
        // The three options of r1 plus "Clear Options".
        QCOMPARE(f.dlg.optBox->count(), 4);
        f.choose(QStringLiteral("-p <pid>...one patient"));
        // The part from "..." on is explanation and is not inserted. The placeholder is left
        // selected, so that typing replaces it.
        QCOMPARE(f.dlg.optVal->toPlainText(), QStringLiteral("-p <pid>"));
        QCOMPARE(f.dlg.optVal->textCursor().selectedText(), QStringLiteral("<pid>"));
        f.choose(QStringLiteral("-v <visit>...one visit"));
        QCOMPARE(f.dlg.optVal->toPlainText(), QStringLiteral("-p <pid> -v <visit>"));
        QCOMPARE(f.dlg.optVal->textCursor().selectedText(), QStringLiteral("<visit>"));
        // No placeholder of its own: the one still there is selected.
        f.choose(QStringLiteral("-a...all"));
        QCOMPARE(f.dlg.optVal->textCursor().selectedText(), QStringLiteral("<visit>"));
        // Without a placeholder anywhere in the text, the cursor goes to the end with nothing
        // selected, ready for more typing.
        f.dlg.optVal->setPlainText(QStringLiteral("-x 1"));
        f.choose(QStringLiteral("-a...all"));
        QVERIFY(!f.dlg.optVal->textCursor().hasSelection());
        QVERIFY(f.dlg.optVal->textCursor().atEnd());
        f.choose(QStringLiteral("Clear Options"));
        QCOMPARE(f.dlg.optVal->toPlainText(), QString());

        // Line breaks, tabs and repeated blanks each shrink to one blank and the ends are trimmed,
        // so the options come out as a single line.
        f.dlg.optVal->setPlainText(QStringLiteral("  -p 1\n\n  -v\t2 "));
        QCOMPARE(f.dlg.getOption(), QStringLiteral("-p 1 -v 2"));
        // A new report clears the options text.
        f.dlg.vxRptBox->setCurrentRow(-1);
        // Having no current report counts as a change too.
        QCOMPARE(f.dlg.optVal->toPlainText(), QString());
    }

    void optionsAreChecked()
    {
        Fixture f;
        int beeps = 0;
        setBeepHandler([&beeps] { ++beeps; });
        f.dlg.optVal->setFocus();
        // The "|" is refused as it is typed, with one beep, while the letters around it arrive.
        QTest::keyClicks(f.dlg.optVal, QStringLiteral("a|b"));
        QCOMPARE(f.dlg.optVal->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(beeps, 1);

        // setPlainText() does not pass through the key handling, so the bad character reaches the
        // check in slotOK(). The answer for the message box has to be set before the call that
        // opens it.
        f.dlg.optVal->setPlainText(QStringLiteral("-p 1 & rm"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        f.dlg.slotOK();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Reports"));
        // The offending character appears as an HTML entity, since the message itself contains
        // markup.
        QCOMPARE(
            ModalSeam::lastText(), QStringLiteral("Error: invalid parameters.<br><br>Character &amp; is not allowed"));
        QVERIFY(f.dlg.result() != QDialog::Accepted);
        f.dlg.optVal->setPlainText(QStringLiteral("-p $HOME"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        f.dlg.slotOK();
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("must be escaped")));
        // After two refusals the same dialog can still be accepted once the text is valid.
        f.dlg.optVal->setPlainText(QStringLiteral("-p 1001"));
        f.dlg.slotOK();
        QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
    }
};
OST_TEST(ReportLookupTest)
#include "tst_reportlookup.moc"
