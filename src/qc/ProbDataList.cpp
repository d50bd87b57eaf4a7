/*
 * Holds rows of problem codes with their counts and marks, and serves them to Qt views as a table.
 * The list owns the rows and keeps an index map from shown row to stored row, used while rows with
 * a zero count are hidden. Changes to the rows or the filter rebuild that map, and sorting does so
 * too. The model forwards calls to the list, then announces a changed layout so that views read
 * the rows again.
 */
#include "qc/ProbDataList.h"

#include "model/Study.h"

#include <algorithm>

ProbDataList::ProbDataList()
{
    headers << QStringLiteral(" ") << tr("Code") << tr("Sort") << tr("QC Problem") << tr("Count");
}

ProbDataList::~ProbDataList()
{
    // The rows are plain heap objects without a QObject parent, so they must be deleted here.
    clear();
}

void ProbDataList::setStudy(Study *s)
{
    study = s;
    initList();
}

void ProbDataList::initList()
{
    clear();
    if (!study)
        return;
    const QList<int> codes = study->qcProbMap.getSortedCodeList(true);
    const QStringList labels = study->qcProbMap.getSortedLabelList(true);
    // Codes and labels come as two parallel lists; stopping at the shorter one keeps each at(i)
    // below in range.
    const int n = int(std::min(codes.size(), labels.size()));
    for (int i = 0; i < n; ++i) {
        auto *row = new ProbData;
        row->code = codes.at(i);
        row->label = labels.at(i);
        row->sortOrder = i;
        rows.append(row);
    }
    updateIndexMap();
}

void ProbDataList::clear()
{
    indexMap.clear();
    qDeleteAll(rows);
    rows.clear();
}

void ProbDataList::reset()
{
    // An empty map is already right for the filtered table here: with every count at 0, no row
    // would pass the test in updateIndexMap.
    indexMap.clear();
    for (ProbData *row : std::as_const(rows)) {
        row->count = 0;
        row->selected = false;
    }
}

bool ProbDataList::addProbData(int pos, ProbData *row)
{
    // On false the caller still owns the row; on true the list does and will delete it. A position
    // past the end appends.
    if (!row || pos < 0)
        return false;
    if (pos < rows.size())
        rows.insert(pos, row);
    else
        rows.append(row);
    updateIndexMap();
    return true;
}

bool ProbDataList::remProbData(int code)
{
    // Only the first row with the code goes, and it is deleted, so pointers to it obtained from
    // getProbData become invalid.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i)->code == code) {
            delete rows.takeAt(i);
            updateIndexMap();
            return true;
        }
    }
    return false;
}

void ProbDataList::swapProbData(int a, int b)
{
    if (a >= 0 && b >= 0 && a < rows.size() && b < rows.size())
        rows.swapItemsAt(a, b);
}

ProbData *ProbDataList::getProbData(int row) const
{
    if (row < 0)
        return nullptr;
    if (showAll)
        return row < rows.size() ? rows.at(row) : nullptr;
    // The map gives the position in rows. value() instead of at() yields null if that position no
    // longer exists.
    return row < indexMap.size() ? rows.value(indexMap.at(row), nullptr) : nullptr;
}

namespace {

QString cellText(const ProbData *row, int column)
{
    if (!row)
        return QString();
    switch (column) {
    case 0:
        return row->selected ? QStringLiteral("1") : QStringLiteral("0");
    case 1:
        return QString::number(row->code);
    case 2:
        return QString::number(row->sortOrder);
    case 3:
        return row->label;
    case 4:
        return QString::number(row->count);
    default:
        return QString();
    }
}

int sign(int value)
{
    // QString::compare promises only the sign of its result, so it is reduced to -1, 0 or 1 here.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

QString ProbDataList::cell(int row, int column) const
{
    return cellText(getProbData(row), column);
}

QString ProbDataList::getHeader(int column) const
{
    return headers.value(column);
}

int ProbDataList::numRows() const
{
    return int(showAll ? rows.size() : indexMap.size());
}

void ProbDataList::setShowAll(bool on)
{
    showAll = on;
    updateIndexMap();
}

void ProbDataList::updateIndexMap()
{
    // With counts 0, 3, 0, 5 the map becomes 1, 3, so shown row 1 is stored row 3. Counts are read
    // only at this moment: code that changes one through a row pointer must call this again before
    // the filtered table follows.
    indexMap.clear();
    if (showAll)
        return;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i)->count > 0)
            indexMap.append(i);
    }
}

int ProbDataList::compNumber(const QString &x, const QString &y)
{
    bool xNumber = false;
    bool yNumber = false;
    const double a = x.toDouble(&xNumber);
    const double b = y.toDouble(&yNumber);
    // Two texts compare as strings, two numbers by value: "9" comes before "10", though as strings
    // the order would be the reverse.
    if (!xNumber && !yNumber)
        return sign(x.compare(y, Qt::CaseSensitive));
    if (!xNumber)
        return -1;
    if (!yNumber)
        return 1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

int ProbDataList::compare(const ProbData *a, const ProbData *b, int column) const
{
    // Descending order swaps the operands instead of reversing the sorted list. Equal rows still
    // compare as 0, so the stable sort leaves them in their previous order in both directions.
    const ProbData *x = descending ? b : a;
    const ProbData *y = descending ? a : b;
    const QString left = cellText(x, column);
    const QString right = cellText(y, column);
    if (column == 3)
        return sign(left.compare(right, Qt::CaseSensitive));
    return compNumber(left, right);
}

void ProbDataList::sort(int column, Qt::SortOrder order)
{
    // Must be set before sorting, because compare() reads it. A column outside 0 to 4 leaves the
    // order as it was.
    descending = order == Qt::DescendingOrder;
    if (rows.size() > 1 && column >= 0 && column <= 4)
        std::stable_sort(rows.begin(), rows.end(),
            [this, column](const ProbData *a, const ProbData *b) { return compare(a, b, column) < 0; });
    updateIndexMap();
}

void ProbDataList::sort(int column1, int column2, Qt::SortOrder order)
{
    descending = order == Qt::DescendingOrder;
    if (rows.size() > 1 && column1 >= 0 && column1 <= 4 && column2 >= 0 && column2 <= 4)
        std::stable_sort(rows.begin(), rows.end(), [this, column1, column2](const ProbData *a, const ProbData *b) {
            // The second column decides only when the first ties, and the one direction applies to
            // both columns.
            const int first = compare(a, b, column1);
            return (first != 0 ? first : compare(a, b, column2)) < 0;
        });
    updateIndexMap();
}

// ---- ProbDataModel

ProbDataModel::ProbDataModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int ProbDataModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells of a flat table have no children. The source is a
    // guarded pointer, so a destroyed list gives an empty table.
    return source && !parent.isValid() ? source->numRows() : 0;
}

int ProbDataModel::columnCount(const QModelIndex &parent) const
{
    return source && !parent.isValid() ? source->numCols() : 0;
}

QVariant ProbDataModel::data(const QModelIndex &index, int role) const
{
    if (!source || !index.isValid())
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return column > 0 ? QVariant(source->cell(index.row(), column)) : QVariant();
    case Qt::CheckStateRole:
        // Column 0 shows its mark only as a check box; its "0" or "1" is withheld from the display
        // role above.
        if (column != 0)
            return QVariant();
        return source->cell(index.row(), 0).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(column == 4 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant ProbDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!source)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return section == 3 && drawSpecial ? QVariant() : QVariant(source->getHeader(section));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return QString(QString::number(section + 1) + QLatin1Char(' '));
    return QVariant();
}

Qt::ItemFlags ProbDataModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void ProbDataModel::sort(int column, Qt::SortOrder order)
{
    if (!source)
        return;
    source->sort(column, order);
    rowCountChanged();
}

void ProbDataModel::sort(int column1, int column2, Qt::SortOrder order)
{
    if (!source)
        return;
    source->sort(column1, column2, order);
    rowCountChanged();
}

void ProbDataModel::setDataSource(ProbDataList *list)
{
    source = list;
    rowCountChanged();
}

void ProbDataModel::setShowAll(bool on)
{
    if (!source)
        return;
    source->setShowAll(on);
    rowCountChanged();
}

ProbData *ProbDataModel::getProbData(int row) const
{
    return source ? source->getProbData(row) : nullptr;
}

void ProbDataModel::rowDataChanged(int first, int last)
{
    // rowCount() counts shown rows, so first and last are shown-row numbers; a range reaching
    // outside the table is ignored.
    const int n = rowCount();
    if (first >= 0 && last >= 0 && first < n && last < n)
        emit dataChanged(index(first, 0), index(last, 0));
}

void ProbDataModel::rowCountChanged()
{
    // The view's own reset() clears the counts and marks, so the model never
    // announces a reset: a changed layout makes the views read it all again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void ProbDataModel::clear()
{
    if (source)
        source->clear();
    rowCountChanged();
}

void ProbDataModel::reset()
{
    if (source)
        source->reset();
    rowCountChanged();
}
