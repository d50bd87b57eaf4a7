/*
 * Drives the batch editor widget offscreen through its public slots and fields, and checks what it
 * reads, builds and reports. Data takes two paths: a Batch, made by hand or parsed from control
 * file XML, is loaded with setBatch() and compared through isChanged(), while field values set by
 * fill() go into getBatch() or verifyBatch(). Nearly every test first gives the widget a fixture
 * study and often a control path, because these decide the level choices and whether files count
 * as being on the server or local. The test clock and the queued file dialog answers are shared
 * state, reset after each test. Most checks address the form's fields directly as members.
 */
#include "OstTest.h"

#include "BatchWidgetFixture.h"

#include "model/VXdateTime.h"
#include "util/gui/FileDialogs.h"
#include "widgets/LookForm.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sets the form's fields by object name: a line edit gets the text, a box or
// radio button is ticked for "1" and unticked for "0".
void fill(BatchWidget &w, const QMap<QString, QString> &fields)
{
    // The map iterates in key order, not in the order a test lists its fields. In one call
    // "appAllCk" is set before "appDataCk", whichever was written first, so rows must not depend
    // on the order they are written in.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // An unknown name is recorded as a test failure, but the loop goes on with the remaining
        // fields, since qFail() does not leave the function.
        if (auto *edit = w.findChild<QLineEdit *>(it.key()))
            edit->setText(it.value());
        else if (auto *button = w.findChild<QAbstractButton *>(it.key()))
            button->setChecked(it.value() == QLatin1String("1"));
        else
            QTest::qFail(qPrintable(QStringLiteral("no field ") + it.key()), __FILE__, __LINE__);
    }
}

using Fields = QMap<QString, QString>;

} // namespace

// The batch editor offscreen: its level choices, filling it from a batch
// and building a batch from it, change detection, the lookups and choosers,
// and the verification with its messages and summary.
class BatchWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row. A failed QCOMPARE
    // returns from its test at once, so resets placed at the end of a test would be skipped and
    // could leak the fixed clock or a queued answer into the next one.
    void cleanup()
    {
        VXdateTime::setClockForTests(QDateTime());
        FileDialogSeam::clearAnswers();
    }

    void levelChoices()
    {
        // With an empty string given to the fixture study, level 0 is the one choice left, and the
        // info label says that record levels stay as they are.
        BatchStudy none { QString() };
        BatchWidget w(1, QStringLiteral("a"));
        w.setStudy(none.study.get());
        QCOMPARE(w.appLevelBox->count(), 1);
        QCOMPARE(w.appLevelBox->itemText(0), QStringLiteral("0 - New"));
        QCOMPARE(w.lvl_info->text(), QStringLiteral("- no changes to record level"));

        BatchStudy some;
        BatchWidget v(2, QStringLiteral("b"));
        v.setStudy(some.study.get());
        QStringList items;
        for (int i = 0; i < v.appLevelBox->count(); ++i)
            items << v.appLevelBox->itemText(i);
        // Level 2 has no label in the fixture study, so its bare number is shown. Here the index
        // and the level happen to match; the batch must carry the level, which is why it is
        // checked separately below.
        QCOMPARE(items, (QStringList { "0 - New", "1 - Entered", "2", "3 - Verified" }));
        v.appLevelBox->setCurrentIndex(3);
        QCOMPARE(v.lvl_info->text(), QStringLiteral("- move record to level 3"));
        // getBatch() hands over a new Batch that the caller must delete, hence the unique_ptr here
        // and in the other tests.
        std::unique_ptr<Batch> b(v.getBatch());
        QCOMPARE(b->action->apply->level, 3);
        v.setStudy(nullptr);
        QVERIFY(v.lvl_info->text().isEmpty());
    }

    void buildingABatch()
    {
        BatchStudy s;
        BatchWidget w(9, QStringLiteral(" night "));
        w.setStudy(s.study.get());
        w.setCtlPath(QStringLiteral("VX:nightly.ctl"));
        // Clearing first gives the fields a known start before fill() touches some of them. The
        // batch name survives it, as the check for "night" after the second clear shows.
        w.slotClear();
        // The blanks, the trailing semicolon and the "*" are deliberate: the checks below expect
        // trimmed values, no empty sort key, and an empty plate list where "*" stood.
        fill(w,
            { { "batchTitle", " T " }, { "pltVal", "*" }, { "vstVal", " 1-3 " }, { "sortVal", " +id; -visit; " },
                { "appDataCk", "1" }, { "appMsgCk", "1" }, { "appAllCk", "1" }, { "logQcCk", "1" },
                { "logFile", "/studies/s1/batch/run.xml" }, { "logCreateCk", "1" }, { "odrfDataCk", "1" },
                { "odrfFile", "out.drf" }, { "odrfShareCk", "1" }, { "finalCk", "1" }, { "pendCk", "1" },
                { "editVal", "a, b" } });
        std::unique_ptr<Batch> b(w.getBatch());
        QCOMPARE(b->id, 9);
        QCOMPARE(b->name, QStringLiteral("night"));
        QCOMPARE(b->title, QStringLiteral("T"));
        QCOMPARE(b->batchDir, QStringLiteral("/studies/s1/batch/"));
        // The ticked boxes combine as bits in one number: data and messages together give 3, while
        // QC alone, in the log action below, gives 4.
        QCOMPARE(b->action->apply->which, 3);
        QCOMPARE(b->action->apply->when, 1);
        QCOMPARE(b->action->log->which, 4);
        // A path inside the study's batch directory is cut down to its bare name. getBatch() also
        // writes the short name back into the field, so building a batch can alter the form.
        QCOMPARE(b->action->log->file, QStringLiteral("run.xml"));
        QCOMPARE(w.logFile->text(), QStringLiteral("run.xml"));
        QVERIFY(b->action->log->createMode);
        QCOMPARE(b->action->odrf->file, QStringLiteral("out.drf"));
        QVERIFY(b->action->odrf->share && !b->action->odrf->createMode);
        QCOMPARE(b->criteria->plates, QString());
        QCOMPARE(b->criteria->visits, QStringLiteral("1-3"));
        // The text " +id; -visit; " is split at the semicolons, each part is trimmed with its sign
        // kept, and the empty part after the last semicolon is dropped.
        QCOMPARE(b->criteria->sort, (QStringList { "+id", "-visit" }));
        QCOMPARE(b->criteria->statuses, QStringLiteral("final,pending"));
        QCOMPARE(b->criteria->edits, (QStringList { "a", "b" }));

        // An input retrieval file leaves the key criteria out.
        w.idrfCk->setChecked(true);
        // The two frames exclude each other: ticking the box disables the key fields and enables
        // the retrieval file fields, and slotClear() brings the key fields back.
        QVERIFY(!w.keyFm->isEnabled() && w.idrfFm->isEnabled());
        w.idrfFile->setText(QStringLiteral("/studies/s1/drf/keys.drf"));
        std::unique_ptr<Batch> f(w.getBatch());
        QCOMPARE(f->criteria->idrf, QStringLiteral("keys.drf"));
        // Visits and statuses were filled in above, yet they must not reach the batch while the
        // retrieval file is chosen.
        QVERIFY(!f->criteria->useCriteria);
        QVERIFY(f->criteria->visits.isEmpty() && f->criteria->statuses.isEmpty());
        QCOMPARE(w.idrfFile->text(), QStringLiteral("keys.drf"));
        w.slotClear();
        QVERIFY(w.keyFm->isEnabled());
        QCOMPARE(w.getBatchName(), QStringLiteral("night"));
    }

    void populateAndChange_data()
    {
        // Each row lists the edits made after the batch has been loaded, and whether isChanged()
        // must then report a difference from that batch.
        QTest::addColumn<Fields>("edits");
        QTest::addColumn<bool>("changed");
        QTest::newRow("as filled") << Fields {} << false;
        QTest::newRow("blank after the title") << Fields { { "batchTitle", "Vital signs review " } } << false;
        // The record kinds are not compared for plain equality. Adding QC to a batch that has data
        // is not a change, but removing data is, and the apply action follows the same rule below.
        QTest::newRow("log qc added") << Fields { { "logQcCk", "1" } } << false;
        QTest::newRow("log data removed") << Fields { { "logDataCk", "0" } } << true;
        QTest::newRow("apply qc added") << Fields { { "appQcCk", "1" } } << false;
        QTest::newRow("apply data removed") << Fields { { "appDataCk", "0" } } << true;
        QTest::newRow("apply all") << Fields { { "appAllCk", "1" } } << true;
        QTest::newRow("odrf file") << Fields { { "odrfFile", "other.drf" } } << true;
        QTest::newRow("odrf create") << Fields { { "odrfCreateCk", "1" } } << true;
        QTest::newRow("log history") << Fields { { "logHistCk", "1" } } << true;
        QTest::newRow("log share off") << Fields { { "logShareCk", "0" } } << true;
        QTest::newRow("status incomplete") << Fields { { "incompCk", "1" } } << true;
        // Sort text is compared after normalising: " -visit; id;" becomes "-visit;id", which
        // equals the loaded value. The order of edit checks does count, so "b,a" differs from the
        // loaded "a,b".
        QTest::newRow("sort with blanks") << Fields { { "sortVal", " -visit; id;" } } << false;
        QTest::newRow("edit order") << Fields { { "editVal", "b,a" } } << true;
        QTest::newRow("visits") << Fields { { "vstVal", "1" } } << true;
        QTest::newRow("name") << Fields { { "batchName", "other" } } << true;
    }

    void populateAndChange()
    {
        QFETCH(Fields, edits);
        QFETCH(bool, changed);
        BatchStudy s;
        BatchList list;
        list.setWriteLevels({ 0, 1, 2, 3 });
        // Optional attributes are left out on purpose, so that loading has to supply defaults: the
        // LOG element names no mode, and the form is expected to show the write mode. The statuses
        // are separated by a space here while getBatch() joins them with a comma, and the
        // untouched form must still count as unchanged.
        QVERIFY(list.read(QStringLiteral("n.ctl"),
            "<BATCHLIST><BATCH name=\"a\"><TITLE>Vital signs review</TITLE><ACTION>"
            "<APPLY which=\"data\" level=\"1\"/><LOG which=\"data\" share=\"yes\" file=\"l.xml\"/>"
            "<ODRF which=\"msg\" when=\"all\" file=\"o.drf\"/></ACTION>"
            "<CRITERIA sort=\"-visit;id\"><STATUS include=\"final pending\"/><EDIT>a</EDIT><EDIT>b</EDIT>"
            "</CRITERIA></BATCH></BATCHLIST>",
            {}, {}, false));
        BatchWidget w(1, QString());
        // The study is set before the batch, so the level box already has its four items when the
        // batch's level 1 has to be shown as "1 - Entered".
        w.setStudy(s.study.get());
        w.setCtlPath(QStringLiteral("VX:n.ctl"));
        w.setBatch(list.batches.at(0));
        // These checks prove that loading worked before any edit is made. Without them a row
        // expecting a change could pass merely because the batch was loaded wrongly.
        QVERIFY(w.finalCk->isChecked() && w.pendCk->isChecked() && !w.incompCk->isChecked());
        QCOMPARE(w.appLevelBox->currentText(), QStringLiteral("1 - Entered"));
        QVERIFY(w.odrfAllCk->isChecked() && w.odrfMsgCk->isChecked() && w.logWriteCk->isChecked());
        QCOMPARE(w.sortVal->text(), QStringLiteral("-visit;id"));
        QCOMPARE(w.editVal->text(), QStringLiteral("a,b"));
        fill(w, edits);
        QCOMPARE(w.isChanged(), changed);
    }

    void changeEdges()
    {
        BatchStudy s;
        BatchWidget w(1, QStringLiteral("a"));
        w.setStudy(s.study.get());
        QVERIFY(w.isChanged()); // no batch
        // This batch has a name but no action or criteria. It must equal a form at its defaults,
        // so the comparison has to cope with absent parts.
        Batch empty(1);
        empty.name = QStringLiteral("a");
        w.setBatch(&empty);
        QVERIFY(!w.isChanged());
        // "*" stands for no restriction, so it equals the empty visits of the batch.
        w.vstVal->setText(QStringLiteral("*"));
        QVERIFY(!w.isChanged());
        w.pendCk->setChecked(true);
        QVERIFY(w.isChanged());

        // A level the user may not sign off at shows the first item and is a change.
        Batch high(2);
        high.name = QStringLiteral("a");
        high.setAction(new BatchAction);
        high.action->apply = new BatchActionApply;
        high.action->apply->level = 6;
        w.setBatch(&high);
        // The fixture study offers levels 0 to 3, so level 6 has no item and the box falls back to
        // index 0. The form then stands for level 0 against the batch's 6, which is why it counts
        // as changed without an edit.
        QCOMPARE(w.appLevelBox->currentIndex(), 0);
        QVERIFY(w.isChanged());

        // All three statuses against no statuses is a difference.
        Batch all(3);
        all.name = QStringLiteral("a");
        all.setCriteria(new BatchCriteria);
        w.setBatch(&all);
        QVERIFY(!w.isChanged());
        // Change detection looks at the ticks themselves, unlike verifyBatch(), for which three
        // ticked statuses amount to no criterion, as the "three statuses" row of
        // verification_data() shows.
        fill(w, { { "finalCk", "1" }, { "incompCk", "1" }, { "pendCk", "1" } });
        QVERIFY(w.isChanged());
        {
            // The batch is deleted while the form still refers to it. The form must notice this
            // and answer as it does with no batch at all, which is "changed", instead of reading
            // freed memory.
            auto *gone = new Batch(4);
            w.setBatch(gone);
            QVERIFY(!w.isChanged());
            delete gone;
        }
        QVERIFY(w.isChanged());
    }

    void gettersAndPaths()
    {
        BatchWidget w(1, QString());
        w.sortVal->setText(QStringLiteral(" +id; -visit; "));
        // The getters return normalised text rather than the raw field: blanks and the last
        // semicolon go, and a lone "*" comes back as an empty string.
        QCOMPARE(w.getSort(), QStringLiteral("+id;-visit"));
        w.pltVal->setText(QStringLiteral(" 1-3 "));
        QCOMPARE(w.getPlates(), QStringLiteral("1-3"));
        w.pidVal->setText(QStringLiteral("*"));
        QCOMPARE(w.getPatients(), QString());
        w.setCtlPath(QStringLiteral("VX:nightly.ctl"));
        QVERIFY(w.ctlOnServer);
        QCOMPARE(w.ctlDir, QStringLiteral("VX:"));
        // The server prefix is case sensitive. In lower case the same text is taken as a local
        // path, and its directory is neither empty nor "VX:".
        w.setCtlPath(QStringLiteral("vx:nightly.ctl"));
        QVERIFY(!w.ctlOnServer);
        QVERIFY(w.ctlDir != QLatin1String("VX:") && !w.ctlDir.isEmpty());
        w.setCtlPath(QString());
        QVERIFY(w.ctlDir.isEmpty());
        // The spy has to be connected before the name is set. The signal carries the text as
        // typed, blanks included, whereas getBatch() trims the name.
        QSignalSpy named(&w, &BatchWidget::BatchNameChanged);
        w.setBatchName(QStringLiteral(" x "));
        QCOMPARE(named.size(), 1);
        QCOMPARE(named.at(0).at(0).toString(), QStringLiteral(" x "));
    }

    void lookups()
    {
        BatchStudy s;
        BatchWidget w(1, QString());
        w.slotPlateLookup(); // no study: nothing
        QVERIFY(!w.plateLook);
        w.setStudy(s.study.get());
        // The answer is queued before the slot runs, so that the dialog does not wait for a user.
        // The lookup form still exists afterwards, which lets the test select rows and apply them
        // directly.
        LookForm::setNextAnswer(0);
        w.slotPlateLookup();
        QVERIFY(w.plateLook);
        QCOMPARE(w.plateLook->windowTitle(), QStringLiteral("Ostrella - Pages..."));
        QCOMPARE(w.plateLook->count(), 2);
        w.plateLook->lookList->selectAll();
        w.plateLook->slotApply();
        QCOMPARE(w.pltVal->text(), QStringLiteral("7,12"));
        // Applying with nothing selected empties the plate field. The level lookup below behaves
        // differently: its field keeps the "2" it had.
        w.plateLook->lookList->clearSelection();
        w.plateLook->slotApply();
        QCOMPARE(w.pltVal->text(), QString());

        LookForm::setNextAnswer(0);
        w.slotLevelLookup();
        QCOMPARE(w.levelLook->count(), 8);
        w.lvlVal->setText(QStringLiteral("2"));
        w.levelLook->lookList->clearSelection();
        w.levelLook->slotApply();
        QCOMPARE(w.lvlVal->text(), QStringLiteral("2"));

        // Without the page's lists the server choosers show nothing.
        w.setCtlPath(QStringLiteral("VX:n.ctl"));
        // The field gets a value first, to show that a chooser which cannot open leaves the text
        // alone.
        w.logFile->setText(QStringLiteral("kept.xml"));
        w.slotSelectLogfile();
        QVERIFY(!w.logLook);
        QCOMPARE(w.logFile->text(), QStringLiteral("kept.xml"));
        w.slotSelectOdrf();
        QVERIFY(!w.drfLook);

        // Locally the file dialogs answer.
        w.setCtlPath(QStringLiteral("/tmp/n.ctl"));
        // With a local control path the chosen file goes into the field with its full path, and
        // its folder is remembered in lastDrfDir.
        FileDialogSeam::setNextAnswer({ QStringLiteral("/tmp/sub/out.drf") });
        w.slotSelectOdrf();
        QCOMPARE(w.odrfFile->text(), QStringLiteral("/tmp/sub/out.drf"));
        QCOMPARE(w.lastDrfDir, QStringLiteral("/tmp/sub"));
        // An empty answer plays the part of a cancelled dialog. The caption check proves that the
        // dialog was asked for, so the empty field is not just the result of a slot that did
        // nothing.
        FileDialogSeam::setNextAnswer({});
        w.slotSelectIdrf();
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Select Input DRF"));
        QVERIFY(w.idrfFile->text().isEmpty());
    }

    void demoBatches()
    {
        QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/files/batchctl/nightly.ctl"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        BatchStudy s;
        BatchList list;
        // Write levels and both directories are set before read(), so they are in place while the
        // batches are parsed.
        list.setWriteLevels({ 0, 1, 2, 3 });
        list.batchDir = QStringLiteral("/studies/s1/batch/");
        list.drfDir = QStringLiteral("/studies/s1/drf/");
        QVERIFY2(list.read(QStringLiteral("nightly.ctl"), f.readAll(), {}, {}, false), qPrintable(list.errorText));
        for (Batch *b : list.batches) {
            BatchWidget w(b->id, b->name);
            w.setStudy(s.study.get());
            w.setBatch(b);
            // Here the control path follows the batch, the reverse of populateAndChange(). Setting
            // it late must not make the freshly loaded form look changed.
            w.setCtlPath(QStringLiteral("VX:nightly.ctl"));
            QVERIFY2(!w.isChanged(), qPrintable(b->name));
            QString errors, summary;
            bool applies = false;
            QVERIFY2(w.verifyBatch(errors, summary, applies), qPrintable(errors));
            // Among the demo batches "ae_defaults" alone is expected to apply changes to records;
            // the others must report false.
            QCOMPARE(applies, b->name == QLatin1String("ae_defaults"));
            QVERIFY(w.criteriaGiven);
        }
        BatchWidget ae(0, QString());
        ae.setStudy(s.study.get());
        ae.setBatch(list.getBatch(QStringLiteral("ae_defaults")));
        QVERIFY(ae.appDataCk->isChecked() && ae.logDataCk->isChecked() && ae.logMsgCk->isChecked());
        QCOMPARE(ae.editVal->text(), QStringLiteral("default_ae_start,check_adverse_event"));
        QCOMPARE(ae.odrfFile->text(), QStringLiteral("ae_defaults.drf"));
        // A description longer than its field reads from its first word.
        ae.resize(ae.minimumSizeHint());
        ae.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ae));
        // This guards the next check: if the description fitted its field at the minimum size, the
        // cursor position would prove nothing. The window must be exposed first so that the width
        // is the laid out one.
        QVERIFY(ae.batchDesc->fontMetrics().horizontalAdvance(ae.batchDesc->text()) > ae.batchDesc->width());
        // QLineEdit::setText() leaves the cursor at the end, which scrolls a long text to its
        // tail. The widget has to put the cursor back to 0 for the beginning to show.
        for (QLineEdit *edit : ae.findChildren<QLineEdit *>())
            QVERIFY2(edit->cursorPosition() == 0, qPrintable(edit->objectName()));
    }

    void verification_data()
    {
        // Two placeholders are resolved in verification(): the control path "local" becomes a file
        // in a temporary folder, and "%1" in the expected texts becomes that folder's path. The
        // "given" column is the expected criteriaGiven.
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("ctl");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("given");

        const QString head = QStringLiteral("  by data records\n");
        // A blank form is valid and yields just the head line. That no criteria were given is told
        // through the flag, not as an error.
        QTest::newRow("empty") << Fields {} << "VX:n.ctl"
                               << "" << head << false;
        // "run.xml" is in the server log list that verification() supplies, so create mode would
        // hit an existing file. The next row names the same file by its full path, which is not
        // matched against the list.
        QTest::newRow("log listed, create") << Fields { { "logFile", "run.xml" }, { "logCreateCk", "1" } } << "VX:n.ctl"
                                            << "- unable to open LOG file 'run.xml' for mode 'create'" << head << false;
        QTest::newRow("absolute log not looked up")
            << Fields { { "logFile", "/studies/s1/batch/run.xml" }, { "logCreateCk", "1" } } << "VX:n.ctl"
            << "" << head << false;
        QTest::newRow("log outside") << Fields { { "logFile", "/abs/run.xml" } } << "VX:n.ctl"
                                     << "- invalid LOG file path '/abs/run.xml'" << head << false;
        QTest::newRow("log name") << Fields { { "logFile", "a#b.xml" } } << "VX:n.ctl"
                                  << "- invalid LOG file name 'a#b.xml'" << head << false;
        QTest::newRow("odrf .DRF") << Fields { { "odrfFile", "out.DRF" } } << "VX:n.ctl"
                                   << "" << head << false;
        QTest::newRow("odrf .txt") << Fields { { "odrfFile", "out.txt" } } << "VX:n.ctl"
                                   << "- invalid ODRF file name 'out.txt'" << head << false;
        QTest::newRow("odrf missing") << Fields { { "odrfMsgCk", "1" } } << "VX:n.ctl"
                                      << "- no ODRF was specified for batch output" << head << false;
        QTest::newRow("odrf listed, create")
            << Fields { { "odrfFile", "out.drf" }, { "odrfCreateCk", "1" } } << "VX:n.ctl"
            << "- unable to open ODRF file 'out.drf' for mode 'create'" << head << false;
        // Naming a key twice is an error. Sorting does not count as a criterion, so the flag stays
        // false, whereas the invalid visits below still set it.
        QTest::newRow("sort") << Fields { { "sortVal", "id;id" } } << "VX:n.ctl"
                              << "- invalid sort specified" << head << false;
        QTest::newRow("visits 70000") << Fields { { "vstVal", "1,70000" } } << "VX:n.ctl"
                                      << "- invalid assessment specified" << head << true;
        QTest::newRow("plate 0") << Fields { { "pltVal", "0" } } << "VX:n.ctl"
                                 << "- invalid page specified" << head << true;
        QTest::newRow("plate 502") << Fields { { "pltVal", "502" } } << "VX:n.ctl"
                                   << "- invalid page specified" << head << true;
        QTest::newRow("plate *") << Fields { { "pltVal", "*" } } << "VX:n.ctl"
                                 << "" << head << false;
        QTest::newRow("level 8") << Fields { { "lvlVal", "8" } } << "VX:n.ctl"
                                 << "- invalid level specified" << head << true;
        QTest::newRow("patient") << Fields { { "pidVal", "1-x" } } << "VX:n.ctl"
                                 << "- invalid patient specified" << head << true;
        // Both ends of "0~7" are accepted, while the level 8 row above is refused. Valid criteria
        // appear in the summary, one line each.
        QTest::newRow("patients and levels") << Fields { { "pidVal", "1-5" }, { "lvlVal", "0~7" } } << "VX:n.ctl"
                                             << "" << head + "   patients=1-5\n   levels=0~7\n"
                                             << true;
        // verification() fixes the clock at 18 December 2026, so the word is printed as 26/12/18.
        // The word is case sensitive, as the next row shows.
        QTest::newRow("today") << Fields { { "crtVal", "today" } } << "VX:n.ctl"
                               << "" << head + "   creation=26/12/18\n"
                               << true;
        QTest::newRow("Today") << Fields { { "mdfVal", "Today" } } << "VX:n.ctl"
                               << "- invalid modification specified" << head << true;
        QTest::newRow("three statuses") << Fields { { "finalCk", "1" }, { "incompCk", "1" }, { "pendCk", "1" } }
                                        << "VX:n.ctl"
                                        << "" << head << false;
        QTest::newRow("final and pending") << Fields { { "finalCk", "1" }, { "pendCk", "1" } } << "VX:n.ctl"
                                           << "" << head + "   status=final(1), pending(3)\n"
                                           << true;
        // Faults are joined by a newline with none at the end, the output file before the page.
        // The valid visit 1 is missing from the summary because the page beside it is wrong, but
        // the edit checks line still appears.
        QTest::newRow("two faults") << Fields { { "odrfFile", "x.txt" }, { "vstVal", "1" }, { "pltVal", "0" },
            { "editVal", "e1" } } << "VX:n.ctl"
                                    << "- invalid ODRF file name 'x.txt'\n- invalid page specified"
                                    << head + "   edit checks=e1\n"
                                    << true;
        QTest::newRow("edit checks") << Fields { { "editVal", "a,b" } } << "VX:n.ctl"
                                     << "" << head + "   edit checks=a,b\n"
                                     << true;
        // The visits field is still verified although the retrieval file is in use. The summary
        // then starts with the IDRF lines and has no head line.
        QTest::newRow("idrf with bad visits")
            << Fields { { "idrfCk", "1" }, { "idrfFile", "in.drf" }, { "vstVal", "x" } } << "VX:n.ctl"
            << "- invalid assessment specified"
            << "   IDRF=in.drf (study server)\n    DRF description: (none)\n"
            << true;
        QTest::newRow("idrf empty") << Fields { { "idrfCk", "1" } } << "VX:n.ctl"
                                    << "- no DRF was specified for batch criteria"
                                    << "" << false;
        QTest::newRow("idrf outside") << Fields { { "idrfCk", "1" }, { "idrfFile", "/x/in.drf" } } << "VX:n.ctl"
                                      << "- invalid IDRF name '/x/in.drf'"
                                      << "" << false;
        // The path lies in the study's retrieval file directory, so it is shortened to "gone.drf"
        // and then sought in the server list, which holds "out.drf" and "in.drf".
        QTest::newRow("idrf not listed") << Fields { { "idrfCk", "1" }, { "idrfFile", "/studies/s1/drf/gone.drf" } }
                                         << "VX:n.ctl"
                                         << "- IDRF name 'gone.drf' does not exist"
                                         << "" << false;
        // The description comes from the leading comments of good.drf. The first one is split at
        // its bars into three lines, the blank one is skipped, the next three are trimmed and
        // shown, and "fifth" and "sixth" are left out.
        QTest::newRow("idrf local") << Fields { { "idrfCk", "1" }, { "idrfFile", "good.drf" }, { "editVal", "e" } }
                                    << "local"
                                    << ""
                                    << "   edit checks=e\n   IDRF=%1/good.drf (my computer)\n    DRF description: \n"
                                       "     Mona\n     2026/03/04\n     Created\n     second\n     third\n     4th"
                                       "\n"
                                    << true;
        // Its data row "1001|1" has two columns, while the row accepted in good.drf has three. A
        // file holding nothing but comments is refused with the same message.
        QTest::newRow("idrf two columns") << Fields { { "idrfCk", "1" }, { "idrfFile", "short.drf" } } << "local"
                                          << "- '%1/short.drf' is not a valid DRF"
                                          << "" << false;
        QTest::newRow("idrf comments only") << Fields { { "idrfCk", "1" }, { "idrfFile", "notes.drf" } } << "local"
                                            << "- '%1/notes.drf' is not a valid DRF"
                                            << "" << false;
        QTest::newRow("idrf missing") << Fields { { "idrfCk", "1" }, { "idrfFile", "none.drf" } } << "local"
                                      << "- unable to open DRF '%1/none.drf'"
                                      << "" << false;
        QTest::newRow("local log create existing")
            << Fields { { "logFile", "old.xml" }, { "logCreateCk", "1" } } << "local"
            << "- unable to open LOG file 'old.xml' for mode 'create'" << head << false;
        // The missing folders are no error, and the last check in verification() makes sure that
        // they were not created along the way.
        QTest::newRow("local log in a new folder") << Fields { { "logFile", "new/deeper/run.xml" } } << "local"
                                                   << "" << head << false;
    }

    void verification()
    {
        QFETCH(Fields, fields);
        QFETCH(QString, ctl);
        QFETCH(QString, errors);
        QFETCH(QString, summary);
        QFETCH(bool, given);
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
        QTemporaryDir dir;
        // A failed QVERIFY inside the lambda returns from the lambda alone, so the test records
        // the failure but carries on without that file.
        const auto write = [&dir](const char *name, const QByteArray &bytes) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write("good.drf", "# Mona|2026/03/04|Created\n#\n# second \n#third\n#4th\n#fifth\n#sixth\n1001|1|2\n");
        write("short.drf", "# x\n1001|1\n");
        write("notes.drf", "# only\n# comments\n");
        write("old.xml", "<BATCHLOG/>");

        BatchStudy s;
        // The widget receives plain pointers to both lists, so they are declared before it and
        // outlive it.
        const QStringList logs { QStringLiteral("run.xml") };
        const QStringList drfs { QStringLiteral("out.drf"), QStringLiteral("in.drf") };
        BatchWidget w(1, QStringLiteral("a"));
        w.setStudy(s.study.get());
        w.setCtlPath(ctl == QLatin1String("local") ? dir.filePath(QStringLiteral("n.ctl")) : ctl);
        w.svrLogList = &logs;
        w.svrDrfList = &drfs;
        w.slotClear();
        fill(w, fields);
        const Fields before = fields;
        // The outputs start with wrong values to prove that verifyBatch() replaces all three, also
        // when it has nothing to report.
        QString gotErrors = QStringLiteral("old"), gotSummary = QStringLiteral("old");
        bool applies = true;
        QCOMPARE(w.verifyBatch(gotErrors, gotSummary, applies), errors.isEmpty());
        // arg() is called just for texts that contain the marker, because QString warns when there
        // is no place for the argument.
        QCOMPARE(gotErrors, errors.contains(QLatin1String("%1")) ? errors.arg(dir.path()) : errors);
        QCOMPARE(gotSummary, summary.contains(QLatin1String("%1")) ? summary.arg(dir.path()) : summary);
        QCOMPARE(w.criteriaGiven, given);
        // No row ticks an apply box, so the flag must have been turned from true to false.
        QVERIFY(!applies);
        // Verification changes no field and creates nothing.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // An absolute log path must stay as typed here, whereas getBatch() would shorten it to
            // "run.xml" in the field.
            if (auto *edit = w.findChild<QLineEdit *>(it.key()))
                QCOMPARE(edit->text(), it.value());
        }
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new"))));
    }

    void serverFileWithoutAList()
    {
        BatchStudy s;
        BatchWidget w(1, QStringLiteral("a"));
        w.setStudy(s.study.get());
        w.setCtlPath(QStringLiteral("VX:n.ctl"));
        w.slotClear();
        // No server list was supplied, so the file's existence cannot be checked and the name is
        // accepted. Ticking QC alone is enough for the batch to count as applying changes.
        fill(w, { { "idrfCk", "1" }, { "idrfFile", "anything.drf" }, { "appQcCk", "1" } });
        QString errors, summary;
        bool applies = false;
        QVERIFY(w.verifyBatch(errors, summary, applies));
        QVERIFY(applies);
        QVERIFY(w.criteriaGiven);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc file has to be included after the class
// definition, or the meta-object that Qt Test needs to find the slots would not link.
OST_TEST(BatchWidgetTest)
#include "tst_batchwidget.moc"
