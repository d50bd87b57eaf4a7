/*
 * Feeds small text tables to the classes that parse a study's maps and lists, then checks the
 * records they keep, the lines they refuse and the lookups and labels they give. The text comes
 * from literals or fixture files, mostly through textStream(). Where a user's permissions matter,
 * they are set before load(). Centers, visits and pages are kept as plain pointers, so the tests
 * free them with deleteCenters() or deleteRecords(). FakePlate takes the place of a real plate, so
 * page labels can be tested without a study.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/LutMap.h"
#include "model/MissingMap.h"
#include "model/PageMap.h"
#include "model/Record.h"
#include "model/ServerConfig.h"
#include "model/SortMap.h"
#include "model/VisitMap.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Returns a stream that stays valid after the call, because both the stream and its text are
// static; QTextStream keeps a pointer to the string and not a copy. Each call reuses the pair, so
// a stream has to be read to its end before the next one is asked for.
QTextStream *textStream(const QString &text)
{
    static QString held;
    held = text;
    static QTextStream s;
    s.setString(&held, QIODevice::ReadOnly);
    return &s;
}

QString fixture(const char *name)
{
    return QString::fromUtf8(ost::readFixture(QString::fromLatin1("model/") + QLatin1String(name)));
}

// A plate as a page label sees it: plate 7 whose visit field stores 3
// digits, a choice field at record index 7 and a check field at 8.
class FakePlate : public PageLabelPlate
{
public:
    // The tests change these three values to pick a case. A visitStore of 0 means that the plate
    // has no visit field, and coded says that the visit comes from the barcode.
    unsigned int number = 7;
    bool coded = false;
    int visitStore = 3;
    unsigned int labelPlateNumber() const override { return number; }
    QString labelDescription() const override { return QStringLiteral("Demographics"); }
    bool labelSequenceCoded() const override { return coded; }
    // Indexes count the fields of a record from 0, while a label counts them from 1: %8 in a label
    // is index 7 here, the choice field.
    FieldKind labelFieldKind(int i) const override
    {
        if (i == 5)
            return visitStore > 0 ? OtherField : NoField;
        if (i == 7)
            return ChoiceField;
        if (i == 8)
            return CheckField;
        return NoField;
    }
    int labelFieldStoreLen(int i) const override { return i == 5 ? visitStore : 0; }
    int labelCodingCount(int i) const override { return i == 7 ? 2 : 2; }
    // Turns the position of a code into its stored value. For the choice field, position 1 holds
    // the value 2, so a record with 2 in that field is labelled Female.
    int labelCodingValue(int i, int c) const override
    {
        if (i == 7)
            return c == 0 ? 1 : c == 1 ? 2 : 0;
        return c; // check field: 0 unchecked, 1 checked
    }
    QString labelCodingLabel(int i, int c) const override
    {
        if (i == 7)
            return c == 0 ? QStringLiteral("Male") : c == 1 ? QStringLiteral("Female") : QString();
        return c == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
    }
};

} // namespace

class TablesTest : public QObject
{
    Q_OBJECT
private slots:
    // Reads a site list from a file and checks the search for a patient's site, the error monitors
    // and the way back to text.
    void centers()
    {
        CenterList list;
        QTextStream *s = textStream(fixture("centers.txt"));
        list.load(*s);
        QCOMPARE(list.centers.size(), 6); // the nine-bar line is not a site
        Center *seven = list.getCenter(7);
        QVERIFY(seven);
        QCOMPARE(seven->getName(), QStringLiteral("Seven Hospital"));
        QCOMPARE(seven->GetRangeString(), QStringLiteral("1001-1999, 3001-3999"));
        QCOMPARE(list.getCenter(13)->GetRangeString(), QStringLiteral("5000-6000"));
        QVERIFY(list.getCenter(9)->isErrorMonitor());

        // Patient 1500 lies in site 7 (1001-1999) and in site 8 (1500-2500).
        QCOMPARE(list.FindCenter(1500), 7u); // overlap: the site listed first
        QCOMPARE(list.FindCenter(2400), 8u);
        QCOMPARE(list.FindCenter(9050), 10u);
        // An id that no site holds goes to an error monitor. Sites 9 and 11 are both such sites,
        // and the later one wins.
        QCOMPARE(list.FindCenter(777777), 11u); // the later error monitor

        // This list only borrows the pointer to site 7, which list frees at the end. With no error
        // monitor in it, an unknown id gives 0.
        CenterList noMonitor;
        noMonitor.centers << seven;
        QCOMPARE(noMonitor.FindCenter(5), 0u);

        // What save_record writes reads back the same.
        QString out;
        QTextStream w(&out);
        seven->save_record(w);
        // QTextStream buffers its output, so out is incomplete until the flush.
        w.flush();
        // In the file, the two ends of a range are separated by a space, while GetRangeString()
        // shows them with a dash.
        QCOMPARE(out, QStringLiteral("7|Site seven text|Seven Hospital|t3|t4|t5|t6|t7|t8|t9||1001 1999|3001 3999\n"));
        Center again(0);
        QTextStream r(&out);
        QVERIFY(again.parse_record(r));
        QCOMPARE(again.GetRangeString(), seven->GetRangeString());
        QCOMPARE(again.texts, seven->texts);

        list.deleteCenters();
    }

    void centerRanges()
    {
        // A range from 0 to 281474976710655, which is 2 to the power of 48 less 1, covers all
        // patient ids and is written as a star.
        QCOMPARE(PatientID_Range(0, 281474976710655ull).GetPatientRangeCentersString(), QStringLiteral("*"));
        QCOMPARE(PatientID_Range(1001, 1999).GetPatientRangeCentersString(), QStringLiteral("1001 1999"));
        PatientIDRange_list l;
        l.ranges << new Q_UINT64Range(1, 5) << new Q_UINT64Range(0, 281474976710655ull);
        // Each range is written with a bar before it, so the list can be appended to the site's
        // text fields.
        QCOMPARE(l.GetPatientListCentersString(), QStringLiteral("|1 5|*"));
        QVERIFY(l.isValid());
        // One above the highest id. A single range out of bounds makes the whole list invalid.
        l.ranges << new Q_UINT64Range(7, 281474976710656ull);
        QVERIFY(!l.isValid());

        // A whole-range site written as "*" keeps its range when read again.
        Center all(4);
        all.ranges.ranges << new Q_UINT64Range(0, 281474976710655ull);
        QString text;
        QTextStream w(&text);
        all.save_record(w);
        w.flush();
        Center back(0);
        QTextStream r(&text);
        QVERIFY(back.parse_record(r));
        QVERIFY(back.isPatientInCenter(281474976710655ull));

        Center c(1);
        c.ranges.ranges << new Q_UINT64Range(10, 14);
        // Of the ids 10 to 14, 10 and 12 are taken, so the first two free ones are 11 and 13.
        c.idsInUse << 10 << 12;
        QList<unsigned long long> ids;
        QCOMPARE(c.getNextUnusedIDs(ids, 2), 2);
        QCOMPARE(ids, (QList<unsigned long long> { 11, 13 }));
        ids.clear();
        // Asking for 0 ids still gives one, the lowest that is free.
        QCOMPARE(c.getNextUnusedIDs(ids, 0), 1);
        QCOMPARE(ids, (QList<unsigned long long> { 11 }));
    }

    void visibleSites_data()
    {
        QTest::addColumn<QString>("patients");
        QTest::addColumn<QList<unsigned int>>("visible");
        // With all patients allowed, the sites come in the order of the file, and both error
        // monitors are among them.
        QTest::newRow("all patients") << "*" << QList<unsigned int> { 7, 8, 9, 10, 11, 13 };
        QTest::newRow("inside one site") << "1001-1100" << QList<unsigned int> { 7 };
        // The order follows the ranges of the permission: 2100 leads to site 8, 1990 to site 7 and
        // 5000 to site 13. Id 2000, at the end of the second range, belongs to site 8, which is
        // already listed.
        QTest::newRow("order of first ids") << "2100-2200,1990-2000,5000" << QList<unsigned int> { 8, 7, 13 };
        // These ids belong to no site, so they show the error monitor that FindCenter() would
        // give, which is 11.
        QTest::newRow("outside every site") << "100-200" << QList<unsigned int> { 11 };
        // Millions of ids are met by ranges, not one by one.
        QTest::newRow("huge range") << "1-281474976710655" << QList<unsigned int> { 11, 7, 8, 13, 10 };
    }

    void visibleSites()
    {
        QFETCH(QString, patients);
        QFETCH(QList<unsigned int>, visible);
        EdcUserPerm perm(nullptr, QStringLiteral("jo"));
        // The three texts are the visits, the plates and the patients of the role, in this order.
        perm.addRolePerm(QStringLiteral("*"), QStringLiteral("*"), patients);
        CenterList list;
        list.setEdcUserPerm(&perm);
        list.load(*textStream(fixture("centers.txt")));
        QCOMPARE(list.getVisibleCenters(), visible);
        list.deleteCenters();

        // Without an error-monitor site, ids no site holds add nothing.
        CenterList plain;
        plain.setEdcUserPerm(&perm);
        plain.load(*textStream(QStringLiteral("3|a|b|||||||||1 10\n")));
        // The only site holds patients 1 to 10, so it is seen with the star and with the range
        // that starts at 1, and in no other row.
        QCOMPARE(plain.getVisibleCenters().size(), patients == "*" || patients.startsWith("1-") ? 1 : 0);
        plain.deleteCenters();
    }

    // Loading reports a file that is not there by returning false. A list that is saved and loaded
    // again keeps its sites and their ranges.
    void centersFile()
    {
        QTemporaryDir dir;
        CenterList list;
        QVERIFY(!list.load(dir.filePath(QStringLiteral("none.txt"))));
        QVERIFY(list.load(ost::fixturePath(QStringLiteral("model/centers.txt"))));
        QVERIFY(list.save(dir.filePath(QStringLiteral("out.txt"))));
        CenterList back;
        QVERIFY(back.load(dir.filePath(QStringLiteral("out.txt"))));
        QCOMPARE(back.centers.size(), list.centers.size());
        QCOMPARE(back.getCenter(8)->GetRangeString(), QStringLiteral("1500-2500"));
        list.deleteCenters();
        back.deleteCenters();
    }

    // With all permissions given, checks how an entry's plates, ranges and interim visits are read
    // and found again by visit number.
    void visitMap()
    {
        EdcUserPerm perm(nullptr, QStringLiteral("jo"));
        perm.addRolePerm(QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"));
        VisitMap map;
        map.setEdcUserPerm(&perm);
        map.load(*textStream(fixture("visitmap.txt")));
        QCOMPARE(map.records.size(), 7);

        VisitRecord *b = map.getVisitRecord(1);
        QCOMPARE(b->reqPlates, (QList<int> { 1, 2, 3, 5 }));
        QCOMPARE(b->optPlates, (QList<int> { 6 }));
        QCOMPARE(b->missPlate, 9);
        // Plates 5 and 2 are put first by the entry. The other required plates, 1 and 3, follow in
        // their own order, and the optional plate 6 comes last.
        QCOMPARE(b->plateOrder, (QList<int> { 5, 2, 1, 3, 6 }));
        // All plates means required, optional and the missed-visit plate 9, in ascending order.
        // Plate 9 is not in plateOrder.
        QCOMPARE(b->getPlateAll(), (QList<int> { 1, 2, 3, 5, 6, 9 }));
        QVERIFY(map.isValidPlate(1, 9) && map.isMissPlate(1, 9) && map.isMissVisit(1));
        QVERIFY(!map.isValidPlate(1, 0));
        QCOMPARE(map.firstVisit(6), 1);
        QCOMPARE(map.firstVisit(77), -1);

        // Any visit inside a group finds its entry: 11 gives the one for 10 to 12.
        VisitRecord *week = map.getVisitRecord(11);
        QVERIFY(week->isRange && !week->isInterim);
        QCOMPARE(week->getVisitList(), (QList<int> { 10, 11, 12 }));
        QCOMPARE(map.getNextVisit(10), 11);
        // The last visit of a group has no next one, so the same number comes back. Callers can
        // tell the end by that.
        QCOMPARE(map.getNextVisit(12), 12);
        QCOMPARE(map.getLabel(11), QStringLiteral("Week 11"));
        // The label of a group is listed with its %S unreplaced, as it stands for several visits.
        QVERIFY(map.getRangeLabels().contains(QStringLiteral("10-12 - Week %S")));
        QCOMPARE(map.getLabel(99), QString());

        VisitRecord *window = map.getVisitRecord(21);
        QVERIFY(window->isInterim && !window->isRange);
        QVERIFY(map.hasInterimVisit());
        // An interim window is not stepped through, so visit 20 returns itself although 21 and 22
        // also exist.
        QCOMPARE(map.getNextVisit(20), 20);
        QVERIFY(map.isExist(22));

        VisitRecord *twice = map.getVisitRecord(7);
        QVERIFY(twice->isRange);
        // An entry may name a visit twice. Both stay in the list, and it counts as a range.
        QCOMPARE(twice->getVisitList(), (QList<int> { 7, 7 }));
        QCOMPARE(map.getVisitRecord(5), nullptr); // "C" line and a two-field line

        // Field 12 naming a plate that is neither required nor optional.
        QCOMPARE(map.getVisitRecord(30)->plateOrder, (QList<int> { 4, 3, 1, 2 }));
        // Given a plate, only the entries that use it are listed; plate 6 belongs to the baseline
        // visit alone.
        QCOMPARE(map.getRangeLabels(6), (QStringList { QStringLiteral("1 - Baseline") }));
        QVERIFY(map.getVisitRecord(1)->isReqVisit());
        QVERIFY(!twice->isReqVisit());

        VisitMap copy(map); // copies share the entries
        QCOMPARE(copy.getVisitRecord(1), b);
        // The copy holds the same pointers, so the entries are freed through one of the two maps
        // only, and neither is used afterwards.
        map.deleteRecords();
    }

    // Loads the same file for a user with limited visits and plates. Whatever the role does not
    // allow is taken out while loading, so the records themselves come out smaller.
    void visitPermissions()
    {
        EdcUserPerm perm(nullptr, QStringLiteral("jo"));
        perm.addRolePerm(QStringLiteral("0-2,4-100"), QStringLiteral("1-3,6"), QStringLiteral("1000-1999"));
        VisitMap map;
        map.setEdcUserPerm(&perm);
        map.load(*textStream(fixture("visitmap.txt")));
        QCOMPARE(map.getVisitRecord(3), nullptr);
        VisitRecord *week = map.getVisitRecord(2);
        // Visit 3 is not allowed, so the entry keeps 2 and 4, and its first visit is 2.
        QCOMPARE(week->getVisitList(), (QList<int> { 2, 4 }));
        QCOMPARE(week->visit, 2);
        VisitRecord *b = map.getVisitRecord(1);
        QCOMPARE(b->reqPlates, (QList<int> { 1, 2, 3 }));
        // Without plate 5, the order that was 5, 2, 1, 3, 6 becomes 2, 1, 3, 6.
        QCOMPARE(b->plateOrder, (QList<int> { 2, 1, 3, 6 }));
        // The missed-visit plate 9 is not allowed either. It turns into 0, and the visit then no
        // longer counts as one that can be marked missed.
        QCOMPARE(b->missPlate, 0);
        QVERIFY(!map.isMissVisit(1));
        QVERIFY(b->hasPerm(6) && !b->hasPerm(5));
        QVERIFY(b->hasPlate(1500));
        QVERIFY(!b->hasPlate(5));
        map.deleteRecords();
    }

    // A visit group covering two thousand million visits stays as ranges.
    void hugeVisitRange()
    {
        EdcUserPerm perm(nullptr, QStringLiteral("jo"));
        perm.addRolePerm(QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"));
        VisitMap map;
        map.setEdcUserPerm(&perm);
        map.load(*textStream(QStringLiteral("1-2000000000|S|Day %{S.2}|||||1-3\n")));
        VisitRecord *r = map.getVisitRecord(1999999999);
        QVERIFY(r);
        // The count is worked out from the ends of the range. A list of all these visits would
        // need gigabytes.
        QCOMPARE(r->visitCount(), 2000000000ull);
        QCOMPARE(r->width_largest_visit(), 10);
        QCOMPARE(map.getNextVisit(5), 6);
        QVERIFY(map.isExist(1999999999));
        // Visit 1234 is filled up to the ten digits of 2000000000, and %{S.2} takes the last two,
        // 34.
        QCOMPARE(map.getLabel(1234), QStringLiteral("Day 34"));
        // The argument limits the list, so that only the first three visits are written out.
        QCOMPARE(r->getVisitList(3), (QList<int> { 1, 2, 3 }));
        map.deleteRecords();
    }

    // A visit in a label is first filled with zeros to the width of the largest visit in its
    // entry. %{n.S} then takes the first n digits, %{S.n} the last n, and %S gives the number
    // without zeros.
    void visitLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("visits");
        QTest::addColumn<int>("visit");
        QTest::addColumn<QString>("expected");
        // The largest visit, 120, has three digits, so 7 becomes 007: the first digit is 0 and the
        // last two are 07.
        QTest::newRow("example") << "Cycle %{1.S} day %{S.2}"
                                 << "1-120" << 7 << "Cycle 0 day 07";
        // With two numbers, the first is the digit to start at, counted from 1, and the second is
        // how many to take: from the second digit of 007, two digits are 07.
        QTest::newRow("digits") << "%{S.2.2}"
                                << "1-120" << 7 << "07";
        QTest::newRow("plain") << "%S"
                               << "1-120" << 7 << "7";
        // A doubled percent sign is not an escape here: the first stays as text, and %S after it
        // is replaced.
        QTest::newRow("percent percent") << "%%S"
                                         << "1-120" << 7 << "%7";
        QTest::newRow("lone percent") << "done %"
                                      << "1-120" << 7 << "done %";
        // Visit 20 has only two digits, so three cannot be taken, and the placeholder stays in the
        // label as written.
        QTest::newRow("too wide") << "%{S.3}"
                                  << "1-20" << 7 << "%{S.3}";
        QTest::newRow("too wide lead") << "%{4.S}"
                                       << "1-120" << 7 << "%{4.S}";
        QTest::newRow("braced at end") << "V%{S}"
                                       << "1-120" << 7 << "V7";
        QTest::newRow("eighth byte unread") << "%{S.2}x}"
                                            << "1-120" << 7 << "%{S.2}x}";
        // The entry allows one digit but the visit has three; the result is the first digit of
        // 123.
        QTest::newRow("visit wider than its entry") << "%{S.1}"
                                                    << "1-9" << 123 << "1";
    }

    void visitLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, visits);
        QFETCH(int, visit);
        QFETCH(QString, expected);
        VisitRecord r(nullptr, visits + "|S|" + label);
        QVERIFY(r.valid);
        QCOMPARE(r.getLabel(visit), expected);
    }

    // The limit counts bytes of UTF-8 and not characters.
    void labelCutAt255Bytes()
    {
        VisitRecord r(nullptr, QStringLiteral("1|S|") + QString(300, QLatin1Char('a')));
        QCOMPARE(r.getLabel(1).size(), 255);
        // A cut never splits a character.
        VisitRecord u(nullptr, QStringLiteral("1|S|a") + QString(200, QChar(0x00e9)));
        // The accented letter takes two bytes, so after the one-byte "a" there is room for 127 of
        // them: 1 + 2 * 127 = 255.
        QCOMPARE(u.getLabel(1), QStringLiteral("a") + QString(127, QChar(0x00e9)));
    }

    // Page labels can also name the plate (P) and numbered fields of the record. The width of the
    // visit comes from the plate's visit field; with a barcoded plate it is five digits. A width
    // of 0 in a row stands for that case.
    void pageLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("visit");
        QTest::addColumn<int>("width"); // 0: plate barcode-coded
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("expected");

        const QString ex = QStringLiteral("Visit %{2.S}-%{S.1} page %{P.2}: %8:d");
        // Visit 12 stored in three digits is 012: the first two are 01 and the last is 2. Plate 7
        // is 007, of which the last two are 07. Field 8 holds 2, which :d turns into its label,
        // Female.
        QTest::newRow("example") << ex << 12 << 3 << true << "???" << true << "Visit 01-2 page 07: Female";
        // With show off, the data field is masked with XXX, while the plate and visit stay
        // readable.
        QTest::newRow("example hidden") << ex << 12 << 3 << true << "???" << false << "Visit 01-2 page 07: XXX";
        QTest::newRow("plate and visit") << "Page %P visit %S" << 12 << 3 << false << "???" << true
                                         << "Page 7 visit 12";
        // Visit 123 in five digits is 00123, so the last two are 23. The next two rows read the
        // same text from the front: 00, and 12 from the third digit on.
        QTest::newRow("last two of five") << "%{S.2}" << 123 << 0 << false << "" << true << "23";
        QTest::newRow("first two of five") << "%{2.S}" << 123 << 0 << false << "" << true << "00";
        QTest::newRow("middle") << "%{S.3.2}" << 123 << 0 << false << "" << true << "12";
        // A very wide visit field must work as well: the digits in front of 123 are all zeros.
        QTest::newRow("wide store") << "%{S.3} %{2.S} %{S.2.3}" << 123 << 100000 << false << "" << true << "123 00 000";
        QTest::newRow("too many") << "%{S.6}" << 123 << 0 << false << "" << true << "%{S.6}";
        // The plate number always has three digits, here 007. Four cannot be taken, so that
        // placeholder stays as written, and %{P} gives the number without zeros.
        QTest::newRow("plate digits") << "%{P.2} %{1.P} %{P.4} %{P}" << 1 << 3 << false << "" << true
                                      << "07 0 %{P.4} 7";
        QTest::newRow("no record default") << "%9" << 1 << 3 << false << "???" << true << "???";
        // Fields 5 and 6 are the plate and the visit. They are known from the call, so they need
        // no record.
        QTest::newRow("no record keys") << "%5/%6" << 4 << 3 << false << "???" << true << "7/4";
        // Without a record and without a default text, the whole label is dropped, including the
        // "x" in front.
        QTest::newRow("no record no default") << "x %9" << 1 << 3 << false << "" << true << "";
        // Field 10 of the record is empty, so the default takes its place, while the text around
        // it stays.
        QTest::newRow("empty field default") << "[%10:d]" << 1 << 3 << true << "???" << true << "[???]";
        QTest::newRow("check checked") << "%9:d" << 1 << 3 << true << "???" << true << "Yes";
        QTest::newRow("eighth byte unread") << "%{S.2}x}" << 12 << 3 << false << "" << true << "%{S.2}x}";
    }

    void pageLabels()
    {
        QFETCH(QString, label);
        QFETCH(int, visit);
        QFETCH(int, width);
        QFETCH(bool, withRecord);
        QFETCH(QString, defaultText);
        QFETCH(bool, show);
        QFETCH(QString, expected);

        FakePlate plate;
        plate.coded = width == 0;
        plate.visitStore = width;
        // Counted from 1, field 5 is plate 7, field 6 is visit 12, field 8 is the choice 2, field
        // 9 is the check 1 and field 10 is empty. The rows above rely on these places.
        Record rec(LocalLine::ofFile(QStringLiteral("1|1|x|254|7|12|1001|2|1||0|c|m|")));
        PageRecord page(QStringLiteral("1-9|*|") + label);
        QVERIFY(page.valid);
        QCOMPARE(page.getLabel(&plate, visit, defaultText, withRecord ? &rec : nullptr, show), expected);
        // getLabel() also stores the default text it was given in the page record.
        QCOMPARE(page.defaultText, defaultText);
    }

    // Checks which lines a page map accepts, what a plate without a line shows, and how a label's
    // references to fields are found.
    void pageMap()
    {
        PageMap map;
        // Three of the six lines are kept. Refused are the one with a bar after its label, the one
        // without visits and the one whose plate is not a number.
        map.load(*textStream(QStringLiteral("1-5|1-99|Page %P visit %S\n1|1|Label|\n1||Label\nx|1|L\n"
                                            "8|*|%8 lost\n9|1|Visit %S: %12\n")));
        QCOMPARE(map.records.size(), 3);
        FakePlate plate;
        plate.number = 3;
        QCOMPARE(map.getLabel(&plate, 12, QStringLiteral("???"), nullptr, true), QStringLiteral("Page 3 visit 12"));
        plate.number = 6;
        // No line covers plate 6, so the plate's description is shown instead. The variant for PDF
        // below returns an empty text for the same plate.
        QCOMPARE(map.getLabel(&plate, 12, QStringLiteral("???"), nullptr, true), QStringLiteral("Demographics"));
        QCOMPARE(map.getLabel4pdf(&plate, 12, QStringLiteral("???"), nullptr), QString());

        // A lost page shows the default in place of data fields, but keeps
        // its key fields.
        plate.number = 8;
        Record lost(LocalLine::ofFile(QStringLiteral("0|0|x|254|8|3|1001|text|")));
        lost.fields << QStringLiteral("extra");
        QCOMPARE(map.getLabel(&plate, 3, QStringLiteral("???"), &lost, true), QStringLiteral("??? lost"));
        plate.number = 1;
        int index = -5;
        // %P and %S are not references to fields, so the line for plates 1 to 5 has none.
        QVERIFY(!map.isRefField(1, 1, index));
        QVERIFY(map.isRefField(9, 1, index));
        // The label of plate 9 names %12, which is index 11 when counted from 0.
        QCOMPARE(index, 11);
        QVERIFY(!map.isRefField(77, 1, index));
        PageRecord pct(QStringLiteral("1|1|100%% done"));
        PageMap one;
        // pct lives on the stack, so the map only borrows it. The list is emptied by hand below
        // and not with deleteRecords(), which is for records made by load().
        one.records << &pct;
        QVERIFY(!one.isRefField(1, 1, index));
        one.records.clear();
        map.deleteRecords();
    }

    void missingValues()
    {
        MissingMap m;
        // A code may stand alone and is then its own label. A line with three fields is refused,
        // and two codes may share a label.
        m.load(*textStream(QStringLiteral(".D|Declined\n.U\n.X|a|b\n\n.N|Declined\n")));
        QVERIFY(m.isMissingCode(QStringLiteral(".D")));
        QVERIFY(!m.isMissingCode(QStringLiteral(".d")));
        QCOMPARE(m.getLabel(QStringLiteral(".U")), QStringLiteral(".U"));
        QVERIFY(!m.isMissingCode(QStringLiteral(".X")));
        // An empty value counts as missing too.
        QVERIFY(m.isMissingCode(QString()));
        // Both .D and .N are labelled Declined; the search by label gives .D.
        QCOMPARE(m.getCode(QStringLiteral("Declined")), QStringLiteral(".D"));
        // A second load() adds to the map and overwrites equal codes: .D has its new label, and .U
        // is still there. The CRF types below behave differently, as there a new load() replaces
        // the old content.
        m.load(*textStream(QStringLiteral(".D|Refused\n")));
        QCOMPARE(m.getLabel(QStringLiteral(".D")), QStringLiteral("Refused"));
        QVERIFY(m.isMissingCode(QStringLiteral(".U")));

        CRFTypeMap t;
        t.load(*textStream(QStringLiteral("A|Annotated\nB|Blank\n")));
        t.load(*textStream(QStringLiteral("C|Colour\n")));
        QCOMPARE(t.getLabel(QStringLiteral("A")), QString());
        QCOMPARE(t.getType(QStringLiteral("Colour")), QStringLiteral("C"));

        CRFBKGDMap bg;
        // Only plates or keys with a usable range stay: 5 and 2. A key that is not a number, an
        // empty range and a range running backwards are passed over, and 2|20 adds nothing to the
        // entry for 2.
        bg.load(*textStream(QStringLiteral("  \n  # note\nx|1\n5|3-9\n2|1-4\n2|20\n7|\n8|9-1\n")));
        QCOMPARE(bg.map.size(), 2);
        unsigned int at = 0;
        QVERIFY(bg.findBackgroundVisit(3, at));
        // Visit 3 lies in the ranges of both 5 and 2. The lower number answers, although it comes
        // later in the text.
        QCOMPARE(at, 2u);
        QVERIFY(!bg.findBackgroundVisit(20, at));
    }

    // Both logout times are 10 until a complete line with two numbers is read.
    void serverConfig_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("def");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("dir");
        QTest::newRow("both") << "AUTO_LOGOUT=15|60" << 15 << 60 << "";
        // The default may not be above the maximum, so 90 is lowered to 60.
        QTest::newRow("default above max") << "AUTO_LOGOUT=90|60" << 60 << 60 << "";
        // A default of 0 takes the value of the maximum.
        QTest::newRow("no default") << "AUTO_LOGOUT=0|30" << 30 << 30 << "";
        QTest::newRow("default only") << "AUTO_LOGOUT=20" << 10 << 10 << "";
        QTest::newRow("not numbers") << "AUTO_LOGOUT=a|b" << 10 << 10 << "";
        // Only the first equals sign separates key and value, so a path may contain one. The key
        // in small letters is not recognised and does not overwrite the path.
        QTest::newRow("dir with equals") << "STUDY_DIR=/srv/a=b\nstudy_dir=/x" << 10 << 10 << "/srv/a=b";
        // The key is compared by its beginning only, so a longer one that starts with STUDY_DIR is
        // taken as well.
        QTest::newRow("longer key") << "STUDY_DIRECTORY=/y" << 10 << 10 << "/y";
        QTest::newRow("last wins") << "AUTO_LOGOUT=5|9\nAUTO_LOGOUT=7|8" << 7 << 8 << "";
        QTest::newRow("empty") << "" << 10 << 10 << "";
    }

    void serverConfig()
    {
        QFETCH(QString, text);
        QFETCH(int, def);
        QFETCH(int, max);
        QFETCH(QString, dir);
        ServerConfig c;
        c.parse(*textStream(text));
        QCOMPARE(c.autoLogoutDefault, def);
        QCOMPARE(c.autoLogoutMax, max);
        QCOMPARE(c.studyDir, dir);
    }

    // Loads tables with and without header lines and checks the columns, the lookup by key, the
    // filter and the map that holds tables by name.
    void lookupTable()
    {
        LutData t(QStringLiteral("labs"));
        t.load(*textStream(fixture("lut.txt")));
        QCOMPARE(t.numRows(), 3);
        QCOMPARE(t.numCols(), 3);
        QCOMPARE(t.getHeader(1), QStringLiteral("Description"));
        QCOMPARE(t.getHeaderDesc(2), QStringLiteral("Unit of measure"));
        QCOMPARE(t.searchColumns, (QList<int> { 0, 1 }));
        // The lookup returns the rest of the row without its key, with the bars kept.
        QCOMPARE(t.getMatchValue(QStringLiteral("GLU")), QStringLiteral("Glucose|mg/dL"));
        // The table has three columns, so a fourth value in a row stays in the last cell together
        // with its bar.
        QCOMPARE(t.cell(1, 2), QStringLiteral("g/dL|extra"));
        // Rows outside the table give an empty text, so callers need no check of their own.
        QCOMPARE(t.getRecord(-1), QString());
        QCOMPARE(t.cell(t.numRows(), 0), QString());
        QCOMPARE(t.getMatchValue(QString()), QString());

        QCOMPARE(t.applyFilter({ 1 }, QStringLiteral("o"), LUT_MATCH_ALL), 3);
        QCOMPARE(t.applyFilter({ 1 }, QStringLiteral("'um' x"), LUT_MATCH_ANY), 1);
        // While a filter is active, row numbers count only the rows it lets through, so row 0 is
        // Sodium. numRows() goes back to 3 when the filter is cleared.
        QCOMPARE(t.getRecord(0), QStringLiteral("NA|Sodium|mmol/L"));
        t.clearFilter();
        QCOMPARE(t.numRows(), 3);

        LutData plain(QStringLiteral("plain"));
        // Without header lines the table has one column with a built-in heading, and the lookup
        // returns the key itself, as there is nothing else in the row.
        plain.load(*textStream(QStringLiteral("alpha\nbeta\n")));
        QCOMPARE(plain.numCols(), 1);
        QCOMPARE(plain.cell(0, 0), QStringLiteral("alpha"));
        QCOMPARE(plain.getMatchValue(QStringLiteral("beta")), QStringLiteral("beta"));
        QCOMPARE(plain.getHeader(0), QStringLiteral("Acronym"));
        QCOMPARE(plain.maxKeyWidth(), 8);

        LutData two(QStringLiteral("two"));
        two.load(*textStream(QStringLiteral("#N:Code|Name\nA|x|y\n")));
        QCOMPARE(two.cell(0, 1), QStringLiteral("x|y"));
        QCOMPARE(two.getMatchValue(QStringLiteral("A")), QStringLiteral("x|y"));

        LutData third(QStringLiteral("third"));
        // The 3 in the #F line picks the third column as the result, so K gives y and not x|y. The
        // part before the bar is empty, which leaves the key column as the only one searched.
        third.load(*textStream(QStringLiteral("#N:LongColumnName|b|c\n#F:|3\nK|x|y\n")));
        QCOMPARE(third.searchColumns, (QList<int> { 0 }));
        QCOMPARE(third.getMatchValue(QStringLiteral("K")), QStringLiteral("y"));
        // The heading counts for the width too: LongColumnName has 14 letters, the key only one.
        QCOMPARE(third.maxKeyWidth(), 14);

        LutMap map;
        auto *a = new LutData(QStringLiteral("labs"));
        map.addLutData(a);
        LutData dup(QStringLiteral("labs"));
        // A second table with the same name is not taken in, so the map still gives the first.
        map.addLutData(&dup);
        QCOMPARE(map.getLutData(QStringLiteral("labs")), a);
        map.clear();
        QCOMPARE(map.getLutData(QStringLiteral("labs")), nullptr);
    }

    // A key and a whole cell match only in the same letter case; the search
    // terms of ALL and ANY are found in any case.
    void lookupTableLetterCase_data()
    {
        // A mode of -1 is not a filter but a lookup by key, which is compared with the value
        // column. In the other rows, only the number of rows found matters.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows");
        QTest::newRow("key GLU") << "GLU" << -1 << "Glucose|mg/dL" << 0;
        QTest::newRow("key glu") << "glu" << -1 << "" << 0;
        QTest::newRow("key Glu") << "Glu" << -1 << "" << 0;
        QTest::newRow("key gl") << "gl" << -1 << "" << 0;
        QTest::newRow("only GLU") << "GLU" << int(LUT_MATCH_ONLY) << "" << 1;
        QTest::newRow("only glu") << "glu" << int(LUT_MATCH_ONLY) << "" << 0;
        // Quotes do not loosen the comparison: the whole cell must still match in its own letter
        // case.
        QTest::newRow("only 'glu'") << "'glu'" << int(LUT_MATCH_ONLY) << "" << 0;
        QTest::newRow("only gl") << "gl" << int(LUT_MATCH_ONLY) << "" << 0;
        QTest::newRow("any glu") << "glu" << int(LUT_MATCH_ANY) << "" << 1;
        QTest::newRow("all glu") << "glu" << int(LUT_MATCH_ALL) << "" << 1;
    }
    void lookupTableLetterCase()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        LutData t(QStringLiteral("labs"));
        t.load(*textStream(fixture("lut.txt")));
        if (mode < 0) {
            QFETCH(QString, value);
            QCOMPARE(t.getMatchValue(text), value);
        } else {
            QFETCH(int, rows);
            QCOMPARE(t.applyFilter({ 0 }, text, LUT_Match(mode)), rows);
        }
    }

    // A sort map is read into sorted order, and its lookup returns a position in that order. A
    // file map gives the label for a number.
    void sortAndFileMaps()
    {
        SortMap s;
        // Three lines are kept. The others have too few fields, an order that is not a number, a
        // comment sign or nothing at all.
        s.load(*textStream(QStringLiteral("10|*|2\n10|3|1\n*|4|1\n1|2\n1|2|x\n# c\n\n")));
        QVERIFY(s.loaded);
        QCOMPARE(s.records.size(), 3);
        // A star is stored as -1. The records are put in order after reading, so the last valid
        // line is now the first: it shares order 1 with 10|3 but has the lower plate.
        QCOMPARE(s.records.at(0)->plate, -1);
        QCOMPARE(s.records.at(1)->visit, 3);
        // The result is the position of the first record that fits and not its order value: visit
        // 3 of plate 10 fits record 1, and visit 7 only the star in record 2.
        QCOMPARE(s.getSortOrder(10, 3), 1);
        QCOMPARE(s.getSortOrder(10, 7), 2);
        QCOMPARE(s.getSortOrder(5, 4), 0);
        // Nothing fits plate 5 with visit 5, so the result is the number of records, 3, which
        // sorts such a page behind the others.
        QCOMPARE(s.getSortOrder(5, 5), 3);
        QCOMPARE(SortRecord(QStringLiteral("1|2|-3")).order, -3);

        FileMap f;
        f.load(*textStream(QStringLiteral("3|Demographics|1|2\n512|X|1|1\n3|X|0|1\n3|X|1\n4||1|1\n3|Again|1|1\n")));
        QCOMPARE(f.records.size(), 3);
        // The later line for 3, with the label Again, does not replace the first one.
        QCOMPARE(f.getLabel(3), QStringLiteral("Demographics"));
        QCOMPARE(f.getLabel(4), QString());
        QVERIFY(f.records.at(1)->valid);
        QTemporaryDir dir;
        QVERIFY(!f.load(dir.filePath(QStringLiteral("missing"))));
    }

    void patientIndexAndColours()
    {
        XPatientHash h;
        // The second line names visit 1 of patient 5 again and is ignored, so the visit keeps its
        // type B. The empty line ends the reading, which is why patient 7 is not found.
        h.load(*textStream(QStringLiteral("5|1|x|1|B|1|7|||||||01/02/24|0|02/02/24|0\n"
                                          "5|1|x|1|S|0|0\n"
                                          "6|2|x|2|S|1|1\n"
                                          "\n"
                                          "7|1|x|1|B|1|7\n")));
        QCOMPARE(h.size(), 2);
        XPatient *p = h.getPatient(5);
        QCOMPARE(p->visits.size(), 1);
        QCOMPARE(p->getVisit(1)->type, QStringLiteral("B"));
        QCOMPARE(p->getVisit(1)->getTypeString(), QStringLiteral("Baseline"));
        QCOMPARE(p->getVisit(1)->getStatusString(), QStringLiteral("done"));
        // The line holds two dates, and the visit date is the second.
        QCOMPARE(p->getVisit(1)->visitDate, QStringLiteral("02/02/24"));
        QCOMPARE(h.getPatient(6)->getVisit(2)->getStatusString(), QStringLiteral("overdue"));
        QCOMPARE(h.getPatient(7), nullptr);

        ColorMap c;
        // 300 is no valid colour value, and the second NA line has two spaces after the name. Both
        // are refused, so na keeps its built-in colour, as does qcOld, which has no line. The
        // unknown name FOO is passed over.
        c.load(*textStream(QStringLiteral("NA 0 0 300\nNA  0 0 0\nQC 1 2 3\n# x\nFOO 1 1 1\n")));
        QCOMPARE(c.na, QColor(255, 159, 0));
        QCOMPARE(c.qc, QColor(1, 2, 3));
        QCOMPARE(c.qcOld, QColor(Qt::magenta));
    }
};

OST_TEST(TablesTest)
#include "tst_tables.moc"
