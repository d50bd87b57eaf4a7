// Each configuration-table reader: no crash on any text, label templates
// over what was read, and a site line written and read back unchanged.

#include "FuzzCheck.h"

#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/LutMap.h"
#include "model/MissingMap.h"
#include "model/PageMap.h"
#include "model/Record.h"
#include "model/ServerConfig.h"
#include "model/SortMap.h"
#include "model/VisitMap.h"

#include <QIODevice>
#include <QString>
#include <QTextStream>

#include <cstdlib>

using ostfuzz::check;

namespace {

// Feeds one input, decoded once to text, to every table reader in turn, each reading it from the
// start. What was loaded is then queried with fixed arguments, and those results are discarded.
// Only the centre lines are compared, through check. This class stands in for a plate definition
// when page labels are built: it is plate 7, holds no state, and gives each field three codings, 0
// to 2, labelled with their own number.
class AnyPlate : public PageLabelPlate
{
public:
    unsigned int labelPlateNumber() const override { return 7; }
    QString labelDescription() const override { return QStringLiteral("desc"); }
    bool labelSequenceCoded() const override { return false; }
    FieldKind labelFieldKind(int i) const override { return FieldKind(qAbs(i) % 4); }
    int labelFieldStoreLen(int i) const override { return qAbs(i) % 9; }
    int labelCodingCount(int) const override { return 3; }
    int labelCodingValue(int, int c) const override { return c; }
    QString labelCodingLabel(int, int c) const override { return QString::number(c); }
};

// The stream reads from a private copy, so a reader can't use up the text for the next one. Both
// copy and stream end with the call, so fn must not keep the stream.
template <typename Fn> void withStream(const QString &text, Fn fn)
{
    QString copy = text;
    QTextStream s(&copy, QIODevice::ReadOnly);
    fn(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The text is parsed thirteen times below, so the cap bounds the cost of one run.
    if (size > 65536)
        return 0;
    // Malformed UTF-8 becomes U+FFFD here, so the readers get decoded text and not the raw bytes.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // The input's first two lines, cut to 40 characters, also serve as permission arguments, so
    // the same bytes steer both the table and the rights it is loaded under.
    EdcUserPerm perm(nullptr, QStringLiteral("fuzz"));
    perm.addRolePerm(text.section(QLatin1Char('\n'), 0, 0).left(40), QStringLiteral("1-20,30"),
        text.section(QLatin1Char('\n'), 1, 1).left(40));
    EdcUserPerm all(nullptr, QStringLiteral("all"));
    all.addRolePerm(QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"));

    {
        CenterList centers;
        centers.setEdcUserPerm(&perm);
        withStream(text, [&](QTextStream &s) { centers.load(s); });
        for (Center *c : centers.centers) {
            QString w1;
            QTextStream out(&w1);
            c->save_record(out);
            out.flush();
            // A fresh centre takes all it knows from w1. The check compares two written forms, not
            // the input, so loading may normalise a line as long as writing it again changes
            // nothing.
            Center back(0);
            QTextStream in(&w1);
            check(back.parse_record(in));
            QString w2;
            QTextStream out2(&w2);
            back.save_record(out2);
            out2.flush();
            check(w1 == w2);
            centers.FindCenter(c->number);
        }
        centers.deleteCenters();
    }
    // The same text is loaded under the restricted permission and under the "*" one.
    for (EdcUserPerm *p : { &perm, &all }) {
        VisitMap visits;
        visits.setEdcUserPerm(p);
        withStream(text, [&](QTextStream &s) { visits.load(s); });
        for (const VisitRecord *r : visits.records) {
            r->getLabel(r->visit);
            r->getLabel(123456);
            visits.getNextVisit(r->visit);
            r->hasPlate(1001);
        }
        visits.getRangeLabels(3);
        visits.isExist(5);
        visits.deleteRecords();
    }
    {
        PageMap pages;
        withStream(text, [&](QTextStream &s) { pages.load(s); });
        AnyPlate plate;
        // Plate 7 and visit 12 in this line agree with AnyPlate and with the arguments below.
        Record rec(LocalLine::ofFile(QStringLiteral("1|1|x|254|7|12|1001|2|1||0|c|m|")));
        for (PageRecord *r : pages.records) {
            r->getLabel(&plate, 12, QStringLiteral("???"), &rec, true);
            // The same label without a record or placeholder text.
            r->getLabel(&plate, 12, QString(), nullptr, false);
            int index = 0;
            pages.isRefField(7, 12, index);
        }
        pages.deleteRecords();
    }
    {
        MissingMap m;
        CRFTypeMap t;
        CRFBKGDMap b;
        ServerConfig c;
        withStream(text, [&](QTextStream &s) { m.load(s); });
        withStream(text, [&](QTextStream &s) { t.load(s); });
        withStream(text, [&](QTextStream &s) { b.load(s); });
        withStream(text, [&](QTextStream &s) { c.parse(s); });
        unsigned int at = 0;
        b.findBackgroundVisit(3, at);
        m.getCode(QStringLiteral("x"));
    }
    {
        LutData lut(QStringLiteral("t"));
        withStream(text, [&](QTextStream &s) { lut.load(s); });
        // Both loops start one before the first index and run one past the last, unless the caps
        // stop them: two rows give -1, 0, 1 and 2, while sixty rows end at 49.
        for (int r = -1; r <= lut.numRows() && r < 50; ++r) {
            for (int c = -1; c <= lut.numCols() && c < 10; ++c)
                lut.cell(r, c);
            lut.getMatchValue(lut.cell(r, 0));
        }
        // The column numbers are fixed, so they may exceed the columns the table has.
        lut.applyFilter({ 0, 1, 2 }, text.left(20), LUT_MATCH_ALL);
        lut.applyFilter({ 1 }, text.left(20), LUT_MATCH_ANY);
        lut.applyFilter({ 0 }, text.left(5), LUT_MATCH_ONLY);
        lut.getRecord(0);
    }
    {
        SortMap s;
        FileMap f;
        XPatientHash h;
        ColorMap c;
        withStream(text, [&](QTextStream &st) { s.load(st); });
        withStream(text, [&](QTextStream &st) { f.load(st); });
        withStream(text, [&](QTextStream &st) { h.load(st); });
        withStream(text, [&](QTextStream &st) { c.load(st); });
        s.getSortOrder(10, 3);
        f.getLabel(3);
        h.getPatient(5);
    }
    return 0;
}
