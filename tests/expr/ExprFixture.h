/*
 * Stands in for the record list and the listing table that the expression code reads from, without
 * a database or window. Fixture builds the plate and its columns and fills a FakeList with them; a
 * test that needs shown rows points a FakeTable at that list. Columns are found by index
 * throughout, so the Column enum, the order of the add() calls and the texts from row() have to
 * agree. The lists hold plain pointers, and the Fixture that owns the data must outlive whatever
 * uses them.
 */
#pragma once

// A plate record list and a listing table in memory, and a plate of twelve
// columns, for the expression binding and editor tests.

#include "entry/FieldData.h"
#include "expr/ExprSources.h"
#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace exprfx {

// A plate record list in memory: columns in field order.
class FakeList : public ExprListSource
{
public:
    // Not owned. fields, generic and unique run in parallel: entry i of each describes column i.
    QList<FieldData *> fields;
    QStringList generic;
    QStringList unique;
    // True grants access: hidden and masked columns then give their values. While it is false they
    // read as empty text.
    bool blinded = false;

    QList<FieldData *> getAllFieldData() const override { return fields; }
    QStringList getAllUniqueHeaders(bool numbered) const override { return numberedList(unique, numbered); }
    QStringList getAllGenericHeaders(bool numbered) const override { return numberedList(generic, numbered); }
    // value() returns null for a position outside the list, so callers get no column instead of a
    // failure.
    FieldData *getFieldData(int position) const override { return fields.value(position); }
    // The same lookup as by position, which holds because Fixture numbers its columns by their
    // index.
    FieldData *getFieldDataByNumber(int index) const override { return fields.value(index); }
    QString getHeader(int position, bool isUnique, bool numbered) const override
    {
        if (position < 0 || position >= fields.size())
            return QString();
        return numberedList(isUnique ? unique : generic, numbered).value(position);
    }
    // One answer for all plates and fields, whatever is asked.
    bool accessBlinded(unsigned long long, unsigned int, unsigned int) const override { return blinded; }

    // Numbers start at 1 while columns start at 0: AGE, column 11, becomes "12:AGE".
    static QStringList numberedList(const QStringList &names, bool numbered)
    {
        if (!numbered)
            return names;
        QStringList out;
        for (int i = 0; i < names.size(); ++i)
            out.append(QString::number(i + 1) + QLatin1Char(':') + names.at(i));
        return out;
    }
};

// A listing table over the same columns: cell texts as shown, headers as
// the model gives them, some columns hidden.
class FakeTable : public ExprTableSource
{
public:
    // May stay null, which stands for a table that shows no list; the column lookups then give
    // null too.
    FakeList *list = nullptr;
    QStringList headers;
    QList<QStringList> rows;
    QList<int> hidden;

    ExprListSource *dataSource() const override { return list; }
    int rowCount() const override { return int(rows.size()); }
    int columnCount() const override { return int(headers.size()); }
    // A row or column outside the table reads as empty text.
    QString text(int row, int column) const override { return rows.value(row).value(column); }
    QString columnHeader(int column) const override { return headers.value(column); }
    FieldData *getFieldData(int column) const override { return list ? list->fields.value(column) : nullptr; }
    // Hiding takes nothing away: a hidden column keeps its index, header and texts.
    bool isColumnHidden(int column) const override { return hidden.contains(column); }
};

// The order is that of the add() calls in Fixture, and NCOLS is their count. A new column needs
// its place in both.
enum Column { STATUS, PID, WEIGHT, TIMEX, COUNT, VISDATE, NAME, SECRET, MASKED, SEX, AEGRADE, AGE, NCOLS };

// Twelve columns of one plate; `modules` module references on the plate.
struct Fixture
{
    Study study;
    Plate *plate = nullptr;
    std::vector<std::unique_ptr<FieldData>> owned;
    FakeList list;
    std::vector<std::unique_ptr<Record>> records;

    // The plate is not the study's (it is never added to it): the fixture
    // frees what points into it first, then the plate, whose module
    // references take their fields with them.
    ~Fixture()
    {
        records.clear();
        owned.clear();
        delete plate;
    }

    explicit Fixture(int modules, unsigned int plateNumber = 5)
    {
        plate = new Plate(&study, plateNumber);
        plate->description = QStringLiteral("Vital Signs");
        ModuleRef *ref = nullptr;
        // All references stay on the plate, but ref ends as the last one, so every field is
        // created on that module. With no modules it would be passed on as null.
        for (int i = 0; i < modules; ++i)
            ref = new ModuleRef(plate);
        // The column number is the size of owned before the append, so it equals the index in all
        // lists. Columns without a field, STATUS, PID and AGE, carry only their type.
        auto add = [&](const char *name, EDC_FieldType type, bool withField, const QString &format = QString(),
                       Field::Hidden_Type hidden = Field::HIDDEN_NO) {
            auto data = std::make_unique<FieldData>(type, int(owned.size()), false);
            data->plate = plate;
            if (withField) {
                Field *f = new Field(ref, true);
                f->setFormat(format);
                f->hidden = hidden;
                data->field = f;
            }
            // Taken before the move below, which empties data but leaves the object at its
            // address.
            list.fields.append(data.get());
            list.generic.append(QString::fromLatin1(name));
            list.unique.append(QString::fromLatin1(name).toLower() + QStringLiteral("_u"));
            owned.push_back(std::move(data));
        };
        add("STATUS", EDC_TYPE_CHOICE, false);
        add("PID", EDC_TYPE_NUMBER, false);
        add("WEIGHT", EDC_TYPE_NUMBER, true, QStringLiteral("nnn.n"));
        add("TIMEX", EDC_TYPE_NUMBER, true, QStringLiteral("nn:nn"));
        add("COUNT", EDC_TYPE_NUMBER, true, QStringLiteral("nnn"));
        add("VISDATE", EDC_TYPE_DATE, true, QStringLiteral("YYYY/MM/DD"));
        add("NAME", EDC_TYPE_STRING, true);
        add("SECRET", EDC_TYPE_NUMBER, true, QStringLiteral("nn"), Field::HIDDEN_YES);
        add("MASKED", EDC_TYPE_STRING, true, QString(), Field::HIDDEN_MASKED);
        add("SEX", EDC_TYPE_CHOICE, true);
        add("AE grade", EDC_TYPE_STRING, true);
        add("AGE", EDC_TYPE_NUMBER, false);
    }

    // The fixture keeps the record, and later calls do not move it, so the pointer stays good as
    // long as the fixture. Pass at most NCOLS values.
    Record *record(const QStringList &values)
    {
        auto r = std::make_unique<Record>(NCOLS);
        for (int i = 0; i < values.size(); ++i)
            r->setField(unsigned(i), values.at(i));
        records.push_back(std::move(r));
        return records.back().get();
    }
};

inline QStringList row(const char *age, const char *sex, const char *weight = "70.0", const char *date = "2008/12/31",
    const char *name = "Ann")
{
    // Starts as twelve empty texts; AEGRADE is the one column not filled in. The same list can
    // serve as a record or as a table row.
    QStringList r(NCOLS);
    r[STATUS] = QStringLiteral("1");
    r[PID] = QStringLiteral("1001");
    r[WEIGHT] = QString::fromLatin1(weight);
    r[TIMEX] = QStringLiteral("12:30");
    r[COUNT] = QStringLiteral("7");
    r[VISDATE] = QString::fromLatin1(date);
    r[NAME] = QString::fromLatin1(name);
    r[SECRET] = QStringLiteral("42");
    r[MASKED] = QStringLiteral("m");
    r[SEX] = QString::fromLatin1(sex);
    r[AGE] = QString::fromLatin1(age);
    return r;
}

} // namespace exprfx
