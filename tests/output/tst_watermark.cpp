// Watermark definitions: reading the study's lines with their value rules,
// the list's unique names, decoding and the written line.

#include "OstTest.h"

#include "output/VXwatermark.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {
// Loads the text and returns the record of the last watermark in the list, or an empty string if
// there is none. With several lines in the text, the return value therefore shows just one of
// them. The stream needs a pointer to a string it may change, hence the copy.
QString line(VXwatermarkList &list, const QString &text)
{
    QString copy = text;
    QTextStream s(&copy);
    list.load(s);
    return list.isEmpty() ? QString() : list.at(list.size() - 1)->getRecordString();
}
} // namespace

class WatermarkTest : public QObject
{
    Q_OBJECT

private slots:
    // The fields of a line are name, description, text, size, colour, alpha, position, box and
    // roles, split at the bars.
    void lineFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("rgb");
        QTest::addColumn<int>("alpha"); // getAlpha
        QTest::addColumn<int>("channel"); // getA
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("box");
        QTest::addColumn<QString>("roles");

        // Values out of range fall back: size 0 to 10, alpha 150 to 50 and position 5 to 0. The
        // blank role between the commas is dropped.
        QTest::newRow("trial") << "Trial|desc|TEXT|0|0,,|150|5|1|monitor, ,cra" << 10 << "0,0,0" << 50 << 127 << 0
                               << true << "monitor,cra";
        // These are the defaults of fields that the line does not have: size 10, red, alpha 50, no
        // box and no roles.
        QTest::newRow("name alone") << "Solo" << 10 << "255,0,0" << 50 << 127 << 0 << false << "";
        QTest::newRow("bad colour") << "C|||12|abc, 300, -4|50|1|0|r" << 12 << "0,0,0" << 50 << 127 << 1 << false
                                    << "r";
        QTest::newRow("empty colour") << "C|||12||50|2|0|r" << 12 << "255,0,0" << 50 << 127 << 2 << false << "r";
        QTest::newRow("alpha 0") << "A|||10|1,2,3|0|0|0|r" << 10 << "1,2,3" << 0 << 255 << 0 << false << "r";
        // Alpha is a transparency in percent, while getA gives the opacity from 0 to 255, rounded
        // down: 255 * (100 - 30) / 100 = 178.5 becomes 178.
        QTest::newRow("alpha 30") << "A|||10|1,2,3|30|0|0|r" << 10 << "1,2,3" << 30 << 178 << 0 << false << "r";
        QTest::newRow("alpha 50") << "A|||10|1,2,3|50|0|0|r" << 10 << "1,2,3" << 50 << 127 << 0 << false << "r";
        QTest::newRow("alpha 100") << "A|||10|1,2,3|100|0|0|r" << 10 << "1,2,3" << 100 << 0 << 0 << false << "r";
        QTest::newRow("alpha 101") << "A|||10|1,2,3|101|0|0|r" << 10 << "1,2,3" << 50 << 127 << 0 << false << "r";
        // An empty alpha field reads as 0, fully opaque, whereas a missing one keeps the default
        // of 50. The position "x" reads as 0.
        QTest::newRow("alpha empty") << "A|||10|1,2,3||x|0|r" << 10 << "1,2,3" << 0 << 255 << 0 << false << "r";
        QTest::newRow("alpha missing") << "A|||10|1,2,3" << 10 << "1,2,3" << 50 << 127 << 0 << false << "";
    }
    void lineFields()
    {
        QFETCH(QString, text);
        VXwatermarkList list;
        const QString written = line(list, text);
        QCOMPARE(list.size(), 1);
        VXwatermark *w = list.at(0);
        QTEST(w->getSize(), "size");
        QTEST(w->getRGB(), "rgb");
        QTEST(w->getAlpha(), "alpha");
        QTEST(w->getA(), "channel");
        QTEST(w->getTextColor().alpha(), "channel");
        // The transparency goes into the text colour alone; getColor stays opaque.
        QCOMPARE(w->getColor().alpha(), 255);
        QTEST(w->getPosition(), "position");
        QTEST(w->isDrawBox(), "box");
        QTEST(w->getRoles(), "roles");

        // Written back and read again, the line stays the same.
        VXwatermarkList again;
        QCOMPARE(line(again, written), written);
    }

    void storedAsSet()
    {
        VXwatermarkList list;
        const QString written = line(list, QStringLiteral("C|d|t|0|abc, 300, -4|150|5|1| monitor , cra"));
        // The record keeps the colour parts as read, 300 and -4 included, although getRGB gives
        // 0,0,0 for the same colour above. The size is written already corrected, and the roles
        // are trimmed.
        QCOMPARE(written, QStringLiteral("C|d|t|10|0,300,-4|127|0|1|monitor,cra"));
        QVERIFY(!list.at(0)->exists(QStringLiteral("Monitor")));
        VXwatermarkList solo;
        line(solo, QStringLiteral("Solo"));
        // A watermark without roles does not match the empty role.
        QVERIFY(!solo.findByRole(QString()));
        QCOMPARE(solo.at(0)->getText(), QString());
        // A "%1" in a value is text, not filled in.
        VXwatermark w(QStringLiteral("%1"));
        // Filling the record with chained arg() calls would take these markers for its own places.
        w.setText(QStringLiteral("%2 %11"));
        QCOMPARE(w.getRecordString(), QStringLiteral("%1||%2 %11|10|255,0,0|50|0|0|"));
    }

    void listRules()
    {
        VXwatermarkList list;
        // The comment, the empty line and the line without a name add nothing. The second "W" is
        // refused, so the first keeps its description, while "w" counts as another name. " #x"
        // starts with a blank, which makes it a name and not a comment.
        line(list, QStringLiteral("# a comment|x\n\nW|first|A\nW|second|B\nw|lower|C\n #x|blank|D\n|noname|E\n"));
        QCOMPARE(list.getNameList(), (QStringList { "W", "w", " #x" }));
        QCOMPARE(list.find(QStringLiteral("W"))->getDesc(), QStringLiteral("first"));
        QCOMPARE(list.indexOf(QStringLiteral("w")), 1);
        QCOMPARE(list.indexOf(QStringLiteral("none")), -1);
        QVERIFY(!list.append(nullptr));
        VXwatermark dup(QStringLiteral("W"));
        // The name is taken, so the list must not keep the pointer to this local object.
        QVERIFY(!list.insert(0, &dup));
        QVERIFY(list.insert(0, new VXwatermark(QStringLiteral("front"))));
        QCOMPARE(list.getNameList().first(), QStringLiteral("front"));

        VXwatermarkList roles;
        line(roles, QStringLiteral("A|||10|||||x\nB|||10|||||r,s\nC|||10|||||s\n"));
        // B and C both have the role "s"; the first in list order is returned.
        QCOMPARE(roles.findByRole(QStringLiteral("s"))->getName(), QStringLiteral("B"));
        QVERIFY(!roles.findByRole(QStringLiteral("S")));

        // Bytes that look like a UTF-16 mark are still read as UTF-8.
        QByteArray bytes("\xfe\xffN|d|T\n");
        // By default QTextStream takes a leading fe ff for UTF-16 and would turn the rest into
        // other characters, so load has to settle the encoding itself.
        QTextStream bytesIn(&bytes);
        VXwatermarkList marked;
        marked.load(bytesIn);
        QCOMPARE(marked.size(), 1);
        // The two bytes are not valid UTF-8 and decode to replacement characters, so just the end
        // of the name is compared.
        QVERIFY(marked.at(0)->getName().endsWith(QLatin1Char('N')));
        QCOMPARE(marked.at(0)->getText(), QStringLiteral("T"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("marks.txt"));
        QVERIFY(roles.save(path));
        VXwatermarkList back;
        QVERIFY(back.read(path));
        QCOMPARE(back.data(), roles.data());
        // The directory "none" does not exist, so the file can be neither opened nor created.
        QVERIFY(!back.read(dir.filePath(QStringLiteral("none/x"))));
        QVERIFY(!back.save(dir.filePath(QStringLiteral("none/x"))));
        back.clear();
        QVERIFY(back.isEmpty());
    }

    void decoding()
    {
        VXwatermark w(QStringLiteral("W"));
        QCOMPARE(w.getDecodedText(), QString());
        // The text holds a backslash and an "n", which decode turns into a line break. Markers are
        // matched by case, so "%vxuser" stays.
        w.setText(QStringLiteral("A\\nB %VXUSER %vxuser"));
        w.decode(QStringLiteral("monitor"));
        QCOMPARE(w.getDecodedText(), QStringLiteral("A\nB monitor %vxuser"));
        // The raw text is left as it was, so it can be decoded again for another user.
        QCOMPARE(w.getText(), QStringLiteral("A\\nB %VXUSER %vxuser"));

        w.setText(QStringLiteral("%VXDATE %VXTIME"));
        w.decode(QString());
        const QString d = w.getDecodedText();
        // The clock moves on, so the shape of date and time is checked and not their value.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(d).hasMatch(),
            qPrintable(d));

        // A text of only the user, decoded with no login name, is empty.
        w.setText(QStringLiteral("%VXUSER"));
        w.decode(QString());
        QVERIFY(!w.hasDecodedText());
        w.decode(QStringLiteral("u"));
        QVERIFY(w.hasDecodedText());

        VXwatermark other(QStringLiteral("O"));
        other.setText(QStringLiteral("X"));
        other.setAlpha(200);
        other.setRGB(-1, 2, 3);
        other.setRoles(QStringLiteral("a,b"));
        w.copy(&other);
        QCOMPARE(w.getName(), QStringLiteral("W"));
        // Out of range, alpha 200 and red -1 show up in the copy's record as 50 and 255. The name
        // is not copied, as names must stay unique within a list.
        QCOMPARE(w.getRecordString(), QStringLiteral("W||X|10|255,2,3|50|0|0|a,b"));
        QVERIFY(!w.equal(&other));
        QVERIFY(w.equal(&w));
        QVERIFY(!w.equal(nullptr));
    }
};

OST_TEST(WatermarkTest)

#include "tst_watermark.moc"
