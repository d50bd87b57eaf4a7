#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTextStream;
class FieldData;
class Plate;
class Study;

// One input row of a data import file, with the flags the checks set.
// A row qualifies for import when both valid and permitted are set.
struct ImpRec
{
    QStringList values;
    bool inFilter = false;
    bool valid = false;
    bool formatted = false;
    bool illegal = false;
    bool permitted = false;

    // Appends empty values until the row holds n; never removes any.
    void resize(int n);
    void setValueList(const QStringList &list) { values = list; }
    QString getField(int i) const;
    void setField(int i, const QString &value);
};

// The import data table of one delimited input file and its target plate:
// the input rows, the file's header row, the plate's column definitions, the
// field map from plate columns to input columns, the row filter and the sort.
class ImpData : public QObject
{
    Q_OBJECT
public:
    explicit ImpData(Study *study);
    ~ImpData() override;

    void clear();

    // Reading the input.
    bool load(QTextStream &in, int maxLines);
    void loadRest(QTextStream &in);

    // Column definitions of the target plate.
    bool initPlate(Plate *plate);
    Plate *getPlate() const { return plate; }
    bool isReqField(int column) const;
    FieldData *getFieldData(int c) const;
    QList<FieldData *> getAllFieldData() const { return fieldDataList; }

    int numCols() const { return int(fieldMap.size()); }
    int numRows() const;
    int getFieldCnt() const { return fieldCnt; }
    ImpRec *getImpRec(int row) const;
    QString getHeader(int c) const;
    QStringList getHeaders() const { return headers; }
    void setHeaders(const QStringList &list) { headers = list; }
    QStringList getHeaderRow() const { return headerRow; }
    void setHeaderRow(int n);
    void setHeaderRow(const QStringList &names);
    void setHasHeaderRow(bool on) { hasHeaderRow = on; }
    QString getInputDateFmt() const { return inputDateFmt; }
    void setInputDateFmt(const QString &fmt) { inputDateFmt = fmt; }
    void setDelimiter(const QString &d);
    QString getDelimiter() const { return delimiter; }
    bool isShowFilter() const { return showFilter; }
    void swapRecord(int i, int j);
    void resizeFieldCnt();

    // The field map.
    void resetFieldMap();
    void applyFieldMap(const QList<int> &map, const QStringList &headerList, const QStringList &values);
    bool isMapped(int c) const;
    QString getFieldValue(int row, int c) const;
    QList<int> getFieldMap() const { return fieldMap; }
    QStringList getMapValues() const { return mapValues; }

    // The row filter.
    void setShowFilter(bool on);
    void resetFilter();
    void revertFilter();

    // Sorting by one or two columns.
    void sort(int c, Qt::SortOrder order);
    void sort(int c1, int c2, Qt::SortOrder order);
    static bool isInSorting();

    // The text of one cell of the review grid: plain as read, or the value,
    // its data code and the replacement joined by "|".
    QString cell(int row, int col) const;
    bool checkQualify(ImpRec *rec, bool count);
    bool checkFormatted(int row, bool count);
    bool checkIllegal(int row, bool count);
    bool setFieldValue(int row, int col, const QString &text);
    QString getQcName(int plateNumber, int field) const;
    QString getSiteByPatient(long long id) const;
    QString getSiteByPatient(const QString &id) const;

    // Counts of the rows with illegal or corrected values and of the rows
    // that qualify, and the checks that rebuild them.
    int illegalCnt(bool stored) const;
    int formattedCnt(bool stored) const;
    int qualifyCnt(bool stored) const;
    void setIllegal(bool on);
    void setFormatted(bool on);
    void setQualify(bool on);

    // The plain value of a cell: the input value, or the map value of a
    // column fed by no input column; no check or correction applied.
    QString plainValue(int row, int c) const;

    // A cell text through its column's field formatting (the code as the
    // field gives it), and a value through the field's legal-value test:
    // while answers are taken, equal texts of one column are answered once.
    QString formatted(int c, const QString &value, int &code) const;
    // The code alone of the same formatting.
    int formattedCode(int c, const QString &value) const;
    // The formatting and whether the formatted text is legal, as the key
    // checks ask them of a cell one after the other.
    QString formattedLegal(int c, const FieldData *fd, const QString &value, int &code, bool &legal) const;
    bool legalValue(int c, const FieldData *fd, const QString &value) const;
    // Takes the columns' answers from keepAnswers(true) to keepAnswers(false)
    // (the import run holds them over its rows); a row check run meanwhile
    // uses them too. An answer depends only on the column's field and the
    // text, and on the day for a date range up to today: the answers found
    // by one pass serve the next (the run after the checks of an apply)
    // until the plate's columns are made anew or the day changes.
    void keepAnswers(bool on);

    // Comparisons of two sort keys of one kind: 0 text, 1 number, 2 date,
    // 3 64-bit integer.
    static int compare(const QString &a, const QString &b, int kind);
    static int compNumber(const QString &a, const QString &b);
    static int compInt64(const QString &a, const QString &b);

private:
    // Runs one row check over every row (with the filter off while it runs
    // when filterOff) and answers how many rows it marked; without a field
    // map, or with the check switched off, clears each row's mark instead.
    int markRows(bool on, bool filterOff, const std::function<void(ImpRec *)> &clearMark,
        const std::function<bool(int, ImpRec *)> &check);
    QString cellOf(const ImpRec *rec, int col) const;
    QString rawValue(const ImpRec *rec, int col) const;
    bool hasInput(int c) const;
    QString inputValue(const ImpRec *rec, int c) const;
    // The same cell's text where the row holds it, without a copy; an empty
    // text where it does not.
    const QString &inputText(const ImpRec *rec, int c) const;
    // A cell as cellOf gives it, without a copy where it is the row's own
    // text (or the column's fixed value); scratch holds any other.
    const QString &cellText(const ImpRec *rec, int col, QString &scratch) const;
    const QString &rawText(const ImpRec *rec, int col) const;
    QString fixedValue(int c) const;
    QString fieldValue(const ImpRec *rec, int c) const;
    bool fieldNumberInRange(int plateNumber, int field) const;
    std::optional<QString> visitCheck(const ImpRec *rec) const;
    QString plateNumberCheck(const ImpRec *rec) const;
    // Whether an image id has the raster form; the rows of a file mostly
    // carry one id (that of a new page), so the last answer is kept.
    bool rasterValid(const QString &image) const;
    QString fieldNumberCheck(const ImpRec *rec) const;
    QString replyCheck(const ImpRec *rec) const;
    QString loginName() const;
    bool isMetaPlate() const;
    int plateNumber() const;
    QStringList splitLine(QString line) const;
    void appendRow(const QStringList &fields);
    int sortKind(int c) const;
    void buildUserDates(QStringList &out, int c);

    QPointer<Study> study;
    Plate *plate = nullptr;
    int fieldCnt = 0;
    QList<ImpRec *> rows;
    QList<FieldData *> fieldDataList;
    QList<int> fieldMap;
    QStringList mapValues;
    QStringList userDates;
    QStringList userDates2;
    QStringList headers;
    QStringList headerRow;
    bool hasHeaderRow = false;
    bool isCSV = false;
    QString delimiter;
    QString inputDateFmt;
    bool sortDesc = false;
    int sortType = 0;
    int sortType2 = 0;
    bool accessBlinded = true;
    QList<int> filterRows;
    bool showFilter = false;
    int qualifyCount = 0;
    int formattedCount = 0;
    int illegalCount = 0;
    QList<int> reqFields;
    QList<int> reqQcFields;
    QList<int> reqRsnFields;

    // While one row check runs over the table, every cell of a column goes
    // through the same field's formatting and legal-value test, and equal
    // texts get equal answers: the pass keeps each column's answers (up to
    // a bound, so a column of unique values costs no more than it did) and
    // drops them when it ends.
    struct Formatting
    {
        QString text;
        int code = 0;
        // Whether the formatted text is a legal value: -1 until asked.
        qint8 legal = -1;
    };
    struct ColumnAnswers
    {
        QHash<QString, Formatting> formatted;
        QHash<QString, bool> legal;
        // The key checks' last text of the column and its answer, legal
        // test included: a key column mostly holds one text row after row
        // (the study, the plate, the visit), which a compare answers sooner
        // than a hash.
        QString lastText;
        Formatting last;
        bool lastKnown = false;
    };
    mutable QList<ColumnAnswers> passAnswers;
    mutable QString lastRaster;
    mutable bool lastRasterValid = false;
    mutable bool rasterSeen = false;
    // The day the kept answers were found on.
    QDate answersDay;
    bool answersKept = false;
    // While a pass or the run takes the answers, formatted and legalValue
    // look them up and add to them.
    bool answersTaken = false;
    // Starts a pass that takes the kept answers, first dropping them if the
    // columns or the day are not those they were found for.
    void takeAnswers();
    void dropAnswers();

    // While markRows walks the rows, what each column is (mapped, a key
    // column) is read once for the walk: no row check changes the map, the
    // headers or the plate, and each row asks it of every column again.
    struct ColumnFacts
    {
        bool mapped = false;
        bool key = false;
    };
    QList<ColumnFacts> walkColumns;
    bool walkMapped = false;
    bool columnsFixed = false;
    void fixColumns(bool on);
};
