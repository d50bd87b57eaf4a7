/*
 * Drives a Study object without a server by feeding it built replies and checking its state, its
 * return values and the signals it emits. Qt Test runs the private slots one by one, and each
 * builds its own Study, so they need no order among themselves. Replies go through deliver(),
 * which calls the study's event handler directly, so results can be checked on the next line.
 * Tests put request ids into reqList or imageRequests beforehand, because the study treats a reply
 * according to the list its id is in. The test clock and QPixmapCache are shared by the whole
 * process, so tests that touch them put them back or clear their entries.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "login/EdcUserPerm.h"
#include "model/MissingMap.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "output/VXwatermark.h"

#include <QBuffer>
#include <QImage>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// Hands the study one reply, as the connection would.
void deliver(Study &study, quint16 id, const QString &type, int status, const QByteArray &body = QByteArray(),
    const QString &message = QString())
{
    // The event lives on the stack and is passed to event() instead of being posted; posting would
    // need a heap object, and the handling would wait for the event loop.
    DBEvent ev(&study, QString());
    ev.requestId = id;
    ev.contentType = type;
    ev.status = status;
    ev.message = message;
    ev.body.write(body);
    study.event(&ev);
}

// Makes a white PNG that carries its resolution. Qt stores dots per metre, so dpi is divided by
// 0.0254: 300 dpi gives 11811 and 200 dpi gives 7874, close enough to come back as the same dpi
// after rounding.
QByteArray pngOf(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; the fill makes the colour check on pixmaps
    // repeatable.
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The study object on its own: sequence texts, stamps, limits, watermark
// choice, the reply dispatch and the image cache without a server.
class StudyTest : public QObject
{
    Q_OBJECT

private slots:
    // Without a prefix the text is 0000 and the counter stays at 0, however often it is asked for.
    // With a prefix each call counts up and appends the number as three digits.
    void sequenceTexts()
    {
        Study study;
        QCOMPARE(study.getSequence(), QStringLiteral("0000"));
        QCOMPARE(study.getSequence(), QStringLiteral("0000"));
        QCOMPARE(study.seqCount, 0);
        study.setSeqPrefix(QStringLiteral("2612"));
        QCOMPARE(study.getSequence(), QStringLiteral("2612001"));
        QCOMPARE(study.getSequence(), QStringLiteral("2612002"));
        // Jumps close to the three-digit limit: 998 becomes 999, the last valid number. The call
        // after that falls back to 0000 and also drops the prefix, so numbering stays off until a
        // new prefix is set.
        study.seqCount = 998;
        QCOMPARE(study.getSequence(), QStringLiteral("2612999"));
        QCOMPARE(study.getSequence(), QStringLiteral("0000"));
        QVERIFY(study.seqPrefix.isEmpty());
    }

    // With no connection there is no user name, so query and reason stamps start with three
    // question marks, while the record stamp holds the time alone.
    void stampsWithoutConnection()
    {
        Study study;
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QCOMPARE(study.getRecordTimestamp(), QStringLiteral("26/03/04 05:06:07"));
        QCOMPARE(study.getQueryTimestamp(), QStringLiteral("??? 26/03/04 05:06:07"));
        QCOMPARE(study.getReasonTimestamp(), study.getQueryTimestamp());
        // A clock as far back as 2007 is not accepted as a time, and the stamps come back empty
        // instead of carrying a wrong date.
        VXdateTime::setClockForTests(QDateTime(QDate(2007, 12, 31), QTime(23, 0)));
        QVERIFY(study.getRecordTimestamp().isEmpty());
        QVERIFY(study.getQueryTimestamp().isEmpty());
        // The clock is set through a static call and would outlast this test, so the 2007 date is
        // replaced by a null one.
        VXdateTime::setClockForTests(QDateTime());
    }

    // The role's limits win when set; the watermark is the first role's.
    void permissionsAndWatermark()
    {
        // Declared before the study, so it is destroyed after it.
        DB db;
        db.userName = QStringLiteral("monitor");
        Study study(&db);
        study.setNumberName(254, QStringLiteral("Demo"));
        QVERIFY(study.getUserPerm());
        QCOMPARE(study.getUserName(), QStringLiteral("monitor"));
        QCOMPARE(study.centers.perm, study.getUserPerm());
        // No role has been loaded yet, so this is the study's own limit, which a role may replace.
        QCOMPARE(study.getAutoLogoutMax(), 10);
        int status = 200;
        QString text;
        // Two roles for the same user and study; only the first carries limits. Its default of 0
        // counts as not set, so 10 remains, while its maximum of 45 replaces the 10.
        const QByteArray xml = "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RO</STUDYMODE>"
                               "<PERMREC><USER>monitor</USER><STUDYID>254</STUDYID><NAME>Entry</NAME><SITES>*</"
                               "SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
                               "<PLATES>*</PLATES><OSTTABS>*</OSTTABS><AUTOLOGOUTDEF>0</AUTOLOGOUTDEF>"
                               "<AUTOLOGOUTMAX>45</AUTOLOGOUTMAX></PERMREC>"
                               "<PERMREC><USER>monitor</USER><STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</"
                               "SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
                               "<PLATES>*</PLATES><OSTTABS>*</OSTTABS></PERMREC></VESSARO>";
        QVERIFY(study.getUserPerm()->loadXml(xml, false, text, status));
        QCOMPARE(study.getAutoLogoutMax(), 45);
        QCOMPARE(study.getAutoLogoutDefault(), 10);
        // The permission object passes the RO mode on to the study it belongs to.
        QVERIFY(study.studyReadOnly);

        QVERIFY(!study.getWatermark());
        // One definition per line, with the text in the third field and the role names, separated
        // by commas, in the last. Entry is the first role, so W1 decides, and W2 is not used as a
        // substitute although the user also holds Monitor.
        QByteArray marks = "W1|first||40|0,0,0|30|0|0|Entry\nW2|second|TEXT|40|0,0,0|30|0|0|Monitor\n";
        deliver(study, 1, QStringLiteral("vessaro/watermark"), 200, marks);
        // The first role has a definition without text: no watermark.
        QVERIFY(!study.getWatermark());
        // Entry is now second in the role list of W2, so a match has to look at each name and not
        // at the whole field.
        marks = "W2|second|TEXT|40|0,0,0|30|0|0|Monitor,Entry\n";
        deliver(study, 2, QStringLiteral("vessaro/watermark"), 200, marks);
        QVERIFY(study.getWatermark());
        QCOMPARE(study.getWatermark()->getText(), QStringLiteral("TEXT"));
    }

    // The study takes its connection's clock difference and ends a wait
    // when the connection is lost; once the connection object is gone it
    // answers as a study without one, sending and cancelling nothing.
    void connectionHeldAndOutlived()
    {
        // Held by pointer so that the connection can be destroyed halfway through while the study
        // lives on.
        auto db = std::make_unique<DB>();
        db->userName = QStringLiteral("monitor");
        db->signedIn = true;
        // Set before the study is built, since the difference is expected in the study's dateTime
        // right after construction.
        db->timeDiff = -75;
        Study study(db.get());
        QCOMPARE(study.getDB(), db.get());
        QCOMPARE(study.dateTime.getTimeDiff(), -75);
        QCOMPARE(study.getUserName(), QStringLiteral("monitor"));
        // A zero timer fires only once an event loop runs, so the signal arrives inside exec()
        // below and not before the wait has begun.
        QTimer::singleShot(0, db.get(), [&] { emit db->disconnected(); });
        // A wait that nothing else ends would read as loaded.
        QTimer::singleShot(5000, &study, [&] { study.slotQuit(200); });
        QVERIFY(!study.exec());

        study.setNumberName(254, QStringLiteral("Demo"));
        // Two requests are left open on purpose, so that the failure below has something to cancel
        // after the connection is gone.
        study.reqList->append({ 7, 8 });
        db.reset();
        QCOMPARE(study.getDB(), nullptr);
        QCOMPARE(study.getUserName(), QString());
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QVERIFY(study.getQueryTimestamp().startsWith(QLatin1String("??? ")));
        VXdateTime::setClockForTests(QDateTime());
        // A failure with requests outstanding cancels them without the
        // connection.
        QSignalSpy failedWith(&study, qOverload<int, QString>(&Study::StudyLoadFailed));
        // Only id 7 is answered, yet 8 must go too: one failed table ends the whole load, with a
        // single failure signal.
        deliver(study, 7, QString(), 600, QByteArray(), QStringLiteral("Host not found"));
        QCOMPARE(failedWith.size(), 1);
        QVERIFY(study.reqList->isEmpty());
        // From here each loading call must leave the request list empty; an id added without a
        // connection would never be answered.
        QVERIFY(!study.Load());
        study.LoadSetup(false, true);
        study.LoadSetupForStudy(254);
        study.LoadMissingMap();
        study.LoadCRFTypeMap();
        study.LoadCRFBKGDMap();
        QVERIFY(study.reqList->isEmpty());
        QCOMPARE(study.getImageData(QStringLiteral("2601/0001001")), nullptr);
        QVERIFY(study.imageRequests.isEmpty());
        // Naming the study again must still produce a permission object, now with an empty login
        // name.
        study.setNumberName(254, QStringLiteral("Demo"));
        QVERIFY(study.getUserPerm());
        QCOMPARE(study.getUserPerm()->getLoginName(), QString());
    }

    // A reply that grants nothing ends the load and opens nothing.
    void noPermissionNoLoad()
    {
        Study study;
        study.setNumberName(254, QStringLiteral("Demo"));
        study.reqList->append(5);
        QSignalSpy processed(&study, &Study::RequestProcessed);
        QSignalSpy failedWith(&study, qOverload<int, QString>(&Study::StudyLoadFailed));
        // The transport status is 200 although permission is refused. StudyLoadFailed passes on
        // that 200 with a fixed text, while RequestProcessed must report something else, so its
        // listeners don't take the refusal for success.
        deliver(study, 5, QStringLiteral("vessaro/setstudy"), 200, "<VESSARO><SUCCESS>no</SUCCESS></VESSARO>");
        QCOMPARE(failedWith.size(), 1);
        QCOMPARE(failedWith.at(0).at(0).toInt(), 200);
        QCOMPARE(failedWith.at(0).at(1).toString(), QStringLiteral("You do not have permission on this study!"));
        QCOMPARE(processed.size(), 1);
        QVERIFY(processed.at(0).at(0).toInt() != 200);
        QVERIFY(study.reqList->isEmpty());

        // An error element with its code.
        deliver(study, 6, QStringLiteral("vessaro/setstudy"), 200,
            "<VESSARO><ERROR CODE=\"409\">Study is locked</ERROR></VESSARO>");
        // Id 6 was never put in the list, yet the failure is announced. The CODE attribute
        // replaces the transport's 200 in both signals, and the element's text becomes the
        // message.
        QCOMPARE(failedWith.size(), 2);
        QCOMPARE(failedWith.at(1).at(0).toInt(), 409);
        QCOMPARE(failedWith.at(1).at(1).toString(), QStringLiteral("Study is locked"));
        QCOMPARE(processed.at(1).at(0).toInt(), 409);
    }

    // The same failed status has three outcomes, depending on whether the id is unknown, in
    // reqList or in imageRequests.
    void transportFailure()
    {
        Study study;
        QSignalSpy processed(&study, &Study::RequestProcessed);
        QSignalSpy failedWith(&study, qOverload<int, QString>(&Study::StudyLoadFailed));
        QSignalSpy available(&study, &Study::ImageAvailable);
        // Nothing outstanding: only the status.
        deliver(study, 3, QString(), 600, QByteArray(), QStringLiteral("Host not found"));
        QCOMPARE(processed.size(), 1);
        QCOMPARE(failedWith.size(), 0);
        // A table outstanding: the load fails with the transport's text.
        study.reqList->append(4);
        deliver(study, 4, QString(), 600, QByteArray(), QStringLiteral("Host not found"));
        QCOMPARE(failedWith.size(), 1);
        QCOMPARE(failedWith.at(0).at(0).toInt(), 600);
        QCOMPARE(failedWith.at(0).at(1).toString(), QStringLiteral("Host not found"));
        QVERIFY(study.reqList->isEmpty());
        // An image outstanding: it counts as fetched, empty.
        study.imageRequests.append(new ImageRequest(9, QStringLiteral("2601/0001001")));
        deliver(study, 9, QString(), 600);
        QCOMPARE(available.size(), 1);
        // The pointer is set but the array is empty, which tells a failed fetch from an image not
        // fetched yet, where the pointer is null. No media type is recorded for it.
        QByteArray *bytes = study.getImageData(QStringLiteral("2601/0001001"));
        QVERIFY(bytes && bytes->isEmpty());
        QVERIFY(study.imageRequests.isEmpty());
        QVERIFY(study.mediaTypes.isEmpty());
    }

    // StudyLoaded must wait until reqList is empty: the reply to 1 leaves 2 open and stays silent,
    // and the reply to 2 completes the load.
    void setupOnlyLoadAnnouncesTheLastReply()
    {
        Study study;
        study.setupOnlyLoad = true;
        study.reqList->append({ 1, 2 });
        QSignalSpy loaded(&study, &Study::StudyLoaded);
        deliver(study, 1, QStringLiteral("vessaro/crftypemap"), 200, "1|Standard\n");
        QCOMPARE(loaded.size(), 0);
        deliver(study, 2, QStringLiteral("vessaro/missingmap"), 200, "-1|Not done\n");
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(study.crfTypeMap.getLabel(QStringLiteral("1")), QStringLiteral("Standard"));
    }

    // Cost in MiB, at least 1; an image over the limit is held aside so it
    // is served instead of fetched again.
    void imageCosts()
    {
        Study study;
        const QString small = QStringLiteral("2601/0001001");
        const QString mid = QStringLiteral("2601/0001002");
        const QString huge = QStringLiteral("2601/0001003");
        study.imageRequests.append(new ImageRequest(1, small));
        study.imageRequests.append(new ImageRequest(2, mid));
        study.imageRequests.append(new ImageRequest(3, huge));
        deliver(study, 1, QStringLiteral("image/PNG"), 200, QByteArray(100, 'x'));
        // This is 3.5 MiB and costs 3, as the division rounds down; the 100 bytes above would cost
        // 0 and are raised to 1, giving 4 in total.
        deliver(study, 2, QStringLiteral("image/png"), 200, QByteArray(3 * 1048576 + 524288, 'x'));
        QCOMPARE(study.imageCache.totalCost(), 1 + 3);
        // The media type is the part after the slash in lower case, so image/PNG is stored as png.
        QCOMPARE(study.mediaTypes.value(small), QStringLiteral("png"));
        QSignalSpy available(&study, &Study::ImageAvailable);
        deliver(study, 3, QStringLiteral("image/pdf"), 200, QByteArray(101 * 1048576, 'x'));
        QCOMPARE(available.size(), 1);
        // The total is still 4: the 101 MiB image is not counted and has not pushed out the two
        // smaller ones.
        QCOMPARE(study.imageCache.totalCost(), 4);
        QByteArray *bytes = study.getImageData(huge);
        QVERIFY(bytes);
        QCOMPARE(bytes->size(), 101 * 1048576);
        QVERIFY(study.imageRequests.isEmpty());
        // Clearing by name must also drop the image held aside, or it would go on being served.
        study.clearFromCache(huge);
        QVERIFY(!study.getImageData(huge));
        // A reply nobody waits for is dropped.
        deliver(study, 77, QStringLiteral("image/png"), 200, "x");
        QCOMPARE(available.size(), 1);
    }

    void pageImageResolution()
    {
        Study study;
        const QString page = QStringLiteral("2601/0001001");
        study.imageRequests.append(new ImageRequest(1, page));
        deliver(study, 1, QStringLiteral("image/png"), 200, pngOf(300, 300, 300));
        // Starts as true so that the check below proves getImage() wrote false.
        bool pending = true;
        const QImage image = study.getImage(page, &pending);
        QVERIFY(!pending);
        // The page is not returned at its stored size: width grows by 2 percent, from 300 to 306,
        // and height shrinks by 2 percent, to 294. Code that works on positions must use the
        // returned image's size.
        QCOMPARE(image.width(), 306);
        QCOMPARE(image.height(), 294);
        QVERIFY(study.isHD300(page));
        QCOMPARE(study.getResolution(page), 300);

        // A later lower measurement keeps 300; below 300 it is replaced.
        study.clearFromCache(page);
        // Clearing the image leaves its resolution in place, which is why 300 can still win over
        // the 200 measured from this new one.
        study.imageRequests.append(new ImageRequest(2, page));
        deliver(study, 2, QStringLiteral("image/png"), 200, pngOf(10, 10, 200));
        study.getImage(page, &pending);
        QCOMPARE(study.getResolution(page), 300);
        // An explicit call may lower the value, unlike a measurement. With 250 stored, the next
        // getImage() measures 200 and replaces it.
        study.setResolution(page, 250);
        study.getImage(page, &pending);
        QCOMPARE(study.getResolution(page), 200);
        study.setResolution(page, 0);
        QCOMPARE(study.getResolution(page), 0);
    }

    // Pixmaps are kept under the name, the study and the colours; only a
    // background's key carries its background colour.
    void pixmapKeys()
    {
        Study study;
        // The study number is part of the pixmap key, which keeps studies apart in the
        // process-wide cache.
        study.number = 254;
        const QString bkgd = QStringLiteral("$plt003");
        const QString page = QStringLiteral("2601/0001001");
        study.imageRequests.append(new ImageRequest(1, bkgd));
        study.imageRequests.append(new ImageRequest(2, page));
        deliver(study, 1, QStringLiteral("image/png"), 200, pngOf(20, 20, 100));
        deliver(study, 2, QStringLiteral("image/png"), 200, pngOf(20, 20, 100));
        QPixmap *pm = study.getPixmap(bkgd, QColor(Qt::black), QColor(Qt::white));
        QVERIFY(pm && !pm->isNull());
        // White becomes the background colour.
        QCOMPARE(pm->toImage().pixelColor(5, 5).rgb(), QColor(Qt::white).rgb());
        QPixmap found;
        // The key is spelled out because a change in its form would break lookup and removal
        // alike. After the name and 254 comes the part for the background colour, then black as
        // 000000; the page's key further down has no such part.
        QVERIFY(QPixmapCache::find(QStringLiteral("$plt003_254_ww000000"), &found));
        QVERIFY(study.getPixmap(page, QColor(Qt::black), QColor(Qt::white)));
        QVERIFY(QPixmapCache::find(QStringLiteral("2601/0001001_254000000"), &found));
        // Removing a page must also remove the pixmap made from it, or the old picture would still
        // be found under its key.
        study.clearFromCache(page);
        QVERIFY(!QPixmapCache::find(QStringLiteral("2601/0001001_254000000"), &found));
        study.clearCache();
        QCOMPARE(study.imageCache.totalCost(), 0);
        QVERIFY(!QPixmapCache::find(QStringLiteral("$plt003_254_ww000000"), &found));
    }

    void backgroundNamesAndSwitches()
    {
        Study study;
        // The line assigns background 5 to the range 1 to 9, so 7 falls inside it and adds _5 to
        // the name. An empty value matches no range and leaves the plain name, with the plate
        // padded to three digits.
        QTextStream map(QByteArray("5|1-9\n"));
        study.crfBkgdMap.load(map);
        QCOMPARE(study.getPlateImageName(3, QStringLiteral("7"), QString(), false), QStringLiteral("$plt003_5"));
        QCOMPARE(study.getPlateImageName(3, QString(), QString(), false), QStringLiteral("$plt003"));
        QCOMPARE(
            study.getPlateImageName(3, QStringLiteral("7"), QStringLiteral("B"), false), QStringLiteral("$plt003_5_B"));
        // Plate 0 gives no name at all, even with a value that is in the range.
        QVERIFY(study.getPlateImageName(0, QStringLiteral("7"), QString(), false).isEmpty());

        // High resolution is off at the start, so this asks for no change and returns false.
        QVERIFY(!study.switchResolution(false, QStringLiteral("a")));
        study.mediaTypes.insert(QStringLiteral("doc"), QStringLiteral("pdf"));
        // For a pdf nothing has to be switched, hence false, but the setting itself is still taken
        // over.
        QVERIFY(!study.switchResolution(true, QStringLiteral("doc")));
        QVERIFY(study.highResolution);
        // Put back by hand; otherwise the next call would ask for the state already set.
        study.highResolution = false;
        QVERIFY(study.switchResolution(true, QStringLiteral("2601/0001001")));
        QVERIFY(study.switchPending);

        QSignalSpy changed(&study, &Study::CRFTypeChanged);
        study.setCRFType(QStringLiteral("1"), true);
        study.setCRFType(QStringLiteral("1"), true);
        study.setCRFType(QStringLiteral("2"), false);
        // Three calls give one signal: repeating the same type adds none, nor does the call with
        // false.
        QCOMPARE(changed.size(), 1);
        study.setCrfZoomFactor(QStringLiteral("k"), 0);
        // A factor of 0 reads the same as no factor, which is also the answer for an empty key.
        QCOMPARE(study.getCrfZoomFactor(QStringLiteral("k")), 0.0);
        study.setCrfZoomFactor(QStringLiteral("k"), 1.5);
        QCOMPARE(study.getCrfZoomFactor(QStringLiteral("k")), 1.5);
        QCOMPARE(study.getCrfZoomFactor(QString()), 0.0);
    }
};

// The moc include has to come after the class, because a Q_OBJECT class defined in a source file
// needs its generated code compiled in the same unit.
OST_TEST(StudyTest)
#include "tst_study.moc"
