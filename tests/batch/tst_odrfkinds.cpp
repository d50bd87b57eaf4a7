#include "OstTest.h"
#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "model/Record.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The output retrieval file of a batch run over the demo study's pages, as
// the server holds them: a page entered on screen ("R" fifth) leaves the
// image column empty, a faxed page names its image, a lost page
// ("0000/0000000") keeps its name.
class OdrfKindsTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
    }

    void imageColumnByPageKind()
    {
        QTemporaryDir dir;
        BatchActionOdrf odrf;
        odrf.folder = dir.path();
        odrf.file = dir.filePath(QStringLiteral("out.drf"));
        QVERIFY(odrf.startOdrf(QStringLiteral("mona"), QStringLiteral("vitals")));
        for (const char *keys : { "id=1001&plate=1&visit=0", "id=3001&plate=1&visit=0", "id=1001&plate=2&visit=2" }) {
            const QByteArray line = server.storedPage(keys).split('\n').value(0);
            QVERIFY2(line.startsWith("d|"), keys);
            const Record r(LocalLine::ofFile(QString::fromUtf8(line.mid(2))));
            QVERIFY(odrf.saveKey(r.getPatientID(), int(r.getVisitNumber()), int(r.getPlateNumber()), r.getImageName()));
        }
        odrf.endOdrf();
        QFile f(odrf.file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n').mid(2);
        QCOMPARE(lines,
            (QList<QByteArray> { "               1001|    0|    1|\r", "               3001|    0|    1|2612/0001002\r",
                "               1001|    2|    2|0000/0000000\r", "" }));
    }
};

OST_TEST(OdrfKindsTest)
#include "tst_odrfkinds.moc"
