#include "OstTest.h"

#include "batch/BatchLogText.h"

#include <QBuffer>
#include <QTest>

// The packed text of a run log: whatever is appended, in whatever steps,
// and whatever is put in at a piece's end, reads back and is written byte
// for byte as the same text held whole.
class BatchLogTextTest : public QObject
{
    Q_OBJECT

    static QByteArray written(const BatchLogText &t)
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        return t.write(buffer) ? out : QByteArray("write failed");
    }

private slots:
    void sameAsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("insertAt");

        // Steps of whole units of 13 UTF-16 units: no step parts a character.
        QString wide;
        for (int i = 0; i < 30000; ++i)
            wide += QString::fromUcs4(U"<K i=\"\U0001F600\"/>\u00E9 ");
        QTest::newRow("empty") << QString() << 10 << -1;
        QTest::newRow("one small step") << QStringLiteral("<BATCHLOG/>") << 100 << -1;
        QTest::newRow("many pieces, odd steps") << wide << 975 << -1;
        QTest::newRow("many pieces, one step") << wide << int(wide.size()) << -1;
        QTest::newRow("put in early") << wide << 5005 << 2;
        QTest::newRow("put in at the end") << wide << 5005 << int(wide.size());
    }

    void sameAsWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, step);
        QFETCH(int, insertAt);

        const QString put = QStringLiteral("\n <R><K i=\"7\"/></R>").repeated(5000);
        BatchLogText t;
        QString whole;
        qsizetype piece = -1;
        for (qsizetype at = 0; at < text.size(); at += step) {
            const QStringView part = QStringView(text).mid(at, step);
            t.append(part);
            whole += part;
            if (insertAt >= 0 && piece < 0 && at + step >= insertAt) {
                piece = t.endPiece();
                whole += put;
            }
        }
        if (piece >= 0)
            t.insert(piece, put);

        QCOMPARE(t.isEmpty(), whole.isEmpty());
        QCOMPARE(t.utf8Size(), whole.toUtf8().size());
        QCOMPARE(t.text(), whole);
        QCOMPARE(t.toUtf8(), whole.toUtf8());
        QCOMPARE(written(t), whole.toUtf8());

        BatchLogText same;
        same = whole;
        QVERIFY(same == t);
        BatchLogText copy = t;
        copy.append(u"x");
        QVERIFY(copy != t);
        QCOMPARE(t.text(), whole);
        t.clear();
        QVERIFY(t.isEmpty());
        QCOMPARE(t.text(), QString());
    }
};

OST_TEST(BatchLogTextTest)
#include "tst_batchlogtext.moc"
