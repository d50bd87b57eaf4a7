/*
 * Shows the import rows in a table, lets mapped cells be edited, and paints problem cells over the
 * normal view. ImpTable owns an ImpModel, which refers to the ImpData that holds the rows; most
 * calls pass through to that data and then tell the model that it changed. Edits reach the model's
 * setData from the delegate's editor, from a code picked in a field menu or from the calendar. The
 * text method works out both the shown value and its status code, and paintCell picks the colours
 * from that code. The sort column and direction are kept here and must match the header's
 * indicator.
 */
#include "import/gui/ImpTable.h"

#include "entry/FieldData.h"
#include "entry/gui/VXcellWidget.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpModel.h"
#include "model/Field.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>

namespace {
// True exactly while the grid's own field menu is open: the wizard listens to
// the same menus, and only the menu the grid raised may change its cell.
bool is_req_user_menu = false;
// Fitting heights means measuring every row, which is slow on large imports, so larger tables keep
// their current heights. The literal 5000 in resizeRowsToContents is the same limit and has to
// change with this one.
constexpr int kMaxSizedRows = 4999;
} // namespace

ImpDelegate::ImpDelegate(QObject *parent)
    : QItemDelegate(parent)
    , cellWidget(new VXcellWidget)
{
    cellWidget->setViewMode(false);
    installEventFilter(this);
}

ImpDelegate::~ImpDelegate()
{
    delete cellWidget;
}

void ImpDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
}

QSize ImpDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QItemDelegate::sizeHint(option, index);
}

// Gives null for an index whose model is not an ImpModel, an invalid index included; the callers
// then work without field data.
static ImpData *dataOf(const QModelIndex &index)
{
    auto *m = qobject_cast<const ImpModel *>(index.model());
    return m ? m->dataSource() : nullptr;
}

QWidget *ImpDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    ImpData *d = dataOf(index);
    FieldData *fd = d ? d->getFieldData(index.column()) : nullptr;
    // One cellWidget serves all cells and is addressed by column, which is why setEditorData and
    // setModelData ignore the editor they are given.
    QWidget *editor = cellWidget->createEditor(parent, index.column(), fd);
    // A text edit takes Return as a new line, so the item delegate does not end the edit on it;
    // the editor's own signal does that here. The signal is named as a string because it is not a
    // member of QTextEdit.
    if (editor && editor->inherits("QTextEdit"))
        connect(editor, SIGNAL(ReturnKeyPressed(QWidget *)), this, SLOT(slotEditFinished(QWidget *)));
    return editor;
}

void ImpDelegate::setEditorData(QWidget *, const QModelIndex &index) const
{
    ImpData *d = dataOf(index);
    cellWidget->setValue(index.column(), d ? d->getFieldValue(index.row(), index.column()) : QString());
}

void ImpDelegate::setModelData(QWidget *, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, cellWidget->getValue(index.column()), Qt::EditRole);
}

void ImpDelegate::slotEditFinished(QWidget *editor)
{
    // The order matters: commitData makes the view call setModelData, which needs the editor's
    // value before closeEditor takes the editor away.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ImpDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!editor || !index.isValid())
        return;
    // Lays out the cell as the item delegate would, with check mark, icon and text, and puts the
    // editor where the text goes.
    QStyleOptionViewItem opt = setOptions(index, option);
    const QFontMetrics fm(editor->font());
    const QVariant deco = index.data(Qt::DecorationRole);
    QPixmap pixmap = decoration(opt, deco);
    QRect pixmapRect = pixmap.isNull() ? QRect() : QRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
    const QString text = index.data(Qt::DisplayRole).toString();
    QRect textRect(0, 0, fm.horizontalAdvance(text), fm.lineSpacing());
    QRect checkRect = doCheck(opt, textRect, index.data(Qt::CheckStateRole));
    // Lets the text rectangle fill the cell rather than hug the text, so a short value still gets
    // a wide editor.
    opt.showDecorationSelected = true;
    doLayout(opt, &checkRect, &pixmapRect, &textRect, false);
    // A multi-line editor may be taller than its row. If the row gives less than half its height
    // it keeps its own: an editor 80 high in a row of 24 stays 80, as 24 is below 40.
    if (editor->inherits("QTextEdit") && textRect.height() < editor->height() / 2)
        textRect = QRect(textRect.topLeft(), QSize(qMax(textRect.width(), editor->width()), editor->height()));
    editor->setGeometry(textRect);
}

ImpTable::ImpTable(QWidget *parent)
    : QTableView(parent)
{
    setObjectName("ImpTable");
    QPalette pal = palette();
    // In these groups the selection is painted in the base colour, so that it does not compete
    // with the problem colours. The current cell is marked by the frame that paintCell draws.
    pal.setBrush(QPalette::Active, QPalette::Highlight, pal.brush(QPalette::Active, QPalette::Base));
    pal.setBrush(QPalette::Disabled, QPalette::Highlight, pal.brush(QPalette::Disabled, QPalette::Base));
    for (auto g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        pal.setBrush(g, QPalette::HighlightedText, pal.brush(g, QPalette::Text));
    setPalette(pal);

    model = new ImpModel(this);
    delegate = new ImpDelegate(this);
    setModel(model);
    setItemDelegate(delegate);

    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would be to the old one.
    connect(selectionModel(), &QItemSelectionModel::currentColumnChanged, this, &ImpTable::slotColumnChanged);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ImpTable::slotSortByColumn);
    connect(model, &ImpModel::QualifyCountChanged, this, &ImpTable::slotQualifyCountChanged);
    connect(this, &QWidget::customContextMenuRequested, this, &ImpTable::slotFieldContextMenu);

    verticalHeader()->setHighlightSections(true);
    verticalHeader()->setFocusPolicy(Qt::NoFocus);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setHighlightSections(false);

    // The table filters its own events, so eventFilter sees Return before the view's key handling
    // does.
    installEventFilter(this);
}

ImpTable::~ImpTable()
{
    // The view lets go of the model while both still exist; the model is then deleted here rather
    // than later with the other child objects.
    setModel(nullptr);
    delete model;
}

void ImpTable::setDataSource(ImpData *data)
{
    sortColumn = 0;
    sortDescending = false;
    // Done before the data is swapped, so that no current cell points into the old rows.
    clearSelection();
    model->setDataSource(data);
    if (data && data->numRows() > 0) {
        for (int c = 0; c < data->numCols(); ++c) {
            FieldData *fd = data->getFieldData(c);
            // Columns without field data stay visible. Hiding comes before the widths and heights
            // are fitted.
            setColumnHidden(c, fd && !fd->visible);
        }
        if (data->numRows() <= kMaxSizedRows)
            resizeRowsToContents();
        resizeColumnsToContents();
        setCurrentCell(0, sortColumn);
    } else {
        sortByColumn(0, Qt::AscendingOrder);
    }
    viewport()->repaint();
}

ImpData *ImpTable::dataSource() const
{
    return model->dataSource();
}
int ImpTable::columnCount() const
{
    // Without a data source the counts answer 0 and the yes-or-no questions answer false, so
    // callers need not test for one.
    return dataSource() ? dataSource()->numCols() : 0;
}
int ImpTable::rowCount() const
{
    return dataSource() ? dataSource()->numRows() : 0;
}
bool ImpTable::isMapped(int col) const
{
    return dataSource() && dataSource()->isMapped(col);
}
int ImpTable::illegalCnt(bool stored) const
{
    return dataSource() ? dataSource()->illegalCnt(stored) : 0;
}
int ImpTable::formattedCnt(bool stored) const
{
    return dataSource() ? dataSource()->formattedCnt(stored) : 0;
}
int ImpTable::qualifyCnt(bool stored) const
{
    return dataSource() ? dataSource()->qualifyCnt(stored) : 0;
}

void ImpTable::setIllegal(bool on)
{
    if (!dataSource())
        return;
    // The data does not tell the model itself, so the model is told here, or the view would go on
    // showing the old state.
    dataSource()->setIllegal(on);
    model->dataChanged();
}

void ImpTable::setFormatted(bool on)
{
    if (!dataSource())
        return;
    dataSource()->setFormatted(on);
    model->dataChanged();
}

void ImpTable::setQualify(bool on)
{
    if (!dataSource())
        return;
    dataSource()->setQualify(on);
    model->dataChanged();
}

void ImpTable::resetFilter()
{
    if (dataSource())
        dataSource()->resetFilter();
}

bool ImpTable::isShowFilter() const
{
    return dataSource() && dataSource()->isShowFilter();
}
ImpRec *ImpTable::getImpRec(int row) const
{
    return dataSource() ? dataSource()->getImpRec(row) : nullptr;
}

void ImpTable::setInputDateFmt(const QString &fmt)
{
    // The model is not told here. A caller that needs the view brought up to date follows up with
    // doDataChanged.
    if (dataSource())
        dataSource()->setInputDateFmt(fmt);
}

void ImpTable::doDataChanged()
{
    model->dataChanged();
}

void ImpTable::showFilter(int flags)
{
    model->showFilter(flags);
    // Another filter can show other rows, so heights and widths are fitted again.
    if (!dataSource() || dataSource()->numRows() <= kMaxSizedRows)
        resizeRowsToContents();
    resizeColumnsToContents();
    viewport()->update();
}

void ImpTable::setShowColor(bool on)
{
    showColor = on;
    viewport()->update();
}

void ImpTable::setShowFormatValue(bool on)
{
    showFormatValue = on;
    // The flag is kept twice: text reads the table's copy and the model has its own. Both must be
    // set together, or painted and plain cells would show different forms.
    model->setShowFormatValue(on);
    if (dataSource())
        model->dataChanged();
    viewport()->update();
}

int ImpTable::currentColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}
int ImpTable::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}
void ImpTable::setCurrentCell(int row, int col)
{
    setCurrentIndex(model->index(row, col));
}

void ImpTable::clearSelection()
{
    QTableView::clearSelection();
    // The base call leaves the current cell in place; resetting it makes currentRow and
    // currentColumn answer -1.
    setCurrentIndex(QModelIndex());
}

QString ImpTable::columnHeader(int col) const
{
    return model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString ImpTable::text(int row, int col) const
{
    EDC_DataCode code = EDC_DATA_OK;
    return text(row, col, code);
}

QString ImpTable::text(int row, int col, EDC_DataCode &code) const
{
    // The code is left untouched on some returns, such as for an unmapped column, so the caller
    // must set it to EDC_DATA_OK first.
    ImpData *d = dataSource();
    const QString raw = d ? d->cell(row, col) : QString();
    // A cell with a bar holds three parts: raw value, code and formatted value. "5|2|05" sets code
    // 2 and shows "05" or "5", depending on showFormatValue. Further bars belong to the formatted
    // part.
    if (raw.contains('|')) {
        code = EDC_DataCode(raw.section('|', 1, 1).toInt());
        return showFormatValue ? raw.section('|', 2) : raw.section('|', 0, 0);
    }
    FieldData *fd = d ? d->getFieldData(col) : nullptr;
    if (!d || !d->isMapped(col) || !fd)
        return raw;
    const QString dateFmt = d->getInputDateFmt();
    // Through the table, which answers equal texts of a column once while
    // it keeps its answers (over an import run).
    const auto format = [d, col, &code](const QString &value) {
        int answer = 0;
        const QString out = d->formatted(col, value, answer);
        code = EDC_DataCode(answer);
        return out;
    };
    QString shown;
    if (!raw.isEmpty()) {
        const bool isDate = fd->type == EDC_TYPE_DATE;
        // Kept as the word, whichever form is shown; the current date is put in elsewhere, when
        // the cell is checked or the rows are saved.
        if (isDate && fd->field && raw == "today")
            return raw;
        if (isDate && !dateFmt.isEmpty()) {
            // A date that the input format can read is returned converted, even while raw values
            // are shown.
            const QString converted = fd->convertDate(raw, dateFmt, code);
            if (!converted.isEmpty())
                return converted;
            shown = format(raw);
            // In the raw view, a date that formatting leaves unchanged is not reported as a
            // problem.
            if (!showFormatValue && shown == raw)
                code = EDC_DATA_OK;
        } else {
            shown = format(raw);
        }
    } else if (d->isReqField(col)) {
        // Nothing was parsed here; the code just has to differ from EDC_DATA_OK, so that an empty
        // required cell is marked.
        code = EDC_DATA_NOT_NUMBER;
    }
    return showFormatValue ? shown : raw;
}

QString ImpTable::toQtDateFormat(const QString &fmt)
{
    QString out = fmt;
    // Qt wants small d and y and a capital M for months, as a small m means minutes: YYYY/mm/DD
    // becomes yyyy/MM/dd.
    out.replace('D', 'd');
    out.replace('m', 'M');
    out.replace('Y', 'y');
    return out;
}

void ImpTable::paintEvent(QPaintEvent *e)
{
    // The base class paints first, since paintCell draws over its result.
    QTableView::paintEvent(e);
    ImpData *d = dataSource();
    if (!d)
        return;
    const int rows = model->rowCount();
    int first = 0;
    int last = rows - 1;
    // Up to 50 rows are all considered. Beyond that the range is cut to the visible rows plus one
    // above: if row 120 is at the top, painting starts at 119.
    if (rows > 50) {
        first = qMax(0, rowAt(1));
        if (first > 0)
            --first;
        const int bottom = rowAt(viewport()->height() - 8);
        // rowAt gives -1 when the rows end above that point, and the last row then stays the
        // limit.
        if (bottom > 0)
            last = bottom;
    }
    QPainter p(viewport());
    const int cols = model->columnCount();
    for (int c = 0; c < cols; ++c) {
        if (isColumnHidden(c))
            continue;
        for (int r = first; r <= last; ++r) {
            const QRect rect(columnViewportPosition(c), rowViewportPosition(r), columnWidth(c), rowHeight(r));
            if (rect.intersects(e->rect()))
                paintCell(p, r, c, rect);
        }
    }
}

void ImpTable::paintCell(QPainter &p, int row, int col, const QRect &rect)
{
    ImpData *d = dataSource();
    const QRect fillRect = rect.adjusted(1, 1, -2, -2);
    // Unmapped cells are redrawn in grey on white. Columns 5 and 7 turn purple with white text if
    // they are required and their text has a problem code.
    if (d->isMapped(-1) && !d->isMapped(col)) {
        QColor fill = Qt::white;
        QColor pen(160, 160, 164);
        if (col == 5 || col == 7) {
            EDC_DataCode code = EDC_DATA_OK;
            text(row, col, code);
            if (code != EDC_DATA_OK && d->isReqField(col)) {
                fill = QColor(204, 102, 255);
                pen = Qt::white;
            }
        }
        p.fillRect(fillRect, fill);
        p.setPen(pen);
        p.drawText(rect.translated(3, 0), Qt::AlignLeft | Qt::AlignVCenter, text(row, col));
    } else if (d->isMapped(col) && showColor) {
        EDC_DataCode code = EDC_DATA_OK;
        QString t = text(row, col, code);
        FieldData *fd = d->getFieldData(col);
        const bool plateDate = fd && fd->field && fd->type == EDC_TYPE_DATE;
        bool legal = true;
        bool present = true;
        if (fd) {
            // The word itself would fail a legal range for dates, so today's date is checked in
            // its place. The format in the field data goes before the field's own.
            if (plateDate && t == "today") {
                const QString f = toQtDateFormat(fd->format.isEmpty() ? fd->field->getFormat() : fd->format);
                if (!f.isEmpty())
                    t = QDate::currentDate().toString(f);
            }
            legal = fd->isLegalValue(t);
            // Missing means empty in a field that is required or essential; other empty fields
            // pass.
            present = !(fd->field && (fd->field->isRequired() || fd->field->isEssential()) && t.isEmpty());
        }
        if (code != EDC_DATA_OK || !legal || !present) {
            // Red is the start value and stays for a missing value, or an illegal one without a
            // format code. A required import column is purple. A legal value with a format code is
            // yellow. An illegal value with a code is red in the formatted view and yellow in the
            // raw one.
            QColor fill(255, 0, 0);
            if (d->isReqField(col))
                fill = QColor(204, 102, 255);
            else if (legal && present)
                fill = QColor(255, 255, 0);
            else if (!legal && present && code != EDC_DATA_OK)
                fill = showFormatValue ? QColor(255, 0, 0) : QColor(255, 255, 0);
            p.fillRect(fillRect, fill);
            // The fill has covered the text painted by the base class, so it is drawn again.
            if (!t.isEmpty()) {
                const QString shown = plateDate && !showFormatValue ? d->plainValue(row, col) : text(row, col);
                p.setPen(Qt::black);
                p.drawText(rect.adjusted(3, 1, -2, -2), Qt::AlignLeft | Qt::AlignVCenter, shown);
            }
        }
    }
    const QModelIndex cur = currentIndex();
    // Two nested outlines, the second one pixel further in, make a thick frame. They come after
    // the fill, which would otherwise cover part of them.
    if (cur.isValid() && cur.row() == row && cur.column() == col) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(rect.topLeft(), QSize(rect.width() - 2, rect.height() - 2)));
        p.drawRect(QRect(rect.topLeft() + QPoint(1, 1), QSize(rect.width() - 4, rect.height() - 4)));
    }
}

void ImpTable::slotColumnChanged()
{
    QString msg;
    const int col = currentColumn();
    ImpData *d = dataSource();
    FieldData *fd = d && col >= 0 && d->isMapped(col) ? d->getFieldData(col) : nullptr;
    if (fd) {
        QString format = fd->format;
        QString legal = fd->legal_range;
        // The plate field's own format and range replace those of the field data.
        if (fd->field) {
            format = fd->field->getFormat();
            legal = fd->field->decodeLegalRange();
        }
        if (!format.isEmpty())
            msg = tr("Format: ") + format;
        if (!legal.isEmpty()) {
            if (!msg.isEmpty())
                msg += ", ";
            msg += tr("Legal: ") + legal;
        }
    }
    // Sent even when empty, so that the hint of the previous column is cleared.
    emit HelpMessage(msg);
}

void ImpTable::slotFieldContextMenu(QPoint pos)
{
    // The menu opens if the click is on the current cell, the column is mapped and the list has a
    // menu for it. The last matters because the later slots write to the current cell, not to the
    // clicked one.
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !dataSource() || !isMapped(cur.column()) || !fieldMenus || cur.column() >= fieldMenus->size()
        || indexAt(pos) != cur)
        return;
    QMenu *menu = fieldMenus->at(cur.column());
    if (!menu)
        return;
    for (QAction *a : menu->actions()) {
        if (a->text() == tr("Mark Field Missing")) {
            // Set on each opening, both on and off, so no earlier state of the action is left
            // behind.
            a->setEnabled(!menu->objectName().endsWith("_NA"));
            break;
        }
    }
    is_req_user_menu = true;
    // exec blocks until the menu closes, so the flag covers the choices made in it and is off
    // again for menus opened elsewhere.
    menu->exec(QCursor::pos());
    is_req_user_menu = false;
}

void ImpTable::slotCodeSelected(QAction *a)
{
    // Calendar actions carry no code; their date arrives through slotCalendarSelected.
    if (!is_req_user_menu || !a || a->isSeparator() || a->objectName() == "ImpAct_Calendar")
        return;
    // The code is the part before the tab: an action reading "1", tab, "Male" stores "1".
    const QString code = a->text().section('\t', 0, 0).trimmed();
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && dataSource() && isMapped(cur.column()))
        model->setData(cur, code, Qt::EditRole);
}

void ImpTable::slotCalendarSelected(QDate date)
{
    const QModelIndex cur = currentIndex();
    if (!is_req_user_menu || !date.isValid() || !cur.isValid() || !dataSource() || !isMapped(cur.column()))
        return;
    FieldData *fd = dataSource()->getFieldData(cur.column());
    if (!fd || !fd->field || fd->type != EDC_TYPE_DATE)
        return;
    // The input format goes first, because text reads stored dates by it; a date written in the
    // field's format could then be misread.
    QString fmt = dataSource()->getInputDateFmt();
    if (fmt.isEmpty())
        fmt = fd->field->getFormat();
    fmt = toQtDateFormat(fmt);
    if (fmt.isEmpty())
        return;
    QString value = date.toString(fmt);
    // Month names follow the field's letter case, for example "09-Mar-2024" becomes "09-mar-2024"
    // for a lower-case field.
    if (fd->field->getMapType() == MAP_TO_LOWER)
        value = value.toLower();
    else if (fd->field->getMapType() == MAP_TO_UPPER)
        value = value.toUpper();
    model->setData(cur, value, Qt::EditRole);
}

void ImpTable::sortIndicator()
{
    horizontalHeader()->setSortIndicator(sortColumn, sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    resizeColumnToContents(sortColumn);
}

void ImpTable::slotSortByColumn(int col)
{
    ImpData *d = dataSource();
    if (!d || d->numRows() < 2 || col >= d->numCols())
        return;
    // A click on the sorted column turns the direction round. A click on another column keeps the
    // direction, so after a descending sort the new column is sorted descending too.
    if (col == sortColumn)
        sortDescending = !sortDescending;
    const Qt::SortOrder order = sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    // With Shift the data is sorted by the present column together with the clicked one.
    // sortColumn stays as it was, so the next Shift click pairs with the same column again.
    if ((QApplication::keyboardModifiers() & Qt::ShiftModifier) && !isColumnHidden(sortColumn) && sortColumn != col) {
        d->sort(sortColumn, col, order);
        model->dataChanged();
    } else {
        model->sort(col, order);
        sortColumn = col;
    }
    sortIndicator();
}

void ImpTable::sortKeys(bool single, bool descending)
{
    // Skipped when the single sort is already in place. The two-column sort has no such shortcut,
    // as sortColumn does not record the second column.
    if (single && sortColumn == 6 && sortDescending == descending)
        return;
    sortColumn = 6;
    sortDescending = descending;
    const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (single) {
        model->sort(6, order);
    } else if (dataSource()) {
        dataSource()->sort(6, 4, order);
        model->dataChanged();
    }
    sortIndicator();
}

void ImpTable::redoSort()
{
    if (dataSource() && dataSource()->isMapped(-1)) {
        // slotSortByColumn turns the direction round for the column already sorted. Turning it
        // here first cancels that, so the rows are sorted again in the same direction.
        sortDescending = !sortDescending;
        slotSortByColumn(sortColumn);
    }
}

void ImpTable::resizeColumnToContents(int col)
{
    // Does not measure the cells: it keeps the present width within limits, at most half the
    // viewport and otherwise no less than the header needs. In a viewport of 800, a column of 500
    // becomes 400.
    const int w = viewport()->width();
    if (w < 202)
        return;
    if (columnWidth(col) > w / 2)
        setColumnWidth(col, w / 2);
    else if (columnWidth(col) < horizontalHeader()->sectionSizeHint(col))
        setColumnWidth(col, horizontalHeader()->sectionSizeHint(col));
}

void ImpTable::resizeColumnsToContents()
{
    QTableView::resizeColumnsToContents();
    const int w = viewport()->width();
    // Keeps one long value from filling the view: a viewport of 1000 caps columns at 500, and one
    // below 400 caps them at 200.
    const int cap = w >= 400 ? w / 2 : 200;
    for (int c = 0; c < model->columnCount(); ++c)
        if (columnWidth(c) > cap)
            setColumnWidth(c, cap);
}

void ImpTable::resizeRowsToContents()
{
    if (!dataSource() || dataSource()->numRows() < 5000)
        QTableView::resizeRowsToContents();
}

void ImpTable::slotQualifyCountChanged()
{
    viewport()->update();
    const int row = currentRow();
    // Has the view redraw this row's header, which does not follow from repainting the cells.
    if (row >= 0)
        model->headerDataChanged(Qt::Vertical, row, row);
    verticalHeader()->viewport()->update();
    emit QualifyCountChanged();
}

void ImpTable::slotFormattedCountChanged()
{
    viewport()->update();
    const int row = currentRow();
    if (row >= 0)
        model->headerDataChanged(Qt::Vertical, row, row);
    emit FormattedCountChanged();
}

bool ImpTable::eventFilter(QObject *o, QEvent *e)
{
    if (o == this && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Return moves down a row in the same column and Shift with Return moves up. Repeats from
        // a held key go on to the base class.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !k->isAutoRepeat()) {
            const int row = currentRow();
            const int col = currentColumn();
            if (row >= 0) {
                const int next = (k->modifiers() & Qt::ShiftModifier) ? row - 1 : row + 1;
                if (next >= 0 && next < rowCount())
                    setCurrentCell(next, col);
            }
            // The key is used up even at the first or last row or with no current cell, so the
            // view does not act on it as well.
            return true;
        }
    }
    return QTableView::eventFilter(o, e);
}
