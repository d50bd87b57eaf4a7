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
// its narrowest, as the Data page's does.
class FaxSaveBarTest : public QObject
{
    Q_OBJECT
private slots:
    void buttonsKeepTheirTextAtTheNarrowestWindow()
    {
        for (int width : { 795, 800, 1000 }) {
            QMenuBar bar;
            FaxMenu menu(&bar);
            FaxForm form(&menu, nullptr);
            const QString cut = saveBarCut(form, width);
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 wide: %2").arg(width).arg(cut)));
        }
    }
};

OST_TEST(FaxSaveBarTest)
#include "tst_faxsavebar.moc"
