/*
 * Presents one kind of counts from a matrix it does not own, either per level or per status. The
 * model type, fixed at construction, picks which counts are read; the graph type, set with the
 * matrix in setDataSource, picks what a row means. data takes column 0 from the current row labels
 * and the other column from rowValue, which sums count over the dimension the row does not name.
 * Without a matrix the model is empty.
 */
#include "status/StatusModel.h"

#include "status/StatusMatrix.h"

// The blank for the end is added before the replacement, so "a\nb" becomes "a \nb ".
QString toPrint(const QString &text)
{
    QString t = text + QLatin1Char(' ');
    t.replace(QLatin1String("\n"), QLatin1String(" \n"));
    return t;
}

// rowLabels starts at the level labels to match the initial graph type. Only the address is taken
// here, as the list itself is constructed after the pointer.
StatusModel::StatusModel(ModelType type, QObject *parent)
    : QAbstractTableModel(parent)
    , modelType(type)
    , rowLabels(&levelRowLabels)
{
    for (int l = 0; l < 8; ++l)
        levelRowLabels << tr("Level %1").arg(l);
    // The row labels are short forms for the label column; the status labels further down are the
    // full words getStatusLabel returns. Both follow the status order of the matrix columns.
    dataRowLabels << tr("Pending") << tr("Lost") << tr("Incomp") << tr("Final");
    rsnRowLabels << tr("Pending") << tr("Rejctd") << tr("Apprvd");
    qcRowLabels << tr("Pending") << tr("Unres") << tr("Reslvd");
    dataStatusLabels << tr("Pending") << tr("Lost") << tr("Incomplete") << tr("Final");
    qcStatusLabels << tr("Pending") << tr("Unresolved") << tr("Resolved");
    rsnStatusLabels << tr("Pending") << tr("Rejected") << tr("Approved");
}

StatusModel::~StatusModel() = default;

// Graph type and row labels must change together, or data would pair level names with status sums.
// The signal makes attached views ask again.
void StatusModel::setDataSource(StatusMatrix *m, GraphType type)
{
    matrix = m;
    graphType = type;
    if (type == BarByLevel || type == PieByLevel)
        rowLabels = &levelRowLabels;
    else if (modelType == QcModel)
        rowLabels = &qcRowLabels;
    else if (modelType == DataModel)
        rowLabels = &dataRowLabels;
    else
        rowLabels = &rsnRowLabels;
    emit layoutChanged();
}

int StatusModel::statusCount() const
{
    switch (modelType) {
    case DataModel:
        return 4;
    case QcModel:
    case RsnModel:
        return 3;
    }
    return 0;
}

int StatusModel::rowCount(const QModelIndex &) const
{
    if (!matrix)
        return 0;
    if (graphType == BarByLevel || graphType == PieByLevel)
        return 8;
    return statusCount();
}

int StatusModel::columnCount(const QModelIndex &) const
{
    return matrix ? 2 : 0;
}

int StatusModel::count(int level, int status) const
{
    if (!matrix)
        return 0;
    switch (modelType) {
    case DataModel:
        return matrix->dataCnt(level, status);
    case QcModel:
        return matrix->qcCnt(level, status);
    case RsnModel:
        return matrix->rsnCnt(level, status);
    }
    return 0;
}

int StatusModel::totalCount() const
{
    if (!matrix)
        return 0;
    switch (modelType) {
    case DataModel:
        return matrix->dataCnt();
    case QcModel:
        return matrix->qcCnt();
    case RsnModel:
        return matrix->rsnCnt();
    }
    return 0;
}

bool StatusModel::isLevelVisible(int level) const
{
    return matrix && matrix->isLevelVisible(level);
}

// value() gives an empty string for a status outside the list, so no range check is needed.
QString StatusModel::getStatusLabel(int status) const
{
    switch (modelType) {
    case DataModel:
        return dataStatusLabels.value(status);
    case QcModel:
        return qcStatusLabels.value(status);
    case RsnModel:
        return rsnStatusLabels.value(status);
    }
    return QString();
}

// By level, row 2 adds all statuses of level 2; by status, row 3 of the data model adds the fourth
// status over the eight levels.
int StatusModel::rowValue(int row) const
{
    int n = 0;
    if (graphType == BarByLevel || graphType == PieByLevel) {
        for (int s = 0; s < statusCount(); ++s)
            n += count(row, s);
    } else {
        for (int l = 0; l < 8; ++l)
            n += count(l, row);
    }
    return n;
}

QVariant StatusModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !matrix)
        return QVariant();
    // The alignment is handed over as a plain int, and applies to both columns.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (index.column() == 0)
        return rowLabels->value(index.row());
    if (modelType != DataModel && modelType != QcModel && modelType != RsnModel)
        return QVariant();
    return rowValue(index.row());
}

QVariant StatusModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

// Rows are enabled but neither selectable nor editable.
Qt::ItemFlags StatusModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEnabled;
}
