/*
 * Checks the two steps that fit a number to its field: layoutNumber shapes a value to the format
 * or, without one, to the store length, and numberReadBackMessage words the difference between the
 * value given and the value read back. An empty message means that nothing needs reporting. Most
 * cases sit in the table of layout_data; MarkingTranslator serves the one test that looks at the
 * translation context.
 */
#include "OstTest.h"

#include "entry/NumberLayout.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// Marks every text of the field editor's context, so a test sees which
// messages go through it.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *text, const char *, int) const override
    {
        // A null string tells Qt that this translator has no text, so texts of other contexts stay
        // unmarked.
        if (qstrcmp(context, "FieldWidget") != 0)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(text) + QStringLiteral(">");
    }
    // No translation file is loaded, so the inherited isEmpty would return true, and
    // installTranslator reports failure for an empty translator.
    bool isEmpty() const override { return false; }
};

} // namespace

// Laying a number out to its field's format or store length.
class NumberLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    // An empty shown value together with a message means that the number was refused. A shown
    // value with a message means that it was kept in a changed form.
    void layout_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("recordPos");
        QTest::addColumn<int>("storeLen");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        const QString dropped = "decimal places have been dropped";
        const QString large = "value is too large to fit in the field";
        const QString invalid = "invalid Number value";
        auto mismatch = [](const char *f) { return QString("Number value does not match format %1").arg(f); };
        QTest::newRow("nnn.nn drop") << "nnn.nn" << 10 << 6 << "12.345"
                                     << "012.34" << dropped;
        // Dropping a zero at the end loses nothing, so the value is shortened without a message,
        // unlike 12.345 above.
        QTest::newRow("nnn.nn zero drop") << "nnn.nn" << 10 << 6 << "12.340"
                                          << "012.34"
                                          << "";
        QTest::newRow("nnn.nn whole") << "nnn.nn" << 10 << 6 << "12"
                                      << "012.00"
                                      << "";
        QTest::newRow("nnn 5.0") << "nnn" << 10 << 3 << "5.0"
                                 << "005"
                                 << "";
        // Surplus decimals are cut and not rounded: 5.5 becomes 005, where rounding up would give
        // 006.
        QTest::newRow("nnn 5.5") << "nnn" << 10 << 3 << "5.5"
                                 << "005" << dropped;
        QTest::newRow("nnn too large") << "nnn" << 10 << 3 << "1234"
                                       << "" << large;
        // Four digits for three places, but the first is a zero and can go. In 1234 every digit
        // counts, so that value is refused.
        QTest::newRow("nnn leading zero") << "nnn" << 10 << 3 << "0123"
                                          << "123"
                                          << "";
        // The format has no place for a sign. Losing a minus would change the value, so it is
        // refused; a plus means nothing and is dropped in the next row.
        QTest::newRow("nn minus") << "nn" << 10 << 2 << "-5"
                                  << "" << mismatch("nn");
        QTest::newRow("nn plus") << "nn" << 10 << 2 << "+5"
                                 << "05"
                                 << "";
        // A small s shows a sign only if one was given and otherwise uses the place for a digit:
        // +7 gives +07, 7 gives 007. A capital S always shows one, so 4 gives +04.0 below.
        QTest::newRow("snn plus") << "snn" << 10 << 3 << "+7"
                                  << "+07"
                                  << "";
        QTest::newRow("snn plain") << "snn" << 10 << 3 << "7"
                                   << "007"
                                   << "";
        QTest::newRow("Snn.n minus") << "Snn.n" << 10 << 5 << "-3.25"
                                     << "-03.2" << dropped;
        QTest::newRow("Snn.n plain") << "Snn.n" << 10 << 5 << "4"
                                     << "+04.0"
                                     << "";
        // The sign takes one of the four places, which leaves three for digits, so 1234 is too
        // large here although it is four characters long.
        QTest::newRow("Snnn too large") << "Snnn" << 10 << 4 << "1234"
                                        << "" << large;
        QTest::newRow("Snnn leading zero") << "Snnn" << 10 << 4 << "0123"
                                           << "+123"
                                           << "";
        // A digit written in the format is fixed: the value must have 1 in that place. A short
        // value is not completed with it, so 123 is refused and does not become 1123.
        QTest::newRow("fixed digit ok") << "1nnn" << 10 << 4 << "1234"
                                        << "1234"
                                        << "";
        QTest::newRow("fixed digit wrong") << "1nnn" << 10 << 4 << "2234"
                                           << "" << mismatch("1nnn");
        QTest::newRow("fixed digit short") << "1nnn" << 10 << 4 << "123"
                                           << "" << mismatch("1nnn");
        QTest::newRow("pid pad") << "nnnnn" << 6 << 5 << "42"
                                 << "00042"
                                 << "";
        QTest::newRow("pid large") << "nnnnn" << 6 << 5 << "123456"
                                   << "" << large;
        QTest::newRow("pid invalid") << "nnnnn" << 6 << 5 << "4x"
                                     << "" << invalid;
        // The dash takes no place in the stored number, so 12-nnn works like 12nnn. The mismatch
        // message of the next row names the format in that form, without the dash.
        QTest::newRow("pid dash") << "12-nnn" << 6 << 5 << "12345"
                                  << "12345"
                                  << "";
        QTest::newRow("pid dash wrong") << "12-nnn" << 6 << 5 << "13345"
                                        << "" << mismatch("12nnn");
        // Without a format the store length is the measure: 0007 loses one zero to fit three
        // places, and 1234 has none to lose.
        QTest::newRow("store zeros") << "" << 10 << 3 << "0007"
                                     << "007"
                                     << "";
        QTest::newRow("store large") << "" << 10 << 3 << "1234"
                                     << "" << large;
        QTest::newRow("store decimals") << "" << 10 << 3 << "1.25"
                                        << "1.25" << dropped;
        QTest::newRow("not a number") << "nn" << 10 << 2 << "1a"
                                      << "" << invalid;
        QTest::newRow("not a number no format") << "" << 10 << 2 << "1a"
                                                << "" << invalid;
        // An empty value stays empty; it is not padded to 000 and gives no message.
        QTest::newRow("empty") << "nnn" << 10 << 3 << ""
                               << ""
                               << "";
    }
    void layout()
    {
        QFETCH(QString, format);
        QFETCH(int, recordPos);
        QFETCH(int, storeLen);
        QFETCH(QString, value);
        // The last argument must agree with the format, so it is worked out from the same text.
        const NumberLayoutResult r = layoutNumber(value, format, recordPos, storeLen, isPlainNumberFormat(format));
        QTEST(r.value, "shown");
        QTEST(r.message, "message");
    }

    // The messages are translated where the field editor's own are.
    void messagesTranslated()
    {
        // A failing QCOMPARE leaves the function at once. All four messages are therefore fetched
        // first and the marker is taken out before the first comparison; the texts were translated
        // when they were made and keep their marks.
        MarkingTranslator marker;
        QCoreApplication::installTranslator(&marker);
        const QString invalid = layoutNumber(QStringLiteral("4x"), QStringLiteral("nnnnn"), 6, 5, true).message;
        const QString large = layoutNumber(QStringLiteral("1234"), QStringLiteral("nnn"), 10, 3, true).message;
        const QString dropped = layoutNumber(QStringLiteral("5.5"), QStringLiteral("nnn"), 10, 3, true).message;
        const QString truncated = numberReadBackMessage(QStringLiteral("12/345"), QStringLiteral("12/34"), false);
        QCoreApplication::removeTranslator(&marker);
        QCOMPARE(invalid, QStringLiteral("<invalid Number value>"));
        QCOMPARE(large, QStringLiteral("<value is too large to fit in the field>"));
        QCOMPARE(dropped, QStringLiteral("<decimal places have been dropped>"));
        QCOMPARE(truncated, QStringLiteral("<value is too large and has been truncated>"));
    }

    void patternFormatPassesUnchanged()
    {
        // The slash makes this a pattern and not a plain number. Such a value is passed on as it
        // came, with numeric false, and a misfit only shows when it is read back.
        QVERIFY(!isPlainNumberFormat(QStringLiteral("nn/nn")));
        const NumberLayoutResult r = layoutNumber(QStringLiteral("12/34"), QStringLiteral("nn/nn"), 10, 5, false);
        QCOMPARE(r.value, QStringLiteral("12/34"));
        QVERIFY(r.message.isEmpty());
        QVERIFY(!r.numeric);
    }

    void readBack()
    {
        // The last argument tells whether the format is a plain number. If so, 12.340 and 012.34
        // count as the same value; 12a read back as 12 has lost a character and is reported.
        QCOMPARE(numberReadBackMessage("12.340", "012.34", true), QString());
        QCOMPARE(numberReadBackMessage("12a", "12", true),
            QStringLiteral("illegal/unexpected characters have been removed"));
        // For patterns the texts are compared. Nothing read back means too large, a read-back that
        // is the start of the value, such as 12/34 of 12/345, means truncated, and another
        // difference means modified.
        QCOMPARE(numberReadBackMessage("12/34", "", false), QStringLiteral("value is too large to fit in the field"));
        QCOMPARE(numberReadBackMessage("12/345", "12/34", false),
            QStringLiteral("value is too large and has been truncated"));
        QCOMPARE(numberReadBackMessage("ab/cd", "12/34", false),
            QStringLiteral("value has been modified to fit field format"));
        QCOMPARE(numberReadBackMessage("12/34", "12/34", false), QString());
    }
};

// The moc include has to come after the class, since it holds the meta-object code for a Q_OBJECT
// class defined in a .cpp file.
OST_TEST(NumberLayoutTest)
#include "tst_numberlayout.moc"
