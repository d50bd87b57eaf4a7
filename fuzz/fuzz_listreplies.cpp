// The plate record list's reply builders and the ODM export's: no crash, and the rows of every
// bulk reply always in key order. The first byte picks the list and the
// builder; the rest is the reply body. The cells, a sort and the single-row
// parsers then run over what was built.

#include "FuzzCheck.h"

#include "../tests/model/ModelFixture.h"

#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "model/Record.h"
#include "odm/OdmClinicalData.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QSet>
#include <QTextStream>

#include <cstdlib>
#include <memory>
#include <tuple>

using ostfuzz::check;

namespace {

// Builds the study on the first call and hands the same one to every later input. Its modules sit
// on plate 2 only, with a text, a number and a date field so that cells of different types get
// built.
Study *demoStudy()
{
    static Study *study = [] {
        // The map's wait loop wants an application object.
        static int argc = 1;
        // QCoreApplication keeps references to argc and argv, so they must live as long as it
        // does; hence the statics.
        static char name[] = "fuzz_listreplies";
        static char *argv[] = { name, nullptr };
        new QCoreApplication(argc, argv);
        auto *s = new Study;
        s->addDefaultStyles();
        s->setNumberName(254, QStringLiteral("Fuzz"));
        Plate *plate = fixture::plate(*s, 2);
        fixture::place(fixture::keyModule(*s), plate);
        Module *m = fixture::module(*s, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleString"), 8);
        fixture::moduleField(m, QStringLiteral("B"), QStringLiteral("SimpleNumber"), 4);
        fixture::moduleField(m, QStringLiteral("C"), QStringLiteral("SimpleDate"));
        fixture::place(m, plate, 200);
        return s;
    }();
    return study;
}

// Runs one reply parser over the body. Each call makes its own copy and stream, so every parser
// starts at the first byte whatever an earlier one consumed.
void build(ListData &list, void (ListData::*parse)(QTextStream &), const QByteArray &body)
{
    QByteArray copy = body;
    QTextStream in(&copy, QIODevice::ReadOnly);
    in.setEncoding(QStringConverter::Utf8);
    (list.*parse)(in);
}

// Walks the rows until getKey refuses an index and compares each key with the one before, the
// first differing part deciding. (5,1,2,0,0) then (5,2,1,0,0) is in order, the reverse is not.
// Equal keys pass, and so does an empty list.
bool keysInOrder(const ListData &list)
{
    unsigned long long p0 = 0;
    unsigned v0 = 0;
    unsigned pl0 = 0;
    int f0 = 0;
    int o0 = 0;
    for (int i = 0;; ++i) {
        unsigned long long p = 0;
        unsigned v = 0;
        unsigned pl = 0;
        int f = 0;
        int o = 0;
        if (!list.getKey(i, p, v, pl, f, o))
            return true;
        if (i > 0) {
            const auto before = std::make_tuple(p0, v0, pl0, f0, o0);
            const auto now = std::make_tuple(p, v, pl, f, o);
            if (now < before)
                return false;
        }
        p0 = p;
        v0 = v;
        pl0 = pl;
        f0 = f;
        o0 = o;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // One byte steers the whole run and its bits overlap. For 0x52 (82), 82 % 4 = 2 picks plate
    // 511, 0x10 sets the view flag, 0x20 is clear so the preference is 0x1000000, 0x40 sorts
    // descending, and 82 >> 2 = 20 feeds the sort column.
    const unsigned pick = data[0];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    static const int plates[] = { 2, 999, 511, 510 };
    const int plateNo = plates[pick % 4];

    ListDataMap map(demoStudy(), nullptr);
    auto *list = new ListData(plateNo);
    map.addListData(list);
    list->setDataViewFlag(pick & 0x10);
    list->setPreference((pick & 0x20) ? 0x80000 | 0x800000 : 0x1000000);

    // Plates 2 and 999 share the general builder; the other two have their own.
    switch (plateNo) {
    case 511:
        build(*list, &ListData::buildVXqcPlate, body);
        break;
    case 510:
        build(*list, &ListData::buildVXrsnPlate, body);
        break;
    default:
        build(*list, &ListData::buildRecords, body);
    }
    // This must come before the sort below, which may leave the rows in another order.
    check(keysInOrder(*list));

    // Both loops run from one before the first index to one past the last, so an empty list is
    // still asked for rows -1 and 0.
    for (int r = -1; r <= list->numRows(); ++r)
        for (int c = -1; c <= list->numCols(); ++c) {
            (void)list->cell(r, c);
            (void)list->toolTip(r, c);
        }
    const int rows = list->numRows();
    // The + 1 lets the column fall one past the last and keeps the divisor above 0 when there are
    // no columns. With 5 columns, 20 % 6 gives column 2.
    list->sort(int(pick >> 2) % (list->numCols() + 1), (pick & 0x40) ? Qt::DescendingOrder : Qt::AscendingOrder);
    check(list->numRows() == rows);

    // The single-row parsers, with the pending row the first one.
    if (rows > 0) {
        unsigned long long p = 0;
        unsigned v = 0;
        unsigned pl = 0;
        int f = 0;
        int o = 0;
        // The key is read after the sort, so the request names the row that now stands first. The
        // request has to precede its build, which reads the body as the answer to it.
        list->getKey(0, p, v, pl, f, o);
        switch (plateNo) {
        case 511:
            list->requestQcRecord(0, static_cast<long long>(p), int(v), int(pl), f, 1);
            build(*list, &ListData::buildQcRecord, body);
            break;
        case 510:
            list->requestRsnRecord(0, static_cast<long long>(p), int(v), int(pl), f);
            build(*list, &ListData::buildRsnRecord, body);
            break;
        default:
            list->requestRecord(0, static_cast<long long>(p), int(v));
            build(*list, &ListData::buildRecord, body);
        }
    }
    // These three run even when the list is empty and no request was made.
    build(*list, &ListData::buildContext, body);
    build(*list, &ListData::buildDrfList, body);
    build(*list, &ListData::buildHistory, body);
    list->clear();
    check(list->numRows() == 0);

    // The ODM export's subject search and record replies: each subject
    // once, and only a final, incomplete or pending record kept.
    OdmClinicalData odm;
    QByteArray subjects = body;
    QTextStream subjectStream(&subjects, QIODevice::ReadOnly);
    odm.buildSubjects(subjectStream);
    const QList<quint64> &ids = odm.getSubjectList();
    // A set drops repeats, so ids 7, 7, 9 would give 2 against 3 and fail.
    check(QSet<quint64>(ids.begin(), ids.end()).size() == ids.size());
    odm.buildRecord(body);
    // No record is a valid outcome; only a kept one has its status checked.
    if (const Record *r = odm.getRecord())
        check(r->getStatus() >= 1 && r->getStatus() <= 3);
    return 0;
}
