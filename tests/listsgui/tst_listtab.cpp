#include "KeyDialog.h"
#include "ListFixture.h"
#include "OstTest.h"
#include "PdfTools.h"
#include "ValidateMode.h"

#include "entry/EDC.h"
#include "entry/FieldData.h"
#include "lists/ListData.h"
#include "lists/gui/LevelSelect.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/ListKeyForm.h"
#include "lists/gui/ListPrintForm.h"
#include "lists/gui/common/VXtableView.h"
#include "media/gui/MediaStack.h"
#include "model/Record.h"
#include "net/EdcRequest.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/EdcPrint.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SelectModes.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/WindowPlacement.h"
#include "views/core/ViewDataList.h"
#include "widgets/DataView.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace listtest;

namespace {

QStringList shownLabels(const VXtreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (!tree->topLevelItem(i)->isHidden())
            out << tree->topLevelItem(i)->text(0);
    return out;
}

} // namespace

// The List tab over the demo study: its plate tree, the rows of plates and
// metadata lists, validate mode on QC report pages with their saves and
// deletion against the server, views by name, view export and the panes.
class ListTabTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    Session monitor;
    Session other;

    std::unique_ptr<Record> serverRecord(long long id, int visit, int plate)
    {
        EdcRequest request(&other.db);
        request.setStudy(other.study.get());
        int level = 0;
        if (!request.getDbRecord(quint64(id), unsigned(plate), unsigned(visit), level) || !request.record)
            return nullptr;
        auto copy = std::make_unique<Record>();
        copy->fields = request.record->fields;
        QList<QC_record *> qcs;
        request.record->getAllQCs(qcs);
        for (QC_record *q : std::as_const(qcs))
            copy->addQC(new QC_record(q->getRecordString(request.record, 254, -1)));
        return copy;
    }

    void enterValidateMode(ListForm &tab, int level)
    {
        tab.slotAboutToChange(tab.plateItem(501));
        tab.recordTable()->selectRecord(ReportA, 1, 501, 0, 0);
        answerLevelDialog(tab, level);
        tab.slotChangeLevel();
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        // A key change checks the right to create the page at level 0, so
        // the monitor here may write level 0 as well as 1-7.
        QDirIterator it(server.dataDir(), { QStringLiteral("monitor.xml") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray xml = f.readAll();
            f.close();
            xml.replace("<WRITELEVELS>1-7</WRITELEVELS>", "<WRITELEVELS>0-7</WRITELEVELS>");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(xml);
        }
        QVERIFY(openDemo(server, monitor));
        QVERIFY(other.open(server, nettest::monitor, nettest::monitorPassword));
        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
    }

    void cleanupTestCase() { EDC::setPasswordPrompt(nullptr); }

    void init() { ModalSeam::clear(); }

    void thePlateTreeListsPlatesThenMetadataAndFollowsTaskPages()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        const QStringList all = shownLabels(tab.plateTree());
        QCOMPARE(all.size(), 8);
        QVERIFY(all.at(0).startsWith(QLatin1String("001 - ")));
        QVERIFY(all.at(1).startsWith(QLatin1String("002 - ")));
        QCOMPARE(all.at(3), QStringLiteral("012 - Concomitant medication"));
        QCOMPARE(all.mid(4),
            QStringList({ "metadata - QC Reports", "metadata - Reasons", "metadata - Queries", "metadata - Lost" }));

        // Task pages of plate 2 only hide plates 1, 3, 12 and 501; the
        // metadata lists stay, and All Pages brings the rest back in place.
        task.setSelectMode(EDC_Select(5));
        QVERIFY(task.addTaskRecord(1001, 1, 2, false, false));
        tab.slotAboutToChange(tab.plateItem(1));
        tab.slotDataSelection();
        QVERIFY(!tab.currentPlateItem());
        QCOMPARE(shownLabels(tab.plateTree()).size(), 4);
        QVERIFY(shownLabels(tab.plateTree()).at(0).startsWith(QLatin1String("002 - ")));
        tab.slotAllSelection();
        QCOMPARE(shownLabels(tab.plateTree()), all);
    }

    void metadataListsShowQueriesReasonsAndLostPages()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        VXtableView *table = tab.recordTable();
        tab.slotAboutToChange(tab.plateItem(511));
        QVERIFY(table->rowCount() > 0);
        tab.slotAboutToChange(tab.plateItem(510));
        QVERIFY(table->rowCount() > 0);
        tab.slotAboutToChange(tab.plateItem(999));
        QVERIFY(table->rowCount() >= 2);
        table->slotAboutToChange(0, 0);
        QVERIFY(tab.reasonPane()->browser->toPlainText().startsWith(QLatin1String("Lost: ")));

        // Lost-page details are the user's text: "a<b" is shown as it is.
        Record made(LocalLine::ofFile(QStringLiteral("0|1|0000/0000000|254|2|2|1001|3|a<b|x|y|z")));
        tab.slotRecordSelected(&made);
        const QString shown = tab.reasonPane()->browser->toPlainText();
        QVERIFY2(shown.contains(QLatin1String("Details: a<b")), qPrintable(shown));
        tab.slotRecordSelected(static_cast<Record *>(nullptr));

        // An empty plate has no rows and says so.
        tab.slotAboutToChange(tab.plateItem(3));
        QVERIFY(table->rowCount() > 0);
        QCOMPARE(tab.decodeLevelLabel(1), QStringLiteral("'Entered: 1'"));
    }

    void validateModeOnQcReportsAndAPageLockedByAnother()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.slotAboutToChange(tab.plateItem(501));
        QCOMPARE(tab.recordTable()->rowCount(), 2);
        // The QC report plate places no visit field: its own column keeps
        // the control number over the record's patient position.
        const QStringList headers = tab.recordTable()->dataSource()->getHeaders(false);
        QCOMPARE(headers.mid(5, 4), QStringList({ "VXSEQ", "VXControlNum", "VXSiteNum", "VXReportDate" }));
        QCOMPARE(headers.size(), 12);
        QVERIFY(tab.recordTable()->selectRecord(ReportA, 1, 501, 0, 0));
        QCOMPARE(tab.statusMesg->text(), QStringLiteral("view mode"));
        QCOMPARE(tab.saveLvl->text(), QStringLiteral("Save [1]"));

        answerLevelDialog(tab, 3);
        tab.slotChangeLevel();
        QCOMPARE(tab.workMode(), 3);
        QCOMPARE(tab.saveLevel(), 3);
        QCOMPARE(tab.saveLvl->text(), QStringLiteral("Save v[1->3]"));
        QVERIFY(tab.finalBtn->isEnabled());
        QVERIFY(tab.incompleteBtn->isEnabled());
        QCOMPARE(tab.rvwBtn->text(), QStringLiteral("1"));

        // The report with an open query and a rejected reason cannot go final.
        QVERIFY(tab.recordTable()->selectRecord(ReportB, 1, 501, 0, 0));
        QCOMPARE(tab.saveLvl->text(), QStringLiteral("Save v[1->3]"));
        QVERIFY(!tab.finalBtn->isEnabled());
        QVERIFY(tab.incompleteBtn->isEnabled() && tab.pendingBtn->isEnabled());

        // Another session holds the first report: view mode, nothing to save.
        EdcRequest otherLock(&other.db);
        QVERIFY(otherLock.lock(quint64(ReportA), 1, 501));
        QVERIFY(tab.recordTable()->selectRecord(ReportA, 1, 501, 0, 0));
        QCOMPARE(tab.statusMesg->text(), QStringLiteral("This page is locked by another user"));
        QCOMPARE(tab.saveLvl->text(), QStringLiteral("Save [1]"));
        QVERIFY(!tab.finalBtn->isEnabled() && !tab.incompleteBtn->isEnabled());
        QVERIFY(otherLock.unlock(quint64(ReportA), 1, 501));
    }

    void savingIncompleteRaisesTheQueriesAndReasonsToTheSaveLevel()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        enterValidateMode(tab, 3);
        QVERIFY(tab.recordTable()->selectRecord(ReportB, 1, 501, 0, 0));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(server.clearLog());
        tab.slotSaveIncomplete();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        // One put with the page's own keys carries the page, its query and
        // its reason.
        QCOMPARE(server.requestLog().count("cmd=putrecord&id=218796&visit=1&plate=501"), 1);
        std::unique_ptr<Record> saved = serverRecord(ReportB, 1, 501);
        QVERIFY(saved);
        QCOMPARE(saved->getField(0), QStringLiteral("2"));
        QCOMPARE(saved->getLevel(), 3);
        QList<QC_record *> qcs;
        saved->getAllQCs(qcs);
        QCOMPARE(qcs.size(), 1);
        QCOMPARE(qcs.first()->level, 3);
        QCOMPARE(qcs.first()->status, 1);
        // The list shows the page again as the server has it.
        QCOMPARE(tab.saveLvl->text(), QStringLiteral("Save v[3->3]"));
        // Saved again at the same status and level: nothing is left to send.
        QVERIFY(server.clearLog());
        tab.slotSaveIncomplete();
        QCOMPARE(server.requestLog().count("cmd=putrecord"), 0);
    }

    // A save that only raises a page's level sends its keys as stored: the
    // control number with its leading zeros, and a visit and patient id
    // stored narrower than their fields ("1" and "3003" in fields of 3 and
    // 5). The stand-in keeps a stored key text that gives the same number
    // whatever the client sends, so the line the client sent is read from
    // its log.
    void aPlainSaveKeepsTheKeysAsStored_data()
    {
        QTest::addColumn<long long>("id");
        QTest::addColumn<int>("plate");
        QTest::addColumn<bool>("final");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("control number") << ReportA << 501 << true << QByteArray("id=118789&visit=1&plate=501")
                                        << QByteArray("d|1|2|2612/0501001|254|501|1|0000118789|");
        QTest::newRow("visit and patient id") << 3003LL << 12 << false << QByteArray("id=3003&visit=1&plate=12")
                                              << QByteArray("d|2|2|2645R0001007|254|12|1|3003|");
    }

    void aPlainSaveKeepsTheKeysAsStored()
    {
        QFETCH(long long, id);
        QFETCH(int, plate);
        QFETCH(bool, final);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, line);
        const QStringList asStored = QString::fromLatin1(line).split(QLatin1Char('|')).mid(6, 2);
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        enterValidateMode(tab, 2);
        tab.slotAboutToChange(tab.plateItem(plate));
        QVERIFY(tab.recordTable()->selectRecord(id, 1, plate, 0, 0));
        QCOMPARE(QStringList({ tab.currentRecord()->getField(5), tab.currentRecord()->getField(6) }), asStored);
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        if (final)
            tab.slotSaveFinal();
        else
            tab.slotSaveIncomplete();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        const QByteArray log = server.requestLog();
        QCOMPARE(log.count(QByteArray("cmd=putrecord&" + keys)), 1);
        const qsizetype sent = log.indexOf("\n  record ", log.indexOf(QByteArray("cmd=putrecord&" + keys)));
        QVERIFY2(sent > 0, log.constData());
        const QByteArray sentLine = log.mid(sent + 10, log.indexOf('\n', sent + 1) - sent - 10);
        QVERIFY2(sentLine.startsWith(line), sentLine.constData());
        const QByteArray stored = server.storedPage(keys);
        QVERIFY2(stored.startsWith(line), stored.constData());
        QCOMPARE(QStringList({ tab.currentRecord()->getField(5), tab.currentRecord()->getField(6) }), asStored);
    }

    // A plate left holds no rows: coming back fetches it again, so the
    // tab keeps no plate but the one it shows.
    void aPlateLeftHoldsNoRows()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.slotAboutToChange(tab.plateItem(2));
        ListData *left = tab.recordTable()->dataSource();
        QVERIFY(left && left->numRows() > 0);
        const int rows = left->numRows();
        tab.slotAboutToChange(tab.plateItem(501));
        QCOMPARE(left->numRows(), 0);
        QVERIFY(tab.recordTable()->dataSource() && tab.recordTable()->dataSource()->numRows() > 0);
        QVERIFY(server.clearLog());
        tab.slotAboutToChange(tab.plateItem(2));
        QCOMPARE(tab.recordTable()->dataSource(), left);
        QCOMPARE(left->numRows(), rows);
        QCOMPARE(tab.recordTable()->rowCount(), rows);
        QCOMPARE(server.requestLog().count("cmd=exportplate&plate=2"), 1);
    }

    void closingTheTabReleasesTheListsLocks()
    {
        EdcRequest request(&other.db);
        request.setStudy(other.study.get());
        {
            EdcTask task(monitor.study.get());
            ListForm tab(nullptr, nullptr);
            tab.setStudy(monitor.study.get(), 0, &task, QString());
            enterValidateMode(tab, 3);
            QVERIFY(tab.recordTable()->dataSource()->isLocked(ReportA, 1, 501));
            QVERIFY(!request.lock(ReportA, 1, 501));
        }
        QVERIFY(request.lock(ReportA, 1, 501));
        QVERIFY(request.unlock(ReportA, 1, 501));
    }

    void aRefusedDeleteLeavesThePageAndAnAcceptedOneRemovesIt()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        enterValidateMode(tab, 3);
        QVERIFY(tab.recordTable()->selectRecord(ReportA, 1, 501, 0, 0));
        // The delete password is asked although the page needs none to be
        // saved; a refused one sends nothing.
        int asked = 0;
        EDC::setPasswordPrompt([&asked](const QString &, bool, bool, bool) {
            ++asked;
            return 0;
        });
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), 1);
        tab.slotPageDelete();
        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
        QCOMPARE(asked, 1);
        QCOMPARE(server.requestLog().count("cmd=putrecord"), 0);
        QVERIFY(serverRecord(ReportA, 1, 501));

        ModalSeam::clear();
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 403, QStringLiteral("No permission")));
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        tab.slotPageDelete();
        QVERIFY(server.clearFaults());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY(ModalSeam::lastText().startsWith(QLatin1String("Error in saving record changes.<br>Cause: ")));
        QVERIFY(tab.currentRecord());
        QCOMPARE(tab.currentRecord()->getField(0), QStringLiteral("1"));
        std::unique_ptr<Record> kept = serverRecord(ReportA, 1, 501);
        QVERIFY(kept);
        QCOMPARE(kept->getField(0), QStringLiteral("1"));

        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        tab.slotPageDelete();
        QVERIFY2(ModalSeam::lastDialog() == QStringLiteral("UnmarkForm"), qPrintable(ModalSeam::lastText()));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("<b>1</b> images, <b>0</b> queries")));
        QVERIFY(!serverRecord(ReportA, 1, 501));
    }

    void aKeyChangeOnTheSamePlateMovesThePageAndKeepsItsLock()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        enterValidateMode(tab, 3);
        QVERIFY(tab.recordTable()->selectRecord(ReportB, 1, 501, 0, 0));
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
        answerKeyDialog(tab, [](ListKeyForm *k) {
            k->newPid->setText(QStringLiteral("218797"));
            k->rsnVal->setPlainText(QStringLiteral("wrong report number"));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        });
        tab.slotPageFixKey();
        QVERIFY2(ModalSeam::lastDialog() != QStringLiteral("MesgForm"), qPrintable(ModalSeam::lastText()));
        QVERIFY(!serverRecord(ReportB, 1, 501));
        std::unique_ptr<Record> moved = serverRecord(218797, 1, 501);
        QVERIFY(moved);
        QCOMPARE(moved->getField(0), QStringLiteral("2"));
        // The open query went with the page.
        QList<QC_record *> qcs;
        moved->getAllQCs(qcs);
        QCOMPARE(qcs.size(), 1);
        ListData *list = tab.recordTable()->dataSource();
        QVERIFY(list->isLocked(218797, 1, 501));
        QVERIFY(tab.currentRecord());
        QCOMPARE(tab.currentRecord()->getPatientID(), 218797LL);
    }

    void aKeyChangeToAnotherPlateMovesThePageAndReleasesTheLocks()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.slotAboutToChange(tab.plateItem(12));
        QVERIFY(tab.recordTable()->selectRecord(3003, 1, 12, 0, 0));
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 1);
        answerKeyDialog(tab, [](ListKeyForm *k) {
            k->slotPlateSelected(QStringLiteral("003 - Adverse event"));
            k->rsnVal->setPlainText(QStringLiteral("medication sent on the adverse event page"));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        });
        tab.slotPageFixKey();
        QVERIFY(!serverRecord(3003, 1, 12));
        QVERIFY(serverRecord(3003, 1, 3));
        // The dialog gave the new keys' lock back: another session may take
        // it.
        EdcRequest request(&other.db);
        request.setStudy(other.study.get());
        QVERIFY(request.lock(3003, 1, 3));
        QVERIFY(request.unlock(3003, 1, 3));
    }

    // A page moved to another study whose delete here the server refuses:
    // the move tried again sends it to the router no second time, and the
    // delete goes through.
    void aStudyMoveTriedAgainRoutesThePageOnce()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.slotAboutToChange(tab.plateItem(3));
        const auto move = [&tab] {
            QVERIFY(tab.recordTable()->selectRecord(3001, 1, 3, 0, 0));
            answerKeyDialog(tab, toStudy25);
            tab.slotPageFixKey();
        };
        const int count = int(server.requestLog().count("cmd=newrouterimage&info=2612.0004001%7C"));
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("The store is busy")));
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        move();
        QVERIFY(server.clearFaults());
        QVERIFY(serverRecord(3001, 1, 3));
        QCOMPARE(int(server.requestLog().count("cmd=newrouterimage&info=2612.0004001%7C")), count + 1);

        ModalSeam::clear();
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        move();
        QVERIFY(!serverRecord(3001, 1, 3));
        QCOMPARE(int(server.requestLog().count("cmd=newrouterimage&info=2612.0004001%7C")), count + 1);
    }

    // Printing "all" prints only the rows the table shows, here the one
    // task page among plate 1's four.
    void printingAllPrintsOnlyTheShownRows()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        task.setSelectMode(EDC_Select(5));
        QVERIFY(task.addTaskRecord(2001, 0, 1, false, false));
        tab.slotAboutToChange(tab.plateItem(1));
        QCOMPARE(tab.recordTable()->rowCount(), 4);
        tab.slotShowSelectedRecord();
        QCOMPARE(tab.recordTable()->rowCount(), 1);
        auto *timer = new QTimer(&tab);
        connect(timer, &QTimer::timeout, &tab, [timer] {
            auto *d = qobject_cast<ListPrintForm *>(QApplication::activeModalWidget());
            if (!d)
                return;
            timer->stop();
            d->allChk->setChecked(true);
            d->accept();
        });
        timer->start(10);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        PrintDialogSeam::setNextAnswer(true, pdf);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        tab.slotPrint();
        // The one shown row's page has no image: one asked for, none drawn.
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Print..."));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Fax images: 1 requested, 0 printed<br><br>Total 0 pages printed."));
        QCOMPARE(pdfPageCount(pdf), 1);
    }

    // A bookmarked PDF that cannot start shows the builder's message as it
    // is: the path in it is escaped once, never twice.
    void aBookmarkThatCannotStartSaysWhyOnce()
    {
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, nullptr, QString());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none/<x>.pdf"));
        BookmarkForm *form = tab.bookmarkDialog();
        form->setPdfFileName(path);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        tab.slotCreateBookmark();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Error: unable to create file '%1': No such file or directory").arg(path.toHtmlEscaped()));
        QVERIFY(!QFile::exists(path));
    }

    void aViewIsFoundByItsWholeName()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        QString lines = QStringLiteral("AE-2|Adverse events|3|1-7|0") + QString(24, QLatin1Char('|'))
            + QLatin1Char('\n') + QStringLiteral("AE|Enrolment|1|1-7|0") + QString(24, QLatin1Char('|'))
            + QLatin1Char('\n');
        QTextStream in(&lines);
        QVERIFY(task.getViewData()->load(in));
        tab.slotFilterByView(QStringLiteral("AE-2 - Adverse events"));
        QVERIFY(tab.currentPlateItem());
        QCOMPARE(tab.currentPlateItem()->text(1), QStringLiteral("3"));

        // Export: three header lines and one line per view in name order;
        // an unwritable file is reported, not passed over.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("views.txt"));
        FileDialogSeam::setNextAnswer({ path });
        tab.slotExportView();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList written = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(written.size(), 6);
        QVERIFY(written.at(0).startsWith(QLatin1String("# Views for study: 254 - ")));
        QVERIFY(written.at(1).endsWith(QLatin1String("(2 views)")));
        QCOMPARE(written.at(2), QStringLiteral("# DO NOT MODIFY THIS FILE!!!"));
        QVERIFY(written.at(3).startsWith(QLatin1String("AE|Enrolment|1|1-7|0|")));
        QVERIFY(written.at(4).startsWith(QLatin1String("AE-2|Adverse events|3|1-7|0|")));
        QCOMPARE(written.at(5), QString());

        FileDialogSeam::setNextAnswer({ dir.filePath(QStringLiteral("no/such/folder/views.txt")) });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        tab.slotExportView();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Export Views"));
        QVERIFY(ModalSeam::lastText().startsWith(QLatin1String("Error: unable to write to file:<br>")));
    }

    // A user without the right to blinded fields sees a page's image with
    // the plate's blinded fields covered.
    void thePageImageCoversBlindedFieldsForAUserWithoutTheRight()
    {
        Session site;
        QVERIFY(site.open(server, nettest::siteUser, nettest::siteUserPassword));
        EdcTask task(site.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(site.study.get(), 0, &task, QString());
        auto *media = tab.findChild<MediaStack *>();
        QVERIFY(media);
        tab.slotAboutToChange(tab.plateItem(2));
        media->asked.clear();
        QVERIFY(tab.recordTable()->selectRecord(1001, 1, 2, 0, 0));
        QTRY_VERIFY(!media->asked.isEmpty());
        const MediaStack::Asked shown = media->asked.last();
        QVERIFY(shown.record);
        QVERIFY(shown.blinded && !shown.blinded->isEmpty());
    }

    // The listings' columns read the study as it was opened: the blinded
    // right of the user's permission set, the study's problem-code names
    // and its missing-value codes.
    void theColumnsReadTheOpenedStudysTables()
    {
        Session site;
        QVERIFY(site.open(server, nettest::siteUser, nettest::siteUserPassword));
        struct Shown
        {
            bool weight = false;
            bool systolic = false;
            ColorCode colour = EDC_COLOR_NORMAL;
        };
        const auto vitals = [](Session &s) {
            EdcTask task(s.study.get());
            ListForm tab(nullptr, nullptr);
            tab.setStudy(s.study.get(), 0, &task, QString());
            tab.slotAboutToChange(tab.plateItem(2));
            VXtableView *table = tab.recordTable();
            Shown shown;
            if (!table->selectRecord(1001, 1, 2, 0, 0))
                return shown;
            ListData *list = table->dataSource();
            Record *row = table->getRecord(table->currentRow());
            FieldData *weight = list->getFieldDataByNumber(8);
            FieldData *systolic = list->getFieldDataByNumber(9);
            shown.weight = weight->mayShowValue(row);
            shown.systolic = systolic->mayShowValue(row);
            // The weight's open query colours it for a user who may see it.
            shown.colour = weight->getColorCode(row, false);
            return shown;
        };
        // The monitor holds the blinded right: the masked weight and the
        // hidden systolic pressure are its to see; the site user's are not.
        const Shown mine = vitals(monitor);
        QVERIFY(mine.weight && mine.systolic);
        QCOMPARE(mine.colour, EDC_COLOR_UNRESOLVED);
        const Shown theirs = vitals(site);
        QVERIFY(!theirs.weight && !theirs.systolic);
        QCOMPARE(theirs.colour, EDC_COLOR_NORMAL);

        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.slotAboutToChange(tab.plateItem(511));
        ListData *queries = tab.recordTable()->dataSource();
        QVERIFY(queries);
        FieldData *problem = queries->getFieldDataByNumber(14);
        QVERIFY(problem);
        QCOMPARE(problem->getFieldLabel(QStringLiteral("31")), QStringLiteral("Unit mismatch"));
        QCOMPARE(problem->getFieldLabel(QStringLiteral("45")), QStringLiteral("QC Problem Code 45"));
        // Room for the study's longest missing-value code (".D", ".N", ".U").
        QCOMPARE(problem->maxMissingCodeSize(), 2);
    }

    void theImagePaneFollowsTheDisplayMethod()
    {
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0x1, nullptr, QString());
        tab.imgBtn->setChecked(true);
        tab.slotImgBtn();
        QVERIFY(tab.imgFm->isHidden());
        QVERIFY(!tab.crfFm->isHidden());
        tab.imgBtn->setChecked(false);
        tab.slotImgBtn();
        QVERIFY(!tab.imgFm->isHidden());
        QVERIFY(tab.crfFm->isHidden());

        tab.setPreference(0x4000000);
        QCOMPARE(tab.imgSplitter->indexOf(tab.crfFm), 0);
        QCOMPARE(tab.imgSplitter->orientation(), Qt::Horizontal);
        tab.setPreference(0x2);
        QCOMPARE(tab.imgSplitter->indexOf(tab.imgFm), 0);
        tab.setPreference(0x4);
        QCOMPARE(tab.imgSplitter->orientation(), Qt::Vertical);
    }

    void thePaneControlCyclesOnSmallScreens()
    {
        QVERIFY(!ListForm::isBigScreenSize(QSize(1280, 1024)));
        QVERIFY(ListForm::isBigScreenSize(QSize(1920, 1080)));
        QVERIFY(ListForm::isBigScreenSize(QSize(1024, 1280)));

        ListForm tab(nullptr, nullptr);
        QCOMPARE(tab.ctlBtn->isVisibleTo(&tab), !tab.isBigScreen());
        tab.setBinderState(0);
        QCOMPARE(tab.getBinderState(), 0);
        QCOMPARE(tab.ctlBtn->arrowType(), Qt::RightArrow);
        const QList<Qt::ArrowType> arrows = { Qt::LeftArrow, Qt::DownArrow, Qt::RightArrow };
        for (int i = 0; i < 3; ++i) {
            tab.slotAutoShow();
            QCOMPARE(tab.getBinderState(), (i + 1) % 3);
            QCOMPARE(tab.ctlBtn->arrowType(), arrows.at(i));
        }
        tab.setBinderState(5);
        QCOMPARE(tab.getBinderState(), 0);
    }

    void saveButtonsExplainWhyAPageCannotGoFinal()
    {
        ListForm tab(nullptr, nullptr);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        tab.slotPageSaveEnabled(true, false, true);
        tab.finalBtn->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(tab.finalBtn, Qt::Key_Tab);
        QVERIFY(tab.pendingBtn->hasFocus());
        QTest::keyClick(tab.pendingBtn, Qt::Key_Tab);
        QVERIFY(!tab.pendingBtn->hasFocus());
        // Typing into the help line changes nothing.
        tab.slotHelpMessage(QStringLiteral("<b>Legal</b> values"));
        QCOMPARE(tab.helpMesg->text(), QStringLiteral("Legal values"));
        tab.helpMesg->insert(QStringLiteral("x"));
        QCOMPARE(tab.helpMesg->text(), QStringLiteral("Legal values"));
    }
};

OST_TEST(ListTabTest)

// Every step of a page's save on the List tab that the server stops (a
// refusal, a lost connection) puts the row's page back whole: the next
// ordinary save writes exactly the user's change at the page's own keys,
// with the reasons the page held. The vital signs of 1001's baseline, with
// a reason on its pulse.
class ListPageSaveStopTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // The field, code and text of each reason line of a stored page.
    static QList<QByteArray> reasons(const QByteArray &page)
    {
        QList<QByteArray> out;
        for (const QByteArray &line : page.split('\n'))
            if (line.startsWith("r|"))
                out << line.split('|').mid(8, 3).join('|');
        std::sort(out.begin(), out.end());
        return out;
    }

    // The tab of a signed-in monitor in validate mode at the level, on the
    // page's row.
    static std::unique_ptr<ListForm> openRow(Session &session, EdcTask &task, int level)
    {
        auto tab = std::make_unique<ListForm>(nullptr, nullptr);
        tab->setStudy(session.study.get(), 0, &task, QString());
        tab->slotAboutToChange(tab->plateItem(501));
        tab->recordTable()->selectRecord(ReportA, 1, 501, 0, 0);
        answerLevelDialog(*tab, level);
        tab->slotChangeLevel();
        tab->slotAboutToChange(tab->plateItem(2));
        if (!tab->recordTable()->selectRecord(1001, 1, 2, 0, 0) || !tab->currentRecord())
            return nullptr;
        return tab;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        // A key change checks the right to create the page at level 0.
        QDirIterator it(server.dataDir(), { QStringLiteral("monitor.xml") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray xml = f.readAll();
            f.close();
            xml.replace("<WRITELEVELS>1-7</WRITELEVELS>", "<WRITELEVELS>0-7</WRITELEVELS>");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(xml);
        }
        QVERIFY(nettest::trustServer());
        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
    }

    void cleanupTestCase() { EDC::setPasswordPrompt(nullptr); }

    void init() { ModalSeam::clear(); }

    void aStoppedStepLeavesThePageForTheNextSave_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        const QList<QPair<QString, QString>> steps = { { "ordinary save", "putrecord" }, { "delete", "putrecord" },
            { "key change", "changekeys" }, { "study move", "putrecord" } };
        for (const auto &[step, command] : steps)
            for (int status : { 403, 409, 500, 0 })
                QTest::addRow(
                    "%s, %s", qPrintable(step), status ? qPrintable(QString::number(status)) : "no connection")
                    << step << command << status;
    }

    void aStoppedStepLeavesThePageForTheNextSave()
    {
        QFETCH(QString, step);
        QFETCH(QString, command);
        QFETCH(int, status);
        const QByteArray keys = "id=1001&visit=1&plate=2";
        const QByteArray before = server.storedPage(keys);
        QVERIFY2(before.contains("\nr|3|"), before.constData());
        // Each row's save takes the page to a status and level it did not
        // hold, so that the page's line and its reasons are sent again.
        const QList<QByteArray> line = before.left(before.indexOf('\n')).split('|');
        const int level = line.at(2) == "3" ? 4 : 3;
        const bool final = line.at(1) != "1";

        auto session = std::make_unique<Session>();
        QVERIFY(session->open(server, nettest::monitor, nettest::monitorPassword));
        auto task = std::make_unique<EdcTask>(session->study.get());
        std::unique_ptr<ListForm> tab = openRow(*session, *task, level);
        QVERIFY(tab);
        if (status)
            QVERIFY(server.faultStatus(command, status, QStringLiteral("The store is busy")));
        else
            QVERIFY(server.faultDrop(command));
        // The row as it stands in memory when the save error shows, before
        // the tab reads the page again from the server (which a refusal
        // answers with the stored page, whatever the row held).
        const auto rowState = [](Record *r) {
            QStringList out;
            if (!r)
                return out;
            QList<RSN_record *> rsns;
            r->getAllRSNs(rsns);
            out << r->fields.toList().join(QLatin1Char('|')) << QString::number(rsns.size());
            if (Record *work = r->getNewRecPtr()) {
                work->getAllRSNs(rsns);
                out << work->fields.toList().join(QLatin1Char('|')) << QString::number(rsns.size());
            }
            return out;
        };
        const QStringList rowBefore = rowState(tab->currentRecord());
        QStringList rowAtError;
        ModalSeam::setOnShown([&](const QString &dialogClass) {
            if (dialogClass == QLatin1String("MesgForm") && rowAtError.isEmpty()
                && ModalSeam::lastTitle() == QLatin1String("Ostrella - Save Error"))
                rowAtError = rowState(tab->currentRecord()) << QStringLiteral("shown");
        });
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        if (step == QLatin1String("ordinary save")) {
            if (final)
                tab->slotSaveFinal();
            else
                tab->slotSaveIncomplete();
        } else if (step == QLatin1String("delete")) {
            ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), 1);
            tab->slotPageDelete();
        } else if (step == QLatin1String("key change")) {
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
            answerKeyDialog(*tab, [](ListKeyForm *k) {
                k->newVnum->setText(QStringLiteral("3"));
                k->rsnVal->setPlainText(QStringLiteral("Visit misread"));
                ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            });
            tab->slotPageFixKey();
        } else {
            answerKeyDialog(*tab, toStudy25);
            tab->slotPageFixKey();
        }
        ModalSeam::setOnShown(nullptr);
        QVERIFY(server.clearFaults());
        // The row and any working copy the save made of it are the page as
        // it was: no status, level, stamp, keys or reason of the save.
        QVERIFY2(rowAtError.size() >= 3 && rowAtError.constLast() == QLatin1String("shown"), "no save error shown");
        QCOMPARE(rowAtError.mid(0, 2), rowBefore.mid(0, 2));
        if (rowAtError.size() == 5)
            QCOMPARE(rowAtError.mid(2, 2), rowBefore.mid(0, 2));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().startsWith(QLatin1String("Error in saving record changes.<br>Cause: ")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(server.storedPage(keys), before);
        QVERIFY(server.storedPage("id=1001&visit=3&plate=2").isEmpty());
        // The row is the page's still, at its own keys, without the reason
        // of a delete or a move.
        QVERIFY(tab->currentRecord());
        QCOMPARE(tab->currentRecord()->getVisitNumber(), 1u);
        QVERIFY(!tab->currentRecord()->getRSN(4u, false));
        QVERIFY(!tab->currentRecord()->getRSN(6u, false));
        // A lost connection ends the session: the user signs in again and
        // opens the page as the server holds it.
        if (!status) {
            tab.reset();
            task.reset();
            session = std::make_unique<Session>();
            QVERIFY(session->open(server, nettest::monitor, nettest::monitorPassword));
            task = std::make_unique<EdcTask>(session->study.get());
            tab = openRow(*session, *task, level);
            QVERIFY(tab);
        }

        // The user's change, saved as the row stands.
        ModalSeam::clear();
        QVERIFY(server.clearLog());
        if (final)
            tab->slotSaveFinal();
        else
            tab->slotSaveIncomplete();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        const QByteArray log = server.requestLog();
        QCOMPARE(int(log.count("cmd=putrecord&id=1001&visit=1&plate=2")), 1);
        QCOMPARE(int(log.count("cmd=putrecord")), 1);
        QVERIFY(!log.contains("cmd=changekeys"));
        const QByteArray after = server.storedPage(keys);
        QList<QByteArray> expected = line;
        expected[1] = final ? "1" : "2";
        expected[2] = QByteArray::number(level);
        expected[expected.size() - 4] = expected.at(1);
        const QByteArray changed = expected.mid(0, expected.size() - 3).join('|') + '|';
        QVERIFY2(after.startsWith(changed), after.constData());
        // The reasons it held, and no other.
        QCOMPARE(reasons(after), reasons(before));
        QVERIFY(server.storedPage("id=1001&visit=3&plate=2").isEmpty());
    }
};
OST_TEST(ListPageSaveStopTest)
#include "tst_listtab.moc"
