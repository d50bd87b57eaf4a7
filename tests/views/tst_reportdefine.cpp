#include "OstTest.h"

#include "ModFixture.h"
#include "TaskFixture.h"
#include "ViewsFixture.h"
#include "VxServerProcess.h"

#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "views/core/ReportData.h"
#include "views/gui/ReportDefine.h"
#include "views/gui/ReportSelect.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

// The report list definition dialog: its checks of options and reports,
// the list from the History, the role merge and the table's buttons
// offline; and, against vxserver, the study-wide lock of the report lists
// with Done, a refused send, Escape and a second session.
class ReportDefineTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    struct Import
    {
        modtest::OfflineStudy s;
        QWidget parent;
        ReportDataList list;
        ReportDefine dlg { &parent, true };
        explicit Import(const QString &line)
        {
            s.db.userName = QStringLiteral("monitor");
            list.addReportData(new ReportData(line));
            dlg.setImportList(&list);
            dlg.setStudy(&s.study, nullptr);
            dlg.setVXReports({ "VX_qcsum", "VX_ATmods" });
            dlg.setStudyReports({ "AE_summary" });
            dlg.populateReport(ReportData(line).getName());
        }
        QStringList row(int r) const
        {
            QStringList out;
            for (int c = 0; c < 3; ++c)
                out << (dlg.rptTbl->item(r, c) ? dlg.rptTbl->item(r, c)->text() : QString());
            return out;
        }
    };

    struct Online
    {
        std::unique_ptr<TaskSession> s;
        QWidget parent;
        ReportDefine dlg { &parent, false };
        explicit Online(std::unique_ptr<TaskSession> session)
            : s(std::move(session))
        {
            if (!s)
                return;
            dlg.setStudy(s->study.get(), nullptr);
            dlg.setEdcTask(s->task.get());
            dlg.setVXReports({ "VX_qcsum", "VX_ATmods" });
        }
    };

    std::unique_ptr<TaskSession> session()
    {
        auto s = std::make_unique<TaskSession>();
        return s->open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")) ? std::move(s)
                                                                                                : nullptr;
    }

    static int run(ReportDefine &d, const std::function<void()> &steps) { return ViewsFixture::run(d, steps); }

    int logged(const QString &what) { return ViewsFixture::logged(server, what); }

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void cleanup()
    {
        ModalSeam::clear();
        setBeepHandler(nullptr);
    }

    // Every refused option is named in one message; a report the study does
    // not offer fails verification, and the list is stored all the same.
    void verification()
    {
        Import i(
            QStringLiteral("L|d||||monitor|||vessaro VX_qcsum -s 1|vessaro VX_ATmods -p $X|study AE_summary -a & b"));
        QCOMPARE(i.dlg.rptTbl->rowCount(), 3);
        QCOMPARE(i.row(0), (QStringList { "vessaro", "VX_qcsum", "-s 1" }));
        QSignalSpy verified(&i.dlg, &ReportDefine::Verified);
        i.dlg.slotVerify();
        QCOMPARE(verified.last().at(0).toBool(), false);
        const QString refused = verified.last().at(1).toString();
        QVERIFY2(
            refused.startsWith(QStringLiteral("Error: invalid parameters.\n\n- VX_ATmods: ")), qPrintable(refused));
        QVERIFY(refused.endsWith(QStringLiteral("\n- AE_summary: Character & is not allowed\n")));
        QCOMPARE(refused.count(QStringLiteral("\n- ")), 2);

        i.dlg.rptTbl->item(1, 2)->setText(QStringLiteral("-p 1"));
        i.dlg.rptTbl->item(2, 2)->setText(QString());
        i.dlg.rptTbl->item(0, 1)->setText(QStringLiteral("VX_gone"));
        i.dlg.rptTbl->item(2, 0)->setText(QStringLiteral("odd"));
        i.dlg.slotVerify();
        QCOMPARE(verified.last().at(1).toString(),
            QStringLiteral("No such Vessaro report: VX_gone\nInvalid report type: odd"));
        const ReportData *stored = i.list.getReportData(QStringLiteral("L"));
        QCOMPARE(stored->getRecordString().section(QLatin1Char('|'), 8),
            QStringLiteral("vessaro VX_gone -s 1|vessaro VX_ATmods -p 1|odd AE_summary"));
        QCOMPARE(stored->fields.value(6), stored->fields.value(7));

        // No rows: one empty entry, which counts as a change from then on.
        while (i.dlg.rptTbl->rowCount() > 0)
            i.dlg.rptTbl->removeRow(0);
        i.dlg.slotVerify();
        QCOMPARE(verified.last().at(0).toBool(), true);
        QCOMPARE(stored->getNumOfReports(), 1);
        QCOMPARE(stored->getRecordString().count(QLatin1Char('|')), 8);
        QVERIFY(i.dlg.isReportChanged());

        // The name of another imported list is refused with the clash box.
        Import c(QStringLiteral("Taken|x||||||||vessaro VX_qcsum"));
        c.list.addReportData(new ReportData(QStringLiteral("Second|")));
        c.dlg.nameVal->setText(QStringLiteral("Second"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QSignalSpy cv(&c.dlg, &ReportDefine::Verified);
        c.dlg.slotVerify();
        QCOMPARE(cv.last().at(0).toBool(), false);
        QCOMPARE(cv.last().at(1).toString(), QString());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Import Report List"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("A list with name <b>Second</b> already exsits.")));
    }

    void newListFromHistory()
    {
        modtest::OfflineStudy s;
        s.db.userName = QStringLiteral("monitor");
        ReportDefine dlg(nullptr, false);
        dlg.setStudy(&s.study, nullptr);
        dlg.setVXReports({ "VX_qcsum" });
        dlg.setStudyReports({ "AE_summary" });
        QListWidget history;
        history.addItems({ "VX_qcsum -s 1", "VX_qcsum -s 1", "NOPE x", "AE_summary" });
        dlg.setHistoryWidget(&history);
        emit dlg.selector()->ReportSelected(QStringLiteral("New Report List from History"));
        QCOMPARE(dlg.nameVal->text(), QStringLiteral("New Report List from History 1"));
        QCOMPARE(dlg.userLogin->text(), QStringLiteral("monitor"));
        QCOMPARE(dlg.ownerLogin->text(), QStringLiteral("monitor"));
        QVERIFY(dlg.saveBtn->isEnabled());
        QCOMPARE(dlg.rptTbl->rowCount(), 2);
        QCOMPARE(dlg.rptTbl->item(0, 0)->text(), QStringLiteral("vessaro"));
        QCOMPARE(dlg.rptTbl->item(0, 2)->text(), QStringLiteral("-s 1"));
        QCOMPARE(dlg.rptTbl->item(1, 0)->text(), QStringLiteral("study"));
        QCOMPARE(dlg.rptTbl->item(1, 2)->text(), QString());
        // Outside edit mode the Options cells cannot be edited.
        QVERIFY(!(dlg.rptTbl->item(0, 2)->flags() & Qt::ItemIsEditable));
    }

    void rolesAndRows()
    {
        Import i(QStringLiteral("L|d|a, b||||||vessaro VX_qcsum|vessaro VX_ATmods|study AE_summary"));
        i.dlg.slotUserRoleSelected(QStringLiteral("c,a"));
        QCOMPARE(i.dlg.userRole->text(), QStringLiteral("a,b,c"));
        i.dlg.slotOwnerRoleSelected(QString());
        QCOMPARE(i.dlg.ownerRole->text(), QString());
        QCOMPARE(ReportDefine::toNameList(QStringLiteral(" x,, y ,")), (QStringList { "x", "y" }));

        // Up on the first row and Down on the last do nothing.
        i.dlg.rptTbl->setCurrentCell(0, 1);
        QVERIFY(!i.dlg.upBtn->isEnabled());
        QVERIFY(i.dlg.downBtn->isEnabled());
        i.dlg.downBtn->click();
        QCOMPARE(i.row(1), (QStringList { "vessaro", "VX_qcsum", "" }));
        QCOMPARE(i.dlg.rptTbl->currentRow(), 1);
        QVERIFY(i.dlg.isReportChanged());
        i.dlg.rptTbl->setCurrentCell(2, 1);
        QVERIFY(!i.dlg.downBtn->isEnabled());
        i.dlg.deleteBtn->click();
        i.dlg.deleteBtn->click();
        QCOMPARE(i.dlg.rptTbl->rowCount(), 1);
        QVERIFY(!i.dlg.upBtn->isEnabled());
        QVERIFY(!i.dlg.downBtn->isEnabled());

        // "-" in the name and "|" anywhere are refused.
        int beeps = 0;
        setBeepHandler([&beeps] { ++beeps; });
        QTest::keyClick(i.dlg.nameVal, Qt::Key_Minus);
        QTest::keyClick(i.dlg.descVal, Qt::Key_Bar);
        QCOMPARE(beeps, 2);
        QCOMPARE(i.dlg.nameVal->text(), QStringLiteral("L"));
        QCOMPARE(i.dlg.descVal->text(), QStringLiteral("d"));
    }

    // A dialog destroyed while it holds the lock gives it back while it is
    // still whole.
    void destroyedWhileLocked()
    {
        std::unique_ptr<TaskSession> s = session();
        QVERIFY(s);
        QWidget parent;
        auto *dlg = new ReportDefine(&parent, false);
        dlg->setStudy(s->study.get(), nullptr);
        dlg->setEdcTask(s->task.get());
        QVERIFY(ViewsFixture::wholeWhileUnlocking(server, dlg, QStringLiteral("unlockstudyreportlists")));
    }

    // The Reports tab's dialog under the lock: a second session is offered
    // view mode; Done sends once and unlocks; a refused send keeps the lock
    // until Escape lets it go.
    void lockAndDone()
    {
        Online a(session());
        Online b(session());
        QVERIFY(a.s && b.s);
        const int puts = logged(QStringLiteral("cmd=putstudyinfo&info=reportlists"));
        const int unlocks = logged(QStringLiteral("cmd=unlockstudyreportlists"));
        QString asked;
        int refused = -1;
        const int result = run(a.dlg, [&] {
            QVERIFY(a.dlg.isEditMode());
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            refused = b.dlg.exec();
            asked = ModalSeam::lastText();
            emit a.dlg.selector()->ReportSelected(QStringLiteral("New Report List"));
            QVERIFY(a.dlg.saveBtn->isEnabled());
            a.dlg.nameVal->setText(QStringLiteral("New Report List"));
            QVERIFY(!a.dlg.saveBtn->isEnabled());
            a.dlg.nameVal->setText(QStringLiteral("Monthly"));
            a.dlg.addReport(QStringLiteral("vessaro"), QStringLiteral("VX_qcsum"), QStringLiteral("-s 2"));
            QVERIFY(a.dlg.rptTbl->item(0, 2)->flags() & Qt::ItemIsEditable);
            a.dlg.slotDone();
        });
        QCOMPARE(refused, 0);
        QVERIFY2(asked.contains(QStringLiteral("report lists already locked")), qPrintable(asked));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Report List Lock"));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(logged(QStringLiteral("cmd=putstudyinfo&info=reportlists")), puts + 1);
        QCOMPARE(logged(QStringLiteral("cmd=unlockstudyreportlists")), unlocks + 1);
        QFile stored(server.dataDir() + QStringLiteral("/studies/254/lists/reportlists"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll().contains("Monthly|||monitor||monitor|"));

        QVERIFY(server.faultStatus(QStringLiteral("putstudyinfo"), 500, QStringLiteral("disk full")));
        run(b.dlg, [&] {
            b.dlg.populateReport(QStringLiteral("Monthly"));
            b.dlg.descVal->setText(QStringLiteral("kept"));
            QVERIFY(b.dlg.saveBtn->isEnabled());
            b.dlg.slotDone();
            QVERIFY(b.dlg.isVisible());
            QVERIFY(b.dlg.isEditMode());
            QCOMPARE(logged(QStringLiteral("cmd=unlockstudyreportlists")), unlocks + 1);
            QTest::keyClick(&b.dlg, Qt::Key_Escape);
        });
        QVERIFY(server.clearFaults());
        QCOMPARE(logged(QStringLiteral("cmd=unlockstudyreportlists")), unlocks + 2);
        // The change never sent is dropped with the server's copy.
        QCOMPARE(b.s->task->getReportData()->getReportData(QStringLiteral("Monthly"))->fields.value(1), QString());
    }
    // A deletion the server does not store, while the reload after it fails
    // too, keeps the report list in the session's list, and nothing is sent
    // from that copy until it has been read again: Done is refused with the
    // reason, and Done after the dialog is opened again stores the edit
    // with the list kept.
    void refusedDeleteKeepsTheList()
    {
        Online a(session());
        QVERIFY(a.s);
        const QString kept = QStringLiteral("Site 1 overview");
        const auto edit = [&] {
            a.dlg.populateReport(kept);
            a.dlg.descVal->setText(QStringLiteral("Reviewed weekly"));
            a.dlg.slotDone();
        };
        QString refusal;
        bool stepsRan = false;
        run(a.dlg, [&] {
            QVERIFY(server.faultStatus(QStringLiteral("putstudyinfo"), 503, QStringLiteral("Server busy")));
            QVERIFY(server.faultStatus(QStringLiteral("studyinfo:reportlists"), 503, QStringLiteral("Server busy")));
            emit a.dlg.selector()->ReportDeleted(kept);
            QVERIFY(server.clearFaults());
            QVERIFY(a.s->task->getReportData()->getReportData(kept));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
            edit();
            refusal = ModalSeam::lastText();
            stepsRan = a.dlg.isVisible();
        });
        QVERIFY(stepsRan);
        QVERIFY2(refusal.startsWith(QStringLiteral("Nothing was saved")), qPrintable(refusal));
        stepsRan = false;
        run(a.dlg, [&] {
            edit();
            stepsRan = !a.dlg.isVisible();
        });
        QVERIFY(stepsRan);
        QFile stored(server.dataDir() + QStringLiteral("/studies/254/lists/reportlists"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        QVERIFY2(text.contains("\nSite 1 overview|Reviewed weekly|"), text.constData());
    }

    // The server refuses to store the lists: the new list stays out of the
    // session's lists and the dialog keeps it as typed, marked changed with
    // Save on. The ordinary save of another list after it stores that one
    // alone on the server.
    void refusedSaveLeavesNothingBehind()
    {
        Online a(session());
        QVERIFY(a.s);
        const QString phantom = QStringLiteral("Phantom");
        const QString kept = QStringLiteral("Kept");
        const auto newList = [&a](const QString &name) {
            emit a.dlg.selector()->ReportSelected(QStringLiteral("New Report List"));
            a.dlg.nameVal->setText(name);
            a.dlg.addReport(QStringLiteral("vessaro"), QStringLiteral("VX_qcsum"), QStringLiteral("-s 1"));
        };
        bool stepsRan = false;
        run(a.dlg, [&] {
            stepsRan = true;
            newList(phantom);
            QVERIFY(server.faultStatus(QStringLiteral("putstudyinfo"), 500, QStringLiteral("disk full")));
            a.dlg.slotSave();
            QVERIFY(server.clearFaults());
            QVERIFY(!a.s->task->getReportData()->getReportData(phantom));
            QVERIFY(a.dlg.isChanged());
            QVERIFY(a.dlg.saveBtn->isEnabled());
            QCOMPARE(a.dlg.nameVal->text(), phantom);

            newList(kept);
            a.dlg.slotSave();
            QVERIFY(!a.dlg.isChanged());
            a.dlg.slotDone();
        });
        QVERIFY(stepsRan);
        Online b(session());
        QVERIFY(b.s && b.s->task->requestReportData());
        QVERIFY(!b.s->task->getReportData()->getReportData(phantom));
        QVERIFY(b.s->task->getReportData()->getReportData(kept));
    }
};
OST_TEST(ReportDefineTest)
#include "tst_reportdefine.moc"
