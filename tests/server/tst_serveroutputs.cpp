#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUrl>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

const QString monitor = QStringLiteral("monitor");
const QString siteuser = QStringLiteral("siteuser");
const QString reviewer = QStringLiteral("reviewer");

// The boxes of weight, systolic pressure and (never covered) the visit date
// on the vital signs page, as the setup places them.
const QRect weight(380, 380, 70, 32), systolic(380, 450, 60, 32), visitDate(380, 310, 130, 32);

} // namespace

// What the stand-in's program outputs, page images and new pages give a user
// is what that user may read: lines of records outside its rights are left
// out, and values of masked and hidden fields reach only those who may see
// blinded fields (on the vital signs plate the weight is masked and the
// systolic pressure hidden).
class VxServerOutputs : public QObject
{
    Q_OBJECT
    std::unique_ptr<VxServerProcess> running;

private slots:
    void init()
    {
        running = std::make_unique<VxServerProcess>();
        QString error;
        QVERIFY2(running->start(&error), qPrintable(error));
    }

    void cleanup() { running.reset(); }

    void editCheckRunsFollowTheRights_data()
    {
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("monitor sees all")
            << QByteArray("monitor") << QByteArray("range_check") << seedFile("studies/254/ecruns/range_check");
        QTest::newRow("reviewer: weight blank")
            << QByteArray("reviewer") << QByteArray("range_check") << QByteArray("1001|1|2|WEIGHT||\n");
        QTest::newRow("site user: weight blank")
            << QByteArray("siteuser") << QByteArray("range_check") << QByteArray("1001|1|2|WEIGHT||\n");
        // Plate 12 of site 3 is outside the site user's rights.
        QTest::newRow("site user: other site") << QByteArray("siteuser") << QByteArray("med_review") << QByteArray();
        QTest::newRow("reviewer: other site")
            << QByteArray("reviewer") << QByteArray("med_review") << seedFile("studies/254/ecruns/med_review");
        // Plate 77 lies outside plates 1-3; the header and a line naming no
        // record stay for the client to report. A text that names no field
        // speaks of the page: on the vital signs plate, whose weight is
        // masked, it goes blank, and so does that of a line naming no page.
        QTest::newRow("site user: plates") << QByteArray("siteuser") << QByteArray("visit_review")
                                           << QByteArray("# Visit review|pages whose values need a second look\n"
                                                         "1001|1|2||\n1001|0|1||Initials to confirm\nabc|1|2||\n");
    }

    void editCheckRunsFollowTheRights()
    {
        QFETCH(QByteArray, login);
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, expected);
        const QString who = QString::fromLatin1(login);
        auto c = session(*running, who);
        QVERIFY(c);
        const VxReply r = c->get("/DEdid?cmd=run&type=ec&name=" + program + "&param=");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("vessaro/runeditcheck"));
        QCOMPARE(r.body, expected);
    }

    // The page history carries old and new values; a role that may run the
    // report but not see blinded fields reads neither for the weight and the
    // systolic pressure, and a page at a level it may not see gives no line.
    void reportOutputsFollowTheRights()
    {
        QVERIFY(setPerm(*running, "reviewer", "REPORTS", "VX_ATmods"));
        auto rev = session(*running, reviewer);
        QVERIFY(rev);
        const QByteArray path = "/DEdid?cmd=run&&type=vxreport&name=VX_ATmods&param=-I%201001&compress";
        QCOMPARE(qUncompress(rev->get(path).body),
            QByteArray("# pid|visit|plate|field|old|new|who|when\n1001|1|2|9|||monitor|26/11/02 10:00:00\n\f\n"
                       "1001|1|2|10|||siteuser|26/11/05 11:00:00\n"));
        auto mon = session(*running, monitor);
        QVERIFY(mon);
        QCOMPARE(qUncompress(mon->get(path).body), seedFile("studies/254/reports/vxreport/VX_ATmods"));

        // Counts by site reach only those who may reach the site.
        QVERIFY(setPerm(*running, "siteuser", "REPORTS", "*"));
        auto site = session(*running, siteuser);
        QVERIFY(site);
        QCOMPARE(qUncompress(site->get("/DEdid?cmd=run&&type=vxreport&name=VX_qcsum&param=&compress").body),
            QByteArray("# site|pending|unresolved|resolved\n1|0|2|0\n"));

        QVERIFY(setPerm(*running, "reviewer", "GETLEVELS", "2-7"));
        QVERIFY(setPerm(*running, "reviewer", "BLINDEDVAR", "1"));
        auto high = session(*running, reviewer);
        QVERIFY(high);
        QCOMPARE(qUncompress(high->get(path).body), QByteArray("# pid|visit|plate|field|old|new|who|when\n\f\n"));
    }

    // The demo's adverse-event listing labels its columns as the setup labels
    // the fields, so that the site user, short of the blinded right, reads the
    // event and its severity of its own site's patient; the monitor reads it
    // as stored.
    void theAdverseEventListingShowsItsFieldsToTheSite()
    {
        const QByteArray listing = "/DEdid?cmd=run&type=studyreport&name=AE_listing&param=";
        QVERIFY(setPerm(*running, "siteuser", "STUDYREPORTS", "AE_listing"));
        auto site = session(*running, siteuser);
        QVERIFY(site);
        const VxReply shown = site->get(listing);
        QCOMPARE(shown.status, 200);
        QCOMPARE(shown.body, QByteArray("# pid|visit|Adverse event|Severity\n1002|1|Headache|Mild\n"));
        auto mon = session(*running, monitor);
        QVERIFY(mon);
        const VxReply whole = mon->get(listing);
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.body, seedFile("studies/254/reports/studyreport/AE_listing"));
    }

    // Reports laid out for reading (text pages and HTML, no "#" header) go
    // as run with the user's rights too: to a reader short of a right, the
    // server writes them from the rows it read, a row of a patient's page the
    // user may not read (another site's, a level it may not see) left out,
    // a row of a site's counts only for those who may reach the site, and the
    // headings and text around the rows that name no record kept.
    void laidOutReportsFollowTheRights_data()
    {
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray pageList = "/DEdid?cmd=run&type=vxreport&name=VX_pagelist&param=";
        const QByteArray due = "/DEdid?cmd=run&type=studyreport&name=Visit_due&param=";
        const QByteArray siteVisits = "/DEdid?cmd=run&type=vxreport&name=VX_sitevisits&param=";
        const QByteArray index = "/DEdid?cmd=run&type=vxreport&name=VX_INDEX&param=";
        const QByteArray sitePages = "Received pages of plate 1\n\nPatient  Visit  Page\n"
                                     "1001     0      Screening\n\f\n"
                                     "Received pages of plate 2\n\nPatient  Visit  Page\n"
                                     "1001     1      Vital signs\n1001     2      Vital signs\n\f\n"
                                     "Received pages of plate 3\n\nPatient  Visit  Page\n"
                                     "1002     1      Adverse event\n";
        const QByteArray otherSitePages = "Received pages of plate 1\n\nPatient  Visit  Page\n"
                                          "2001     0      Screening\n\f\n"
                                          "Received pages of plate 2\n\nPatient  Visit  Page\n\f\n"
                                          "Received pages of plate 3\n\nPatient  Visit  Page\n";
        const QByteArray siteOne = "<!DOCTYPE html>\n<html><head><title>Site visit overview</title></head><body>\n"
                                   "<h2>Site visit overview</h2>\n<table border=\"1\" cellpadding=\"4\">\n"
                                   "<tr><th>Site</th><th>Patients</th><th>Visits expected</th>"
                                   "<th>Visits received</th></tr>\n<tr><td>1</td><td>2</td><td>6</td><td>4</td></tr>\n"
                                   "</table>\n<p>Back to the top</p>\n</body></html>\n";
        QByteArray indexShown = seedFile("studies/254/reports/vxreport/VX_INDEX");
        indexShown.replace("Vessaro reports of study 254\n", "");
        QTest::newRow("monitor, pages") << QByteArray("monitor") << pageList
                                        << seedFile("studies/254/reports/vxreport/VX_pagelist");
        // Patient 1002's screening page lies at level 4, above the site
        // user's; patient 2001 is of site 2.
        QTest::newRow("site user, pages") << QByteArray("siteuser") << pageList << sitePages;
        QTest::newRow("site 2 reviewer, pages") << QByteArray("reviewer") << pageList << otherSitePages;
        // A date under "Due", a column that names no field, could be any
        // field's value: blank to the site user, short of the blinded right.
        QTest::newRow("site user, visits due") << QByteArray(
            "siteuser") << due << QByteArray("Patient  Visit  Due\n1001     3      -\n1002     2      -\n");
        QTest::newRow("site 2 reviewer, visits due")
            << QByteArray("reviewer") << due << QByteArray("Patient  Visit  Due\n");
        QTest::newRow("site user, site visits") << QByteArray("siteuser") << siteVisits << siteOne;
        // The index's title names the study by its number, which the server
        // cannot tell from a patient's.
        QTest::newRow("site user, index") << QByteArray("siteuser") << index << indexShown;
    }
    void laidOutReportsFollowTheRights()
    {
        QFETCH(QByteArray, login);
        QFETCH(QByteArray, report);
        for (const char *user : { "siteuser", "reviewer" })
            for (const char *list : { "REPORTS", "STUDYREPORTS" })
                QVERIFY(setPerm(*running, user, list, "*"));
        QVERIFY(setPerm(*running, "reviewer", "SITES", "2"));
        const QString who = QString::fromLatin1(login);
        auto c = session(*running, who);
        QVERIFY(c);
        const VxReply r = c->get(report);
        QCOMPARE(r.status, 200);
        QTEST(r.body, "expected");
    }

    void newPagesOnlyForTheFaxesTab()
    {
        for (const QString &who : { siteuser, reviewer }) {
            auto c = session(*running, who);
            QVERIFY(c);
            const VxReply listed = c->get("/DEdid?cmd=newrecords&last_raster=0000/0000000&plates=%2A&visits=%2A&"
                                          "count=20&ascending&by_record&manual=1&readonly=");
            QCOMPARE(listed.status, 403);
            QVERIFY(listed.body.isEmpty());
            const VxReply fetched = c->post("/DEdid?cmd=newrecordop&operation=lockandfetch", "2612/0015002\n");
            QCOMPARE(fetched.status, 403);
            QVERIFY(fetched.body.isEmpty());
            QCOMPARE(c->post("/DEdid?cmd=newrecordop&operation=lock", "2612/0015002\n").status, 403);
            // The count stays on the status page; a release is never refused.
            QCOMPARE(c->get("/DEdid?cmd=newrecordcount").status, 200);
            QCOMPARE(c->post("/DEdid?cmd=newrecordop&operation=unlockall", QByteArray()).status, 200);
        }
        auto mon = session(*running, monitor);
        QVERIFY(mon);
        const QByteArray all
            = mon->post("/DEdid?cmd=newrecordop&operation=lockandfetch", "2612/0015002\n2612/0016001\n").body;
        QVERIFY2(all.contains("|12/12/2026|80.1|120|") && all.contains("|10/12/2026|68.0|118|"), all.constData());
    }

    // With the Faxes tab but without the blinded right: the page read without
    // a patient id and the pages of its site come with the weight and the
    // systolic pressure blank, in the list and page by page alike.
    void newPagesBlankBlindedValues()
    {
        QVERIFY(setPerm(*running, "siteuser", "OSTTABS", "1,2,3,4,6,7,8,10"));
        QVERIFY(setPerm(*running, "siteuser", "SITES", "1,2"));
        auto c = session(*running, siteuser);
        QVERIFY(c);
        const VxReply listed = c->get("/DEdid?cmd=newrecords&last_raster=0000/0000000&plates=%2A&visits=%2A&"
                                      "count=20&ascending&by_record&manual=1&readonly=");
        QCOMPARE(listed.status, 200);
        QVERIFY2(listed.body.contains("0|0|2612/0015002|254|2|1||12/12/2026|||3|0|\n"), listed.body.constData());
        QVERIFY2(listed.body.contains("0|0|2612/0016001|254|2|1|2001|10/12/2026|||2|0|\n"), listed.body.constData());
        QVERIFY(listed.body.contains("|DEF|01/01/1980|1|1|10:05|"));
        const VxReply fetched = c->post("/DEdid?cmd=newrecordop&operation=lockandfetch", "2612/0016001\n");
        QCOMPARE(fetched.body, QByteArray("0|0|2612/0016001|254|2|1|2001|10/12/2026|||2|0|\n"));
        // The page image the Faxes tab shows beside them is covered alike.
        const QImage page = QImage::fromData(c->get("/DEdid?cmd=getimage&imageid=2612/0015002").body);
        QVERIFY(!page.isNull());
        QCOMPARE(inked(page, weight) + inked(page, systolic), 0);
        QVERIFY(inked(page, visitDate) > 0);
    }

    // The demo's output reviewer changes what demo/README says and no more:
    // task lists and SAS jobs, never a page, query, reason, setup or other
    // shared list.
    void reviewerChangesOnlyTasksAndSasJobs_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray page = "d|1|1|2645R0001001|254|1|0|1001|ABD|12/03/1970|2|1|09:30|1|*|*|\r\n";
        QTest::newRow("page") << QByteArray("POST") << QByteArray("/DEdid?cmd=putrecord&id=1001&visit=0&plate=1")
                              << page << 403;
        QTest::newRow("reason") << QByteArray("POST") << QByteArray("/DEdid?cmd=putrecord&id=1001&visit=0&plate=1")
                                << QByteArray("r|1|1|0000/0000000|254|1|0|1001|8|OTH|x|*|*\r\n") << 403;
        QTest::newRow("setup") << QByteArray("POST") << QByteArray("/DEdid?cmd=putstudyinfo&info=centers")
                               << QByteArray("1|x|\n") << 403;
        QTest::newRow("views") << QByteArray("POST") << QByteArray("/DEdid?cmd=putstudyinfo&info=viewlists")
                               << QByteArray("V|\n") << 403;
        QTest::newRow("fax tasks") << QByteArray("GET") << QByteArray("/DEdid?cmd=lockstudyfaxtasks&study=254")
                                   << QByteArray() << 403;
        QTest::newRow("edit checks") << QByteArray("POST") << QByteArray("/DEdid?cmd=putfile&type=ec&name=a.ec")
                                     << QByteArray("x\n") << 403;
        QTest::newRow("receipt") << QByteArray("POST") << QByteArray("/DEdid?cmd=notifyreceipt")
                                 << QByteArray("2651/1001|sender|*|1|28\n") << 403;
        QTest::newRow("task lock") << QByteArray("GET") << QByteArray("/DEdid?cmd=lockstudytasks&study=254")
                                   << QByteArray() << 200;
        QTest::newRow("task list") << QByteArray("POST") << QByteArray("/DEdid?cmd=putstudyinfo&info=tasks")
                                   << QByteArray("T1|first|\n") << 200;
        QTest::newRow("sas store") << QByteArray("POST") << QByteArray("/DEdid?cmd=putfile&type=sas&name=r.sas")
                                   << QByteArray("run;\n") << 200;
        QTest::newRow("sas run") << QByteArray("GET") << QByteArray("/DEdid?cmd=run&type=sas&name=demog.sas&param=")
                                 << QByteArray() << 200;
        QTest::newRow("sas delete") << QByteArray("POST") << QByteArray("/DEdid?cmd=deletefile&type=sas")
                                    << QByteArray("r.sas\r\n") << 200;
    }

    void reviewerChangesOnlyTasksAndSasJobs()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        auto rev = session(*running, reviewer);
        QVERIFY(rev);
        if (QByteArray(QTest::currentDataTag()).startsWith("task list"))
            QCOMPARE(rev->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
        if (QByteArray(QTest::currentDataTag()) == "sas delete")
            QCOMPARE(rev->post("/DEdid?cmd=putfile&type=sas&name=r.sas", "run;\n").status, 200);
        QCOMPARE(rev->request(method, path, body).status, status);
        if (status == 403)
            QVERIFY(!QFile::exists(running->dataDir() + QStringLiteral("/router/receipts/2651_1001")));
    }

    // A page moved onto a page entered on screen takes its place; the name
    // of the page entered there ("R" fifth) is no image to keep.
    void keyChangeOntoAnEnteredPageKeepsNoImage()
    {
        auto mon = session(*running, monitor);
        QVERIFY(mon);
        const QByteArray moved = "d|1|1|2645R0001001|254|1|0|1002|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n";
        QCOMPARE(mon->post("/DEdid?cmd=changekeys&id=1001&visit=0&plate=1&reason=Wrong%20patient", moved).status, 200);
        const QByteArray there = mon->get("/DEdid?cmd=getrecord&id=1002&visit=0&plate=1").body;
        QVERIFY2(there.startsWith("d|1|1|2645R0001001|254|1|0|1002|ABC|"), there.constData());
        QVERIFY2(!there.contains("i|"), there.constData());
    }

    // A page image of the vital signs plate, with its values written in:
    // covered where the weight and the systolic pressure stand for a user
    // without the blinded right, the stored bytes for one with it.
    void pageImageCoversBlindedBoxes()
    {
        auto mon = session(*running, monitor);
        QVERIFY(mon);
        // The page stored under a name of the monitor's sequence, then filed.
        const QByteArray name = ost::sequencePrefix(*mon) + "001";
        const QByteArray get = "/DEdid?cmd=getimage&imageid=" + name;
        const QString file = QString::fromLatin1(name).replace(QLatin1Char('/'), QLatin1Char('_')) + ".png";
        const QString images = running->dataDir() + QStringLiteral("/studies/254/images/");
        QVERIFY(QFile::copy(images + QStringLiteral("2612_0015002.png"), images + file));
        const QByteArray page = "d|1|1|" + name + "|254|2|3|1001|19/11/2026|71.8|124|35|0|1|*|*|\r\n";
        QCOMPARE(mon->post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2", page).status, 200);

        QFile stored(images + file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray bytes = stored.readAll();
        const VxReply full = mon->get(get);
        QCOMPARE(full.status, 200);
        QCOMPARE(full.body, bytes);

        const QImage original = QImage::fromData(bytes);
        const QRect &date = visitDate;
        QVERIFY(inked(original, weight) > 0 && inked(original, systolic) > 0 && inked(original, date) > 0);

        for (const QString &who : { reviewer, siteuser }) {
            auto c = session(*running, who);
            QVERIFY(c);
            const VxReply covered = c->get(get);
            QCOMPARE(covered.status, 200);
            QCOMPARE(covered.contentType, QByteArray("image/png"));
            const QImage shown = QImage::fromData(covered.body);
            QCOMPARE(shown.size(), original.size());
            QCOMPARE(inked(shown, weight), 0);
            QCOMPARE(inked(shown, systolic), 0);
            QCOMPARE(inked(shown, date), inked(original, date));
            // The high-resolution request falls back to the same page.
            QCOMPARE(inked(QImage::fromData(c->get(get + "&hdimage").body), weight), 0);
        }
    }

    // A document attached to the vital signs page and then made the page's
    // primary image stands for the page: its blinded boxes are covered for
    // a reader without the right, whichever request made it primary, and
    // in whatever page format it came. An attached image left a secondary
    // one keeps its pixels, and the monitor gets the bytes as stored.
    void anAttachedImageMadePrimaryIsCovered_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("moved");
        QTest::newRow("png, image review") << QByteArray("png") << false;
        QTest::newRow("jpg, image review") << QByteArray("jpg") << false;
        QTest::newRow("png, filed as a page of its own") << QByteArray("png") << true;
    }
    void anAttachedImageMadePrimaryIsCovered()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, moved);
        auto mon = session(*running, monitor);
        auto rev = session(*running, reviewer);
        QVERIFY(mon && rev);
        // The Week 3 page, entered on screen with its page image.
        const QByteArray own = ost::sequencePrefix(*mon) + "001";
        const QByteArray page = seedFile(QStringLiteral("studies/254/images/2612_0015002.png"));
        QCOMPARE(mon->post("/DEdid?cmd=putimage&imageid=" + own + "&format=png", page).status, 200);
        QCOMPARE(mon->post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2",
                        "d|1|1|" + own + "|254|2|3|1001|19/11/2026|71.8|124|35|0|1|*|*|\r\n")
                     .status,
            200);
        // Page > Attach Patient Document, twice: a photo of the page with
        // its values, and another left a secondary image.
        QByteArray photo = page;
        if (format != "png") {
            QBuffer out(&photo);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(QImage::fromData(page).save(&out, format.constData(), 100));
        }
        const QByteArray keys = "&id=1001&visit=3&plate=2";
        const QByteArray attach = "/DEdid?cmd=attachsecondary&format=" + format + keys + "&imageid=";
        const QByteArray docs = ost::sequencePrefix(*mon);
        const QByteArray first = docs + "001";
        QCOMPARE(mon->post(attach + QUrl::toPercentEncoding(QString::fromLatin1(first)), photo).status, 200);
        QCOMPARE(mon->post(attach + QUrl::toPercentEncoding(QString::fromLatin1(docs + "002")), photo).status, 200);
        const QByteArray get = "/DEdid?cmd=getimage&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(first));
        QCOMPARE(rev->get(get).body, photo);

        if (moved) {
            // The key fix of the image review: the photo becomes page
            // 1001/4/2, a new pending page.
            QCOMPARE(mon->post("/DEdid?cmd=changekeys&id=1001&visit=3&plate=2&reason=Other%20visit",
                            "d|3|0|" + first + "|254|2|4|1001|19/11/2026|71.8|124|35|0|3|*|*|\r\n")
                         .status,
                200);
            QVERIFY(running->storedPage("id=1001&visit=4&plate=2").startsWith(QByteArray("d|3|0|" + first + "|")));
        } else {
            // Page > Review Images, Primary, Apply: the record line as the
            // review sends it, naming the photo.
            QCOMPARE(mon->post("/DEdid?cmd=putrecord" + keys,
                            "d|1|1|" + first + "|254|2|3|1001|19/11/2026|71.8|124|35|0|1|monitor 26/11/19 "
                            "10:00:00|*|\r\n")
                         .status,
                200);
            QVERIFY(running->storedPage("id=1001&visit=3&plate=2").startsWith(QByteArray("d|1|1|" + first + "|")));
        }

        const VxReply full = mon->get(get);
        QCOMPARE(full.status, 200);
        QCOMPARE(full.body, photo);
        const QImage original = QImage::fromData(photo);
        QVERIFY(inked(original, weight) > 0 && inked(original, systolic) > 0);
        const VxReply covered = rev->get(get);
        QCOMPARE(covered.status, 200);
        QCOMPARE(covered.contentType, "image/" + format);
        const QImage shown = QImage::fromData(covered.body);
        QCOMPARE(shown.size(), original.size());
        QCOMPARE(inked(shown, weight), 0);
        QCOMPARE(inked(shown, systolic), 0);
        QVERIFY(inked(shown, visitDate) > 0);
        // The photo left a secondary image keeps its pixels.
        QCOMPARE(rev->get("/DEdid?cmd=getimage&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(docs + "002"))).body, photo);
    }
};

OST_TEST(VxServerOutputs)
#include "tst_serveroutputs.moc"
