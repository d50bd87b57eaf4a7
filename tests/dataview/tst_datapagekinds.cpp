#include "DataFormFixture.h"
#include "OstTest.h"

#include "app/menus/DataMenu.h"

// The Data page by the kind of page it opens: a faxed page has a page image,
// so its Context (where the page came from) is offered; a page entered on
// screen ("R" fifth in its image name) and a lost page ("0000/0000000") have
// none.
class DataPageKindsTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void contextOnlyForFaxedPages_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<int>("visit");
        QTest::addColumn<int>("plate");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("context");
        QTest::newRow("entered") << 1 << qint64(1001) << 0 << 1 << "2645R0001001" << false;
        QTest::newRow("faxed") << 3 << qint64(3001) << 0 << 1 << "2612/0001002" << true;
        QTest::newRow("lost") << 1 << qint64(1001) << 2 << 2 << "0000/0000000" << false;
    }

    void contextOnlyForFaxedPages()
    {
        QFETCH(int, site);
        QFETCH(qint64, pid);
        QFETCH(int, visit);
        QFETCH(int, plate);
        QFETCH(QString, image);
        QFETCH(bool, context);
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = s.openPage(site, pid, visit, plate);
        QVERIFY(page);
        QVERIFY(page->getRecord());
        QCOMPARE(page->getRecord()->getImageName(), image);
        QAction *row = s.menu->pageMenu()->row(EDC_DataPageContext);
        QVERIFY(row);
        QCOMPARE(row->isEnabled(), context);
    }
};
OST_TEST(DataPageKindsTest)

#include "tst_datapagekinds.moc"
