#include "OstTest.h"
#include "ScreenTools.h"

#include "lists/gui/ListForm.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

// The List tab's save bar keeps its buttons apart and whole when the window
// is at its narrowest, as the Data and Faxes pages' bars do: the status and
// last-save messages give way first.
class ListSaveBarTest : public QObject
{
    Q_OBJECT
private slots:
    void buttonsKeepTheirTextAtTheNarrowestWindow()
    {
        for (int width : { 795, 800, 1000 }) {
            ListForm form(nullptr, nullptr);
            const QString cut = saveBarCut(form, width);
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 wide: %2").arg(width).arg(cut)));
        }
    }
};

OST_TEST(ListSaveBarTest)
#include "tst_listsavebar.moc"
