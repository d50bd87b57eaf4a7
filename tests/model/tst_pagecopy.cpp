#include "OstTest.h"

#include "model/PageCopy.h"
#include "model/PageReply.h"

#include <QTextStream>

namespace {

// The page as a reply carries it, read through the page reader.
PageCopy copyOf(const QString &reply)
{
    QString text = reply;
    QTextStream in(&text, QIODevice::ReadOnly);
    PageReply page(in, nullptr);
    PageCopy copy;
    page.keepCopy(&copy);
    PageReply::Line line;
    while (page.next(line)) { }
    return copy;
}

const QString record = QStringLiteral("d|2|1|0000/0000000|254|2|1|1002|05/11/2026|72.5|128|35|0|2|"
                                      "monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00|\n");
const QString query = QStringLiteral("q|1|1|0000/0000000|254|2|1|1002|6|1||||Weight (kg)|72.5|3|1|Please confirm||"
                                     "monitor 26/11/03 09:00:00|monitor 26/11/03 09:00:00||1\n");
const QString reason = QStringLiteral("r|3|1|0000/0000000|254|2|1|1002|7|OTH|Measured twice|siteuser 26/11/04 "
                                      "09:00:00|siteuser 26/11/04 09:00:00\n");

const QString lost = QStringLiteral("d|0|1|0000/0000000|254|2|1|1002|2|Not done|monitor 26/11/05 08:15:00|"
                                    "monitor 26/11/05 08:15:00|\n");

} // namespace

// The copy of a page as read, which a page whose lock was lost is compared
// with once the lock is taken again: two reads of the same page match in
// whatever order the server sends its lines, any change of its record or
// notes does not, and the change is told by its own stamp.
class PageCopyTest : public QObject
{
    Q_OBJECT
private slots:
    void comparesTwoReads_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("same");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("notes in another order") << record + query + reason << record + reason + query << true << "";
        QTest::newRow("nothing stored, twice") << ""
                                               << "" << true << "";
        QString stored = record;
        stored.replace(QLatin1String("|72.5|128|"), QLatin1String("|070.0|140|"))
            .replace(QLatin1String("10:00:00|\n"), QLatin1String("11:30:00|\n"));
        QTest::newRow("record changed") << record + query << stored + query << false << "monitor 26/11/02 11:30:00";
        QTest::newRow("stored where there was none") << "" << stored << false << "monitor 26/11/02 11:30:00";
        QTest::newRow("query added") << record << record + query << false << "monitor 26/11/03 09:00:00";
        QTest::newRow("newest of two notes")
            << record << record + reason + query << false << "siteuser 26/11/04 09:00:00";
        QTest::newRow("record and a note: the record's")
            << record << stored + reason << false << "monitor 26/11/02 11:30:00";
        QTest::newRow("a note gone") << record + query << record << false << "";
        // A record changed and changed back holds the values read, but it
        // was stored over meanwhile: its stamp tells so.
        QString restamped = record;
        restamped.replace(
            QLatin1String("monitor 26/11/02 10:00:00|\n"), QLatin1String("siteuser 26/11/02 11:30:00|\n"));
        QTest::newRow("only the record's stamp changed")
            << record + query << restamped + query << false << "siteuser 26/11/02 11:30:00";
        QString requeried = query;
        requeried.replace(
            QLatin1String("monitor 26/11/03 09:00:00||1"), QLatin1String("siteuser 26/11/03 12:00:00||1"));
        QTest::newRow("only a note's stamp changed")
            << record + query << record + requeried << false << "siteuser 26/11/03 12:00:00";
        // A page marked lost holds its marker beside its record line; the
        // marker is the page's too.
        QTest::newRow("marked lost") << record + query << record + query + lost << false << "monitor 26/11/05 08:15:00";
        QString relost = lost;
        relost.replace(QLatin1String("|Not done|"), QLatin1String("|Not seen|"))
            .replace(QLatin1String("monitor 26/11/05 08:15:00|\n"), QLatin1String("siteuser 26/11/05 12:40:00|\n"));
        QTest::newRow("lost marker changed")
            << record + lost << record + relost << false << "siteuser 26/11/05 12:40:00";
        QTest::newRow("lost marker taken off") << record + lost << record << false << "";
    }
    void comparesTwoReads()
    {
        QFETCH(QString, before);
        QFETCH(QString, now);
        QFETCH(bool, same);
        QFETCH(QString, stamp);
        const PageCopy opened = copyOf(before);
        const PageCopy read = copyOf(now);
        QCOMPARE(read.sameAs(opened), same);
        QCOMPARE(opened.sameAs(read), same);
        QCOMPARE(read.changeStampSince(opened), stamp);
    }

    // A copy never read is like no page read: it matches nothing, not even
    // an empty one, so a page without it is never taken for unchanged.
    void aCopyNeverReadMatchesNothing()
    {
        QVERIFY(!PageCopy().sameAs(PageCopy::nothingStored()));
        QVERIFY(!PageCopy::nothingStored().sameAs(PageCopy()));
        QVERIFY(!PageCopy().sameAs(PageCopy()));
        QVERIFY(PageCopy::nothingStored().sameAs(copyOf(QString())));
    }
};

OST_TEST(PageCopyTest)
#include "tst_pagecopy.moc"
