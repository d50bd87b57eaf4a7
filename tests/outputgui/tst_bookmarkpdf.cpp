// The bookmarked PDF of the window half against vxserver: the print engine
// draws every page, faxed pages ask for their arrival context, and the
// options summary carries the texts escaped. Every file goes through qpdf.

#include "OstTest.h"
#include "TestSupport.h"

#include "DemoSession.h"
#include "PdfTools.h"
#include "VxServerProcess.h"

#include "output/gui/BookmarkPDF.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class BookmarkPdfTest : public QObject
{
    Q_OBJECT

    ost::VxServerProcess server;
    QTemporaryDir dir;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void drawsEveryPageWithThePrintEngine()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        BookmarkPDF pdf(s.study.get());
        const QString path = dir.filePath(QStringLiteral("drawn.pdf"));
        QVERIFY(pdf.init(path, QString(), QString(), QString(), QString(), QString(), QString(),
            QStringLiteral("Patients <1001> & 3001"), QStringLiteral("Arrival %VXCONTEXT"), QString(), 3, 0, false));
        QVERIFY2(pdf.details.contains(QStringLiteral("Title: Patients &lt;1001&gt; &amp; 3001<br>")),
            qPrintable(pdf.details));
        // A faxed page gives its data page and its page image; a record
        // entered on screen its data page.
        pdf.setRecords({ QStringLiteral("3001|1|0"), QStringLiteral("1001|1|0") });
        server.clearLog();
        const int pages = pdf.create(true, false, true, true, true, false, false, 0, QString(), QString());
        QVERIFY2(pdf.errorText.isEmpty(), qPrintable(pdf.errorText));
        QCOMPARE(pages, 3);
        const int asked = int(server.requestLog().count("getincomingreceipt"));

        QCOMPARE(qpdfCheck(path), 0);
        QCOMPARE(outlineOf(path),
            QStringLiteral("Patients <1001> & 3001[ID 3001[Screening[Enrolment of 3001 (data)|Enrolment of 3001]]|"
                           "ID 1001[Screening[Enrolment of 1001 (data)]]]"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Each page carries the print engine's picture at its own width.
        QCOMPARE(int(bytes.count("/Subtype /Image")), 3);
        const QRegularExpression width(QStringLiteral("/Width (\\d+)"));
        auto it = width.globalMatch(QString::fromLatin1(bytes));
        int widths = 0;
        while (it.hasNext()) {
            QVERIFY(it.next().captured(1).toInt() >= 864);
            ++widths;
        }
        QCOMPARE(widths, 3);

        // The arrival context is asked from the server for the faxed
        // pages, and only when the header or footer shows it.
        QVERIFY(asked >= 2);
        BookmarkPDF plain(s.study.get());
        QVERIFY(plain.init(dir.filePath(QStringLiteral("plain.pdf")), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), QStringLiteral("Arrival"), QString(), 3, 0, false));
        plain.setRecords({ QStringLiteral("3001|1|0"), QStringLiteral("1001|1|0") });
        server.clearLog();
        QCOMPARE(plain.create(true, false, true, true, true, false, false, 0, QString(), QString()), 3);
        QCOMPARE(int(server.requestLog().count("getincomingreceipt")), 0);
    }

    // A page image the server refuses fails the document with the server's
    // text, where a missing one gives a page without it; it is no cancel,
    // and the old file stays. The same document once the server answers is
    // written.
    void aRefusedPageImageFailsTheDocument()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        const QString path = dir.filePath(QStringLiteral("refused.pdf"));
        const QByteArray old("old file, kept\n");
        QVERIFY(ost::writeFileBytes(path, old));
        QVERIFY(server.faultStatus(QStringLiteral("getimage"), 500, QStringLiteral("Image store <offline>")));
        {
            BookmarkPDF pdf(s.study.get());
            QVERIFY(pdf.init(path, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                QString(), QString(), 3, 0, false));
            pdf.setRecords({ QStringLiteral("3001|1|0") });
            QCOMPARE(pdf.create(true, false, true, true, true, false, false, 0, QString(), QString()), 0);
            QCOMPARE(pdf.errorText, QStringLiteral("Image store &lt;offline&gt;"));
            QVERIFY(!pdf.cancelled);
        }
        QCOMPARE(ost::fileBytes(path), old);

        QVERIFY(server.clearFaults());
        BookmarkPDF pdf(s.study.get());
        QVERIFY(pdf.init(path, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
            QString(), 3, 0, false));
        pdf.setRecords({ QStringLiteral("3001|1|0") });
        QCOMPARE(pdf.create(true, false, true, true, true, false, false, 0, QString(), QString()), 2);
        QVERIFY2(pdf.errorText.isEmpty(), qPrintable(pdf.errorText));
        QCOMPARE(qpdfCheck(path), 0);
    }
};
OST_TEST(BookmarkPdfTest)

#include "tst_bookmarkpdf.moc"
