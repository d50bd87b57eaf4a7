#include "OstTest.h"
#include "TestSupport.h"

#include "util/RangeLists.h"

#include <cstdlib>

namespace {

// Owns a list for the length of a test.
struct List
{
    rl_node *head = nullptr;
    int status = 0;
    List() = default;
    explicit List(const char *text) { status = rl_fromstring(&head, text); }
    explicit List(rl_node *made)
        : head(made)
    { }
    ~List() { rl_free(head); }
    List(const List &) = delete;
    List &operator=(const List &) = delete;
};

QByteArray text(const rl_node *list, int style = 1)
{
    char *out = rl_tostring(list, style);
    const QByteArray copy(out);
    std::free(out);
    return copy;
}

// Every range with its position: "5@0 1-3@1".
QByteArray dump(const rl_node *list)
{
    QByteArray out;
    for (const rl_node *n = list; n; n = n->next) {
        if (!out.isEmpty())
            out += ' ';
        out += QByteArray::number(n->lo);
        if (n->hi != n->lo)
            out += '-' + QByteArray::number(n->hi);
        out += '@' + QByteArray::number(n->pos);
    }
    return out;
}

} // namespace

class RangeListsTest : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("ranges");
        QTest::newRow("mixed") << QByteArray("5, 1-3, 10~12, 4") << 0 << QByteArray("5@0 1-3@1 10-12@2 4@3");
        QTest::newRow("descending range") << QByteArray("7-2") << 0 << QByteArray("2-7@0");
        QTest::newRow("leading comma") << QByteArray(",1") << 0 << QByteArray("1@0");
        QTest::newRow("white space between") << QByteArray("1 2") << 0 << QByteArray("1@0 2@1");
        QTest::newRow("number after a range") << QByteArray("1-3 5") << 0 << QByteArray("1-3@0 5@1");
        QTest::newRow("empty") << QByteArray("") << 0 << QByteArray();
        QTest::newRow("white space only") << QByteArray("  ") << 0 << QByteArray();
        QTest::newRow("star") << QByteArray("*") << 0 << QByteArray("0-281474976710655@0");
        QTest::newRow("largest 64-bit value")
            << QByteArray("18446744073709551615") << 0 << QByteArray("18446744073709551615@0");
        QTest::newRow("leading dash") << QByteArray("-5") << 1 << QByteArray();
        QTest::newRow("second dash") << QByteArray("1-2-3") << 1 << QByteArray("1-2@0");
        QTest::newRow("ends with a dash") << QByteArray("1-") << 1 << QByteArray("1@0");
        QTest::newRow("two commas") << QByteArray("1,,") << 1 << QByteArray("1@0");
        QTest::newRow("two commas inside") << QByteArray("1,,2") << 1 << QByteArray("1@0");
        QTest::newRow("ends with a comma") << QByteArray("1,") << 1 << QByteArray("1@0");
        QTest::newRow("double dash") << QByteArray("1--3") << 1 << QByteArray("1@0");
        QTest::newRow("dash then comma") << QByteArray("1-,3") << 1 << QByteArray("1@0");
        QTest::newRow("letter") << QByteArray("1,a") << 1 << QByteArray("1@0");
        QTest::newRow("star with more") << QByteArray("*,5") << 1 << QByteArray();
        QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551616") << 1 << QByteArray();
    }
    void reading()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QByteArray, ranges);
        List list(input.constData());
        QCOMPARE(list.status, status);
        QCOMPARE(dump(list.head), ranges);
    }

    void nullText()
    {
        rl_node *list = reinterpret_cast<rl_node *>(this); // overwritten, never read
        QCOMPARE(rl_fromstring(&list, nullptr), 0);
        QVERIFY(list == nullptr);
    }

    void writing()
    {
        List mixed("5, 1-3, 10~12, 4");
        QCOMPARE(text(mixed.head, 1), QByteArray("5, 1-3, 10-12, 4"));
        QCOMPARE(text(mixed.head, 0), QByteArray("5 5|1 3|10 12|4 4|"));
        QCOMPARE(text(mixed.head, 2), QByteArray());
        List all("*");
        QCOMPARE(text(all.head, 1), QByteArray("*"));
        QCOMPARE(text(all.head, 0), QByteArray("0 281474976710655|"));
        QCOMPARE(text(nullptr, 1), QByteArray());
        QCOMPARE(text(nullptr, 0), QByteArray());
    }

    void merging_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("byPos");
        QTest::addColumn<QByteArray>("merged");
        QTest::newRow("by value") << QByteArray("5, 1-3, 10~12, 4") << 0 << QByteArray("1-5@0 10-12@2");
        QTest::newRow("touching") << QByteArray("1-3, 4-6") << 0 << QByteArray("1-6@0");
        QTest::newRow("apart") << QByteArray("1-3, 5-6") << 0 << QByteArray("1-3@0 5-6@1");
        QTest::newRow("by position, reversed") << QByteArray("4-6, 1-3") << 1 << QByteArray("4-6@0 1-3@1");
        QTest::newRow("by value, reversed") << QByteArray("4-6, 1-3") << 0 << QByteArray("1-6@0");
        QTest::newRow("by position, in order") << QByteArray("1-3, 4-6, 2") << 1 << QByteArray("1-6@0");
        QTest::newRow("nested") << QByteArray("1-10, 3-4, 9-12") << 0 << QByteArray("1-12@0");
        QTest::newRow("largest value") << QByteArray("18446744073709551615, 0, 18446744073709551614") << 0
                                       << QByteArray("0@1 18446744073709551614-18446744073709551615@0");
    }
    void merging()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, byPos);
        QFETCH(QByteArray, merged);
        List list(input.constData());
        rl_node *first = list.head;
        rl_coalesce(list.head, byPos);
        QCOMPARE(dump(list.head), merged);
        QVERIFY(list.head == first);
    }

    void counting_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("merge");
        QTest::addColumn<qulonglong>("count");
        QTest::newRow("merged") << QByteArray("5, 1-3, 10~12, 4") << 1 << 8ull;
        QTest::newRow("overlap counted twice") << QByteArray("1-5, 3-7") << 0 << 10ull;
        QTest::newRow("overlap merged") << QByteArray("1-5, 3-7") << 1 << 7ull;
        // Counts above 32 bits are whole numbers, not their low 32 bits.
        QTest::newRow("every patient") << QByteArray("*") << 1 << 281474976710656ull;
        QTest::newRow("2^32 + 1 ids") << QByteArray("0-4294967296") << 0 << 4294967297ull;
        QTest::newRow("every 64-bit value") << QByteArray("0-18446744073709551615") << 0 << 18446744073709551615ull;
        QTest::newRow("empty") << QByteArray("") << 1 << 0ull;
    }
    void counting()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, merge);
        QFETCH(qulonglong, count);
        List list(input.constData());
        QCOMPARE(qulonglong(rl_nvalues(list.head, merge)), count);
    }

    void combining()
    {
        List wide("1-10");
        List right("5-20");
        List intersection(rl_intersect(wide.head, right.head, 0));
        QCOMPARE(text(intersection.head), QByteArray("5-10"));

        List low("1-3");
        List high("5-6");
        List none(rl_intersect(low.head, high.head, 0));
        QVERIFY(none.head == nullptr);
        List empty;
        List withEmpty(rl_intersect(wide.head, empty.head, 0));
        QVERIFY(withEmpty.head == nullptr);

        List touching("4-6");
        List joined(rl_union(low.head, touching.head, 0));
        QCOMPARE(text(joined.head), QByteArray("1-6"));

        // By position the ranges keep the order of the first list.
        List a("20-30, 1-5");
        List b("3-25");
        List keptOrder(rl_intersect(a.head, b.head, 1));
        QCOMPARE(text(keptOrder.head), QByteArray("20-25, 3-5"));
        List sorted(rl_intersect(a.head, b.head, 0));
        QCOMPARE(text(sorted.head), QByteArray("3-5, 20-25"));

        List first("40-50, 1-2");
        List second("10");
        List unionByPos(rl_union(first.head, second.head, 1));
        QCOMPARE(text(unionByPos.head), QByteArray("40-50, 1-2, 10"));
        QCOMPARE(text(first.head), QByteArray("40-50, 1-2"));
    }

    void comparing_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("shorter") << QByteArray("1-3") << QByteArray("1-3,5") << -1;
        QTest::newRow("larger high") << QByteArray("1-5") << QByteArray("1-3") << 1;
        QTest::newRow("equal once merged") << QByteArray("1-3,4-5") << QByteArray("1-5") << 0;
        QTest::newRow("smaller low") << QByteArray("0-9") << QByteArray("1-9") << -1;
        QTest::newRow("both empty") << QByteArray("") << QByteArray("") << 0;
        QTest::newRow("empty first") << QByteArray("") << QByteArray("1") << -1;
    }
    void comparing()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, order);
        List la(a.constData());
        List lb(b.constData());
        QCOMPARE(rl_compare(la.head, lb.head), order);
    }

    void membership()
    {
        List low("1-3");
        QCOMPARE(rl_contains(low.head, 3), 1);
        QCOMPARE(rl_contains(low.head, 4), 0);
        QCOMPARE(rl_contains(nullptr, 0), 0);
        QCOMPARE(rl_max(nullptr), 0ull);
        List mixed("9, 1-3");
        QCOMPARE(rl_max(mixed.head), 9ull);
    }

    void addToFront()
    {
        List list;
        list.head = rl_addtofront(list.head, 5, 6);
        QCOMPARE(dump(list.head), QByteArray("5-6@1"));
        list.head = rl_addtofront(list.head, 1, 1);
        QCOMPARE(dump(list.head), QByteArray("1@2 5-6@1"));
        QVERIFY(rl_free(nullptr) == nullptr);
    }
};
OST_TEST(RangeListsTest)

#include "tst_RangeLists.moc"
