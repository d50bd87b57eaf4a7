#include "FaxSteps.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "dataview/SaveForm.h"
#include "dataview/canvas/CrfView.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcTrigger.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxSelect.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "login/gui/InputForm.h"
#include "media/gui/MediaStack.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {

FieldWidget *fieldOf(FaxView *view, const QString &alias)
{
    return fieldOf(view ? view->getDataWidget() : nullptr, alias);
}

using faxsteps::recordField;

QRect rowRect(FaxTree *tree, FaxTreeItem *item)
{
    return tree->visualItemRect(item);
}

// The boxes of the vital signs page (plate 2): the weight is masked, the
// systolic pressure hidden, the visit date shown to everyone.
const QRect weightBox(380, 380, 70, 32);
const QRect systolicBox(380, 450, 60, 32);
const QRect visitDateBox(380, 310, 130, 32);

// How many light pixels lie inside the box (3 pixels in from its edge): none
// while a black value written there shows, many once it is covered.
int lightPixels(const QImage &shown, const QRect &box)
{
    int light = 0;
    for (int y = box.top() + 3; y < box.bottom() - 2; ++y)
        for (int x = box.left() + 3; x < box.right() - 2; ++x)
            light += qGray(shown.pixel(x, y)) > 128;
    return light;
}

} // namespace

// The Faxes tab as the user reaches it: sign in through the login window of
// the real main window, choose study 254, go to the Faxes tab and take the
// new pages the selection offers, then work on the pages of the list.
class FaxRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

    // The Faxes tab with both faxes of the new queue taken in one set.
    static FaxForm *openFaxes(DEdid &w) { return faxesWithNewPages(w, 2); }

    // The dialogs shown meanwhile that no answer was queued for, closed as
    // a user would close them: "title: text" each.
    QStringList closedDialogs;
    QTimer dialogCloser;

    static FaxTreeItem *row(FaxTree *tree, const QString &name)
    {
        for (int i = 0; i < tree->faxCount(); ++i)
            if (FaxTree::getFaxName(tree->faxItem(i)) == name)
                return tree->faxItem(i);
        return nullptr;
    }

    // The monitor signed in through the login window, on the Faxes tab with
    // the new pages taken, the main window active; null when a step did not
    // come.
    FaxForm *monitorsFaxes(DEdid &w)
    {
        if (!signInMainWindow(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")))
            return nullptr;
        FaxForm *form = openFaxes(w);
        return form && QTest::qWaitForWindowActive(&w) ? form : nullptr;
    }

    // Clicks the list's row of the page and waits until it is the page
    // worked on; null when the list has no such row or it did not open.
    static FaxTreeItem *clickRow(FaxTree *tree, const QString &name)
    {
        FaxTreeItem *item = row(tree, name);
        if (!item)
            return nullptr;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowRect(tree, item).center());
        return QTest::qWaitFor([&] { return tree->getWorkingItem() == item; }, OST_WAIT_MS) ? item : nullptr;
    }

private slots:
    void initTestCase()
    {
        MainWindowRoadTest::initTestCase();
        // Page 2612/0016001 as received: a white page on which the values of
        // the visit date, the masked weight and the hidden systolic pressure
        // are black boxes.
        QImage page(QSize(850, 1100), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter paint(&page);
        for (const QRect &box : { weightBox, systolicBox, visitDateBox })
            paint.fillRect(box, Qt::black);
        paint.end();
        QVERIFY(page.save(server.dataDir() + QStringLiteral("/studies/254/images/2612_0016001.png")));
    }

    void init()
    {
        closedDialogs.clear();
        dialogCloser.setInterval(50);
        connect(&dialogCloser, &QTimer::timeout, this, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                QStringList texts;
                for (const QLabel *l : modal->findChildren<QLabel *>())
                    if (!l->text().isEmpty())
                        texts << l->text();
                closedDialogs << modal->windowTitle() + QStringLiteral(": ") + texts.join(QLatin1Char(' '));
                if (auto *d = qobject_cast<QDialog *>(modal))
                    d->reject();
                else
                    modal->close();
            }
        });
        dialogCloser.start();
    }

    void cleanup()
    {
        dialogCloser.stop();
        dialogCloser.disconnect();
        ModalSeam::clear();
    }

    // A ticked box and a patient id typed over without Tab: the click on
    // another row of the list asks first, and cancelling keeps both on the
    // open page. The retyped id turns the save buttons off while it is
    // typed; the page's changes still count.
    void anotherRowAsksBeforeTypedKeysAndChangesGo()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        FaxForm *form = monitorsFaxes(w);
        QVERIFY(form);
        FaxTree *tree = form->faxTree;
        FaxTreeItem *page = clickRow(tree, QStringLiteral("2612/0016001"));
        QVERIFY(page);
        FaxTreeItem *other = nullptr;
        for (int i = 0; i < tree->faxCount() && !other; ++i)
            if (tree->faxItem(i) != page)
                other = tree->faxItem(i);
        QVERIFY(other);

        FieldWidget *smoker = fieldOf(form->faxView, QStringLiteral("Smoker"));
        QVERIFY(smoker && smoker->check_widget);
        QTest::mouseClick(smoker->check_widget, Qt::LeftButton);
        QTRY_VERIFY(smoker->check_widget->isChecked());
        QVERIFY(form->finalBtn->isEnabled());

        FieldWidget *id = recordField(form->faxView, 6);
        QVERIFY(id && id->line_widget);
        QTest::mouseClick(id->line_widget, Qt::LeftButton);
        QTRY_COMPARE(EDC::currentField(), id);
        id->line_widget->selectAll();
        QTest::keyClicks(id->line_widget, QStringLiteral("2002"));
        QCOMPARE(id->line_widget->text(), QStringLiteral("2002"));

        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowRect(tree, other).center());
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("SaveForm"));
        QCOMPARE(tree->getWorkingItem(), page);
        QVERIFY(smoker->check_widget->isChecked());
        QCOMPARE(id->line_widget->text(), QStringLiteral("2002"));
        QVERIFY(server.storedPage("id=2001&visit=1&plate=2").isEmpty());
    }

    // The monitor, who may see blinded values, reads the fax's own ink for
    // them on the page image beside the page once the page is locked for
    // entry, as the page's fields then show them; before that both keep
    // them covered.
    void theBlindedRightReadsTheFaxsInk()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        FaxForm *form = monitorsFaxes(w);
        QVERIFY(form);
        FaxTree *tree = form->faxTree;
        FaxTreeItem *page = clickRow(tree, QStringLiteral("2612/0016001"));
        QVERIFY(page);
        if (!form->imgBtn->isChecked())
            form->imgBtn->click();
        QVERIFY(!form->crfFm->isHidden());
        DataWidget *image = form->mediaStack->crfView()->getCanvas();
        QImage shown;
        auto drawn = [&] {
            shown = image->grab().toImage();
            return shown.width() > visitDateBox.right() && shown.height() > systolicBox.bottom()
                && lightPixels(shown, visitDateBox) == 0;
        };
        QVERIFY(QTest::qWaitFor(
            [&] { return drawn() && lightPixels(shown, weightBox) > 0 && lightPixels(shown, systolicBox) > 0; },
            30000));

        // The first data field locks the page's keys.
        FieldWidget *visitDate = fieldOf(form->faxView, QStringLiteral("VisitDate"));
        QVERIFY(visitDate && visitDate->line_widget);
        QTest::mouseClick(visitDate->line_widget, Qt::LeftButton);
        QTRY_VERIFY(tree->isLocked(2001, 1, 2));
        QVERIFY(QTest::qWaitFor(
            [&] { return drawn() && lightPixels(shown, weightBox) == 0 && lightPixels(shown, systolicBox) == 0; },
            10000));
        FieldWidget *weight = fieldOf(form->faxView, QStringLiteral("Weight"));
        QVERIFY(weight && weight->line_widget);
        QCOMPARE(weight->line_widget->text(), QStringLiteral("068.0"));
    }

    // A page an edit check asks to change from the Faxes tab is saved at the
    // level the Data page saves it at: the level asked for brought within
    // the user's sign-off levels (the monitor's 1 to 7), the record, its
    // queries and reasons alike, and the server takes it. The queue itself
    // only takes levels the user may create or modify at, which for the
    // demo's users are all sign-off levels but the monitor's 0 on a page
    // that exists; the entry is made here as the queue would hold it.
    void aTriggeredPageSavesAtTheUsersSignOffLevel()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        FaxForm *form = monitorsFaxes(w);
        QVERIFY(form);
        // Patient 2001's Week 2 vital signs, not yet entered, asked pending
        // at level 0.
        TrigData entry(2001, 2, 2, 3, 0, QString(), 1);
        FaxTreeItem *item = form->faxTree->openTriggerPlate(2001, 2, 2);
        QVERIFY(item);
        QByteArray lines;
        QVERIFY(form->faxView->runTrigger(item, &entry, lines));
        QVERIFY2(lines.startsWith("d|3|1|"), lines.constData());
        QVERIFY(w.ecTrigger);
        QVERIFY(form->faxTree->lock(2001, 2, 2));
        QVERIFY2(w.ecTrigger->saveTrigData(&entry, QString::fromUtf8(lines)), qPrintable(w.ecTrigger->errorText));
        form->faxTree->unlock(2001, 2, 2);
        const QByteArray stored = server.storedPage("id=2001&visit=2&plate=2");
        QVERIFY2(stored.startsWith("d|3|1|"), stored.constData());
        delete form->faxTree->takeTopLevelItem(form->faxTree->indexOfTopLevelItem(item));
    }

    // Keys typed with the vital signs page's auto-advance are checked as
    // the key dialog checks them before anything is locked: a visit outside
    // the visit field's legal values sends no lock and says why; the right
    // visit then locks and fetches the page's keys.
    void autoAdvancedKeysAreCheckedBeforeTheLock()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        FaxForm *form = monitorsFaxes(w);
        QVERIFY(form);
        FaxTree *tree = form->faxTree;
        FaxTreeItem *page = clickRow(tree, QStringLiteral("2612/0016001"));
        QVERIFY(page);
        // The page's own entry check turns auto-advance on.
        QVERIFY(EDC::autoAdvanceField());
        FieldWidget *visit = recordField(form->faxView, 5);
        FieldWidget *id = recordField(form->faxView, 6);
        FieldWidget *visitDate = fieldOf(form->faxView, QStringLiteral("VisitDate"));
        QVERIFY(visit && visit->line_widget && id && id->line_widget && visitDate);

        auto typeKeys = [&](const QString &visitText, const QString &idText) {
            QTest::mouseClick(visit->line_widget, Qt::LeftButton);
            QTRY_COMPARE(EDC::currentField(), visit);
            visit->line_widget->selectAll();
            QTest::keyClicks(visit->line_widget, visitText);
            // Full, the visit moves on to the patient id, and that on to the
            // visit date.
            QTRY_COMPARE(EDC::currentField(), id);
            id->line_widget->selectAll();
            QTest::keyClicks(id->line_widget, idText);
            QTRY_COMPARE(EDC::currentField(), visitDate);
        };
        server.clearLog();
        typeKeys(QStringLiteral("200"), QStringLiteral("00002"));
        QVERIFY2(form->statusMesg->toolTip().contains(QStringLiteral("The specified assessment is an illegal value.")),
            qPrintable(form->statusMesg->toolTip()));
        QByteArray log = server.requestLog();
        QVERIFY2(!log.contains("cmd=lock") && !log.contains("cmd=getrecord"), log.constData());
        QVERIFY(!form->finalBtn->isEnabled());

        typeKeys(QStringLiteral("002"), QStringLiteral("02001"));
        log = server.requestLog();
        QVERIFY2(log.contains("cmd=lock&id=2001&visit=2&plate=2"), log.constData());
        QVERIFY2(!log.contains("id=2&visit=200"), log.constData());
    }

    // Keys whose check failed leave the page without its lock: Final then
    // refuses, and says why, with nothing sent.
    void aSaveWithoutThePageLockSaysWhy()
    {
        ost::VxHttpClient other(server.port());
        QVERIFY(other.openStudy());
        QCOMPARE(other.get("/DEdid?cmd=lock&id=2002&visit=1&plate=2").status, 200);

        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        FaxForm *form = monitorsFaxes(w);
        QVERIFY(form);
        FaxTree *tree = form->faxTree;
        FaxTreeItem *page = clickRow(tree, QStringLiteral("2612/0016001"));
        QVERIFY(page);

        FieldWidget *id = recordField(form->faxView, 6);
        QVERIFY(id && id->line_widget);
        QTest::mouseClick(id->line_widget, Qt::LeftButton);
        QTRY_COMPARE(EDC::currentField(), id);
        id->line_widget->selectAll();
        QTest::keyClicks(id->line_widget, QStringLiteral("2002"));
        QTest::keyClick(id->line_widget, Qt::Key_Tab);
        QTRY_COMPARE(form->statusMesg->toolTip(), QStringLiteral("This key is locked by another user"));
        QVERIFY(!form->finalBtn->isEnabled());
        // The save buttons are off, so the save is asked as they ask it.
        form->slotSaveFinal();
        QTRY_VERIFY(!closedDialogs.isEmpty());
        const QString shown = closedDialogs.join(QLatin1Char('\n'));
        QVERIFY2(shown.contains(QStringLiteral("Ostrella - Save Error: "))
                && shown.contains(QStringLiteral("This page is not locked for you at patient 2002, visit 1, plate 2.")),
            qPrintable(shown));
        QVERIFY(server.storedPage("id=2002&visit=1&plate=2").isEmpty());
        QVERIFY(server.storedPage("id=2001&visit=1&plate=2").isEmpty());
    }

    // Saves the list's page 2612/0016001, so it runs last.
    // Final chosen in the question a click on another row asks saves the
    // page after one password prompt, and the row clicked then opens.
    void finalFromTheQuestionAsksOnceAndOpensTheRow()
    {
        // The monitor's saves need the password.
        const QString permsFile = server.dataDir() + QStringLiteral("/studies/254/perms/monitor.xml");
        QFile file(permsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray demo = file.readAll();
        file.close();
        struct Restore
        {
            QString path;
            QByteArray text;
            ~Restore()
            {
                QFile f(path);
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(text);
            }
        } restore { permsFile, demo };
        QByteArray perms = demo;
        perms.replace("<DATA>1,2,3,4</DATA>", "<DATA>1,2,3,4,5</DATA>");
        QVERIFY(perms != demo);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(perms);
        file.close();

        // The question and the prompt are answered here, nothing else.
        dialogCloser.stop();
        // Each password prompt is answered as the monitor answers it.
        int prompts = 0;
        QTimer answer;
        answer.setInterval(5);
        connect(&answer, &QTimer::timeout, this, [&prompts] {
            auto *prompt = qobject_cast<InputForm *>(QApplication::activeModalWidget());
            if (!prompt || !prompt->isVisible())
                return;
            ++prompts;
            if (prompt->nameVal->isVisible())
                prompt->nameVal->setText(QStringLiteral("monitor"));
            prompt->inputVal->setText(QStringLiteral("Monitor254!"));
            prompt->okBtn->click();
        });
        answer.start();

        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        FaxForm *form = monitorsFaxes(w);
        QVERIFY(form);
        FaxTree *tree = form->faxTree;
        FaxTreeItem *other = row(tree, QStringLiteral("2612/0015001"));
        QVERIFY(other);
        FaxTreeItem *page = clickRow(tree, QStringLiteral("2612/0016001"));
        QVERIFY(page);
        FieldWidget *weight = fieldOf(form->faxView, QStringLiteral("Weight"));
        QVERIFY(weight && weight->line_widget);
        QTest::mouseClick(weight->line_widget, Qt::LeftButton);
        QTRY_COMPARE(EDC::currentField(), weight);
        weight->line_widget->selectAll();
        QTest::keyClicks(weight->line_widget, QStringLiteral("070.0"));
        QTRY_VERIFY(form->finalBtn->isEnabled());

        server.clearLog();
        bool asked = false;
        whenModal<SaveForm>([&asked](SaveForm *question) {
            asked = true;
            question->finalBtn->click();
        });
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowRect(tree, other).center());
        QVERIFY(asked);
        const QByteArray log = server.requestLog();
        QCOMPARE(prompts, 1);
        QCOMPARE(int(log.count("cmd=putrecord&id=2001&visit=1&plate=2")), 1);
        QVERIFY(server.storedPage("id=2001&visit=1&plate=2").startsWith("d|1|"));
        // The row clicked opens: its enrolment page is drawn.
        QTRY_COMPARE(tree->getWorkingItem(), other);
        DataWidget *shown = form->faxView->getDataWidget();
        QVERIFY(shown && shown->isVisible() && shown->getPlate());
        QCOMPARE(int(shown->getPlate()->getNumber()), 1);
    }
};
OST_TEST(FaxRoadTest)

#include "tst_faxroad.moc"
