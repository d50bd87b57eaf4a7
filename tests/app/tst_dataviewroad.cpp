#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/LostVisit.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "net/DB.h"
#include "tasks/gui/DataSelect.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

namespace {

// One click of the wheel downwards at the middle of the widget.
void wheelDown(QWidget *target)
{
    const QPointF at = QPointF(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(
        at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

} // namespace

// The Data view of the real main window against the stand-in server: the
// page opened from the record tree as the user opens it, then the wheel and
// the View menu's own entry at work on it.
class DataViewRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

    // Site 1, the patient's vital signs page of the baseline visit, opened
    // in the Data view.
    // The View menu's row of the menus shown: the one action that carries
    // the shortcut.
    static QAction *shownViewRow(const QString &key)
    {
        QList<QAction *> rows;
        for (QWidget *menu : QApplication::allWidgets())
            for (QAction *a : menu->actions())
                if (a->shortcut() == QKeySequence(key) && !rows.contains(a))
                    rows << a;
        return rows.size() == 1 ? rows.first() : nullptr;
    }

    DataForm *openVitals(DEdid &w, qint64 id)
    {
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        if (!form || !openFromTree(form, 1, id, 1, 2))
            return nullptr;
        ModalSeam::clear();
        return form;
    }

private slots:
    // Only the scroll area with the focus scrolls: the wheel over the page
    // image while the record tree has the focus leaves the image where it
    // is, and scrolls it once the image has the focus.
    void theWheelScrollsOnlyTheFocusedArea()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        w.resize(900, 480);
        DataForm *form = openVitals(w, 1002);
        if (!form)
            QSKIP("the vital signs page did not open (no active window on this platform?)");
        ImgView *image = form->imageView();
        QScrollBar *bar = image->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(0);

        form->recordTree()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form->recordTree());
        for (int i = 0; i < 5; ++i)
            wheelDown(image->viewport());
        QCOMPARE(bar->value(), 0);

        image->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), image);
        wheelDown(image->viewport());
        QVERIFY(bar->value() > 0);
    }

    // Ctrl+D and the View menu's Data entry while the Data view is current
    // leave the field as any other view would, with the field's exit
    // check: a changed blood pressure, whose reason the user declines,
    // keeps the field and the view; given the reason, the field's exit
    // check asks for its query on a pressure below 60, and the query is
    // the page's.
    void askingForTheCurrentDataViewLeavesTheField()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = openVitals(w, 1001);
        if (!form)
            QSKIP("the vital signs page did not open (no active window on this platform?)");
        FieldWidget *pressure = fieldOf(form, QStringLiteral("SystolicBP"));
        QVERIFY(pressure && pressure->line_widget);
        QTest::mouseClick(pressure->line_widget, Qt::LeftButton);
        QTRY_COMPARE(EDC::currentField(), pressure);
        pressure->line_widget->selectAll();
        QTest::keyClicks(pressure->line_widget, QStringLiteral("13"));

        // Ctrl+D typed in the field, as the user asks for the view.
        ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), 0);
        QTest::keyClick(pressure->line_widget, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("ReasonForm"));
        QCOMPARE(w.tabForm->currentIndex(), 2);
        QCOMPARE(EDC::currentField(), pressure);

        // Given the reason, the field is left and its exit check runs.
        ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Accepted);
        QAction *dataRow = shownViewRow(QStringLiteral("Ctrl+D"));
        QVERIFY(dataRow);
        dataRow->trigger();
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("QcForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - vxaddqc: check_sysbp()"));
        QCOMPARE(w.tabForm->currentIndex(), 2);
        QStringList queries;
        QList<QC_record *> all;
        form->openPage()->getRecord()->getAllQCs(all);
        for (const QC_record *q : std::as_const(all))
            if (q->field == pressure->recordPosition())
                queries << q->query;
        QCOMPARE(queries, QStringList { QStringLiteral("The systolic pressure lies outside 60-250 mmHg") });
    }

    // Mark Assessment Lost without the right to mark pages lost opens the
    // dialog all the same, and its summary tells that no page was marked
    // (the dialog marks only the pages the user may mark).
    void markingAVisitLostWithoutTheRightTells()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        if (!form)
            QSKIP("the Data view did not open (no active window on this platform?)");
        RecordTree *tree = form->recordTree();
        RecordTreeItem *visit = tree->findVisit(treePatient(tree, 1, 1002), 1);
        QVERIFY(visit);
        tree->setCurrentItem(visit);

        // The user picks a reason and saves, as in the dialog.
        bool dialogShown = false;
        QTimer saver;
        connect(&saver, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<LostVisit *>(QApplication::activeModalWidget())) {
                dialogShown = true;
                d->whyBox->setCurrentIndex(1);
                d->whyBox->activated(1);
                QTest::mouseClick(d->saveBtn, Qt::LeftButton);
            }
        });
        saver.start(50);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        // The entry's own slot: the demo's menu keeps the entry off for this
        // user, whose right does not cover the visit as a whole.
        tree->slotMarkAssessmentLost();
        saver.stop();
        QVERIFY(dialogShown);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("DisplayForm"));
        QVERIFY2(
            ModalSeam::lastText().contains(QStringLiteral("0 pages marked lost")), qPrintable(ModalSeam::lastText()));
        QVERIFY(!server.storedPage("id=1002&visit=1&plate=2").startsWith("d|0|"));
    }

    // A refusal of the server to Select, By Data Fields, Build Set shows the
    // server's text as it stands in the error box.
    void aRefusedFieldSearchShowsTheServersText()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        if (!form)
            QSKIP("the Data view did not open (no active window on this platform?)");
        QAction *byFields = nullptr;
        std::function<void(QMenu *)> look = [&](QMenu *m) {
            for (QAction *a : m->actions()) {
                if (a->menu())
                    look(a->menu());
                else if (a->text() == QLatin1String("By Data &Fields..."))
                    byFields = a;
            }
        };
        for (QAction *top : w.menuBar()->actions())
            if (top->isVisible() && top->menu())
                look(top->menu());
        QVERIFY(byFields && byFields->isEnabled());
        QVERIFY(server.faultStatus(QStringLiteral("taskbyfields"), 403, QStringLiteral("Search & filter failed")));

        // In the dialog: a patient, Build Set; the error box is read as the
        // user reads it, then both are closed.
        QStringList shown;
        bool built = false;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<MesgForm *>(modal)) {
                const QString text = box->mesgLbl->text();
                const bool rich = box->mesgLbl->textFormat() == Qt::RichText
                    || (box->mesgLbl->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
                QTextDocument doc;
                doc.setHtml(text);
                shown << box->windowTitle() + QStringLiteral(": ") + (rich ? doc.toPlainText() : text);
                box->reject();
            } else if (auto *select = qobject_cast<DataSelect *>(modal)) {
                if (!built) {
                    built = true;
                    select->pidVal->setText(QStringLiteral("1001"));
                    // Clicked from the event loop: the search's own boxes
                    // then meet this timer again.
                    QMetaObject::invokeMethod(select->okBtn, &QPushButton::click, Qt::QueuedConnection);
                } else {
                    select->done(0);
                }
            }
        });
        user.start(20);
        byFields->trigger();
        user.stop();
        server.clearFaults();
        QVERIFY(built);
        QVERIFY2(
            shown.contains(QStringLiteral("Ostrella - Error: Search & filter failed")), qPrintable(shown.join('\n')));
    }
};
OST_TEST(DataViewRoadTest)

#include "tst_dataviewroad.moc"
