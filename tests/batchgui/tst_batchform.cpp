/*
 * Checks the widget tree that setupUi builds, without any batch logic behind it. Each test sets up
 * a fresh QWidget and reads the generated members: start state, object name, layout widths and
 * input limits. Only the width test shows the window, since its sizes come from a live layout.
 */
#include "OstTest.h"

#include "batch/gui/BatchEditForm.h"

#include <QTest>

// The Batch Edits form as setupUi leaves it: the panels, their fixed widths,
// the reason box and the MOVETO range.
class BatchFormTest : public QObject
{
    Q_OBJECT

private slots:
    void leavesTheControlPanelShowingAndTheFourPlacesEmpty()
    {
        QWidget w;
        Ui::BatchEditForm page;
        page.setupUi(&w);
        QCOMPARE(w.objectName(), QStringLiteral("BatchEditForm"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Ostrella - Batch Edits"));
        QCOMPARE(page.viewerStack->currentWidget(), page.ctr_viewer);
        QCOMPARE(page.viewerStack->widget(1), page.log_viewer);
        for (QAbstractButton *b :
            { static_cast<QAbstractButton *>(page.ctlToggle), static_cast<QAbstractButton *>(page.logToggle),
                static_cast<QAbstractButton *>(page.loadLogCk), static_cast<QAbstractButton *>(page.taskCk),
                static_cast<QAbstractButton *>(page.xml2htmlCk), static_cast<QAbstractButton *>(page.xml2htmlC2) })
            QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
        QVERIFY(page.ctlToggle->isCheckable() && page.logToggle->isCheckable());
        QCOMPARE(page.xslBox->count(), 0);
        QVERIFY(!page.xslBox->isEditable() && !page.xslBo2->isEditable());
        // These frames are filled at run time. A layout would count as a child too, so the frames
        // must come without one.
        for (QFrame *f : { page.batchListFm, page.logListFm, page.webFm })
            QVERIFY2(f->children().isEmpty(), qPrintable(f->objectName()));
        QCOMPARE(page.batchStackArea->widget(), page.scrollAreaWidgetContents);
        QCOMPARE(page.nameBtn->toolTip(), QStringLiteral("Open  or close batch control file"));
        QCOMPARE(page.taskCk->text(), QStringLiteral("Build task set when changes applied\nto database"));
        QVERIFY(page.htmlMsg->isReadOnly());
        QVERIFY(page.mesgLbl->text().isEmpty() && page.zoomIBtn->text().isEmpty());
    }

    // setupUi names the widget only if it has no name yet; the test above covers the nameless
    // case.
    void keepsANameItAlreadyHas()
    {
        QWidget w;
        w.setObjectName(QStringLiteral("mine"));
        Ui::BatchEditForm ui;
        ui.setupUi(&w);
        QCOMPARE(w.objectName(), QStringLiteral("mine"));
    }

    void extraWidthGoesToTheOutput()
    {
        QWidget w;
        Ui::BatchEditForm page;
        page.setupUi(&w);
        for (int width : { 900, 1600 }) {
            w.resize(width, 700);
            w.show();
            // Widths are read only once the window is exposed, when the layout has been applied.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(page.ctlFm->width(), 270);
            // The log panel is on the hidden page of the stack, so it is brought to the front and
            // events are run before its width is read.
            page.viewerStack->setCurrentIndex(1);
            QCoreApplication::processEvents();
            QCOMPARE(page.logFm->width(), 270);
            page.viewerStack->setCurrentIndex(0);
        }
        const int middle = page.batchFm->width();
        w.resize(1900, 700);
        QCoreApplication::processEvents();
        QCOMPARE(page.batchFm->width(), middle);
        // The 600 taken off leaves room for the 270 wide side panel, margins and spacing. With a
        // middle of 500, the output would have to be wider than 800.
        QVERIFY(page.outFm->width() > 1900 - 2 * 300 - middle);
    }

    void reasonBoxAndMoveToBounds()
    {
        QWidget w;
        Ui::BatchEditForm page;
        page.setupUi(&w);
        QCOMPARE(page.rsnVal->maximumHeight(), 100);
        QCOMPARE(page.rsnVal->minimumHeight(), 80);
        // Tab moves on to the next field instead of being typed into the reason.
        QVERIFY(page.rsnVal->tabChangesFocus());
        QCOMPARE(page.moveToVal->value(), 20);
        QCOMPARE(page.moveToVal->minimum(), 0);
        QCOMPARE(page.moveToVal->maximum(), 999);
        // The spin box clamps a value outside 0 to 999 to the nearer bound and does not refuse it:
        // 1500 becomes 999, and -3 becomes 0.
        page.moveToVal->setValue(1500);
        QCOMPARE(page.moveToVal->value(), 999);
        page.moveToVal->setValue(-3);
        QCOMPARE(page.moveToVal->value(), 0);
    }
};

OST_TEST(BatchFormTest)
#include "tst_batchform.moc"
