/*
 * Puts an import table behind Qt's model interface: cell texts, row marks and edits are looked up
 * in ImpData at each request, and nothing but the mark images is cached. The table is held by a
 * QPointer that turns null when the table is deleted, which is why the methods test it before use.
 * Calls that reorder, filter or recategorise rows pass the work to the table and then emit
 * layoutChanged, so that views read everything again. Edits go through setData, which also reports
 * when the row counts have moved.
 */
#include "import/gui/ImpModel.h"

#include "entry/FieldData.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpIcons.h"

#include <QPixmap>

ImpModel::ImpModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

ImpModel::~ImpModel() = default;

// The signal goes out even when the table is the same one, so setting it again serves as a
// refresh. Null is allowed and leaves an empty model.
void ImpModel::setDataSource(ImpData *data)
{
    if (impData != data)
        impData = data;
    emit layoutChanged();
}

int ImpModel::rowCount(const QModelIndex &) const
{
    return impData ? impData->numRows() : 0;
}

int ImpModel::columnCount(const QModelIndex &) const
{
    return impData ? impData->numCols() : 0;
}

// Only columns mapped to an input field can be edited; the others can still be selected.
Qt::ItemFlags ImpModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.row() >= 0 && index.column() >= 0 && index.model() && impData && impData->isMapped(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ImpModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model() || !impData)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const int column = index.column();
    const FieldData *fd = impData->getFieldData(column);
    const QString v = impData->cell(index.row(), column);
    // A stored cell may carry several parts split by "|": the first is the value as read, the
    // third and everything after it the formatted one. For "5|1|05" the grid shows "05" with
    // formatting on and "5" with it off.
    if (v.contains(QLatin1Char('|')))
        return showFormatValue ? v.section(QLatin1Char('|'), 2, -1) : v.section(QLatin1Char('|'), 0, 0);
    if (!fd || !showFormatValue || !impData->isMapped(column) || v.isEmpty())
        return v;
    const QString f = impData->getInputDateFmt();
    EDC_DataCode code = EDC_DataCode(0);
    if (fd->type == EDC_TYPE_DATE && fd->field && v == QLatin1String("today"))
        return v;
    // With an input date format set, the value is converted from that format first. An empty
    // result means the conversion gave nothing, and the plain formatting of the field is used
    // instead. The code filled in by these calls is not looked at here.
    if (fd->type == EDC_TYPE_DATE && !f.isEmpty()) {
        const QString converted = fd->convertDate(v, f, code);
        return converted.isEmpty() ? fd->formatValue(v, code) : converted;
    }
    return fd->formatValue(v, code);
}

QVariant ImpModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal)
            return impData ? QVariant(impData->getHeader(section)) : QVariant();
        return QString(QString::number(section + 1) + QLatin1Char(' '));
    }
    if (orientation != Qt::Vertical || (role != Qt::DecorationRole && role != Qt::ToolTipRole))
        return QVariant();
    // These defaults describe a clean row. They stay in force without a table or a record, so such
    // a row gets the empty mark and no tooltip.
    bool qualifies = true;
    bool permitted = true;
    bool formatted = false;
    bool illegal = false;
    if (impData && impData->isMapped(-1)) {
        if (const ImpRec *rec = impData->getImpRec(section)) {
            qualifies = rec->valid && rec->permitted;
            permitted = rec->permitted;
            formatted = rec->formatted;
            illegal = rec->illegal;
        }
    }
    if (role == Qt::DecorationRole) {
        // The header asks for a row's mark at every size query and paint:
        // each image is read from its XPM once, and shared after that.
        if (marks.isEmpty())
            marks = { QPixmap(purple_x_xpm), QPixmap(yellow_em_xpm), QPixmap(circle_x_xpm), QPixmap(none_xpm) };
        // A row has one mark, and the first match wins: not qualifying, then corrected, then
        // illegal. A qualifying row that is both corrected and illegal gets index 1, the yellow
        // mark; the tooltips below follow the same order.
        return marks.at(!qualifies ? 0 : formatted ? 1 : illegal ? 2 : 3);
    }
    if (!qualifies)
        return permitted ? tr("Invalid records can not be imported")
                         : tr("Records lack of permission can not be imported");
    if (formatted)
        return tr("AutoCorrect records will be corrected when imported");
    if (illegal)
        return tr("Records contain illegal field values");
    return QVariant();
}

bool ImpModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!impData || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // A "|" would split the value once the row is written as a record line.
    if (text.contains(QLatin1Char('|')))
        return false;
    // The counts and the permission have to be taken before setFieldValue, which may change them;
    // afterwards there would be nothing to compare with.
    const ImpRec *rec = impData->getImpRec(index.row());
    const int formatted = impData->formattedCnt(true);
    const int qualify = impData->qualifyCnt(true);
    const int illegal = impData->illegalCnt(true);
    const bool permitted = rec && rec->permitted;
    if (!impData->setFieldValue(index.row(), index.column(), text))
        return false;
    // The class name is needed because this class has a dataChanged() without arguments, which
    // hides the signal of the base class.
    emit QAbstractTableModel::dataChanged(index, index);
    // Most edits move no row to another category. QualifyCountChanged is sent only if a count or
    // the row's permission differs from before.
    if ((rec && rec->permitted) == permitted && impData->formattedCnt(true) == formatted
        && impData->qualifyCnt(true) == qualify && impData->illegalCnt(true) == illegal)
        return true;
    emit QualifyCountChanged();
    return true;
}

void ImpModel::sort(int column, Qt::SortOrder order)
{
    if (!impData)
        return;
    impData->sort(column, order);
    emit layoutChanged();
}

void ImpModel::sort(int column1, int column2, Qt::SortOrder order)
{
    if (!impData)
        return;
    impData->sort(column1, column2, order);
    emit layoutChanged();
}

int ImpModel::illegalCnt(bool stored) const
{
    return impData ? impData->illegalCnt(stored) : 0;
}

int ImpModel::formattedCnt(bool stored) const
{
    return impData ? impData->formattedCnt(stored) : 0;
}

int ImpModel::qualifyCnt(bool stored) const
{
    return impData ? impData->qualifyCnt(stored) : 0;
}

void ImpModel::setIllegal(bool on)
{
    if (!impData)
        return;
    impData->setIllegal(on);
    emit layoutChanged();
}

void ImpModel::setFormatted(bool on)
{
    if (!impData)
        return;
    impData->setFormatted(on);
    emit layoutChanged();
}

void ImpModel::setQualify(bool on)
{
    if (!impData)
        return;
    impData->setQualify(on);
    emit layoutChanged();
}

// Emits nothing itself, unlike the setters above; a caller that wants the views to read again can
// follow it with dataChanged().
void ImpModel::resetFilter()
{
    if (impData)
        impData->resetFilter();
}

bool ImpModel::isShowFilter() const
{
    return impData && impData->isShowFilter();
}

ImpRec *ImpModel::getImpRec(int row) const
{
    return impData ? impData->getImpRec(row) : nullptr;
}

void ImpModel::setInputDateFmt(const QString &fmt)
{
    if (impData)
        impData->setInputDateFmt(fmt);
}

// Empties the table itself, not just this view of it, so other users of the same ImpData see it
// empty too.
void ImpModel::clear()
{
    if (!impData)
        return;
    impData->clear();
    emit layoutChanged();
}

void ImpModel::dataChanged()
{
    emit layoutChanged();
}

void ImpModel::setShowFormatValue(bool on)
{
    showFormatValue = on;
    if (impData)
        emit layoutChanged();
}

void ImpModel::showFilter(int categories)
{
    if (!impData)
        return;
    // The old filter goes off before the loop, so that rows it had hidden are counted and marked
    // again. With categories 0 it simply stays off.
    impData->setShowFilter(false);
    if (categories != 0) {
        for (int r = 0; r < impData->numRows(); ++r) {
            ImpRec *rec = impData->getImpRec(r);
            // The categories add up and can overlap: 3 shows rows that do not qualify plus
            // qualifying illegal ones, and a row both illegal and corrected appears under 2 as
            // well as under 4. Category 8 takes only rows with neither flag.
            const bool qualifies = rec->valid && rec->permitted;
            rec->inFilter = ((categories & 1) && !qualifies) || ((categories & 2) && qualifies && rec->illegal)
                || ((categories & 4) && qualifies && rec->formatted)
                || ((categories & 8) && qualifies && !rec->formatted && !rec->illegal);
        }
        impData->setShowFilter(true);
    }
    emit layoutChanged();
}
