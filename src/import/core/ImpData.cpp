/*
 * Reads delimited text into ImpRec rows and pairs their input fields with the target columns of a
 * study plate, then gives access to the result and sorts it. The delimiter and the header flag
 * have to be set before load, which splits the lines and labels the input fields; loadRest goes on
 * with the same stream after a load that stopped at its line limit. initPlate builds one FieldData
 * per target column, and applyFieldMap ties target columns to input fields, so headers, fieldMap
 * and fieldDataList are indexed by target column but ImpRec values by input field. Row numbers
 * pass through getImpRec, which translates them while a filter is shown. Sorting suspends that
 * filter, reorders the row pointers and rebuilds the filter from the inFilter flags.
 */
#include "import/core/ImpData.h"

#include "entry/FieldData.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "util/TextFunctions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <numeric>

namespace {

// True while a sort runs: cells then give their plain input values.
bool is_in_sorting = false;

// Shows the wait cursor for the life of the object, unless it already shows.
class WaitCursor
{
public:
    WaitCursor()
    {
        // Override cursors belong to QGuiApplication, so without a GUI application, or with no
        // application at all, the object does nothing and set stays false.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        const QCursor *current = QGuiApplication::overrideCursor();
        if (current && current->shape() == Qt::WaitCursor)
            return;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        set = true;
    }
    ~WaitCursor()
    {
        // Restores only what this object pushed. Override cursors form a stack, so a nested
        // WaitCursor that found the cursor already showing must not pop the outer one's entry.
        if (set)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would carry the same set flag and pop the cursor stack a second time.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool set = false;
};

} // namespace

// Only grows the record: missing fields are added as null strings, and a record that already has n
// or more fields keeps them all.
void ImpRec::resize(int n)
{
    while (values.size() < n)
        values.append(QString());
}

QString ImpRec::getField(int i) const
{
    return i >= 0 && i < values.size() ? values.at(i) : QString();
}

// A position outside the record is ignored; the record is not extended to hold it.
void ImpRec::setField(int i, const QString &value)
{
    if (i >= 0 && i < values.size())
        values[i] = value;
}

// The lists hold the positions of key columns, in the order in which initPlate adds them. Position
// 2, VXRASTER, is in none of them. In the list for plate 511, positions 14, 15 and 21 are
// VXQCPROB, VXQCREFAX and VXQCUSE, so a column inserted into those tables means renumbering here.
ImpData::ImpData(Study *s)
    : study(s)
    , reqFields({ 0, 1, 3, 4, 5, 6 })
    , reqQcFields({ 0, 1, 3, 4, 5, 6, 7, 9, 10, 14, 15, 21 })
    , reqRsnFields({ 0, 1, 3, 4, 5, 6, 7 })
{ }

// The records and the field data are owned here; the study and the plate are only pointed to and
// are left alone.
ImpData::~ImpData()
{
    qDeleteAll(rows);
    qDeleteAll(fieldDataList);
}

// Besides the rows this also resets the delimiter, the header flag, the date format and the plate,
// so those are set after clear and before the next load. The study and the key column lists stay.
void ImpData::clear()
{
    plate = nullptr;
    fieldCnt = 0;
    isCSV = false;
    hasHeaderRow = false;
    userDates.clear();
    fieldMap.clear();
    mapValues.clear();
    headers.clear();
    headerRow.clear();
    filterRows.clear();
    qualifyCount = 0;
    formattedCount = 0;
    illegalCount = 0;
    showFilter = false;
    is_in_sorting = false;
    delimiter.clear();
    inputDateFmt.clear();
    qDeleteAll(rows);
    rows.clear();
    qDeleteAll(fieldDataList);
    fieldDataList.clear();
    dropAnswers();
}

void ImpData::setDelimiter(const QString &d)
{
    delimiter = d;
    isCSV = d == QLatin1String(",");
}

// One input line as fields; an empty list for a line to skip.
QStringList ImpData::splitLine(QString line) const
{
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return {};
    // A closing delimiter ends the last field and does not start another one: "a|b|" gives two
    // fields. Left in place it would give a third, empty one and could widen fieldCnt for the
    // whole file.
    if (!delimiter.isEmpty() && line.endsWith(delimiter))
        line.chop(1);
    if (isCSV) {
        line.replace(QLatin1Char('|'), QLatin1Char(' '));
        return parseCSV(line);
    }
    // When another delimiter is in use, a bar inside the text becomes a blank, so no field value
    // holds one. With the bar itself as delimiter it has to survive until the split below.
    if (delimiter != QLatin1String("|"))
        line.replace(QLatin1Char('|'), QLatin1Char(' '));
    if (delimiter.isEmpty())
        return line.isEmpty() ? QStringList() : QStringList { line };
    // Empty parts are kept because a field is known by its position: "a||c" must leave c at
    // position 2.
    return line.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// With a header row the header fixes the width and surplus fields are cut off. Without one the
// widest row so far sets fieldCnt, so earlier rows may be shorter until resizeFieldCnt pads them:
// rows of 3 and 5 fields end as two rows of 5. The new record belongs to rows.
void ImpData::appendRow(const QStringList &fields)
{
    auto *rec = new ImpRec;
    rec->values = fields;
    if (hasHeaderRow) {
        // While fieldCnt is 0 there is no header width to cut to, and the row keeps all its
        // fields.
        while (fieldCnt > 0 && rec->values.size() > fieldCnt)
            rec->values.removeLast();
    } else if (rec->values.size() > fieldCnt) {
        fieldCnt = int(rec->values.size());
    }
    rows.append(rec);
}

// Appends to the rows already held, so a fresh input needs clear first. The return value is true
// only when the line limit stopped the reading with input left over, which is the case for
// loadRest.
bool ImpData::load(QTextStream &in, int maxLines)
{
    WaitCursor wait;
    fieldCnt = 0;
    in.setEncoding(QStringConverter::Utf8);
    int counter = 1;
    bool atEnd = false;
    for (;;) {
        // The end of input is tested before the limit, so a file of exactly maxLines lines counts
        // as read completely: with 5 lines and a limit of 5, the sixth pass finds the end and load
        // returns false.
        if (in.atEnd()) {
            atEnd = true;
            break;
        }
        if (maxLines > 0 && counter > maxLines)
            break;
        const QStringList fields = splitLine(in.readLine());
        if (hasHeaderRow && counter == 1) {
            if (!fields.isEmpty()) {
                fieldCnt = int(fields.size());
                setHeaderRow(fields);
            }
        } else if (!fields.isEmpty()) {
            appendRow(fields);
        }
        // Counts input lines, including the skipped comments and blank lines, so the limit bounds
        // the lines read and not the rows made. Only the first physical line can be the header.
        ++counter;
    }
    if (!hasHeaderRow)
        setHeaderRow(fieldCnt);
    // Runs after the loop because fieldCnt is final only once the last line has been read.
    resizeFieldCnt();
    resetFieldMap();
    return maxLines > 0 && !atEnd;
}

void ImpData::loadRest(QTextStream &in)
{
    WaitCursor wait;
    // New rows come in unfiltered, so the filter is switched off and the old flags are cleared;
    // otherwise the old rows' marks would outlive the filter they came from.
    setShowFilter(false);
    for (ImpRec *r : std::as_const(rows))
        r->inFilter = false;
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QStringList fields = splitLine(in.readLine());
        if (!fields.isEmpty())
            appendRow(fields);
    }
    // The rest of the input may hold wider rows than the first part. The generated labels depend
    // only on their number, so rebuilding them leaves the earlier ones the same. headers and
    // fieldMap are not touched, which keeps a mapping made between load and loadRest.
    if (!hasHeaderRow && headerRow.size() < fieldCnt)
        setHeaderRow(fieldCnt);
    resizeFieldCnt();
}

void ImpData::resizeFieldCnt()
{
    if (fieldCnt <= 0)
        return;
    for (ImpRec *r : std::as_const(rows))
        r->resize(fieldCnt);
}

// Rebuilds the target columns for a plate. The order of the add calls is the column numbering:
// five shared columns at 0 to 4, then the fixed tables for plates 510 and 511, or the plate's own
// fields between an optional VXSEQ and three closing columns. Without a study or a plate it
// returns false and leaves the column list empty.
bool ImpData::initPlate(Plate *p)
{
    plate = p;
    accessBlinded = true;
    qDeleteAll(fieldDataList);
    fieldDataList.clear();
    dropAnswers();
    if (!study || !plate)
        return false;

    const int number = int(plate->getNumber());
    const QString n = QString::number(number);
    const bool isRsn = number == 510;
    const bool isQc = number == 511;
    if (!isRsn && !isQc) {
        EdcUserPerm *perm = study->getUserPerm();
        // On an ordinary plate a missing permission object counts as no access to blinded fields,
        // so the hidden fields become invisible further down.
        accessBlinded = perm && perm->accessBlinded(number, true);
    }

    auto add = [&](const char *shortName, const QString &name, EDC_FieldType type, int length,
                   const QString &legal = QString()) {
        // The current list size is the new column's position, so each entry has to be appended
        // before the next one is made.
        auto *fd = new FieldData(type, int(fieldDataList.size()), true);
        fd->study = study;
        fd->plate = plate;
        fd->alias = QLatin1String(shortName);
        fd->name = name;
        fd->store_length = length;
        fd->legal_range = legal;
        fd->box = QRect(QPoint(0, 0), QPoint(9, 9));
        fieldDataList.append(fd);
        return fd;
    };
    struct Fixed
    {
        const char *shortName;
        const char *name;
        EDC_FieldType type;
        int length;
        const char *description;
        const char *format;
        const char *legal;
    };

    add("VXSTATUS", QStringLiteral("VXstatus") + n, EDC_TYPE_CHOICE, 1,
        isQc ? QStringLiteral("0~6,7") : QStringLiteral("1~3,7"));
    add("VXVALID", QStringLiteral("VXvalid") + n, EDC_TYPE_CHOICE, 1, QStringLiteral("0~7"));
    add("VXRASTER", QStringLiteral("VXraster") + n, EDC_TYPE_STRING, 12);
    add("VXSTUDY", QStringLiteral("VXstudy") + n, EDC_TYPE_NUMBER, 3, QString::number(study->getNumber()));
    add("VXPLATE", QStringLiteral("VXplate") + n, EDC_TYPE_NUMBER, 3, isRsn || isQc ? QStringLiteral("1~501") : n);

    auto addFixed = [&](const Fixed &f) {
        FieldData *fd
            = add(f.shortName, QLatin1String(f.name), f.type, f.length, f.legal ? QLatin1String(f.legal) : QString());
        if (f.description)
            fd->description = tr(f.description);
        if (f.format)
            fd->format = QLatin1String(f.format);
        return fd;
    };

    if (isRsn) {
        static const Fixed reasons[] = {
            { "VXSEQ", nullptr, EDC_TYPE_NUMBER, 5, QT_TR_NOOP("Reason Sequence Number"), nullptr, "0~65535" },
            { "VXPID", "VXpid", EDC_TYPE_NUMBER, 15, QT_TR_NOOP("Reason Patient Number"), nullptr, nullptr },
            { "VXRSNFLD", "VXreason_field", EDC_TYPE_NUMBER, 3, QT_TR_NOOP("Reason Field Number"), nullptr, nullptr },
            { "VXRSNCDE", "VXreason_code", EDC_TYPE_STRING, 500, QT_TR_NOOP("Reason Code"), nullptr, nullptr },
            { "VXRSNTXT", "VXreason_text", EDC_TYPE_TEXT, 500, QT_TR_NOOP("Reason Text"), nullptr, nullptr },
            { "VXRSNCRT", "VXreason_create", EDC_TYPE_STRING, 34, QT_TR_NOOP("Reason Creator & Date"),
                "creator yy/mm/dd hh:mm:ss", nullptr },
            { "VXRSNMDF", "VXreason_modify", EDC_TYPE_STRING, 34, QT_TR_NOOP("Reason Modifier & Date"),
                "modifier yy/mm/dd hh:mm:ss", nullptr },
        };
        // The sequence column has no fixed name in the table, because its name carries the plate
        // number: VXseq510 here.
        for (const Fixed &f : reasons)
            addFixed(f)->name = f.name ? QString::fromLatin1(f.name) : QString(QStringLiteral("VXseq") + n);
        return true;
    }
    if (isQc) {
        static const Fixed queries[] = {
            { "VXSEQ", nullptr, EDC_TYPE_NUMBER, 5, QT_TR_NOOP("QC Sequence Number"), nullptr, "0~65535" },
            { "VXPID", "VXpid", EDC_TYPE_NUMBER, 15, QT_TR_NOOP("QC Patient Number"), nullptr, nullptr },
            { "VXQCFLD", "VXqc_field", EDC_TYPE_NUMBER, 3, QT_TR_NOOP("QC Field Number"), nullptr, nullptr },
            { "VXQCCTR", "VXqc_center", EDC_TYPE_NUMBER, 5, QT_TR_NOOP("QC Center Number"), nullptr, nullptr },
            { "VXQCRPT", "VXqc_report", EDC_TYPE_STRING, 6, QT_TR_NOOP("QC Report Number"), "yymmdd", nullptr },
            { "VXQCPAGE", "VXqc_page", EDC_TYPE_NUMBER, 10, QT_TR_NOOP("QC Report Page Number"), nullptr, nullptr },
            { "VXQCREPLY", "VXqc_reply", EDC_TYPE_TEXT, 500, QT_TR_NOOP("QC Reply"), "user yy/mm/dd hh:mm:ss text",
                nullptr },
            { "VXQCNAME", "VXqc_name", EDC_TYPE_TEXT, 150, QT_TR_NOOP("QC Field Description"), nullptr, nullptr },
            { "VXQCVAL", "VXqc_value", EDC_TYPE_TEXT, 150, QT_TR_NOOP("QC Field Value"), nullptr, nullptr },
            { "VXQCPROB", "VXqc_problem", EDC_TYPE_CHOICE, 2, QT_TR_NOOP("QC Problem Code"), nullptr, nullptr },
            { "VXQCREFAX", "VXqc_refax", EDC_TYPE_CHOICE, 1, QT_TR_NOOP("QC Refax Code"), nullptr, "1~2" },
            { "VXQCQRY", "VXqc_query", EDC_TYPE_TEXT, 500, QT_TR_NOOP("QC Query"), nullptr, nullptr },
            { "VXQCNOTE", "VXqc_note", EDC_TYPE_TEXT, 500, QT_TR_NOOP("QC Note"), nullptr, nullptr },
            { "VXQCCRT", "VXqc_create", EDC_TYPE_STRING, 34, QT_TR_NOOP("QC Creator & Date Stamp"),
                "creater yy/mm/dd hh:mm:ss", nullptr },
            { "VXQCMDF", "VXqc_modify", EDC_TYPE_STRING, 34, QT_TR_NOOP("QC Modifier & Date Stamp"),
                "modifier yy/mm/dd hh:mm:ss", nullptr },
            { "VXQCRSLV", "VXqc_resolve", EDC_TYPE_STRING, 34, QT_TR_NOOP("QC Resolver & Date Stamp"),
                "resolver yy/mm/dd hh:mm:ss", nullptr },
            { "VXQCUSE", "VXqc_usage", EDC_TYPE_CHOICE, 1, QT_TR_NOOP("QC Usage"), nullptr, "1~2" },
        };
        for (const Fixed &f : queries) {
            FieldData *fd = addFixed(f);
            fd->name = f.name ? QString::fromLatin1(f.name) : QString(QStringLiteral("VXseq") + n);
            // Position 14 is VXQCPROB: five shared columns, then the tenth entry of the table (5 +
            // 9). Its legal codes come from the study's problem map, so the table cannot hold
            // them.
            if (fd->column == 14)
                fd->legal_range = study->qcProbMap.getSortedCodeRange(false);
        }
        return true;
    }

    // The optional column shifts the plate's fields by one: the first of them is at position 6
    // with it and at position 5 without it.
    if (plate->sequenceCoded)
        add("VXSEQ", QStringLiteral("VXseq") + n, EDC_TYPE_NUMBER, 5, QStringLiteral("0~65535"));
    const QList<Field *> fields = plate->getFieldList(false);
    for (Field *f : fields) {
        EDC_FieldType type = EDC_TYPE_UNKNOWN;
        switch (f->getType()) {
        case Field::TYPE_NUMBER:
            type = EDC_TYPE_NUMBER;
            break;
        case Field::TYPE_STRING:
            // A string stored at another length than it is displayed is treated as text.
            type = f->getStoreLen() != f->getDisplayLen() ? EDC_TYPE_TEXT : EDC_TYPE_STRING;
            break;
        case Field::TYPE_DATE:
            type = EDC_TYPE_DATE;
            break;
        case Field::TYPE_VAS:
            type = EDC_TYPE_VAS;
            break;
        case Field::TYPE_CHOICE:
            // A choice with a single rectangle has no separate box for each code and is treated as
            // a combo.
            type = f->rects.size() == 1 ? EDC_TYPE_COMBO : EDC_TYPE_CHOICE;
            break;
        case Field::TYPE_CHECK:
            type = EDC_TYPE_CHECK;
            break;
        default:
            break;
        }
        auto *fd = new FieldData(type, int(fieldDataList.size()), true);
        fd->study = study;
        fd->plate = plate;
        fd->field = f;
        fd->alias = f->getShortName();
        fd->name = f->getName();
        // Starts as a null rectangle, which united ignores, so the result covers the field's
        // rectangles alone and a field without any keeps a null box.
        QRect box;
        for (const QRect *r : std::as_const(f->rects))
            box = box.united(*r);
        fd->box = box;
        if (f->getHidden() == Field::HIDDEN_YES && !accessBlinded)
            fd->visible = false;
        fieldDataList.append(fd);
    }
    const QRect bottom(QPoint(1080, 0), QPoint(1089, 9));
    add("VXSCREEN", QStringLiteral("VXscreenstat") + n, EDC_TYPE_CHOICE, 1, QStringLiteral("0~3"))->box = bottom;
    FieldData *created = add("VXCREATE", QStringLiteral("VXcreate") + n, EDC_TYPE_STRING, 17);
    created->format = QStringLiteral("yy/mm/dd hh:mm:ss");
    created->box = bottom;
    FieldData *modified = add("VXMODIFY", QStringLiteral("VXmodify") + n, EDC_TYPE_STRING, 17);
    modified->format = QStringLiteral("yy/mm/dd hh:mm:ss");
    modified->box = bottom;
    return true;
}

// While the columns are fixed the stored answer is given. Otherwise the plate number picks the
// list, and without a plate no column is a key.
bool ImpData::isReqField(int column) const
{
    if (columnsFixed && column >= 0 && column < walkColumns.size())
        return walkColumns.at(column).key;
    if (!plate)
        return false;
    switch (plate->getNumber()) {
    case 510:
        return reqRsnFields.contains(column);
    case 511:
        return reqQcFields.contains(column);
    default:
        return reqFields.contains(column);
    }
}

FieldData *ImpData::getFieldData(int c) const
{
    return c >= 0 && c < fieldDataList.size() ? fieldDataList.at(c) : nullptr;
}

int ImpData::numRows() const
{
    return showFilter ? int(filterRows.size()) : int(rows.size());
}

// With the filter shown, row counts the filtered rows and is first turned into a position in rows:
// with filterRows 2 and 5, row 1 gives rows[5]. Either number out of range gives null, so callers
// have to test the result.
ImpRec *ImpData::getImpRec(int row) const
{
    if (showFilter) {
        if (row < 0 || row >= filterRows.size())
            return nullptr;
        row = filterRows.at(row);
    }
    return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
}

QString ImpData::getHeader(int c) const
{
    return c >= 0 && c < headers.size() ? headers.at(c) : QString();
}

// Numbers the labels from 1 while columns are indexed from 0: column 0 gets "1 -F#1". isMapped
// compares against these texts, so their form matters beyond display.
void ImpData::setHeaderRow(int n)
{
    headerRow.clear();
    for (int i = 1; i <= n; ++i)
        headerRow.append(QString::asprintf("%d -F#%d", i, i));
}

void ImpData::setHeaderRow(const QStringList &names)
{
    headerRow.clear();
    for (int i = 1; i <= names.size(); ++i) {
        const QString &name = names.at(i - 1);
        // The name is appended after formatting and never used as part of the format, so a percent
        // sign in an input header stays plain text. For the second field, "Age" gives "2 -Age" and
        // an empty name gives "2 -F#2".
        headerRow.append(name.isEmpty() ? QString::asprintf("%d -F#%d", i, i) : QString::asprintf("%d -", i) + name);
    }
}

void ImpData::swapRecord(int i, int j)
{
    if (i >= 0 && j >= 0 && i < rows.size() && j < rows.size())
        rows.swapItemsAt(i, j);
}

// Maps each field to itself and makes headers equal to headerRow. Since isMapped looks for a
// difference between the two, every column then counts as unmapped until applyFieldMap runs.
void ImpData::resetFieldMap()
{
    fieldMap.clear();
    for (int i = 0; i < fieldCnt; ++i)
        fieldMap.append(i);
    headers = headerRow;
}

void ImpData::applyFieldMap(const QList<int> &map, const QStringList &headerList, const QStringList &values)
{
    fieldMap = map;
    headers = headerList;
    mapValues = values;
}

// Stores the mapped and key answers of all columns, for a walk over many cells. The stored answers
// stand until the next call, so a changed map, header list or plate shows only after fixColumns is
// called again.
void ImpData::fixColumns(bool on)
{
    // Has to come first: isMapped and isReqField, called below, would otherwise answer from the
    // stored columns and not from the current headers and plate.
    columnsFixed = false;
    walkColumns.clear();
    if (!on)
        return;
    walkMapped = isMapped(-1);
    const qsizetype n = qMax(headers.size(), qMax(fieldDataList.size(), fieldMap.size()));
    walkColumns.reserve(n);
    for (int c = 0; c < n; ++c)
        walkColumns.append({ isMapped(c), isReqField(c) });
    columnsFixed = true;
}

// A column is mapped when its header differs from the input's own label at that position, or when
// it lies beyond the input's labels. A header that starts with a line break marks an unmapped
// column. A negative c asks about the map as a whole, judged by the first header alone.
bool ImpData::isMapped(int c) const
{
    if (columnsFixed) {
        if (c < 0)
            return walkMapped;
        if (c < walkColumns.size())
            return walkColumns.at(c).mapped;
    }
    if (c < 0) {
        if (headerRow.isEmpty() || headers.isEmpty())
            return false;
        return headers.first() != headerRow.first();
    }
    if (c >= headers.size() || headers.at(c).startsWith(QLatin1Char('\n')))
        return false;
    if (c >= headerRow.size())
        return true;
    return headers.at(c) != headerRow.at(c);
}

QString ImpData::getFieldValue(int row, int c) const
{
    if (!isMapped(c) || c >= fieldMap.size())
        return QString();
    // fieldMap turns the target column into an input field; a negative entry means that no input
    // field feeds the column, and the value is empty.
    const int k = fieldMap.at(c);
    if (k < 0)
        return QString();
    const ImpRec *rec = getImpRec(row);
    return rec ? rec->getField(k) : QString();
}

QString ImpData::plainValue(int row, int c) const
{
    return rawValue(getImpRec(row), c);
}

// filterRows is a snapshot of the inFilter flags, in row order. Flags changed later show only
// after another call, and revertFilter relies on that to get the earlier state back.
void ImpData::setShowFilter(bool on)
{
    showFilter = on;
    filterRows.clear();
    if (!on)
        return;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i)->inFilter)
            filterRows.append(i);
}

void ImpData::resetFilter()
{
    for (ImpRec *r : std::as_const(rows))
        r->inFilter = false;
}

// Sets the flags back to what is on show, undoing marks made since the last setShowFilter. Without
// a shown, non-empty filter there is nothing to go back to and the flags stay.
void ImpData::revertFilter()
{
    if (!showFilter || filterRows.isEmpty() || rows.isEmpty())
        return;
    for (int i = 0; i < rows.size(); ++i)
        rows.at(i)->inFilter = filterRows.contains(i);
}

bool ImpData::isInSorting()
{
    return is_in_sorting;
}

// Text sorts before numbers, and so do empty cells, which do not convert: "abc" against "7" gives
// -1. Two texts compare as strings.
int ImpData::compNumber(const QString &a, const QString &b)
{
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return x < y ? -1 : (x > y ? 1 : 0);
    if (okA)
        return 1;
    if (okB)
        return -1;
    return QString::compare(a, b);
}

// Compares whole numbers exactly where a double would lose digits: 9007199254740992 and
// 9007199254740993 are equal as doubles but differ here. A value such as "1.5" does not convert
// and ranks as text.
int ImpData::compInt64(const QString &a, const QString &b)
{
    bool okA = false;
    bool okB = false;
    const qlonglong x = a.toLongLong(&okA, 10);
    const qlonglong y = b.toLongLong(&okB, 10);
    if (okA && okB)
        return x < y ? -1 : (x > y ? 1 : 0);
    if (okA)
        return 1;
    if (okB)
        return -1;
    return QString::compare(a, b);
}

int ImpData::compare(const QString &a, const QString &b, int kind)
{
    switch (kind) {
    case 1:
        return compNumber(a, b);
    case 3:
        return compInt64(a, b);
    default:
        return QString::compare(a, b);
    }
}

// The comparison kind of a sort key column; date columns get their day
// numbers in userDates first.
int ImpData::sortKind(int c) const
{
    const FieldData *fd = isMapped(c) ? getFieldData(c) : nullptr;
    // Without field data to go by, the position decides: column 5 compares as a number, column 6
    // as a 64-bit integer and the rest as text.
    if (!fd || !plate)
        return c == 5 ? 1 : (c == 6 ? 3 : 0);
    switch (fd->type) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_VAS:
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_CHECK:
    case EDC_TYPE_COMBO:
        return fd->field && fd->field->getNumber(true) == 6 ? 3 : 1;
    case EDC_TYPE_DATE:
        return 2;
    default:
        return 0;
    }
}

// Appends one entry per row, or nothing when the column has no date field; sort tells the two
// apart by the size. A text that gives no day number of 1 or more is kept as it stands, so the
// entries stay in step with the rows.
void ImpData::buildUserDates(QStringList &out, int c)
{
    const FieldData *fd = getFieldData(c);
    if (!fd || !fd->field || fd->field->getType() != Field::TYPE_DATE)
        return;
    const QString fmt = inputDateFmt.isEmpty() ? fd->field->getFormat() : inputDateFmt;
    const int cutoff = int(fd->field->getCutoffYear());
    const int rounding = int(fd->field->getRounding());
    const VXdateTime dt;
    for (int i = 0; i < rows.size(); ++i) {
        const QString text = cell(i, c);
        const int day = dt.toVXjulian(text, fmt, cutoff, rounding);
        out.append(day >= 1 ? QString::number(day) : text);
    }
}

void ImpData::sort(int c, Qt::SortOrder order)
{
    sort(c, -1, order);
}

// Sorts by c1 and, where c1 compares equal and c2 is not negative, by c2.
// A stable sort of the row order keeps equal rows as they were and bounds
// the work for files of any size.
void ImpData::sort(int c1, int c2, Qt::SortOrder order)
{
    const int nRows = int(rows.size());
    const int nCols = numCols();
    const bool filterWas = showFilter;
    WaitCursor wait;
    // cell takes a row number as shown, so the filter has to be off for i to run over all of rows
    // while the keys are gathered.
    showFilter = false;
    is_in_sorting = true;
    userDates.clear();
    userDates2.clear();
    sortDesc = order == Qt::DescendingOrder;

    auto keysOf = [&](int c, int &kind, QStringList &dates) {
        kind = sortKind(c);
        if (kind == 2) {
            buildUserDates(dates, c);
            // No dates were built for this column, so its cell texts are compared instead.
            if (dates.size() != nRows)
                kind = 0;
        }
        QStringList keys;
        if (kind == 2)
            return dates;
        keys.reserve(nRows);
        for (int i = 0; i < nRows; ++i)
            keys.append(cell(i, c));
        return keys;
    };

    const bool inRange = c1 >= 0 && c1 < nCols && (c2 < 0 || c2 < nCols);
    if (nRows >= 2 && inRange) {
        const QStringList keys1 = keysOf(c1, sortType, userDates);
        const QStringList keys2 = c2 >= 0 ? keysOf(c2, sortType2, userDates2) : QStringList();
        // Positions are sorted in place of the records, because the keys are looked up by original
        // row number and rows must not move until the order is complete.
        std::vector<int> perm(size_t(nRows), 0);
        std::iota(perm.begin(), perm.end(), 0);
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            // Swapping the operands reverses both keys but leaves equal rows in input order, which
            // reversing a finished ascending sort would not. Keys b, a, b give the order 1, 0, 2
            // ascending and 0, 2, 1 descending.
            if (sortDesc)
                std::swap(a, b);
            int r = compare(keys1.at(a), keys1.at(b), sortType);
            if (r == 0 && c2 >= 0)
                r = compare(keys2.at(a), keys2.at(b), sortType2);
            return r < 0;
        });
        QList<ImpRec *> sorted;
        sorted.reserve(nRows);
        for (int i : perm)
            sorted.append(rows.at(i));
        // The same pointers in a new order: no record is copied or freed, and ownership stays with
        // rows.
        rows = sorted;
    }
    userDates.clear();
    userDates2.clear();
    // filterRows holds positions from before the sort, so it is rebuilt from the flags, which
    // moved along with their records.
    if (filterWas)
        setShowFilter(true);
    else
        showFilter = false;
    is_in_sorting = false;
}
