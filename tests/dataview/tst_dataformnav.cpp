#include "OstTest.h"
#include "TreeFixture.h"

#include "app/menus/DataMenu.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "output/gui/DispForm.h"
#include "widgets/DataView.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// A patient id that fits neither 32-bit form.
constexpr qint64 bigId = 5000000001LL;

// The Data page on the demo study, signed in against vxserver, with its own
// record tree and task set, as the main window sets it up.
struct NavPage : DemoSession
{
    std::unique_ptr<EdcTask> task;
    std::unique_ptr<QMenuBar> bar;
    DataMenu *menu = nullptr;
    std::unique_ptr<DataForm> form;

    bool open(quint16 port, EDC_Lock lock = EDC_LOCK_PATIENT)
    {
        if (!openStudy(port, QStringLiteral("monitor"), QStringLiteral("Monitor254!")))
            return false;
        task = std::make_unique<EdcTask>(study.get());
        bar = std::make_unique<QMenuBar>();
        menu = new DataMenu(bar.get());
        form = std::make_unique<DataForm>(menu, nullptr);
        form->setStudy(study.get(), 0, task.get(), nullptr, QString());
        form->setLockMode(lock);
        return true;
    }

    ~NavPage()
    {
        form.reset();
        bar.reset();
        task.reset();
        study.reset();
        db.reset();
    }

    RecordTree &tree() { return *form->recordTree(); }

    // The open page as "site/patient/visit/plate", empty without one.
    QString at() const
    {
        RecordTreeItem *p = form->openPage();
        if (!p)
            return QString();
        return QStringLiteral("%1/%2/%3/%4")
            .arg(RecordTree::siteKey(p->parent()->parent()->parent()))
            .arg(RecordTree::patientKey(p->parent()->parent()))
            .arg(RecordTree::numberKey(p->parent()))
            .arg(RecordTree::numberKey(p));
    }

    QString returnPage() const
    {
        return QStringLiteral("%1/%2/%3/%4")
            .arg(form->returnSite)
            .arg(form->returnPatient)
            .arg(form->returnVisit)
            .arg(form->returnPlate);
    }

    bool shown(const QWidget *w) const { return !w->isHidden(); }
};

QString keysOf(const QList<QVariant> &args, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << args.at(i).toString();
    return out.join(QLatin1Char('/'));
}

} // namespace

// The Data page's navigation against vxserver and the demo study: going to
// fields for the other views and back, the moves at the ends of the task
// list and their messages, positions with long patient ids, the focus moves
// between fields and save buttons, and the message lines.
class DataFormNavTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    static void widenPatientIds(QJsonValue &v)
    {
        if (v.isArray()) {
            QJsonArray a = v.toArray();
            for (int i = 0; i < a.size(); ++i) {
                QJsonValue item = a.at(i);
                widenPatientIds(item);
                a.replace(i, item);
            }
            v = a;
        } else if (v.isObject()) {
            QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it) {
                QJsonValue item = it.value();
                widenPatientIds(item);
                it.value() = item;
            }
            if (o.value(QLatin1String("name")).toString() == QLatin1String("PID")) {
                if (o.contains(QLatin1String("store")))
                    o.insert(QStringLiteral("store"), 10);
                if (o.contains(QLatin1String("display")))
                    o.insert(QStringLiteral("display"), 10);
                if (o.contains(QLatin1String("legal")))
                    o.insert(QStringLiteral("legal"), QStringLiteral("1001-5000000999"));
            }
            v = o;
        }
    }

    // A fifth site whose patients have ids above the 32-bit range, with two
    // pages of one of them; the store is seeded anew from the changed seed.
    bool addBigSite(QString *why)
    {
        const QString study = server.dataDir() + QStringLiteral("/studies/254/");
        QFile centers(study + QStringLiteral("centers"));
        QFile records(study + QStringLiteral("records.txt"));
        if (!centers.open(QIODevice::Append) || !records.open(QIODevice::Append)) {
            *why = QStringLiteral("cannot change the server's seed");
            return false;
        }
        centers.write(
            "4|BG|Big Ids Clinic|Dr Dee Big|+44 1000 000004|4 Long Road|Bigtown|UK|||5000000000 5000000999\n");
        // The values of patient 1001's pages, as they read back unchanged.
        records.write("d|1|1|0000/0000000|254|1|0|5000000001|BIG|12/03/1970|2|1|09:30|1|monitor 26/11/02 10:00:00|"
                      "monitor 26/11/02 10:00:00|\n");
        records.write("d|2|1|0000/0000000|254|2|1|5000000001|05/11/2026|72.5|128|35|0|2|monitor 26/11/02 10:00:00|"
                      "monitor 26/11/02 10:00:00|\n");
        // Two queries of different problem codes on the vital signs' weight.
        for (const char *code : { "2", "3" })
            records.write(QByteArray("q|1|1|0000/0000000|254|2|1|5000000001|6|1||||Weight (kg)|72.5|") + code
                + "|1|Please confirm the weight||monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00||1|\n");
        centers.close();
        records.close();
        // The patient id field holds the long ids.
        QFile setup(study + QStringLiteral("setup.json"));
        if (!setup.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("cannot read the server's setup");
            return false;
        }
        QJsonValue root = QJsonDocument::fromJson(setup.readAll()).object();
        setup.close();
        widenPatientIds(root);
        if (!setup.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || setup.write(QJsonDocument(root.toObject()).toJson()) <= 0) {
            *why = QStringLiteral("cannot write the server's setup");
            return false;
        }
        setup.close();
        QFile::remove(server.dataDir() + QStringLiteral("/store.sqlite"));
        return server.restart(why);
    }

private slots:
    void initTestCase()
    {
        OST_START_SEEDED_SERVER(server, addBigSite);
    }

    void cleanup()
    {
        ModalSeam::clear();
        EDC::setLeaveFieldAnswer(nullptr);
    }

    // A list view shows its return button and opens a field; the button
    // takes the user back to that view, the page is kept as the return page
    // and the Data page opens it again on the way back.
    void returnButtonsOfTheListViews_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("site");
        QTest::addColumn<qint64>("patient");
        QTest::newRow("Queries") << 3 << 1 << qint64(1001);
        QTest::newRow("Reasons") << 4 << 1 << qint64(1001);
        QTest::newRow("Queries, long id") << 3 << 4 << bigId;
        QTest::newRow("Reasons, long id") << 4 << 4 << bigId;
    }

    void returnButtonsOfTheListViews()
    {
        QFETCH(int, view);
        QFETCH(int, site);
        QFETCH(qint64, patient);
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        QToolButton *mine = view == 3 ? f.returnToQryButton() : f.returnToRsnButton();
        QToolButton *other = view == 3 ? f.returnToRsnButton() : f.returnToQryButton();
        if (view == 3)
            f.showReturnToQueryView(true);
        else
            f.showReturnToRsnView(true);
        QVERIFY(p.shown(mine));
        QVERIFY(!p.shown(other));
        const QString page = QStringLiteral("%1/%2/1/2").arg(site).arg(patient);
        QVERIFY(f.gotoField(site, patient, 1, 2, 6, 0, false));
        QCOMPARE(p.at(), page);
        QVERIFY(p.tree().isLockHeld());

        QSignalSpy views(&f, &DataForm::GotoEdcTab);
        mine->click();
        QCOMPARE(views.count(), 1);
        QCOMPARE(views.first().at(0).toInt(), view);
        QVERIFY(!p.shown(mine));
        QVERIFY(!f.isReturnToQueryShown() && !f.isReturnToRsnShown());
        QCOMPARE(f.openPage(), nullptr);
        QCOMPARE(p.returnPage(), page);

        f.openReturnPage();
        QCOMPARE(p.at(), page);
    }

    // Leaving for another view asks about unsaved changes first; a cancel
    // keeps the page, its return button and the menu's mark on the Data view.
    void cancelledSaveKeepsTheDataView()
    {
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        f.showReturnToQueryView(true);
        QVERIFY(f.gotoPlate(1, 1001, 1, 2));
        FieldWidget *weight = f.imageView()->dataWidget()->getFieldWidget(1);
        QVERIFY(weight);
        weight->setFieldValue(QStringLiteral("80.5"));
        f.imageView()->setValueChanged(true);
        p.tree().setValueChanged(true);
        QVERIFY(f.isUnsavedRecord());
        f.setCurrentView(3);
        QSignalSpy views(&f, &DataForm::GotoEdcTab);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        f.returnToQryButton()->click();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("SaveForm"));
        QCOMPARE(views.count(), 0);
        QCOMPARE(p.at(), QStringLiteral("1/1001/1/2"));
        QVERIFY(f.isReturnToQueryShown());
        const ViewMenuSet::BarMenu *viewMenu = p.menu->viewMenu();
        QVERIFY(viewMenu->rows.at(ViewMenuSet::rowOfViewIndex(2))->isChecked());
        QVERIFY(!viewMenu->rows.at(ViewMenuSet::rowOfViewIndex(3))->isChecked());
    }

    // A view the user has no right to is never asked for, by the View menu
    // or the page's own buttons: the page stays as it is.
    void viewsWithoutTheRightStayClosed()
    {
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        f.showReturnToRsnView(true);
        f.setSwitchFaxViewBtnVisible(true);
        f.setReturnToListView(true);
        QVERIFY(f.gotoPlate(1, 1001, 1, 2));
        for (int v : { 4, 6, 9 })
            f.setViewVisible(v, false);
        QSignalSpy views(&f, &DataForm::GotoEdcTab);
        QSignalSpy fax(&f, &DataForm::SwitchToFaxPage);
        QSignalSpy list(&f, &DataForm::SwitchToListPage);
        f.returnToRsnButton()->click();
        f.returnToFaxButton()->click();
        f.switchToListButton()->click();
        emit p.menu->GotoEdcTab(6);
        QCOMPARE(views.count(), 0);
        QCOMPARE(fax.count() + list.count(), 0);
        QCOMPARE(p.at(), QStringLiteral("1/1001/1/2"));
        QVERIFY(f.isReturnToRsnShown());
        QVERIFY(p.tree().isLockHeld());
        // A granted view from the View menu goes through the page.
        emit p.menu->GotoEdcTab(3);
        QCOMPARE(views.count(), 1);
        QCOMPARE(p.returnPage(), QStringLiteral("1/1001/1/2"));
        QVERIFY(!f.isReturnToRsnShown());
    }

    // The Fax view: with its return button the page goes back with its keys
    // and the site lets go of its lock; without it only the view is asked.
    void faxViewRoundTrip_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<qint64>("patient");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<bool>("buttonShown");
        QTest::addColumn<QString>("sent");
        QTest::newRow("return button") << 1 << qint64(1001) << true << true << "1001/1/2";
        QTest::newRow("return button, long id") << 4 << bigId << true << true << "5000000001/1/2";
        QTest::newRow("View menu, button shown") << 1 << qint64(1001) << false << true << "1001/1/2";
        QTest::newRow("View menu, button hidden") << 1 << qint64(1001) << false << false << "";
    }

    void faxViewRoundTrip()
    {
        QFETCH(int, site);
        QFETCH(qint64, patient);
        QFETCH(bool, byButton);
        QFETCH(bool, buttonShown);
        QFETCH(QString, sent);
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        f.setSwitchFaxViewBtnVisible(buttonShown);
        QVERIFY(f.gotoField(site, patient, 1, 2, 6, 0, false));
        QSignalSpy views(&f, &DataForm::GotoEdcTab);
        QSignalSpy fax(&f, &DataForm::SwitchToFaxPage);
        if (byButton)
            f.returnToFaxButton()->click();
        else
            emit p.menu->GotoEdcTab(6);
        QCOMPARE(views.count(), 1);
        QCOMPARE(views.first().at(0).toInt(), 6);
        QCOMPARE(fax.count(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(keysOf(fax.first(), 3), sent);
        QVERIFY(!p.shown(f.returnToFaxButton()));
        QCOMPARE(f.openPage(), nullptr);
        QVERIFY(!p.tree().isLockHeld());
        QCOMPARE(p.tree().workingSite(), -1);
        QVERIFY(f.returnSite == -1 && f.returnPlate == -1);
    }

    // The List view: "Return to List View" when the page came from the
    // list, the page's keys and both flags on the way back.
    void listViewRoundTrip_data()
    {
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<int>("site");
        QTest::addColumn<qint64>("patient");
        QTest::newRow("opened from the list") << true << 1 << qint64(1001);
        QTest::newRow("opened from the list, long id") << true << 4 << bigId;
        QTest::newRow("switch from the Data view") << false << 1 << qint64(1001);
    }

    void listViewRoundTrip()
    {
        QFETCH(bool, fromList);
        QFETCH(int, site);
        QFETCH(qint64, patient);
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        f.showReturnToQueryView(true);
        QVERIFY(f.gotoField(site, patient, 1, 2, 6, 0, false));
        f.setListViewRecord(2, QStringLiteral("%1|1|2").arg(patient));
        f.setReturnToListView(fromList);
        QToolButton *btn = f.switchToListButton();
        QCOMPARE(
            btn->toolTip(), fromList ? QStringLiteral("Return to List View") : QStringLiteral("Switch to List View"));
        if (fromList)
            QVERIFY(btn->isEnabled());
        QSignalSpy views(&f, &DataForm::GotoEdcTab);
        QSignalSpy list(&f, &DataForm::SwitchToListPage);
        QVERIFY(btn->isEnabled());
        btn->click();
        QCOMPARE(views.count(), 1);
        QCOMPARE(views.first().at(0).toInt(), 9);
        QCOMPARE(list.count(), 1);
        const QList<QVariant> args = list.first();
        QCOMPARE(keysOf(args, 3), QStringLiteral("%1/1/2").arg(patient));
        QCOMPARE(args.at(5).toBool(), fromList);
        QCOMPARE(args.at(6).toBool(), false);
        QCOMPARE(p.returnPage(), QStringLiteral("%1/%2/1/2").arg(site).arg(patient));
        QCOMPARE(f.openPage(), nullptr);
        QVERIFY(!f.isReturnToQueryShown());
    }

    // The task buttons at the ends of a patient's or a site's task pages ask
    // where to go (the next-page message); within a patient they just move.
    void taskMovesAtTheEnds_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("end");
        const QString endPatient = QStringLiteral("End of task list for this patient.");
        const QString endSite = QStringLiteral("End of task list for this site.");
        const QString beginSite = QStringLiteral("Beginning of task list for this site.");
        const QString beginPatient = QStringLiteral("Beginning of task list for this patient.");
        QTest::newRow("next within the patient") << "1/1001/0/1" << true << -1 << ""
                                                 << ""
                                                 << "1/1001/1/2";
        QTest::newRow("previous within the patient") << "1/1001/1/2" << false << -1 << ""
                                                     << ""
                                                     << "1/1001/0/1";
        QTest::newRow("end of patient, next patient")
            << "1/1001/1/2" << true << 1 << endPatient << "Ostrella - Patient 1001"
            << "1/1002/0/1";
        QTest::newRow("end of patient, back to the top")
            << "1/1001/1/2" << true << 3 << endPatient << "Ostrella - Patient 1001"
            << "1/1001/0/1";
        QTest::newRow("end of patient, stay") << "1/1001/1/2" << true << 0 << endPatient << "Ostrella - Patient 1001"
                                              << "1/1001/1/2";
        QTest::newRow("beginning of patient, previous patient")
            << "1/1002/0/1" << false << 1 << beginPatient << "Ostrella - Patient 1002"
            << "1/1001/1/2";
        QTest::newRow("end of site, next site") << "1/1002/0/1" << true << 1 << endSite << "Ostrella - Site 1"
                                                << "4/5000000001/1/2";
        QTest::newRow("end of the last site, first site")
            << "4/5000000001/1/2" << true << 1 << endSite << "Ostrella - Site 4"
            << "1/1001/0/1";
        QTest::newRow("beginning of the first site, last site")
            << "1/1001/0/1" << false << 1 << beginSite << "Ostrella - Site 1"
            << "4/5000000001/1/2";
        QTest::newRow("beginning of the first site, stay")
            << "1/1001/0/1" << false << 0 << beginSite << "Ostrella - Site 1"
            << "1/1001/0/1";
    }

    void taskMovesAtTheEnds()
    {
        QFETCH(QString, start);
        QFETCH(bool, forward);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, end);
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        EdcTask &task = *p.task;
        task.setSelectMode(EDC_Select(1));
        QVERIFY(task.addTaskRecord(1001, 0, 1, false, false));
        QVERIFY(task.addTaskRecord(1001, 1, 2, false, false));
        QVERIFY(task.addTaskRecord(1002, 0, 1, false, false));
        QVERIFY(task.addTaskRecord(bigId, 1, 2, false, false));
        task.taskChanged();
        // The stops at the ends are asked, not answered by themselves.
        f.setPreference(0x400);
        QVERIFY(p.shown(f.nextTaskBtn));
        QCOMPARE(f.tMesg->text(), QStringLiteral("t: 0/4"));
        QCOMPARE(f.tMesg->toolTip().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Task: completed/total"));

        const QStringList keys = start.split(QLatin1Char('/'));
        QVERIFY(f.gotoPlate(keys.at(0).toInt(), keys.at(1).toLongLong(), keys.at(2).toInt(), keys.at(3).toInt()));
        QCOMPARE(p.at(), start);
        QVERIFY(f.nextTaskBtn->isEnabled() && f.prevTaskBtn->isEnabled());
        if (answer >= 0)
            ModalSeam::setNextAnswer(QStringLiteral("NextMesg"), answer);
        ModalSeam::noteShown(QString(), QString(), QString());
        (forward ? f.nextTaskBtn : f.prevTaskBtn)->click();
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastText(), message);
        QCOMPARE(ModalSeam::lastTitle(), title);
        QCOMPARE(p.at(), end);
    }

    // "Open first task record when task set is built": a set built on a road
    // that opens its first record (here the imported patient CRFs) opens the
    // first task page of its first patient when the preference is on, and no
    // page when it is off.
    void firstTaskRecordFollowsThePreference_data()
    {
        QTest::addColumn<int>("preference");
        QTest::addColumn<QString>("open");
        QTest::newRow("on") << 0x400000 << "1/1002/1/2";
        QTest::newRow("off") << 0 << "";
    }

    void firstTaskRecordFollowsThePreference()
    {
        QFETCH(int, preference);
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        EdcTask &task = *p.task;
        f.setPreference(preference);
        task.setSelectMode(EDC_Select(7));
        QVERIFY(task.addTaskRecord(2001, 0, 1, false, false));
        QVERIFY(task.addTaskRecord(1002, 1, 2, false, false));
        QVERIFY(task.addTaskRecord(1002, 2, 2, false, false));
        p.tree().slotShowSelectedByImpDoc(true);
        QTEST(p.at(), "open");
        QCOMPARE(f.tMesg->text(), QStringLiteral("t: 0/3"));
        QCOMPARE(f.nextTaskBtn->isEnabled(), preference != 0);
    }

    // The page menu's next-incomplete commands walk the task pages of the
    // open patient and the patients of the open site, going round at the
    // end.
    void nextIncompleteMoves_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<qint64>("patient");
        QTest::newRow("page, within the patient") << 0 << "1/1001/0/1"
                                                  << "1/1001/1/2" << qint64(1001);
        QTest::newRow("page, round to the first") << 0 << "1/1001/1/2"
                                                  << "1/1001/0/1" << qint64(1001);
        QTest::newRow("patient, the next") << 1 << "1/1001/0/1"
                                           << "" << qint64(1002);
        QTest::newRow("patient, round to the first") << 1 << "1/1002/0/1"
                                                     << "" << qint64(1001);
    }

    void nextIncompleteMoves()
    {
        QFETCH(int, command);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(qint64, patient);
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        EdcTask &task = *p.task;
        task.setSelectMode(EDC_Select(1));
        QVERIFY(task.addTaskRecord(1001, 0, 1, false, false));
        QVERIFY(task.addTaskRecord(1001, 1, 2, false, false));
        QVERIFY(task.addTaskRecord(1002, 0, 1, false, false));
        const QStringList keys = start.split(QLatin1Char('/'));
        QVERIFY(f.gotoPlate(keys.at(0).toInt(), keys.at(1).toLongLong(), keys.at(2).toInt(), keys.at(3).toInt()));
        if (command == 0) {
            emit p.menu->PageNext();
            QCOMPARE(p.at(), end);
        } else {
            emit p.menu->DataPatientNext();
            QCOMPARE(f.workingPatient(), patient);
        }
    }

    // Going to a field puts the entry focus on it; the page view's task
    // signals mark the open task page done and add pages
    // to the task set.
    void fieldWithItsQueryAndTaskMarks()
    {
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        EdcTask &task = *p.task;
        task.setSelectMode(EDC_Select(1));
        QVERIFY(task.addTaskRecord(1001, 1, 2, false, false));
        task.taskChanged();
        QVERIFY(f.gotoField(1, 1001, 1, 2, 8, 3, false));
        QCOMPARE(f.lastGoto, QList<qint64>({ 1, 1001, 1, 2, 8, 3, 0 }));
        QTRY_VERIFY(EDC::currentField() && EDC::currentField()->recordPosition() == 8);

        QVERIFY(!task.isTaskCompleted(1, 1001, 1, 2));
        emit f.imageView()->TaskCompleted(1, 1001, 1, 2);
        QVERIFY(task.isTaskCompleted(1, 1001, 1, 2));
        QVERIFY(!task.isTaskRecord(1002, 1, 2));
        emit f.imageView()->AddNewKeysToTask(1002, 1, 2);
        QVERIFY(task.isTaskRecord(1002, 1, 2));
        QCOMPARE(f.tMesg->text(), QStringLiteral("t: 2/2"));
        // A field the page keeps refuses to let go: nothing moves.
        EDC::setLeaveFieldAnswer([] { return false; });
        QVERIFY(!f.gotoField(1, 1002, 0, 1, 6, 0, false));
        QCOMPARE(p.at(), QStringLiteral("1/1001/1/2"));
    }

    // The Queries view opens a field on the query it lists: the pane shows
    // that query, not the field's first, also when the page view fills the
    // pane only after the move; the first query of a code on the page is
    // shown the same way.
    void fieldOpensOnItsQuery_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("the first query") << 2;
        QTest::newRow("the second query") << 3;
    }

    void fieldOpensOnItsQuery()
    {
        QFETCH(int, code);
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        const QStringList texts = { QStringLiteral("code 2"), QStringLiteral("code 3") };
        QVERIFY(f.gotoField(4, bigId, 1, 2, 8, code, false));
        QTRY_VERIFY(EDC::currentField() && EDC::currentField()->recordPosition() == 8);
        // The field's queries as the page view hands them over.
        f.slotQueryList(texts, { 2, 3 });
        QCOMPARE(f.queryPanel()->getCurrentCode(), code);
        // Handed over again (the field entered anew), the pane keeps them.
        f.slotQueryList(texts, { 2, 3 });
        QCOMPARE(f.queryPanel()->getCurrentCode(), code);

        QVERIFY(f.gotoField(4, bigId, 1, 2, 5, 0, false));
        QTRY_VERIFY(EDC::currentField() && EDC::currentField()->recordPosition() == 5);
        f.slotQueryList({}, {});
        f.gotoFirstQcField(-1, code);
        QTRY_VERIFY(EDC::currentField() && EDC::currentField()->recordPosition() == 8);
        f.slotQueryList(texts, { 2, 3 });
        QCOMPARE(f.queryPanel()->getCurrentCode(), code);
    }

    // Positions as the main window saves and restores them, with a patient
    // id above the 32-bit range written and read in full.
    void positionsWithLongPatientIds_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<QString>("current");
        QTest::newRow("page") << "4|5000000001|1|2" << true << "4|5000000001|1|2";
        QTest::newRow("assessment") << "4|5000000001|1|" << true << "4|5000000001|1|";
        QTest::newRow("patient") << "4|5000000001||" << true << "4|5000000001||";
        QTest::newRow("site") << "4|||" << true << "4|||";
        QTest::newRow("nothing") << "|||" << false << "|||";
        QTest::newRow("empty") << "" << false << "|||";
        QTest::newRow("unknown patient") << "4|5000000999|1|2" << false << "4|||";
    }

    void positionsWithLongPatientIds()
    {
        QFETCH(QString, position);
        QFETCH(bool, reached);
        QFETCH(QString, current);
        NavPage p;
        QVERIFY(p.open(server.port(), EDC_LOCK_VIEW));
        DataForm &f = *p.form;
        QCOMPARE(f.currentRecord(), QStringLiteral("|||"));
        QCOMPARE(f.setCurrentRecord(position), reached);
        QCOMPARE(f.currentRecord(), current);
        if (current.count(QLatin1Char('|')) == 3
            && current.section(QLatin1Char('|'), 1, 1) == QLatin1String("5000000001"))
            QCOMPARE(f.workingPatient(), bigId);
    }

    // A key change carries the page's old keys, long patient id included,
    // and marks the next save request to close the page.
    void keyChangeCarriesTheOldKeys()
    {
        NavPage p;
        QVERIFY(p.open(server.port()));
        DataForm &f = *p.form;
        QVERIFY(f.gotoPlate(4, bigId, 1, 2));
        QSignalSpy keys(&f, &DataForm::UpdateKeys);
        DataForm::advance_record = false;
        f.slotKeysChanged(f.openPage(), 4, bigId, 1, 2, true);
        QCOMPARE(keys.count(), 1);
        QCOMPARE(keysOf(keys.first(), 8), QStringLiteral("4/5000000001/1/2/4/5000000001/1/2"));
        QVERIFY(DataForm::advance_record);
        QVERIFY(!p.tree().isValueChanged());
        DataForm::advance_record = false;
        // The page's properties name it by the same keys.
        QSignalSpy props(&f, &DataForm::PageProperty);
        emit p.menu->PageProperty();
        QCOMPARE(props.count(), 1);
        QCOMPARE(keysOf(props.first(), 3), QStringLiteral("5000000001/1/2"));
    }

    // Help texts of edit checks go to the help dialog and show bare in the
    // help line; other texts show as given.
    void helpLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ecHelp");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tip");
        QTest::newRow("edit-check help in HTML") << "EC_HELP:<b>Take with food</b>" << true << "Take with food"
                                                 << "<b>Take with food</b>";
        QTest::newRow("edit-check help as text") << "EC_HELP:Take with food" << true << "Take with food"
                                                 << "Take with food";
        QTest::newRow("prefix in small letters") << "ec_help:Take with food" << false << "ec_help:Take with food"
                                                 << "ec_help:Take with food";
        QTest::newRow("field help in HTML") << "<b>Weight</b> in kg" << false << "Weight in kg"
                                            << "<b>Weight</b> in kg";
        QTest::newRow("nothing") << "" << false << ""
                                 << "";
    }

    void helpLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, ecHelp);
        QFETCH(QString, line);
        QFETCH(QString, tip);
        QMenuBar bar;
        DataForm f(new DataMenu(&bar), nullptr);
        QSignalSpy help(&f, &DataForm::FieldHelp);
        f.slotHelpMessage(text);
        QCOMPARE(f.helpMesg->text(), line);
        QCOMPARE(f.helpMesg->toolTip(), tip);
        QCOMPARE(f.helpMesg->cursorPosition(), 0);
        QCOMPARE(!f.helpIcon->isHidden(), ecHelp);
        QCOMPARE(help.count(), ecHelp ? 1 : 0);
        QCOMPARE(f.helpDispForm != nullptr, ecHelp);
        if (ecHelp) {
            QCOMPARE(help.first().at(0).toString(), QString());
            QVERIFY(f.helpDispForm->windowTitle().endsWith(QLatin1String(" - vxhelp")));
            ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
            f.helpIcon->click();
            QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("DisplayForm"));
        }
        // Shown again over a selection the user made, it shows from its
        // start with nothing selected; shown over another text, as given.
        if (!line.isEmpty())
            f.helpMesg->setSelection(0, int(line.size()));
        f.slotHelpMessage(text);
        QCOMPARE(f.helpMesg->text(), line);
        QCOMPARE(f.helpMesg->toolTip(), tip);
        QCOMPARE(f.helpMesg->cursorPosition(), 0);
        QVERIFY(!f.helpMesg->hasSelectedText());
        QCOMPARE(help.count(), ecHelp ? 2 : 0);
        f.slotHelpMessage(QStringLiteral("Other help"));
        QCOMPARE(f.helpMesg->text(), QStringLiteral("Other help"));
        QCOMPARE(f.helpMesg->toolTip(), QStringLiteral("Other help"));
        f.slotHelpMessage(text);
        QCOMPARE(f.helpMesg->text(), line);
        QCOMPARE(f.helpMesg->toolTip(), tip);
    }

    // The status line in view mode, the task counter without a task set,
    // and what clearing the messages leaves.
    void messageLines()
    {
        QMenuBar bar;
        DataForm f(new DataMenu(&bar), nullptr);
        f.slotRecordStatusMessage(QStringLiteral("locked"), QPixmap());
        QCOMPARE(f.statusMesg->text(), QStringLiteral("view mode"));
        QVERIFY(f.statusMesg->toolTip().isEmpty());
        QVERIFY(f.statusIcon->pixmap().isNull() == false);
        f.lockMode = EDC_LOCK_PATIENT;
        f.slotRecordStatusMessage(QStringLiteral("locked"), QPixmap());
        QCOMPARE(f.statusMesg->text(), QStringLiteral("locked"));
        QCOMPARE(f.statusMesg->toolTip(), QStringLiteral("locked"));
        QVERIFY(f.statusIcon->pixmap().isNull());

        f.slotUpdateT_Message();
        QVERIFY(f.tMesg->isHidden() && f.tLine->isHidden() && f.nextTaskBtn->isHidden());
        QVERIFY(f.tMesg->text().isEmpty());

        f.slotMissingMessage(QStringLiteral("Not done"));
        QCOMPARE(f.missingValueDisplay()->toolTip(), QStringLiteral("Not done"));
        f.slotFormatMessage(QStringLiteral("Last Save: now"));
        QCOMPARE(f.formatMesg->toolTip(), QStringLiteral("Last Save: now"));
        f.slotQueryMessage(QStringLiteral("a query"), QString());
        f.finalBtn->setEnabled(true);
        f.slotClearMessages();
        QVERIFY(f.missingValueDisplay()->text().isEmpty());
        QVERIFY(f.missingValueDisplay()->toolTip().isEmpty());
        QVERIFY(f.formatMesg->text().isEmpty() && f.formatMesg->toolTip().isEmpty());
        QVERIFY(!f.finalBtn->isEnabled() && !f.incompleteBtn->isEnabled() && !f.pendingBtn->isEnabled());
    }

    // Tab and Shift+Tab on the save buttons, and the focus leaving the
    // first or last field: the next enabled button, else round to the
    // fields.
    void focusMoves_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("direction");
        QTest::newRow("final, forward") << "final" << true << "final incomplete pending"
                                        << "incomplete" << 0;
        QTest::newRow("final, forward, incomplete off") << "final" << true << "final pending"
                                                        << "pending" << 0;
        QTest::newRow("final, forward, none after") << "final" << true << "final"
                                                    << "first" << 1;
        QTest::newRow("final, backward") << "final" << false << "final incomplete pending"
                                         << "last" << -1;
        QTest::newRow("incomplete, forward") << "incomplete" << true << "incomplete pending"
                                             << "pending" << 0;
        QTest::newRow("incomplete, backward, final off") << "incomplete" << false << "incomplete"
                                                         << "last" << -1;
        QTest::newRow("pending, forward") << "pending" << true << "final pending"
                                          << "first" << 1;
        QTest::newRow("pending, backward, others off") << "pending" << false << "pending"
                                                       << "last" << -1;
        QTest::newRow("pending, backward, final on") << "pending" << false << "final pending"
                                                     << "final" << 0;
        QTest::newRow("lost, forward") << "lost" << true << "lost"
                                       << "first" << 0;
        QTest::newRow("lost, backward") << "lost" << false << "lost"
                                        << "last" << 0;
        QTest::newRow("out of the first field") << "firstField" << false << "incomplete pending"
                                                << "incomplete" << 0;
        QTest::newRow("out of the first field, none on") << "firstField" << false << ""
                                                         << "last" << 0;
        QTest::newRow("out of the last field") << "lastField" << true << "final pending"
                                               << "final" << 0;
        QTest::newRow("out of the last field, lost off") << "lastField" << true << "lost-shown"
                                                         << "first" << 0;
        QTest::newRow("out of the last field, lost on") << "lastField" << true << "lost-shown lost"
                                                        << "lost" << 0;
    }

    void focusMoves()
    {
        QFETCH(QString, from);
        QFETCH(bool, forward);
        QFETCH(QString, enabled);
        QFETCH(QString, to);
        QFETCH(int, direction);
        QMenuBar bar;
        DataForm f(new DataMenu(&bar), nullptr);
        const QHash<QString, QPushButton *> buttons
            = { { QStringLiteral("final"), f.finalBtn }, { QStringLiteral("incomplete"), f.incompleteBtn },
                  { QStringLiteral("pending"), f.pendingBtn }, { QStringLiteral("lost"), f.lostBtn } };
        const QStringList on = enabled.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (auto it = buttons.constBegin(); it != buttons.constEnd(); ++it)
            it.value()->setEnabled(on.contains(it.key()));
        f.lostBtn->setVisible(from == QLatin1String("lost") || on.contains(QStringLiteral("lost-shown")));
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QSignalSpy first(&f, &DataForm::FocusInFirstField);
        QSignalSpy last(&f, &DataForm::FocusInLastField);
        EDC::setEcDirection(0);
        if (from == QLatin1String("firstField")) {
            f.slotFocusOutFirstField();
        } else if (from == QLatin1String("lastField")) {
            f.slotFocusOutLastField();
        } else {
            buttons.value(from)->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(buttons.value(from)->hasFocus());
            f.moveFocusFrom(buttons.value(from), forward);
        }
        QCOMPARE(first.count(), to == QLatin1String("first") ? 1 : 0);
        QCOMPARE(last.count(), to == QLatin1String("last") ? 1 : 0);
        if (buttons.contains(to))
            QTRY_VERIFY(buttons.value(to)->hasFocus());
        QCOMPARE(EDC::getEcDirection(), direction);
    }

    // The binder button follows what the tree did; a refused change leaves
    // it as it was.
    void patientBinderButton()
    {
        QMenuBar bar;
        DataForm f(new DataMenu(&bar), nullptr);
        QToolButton *b = f.patientBinderButton();
        RecordTree *t = f.recordTree();
        emit t->UpdatePatientBinderBtn(true);
        QVERIFY(b->isChecked());
        QCOMPARE(b->toolTip(), QStringLiteral("Show All Records for This Patient"));
        emit t->PatientBinderOpened(true);
        QVERIFY(b->isEnabled());
        // Without an open patient the tree agrees: the click shows all, and
        // the next one the task records again.
        b->click();
        QVERIFY(!b->isChecked());
        QCOMPARE(b->toolTip(), QStringLiteral("Show Task Records for This Patient"));
        b->click();
        QVERIFY(b->isChecked());
        QVERIFY(RecordTree::isBinderBtnOn);
        emit t->PatientBinderOpened(false);
        QVERIFY(!b->isEnabled());
        RecordTree::isBinderBtnOn = false;
    }
};

OST_TEST(DataFormNavTest)

#include "tst_dataformnav.moc"
