#include "DataFormFixture.h"
#include "HangGuard.h"
#include "OstTest.h"
#include "ScreenTools.h"

#include "editcheck/gui/DdeForm.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/review/ReviewForm.h"
#include "login/EdcUserPerm.h"
#include "model/LostReason.h"
#include "qc/gui/ApproveForm.h"
#include "qc/gui/QcForm.h"
#include "widgets/DataView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextBrowser>

namespace {

// How a case of the page-open table prepares the session.
enum Setup {
    FaxHoldsPage,
    OutsideTaskSet,
    DdeDone,
    DdeOpen,
    NoSelectPermission,
    WithSelectPermission,
    LostValidate,
    LostModify,
    ShortRecord,
    HiddenRecord,
    AboveTheUsersLevels
};

} // namespace

// Opening a page on the Data page against vxserver: the mode, level and
// read-only decisions a page opens with, the save-level label and its tool
// tip as the task set's mode and the page's level change, and the dialogs
// of a study given up when the next study is bound.
class DataFormOpenTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // Two pages of site 2's patient that no longer open: the vital signs
    // stored with one field fewer than the plate has, and an adverse event
    // page the user may not see (kept by the server without its values).
    bool addBrokenPages(QString *why)
    {
        return addSeedRecords(server,
            "d|1|1|0000/0000000|254|2|1|2001|05/11/2026|72.5|128|35|2|monitor 26/11/02 10:00:00|"
            "monitor 26/11/02 10:00:00|\n"
            "d|9|1|0000/0000000|254|3|1|2001|\n"
            // Vital signs at level 3, above the levels the site user may change.
            "d|2|3|0000/0000000|254|2|1|1002|05/11/2026|72.5|128|35|0|2|monitor 26/11/02 10:00:00|"
            "monitor 26/11/02 10:00:00|\n"
            // A lost medication page whose reason code has no label and
            // whose details hold markup.
            "d|0|1|0000/0000000|254|12|2|3003|||||0|monitor 26/11/05 10:00:00|monitor 26/11/05 10:00:00|\n"
            "d|0|1|0000/0000000|254|12|2|3003|12|Sent <b>twice</b>|monitor 26/11/05 10:00:00|"
            "monitor 26/11/05 10:00:00|\n"
            // Vital signs of another site 1 patient, every value other than
            // patient 1001's and no query on the weight.
            "d|1|1|0000/0000000|254|2|1|1003|06/11/2026|81.5|141|62|1|2|monitor 26/11/02 10:00:00|"
            "monitor 26/11/02 10:00:00|\n",
            why);
    }

private slots:
    void initTestCase()
    {
        OST_START_SEEDED_SERVER(server, addBrokenPages);
    }

    void cleanup()
    {
        ModalSeam::clear();
        DataForm::is_reload_rec = false;
        DataForm::init_ec_start_rec = false;
    }

    // The decisions a page opens with, by what the page is and what the
    // task set and the user's rights say about it.
    void pageOpenDecisions_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("error");

        const QString open = QStringLiteral("final incomplete pending");
        QTest::newRow("held by the Fax view")
            << int(FaxHoldsPage) << "1/1001/1/2" << 2 << 1 << true << "view only: record in use by Fax view" << open
            << QString();
        QTest::newRow("outside the task set") << int(OutsideTaskSet) << "1/1001/1/3" << 1 << 1 << false << QString()
                                              << open << QString();
        QTest::newRow("DDE page already done")
            << int(DdeDone) << "1/1001/1/2" << 3 << 1 << false << QString() << open << QString();
        QTest::newRow("DDE page still to do")
            << int(DdeOpen) << "1/1001/1/2" << 4 << 1 << false << QString() << open << QString();
        QTest::newRow("no select permission: lowest sign level")
            << int(NoSelectPermission) << "1/1001/1/2" << 2 << 1 << false << QString() << open << QString();
        QTest::newRow("select permission: the task set's level")
            << int(WithSelectPermission) << "1/1001/1/2" << 2 << 5 << false << QString() << open << QString();
        QTest::newRow("lost page in validate mode")
            << int(LostValidate) << "1/1001/2/2" << 3 << 1 << false << QString() << "lost enabled" << QString();
        QTest::newRow("lost page in modify mode")
            << int(LostModify) << "1/1001/2/2" << 2 << 1 << false << QString() << "lost" << QString();
        QTest::newRow("one field fewer than the plate")
            << int(ShortRecord) << "2/2001/1/2" << -1 << -1 << false << "Page definition has changed" << open
            << "The definition of this page has changed.";
        QTest::newRow("above the user's levels: view only permission")
            << int(AboveTheUsersLevels) << "1/1002/1/2" << 2 << 2 << true << "view only permission" << open
            << QString();
        QTest::newRow("hidden page") << int(HiddenRecord) << "2/2001/1/3" << -1 << -1 << false
                                     << "No permission on this page" << open << "No permission on this page.";
    }

    void pageOpenDecisions()
    {
        QFETCH(int, setup);
        QFETCH(QString, keys);
        QFETCH(int, mode);
        QFETCH(int, level);
        QFETCH(bool, readOnly);
        QFETCH(QString, status);
        QFETCH(QString, buttons);
        QFETCH(QString, error);

        DataFormSession s;
        if (setup == AboveTheUsersLevels)
            QVERIFY(s.open(server.port(), QByteArray(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        else
            QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        EdcTask &task = *s.task;
        EdcUserPerm *perm = s.study->getUserPerm();
        QVERIFY(perm);
        const QStringList k = keys.split(QLatin1Char('/'));
        const int site = k.at(0).toInt(), visit = k.at(2).toInt(), plate = k.at(3).toInt();
        const qint64 id = k.at(1).toLongLong();

        task.workMode = EDC_WORK_MODIFY;
        task.signLevel = 1;
        task.signLevelChosen = true;
        switch (Setup(setup)) {
        case FaxHoldsPage:
            f.setFaxPageInUse(id, visit, plate);
            break;
        case OutsideTaskSet:
            // Whatever mode the task set works in.
            task.setSelectMode(EDC_Select(1));
            QVERIFY(task.addTaskRecord(1001, 0, 1, false, false));
            task.taskChanged();
            task.workMode = EDC_WORK_VALIDATE;
            break;
        case DdeDone:
        case DdeOpen:
            task.setSelectMode(EDC_Select(1));
            QVERIFY(task.addTaskRecord(id, visit, plate, setup == DdeDone, false));
            task.taskChanged();
            task.workMode = EDC_WORK_DDE;
            break;
        case NoSelectPermission:
        case WithSelectPermission:
            // The monitor writes levels 1 to 7; the task set asks for 5.
            perm->data_select = setup == WithSelectPermission;
            task.signLevel = 5;
            break;
        case LostValidate:
            task.workMode = EDC_WORK_VALIDATE;
            break;
        case LostModify:
            break;
        case AboveTheUsersLevels:
            task.signLevel = 2;
            break;
        case ShortRecord:
        case HiddenRecord:
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            break;
        }

        RecordTreeItem *patient = s.openPatient(site, id);
        RecordTreeItem *p = s.page(patient, visit, plate);
        QVERIFY2(p, qPrintable(keys));
        ModalSeam::noteShown(QString(), QString(), QString());
        s.tree->slotAboutToChange(p);
        QCOMPARE(f.openPage(), p);

        if (mode >= 0)
            QCOMPARE(int(f.workMode), mode);
        if (level >= 0)
            QCOMPARE(f.signLevel, level);
        QCOMPARE(f.readOnly, readOnly);
        if (setup == FaxHoldsPage)
            QVERIFY(f.openedViewOnly);
        if (setup == AboveTheUsersLevels)
            QVERIFY(!f.openedViewOnly && f.shownViewOnly && !f.keepLevel && !f.saveToTarget);
        if (!status.isNull())
            QCOMPARE(f.statusMesg->text(), status);

        QStringList shown;
        if (f.finalBtn->isVisibleTo(&f))
            shown << QStringLiteral("final");
        if (f.incompleteBtn->isVisibleTo(&f))
            shown << QStringLiteral("incomplete");
        if (f.pendingBtn->isVisibleTo(&f))
            shown << QStringLiteral("pending");
        if (f.lostBtn->isVisibleTo(&f))
            shown << (f.lostBtn->isEnabled() ? QStringLiteral("lost enabled") : QStringLiteral("lost"));
        QCOMPARE(shown.join(QLatin1Char(' ')), buttons);

        if (error.isNull()) {
            QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        } else {
            QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
            QVERIFY2(ModalSeam::lastText().contains(error), qPrintable(ModalSeam::lastText()));
            QVERIFY2(ModalSeam::lastText().startsWith(QStringLiteral("<b>Site:</b> 2, <b>Patient:</b> 2001, ")),
                qPrintable(ModalSeam::lastText()));
            // Shown as an empty page that saves nothing.
            QVERIFY(!f.keepLevel && !f.saveToTarget);
            QCOMPARE(f.saveLvl->text(), QStringLiteral("Save"));
        }
    }

    // The save-level label and its tool tip on the vital signs page of
    // patient 1001 (level 1), opened in a mode to level 1, then after
    // changes of the task set's mode and level and of the page's level.
    // Steps: "mode:M:L" is a change of the task set's mode and level,
    // "level:L" a new level of the page (the label only refreshed),
    // "reload:L" a new level that reopens the page from the server.
    void saveLevelLabel_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("reopened");

        const QString e11 = QStringLiteral("edit mode: current level 'Entered: 1', save to 'Entered: 1'");
        QTest::newRow("modify, as opened") << 2 << true << false << QString() << "Save m[1->1]"
                                           << "modify mode: current level 'Entered: 1', save to 'Entered: 1'"
                                           << false;
        QTest::newRow("edit, as opened") << 1 << true << false << QString() << "Save e[1->1]" << e11 << false;
        QTest::newRow("view, as opened") << 0 << true << false << QString() << "Save [1]" << QString() << false;
        QTest::newRow("no select permission") << 2 << false << false << "level:3" << "Save" << QString() << false;
        QTest::newRow("opened again without select permission")
            << 2 << true << false << "select:0" << "Save" << QString() << true;
        QTest::newRow("edit: both levels follow the page")
            << 1 << true << false << "level:4" << "Save e[4->4]"
            << "edit mode: current level 'Cleaned: 4', save to 'Cleaned: 4'" << false;
        QTest::newRow("modify: only the current level follows")
            << 2 << true << false << "level:3" << "Save m[3->1]"
            << "modify mode: current level 'Monitored: 3', save to 'Entered: 1'" << false;
        QTest::newRow("view: the current level follows")
            << 0 << true << false << "level:3" << "Save [3]" << "view mode: current level 'Monitored: 3'" << false;
        QTest::newRow("edit: a level of 12 shows whole")
            << 1 << true << false << "level:12" << "Save e[12->12]"
            << "edit mode: current level ': 12', save to ': 12'" << false;
        QTest::newRow("edit: from 12 back to 2")
            << 1 << true << false << "level:12,level:2" << "Save e[2->2]"
            << "edit mode: current level 'Reviewed: 2', save to 'Reviewed: 2'" << false;
        QTest::newRow("unsaved, to validate: kept, letter v")
            << 2 << true << true << "mode:3:2" << "Save v[1->2]"
            << "validate mode: current level 'Entered: 1', save to 'Reviewed: 2'" << false;
        QTest::newRow("unsaved, to validate at level 10")
            << 2 << true << true << "mode:3:10" << "Save v[1->10]"
            << "validate mode: current level 'Entered: 1', save to ': 10'" << false;
        QTest::newRow("unsaved, save-to 10, then the page at 11")
            << 2 << true << true << "mode:3:10,level:11" << "Save v[11->10]"
            << "validate mode: current level ': 11', save to ': 10'" << false;
        QTest::newRow("unsaved, to DDE: reopened")
            << 2 << true << true << "mode:4:1" << "Save d[1->1]"
            << "DDE mode: current level 'Entered: 1', save to 'Entered: 1'" << true;
        QTest::newRow("a new level from the tree: reloaded and reopened")
            << 2 << true << true << "reload:3" << "Save m[1->1]"
            << "modify mode: current level 'Entered: 1', save to 'Entered: 1'" << true;
        QTest::newRow("to view: reopened view-only")
            << 2 << true << false << "mode:0:1" << "Save [1]" << QString() << true;
    }

    void saveLevelLabel()
    {
        QFETCH(int, mode);
        QFETCH(bool, select);
        QFETCH(bool, unsaved);
        QFETCH(QString, steps);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QFETCH(bool, reopened);

        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        s.study->getUserPerm()->data_select = select;
        s.task->workMode = mode;
        s.task->signLevel = 1;
        s.task->signLevelChosen = true;
        RecordTreeItem *page = s.openPage(1, 1001, 1, 2);
        QVERIFY(page);
        QCOMPARE(int(f.workMode), mode);
        if (unsaved) {
            QVERIFY(s.setValue(QStringLiteral("Pain"), QStringLiteral("40")));
            s.tree->setValueChanged(true);
        }

        for (const QString &step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = step.split(QLatin1Char(':'));
            if (parts.at(0) == QLatin1String("mode")) {
                // The task set has taken the new mode and level first.
                s.task->workMode = parts.at(1).toInt();
                s.task->signLevel = parts.at(2).toInt();
                emit s.tree->ModeLevelChanged(EDC_Work(parts.at(1).toInt()), parts.at(2).toInt());
            } else if (parts.at(0) == QLatin1String("select")) {
                // The page opened again, the user's right to choose the
                // level changed.
                s.study->getUserPerm()->data_select = parts.at(1).toInt() != 0;
                f.slotPlateSelected(page, false);
            } else if (parts.at(0) == QLatin1String("reload")) {
                // The server's record is read again, at its stored level.
                emit s.tree->CurrentPageLevelChanged(parts.at(1).toInt());
            } else {
                DataForm::is_reload_rec = true;
                emit s.tree->CurrentPageLevelChanged(parts.at(1).toInt());
                DataForm::is_reload_rec = false;
            }
        }

        QCOMPARE(f.saveLvl->text(), text);
        QCOMPARE(f.saveLvl->toolTip(), tip);
        QCOMPARE(f.openPage(), page);
        QVERIFY(!DataForm::init_ec_start_rec);
        if (unsaved)
            QCOMPARE(s.tree->isValueChanged(), !reopened);
        if (steps.startsWith(QLatin1String("mode:0")))
            QVERIFY(f.openedViewOnly);
    }

    // Closing the page leaves an empty page with the plain label and the
    // three save buttons, and nothing the menus or task buttons offer.
    void closingThePageEmptiesIt()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        QVERIFY(s.openPage(1, 1001, 2, 2));
        QVERIFY(f.lostBtn->isVisibleTo(&f));
        f.slotPlateSelected(nullptr, false);
        QCOMPARE(f.openPage(), nullptr);
        QCOMPARE(f.saveLvl->text(), QStringLiteral("Save"));
        QVERIFY(f.saveLvl->toolTip().isEmpty());
        QVERIFY(!f.lostBtn->isVisibleTo(&f));
        QVERIFY(f.finalBtn->isVisibleTo(&f) && f.incompleteBtn->isVisibleTo(&f) && f.pendingBtn->isVisibleTo(&f));
        QVERIFY(f.taskLabel()->text().isEmpty());
        QVERIFY(!f.keepLevel && !f.saveToTarget && !f.lostRight && !f.readOnly);
        QVERIFY(!f.prevTaskBtn->isEnabled() && !f.nextTaskBtn->isEnabled());
    }

    // A read of a page answered with another page's line tells nothing of
    // the page: the tree goes on showing it as the server holds it (no
    // page, or its own status), the open shows an empty page that saves
    // nothing, and the next read the server answers for itself (its 404,
    // or its own line) opens the page as it is, with no word of a changed
    // definition.
    void aReadAnsweredWithAnotherPagesLineLeavesThePageAsStored_data()
    {
        QTest::addColumn<int>("visit");
        QTest::addColumn<QByteArray>("otherLine");
        QTest::addColumn<int>("nodeStatus");
        QTest::addColumn<QString>("visitDate");
        QTest::newRow("no page stored, 1002's line")
            << 3
            << QByteArray("d|2|3|0000/0000000|254|2|1|1002|05/11/2026|72.5|128|35|0|2|monitor 26/11/02 10:00:00|"
                          "monitor 26/11/02 10:00:00|\n")
            << int(NodeNone) << QString();
        QTest::newRow("page stored, 1003's line")
            << 1
            << QByteArray("d|1|1|0000/0000000|254|2|1|1003|06/11/2026|81.5|141|62|1|2|monitor 26/11/02 10:00:00|"
                          "monitor 26/11/02 10:00:00|\n")
            << int(NodeIncomplete) << QStringLiteral("05/11/2026");
    }

    void aReadAnsweredWithAnotherPagesLineLeavesThePageAsStored()
    {
        QFETCH(int, visit);
        QFETCH(QByteArray, otherLine);
        QFETCH(int, nodeStatus);
        QFETCH(QString, visitDate);
        // An open that says more than expected fails by name.
        const ost::HangGuard guard(120, 10);
        const QByteArray keys = "id=1001&plate=2&visit=" + QByteArray::number(visit);
        const QByteArray stored = server.storedPage(keys);
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        RecordTreeItem *patient = s.openPatient(1, 1001);
        RecordTreeItem *p = s.page(patient, visit, 2);
        QVERIFY(p);
        QCOMPARE(RecordTree::getNodeStatus(p), nodeStatus);
        const int visitStatus = RecordTree::getNodeStatus(p->parent());

        auto clear = qScopeGuard([this] { server.clearFaults(); });
        QVERIFY(server.faultAnswer(
            QStringLiteral("getrecord"), otherLine, QStringLiteral("id=1001;visit=%1;plate=2").arg(visit)));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        s.tree->slotAboutToChange(p);
        QCOMPARE(f.openPage(), p);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(!f.keepLevel && !f.saveToTarget);
        QCOMPARE(f.saveLvl->text(), QStringLiteral("Save"));
        QCOMPARE(RecordTree::getNodeStatus(p), nodeStatus);
        QCOMPARE(RecordTree::getNodeStatus(p->parent()), visitStatus);

        QVERIFY(server.clearFaults());
        QVERIFY(s.openPage(1, 1001, 1, 3));
        ModalSeam::noteShown(QString(), QString(), QString());
        QCOMPARE(s.openPage(1, 1001, visit, 2), p);
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        QCOMPARE(RecordTree::getNodeStatus(p), nodeStatus);
        QCOMPARE(RecordTree::getNodeStatus(p->parent()), visitStatus);
        QVERIFY(p->getRecord() && p->getRecord()->fitsItsPlate());
        QCOMPARE(p->getRecord()->getPatientID(), 1001);
        QCOMPARE(p->getRecord()->getField(7), visitDate);
        QCOMPARE(server.storedPage(keys), stored);
    }

    // Pages opened one after another on one Data page: a page of the plate
    // shown before (another patient's), then of another plate, then back.
    // Each shows what it shows when opened first: its own values, colours
    // and editor states, none left from the page before, and the screen
    // holds what the window draws afresh.
    void pagesOneAfterAnotherShowOnlyTheirOwn()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        struct Shown
        {
            QStringList fields;
            QString saved;
        };
        const auto shown = [&s] {
            Shown out;
            DataWidget *c = s.canvas();
            for (int i = 0; c && i < c->fieldCount(); ++i) {
                FieldWidget *w = c->getFieldWidget(i);
                QWidget *e = w->widget();
                out.fields << QStringLiteral("%1=%2 colour %3 mode %4 enabled %5 shown %6")
                                  .arg(w->field->getName(), w->fieldValueToSave())
                                  .arg(int(w->getFieldColor()))
                                  .arg(int(w->getFieldMode()))
                                  .arg(w->isFieldEnabled())
                                  .arg(e && e->isVisibleTo(c));
            }
            out.saved = s.form->formatMesg->text() + QLatin1Char('|') + s.form->saveLvl->text();
            return out;
        };

        QVERIFY(s.openPage(1, 1003, 1, 2));
        QVERIFY(screenIsDrawn(s.form.get()));
        const Shown other = shown();
        QVERIFY(s.openPage(1, 1001, 1, 2));
        QVERIFY(screenIsDrawn(s.form.get()));
        const Shown queried = shown();
        // The pages differ in all five values (the weight's query colour
        // among them), not in their keys.
        QCOMPARE(queried.fields.size(), other.fields.size());
        int differing = 0;
        for (int i = 0; i < other.fields.size(); ++i)
            differing += queried.fields.at(i) != other.fields.at(i) ? 1 : 0;
        QVERIFY(differing >= 5);

        QVERIFY(s.openPage(1, 1001, 1, 3));
        QVERIFY(screenIsDrawn(s.form.get()));
        QVERIFY(s.openPage(1, 1003, 1, 2));
        QVERIFY(screenIsDrawn(s.form.get()));
        QCOMPARE(shown().fields, other.fields);
        QCOMPARE(shown().saved, other.saved);
        QVERIFY(s.openPage(1, 1001, 1, 2));
        QVERIFY(screenIsDrawn(s.form.get()));
        QCOMPARE(shown().fields, queried.fields);
        QCOMPARE(shown().saved, queried.saved);
    }

    // Pages of one plate opened one after another on the same canvas by a
    // site user who may change patient 1001's vital signs but only view
    // 1002's (stored at a level above the user's), and who may not see the
    // masked weight: every editor takes each page's rights and values as a
    // first open gives them, whatever the page before left. The two pages
    // hold the same values, so most editors keep their text: they still
    // stand as a fresh value leaves them (the cursor at the start, nothing to
    // undo), also after the user typed in one and put its text back.
    void editorsTakeEachPagesRightsAndValues()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port(), QByteArray(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        s.task->workMode = EDC_WORK_MODIFY;
        s.task->signLevel = 2;
        s.task->signLevelChosen = true;
        const auto states = [&s] {
            QStringList out;
            DataWidget *c = s.canvas();
            for (int i = 0; c && i < c->fieldCount(); ++i) {
                FieldWidget *w = c->getFieldWidget(i);
                QString line;
                if (VXlineWidget *e = w->line_widget)
                    line = QStringLiteral(" text %1 read-only %2 cursor %3 undo %4")
                               .arg(e->text())
                               .arg(e->isReadOnly())
                               .arg(e->cursorPosition())
                               .arg(e->isUndoAvailable());
                out << QStringLiteral("%1=%2 editable %3 view %4 mode %5 colour %6%7")
                           .arg(w->field->getName(), w->fieldValueToSave())
                           .arg(w->isUserEditable())
                           .arg(w->isViewMode(true))
                           .arg(int(w->getEditMode()))
                           .arg(int(w->getFieldColor()))
                           .arg(line);
            }
            return out;
        };
        const auto line = [&s](const QString &name) {
            FieldWidget *w = s.field(name);
            return w ? w->line_widget : nullptr;
        };

        QVERIFY(s.openPage(1, 1001, 1, 2));
        QVERIFY(!s.form->readOnly);
        const QStringList editable = states();
        VXlineWidget *date = line(QStringLiteral("VisitDate"));
        QVERIFY(date);
        QVERIFY2(s.field(QStringLiteral("VisitDate"))->isUserEditable() && !date->isReadOnly(),
            qPrintable(editable.join(QLatin1Char('\n'))));
        // The keys, and the weight the user may not see, stay read-only on
        // a page the user may change.
        for (const QString &name : { QStringLiteral("PatientID"), QStringLiteral("Visit"), QStringLiteral("Weight") }) {
            QVERIFY2(line(name) && line(name)->isReadOnly(), qPrintable(name));
            QVERIFY2(!s.field(name)->isUserEditable(), qPrintable(name));
        }

        QVERIFY(s.openPage(1, 1002, 1, 2));
        QVERIFY(s.form->readOnly);
        const QStringList viewOnly = states();
        for (int i = 0; i < s.canvas()->fieldCount(); ++i) {
            FieldWidget *w = s.canvas()->getFieldWidget(i);
            QVERIFY2(!w->isUserEditable(), qPrintable(viewOnly.at(i)));
            if (w->line_widget)
                QVERIFY2(w->line_widget->isReadOnly(), qPrintable(viewOnly.at(i)));
        }
        QCOMPARE(date->text(), QStringLiteral("05/11/2026"));
        QCOMPARE(date->cursorPosition(), 0);
        QCOMPARE(line(QStringLiteral("PatientID"))->text(), QStringLiteral("01002"));

        QVERIFY(s.openPage(1, 1001, 1, 2));
        QCOMPARE(states(), editable);

        // Typed in and put back: the text is the same, the editor's history
        // is not, and the next page's value is a fresh one all the same.
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Home);
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::keyClicks(date, QStringLiteral("0"));
        QTest::keyClick(date, Qt::Key_Home);
        QCOMPARE(date->text(), QStringLiteral("05/11/2026"));
        QVERIFY(date->isUndoAvailable());
        s.field(QStringLiteral("VisitDate"))->setValueChanged(false);
        s.view()->valueChanged = false;
        s.tree->setFocus();
        QVERIFY(s.openPage(1, 1002, 1, 2));
        QCOMPARE(states(), viewOnly);
        QVERIFY(s.openPage(1, 1001, 1, 2));
        QCOMPARE(states(), editable);
    }

    // The Field menu and the query and reason panels' reply buttons follow
    // the focused field; the next page opened shows them for no field,
    // whatever field of the page before had the focus, as the page shows
    // them when opened again.
    void theNextPageShowsTheFieldMenuForNoField()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        const auto state = [&s, &f] {
            QStringList out;
            for (const QAction *row : s.menu->fieldMenu()->rows)
                out << QString::number(ViewMenuSet::rowEnabled(row));
            QMenu *missing = s.menu->missingSubmenu();
            out << QStringLiteral("missing %1 %2").arg(missing && missing->isEnabled()).arg(f.missingButton()->isEnabled());
            for (DataView *panel : { f.queryPanel(), f.reasonPanel() })
                out << QStringLiteral("reply %1 %2 %3 %4")
                           .arg(panel->replyBtn->isEnabled())
                           .arg(panel->replyBtn->toolTip(), panel->replyBtn->text())
                           .arg(panel->replyBtn->icon().isNull());
            return out;
        };
        QVERIFY(s.openPage(1, 1001, 1, 2));
        // The weight holds a query: its panel shows it, for a reply.
        FieldWidget *queried = nullptr;
        for (int i = 0; !queried && i < s.canvas()->fieldCount(); ++i) {
            FieldWidget *w = s.canvas()->getFieldWidget(i);
            EDC::curr_field_w = w;
            s.view()->slotFieldSelected(w);
            if (f.queryPanel()->entryCount() > 0)
                queried = w;
        }
        QVERIFY(queried);
        const QStringList focused = state();

        RecordTreeItem *next = s.openPage(1, 1003, 1, 2);
        QVERIFY(next);
        const QStringList shown = state();
        QVERIFY(shown != focused);
        f.slotPlateSelected(next, false);
        QCOMPARE(state(), shown);
    }

    // The stored stamp "monitor 26/11/02 10:00:00" of 1001's baseline vital
    // signs reads as the user and the save time in local time, never as the
    // two-digit stored form (which reads as 26 November 2002).
    void theLastSaveLineShowsTheSaveTimeAsLocalTime()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        QVERIFY(s.openPage(1, 1001, 1, 2));
        const QDateTime saved
            = QDateTime(QDate(2026, 11, 2), QTime(10, 0)).addSecs(s.study->dateTime.getTimeDiff());
        QCOMPARE(s.form->formatMesg->text(),
            QStringLiteral("Last Save: monitor ") + QLocale::system().toString(saved.date(), QLocale::LongFormat)
                + QLatin1Char(' ') + saved.time().toString(QStringLiteral("HH:mm:ss")));
        // Cut beside a long status message, the line stays readable whole.
        QCOMPARE(s.form->formatMesg->toolTip(), s.form->formatMesg->text());
    }

    // A lost page's reason panel names the reason, or its code when it has
    // no label, and shows the details as they were written.
    void lostPageReason_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("labelled reason")
            << "3/3002/2/12"
            << QStringLiteral("Lost: %1\nDetails: Medication page not returned")
                   .arg(QCoreApplication::translate("QCoreApplication", LOST_Reason_LABEL[1]));
        QTest::newRow("code above 10, details with markup")
            << "3/3003/2/12" << QStringLiteral("Lost: code 12\nDetails: Sent <b>twice</b>");
    }

    void lostPageReason()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        const QStringList k = keys.split(QLatin1Char('/'));
        QVERIFY(s.openPage(k.at(0).toInt(), k.at(1).toLongLong(), k.at(2).toInt(), k.at(3).toInt()));
        QVERIFY(s.form->lostBtn->isVisibleTo(s.form.get()));
        QCOMPARE(s.form->rsnView->browser->toPlainText(), text);
    }

    // The working site is the tree's open site, none while no site is open.
    void workingSiteIsTheTreesOpenSite()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        QCOMPARE(s.form->workingSite(), -1);
        QVERIFY(s.openPatient(2, 2001));
        QCOMPARE(s.form->workingSite(), 2);
        s.tree->collapseItem(s.site(2));
        QCOMPARE(s.form->workingSite(), -1);
    }

    // Lock modes that lock nothing (0 and 4) drop the page's changed state;
    // the others keep it. Every change is passed on and clears the status.
    void lockModeChange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("stillChanged");
        QTest::newRow("view") << 0 << false;
        QTest::newRow("patient") << 1 << true;
        QTest::newRow("page") << 3 << true;
        QTest::newRow("four, locking nothing") << 4 << false;
    }

    void lockModeChange()
    {
        QFETCH(int, mode);
        QFETCH(bool, stillChanged);
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        QVERIFY(s.openPage(1, 1001, 1, 2));
        QVERIFY(s.setValue(QStringLiteral("Pain"), QStringLiteral("40")));
        s.tree->setValueChanged(true);
        f.statusMesg->setText(QStringLiteral("old"));
        QSignalSpy passed(&f, &DataForm::LockModeChanged);
        emit s.tree->LockModeChanged(EDC_Lock(mode));
        QCOMPARE(passed.count(), 1);
        QCOMPARE(passed.at(0).at(0).value<EDC_Lock>(), EDC_Lock(mode));
        QCOMPARE(f.lockMode, EDC_Lock(mode));
        QCOMPARE(s.view()->isValueChanged(), stillChanged);
        QCOMPARE(s.tree->isValueChanged(), stillChanged);
        QCOMPARE(f.statusMesg->text(), mode == 0 ? QStringLiteral("view mode") : QString());
    }

    // The help line of the focused Pending or Incomplete button names the
    // page's problems it has, in order; Final has none.
    void saveButtonHelpLine_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("help");
        QTest::newRow("pending") << "pending" << "2 illegal values, 1 unresolved queries";
        QTest::newRow("incomplete") << "incomplete" << "2 illegal values, 1 unresolved queries";
        QTest::newRow("final") << "final" << QString();
    }

    void saveButtonHelpLine()
    {
        QFETCH(QString, button);
        QFETCH(QString, help);
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        QVERIFY(s.openPage(1, 1001, 1, 2));
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.illegalCount = 2;
        f.requiredCount = 0;
        f.queryCount = 1;
        f.rejectedCount = 0;
        QPushButton *b = button == QLatin1String("pending") ? f.pendingBtn
            : button == QLatin1String("incomplete")         ? f.incompleteBtn
                                                            : f.finalBtn;
        b->setEnabled(true);
        b->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(b->hasFocus(), 2000);
        f.drawSaveButtonIcon();
        QCOMPARE(f.helpMesg->text(), help);
        // Only the focused button shows what saving with it would make.
        for (QPushButton *other : { f.finalBtn, f.pendingBtn, f.incompleteBtn })
            if (other != b)
                QVERIFY(other->icon().isNull());
    }

    // Binding the next study gives up the dialogs made for the one before,
    // and the entry code is handed the new ones.
    void theDialogsOfTheStudyBeforeAreReleased()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        QPointer<QcForm> qc = f.queryDialog();
        QPointer<ApproveForm> approve = f.approvePanel();
        QPointer<ReviewForm> review = f.reviewWindow();
        QPointer<ReasonForm> reason = f.reasonDialog();
        QPointer<DdeForm> dde = f.ddeDialog();
        QVERIFY(qc && approve && review && reason && dde);
        QCOMPARE(EDC::getReasonDialog(), reason.data());

        f.setStudy(s.study.get(), 0, s.task.get(), s.trigger.get(), QString());
        QVERIFY(!qc && !approve && !review && !reason && !dde);
        QVERIFY(f.queryDialog() && f.approvePanel() && f.reviewWindow() && f.reasonDialog() && f.ddeDialog());
        QCOMPARE(EDC::getReasonDialog(), f.reasonDialog());
        QCOMPARE(EDC::getDdeDialog(), f.ddeDialog());
        QVERIFY(s.openPage(1, 1001, 1, 2));
    }
};

OST_TEST(DataFormOpenTest)
#include "tst_dataformopen.moc"
