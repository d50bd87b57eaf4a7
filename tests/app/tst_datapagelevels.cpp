// The levels and stamps the Data page saves with, through the real main
// window against the stand-in server: signed in through the login window,
// study 254 opened by the main window's own steps, pages opened from the
// record tree, and what each save wrote read back from the server.

#include "AttachSteps.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "login/gui/InputForm.h"
#include "media/gui/MediaForm.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/gui/AllSelect.h"
#include "util/gui/FileDialogs.h"
#include "widgets/DataView.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>

using namespace attachsteps;

namespace {

// The panel's row of the field at the record position; -1 when not listed.
int panelRow(ApproveForm *panel, int position)
{
    const QList<Field *> &fields = panel->listedFields();
    for (int i = 0; i < fields.size(); ++i)
        if (int(fields.at(i)->getNumber(true)) == position)
            return i;
    return -1;
}

// The server's line of the kind for a page: the record line ('d') or the
// query of a field ('q', its position in the query line's field 8).
QByteArray storedLine(const ost::VxServerProcess &server, const QByteArray &keys, char kind, int field = -1)
{
    for (const QByteArray &line : server.storedPage(keys).split('\n')) {
        if (line.size() < 2 || line.at(0) != kind || line.at(1) != '|')
            continue;
        if (field < 0 || line.split('|').value(8).toInt() == field)
            return line.trimmed();
    }
    return QByteArray();
}

// The modification stamp of a record or query line: its last field.
QString lastStamp(const QByteArray &line)
{
    QList<QByteArray> f = line.split('|');
    while (!f.isEmpty() && f.last().isEmpty())
        f.removeLast();
    return f.isEmpty() ? QString() : QString::fromUtf8(f.last());
}

} // namespace

// The level the page saves at after a change of mode and level that keeps
// the page's changes reaches what saves for the page besides the page
// itself: a document attached then goes in at the new level.
class PageSaveLevelTest : public MainWindowRoadTest
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void anAttachmentAfterAModeChangeTakesTheNewLevel()
    {
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(*w, 2));
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        chooseModeLevel(menu, EDC_WORK_VALIDATE, 2);

        // Patient 1001's vital signs, incomplete at level 1: a value typed
        // over, then the level raised to 3 with the change kept.
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        FieldWidget *date = fieldOf(form, QStringLiteral("VisitDate"));
        QVERIFY(date && date->line_widget);
        date->line_widget->setFocus();
        date->line_widget->selectAll();
        QTest::keyClicks(date->line_widget, QStringLiteral("06/11/2026"));
        QVERIFY(form->recordTree()->isValueChanged());
        chooseModeLevel(menu, EDC_WORK_VALIDATE, 3);
        QVERIFY(form->recordTree()->isValueChanged());
        QCOMPARE(date->line_widget->text(), QStringLiteral("06/11/2026"));

        QVERIFY(attachPicture(menu, home.filePath(QStringLiteral("scan.png"))));
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|2|3|"), stored.constData());
    }

    // A document attached to a page whose typed value is not saved yet: the
    // server stores the page with the document, not the value, so the
    // status line says no save of that time. With nothing typed the line
    // shows the attach as the page's last save, the one the server holds,
    // whatever the client's clock reads.
    void anAttachSaysNoSaveOfATypedValue_data()
    {
        QTest::addColumn<int>("plate");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("typed");
        QTest::newRow("a value typed") << 3 << QStringLiteral("AETerm") << QStringLiteral("Migraine");
        QTest::newRow("nothing typed") << 2 << QStringLiteral("Weight") << QString();
    }

    void anAttachSaysNoSaveOfATypedValue()
    {
        QFETCH(int, plate);
        QFETCH(QString, alias);
        QFETCH(QString, typed);
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(*w, 2));
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        const QByteArray keys = "id=1001&visit=1&plate=" + QByteArray::number(plate);
        QVERIFY(openFromTree(form, 1, 1001, 1, plate));
        if (!typed.isEmpty()) {
            QVERIFY(typeInto(form, alias, typed));
            QVERIFY(form->recordTree()->isValueChanged());
        }
        const QString shown = form->formatMesg->text();
        const QString storedBefore = lastStamp(storedLine(server, keys, 'd'));
        const QString valueBefore = fieldOf(form, alias)->line_widget->text();

        VXdateTime::setClockForTests(QDateTime(QDate(2026, 5, 1), QTime(12, 0, 0)));
        const auto clock = qScopeGuard([] { VXdateTime::setClockForTests(QDateTime()); });
        QVERIFY(attachPicture(menu, home.filePath(QStringLiteral("event.png"))));
        const QByteArray attached = storedLine(server, keys, 'd');
        QVERIFY2(typed.isEmpty()
                || (lastStamp(attached) != storedBefore && !attached.contains(QByteArray("|" + typed.toUtf8() + "|"))),
            attached.constData());
        QCOMPARE(fieldOf(form, alias)->line_widget->text(), valueBefore);
        const QString expected = typed.isEmpty() ? QStringLiteral("Last Save: ")
                + EDC::currentStudy()->toLocalString(lastStamp(attached), VXdateTime::DT_UserStamp)
                                                 : shown;
        QVERIFY2(form->formatMesg->text() == expected, qPrintable(form->formatMesg->text() + " / " + expected));
    }

    // A document attached to a page the server does not hold yet: the
    // server stores the page with the document alone, and the open page
    // keeps every value typed on it, entered or still in its field, which
    // the next save, final or pending, stores with the document as the
    // page the server then holds, once (saved as a page never stored, a
    // pending save wrote nothing, as the user may not create the page at
    // level 0).
    void anAttachToANewPageKeepsWhatWasTyped_data()
    {
        QTest::addColumn<int>("visit");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("saved final") << 1 << false << QByteArray("d|1|1|");
        QTest::newRow("saved pending") << 2 << true << QByteArray("d|3|1|");
    }

    void anAttachToANewPageKeepsWhatWasTyped()
    {
        QFETCH(int, visit);
        QFETCH(bool, pending);
        QFETCH(QByteArray, status);
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(*w, 2));
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        const QByteArray keys = "id=1002&visit=" + QByteArray::number(visit) + "&plate=2";
        RecordTreeItem *page = openFromTree(form, 1, 1002, visit, 2);
        QVERIFY(page && page->getRecord() && page->getRecord()->isNew);
        QVERIFY(typeInto(form, QStringLiteral("VisitDate"), QStringLiteral("12/11/2026")));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("80")));
        QVERIFY(typeInto(form, QStringLiteral("SystolicBP"), QStringLiteral("120")));

        QVERIFY(attachPicture(menu, home.filePath(QStringLiteral("vitals.png"))));
        const QByteArray attached = storedLine(server, keys, 'd');
        const QByteArray image = attached.split('|').value(3);
        QVERIFY2(!image.isEmpty() && !attached.contains("|12/11/2026|"), attached.constData());
        QCOMPARE(fieldOf(form, QStringLiteral("VisitDate"))->line_widget->text(), QStringLiteral("12/11/2026"));
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("080.0"));
        QCOMPARE(fieldOf(form, QStringLiteral("SystolicBP"))->line_widget->text(), QStringLiteral("120"));
        QVERIFY(form->recordTree()->isValueChanged());

        if (pending)
            form->slotSavePending();
        else
            form->slotSaveFinal();
        const QByteArray held = server.storedPage(keys);
        QCOMPARE(int(held.count("d|")), 1);
        const QByteArray saved = storedLine(server, keys, 'd');
        QVERIFY2(
            saved.startsWith(status) && saved.contains("|12/11/2026|080.0|120|") && saved.split('|').value(3) == image,
            saved.constData());
        QVERIFY2(!form->recordTree()->isValueChanged(), qPrintable(form->formatMesg->text()));
    }
};
OST_TEST(PageSaveLevelTest)

// What the Data page shows after the approve panel saved its lines: the
// stamps the server holds, and no unsaved change left behind.
class ApprovePanelSaveRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

    // Signs the monitor in, opens the page from the record tree, opens the
    // review panel on the field at the position and types the note's end
    // into the panel as a user types, its window active; null when a step
    // failed (the reason in why).
    ApproveForm *typeNote(DEdid &w, int visit, int plate, int position, const QString &text, QString *why)
    {
        if (!signInMainWindow(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
            || !showView(w, 2)) {
            *why = QStringLiteral("the Data view did not open");
            return nullptr;
        }
        auto *form = static_cast<DataForm *>(w.tabForm->widgetAt(2));
        if (!openFromTree(form, 1, 1001, visit, plate)) {
            *why = QStringLiteral("the page did not open");
            return nullptr;
        }
        static_cast<DataMenu *>(w.edcMenu->menuSet(2))->slotFieldReview();
        ApproveForm *panel = form->approvePanel();
        const int row = panelRow(panel, position);
        if (!QTest::qWaitFor([panel] { return panel->isVisible(); }, OST_WAIT_MS) || row < 0) {
            *why = QStringLiteral("the panel does not list the field");
            return nullptr;
        }
        panel->selectFieldItem(row);
        panel->activateWindow();
        QApplication::setActiveWindow(panel);
        if (!panel->shownQuery() || !QTest::qWaitForWindowActive(panel)) {
            *why = QStringLiteral("no query shown in an active panel");
            return nullptr;
        }
        panel->noteVal->setFocus();
        if (!QTest::qWaitFor([panel] { return panel->noteVal->hasFocus(); }, OST_WAIT_MS)) {
            *why = QStringLiteral("the note took no focus");
            return nullptr;
        }
        panel->noteVal->moveCursor(QTextCursor::End);
        QTest::keyClicks(panel->noteVal, text);
        return panel;
    }

private slots:
    // Patient 1001's enrolment, final, holds an outstanding query on its
    // initials: the panel saves a new note on it, which makes the page
    // incomplete.
    void aPanelSaveShowsTheServersStamps()
    {
        const QByteArray keys = "id=1001&visit=0&plate=1";
        QVERIFY(storedLine(server, keys, 'd').startsWith("d|1|"));
        auto w = makeMainWindow();
        QString why;
        ApproveForm *panel = typeNote(*w, 0, 1, 7, QStringLiteral(", log checked"), &why);
        QVERIFY2(panel, qPrintable(why));
        panel->saveBtn->click();

        const QByteArray record = storedLine(server, keys, 'd');
        QVERIFY2(record.startsWith("d|2|"), record.constData());
        const QByteArray query = storedLine(server, keys, 'q', 5);
        QVERIFY2(query.contains("|Internal check, log checked|"), query.constData());
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        QCOMPARE(form->formatMesg->text(),
            QStringLiteral("Last Save: ") + form->study()->toLocalString(lastStamp(record), VXdateTime::DT_UserStamp));
        panel->close();
    }

    // Patient 1001's vital signs, incomplete, hold an outstanding query on
    // the weight: once the panel saved a new note on it, the page's query
    // pane shows the query as stored and leaving the page asks nothing.
    void afterAPanelSaveThePageHoldsNoChange()
    {
        const QByteArray keys = "id=1001&visit=1&plate=2";
        auto w = makeMainWindow();
        QString why;
        ApproveForm *panel = typeNote(*w, 1, 2, 8, QStringLiteral(", weighed again"), &why);
        QVERIFY2(panel, qPrintable(why));
        // The query's own save, which stays on the field.
        panel->qcLvlBtn->click();

        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        const QByteArray query = storedLine(server, keys, 'q', 6);
        QVERIFY2(query.contains(", weighed again|"), query.constData());
        const QString modified
            = form->study()->toLocalString(QString::fromUtf8(query.split('|').value(20)), VXdateTime::DT_UserStamp);
        FieldWidget *weight = fieldOf(form, QStringLiteral("Weight"));
        QVERIFY(weight);
        QTRY_COMPARE(EDC::currentField(), weight);
        QVERIFY2(form->queryPanel()->browser->toPlainText().contains(QStringLiteral("Modified: ") + modified),
            qPrintable(form->queryPanel()->browser->toPlainText() + QStringLiteral(" / ") + modified));
        panel->close();

        // The next page opens without the unsaved-changes question (a
        // question asked takes the queued Cancel and keeps the page).
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        RecordTreeItem *next = openFromTree(form, 1, 1001, 1, 3);
        QVERIFY2(ModalSeam::lastDialog() != QStringLiteral("SaveForm"), qPrintable(ModalSeam::lastText()));
        QVERIFY(next);
    }
};
OST_TEST(ApprovePanelSaveRoadTest)

#include "tst_datapagelevels.moc"
