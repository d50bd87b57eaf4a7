/*
 * Drives the definition import dialogs against one vxserver, and checks their file reader on its
 * own. For each kind a test opens a session, takes the lock, loads the study's list, hands study
 * and task to the dialog and calls importKind, which tries a declined, a faulted and a successful
 * import in turn. Each pass needs the item still ticked after the one before. Answers to modal
 * boxes are queued before the call that shows them. The server is shared by the whole class, so a
 * test may find what an earlier one imported.
 */
#include "OstTest.h"

#include "TaskFixture.h"
#include "ViewsFixture.h"
#include "fax/core/FaxTaskList.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskData.h"
#include "views/core/DefnFile.h"
#include "views/core/ReportData.h"
#include "views/core/ViewDataList.h"
#include "views/gui/ImpDefnFax.h"
#include "views/gui/ImpDefnReport.h"
#include "views/gui/ImpDefnTask.h"
#include "views/gui/ImpDefnView.h"
#include "views/gui/ViewDefine.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

// The definition imports of the four kinds, each reading its demo export
// file into the demo study of vxserver.
class ImpDefnTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // The file lies inside dir and goes away with it, so dir must outlive any use of the returned
    // path. Leaving the function closes f, which flushes the text before a dialog reads it.
    static QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return path;
    }
    // Logs the monitor in, takes the kind's lock and reads the study's list.
    bool openLocked(TaskSession &s, bool (EdcTask::*lock)(), bool (EdcTask::*load)())
    {
        // The order counts: s.task is used only after open has succeeded, and the list is read
        // only once the lock is held. The member pointers choose the kind, and the first step that
        // fails ends the chain with false.
        return s.open(server.port(), "monitor", "Monitor254!") && (s.task.get()->*lock)() && (s.task.get()->*load)();
    }
    template <class Dialog> static void attach(Dialog &dlg, TaskSession &s)
    {
        dlg.setStudy(s.study.get());
        dlg.setEdcTask(s.task.get());
    }
    static QString exportFile(const char *name) { return QStringLiteral(OST_DEMO_SEED "/exports/") + name; }
    static bool ticked(const QListWidgetItem *item)
    {
        // An item without a box has no check state data at all, which differs from an unticked
        // box: there the data is valid and says Unchecked. hasBox tells these two apart.
        return item->data(Qt::CheckStateRole).isValid() && item->checkState() == Qt::Checked;
    }
    static bool hasBox(const QListWidgetItem *item) { return item->data(Qt::CheckStateRole).isValid(); }
    // The lineOf overloads give importKind one call for each list type. An absent name yields an
    // empty string, which importKind uses to show that a failed import added nothing.
    static QString lineOf(const TaskList *l, const QString &n)
    {
        return l->getTaskData(n) ? l->getTaskData(n)->getRecordString() : QString();
    }
    static QString lineOf(const FaxTaskList *l, const QString &n)
    {
        return l->getTaskData(n) ? l->getTaskData(n)->getRecordString() : QString();
    }
    static QString lineOf(const ViewDataList *l, const QString &n)
    {
        return l->getViewData(n) ? l->getViewData(n)->getRecordString() : QString();
    }
    static QString lineOf(const ReportDataList *l, const QString &n)
    {
        return l->getReportData(n) ? l->getReportData(n)->getRecordString() : QString();
    }

    // One kind end to end: the demo file lists the new definition ticked
    // and the clash refused; Import confirms, stamps and saves the list
    // once; a faulted save marks nothing.
    template <typename Dialog, typename List>
    void importKind(Dialog &dlg, TaskSession &s, const char *file, const QString &fresh, const QString &clash,
        const QString &clashTip, const QString &confirm, const QString &imported, List *(EdcTask::*studyList)() const,
        int createdField, const QByteArray &saveCommand)
    {
        // readFile returns an empty string on success and the message text on failure. The callers
        // run importKind as their last step, since a failed check in here returns from this helper
        // only, not from the test.
        QCOMPARE(dlg.readFile(exportFile(file)), QString());
        // Entries keep the order of the file, so row 0 is the new definition and row 1 the clash;
        // the two items taken next rely on that.
        QCOMPARE(dlg.entryNames(), (QStringList { fresh, clash }));
        QListWidgetItem *first = dlg.nameListW->item(0);
        QListWidgetItem *second = dlg.nameListW->item(1);
        QVERIFY2(ticked(first), qPrintable(first->toolTip()));
        QVERIFY(!hasBox(second));
        QCOMPARE(second->toolTip(), clashTip);
        QVERIFY(dlg.impBtn->isEnabled());
        QVERIFY(dlg.fileLbl->text().startsWith("Input File: "));

        // A cancelled confirmation changes nothing.
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer("AskForm", 0);
        dlg.slotImport();
        // Only the ticked definition is listed in the question; the refused clash does not appear.
        QCOMPARE(ModalSeam::lastText(), confirm + "<br>&nbsp;-&nbsp;" + fresh.toHtmlEscaped() + "\n");
        QVERIFY(!server.requestLog().contains(saveCommand));

        // A faulted save marks nothing imported and leaves the study's list
        // as the server has it.
        QVERIFY(server.faultStatus(QString::fromLatin1(saveCommand).mid(4), 500, "disk full"));
        // The fault set just above takes the command without its prefix: mid(4) turns
        // "cmd=putstudyinfo" into "putstudyinfo".
        ModalSeam::setNextAnswer("AskForm", 1);
        for (int i = 0; i < 4; ++i)
            ModalSeam::setNextAnswer("MesgForm", 0);
        dlg.slotImport();
        QVERIFY(server.clearFaults());
        // The item must stay ticked after the failure, because the last pass imports it again
        // without touching the box.
        QVERIFY2(ticked(first), qPrintable(first->toolTip() + " " + ModalSeam::lastText()));
        QVERIFY(first->toolTip() != imported);
        QVERIFY(lineOf(((s.task.get())->*studyList)(), fresh).isEmpty());
        // Drops whatever is left of the four queued MesgForm answers, so that none can answer a
        // box of the next pass.
        ModalSeam::clear();

        // The import saves the whole list once and reloads it.
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer("AskForm", 1);
        dlg.slotImport();
        const QByteArray log = server.requestLog();
        // The log was cleared right before this import, so the count covers this pass alone.
        QCOMPARE(int(log.count(saveCommand)), 1);
        QVERIFY(!hasBox(first));
        QCOMPARE(first->toolTip(), imported);
        QVERIFY(!dlg.impBtn->isEnabled());
        List *list = ((s.task.get())->*studyList)();
        // The record is split at "|". value() gives an empty string for an index past the end, so
        // a short record fails the checks below instead of running out of range.
        const QStringList fields = lineOf(list, fresh).split('|');
        QCOMPARE(fields.value(0), fresh);
        // The stamp starts with the login that opened the session. A new import carries the same
        // stamp in two neighbouring fields: for data tasks, with createdField 7, these are fields
        // 7 and 8.
        QVERIFY2(fields.value(createdField).startsWith("monitor "), qPrintable(fields.join('|')));
        QCOMPARE(fields.value(createdField + 1), fields.value(createdField));
    }

private slots:
    void initTestCase()
    {
        QString why;
        // QSKIP in initTestCase skips the whole class, so a machine that cannot start the server
        // reports a skip and no failures.
        if (!ViewsFixture::startServer(server, &why))
            QSKIP(qPrintable(why));
        QVERIFY(trustTestServer());
    }
    void init() { QVERIFY(ViewsFixture::freshStart(server)); }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("names");
        const QByteArray head = "# Report list for study: 254 - Demo\n";
        QTest::newRow("empty") << QByteArray() << 0 << QStringList();
        QTest::newRow("comments only") << head + "# more\n" << 0 << QStringList();
        // A data line ahead of the header makes the file invalid, even though the right header
        // follows.
        QTest::newRow("data before header") << "A|b|c|d|e\n" + head << 1 << QStringList();
        QTest::newRow("other kind") << QByteArray("# Views for study: 254 - Demo\nA|b|c|d|e\n") << 1 << QStringList();
        // Lengths count after trimming: "  Abcdefg" has 9 characters but 7 without the indent, so
        // it falls below the minimum of 8, while "Abcdefgh" just reaches it. "|bcdefgh" is long
        // enough but has an empty name and is dropped.
        QTest::newRow("header after comments, indented") << "# x\n   " + head + "  Abcdefg\nAbcdefgh\n|bcdefgh\n"
                                                         << 0 << QStringList { "Abcdefgh" };
        // The second line named A is long enough too, so it is dropped only for repeating the
        // name.
        QTest::newRow("first of a name") << head + "A|1234567\nA|other line\nB|1234567\n"
                                         << 0 << QStringList { "A", "B" };
        // Names are compared with case, and the hyphen does not end a name, so both entries stay.
        QTest::newRow("whole names") << head + "AE-2|1234567\nae-2|1234567\n" << 0 << QStringList { "AE-2", "ae-2" };
    }
    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QStringList, names);
        QTextStream in(text);
        // The last argument is the shortest line accepted as a definition. Header and length are
        // passed in, so the reader itself is not tied to one kind.
        const DefnFile::Lines lines = DefnFile::read(in, "# Report list for study", 8);
        QCOMPARE(int(lines.result), result);
        QCOMPARE(lines.names, names);
    }

    void messages()
    {
        QTemporaryDir dir;
        ImpDefnReport dlg(nullptr);
        // Each failing readFile shows a message box, so an answer is queued anew before every
        // call.
        ModalSeam::setNextAnswer("MesgForm", 0);
        QCOMPARE(dlg.readFile(write(dir, "v.txt", "# Views for study: 1 - x\nA|b|c|d|e|f|g|h|i\n")),
            QStringLiteral("It appears that the selected file is not a valid Vessaro report list file.<br><br>Please "
                           "re-export this file and try again."));
        ModalSeam::setNextAnswer("MesgForm", 0);
        // The header is right and only a blank line follows: the file counts as the proper kind
        // but offers nothing to import, hence a different message.
        QCOMPARE(dlg.readFile(write(dir, "e.txt", "# Report list for study: 1 - x\n\n")),
            QStringLiteral("The selected file does not contain valid report lists."));
        QCOMPARE(dlg.nameListW->count(), 0);
        ModalSeam::setNextAnswer("MesgForm", 0);
        // none.txt is never written, so opening it fails. Only the start of the message is
        // compared.
        QVERIFY(dlg.readFile(dir.filePath("none.txt")).startsWith("Error: unable to read file:<br>"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Ostrella - Import Report List"));
        QCOMPARE(dlg.openBtn->text(), QStringLiteral("Report List File"));
    }

    // Each import dialog opens wide enough for its definition form as the
    // study fills it: no horizontal scroll bar.
    void opensWideEnoughForItsForm()
    {
        TaskSession s;
        QVERIFY(s.open(server.port(), "monitor", "Monitor254!"));
        // The dialogs are given raw pointers to the session's study and task. Being declared after
        // s, they are destroyed before it.
        ImpDefnTask tasks(nullptr);
        ImpDefnView views(nullptr);
        ImpDefnFax faxes(nullptr);
        ImpDefnReport reports(nullptr);
        attach(tasks, s);
        attach(views, s);
        attach(faxes, s);
        reports.setStudy(s.study.get(), nullptr);
        reports.setEdcTask(s.task.get());
        for (ImpDefn *dlg : std::initializer_list<ImpDefn *> { &tasks, &views, &faxes, &reports }) {
            dlg->show();
            // The sizes are compared only after the window is exposed, when the layout has been
            // applied.
            QVERIFY(QTest::qWaitForWindowExposed(dlg));
            const QWidget *form = dlg->widArea->widget();
            // A viewport narrower than the form's minimum hint could not show it whole without
            // scrolling sideways. The message gives both widths.
            QVERIFY2(dlg->widArea->viewport()->width() >= form->minimumSizeHint().width(),
                qPrintable(QStringLiteral("%1: viewport %2, form %3")
                               .arg(dlg->windowTitle())
                               .arg(dlg->widArea->viewport()->width())
                               .arg(form->minimumSizeHint().width())));
            QVERIFY(!dlg->widArea->horizontalScrollBar()->isVisible());
            dlg->hide();
        }
    }

    void dataTasks()
    {
        TaskSession s;
        QVERIFY(openLocked(s, &EdcTask::requestLockTasks, &EdcTask::requestTaskData));
        ImpDefnTask dlg(nullptr);
        attach(dlg, s);
        // The clashing name has to be in the demo study already and the fresh one must not be, or
        // the first checks of importKind fail.
        importKind(dlg, s, "datatasks.txt", "Screening recheck", "Open queries site 1", "This task name already exists",
            "You are about to import the following data tasks:", "This task has been imported", &EdcTask::getTaskData,
            7, "cmd=putstudyinfo");
    }

    void faxTasks()
    {
        TaskSession s;
        QVERIFY(openLocked(s, &EdcTask::requestLockFaxTasks, &EdcTask::requestFaxTaskData));
        ImpDefnFax dlg(nullptr);
        attach(dlg, s);
        importKind(dlg, s, "faxtasks.txt", "Site 2 intake", "AE pages", "This task name already exists",
            "You are about to import the following fax tasks:", "This task has been imported", &EdcTask::getFaxTaskData,
            7, "cmd=putstudyinfo");
    }

    void views()
    {
        TaskSession s;
        QVERIFY(openLocked(s, &EdcTask::requestLockViews, &EdcTask::requestViewData));
        ImpDefnView dlg(nullptr);
        attach(dlg, s);
        // View records carry their stamp at index 9, two fields later than the task kinds.
        importKind(dlg, s, "views.txt", "Vitals by site", "Adverse events", "This view name already exists",
            "You are about to import the following views:", "This view has been imported", &EdcTask::getViewData, 9,
            "cmd=putstudyinfo");
    }

    // A clashing view given a new name and verified gets an unticked box,
    // is imported when ticked, and keeps its place in the list.
    void renamedClash()
    {
        TaskSession s;
        QVERIFY(openLocked(s, &EdcTask::requestLockViews, &EdcTask::requestViewData));
        ImpDefnView dlg(nullptr);
        attach(dlg, s);
        QCOMPARE(dlg.readFile(exportFile("views.txt")), QString());
        // Row 1 is the clash. Selecting it brings the view into the editor, where the next line
        // changes its name.
        dlg.nameListW->setCurrentRow(1);
        dlg.getEditor()->viewVal->setText("Adverse events 2");
        QVERIFY(dlg.verifyBtn->isEnabled());
        dlg.slotVerify();
        QCOMPARE(dlg.entryNames(), (QStringList { "Vitals by site", "Adverse events 2" }));
        QListWidgetItem *item = dlg.nameListW->item(1);
        QCOMPARE(item->text(), QStringLiteral("Adverse events 2"));
        QVERIFY(hasBox(item));
        QVERIFY(!ticked(item));
        // The clash tip has to go once the new name passes, but the box starts unticked: the user
        // must still choose the import.
        QVERIFY(item->toolTip().isEmpty());
        // Only the renamed one is imported (the other may be in the study
        // already from an earlier import).
        if (hasBox(dlg.nameListW->item(0)))
            dlg.nameListW->item(0)->setCheckState(Qt::Unchecked);
        item->setCheckState(Qt::Checked);
        ModalSeam::setNextAnswer("AskForm", 1);
        dlg.slotImport();
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("You are about to import the following views:<br>&nbsp;-&nbsp;Adverse events 2\n"));
        // section('|', 0, 1) takes the first two fields. The name is the new one, while the
        // description still comes from the file.
        QCOMPARE(lineOf(s.task->getViewData(), "Adverse events 2").section('|', 0, 1),
            QStringLiteral("Adverse events 2|Adverse events of all patients"));
        QVERIFY(!hasBox(item));
        // The study's own view of the old name must survive the import of the renamed one.
        QVERIFY(s.task->getViewData()->getViewData("Adverse events"));
    }

    void reportLists()
    {
        TaskSession s;
        QVERIFY(openLocked(s, &EdcTask::requestLockReports, &EdcTask::requestReportData));
        ImpDefnReport dlg(nullptr);
        dlg.setStudy(s.study.get(), nullptr);
        dlg.setEdcTask(s.task.get());
        // The report names on offer are set before importKind, which reads the file at once and
        // expects the fresh list to come up ticked.
        dlg.setVXReports({ "VX_qcsum", "VX_ATmods", "VX_sitevisits", "VX_pagelist" });
        dlg.setStudyReports({ "AE_summary" });
        importKind(dlg, s, "reportlists.txt", "Monthly review", "Site 1 overview", "This list name already exists",
            "You are about to import the following report list:", "This report list has been imported",
            &EdcTask::getReportData, 6, "cmd=putstudyinfo");
    }
};

OST_TEST(ImpDefnTest)
#include "tst_impdefn.moc"
