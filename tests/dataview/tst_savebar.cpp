#include "OstTest.h"
#include "ScreenTools.h"

#include "dataview/DataForm.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>

// The Data page's save bar keeps its buttons whole when the window is at
// its narrowest: the messages beside them give way first.
class SaveBarTest : public QObject
{
    Q_OBJECT
private slots:
    void buttonsKeepTheirTextAtTheNarrowestWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("795") << 795;
        QTest::newRow("800") << 800;
        QTest::newRow("1000") << 1000;
    }

    void buttonsKeepTheirTextAtTheNarrowestWindow()
    {
        QFETCH(int, width);
        DataForm form(nullptr, nullptr);
        // The main window sets its own minimum size, which the page's
        // layout then no longer widens.
        form.setMinimumSize(1, 1);
        form.resize(width, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The record tree's pane as the main window opens it.
        form.mainSplitter->setSizes({ 222, width - 222 });
        form.saveLvl->setText(QStringLiteral("Save m[1->7]"));
        for (QPushButton *b : { form.finalBtn, form.incompleteBtn, form.pendingBtn })
            b->setIcon(QIcon());
        QVERIFY(!firstCutWidget(&form, {}));
        const int barWidth = form.btnFm->minimumSizeHint().width();

        form.statusMesg->setText(QStringLiteral("view only: record in use by Fax view"));
        form.formatMesg->setText(QStringLiteral("Last Save: 28/12/2026 15:15:15"));
        QWidget *cut = firstCutWidget(
            &form, { form.saveLvl, form.finalBtn, form.incompleteBtn, form.pendingBtn, form.rvwBtn, form.imgBtn });
        QVERIFY2(!cut, cut ? qPrintable(cut->objectName()) : "");
        // The messages never widen the bar beyond what its buttons need.
        QCOMPARE(form.btnFm->minimumSizeHint().width(), barWidth);
    }
};

OST_TEST(SaveBarTest)
#include "tst_savebar.moc"
