#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class Study;

// One row of the problem-code table.
struct ProbData
{
    int code = 0;
    QString label;
    // Position in the study's sort order; -1 for a code the study lacks.
    int sortOrder = 0;
    int count = 0;
    bool selected = false;
};

// The rows of the problem-code table, one per code. While showAll is false
// only the rows with a count above 0 are shown; row numbers given to the
// operations are shown-row numbers.
class ProbDataList : public QObject
{
    Q_OBJECT

public:
    ProbDataList();
    ~ProbDataList() override;

    void setStudy(Study *study);
    // One row per code of the study, in its order, page-level codes too.
    void initList();
    void clear();
    // Every count 0, every mark cleared.
    void reset();
    bool addProbData(int pos, ProbData *row);
    bool remProbData(int code);
    void swapProbData(int a, int b);
    ProbData *getProbData(int row) const;
    QString cell(int row, int column) const;
    QString getHeader(int column) const;
    int numRows() const;
    int numCols() const { return int(headers.size()); }
    void setShowAll(bool on);
    bool isShowAll() const { return showAll; }
    void updateIndexMap();
    void sort(int column, Qt::SortOrder order);
    void sort(int column1, int column2, Qt::SortOrder order);
    // Numbers by value, texts ordinally, a text before a number: -1, 0, 1.
    static int compNumber(const QString &x, const QString &y);

    // All rows, shown or not, in table order.
    const QList<ProbData *> &allRows() const { return rows; }

private:
    int compare(const ProbData *a, const ProbData *b, int column) const;

    QPointer<Study> study;
    QList<ProbData *> rows;
    QList<int> indexMap;
    QStringList headers;
    bool descending = false;
    bool showAll = true;
};

// The table model over a ProbDataList: a check column, "Code", "Sort",
// "QC Problem" and "Count".
class ProbDataModel : public QAbstractTableModel
{
public:
    explicit ProbDataModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void sort(int column1, int column2, Qt::SortOrder order);

    void setDataSource(ProbDataList *source);
    ProbDataList *dataSource() const { return source; }
    void setDrawSpecial(bool on) { drawSpecial = on; }
    void setShowAll(bool on);
    ProbData *getProbData(int row) const;
    void rowDataChanged(int first, int last);
    // The rows, their number or their order changed.
    void rowCountChanged();
    void clear();
    void reset();

private:
    bool drawSpecial = false;
    QPointer<ProbDataList> source;
};
