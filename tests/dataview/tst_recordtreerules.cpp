#include "OstTest.h"
#include "TreeFixture.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "dataview/RecordDialogs.h"
#include "dataview/legend/ColorForm.h"
#include "editcheck/EcNeed.h"
#include "entry/gui/EdcColor.h"
#include "model/CenterList.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/DispForm.h"
#include "tasks/TaskData.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXhtmlView.h"

#include <QFile>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>

// A tree session whose tree has the Data menus of a menu bar, set to the
// study first (and, where asked, built again after it).
struct MenuTreeSession : TreeSession
{
    enum Build { BuildOnce, BuildMenusAgain };

    std::unique_ptr<QMenuBar> bar;
    std::unique_ptr<DataMenu> menu;

    bool open(quint16 port, Build build = BuildOnce)
    {
        if (!TreeSession::open(port))
            return false;
        bar = std::make_unique<QMenuBar>();
        menu = std::make_unique<DataMenu>(bar.get());
        menu->setStudy(study.get());
        if (build == BuildMenusAgain)
            menu->setupMenus();
        tree->setDataMenu(menu.get());
        return true;
    }
};

// The record tree's rules on the demo study: status precedence, need types,
// label modes, the task walk, task marks, the menus and the task export.
class RecordTreeRulesTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // Patient 1002's first page open, viewed, in a tree signed in to the
    // server: the page a bookmarked PDF is made of. Null when it did not
    // open.
    RecordTreeItem *openForBookmark(TreeSession &s)
    {
        if (!s.open(server.port()))
            return nullptr;
        s.tree->setLockMode(EDC_LOCK_VIEW);
        RecordTreeItem *patient = s.openPatient(1, 1002);
        if (!patient)
            return nullptr;
        s.tree->slotAboutToChange(s.page(patient, 0, 1));
        return s.tree->workingPlate() ? patient : nullptr;
    }

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void cleanup() { RecordTree::sitePrefer = RecordTree::visitPrefer = RecordTree::platePrefer = 0; }

    // A visit from its pages, a patient from its visits.
    void precedence_data()
    {
        QTest::addColumn<QList<int>>("children");
        QTest::addColumn<int>("combined");
        QTest::newRow("final, pending, none") << QList<int> { 2, 4, 0 } << int(NodePending);
        QTest::newRow("missing and final") << QList<int> { 1, 2 } << int(NodeIncomplete);
        QTest::newRow("missing only") << QList<int> { 1, 1, 0 } << int(NodeMissing);
        QTest::newRow("incomplete wins") << QList<int> { 5, 4, 3, 2, 1 } << int(NodeIncomplete);
        QTest::newRow("final over lost") << QList<int> { 5, 2 } << int(NodeFinal);
        QTest::newRow("lost only") << QList<int> { 5 } << int(NodeLost);
        QTest::newRow("nothing") << QList<int> {} << int(NodeNone);
        QTest::newRow("no data") << QList<int> { 0, 0 } << int(NodeNone);
    }
    void precedence()
    {
        QFETCH(QList<int>, children);
        QFETCH(int, combined);
        QCOMPARE(RecordTree::combineStatus(children), combined);
    }

    void iconNames()
    {
        QCOMPARE(RecordTree::statusIconName('r', 'n', 1), QStringLiteral("T_status_r_n_xpm"));
        QCOMPARE(RecordTree::statusIconName('r', 'f', 2), QStringLiteral("t_status_r_f_xpm"));
        QCOMPARE(RecordTree::stateLetter(NodeMissing), 'i');
        QCOMPARE(RecordTree::stateLetter(9), 'n');
        QVERIFY(!RecordTree::treeIcon(QStringLiteral("t_status_u_l_xpm")).pixmap(24, 16).isNull());
        QVERIFY(!RecordTree::treeIcon(QStringLiteral("circle_x_xpm")).pixmap(16, 16).isNull());
    }

    // Need types as the tree reads them for a page; the flags a type does
    // not name stay as the caller set them.
    void needTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("flags"); // required optional hide trim, from all true
        QTest::addColumn<bool>("requiredPage");
        QTest::newRow("hide") << 0 << "1110" << false;
        QTest::newRow("required") << 1 << "1011" << true;
        QTest::newRow("optional") << 2 << "0111" << false;
        QTest::newRow("unexpected") << 3 << "0011" << false;
        QTest::newRow("trim") << 4 << "1101" << false;
    }
    void needTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, flags);
        QFETCH(bool, requiredPage);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        EcNeed need;
        s.tree->setEcNeed(&need);
        bool req = true, opt = true, hide = true, trim = true;
        QCOMPARE(s.tree->checkEcNeed(1, 3, req, opt, hide, trim), 0);
        // Without a declaration the visit map decides: plate 2 is required at visit 1.
        QVERIFY(s.tree->isReqPlate(1, 2));
        QVERIFY(need.addNeedData(VXNeed_Type(type), QStringLiteral("1"), QStringLiteral("2"), false));
        QCOMPARE(s.tree->checkEcNeed(1, 2, req, opt, hide, trim), type);
        const QString got = QString::number(req) + QString::number(opt) + QString::number(hide) + QString::number(trim);
        QCOMPARE(got, flags);
        QCOMPARE(s.tree->isReqPlate(1, 2), requiredPage);
        s.tree->setEcNeed(nullptr);
    }

    void needsHideAndTrim()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        EcNeed need;
        RecordTreeItem *patient = s.openPatient(1, 1001);
        QVERIFY(patient);
        s.tree->setEcNeed(&need);
        RecordTreeItem *pending = s.page(patient, 1, 3); // status 3 at visit 1
        RecordTreeItem *empty = s.page(patient, 2, 3);
        QVERIFY(pending && empty);
        // A trim hides an empty page but not one with data.
        QVERIFY(need.addNeedData(VXNEED_TRIM, QStringLiteral("1-2"), QStringLiteral("2-3"), false));
        need.setUpdated(true);
        s.tree->applyEcNeed(nullptr);
        QVERIFY(!need.isUpdated());
        QVERIFY(s.tree->isItemHidden(empty));
        QVERIFY(!s.tree->isItemHidden(pending));
        // A hide of the open page leaves it shown.
        s.tree->slotAboutToChange(pending);
        QVERIFY(need.addNeedData(VXNEED_HIDE, QStringLiteral("1"), QStringLiteral("3"), false));
        need.setUpdated(true);
        s.tree->applyEcNeed(nullptr);
        QVERIFY(!s.tree->isItemHidden(pending));
        s.tree->setEcNeed(nullptr);
    }

    void siteLabels()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        // Site 3 stands in as the error-monitor site.
        s.study->centers.getCenter(3)->errorMonitor = true;
        const auto label = [&] { return s.site(3)->text(0); };
        t.setPreference(0x10000000);
        QCOMPARE(label(), QStringLiteral("Site 3 (Error Monitor)"));
        t.setPreference(0x20000000);
        QCOMPARE(label(), QStringLiteral("Riverside Centre (Error Monitor)"));
        t.setPreference(0);
        QCOMPARE(label(), QStringLiteral("Site 3 - Riverside Centre (Error Monitor)"));
        // A site without a name shows only its number.
        s.study->centers.getCenter(2)->texts[1].clear();
        t.setPreference(0x10000000);
        t.setPreference(0);
        QCOMPARE(s.site(2)->text(0), QStringLiteral("Site 2"));
        // Both visit bits: number only, site labels untouched.
        t.setPreference(0x800 | 0x1000);
        QCOMPARE(RecordTree::visitPrefer, 0x800);
        QCOMPARE(label(), QStringLiteral("Site 3 - Riverside Centre (Error Monitor)"));
    }

    void visitAndPageLabels()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        RecordTreeItem *patient = s.openPatient(1, 1002);
        QVERIFY(patient);
        RecordTreeItem *page = s.page(patient, 1, 2);
        QVERIFY(page);
        QVERIFY(page->text(0).startsWith(QStringLiteral("2 : ")));
        QCOMPARE(page->text(0), QStringLiteral("2 : ") + page->toolTip(0));
        // A page label holding ":" keeps it going from both to label only.
        page->setText(0, QStringLiteral("2 : Vital: signs"));
        t.setPreference(0x4000);
        QCOMPARE(page->text(0), QStringLiteral("Vital: signs"));
        t.setPreference(0x2000);
        QCOMPARE(page->text(0), QStringLiteral("2"));
        QVERIFY(page->toolTip(0).isEmpty());
        // A visit the map does not label and a page the page map does not
        // name show "(none)".
        t.setPreference(0);
        RecordTreeItem *odd = t.newVisitItem(patient, 150, -1);
        QCOMPARE(odd->text(0), QStringLiteral("150 : (none)"));
        RecordTreeItem *unnamed = t.newPlateItem(odd, 3, 0, 0);
        QVERIFY(unnamed);
        QVERIFY(unnamed->text(0).startsWith(QStringLiteral("3 : ")));
        t.setPreference(0x1000);
        QCOMPARE(odd->text(0), QStringLiteral("(none)"));
        // A collapsed patient relabels nothing but keeps the new mode.
        t.slotAboutToCollapse(patient);
        t.setPreference(0x2000);
        QCOMPARE(RecordTree::platePrefer, 0x2000);
        RecordTreeItem *again = s.openPatient(1, 1002);
        QCOMPARE(s.page(again, 1, 2)->text(0), QStringLiteral("2"));
    }

    // The task walk with "WarnTraverse" off: from the last task page of a
    // patient on to the next task patient, then to the next task site, and
    // from the only remaining task site back to its top.
    void taskWalkAcrossPatientsAndSites()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        EdcTask &task = *s.task;
        task.setSelectMode(EDC_Select(1));
        QVERIFY(task.addTaskRecord(1001, 0, 1, false, false));
        QVERIFY(task.addTaskRecord(1001, 1, 2, false, false));
        QVERIFY(task.addTaskRecord(1002, 0, 1, false, false));
        QVERIFY(task.addTaskRecord(2001, 0, 1, false, false));
        t.setLockMode(EDC_LOCK_VIEW);
        t.setPreference(0);
        QSignalSpy picked(&t, &RecordTree::PlateSelected);
        const auto at = [&] {
            RecordTreeItem *p = t.workingPlate();
            return p ? QStringLiteral("%1/%2/%3")
                           .arg(RecordTree::patientKey(p->parent()->parent()))
                           .arg(RecordTree::numberKey(p->parent()))
                           .arg(RecordTree::numberKey(p))
                     : QString();
        };
        RecordTreeItem *p1001 = s.openPatient(1, 1001);
        QVERIFY(p1001);
        QVERIFY(t.openFirstPlate(p1001, TRAV_TASK));
        QCOMPARE(at(), QStringLiteral("1001/0/1"));
        QVERIFY(t.nextPlate(TRAV_TASK));
        QCOMPARE(at(), QStringLiteral("1001/1/2"));
        QVERIFY(!t.nextPlate(TRAV_TASK));
        QCOMPARE(at(), QStringLiteral("1002/0/1"));
        QVERIFY(!t.nextPlate(TRAV_TASK));
        QCOMPARE(at(), QStringLiteral("2001/0/1"));
        QCOMPARE(t.workingSite(), 2);
        // The last task site goes round to the first.
        QVERIFY(!t.nextPlate(TRAV_TASK));
        QCOMPARE(at(), QStringLiteral("1001/0/1"));
        // Walking back from the first task page of the first site.
        QVERIFY(!t.prevPlate(TRAV_TASK));
        QCOMPARE(at(), QStringLiteral("2001/0/1"));
        QVERIFY(!picked.isEmpty());
    }

    void allRecordsWalkStopsAtTheLastPage()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        t.setLockMode(EDC_LOCK_VIEW);
        RecordTreeItem *patient = s.openPatient(1, 1002);
        QVERIFY(patient);
        t.openAllVisits(patient, TRAV_ALL);
        QVERIFY(t.openFirstPlate(patient, TRAV_ALL));
        int steps = 0;
        while (t.nextPlate(TRAV_ALL) && steps < 100)
            ++steps;
        QVERIFY(steps > 0 && steps < 100);
        QVERIFY(t.getNextPlate(t.workingPlate(), TRAV_ALL) == nullptr);
        QCOMPARE(t.getNextPlate(TRAV_ALL), t.workingPlate());
        QVERIFY(!t.prevPlate(TRAV_ALL) || t.workingPlate());
        NextMesg::lastMesg.clear();
        QVERIFY(t.openFirstPlate(patient, TRAV_ALL));
        QVERIFY(!t.prevPlate(TRAV_ALL));
        QVERIFY(NextMesg::lastMesg.isEmpty());
    }

    void taskMarks()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        RecordTreeItem *patient = s.openPatient(1, 1002);
        QVERIFY(patient);
        RecordTreeItem *page = s.page(patient, 1, 2);
        QTreeWidgetItem *visit = page->parent();
        QTreeWidgetItem *site = patient->parent();
        t.markTaskPlate(page, true);
        t.markTaskPlate(page, true);
        QCOMPARE(RecordTree::columnNumber(visit, RecordTree::COL_TASK), 1);
        QCOMPARE(RecordTree::columnNumber(patient, RecordTree::COL_TASK), 1);
        QVERIFY(t.isTaskVisit(visit));
        QVERIFY(!t.isVisitTaskDone(visit));
        // A page is counted done once, however often it is marked.
        t.markTaskDone(page);
        t.markTaskDone(page);
        QCOMPARE(RecordTree::columnNumber(visit, RecordTree::COL_DONE), 1);
        QCOMPARE(RecordTree::columnNumber(patient, RecordTree::COL_DONE), 1);
        QCOMPARE(RecordTree::columnNumber(site, RecordTree::COL_DONE), 1);
        QVERIFY(t.isVisitTaskDone(visit));
        // Renumbering keeps the visit's own count.
        t.indexPlateForPatient(patient);
        QVERIFY(t.isVisitTaskDone(visit));
        t.markTaskPlate(page, false);
        t.markTaskPlate(page, false);
        QCOMPARE(RecordTree::columnNumber(visit, RecordTree::COL_TASK), 0);
        QCOMPARE(RecordTree::columnNumber(patient, RecordTree::COL_TASK), 0);
        // The retained position needs the arrow key, the preference bit and
        // a task page.
        QSignalSpy retain(&t, &RecordTree::SetRetainPosition);
        RecordTree::checkRetainPos = true;
        QVERIFY(!t.checkRetainPosition(page));
        QVERIFY(!RecordTree::checkRetainPos);
        QCOMPARE(retain.last().at(0).toBool(), false);
    }

    // The heading is filled in one step: a study name holding "%1" is
    // written as it stands and leaves the count where it belongs.
    void taskExportHeading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("Demo");
        QTest::newRow("placeholder in the name") << QStringLiteral("Dose %1 trial");
    }
    void taskExportHeading()
    {
        QFETCH(QString, name);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        // The login window names the study from the server's study list.
        s.study->setNumberName(254, name);
        QVERIFY(s.task->requestTaskData());
        const int count = s.task->getTaskData()->count();
        QVERIFY(count > 0);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tasks.txt"));
        FileDialogSeam::setNextAnswer({ path });
        s.tree->slotTaskExport();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("# Data tasks for study: 254 - ") + name);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("# Exported by: monitor ")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral(" (%1 data tasks)").arg(count)));
        QCOMPARE(lines.at(2), QStringLiteral("# DO NOT MODIFY THIS FILE!!!"));
        QCOMPARE(lines.size(), 3 + count + 1);
        QVERIFY(lines.last().isEmpty());
    }

    // The bookmarked PDF of the open page; the result names the file as text,
    // never as markup.
    void bookmarkResultEscapesTheFileName()
    {
        TreeSession s;
        RecordTreeItem *patient = openForBookmark(s);
        QVERIFY(patient);
        RecordTree &t = *s.tree;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a<b>x.pdf"));
        BookmarkForm *form = t.bookmarkForm();
        QVERIFY(!form->isListMode() && !form->isPackageMode());
        form->plateChk->setChecked(true);
        // The page was entered on screen: it comes with the EDC data entry
        // records.
        form->rawCk->setChecked(true);
        ModalSeam::setNextAnswer(QStringLiteral("BookmarkForm"), 1);
        DisplayForm::setNextAnswer(1);
        QVERIFY(t.openBookmark(path));
        QVERIFY(QFile::exists(path));
        const QString shown = t.bookmarkResult()->htmlView()->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("a<b>x.pdf")));
        QVERIFY(shown.contains(QStringLiteral("Encryption: No")));
        QVERIFY(form->plateChk->isEnabled());
        // A file that cannot be written is refused in the dialog, which
        // says why and emits nothing.
        ModalSeam::setNextAnswer(QStringLiteral("BookmarkForm"), 1);
        QVERIFY(!t.openBookmark(dir.filePath(QStringLiteral("none/<i>y.pdf"))));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("BookmarkForm"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Error: No permission on specified file."));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none/<i>y.pdf"))));
        // Started all the same, the builder refuses the file; its message
        // shows as it is, the path escaped once.
        const QString refused = dir.filePath(QStringLiteral("none/<i>y.pdf"));
        form->setPdfFileName(refused);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        t.slotCreateBookmark();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Error: unable to create file '%1': No such file or directory")
                .arg(refused.toHtmlEscaped()));
        // Nothing to offer: no dialog, no PDF.
        t.slotAboutToCollapse(patient);
        QVERIFY(!t.openBookmark(QString()));
    }

    // Save As Bookmarked PDF writes the file the save dialog returned and
    // asked about replacing: "t.pdf " beside the user's own "t.pdf", which
    // stays as it was. A name longer than the output field holds is refused
    // in the dialog with the field's limit, and nothing is written, not even
    // under the name the field would have cut it to.
    void theChosenFileIsTheFileWritten()
    {
        TreeSession s;
        QVERIFY(openForBookmark(s));
        RecordTree &t = *s.tree;
        QTemporaryDir dir;
        const QByteArray own("the user's own file\n");
        const QString kept = dir.filePath(QStringLiteral("t.pdf"));
        QVERIFY(ost::writeFileBytes(kept, own));
        const QString chosen = kept + QLatin1Char(' ');
        // 272 characters, whose first 256 name a file that is there.
        const QString tooLong = dir.filePath(QString(272 - dir.path().size() - 5, QLatin1Char('n')) + ".pdf");
        QCOMPARE(tooLong.size(), 272);
        QVERIFY(ost::writeFileBytes(tooLong.left(256), own));

        // As the user does it: the "..." button, the save dialog's answer,
        // a kind of record, the create button.
        struct Shown
        {
            bool created = false;
            QString message;
            QString field;
        };
        const auto create = [&t](const QString &name) {
            Shown shown;
            whenModal<BookmarkForm>([&](BookmarkForm *d) {
                d->plateChk->setChecked(true);
                d->rawCk->setChecked(true);
                FileDialogSeam::setNextAnswer({ name });
                d->fileBtn->click();
                shown.message = d->msgLbl->text();
                shown.field = d->fileName->text();
                d->createBtn->click();
            });
            ModalSeam::clear();
            DisplayForm::setNextAnswer(1);
            shown.created = t.openBookmark(QString());
            return shown;
        };

        const Shown written = create(chosen);
        QVERIFY(written.created);
        QCOMPARE(written.field, chosen);
        // The save dialog asked: no second question.
        QVERIFY(ModalSeam::lastDialog() != QStringLiteral("AskForm"));
        QVERIFY(ost::fileBytes(chosen).startsWith("%PDF-"));
        QCOMPARE(ost::fileBytes(kept), own);

        const QStringList before = ost::filesIn(dir.path());
        const Shown refused = create(tooLong);
        QVERIFY(!refused.created);
        QCOMPARE(refused.message,
            QStringLiteral("Error: The name chosen has 272 characters, and this field holds at most 256: choose a "
                           "shorter name."));
        QCOMPARE(refused.field, QString());
        QCOMPARE(ost::filesIn(dir.path()), before);
        QCOMPARE(ost::fileBytes(tooLong.left(256)), own);
    }

    // Every command row answers its setter once the tree is bound: none is
    // held off, the batch rows and printing, saving as PDF, page context and
    // the two histories among them.
    void commandRowsFollowTheirSetters()
    {
        MenuTreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        DataMenu &menu = *s.menu;
        t.setLockMode(EDC_LOCK_PATIENT);
        QVERIFY(s.openPatient(1, 1001));
        menu.setEnablePrint(true);
        menu.setEnableSave(true);
        menu.setEnableBatchSelection(true);
        menu.setEnableBatchSign(true);
        menu.setEnablePatientImport(true);
        menu.setEnablePageMenu(true);
        menu.setEnablePageContext(true);
        menu.setEnablePageShowHistory(true);
        menu.setEnablePageAttach(true);
        menu.setEnableFieldMenu(true);
        menu.setEnableFieldShowHistory(true);
        menu.setTaskAvailable(true);

        struct Row
        {
            const ViewMenuSet::BarMenu *bar;
            int number;
            const char *label;
            bool shown;
        };
        const Row built[] = {
            { menu.selectMenu(), EDC_DataSelectBatchValidate, "&Batch Validate...", true },
            { menu.selectMenu(), EDC_DataSelectBatchSign, "Batch Sign...", true },
            { menu.fileMenu(), EDC_DataFileSave, "&Save As PDF...", true },
            { menu.fileMenu(), EDC_DataFilePrint, "&Print...", true },
            { menu.patientMenu(), EDC_DataPatientImport, "&Import Patient CRFs...", true },
            { menu.pageMenu(), EDC_DataPageContext, "Conte&xt", true },
            { menu.pageMenu(), EDC_DataPageHistory, "List &History of All Changes on This Page", true },
            { menu.fieldMenu(), EDC_DataFieldHistory, "List &History of All Changes on This Field", true },
        };
        for (const Row &r : built) {
            QAction *row = r.bar->row(r.number);
            QVERIFY(row);
            QCOMPARE(row->text(), QString::fromLatin1(r.label));
            QVERIFY2(row->isEnabled(), r.label);
            QVERIFY(!menu.isRowHeldOff(row));
        }
        QVERIFY(!menu.isRowHeldOff(menu.fileMenu()->row(EDC_DataFileEmail)));
        menu.setEnableBookmark(true);
        QVERIFY(menu.fileMenu()->row(EDC_DataFileBookmark)->isEnabled());
        QVERIFY(menu.pageMenu()->row(EDC_DataPageListProblem)->isEnabled());
        QVERIFY(menu.fieldMenu()->row(EDC_DataFieldProperty)->isEnabled());
        QVERIFY(!menu.isRowHeldOff(menu.fileMenu()->row(EDC_DataFileBookmark)));
        t.setDataMenu(nullptr);
    }

    void menusFollowRightsAndLockMode()
    {
        MenuTreeSession s;
        QVERIFY(s.open(server.port(), MenuTreeSession::BuildMenusAgain));
        RecordTree &t = *s.tree;
        DataMenu &menu = *s.menu;
        // Monitor signs at levels 1 to 7: batch commands once a patient is open.
        QVERIFY(RecordTree::isBatchAvail);
        t.setLockMode(EDC_LOCK_PATIENT);
        QVERIFY(s.openPatient(1, 1002));
        QVERIFY(t.isPrintEnabled());
        t.slotAboutToCollapse(t.workingPatientItem());
        // Mark and unmark lost follow the required pages of the current
        // visit, under a patient lock only.
        RecordTreeItem *patient = s.openPatient(1, 1001);
        QVERIFY(patient);
        const auto lostRows = [&]() -> QString {
            return QString::number(menu.assessMenu()->row(EDC_DataAssessLost)->isEnabled())
                + QString::number(menu.assessMenu()->row(EDC_DataAssessUnlost)->isEnabled());
        };
        const auto visit = [&](int v) {
            for (int i = 0; i < patient->childCount(); ++i)
                if (RecordTree::numberKey(patient->child(i)) == v)
                    return patient->child(i);
            return static_cast<QTreeWidgetItem *>(nullptr);
        };
        t.slotAboutToChange(visit(2)); // its required page is lost
        QCOMPARE(lostRows(), QStringLiteral("01"));
        t.slotAboutToChange(visit(99)); // its required page has no data
        QCOMPARE(lostRows(), QStringLiteral("10"));
        t.slotAboutToChange(visit(1)); // a required page with data, an optional without
        QCOMPARE(lostRows(), QStringLiteral("00"));
        t.slotAboutToCollapse(patient);
        t.setLockMode(EDC_LOCK_PAGE);
        patient = s.openPatient(1, 1001);
        t.slotAboutToChange(visit(99));
        QCOMPARE(lostRows(), QStringLiteral("00"));
        t.setDataMenu(nullptr);
    }
};

// The colour legend: one box per field state in the shared scheme's colours
// as they stand when the dialog is made.
class ColorFormTest : public QObject
{
    Q_OBJECT
private slots:
    void boxesShowTheSchemeColours()
    {
        EdcColor &scheme = fieldColor();
        const QColor saved = scheme.blank_color;
        scheme.blank_color = QColor(1, 2, 3);
        ColorForm form(nullptr);
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Color Coding"));
        QCOMPARE(form.c_blank->palette().color(QPalette::Window), QColor(1, 2, 3));
        QCOMPARE(form.c_illegal->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(form.c_black->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(form.c_blank->text(), QStringLiteral("yellow"));
        QCOMPARE(form.n_pending->text(), QStringLiteral("Pending query or reason"));
        QCOMPARE(form.c_desc->text(), QStringLiteral("<b>Field color coding used in Ostrella:</b>"));
        // A dialog made already keeps the colours it read.
        scheme.blank_color = saved;
        QCOMPARE(form.c_blank->palette().color(QPalette::Window), QColor(1, 2, 3));
        QVERIFY(form.okBtn->isDefault());
    }
};

OST_TEST(RecordTreeRulesTest)
OST_TEST(ColorFormTest)
#include "tst_recordtreerules.moc"
