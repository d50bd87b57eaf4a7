#include "OstTest.h"

#include "login/gui/LoginHelp.h"

#include <QAbstractTextDocumentLayout>
#include <QLayout>
#include <QTextBlock>

// The Login Guide window: its entries stand apart and its tool box keeps
// its spacing.
class LoginHelpTest : public QObject
{
    Q_OBJECT
private slots:
    void entriesAreSeparatedByAnEmptyLine()
    {
        LoginHelp help(nullptr);
        help.resize(583, 485);
        help.show();
        QTextDocument *doc = help.loginTE->document();
        doc->setTextWidth(400);
        QStringList kinds;
        QList<qreal> heights;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            kinds << (b.text().trimmed().isEmpty() ? QStringLiteral("-") : QStringLiteral("t"));
            heights << doc->documentLayout()->blockBoundingRect(b).height();
        }
        // Four entries of a heading and a paragraph, an empty line between.
        QCOMPARE(kinds.join(QString()), QStringLiteral("tt-tt-tt-tt"));
        const qreal heading = heights.at(0);
        QVERIFY(heading > 0);
        // One line apart, not two.
        for (int i : { 2, 5, 8 })
            QVERIFY2(heights.at(i) >= heading * 0.8 && heights.at(i) <= heading * 1.5,
                qPrintable(QStringLiteral("separator %1 is %2 high, a line %3").arg(i).arg(heights.at(i)).arg(heading)));
    }

    void toolBoxSpacing()
    {
        LoginHelp help(nullptr);
        QVERIFY(help.toolBox->layout());
        QCOMPARE(help.toolBox->layout()->spacing(), 3);
        QCOMPARE(help.toolBox->currentIndex(), 0);
        QCOMPARE(help.toolBox->itemText(0), QStringLiteral("Login Guide"));
        QCOMPARE(help.toolBox->itemText(1), QStringLiteral("Troubleshooting Guide"));
    }
};

OST_TEST(LoginHelpTest)
#include "tst_loginhelp.moc"
