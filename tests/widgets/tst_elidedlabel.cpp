#include "OstTest.h"

#include "widgets/ElidedLabel.h"

// A squeezed message shows its start and an ellipsis, or nothing; the text
// it holds stays whole.
class ElidedLabelTest : public QObject
{
    Q_OBJECT
private slots:
    void showsWholeTextOrItsStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        // "*" stands for: the text's start, then an ellipsis.
        QTest::newRow("room enough") << "view mode" << 400 << "view mode";
        QTest::newRow("squeezed") << "view only: record in use by Fax view" << 90 << "*";
        QTest::newRow("not even the ellipsis") << "view mode" << 8 << "";
        QTest::newRow("rich text is left to the label") << "<b>view</b> mode" << 8 << "<b>view</b> mode";
    }
    void showsWholeTextOrItsStart()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, shown);
        ElidedLabel label;
        label.setFrameShape(QFrame::Box);
        label.setMinimumWidth(1);
        label.setText(text);
        label.resize(width, 20);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QString drawn = label.shownText();
        if (shown == QLatin1String("*")) {
            QVERIFY2(drawn.endsWith(QChar(0x2026)) && drawn.size() > 1, qPrintable(drawn));
            QVERIFY2(text.startsWith(drawn.chopped(1)), qPrintable(drawn));
            QVERIFY(label.fontMetrics().horizontalAdvance(drawn) <= width);
        } else {
            QCOMPARE(drawn, shown);
        }
        QCOMPARE(label.text(), text);
        // Painting at any width goes through without fault.
        QVERIFY(!label.grab().isNull());
    }
};

OST_TEST(ElidedLabelTest)
#include "tst_elidedlabel.moc"
