// Which pages of the demo study a bookmarked PDF or a patient package takes
// by the kind of each record: a page entered on screen ("R" fifth in its
// image name) only with "EDC data entry records", a faxed page with "Faxed
// data records", a lost page ("0000/0000000") with "Lost records".

#include "OstTest.h"

#include "DemoSession.h"
#include "VxServerProcess.h"

#include "output/FlateEncode.h"
#include "output/core/BookmarkBuilder.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Every page gets a small picture; the kinds are noted in order.
class KindBuilder : public BookmarkBuilder
{
public:
    using BookmarkBuilder::BookmarkBuilder;
    QList<int> kinds;

protected:
    bool makePagePicture(PageInfo *page, PagePicture &picture) override
    {
        kinds << int(page->kind);
        picture.image = QImage(16, 20, QImage::Format_ARGB32);
        picture.image.fill(Qt::white);
        return flateEncode(picture.image, picture.samples, false);
    }
};

} // namespace

class PageKindsTest : public QObject
{
    Q_OBJECT

    ost::VxServerProcess server;
    QTemporaryDir dir;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void recordsTakenByKind_data()
    {
        QTest::addColumn<bool>("entered");
        QTest::addColumn<bool>("faxed");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QList<int>>("kinds");
        // Patient 1001's enrolment, vital signs and adverse event pages were
        // entered on screen and its visit 2 vital signs are lost; patient
        // 3001's enrolment page came by fax (incomplete: one data page).
        QTest::newRow("entered") << true << false << false << QList<int> { 1, 1, 1 };
        QTest::newRow("faxed") << false << true << false << QList<int> { 0 };
        QTest::newRow("lost") << false << false << true << QList<int> { 0 };
        QTest::newRow("all three") << true << true << true << QList<int> { 1, 1, 1, 0, 0 };
    }

    void recordsTakenByKind()
    {
        QFETCH(bool, entered);
        QFETCH(bool, faxed);
        QFETCH(bool, lost);
        QFETCH(QList<int>, kinds);
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        KindBuilder b(s.study.get());
        QVERIFY(b.init(dir.filePath(QStringLiteral("kinds.pdf")), QString(), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), QString(), 3, 1, false));
        b.setRecords({ QStringLiteral("1001|1|0"), QStringLiteral("1001|2|1"), QStringLiteral("1001|3|1"),
            QStringLiteral("1001|2|2"), QStringLiteral("3001|1|0") });
        const int pages = b.create(false, false, entered, faxed, lost, false, false, 0, QString(), QString());
        QVERIFY2(b.errorText.isEmpty(), qPrintable(b.errorText));
        QCOMPARE(b.kinds, kinds);
        QCOMPARE(pages, int(kinds.size()));
    }
};

OST_TEST(PageKindsTest)
#include "tst_pagekinds.moc"
