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
        const QString cut = saveBarCut(form, width);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
};

OST_TEST(SaveBarTest)
#include "tst_savebar.moc"
