/*
 * Writes field maps to real files in temporary directories, reads them back through ImpMap and
 * compares the bytes, the loaded fields and the exact message text. ImpMap carries the state: a
 * test sets curPlate before read, which checks the file's plate against it, and afterwards looks
 * at isLoaded, errMsg and mapFile. One test passes a map's separator on to ImpData to load the
 * data file that belongs to it.
 */
#include "OstTest.h"

#include "import/core/ImpData.h"
#include "import/core/ImpMap.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The QFile is closed and flushed by its destructor on return, so the bytes are on disk before the
// caller opens the path. The file lives only as long as the caller's QTemporaryDir.
QString write(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("vitals.map"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

} // namespace

class ImpMapTest : public QObject
{
    Q_OBJECT
private slots:
    void savedBytesReadBack()
    {
        QTemporaryDir dir;
        ImpMap map;
        map.createdBy = QStringLiteral("monitor");
        map.createdAt = QStringLiteral("2026/05/01 12:00:00");
        map.mapStudy = 254;
        map.mapPlate = 2;
        map.mapField = QStringLiteral("1|2||4|");
        // The value holds an equals sign of its own, so the saved line is MapValue=|a=b||| and
        // reading must split at the first one only.
        map.mapValue = QStringLiteral("|a=b|||");
        map.mapSep = QStringLiteral("\t");
        map.mapHeader = QStringLiteral("yes");
        const QString path = dir.filePath(QStringLiteral("m.map"));
        QVERIFY(map.save(path));
        QCOMPARE(map.mapFile, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Key order and the raw tab are part of the expected format, and a field never set, here
        // MapFormat, still gets its line with nothing after the equals sign.
        QCOMPARE(f.readAll(),
            QByteArray("# Ostrella Import field map created by monitor 2026/05/01 12:00:00\n"
                       "MapStudy=254\nMapPlate=2\nMapField=1|2||4|\nMapValue=|a=b|||\n"
                       "MapSep=\t\nMapHeader=yes\nMapFormat=\n"));

        ImpMap back;
        back.curPlate = 2;
        QVERIFY(back.read(path));
        QVERIFY(back.isLoaded);
        QCOMPARE(back.errMsg, QString());
        QCOMPARE(back.mapStudy, 254);
        QCOMPARE(back.mapField, map.mapField);
        QCOMPARE(back.mapValue, QStringLiteral("|a=b|||"));
        QCOMPARE(back.mapSep, QStringLiteral("\t"));
        QCOMPARE(back.mapHeader, QStringLiteral("yes"));
        back.clear();
        QVERIFY(!back.isLoaded);
        QCOMPARE(back.mapSep, QString());
    }

    void readValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("message");
        // Values are normalised on reading: YES becomes yes and a semicolon separator becomes a
        // bar.
        QTest::newRow("YES and semicolon") << QByteArray("MapPlate=2\nMapHeader=YES\nMapSep=;\n") << true << "|"
                                           << "yes"
                                           << "";
        QTest::newRow("true is no, comma, any order")
            << QByteArray("# c\n\nMapSep=,\nMapHeader=true\n  MapPlate=2  \n") << true << ","
            << "no"
            << "";
        // A plate other than curPlate (5 against 2) is only a warning: read still returns true and
        // leaves its message in errMsg.
        QTest::newRow("another plate") << QByteArray("MapPlate=5\nMapField=1|\n") << true << ""
                                       << ""
                                       << "This map file is for another plate 5!";
        // The earlier valid MapPlate=2 does not rescue the file once a later line gives 0.
        QTest::newRow("plate 0") << QByteArray("MapPlate=2\nMapStudy=254\nMapPlate=0\nMapField=1|\n") << false << ""
                                 << ""
                                 << "Error: invalid plate number";
        QTest::newRow("no study or plate") << QByteArray("MapField=1|\n") << false << ""
                                           << ""
                                           << "Error: invalid plate number";
        // Study and plate do not count as map content. The %1 is filled with the file's path in
        // readValues.
        QTest::newRow("only numbers") << QByteArray("MapStudy=254\nMapPlate=2\n") << false << ""
                                      << ""
                                      << "Error: No field map info loaded from file:<br>%1";
        // The hundred filler lines push both keys past the part that is read, so the result is the
        // same as for a file without map info, not a plate error.
        QByteArray late;
        for (int i = 0; i < 100; ++i)
            late += "# filler\n";
        late += "MapPlate=2\nMapField=1|\n";
        QTest::newRow("keys from line 101") << late << false << ""
                                            << ""
                                            << "Error: No field map info loaded from file:<br>%1";
    }
    void readValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, sep);
        QFETCH(QString, header);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = write(dir, bytes);
        ImpMap map;
        map.curPlate = 2;
        QCOMPARE(map.read(path), ok);
        // Messages without a %1 come through arg unchanged; Qt merely logs a warning for them.
        QCOMPARE(map.errMsg, message.arg(path));
        QCOMPARE(map.isLoaded, ok);
        if (ok) {
            QCOMPARE(map.mapSep, sep);
            QCOMPARE(map.mapHeader, header);
            QCOMPARE(map.mapFile, path);
        }
    }

    void unopenableFiles()
    {
        QTemporaryDir dir;
        ImpMap map;
        // The directory gone is never created, so opening fails for writing as well as for
        // reading. Only the save message adds the system's reason.
        const QString path = dir.filePath(QStringLiteral("gone/m.map"));
        QVERIFY(!map.save(path));
        QCOMPARE(
            map.errMsg, QStringLiteral("Error: unable to open file:<br> %1<br>No such file or directory").arg(path));
        QCOMPARE(map.mapFile, QString());
        QVERIFY(!map.read(path));
        QCOMPARE(map.errMsg, QStringLiteral("Error: unable to open file:<br> %1").arg(path));
    }

    // The demo's vitals file and its map: the map names plate 2 and the
    // file's settings, and the file gives one full row per patient.
    void demoMapAndFile()
    {
        ImpMap map;
        map.curPlate = 2;
        QVERIFY(map.read(QStringLiteral(OST_DEMO_SEED "/import/vitals.map")));
        QCOMPARE(map.errMsg, QString());
        // Fields and values must have the same number of bars, since the two lists are matched by
        // position.
        QCOMPARE(map.mapField.count(QLatin1Char('|')), 15);
        QCOMPARE(map.mapValue.count(QLatin1Char('|')), 15);
        QCOMPARE(map.mapHeader, QStringLiteral("yes"));
        QFile file(QStringLiteral(OST_DEMO_SEED "/import/vitals.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextStream in(&file);
        ImpData data(nullptr);
        data.setDelimiter(map.mapSep);
        data.setHasHeaderRow(true);
        // A false result from load is the success case here; the rows are checked afterwards.
        QVERIFY(!data.load(in, 0));
        QCOMPARE(data.numRows(), 5);
        QCOMPARE(data.getFieldCnt(), 7);
        QCOMPARE(data.getHeaderRow().first(), QStringLiteral("1 -Patient"));
        QCOMPARE(data.getImpRec(3)->values.size(), 7);
    }

    void fullDiskReported()
    {
        // On Linux this device opens normally but fails each write with "no space left", which
        // exercises the write error apart from the open error. Systems without it skip the test.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        ImpMap map;
        map.mapPlate = 2;
        QVERIFY(!map.save(QStringLiteral("/dev/full")));
        QCOMPARE(map.errMsg, QStringLiteral("Error: unable to write file:<br> /dev/full<br>No space left on device"));
        // mapFile is set only by a save that succeeded, so it stays empty here.
        QCOMPARE(map.mapFile, QString());
    }
};

OST_TEST(ImpMapTest)
#include "tst_impmap.moc"
