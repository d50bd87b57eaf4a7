#include "OstTest.h"
#include "RsnFormFixture.h"
#include "TestSupport.h"

#include "../entrygui/EntryGuiFixture.h"

#include "DemoSession.h"
#include "entry/EDC.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include "qc/gui/RsnPrintForm.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

using namespace rsnfixture;

// Choosing the Reasons tab opens the Data tab's site with the reason of
// the Data tab's field selected, and the Reasons view selects it again.
class TestRsnFormWorkingSite : public QObject
{
    Q_OBJECT

private slots:
    void selectsTheDataTabsReason()
    {
        entrygui::Page p;
        p.field(Field::TYPE_NUMBER, 7, { QRect(10, 10, 40, 22) })->desc = QStringLiteral("Pulse");
        p.field(Field::TYPE_NUMBER, 8, { QRect(10, 40, 40, 22) });
        p.open({ QStringLiteral("5"), QStringLiteral("6") });
        p.record->addRSN(new RSN_record(7u));
        DB db;
        setUp(p.s.study, db, false);
        QMenuBar bar;
        auto *menu = new RsnMenu(&bar);
        ScriptedRsnForm form(menu);
        form.setStudy(&p.s.study, nullptr);
        form.lines = { line(1, 1001, 1, 1, 4), line(3, 1001, 1, 1, 3), line(1, 1002, 1, 1, 3) };

        QVERIFY(EDC::enterField(p.at(0), false, false));
        form.setWorkingSite(1);
        QTreeWidgetItem *site = form.openSiteItem();
        QVERIFY(site);
        QTreeWidgetItem *reason = form.tree()->currentItem();
        QVERIFY(reason);
        QCOMPARE(reason->text(RsnForm::ColKey), RsnForm::rsnItemKey(1001, 1, 1, 7));
        QVERIFY(menu->rsnMenu()->row(EDC_RsnGoToField)->isEnabled());

        // Back on the Reasons view after another item was current.
        form.slotAboutToChange(site);
        form.setCurrentView(4);
        QCOMPARE(form.tree()->currentItem(), reason);

        // A field without a reason, or an unknown site: nothing selected;
        // the site stays open and is not fetched again.
        QVERIFY(EDC::enterField(p.at(1), false, false));
        form.setWorkingSite(1);
        QCOMPARE(form.tree()->currentItem(), site);
        form.setWorkingSite(7);
        QCOMPARE(form.openSiteItem(), site);
        QCOMPARE(form.asked, QList<int> { 1 });

        // Once cleared, or once its item is gone, the view selects nothing.
        form.setWorkingSite(-1);
        form.setCurrentView(4);
        QCOMPARE(form.tree()->currentItem(), site);
        QVERIFY(EDC::enterField(p.at(0), false, false));
        form.setWorkingSite(1);
        QCOMPARE(form.tree()->currentItem()->text(RsnForm::ColKey), RsnForm::rsnItemKey(1001, 1, 1, 7));
        form.slotAboutToCollapse(site);
        form.setCurrentView(4);
        QCOMPARE(form.tree()->currentItem(), site);
    }
};

OST_TEST(TestRsnFormWorkingSite)

// The Reasons view against vxserver and the demo study.
class TestRsnFormServer : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void cleanup() { server.clearFaults(); }

    void siteFetchOutcome_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("opens");
        QTest::newRow("listed") << 0 << true;
        QTest::newRow("404 opens the site empty") << 404 << true;
        QTest::newRow("500 leaves it closed") << 500 << false;
    }
    void siteFetchOutcome()
    {
        QFETCH(int, fault);
        QFETCH(bool, opens);
        DemoSession session;
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        if (fault)
            QVERIFY(server.faultStatus(QStringLiteral("reasons"), fault, QStringLiteral("refused")));
        QMenuBar bar;
        RsnForm form(new RsnMenu(&bar));
        form.setStudy(session.study.get(), nullptr);
        QTreeWidgetItem *site = nullptr;
        for (int i = 0; i < form.tree()->topLevelItemCount(); ++i) {
            if (form.tree()->topLevelItem(i)->text(RsnForm::ColKey).toInt() == 1)
                site = form.tree()->topLevelItem(i);
        }
        QVERIFY(site);
        form.slotAboutToExpand(site);
        QCOMPARE(form.openSiteItem() == site, opens);
        QVERIFY(!form.inRequest());
        if (fault == 404) {
            QCOMPARE(site->childCount(), 0);
            QCOMPARE(form.rsnLbl->text(), QStringLiteral("Site 1 - 0 reasons"));
        }
        if (!opens)
            QCOMPARE(form.rsnLbl->text(), QStringLiteral("No active site"));
        // The demo's site 1 lists approved, rejected and pending reasons,
        // all of its own patients.
        if (fault == 0) {
            QSet<QString> codes;
            for (int i = 0; i < site->childCount(); ++i) {
                QCOMPARE(site->child(i)->text(RsnForm::ColPatient).toLongLong() / 1000, 1);
                codes.insert(site->child(i)->text(RsnForm::ColCode));
            }
            QCOMPARE(codes, (QSet<QString> { "1", "2", "3" }));
        }
    }

    // The reason list's Save As PDF cancelled once its rows are being drawn
    // keeps the old file byte for byte; the same save without the cancel
    // then writes the list.
    void aCancelledSaveLeavesTheOldFile()
    {
        DemoSession session;
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QMenuBar bar;
        RsnForm form(new RsnMenu(&bar));
        form.setStudy(session.study.get(), nullptr);
        for (int i = 0; i < form.tree()->topLevelItemCount(); ++i)
            if (form.tree()->topLevelItem(i)->text(RsnForm::ColKey).toInt() == 1)
                form.slotAboutToExpand(form.tree()->topLevelItem(i));
        QVERIFY(form.openSiteItem());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("reasons.pdf"));
        const QByteArray old("old list, kept\n");
        QVERIFY(ost::writeFileBytes(pdf, old));

        // The options accepted (the file replaced) and, for the first save,
        // Cancel pressed once the progress window stands over the rows.
        bool cancel = true;
        bool accepted = false;
        bool cancelled = false;
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *d = qobject_cast<RsnPrintForm *>(QApplication::activeModalWidget());
            if (d && !accepted) {
                accepted = true;
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
                d->slotOK();
            }
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *p = qobject_cast<QProgressDialog *>(w);
                if (cancel && p && p->windowTitle() == QStringLiteral("Ostrella - Save As PDF...")) {
                    if (auto *button = p->findChild<QPushButton *>()) {
                        cancel = false;
                        cancelled = true;
                        button->click();
                    }
                }
            }
        });
        poll.start();
        QVERIFY(!form.doPrint(true, pdf));
        QVERIFY(cancelled);
        QCOMPARE(ost::fileBytes(pdf), old);
        QCOMPARE(ost::filesIn(dir.path()), QStringList({ QStringLiteral("reasons.pdf") }));
        QCOMPARE(ModalSeam::pending(), 0);

        accepted = false;
        QVERIFY(form.doPrint(true, pdf));
        poll.stop();
        QVERIFY(ost::fileBytes(pdf).startsWith("%PDF-"));
    }
};

OST_TEST(TestRsnFormServer)

#include "tst_rsnformsync.moc"
