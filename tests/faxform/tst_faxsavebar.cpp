#include "OstTest.h"
#include "ScreenTools.h"

#include "app/menus/FaxMenu.h"
#include "fax/FaxForm.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

// The Faxes page's save bar keeps its buttons whole when the window is at
// its narrowest: the messages beside them give way first.
class FaxSaveBarTest : public QObject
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
        QMenuBar bar;
        FaxMenu menu(&bar);
        FaxForm form(&menu, nullptr);
        form.setMinimumSize(1, 1);
        form.resize(width, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.mainSplitter->setSizes({ 222, width - 222 });
        form.saveLvl->setText(QStringLiteral("Save m[1->7]"));
        QVERIFY(!firstCutWidget(&form, {}));
        const int barWidth = form.btnFm->minimumSizeHint().width();

        form.statusMesg->setText(QStringLiteral("view only: record in use by Data view"));
        form.formatMesg->setText(QStringLiteral("Last Save: 28/12/2026 15:15:15"));
        QWidget *cut = firstCutWidget(
            &form, { form.saveLvl, form.finalBtn, form.incompleteBtn, form.pendingBtn, form.rvwBtn, form.imgBtn });
        QVERIFY2(!cut, cut ? qPrintable(cut->objectName()) : "");
        QCOMPARE(form.btnFm->minimumSizeHint().width(), barWidth);
    }
};

OST_TEST(FaxSaveBarTest)
#include "tst_faxsavebar.moc"
