#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QBackingStore>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTimerEvent>

#include <QtMath>

#include <algorithm>
#include <limits>
#include <utility>

// ---- item ------------------------------------------------------------------

VXtreeWidgetItem::VXtreeWidgetItem()
    : QTreeWidgetItem(0)
    , baseRow(true)
    , colorMode(ColorNormal)
    , leafLevel(false)
    , focusItem(false)
{ }

VXtreeWidgetItem::VXtreeWidgetItem(QTreeWidget *parent)
    : QTreeWidgetItem(parent, 0)
    , baseRow(true)
    , colorMode(ColorNormal)
    , leafLevel(false)
    , focusItem(false)
{ }

VXtreeWidgetItem::VXtreeWidgetItem(QTreeWidgetItem *parent)
    : QTreeWidgetItem(parent, 0)
    , baseRow(true)
    , colorMode(ColorNormal)
    , leafLevel(false)
    , focusItem(false)
{ }

QColor VXtreeWidgetItem::getItemColor(ColorMode mode)
{
    switch (mode) {
    case ColorDimmed:
        return QColor(Qt::darkGray);
    case ColorAlert:
        return QColor(Qt::red);
    default:
        return QColor(Qt::black);
    }
}

// The colour and the focus mark are painted by the tree, not kept by the
// model: a change paints the tree again. A colour may change on many rows at
// once (a site or a patient drawn), so it asks for the whole view, once; the
// focus mark moves one row at a time.
void VXtreeWidgetItem::setColorMode(ColorMode mode)
{
    if (mode == colorMode)
        return;
    colorMode = mode;
    if (QTreeWidget *tree = treeWidget())
        tree->viewport()->update();
}

void VXtreeWidgetItem::setFocusItem(bool on)
{
    if (on == focusItem)
        return;
    focusItem = on;
    if (auto *tree = qobject_cast<VXtreeWidget *>(treeWidget()))
        tree->updateRow(this);
}

void VXtreeWidgetItem::setText(int column, const QString &text, bool top)
{
    if (top)
        setTextAlignment(column, Qt::AlignTop);
    QTreeWidgetItem::setText(column, text);
}

namespace {
qlonglong asNumber(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
}
} // namespace

bool VXtreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    int column = 0;
    if (const auto *vx = qobject_cast<const VXtreeWidget *>(treeWidget()))
        column = vx->sortColumn();
    else if (treeWidget())
        column = treeWidget()->sortColumn();
    const QString a = text(column);
    const QString b = other.text(column);
    const QVariant kindValue = data(column, Qt::UserRole);
    bool isInt = false;
    const int kind = kindValue.typeId() == QMetaType::Bool ? 0 : kindValue.toInt(&isInt);

    if (isInt) {
        switch (kind) {
        case SortDashNumber:
            return asNumber(a.section(QLatin1Char('-'), 0, 0)) < asNumber(b.section(QLatin1Char('-'), 0, 0));
        case SortSpaceNumber:
            return asNumber(a.section(QLatin1Char(' '), 0, 0)) < asNumber(b.section(QLatin1Char(' '), 0, 0));
        case SortSimpleFirst: {
            const QString la = a.toLower();
            const QString lb = b.toLower();
            const QLatin1String simple("simple");
            const bool sa = la.startsWith(simple);
            const bool sb = lb.startsWith(simple);
            if (sa && sb)
                return la.mid(5) < lb.mid(5);
            if (sa)
                return true;
            if (sb)
                return false;
            return la < lb;
        }
        case SortEditsFirst:
            if (a == QLatin1String("DOzurav"))
                return true;
            if (b == QLatin1String("DOzurav"))
                return false;
            return a < b;
        case SortEmptyFirstNumber:
            if (a.isEmpty())
                return true;
            if (b.isEmpty())
                return false;
            return asNumber(a) < asNumber(b);
        case SortDefaultFirst:
            if (a == QLatin1String("-DEFAULT-"))
                return true;
            if (b == QLatin1String("-DEFAULT-"))
                return false;
            return a < b;
        default:
            break;
        }
    }
    if (kindValue.isValid() && kindValue.toBool())
        return asNumber(a) < asNumber(b);
    return a < b;
}

// ---- delegate --------------------------------------------------------------

// A cell's text laid out once for its room, elided where it does not fit,
// with its shaped glyphs kept for every later paint.
struct VXitemDelegate::TextLayout
{
    QTextLayout layout;
    QSizeF size;
    bool overflow = false;
};

size_t qHash(const VXitemDelegate::LayoutKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.text, key.font, key.width, key.height, key.flags);
}

VXitemDelegate::VXitemDelegate(bool iconTop, QObject *parent)
    : QItemDelegate(parent)
    , iconTop(iconTop)
    , minHeight(18)
    , layouts(256)
    , sizes(256)
{ }

VXitemDelegate::~VXitemDelegate() = default;

namespace {

QSizeF layOut(QTextLayout &layout, int lineWidth)
{
    qreal height = 0;
    qreal widthUsed = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widthUsed = qMax(widthUsed, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widthUsed, height);
}

QString withLineSeparators(QString text)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

// The plain delegate's text, drawn the same way: the selection fill and pen,
// the text laid out in the cell less its margins, elided line by line where
// it overflows and clipped where even that does not fit. Only the layout is
// kept between paints.
void VXitemDelegate::drawDisplay(
    QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, const QString &text) const
{
    if (option.state & QStyle::State_Editing) {
        QItemDelegate::drawDisplay(painter, option, rect, text);
        return;
    }
    QPalette::ColorGroup cg = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (cg == QPalette::Normal && !(option.state & QStyle::State_Active))
        cg = QPalette::Inactive;
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(rect, option.palette.brush(cg, QPalette::Highlight));
        painter->setPen(option.palette.color(cg, QPalette::HighlightedText));
    } else {
        painter->setPen(option.palette.color(cg, QPalette::Text));
    }
    if (text.isEmpty())
        return;
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = rect.adjusted(textMargin, 0, -textMargin, 0);
    const bool wrapText = option.features & QStyleOptionViewItem::WrapText;
    const Qt::Alignment alignment = QStyle::visualAlignment(option.direction, option.displayAlignment);
    const LayoutKey key { text, option.font, textRect.width(), textRect.height(),
        int(alignment) | (wrapText ? 1 << 28 : 0) | (option.direction == Qt::RightToLeft ? 1 << 29 : 0)
            | (int(option.textElideMode) << 24) };
    TextLayout *laid = layouts.object(key);
    if (!laid) {
        laid = new TextLayout;
        QTextOption textOption;
        textOption.setWrapMode(wrapText ? QTextOption::WordWrap : QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        textOption.setAlignment(alignment);
        laid->layout.setTextOption(textOption);
        laid->layout.setFont(option.font);
        laid->layout.setCacheEnabled(true);
        laid->layout.setText(withLineSeparators(text));
        laid->size = layOut(laid->layout, textRect.width());
        if (textRect.width() < laid->size.width() || textRect.height() < laid->size.height()) {
            // Each line elided by itself.
            QStringList lines = text.split(QChar::LineSeparator);
            for (QString &line : lines)
                line = option.fontMetrics.elidedText(line, option.textElideMode, textRect.width());
            laid->layout.setText(lines.join(QChar::LineSeparator));
            laid->size = layOut(laid->layout, textRect.width());
        }
        laid->overflow = textRect.width() < laid->size.width() || textRect.height() < laid->size.height();
        layouts.insert(key, laid);
    }
    const QSize layoutSize(textRect.width(), int(laid->size.height()));
    const QRect layoutRect = QStyle::alignedRect(option.direction, option.displayAlignment, layoutSize, textRect);
    if (!hasClipping() && laid->overflow) {
        painter->save();
        painter->setClipRect(layoutRect);
        laid->layout.draw(painter, layoutRect.topLeft(), QList<QTextLayout::FormatRange>(), layoutRect);
        painter->restore();
    } else {
        laid->layout.draw(painter, layoutRect.topLeft(), QList<QTextLayout::FormatRange>(), layoutRect);
    }
}

// The room the plain delegate measures a text in: the cell's, unbounded in
// width unless the text wraps.
QRect VXitemDelegate::textBounds(const QStyleOptionViewItem &option)
{
    constexpr int unbounded = std::numeric_limits<int>::max() / 256;
    QRect rect = option.rect;
    const bool wrapText = option.features & QStyleOptionViewItem::WrapText;
    switch (option.decorationPosition) {
    case QStyleOptionViewItem::Left:
    case QStyleOptionViewItem::Right:
        rect.setWidth(wrapText && rect.isValid() ? rect.width() : unbounded);
        break;
    case QStyleOptionViewItem::Top:
    case QStyleOptionViewItem::Bottom:
        rect.setWidth(wrapText ? option.decorationSize.width() : unbounded);
        break;
    }
    return rect;
}

// The size the plain delegate gives a text, measured once for its font and
// room.
QRect VXitemDelegate::textSize(const QRect &bounds, const QFont &font, const QString &text) const
{
    const LayoutKey key { text, font, bounds.width(), 0, 0 };
    if (const QSize *known = sizes.object(key))
        return QRect(QPoint(0, 0), *known);
    QTextLayout layout;
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(textOption);
    layout.setFont(font);
    layout.setText(withLineSeparators(text));
    const QSizeF fpSize = layOut(layout, bounds.width());
    const int textMargin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr) + 1;
    auto *size = new QSize(qCeil(fpSize.width()) + 2 * textMargin, qCeil(fpSize.height()));
    sizes.insert(key, size);
    return QRect(QPoint(0, 0), *size);
}

// A cell as the plain delegate paints it, the icon at the top left on
// request, its text measured and laid out once for its font and room. Cells
// holding anything but a text and an icon are painted by the plain delegate.
void VXitemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    if (iconTop)
        cell.decorationAlignment = Qt::AlignLeft | Qt::AlignTop;
    const QVariant display = index.data(Qt::DisplayRole);
    const QVariant decorationValue = index.data(Qt::DecorationRole);
    if ((display.isValid() && display.typeId() != QMetaType::QString)
        || (decorationValue.isValid() && decorationValue.typeId() != QMetaType::QIcon)
        || index.data(Qt::CheckStateRole).isValid()) {
        QItemDelegate::paint(painter, cell, index);
        return;
    }
    const QStyleOptionViewItem opt = setOptions(index, cell);
    painter->save();
    if (hasClipping())
        painter->setClipRect(opt.rect);

    QIcon icon;
    QIcon::Mode mode = QIcon::Normal;
    QIcon::State state = QIcon::Off;
    QRect decorationRect;
    if (decorationValue.isValid()) {
        icon = qvariant_cast<QIcon>(decorationValue);
        if (!(cell.state & QStyle::State_Enabled))
            mode = QIcon::Disabled;
        else if (cell.state & QStyle::State_Selected)
            mode = QIcon::Selected;
        state = cell.state & QStyle::State_Open ? QIcon::On : QIcon::Off;
        decorationRect = QRect(QPoint(0, 0), icon.actualSize(cell.decorationSize, mode, state));
    }
    QString text;
    QRect displayRect;
    if (display.isValid() && !display.isNull()) {
        text = withLineSeparators(display.toString());
        displayRect = textSize(textBounds(opt), opt.font, text);
    }
    QRect checkRect;
    doLayout(opt, &checkRect, &decorationRect, &displayRect, false);

    drawBackground(painter, opt, index);
    drawCheck(painter, opt, checkRect, Qt::Unchecked);
    if (!icon.isNull())
        icon.paint(painter, decorationRect, opt.decorationAlignment, mode, state);
    drawDisplay(painter, opt, displayRect, text);
    drawFocus(painter, opt, displayRect);
    painter->restore();
}

// A cell's size as the plain delegate measures it, its text measured once
// for its font and room: the view asks it of every row it lays out, scrolls
// or selects in, the same text again and again.
QSize VXitemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size;
    const QVariant display = index.data(Qt::DisplayRole);
    const QVariant decorationValue = index.data(Qt::DecorationRole);
    if (index.data(Qt::SizeHintRole).isValid() || (display.isValid() && display.typeId() != QMetaType::QString)
        || (decorationValue.isValid() && decorationValue.typeId() != QMetaType::QIcon)
        || index.data(Qt::CheckStateRole).isValid()) {
        size = QItemDelegate::sizeHint(option, index);
    } else {
        QRect decorationRect;
        if (decorationValue.isValid() && !decorationValue.isNull()) {
            const QIcon::Mode mode = !(option.state & QStyle::State_Enabled) ? QIcon::Disabled
                : option.state & QStyle::State_Selected                      ? QIcon::Selected
                                                                             : QIcon::Normal;
            const QIcon::State state = option.state & QStyle::State_Open ? QIcon::On : QIcon::Off;
            decorationRect = QRect(
                QPoint(0, 0), qvariant_cast<QIcon>(decorationValue).actualSize(option.decorationSize, mode, state));
        }
        QRect displayRect;
        if (display.isValid() && !display.isNull()) {
            const QFont font = qvariant_cast<QFont>(index.data(Qt::FontRole)).resolve(option.font);
            displayRect = textSize(textBounds(option), font, withLineSeparators(display.toString()));
        }
        QRect checkRect;
        doLayout(option, &checkRect, &decorationRect, &displayRect, true);
        size = (decorationRect | displayRect | checkRect).size();
    }
    if (size.isValid() && size.height() < minHeight)
        size.setHeight(minHeight);
    return size;
}

// ---- tree ------------------------------------------------------------------

VXtreeWidget::VXtreeWidget(QWidget *parent, bool iconTop)
    : QTreeWidget(parent)
    , sortingEnabled(true)
    , ascending(true)
    , sortedColumn(0)
{
    setAutoFillBackground(true);
    QTreeWidget::setSortingEnabled(false);
    setIconSize(QSize(24, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    delegate = new VXitemDelegate(iconTop, this);
    setItemDelegate(delegate);
    header()->setSectionsClickable(sortingEnabled);
    connect(header(), &QHeaderView::sectionClicked, this, &VXtreeWidget::sortColumnChanged);
    installEventFilter(this);
}

VXtreeWidget::~VXtreeWidget()
{
    removeEventFilter(this);
}

int VXtreeWidget::itemDepth(const QTreeWidgetItem *item)
{
    if (!item)
        return -1;
    int depth = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

bool VXtreeWidget::isItemHidden(const QTreeWidgetItem *item) const
{
    return item && item->treeWidget() && item->isHidden();
}

bool VXtreeWidget::isItemSelected(const QTreeWidgetItem *item) const
{
    return item && item->treeWidget() && item->isSelected();
}

bool VXtreeWidget::isItemExpanded(const QTreeWidgetItem *item) const
{
    return item && item->treeWidget() && item->isExpanded();
}

void VXtreeWidget::setItemHidden(QTreeWidgetItem *item, bool hide)
{
    if (item && item->treeWidget())
        item->setHidden(hide);
}

void VXtreeWidget::setItemExpanded(QTreeWidgetItem *item, bool expand)
{
    if (item && item->treeWidget())
        item->setExpanded(expand);
}

void VXtreeWidget::setItemSelected(QTreeWidgetItem *item, bool select)
{
    if (item && item->treeWidget())
        item->setSelected(select);
    updateRow(item);
}

void VXtreeWidget::setCurrentItem(QTreeWidgetItem *item)
{
    QTreeWidgetItem *before = currentItem();
    // A new current item is scrolled to, which opens its closed parents
    // first, as the view does it.
    if (item && item != before && item->treeWidget() == this && isVisible() && hasAutoScroll() && itemsExpandable()
        && state() == NoState)
        openParentsOf(item);
    // A row wholly in sight (a click lands on one) needs no scroll: the view
    // would only measure its scroll bars again to find it there.
    const bool scrolls = hasAutoScroll();
    const bool inSight = scrolls && item && item != before && item->treeWidget() == this && isVisible()
        && wholeInSight(item);
    if (inSight)
        setAutoScroll(false);
    QTreeWidget::setCurrentItem(item);
    if (inSight)
        setAutoScroll(scrolls);
    updateRow(before);
    updateRow(item);
}

bool VXtreeWidget::wholeInSight(const QTreeWidgetItem *item) const
{
    const QModelIndex index = indexFromItem(item);
    const QRect row = visualRect(index);
    const QRect port = viewport()->rect();
    if (!row.isValid() || row.top() < port.top() || row.bottom() > port.bottom())
        return false;
    // The view also brings the row's first column into sight.
    const QHeaderView *head = header();
    const int x = head->sectionViewportPosition(0);
    if (x < 0 || x + head->sectionSize(0) > port.width())
        return false;
    if (verticalScrollMode() != ScrollPerItem)
        return true;
    // Scrolling by rows, the view counts in sight only the rows of a page
    // from the top one: a row below them, though shown whole, is scrolled
    // to the bottom.
    QModelIndex at = indexAt(QPoint(x, 0));
    for (int n = verticalScrollBar()->pageStep(); n > 0 && at.isValid(); --n, at = indexBelow(at))
        if (at.siblingAtColumn(0) == index)
            return true;
    return false;
}

void VXtreeWidget::openParentsOf(const QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> closed;
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        if (!p->isExpanded())
            closed.prepend(p);
    if (closed.isEmpty())
        return;
    // Opening a parent moves only the rows from its own down: the rows above
    // it keep their place and look, so they are not painted again (the view
    // itself would paint every row). The rows below the opened ones are the
    // same rows moved down: they are moved on the screen as they stand, and
    // only the parent's row and the rows it opened are painted.
    QWidget *port = viewport();
    const QRect parentRow = visualItemRect(closed.first());
    const int top = parentRow.top();
    QTreeWidgetItem *next = itemBelow(closed.first());
    const int nextTop = next ? visualItemRect(next).top() : -1;
    const bool held = port->testAttribute(Qt::WA_UpdatesDisabled);
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    for (QTreeWidgetItem *p : std::as_const(closed))
        p->setExpanded(true);
    port->setAttribute(Qt::WA_UpdatesDisabled, held);
    if (held)
        return;
    if (top <= 0) {
        port->update();
        return;
    }
    if (top >= port->height())
        return;
    const int width = port->width();
    const int height = port->height();
    const int moved = next && nextTop > top ? visualItemRect(next).top() - nextTop : 0;
    if (moved > 0 && nextTop + moved < height) {
        port->update(QRect(0, top, width, nextTop + moved - top));
        port->scroll(0, moved, QRect(0, nextTop, width, height - nextTop));
        return;
    }
    port->update(QRect(0, top, width, height - top));
}

void VXtreeWidget::updateRow(const QTreeWidgetItem *item)
{
    if (!item || item->treeWidget() != this)
        return;
    if (rowHolds > 0 && rowHoldTimer.isActive()) {
        // A row asked for twice in one hold (the page left and the current
        // row moved off it) is painted once.
        const QModelIndex row = indexFromItem(item);
        if (!heldRows.contains(row))
            heldRows.append(QPersistentModelIndex(row));
        return;
    }
    paintRowNow(item);
}

void VXtreeWidget::paintRowNow(const QTreeWidgetItem *item)
{
    // A row's frame and focus fill span every column: the whole row is
    // painted again, the rows around it keep what they show.
    const QRect cell = visualItemRect(item);
    if (cell.isValid())
        viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
}

void VXtreeWidget::holdRowUpdates()
{
    if (rowHolds++ == 0)
        rowHoldTimer.start(rowHoldMs, this);
}

void VXtreeWidget::releaseRowUpdates()
{
    if (rowHolds == 0 || --rowHolds > 0)
        return;
    rowHoldTimer.stop();
    paintHeldRows();
}

void VXtreeWidget::paintHeldRows()
{
    // Rows held may have moved or gone since: each is painted where it now is.
    const QList<QPersistentModelIndex> rows = std::exchange(heldRows, {});
    for (const QPersistentModelIndex &row : rows)
        if (const QTreeWidgetItem *item = row.isValid() ? itemFromIndex(row) : nullptr)
            paintRowNow(item);
}

void VXtreeWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != rowHoldTimer.timerId()) {
        QTreeWidget::timerEvent(event);
        return;
    }
    rowHoldTimer.stop();
    paintHeldRows();
}

void VXtreeWidget::setItemMinHeight(int height)
{
    delegate->setItemMinHeight(height);
}

void VXtreeWidget::setSortingEnabled(bool enable)
{
    sortingEnabled = enable;
    header()->setSectionsClickable(enable);
}

bool VXtreeWidget::isSortingEnabled() const
{
    return sortingEnabled;
}

int VXtreeWidget::sortColumn() const
{
    return sortedColumn;
}

Qt::SortOrder VXtreeWidget::sortOrder() const
{
    return ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
}

void VXtreeWidget::sortItems(int column, Qt::SortOrder order)
{
    sortedColumn = column;
    ascending = order == Qt::AscendingOrder;
    QTreeWidget::sortItems(column, order);
}

void VXtreeWidget::sortByColumn(int column, Qt::SortOrder order)
{
    sortItems(column, order);
}

void VXtreeWidget::sortColumnChanged(int column)
{
    if (!isSortingEnabled())
        return;
    if (column == sortedColumn)
        ascending = !ascending;
    else
        sortedColumn = column;
    sortItems(sortedColumn, sortOrder());
}

void VXtreeWidget::sortItemList(QList<QTreeWidgetItem *> *list, int column, Qt::SortOrder order) const
{
    if (!list || column < 0 || column >= columnCount() || list->size() < 2)
        return;
    // A bounded library sort in place of a hand-written recursive one: lists
    // of any length sort without deep recursion.
    const bool descending = order == Qt::DescendingOrder;
    std::sort(list->begin(), list->end(), [column, descending](QTreeWidgetItem *x, QTreeWidgetItem *y) {
        const int c = QString::compare(x->text(column), y->text(column), Qt::CaseSensitive);
        return descending ? c > 0 : c < 0;
    });
}

void VXtreeWidget::announceChange(QTreeWidgetItem *item)
{
    if (item && item != currentItem())
        emit AboutToChange(item);
}

void VXtreeWidget::announceExpandOrCollapse(QTreeWidgetItem *item)
{
    if (item->isExpanded())
        emit AboutToCollapse(item);
    else
        emit AboutToExpand(item);
}

void VXtreeWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem *item = itemAt(pos);
    if (!item) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    announceChange(item);
    const int left = header()->sectionViewportPosition(header()->logicalIndex(0));
    const int indent = indentation();
    const int depth = itemDepth(item);
    const int right = left + indent * (rootIsDecorated() ? depth + 1 : depth);
    const int x = pos.x();
    if (left <= x && x <= right && x > indent * (depth - 1))
        announceExpandOrCollapse(item);
}

void VXtreeWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem *item = itemAt(pos);
    if (!item) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    announceChange(item);
    announceExpandOrCollapse(item);
    emit DoubleClicked(item, header()->logicalIndexAt(pos.x()));
}

void VXtreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    // No drag selection.
    event->ignore();
}

bool VXtreeWidget::handleKey(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    const bool press = event->type() == QEvent::KeyPress;
    QTreeWidgetItem *current = currentItem();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (press && !event->isAutoRepeat() && current)
            emit ReturnPressed(current);
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right:
        if (!press)
            break;
        if (!current) {
            if (topLevelItemCount() > 0)
                emit AboutToChange(topLevelItem(0));
        } else {
            const bool up = key == Qt::Key_Up || key == Qt::Key_Left;
            QTreeWidgetItem *next = up ? itemAbove(current) : itemBelow(current);
            if (next && next != current)
                emit AboutToChange(next);
        }
        break;
    case Qt::Key_PageUp:
        emit PageUpPressed();
        break;
    case Qt::Key_PageDown:
        emit PageDownPressed();
        break;
    default:
        break;
    }
    return true;
}

bool VXtreeWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            if (handleKey(static_cast<QKeyEvent *>(event)))
                return true;
        } else if (type != QEvent::Destroy && type != QEvent::DeferredDelete && type != QEvent::ChildRemoved
            && type != QEvent::Paint && model()) {
            // The current item always shows as selected.
            QTreeWidgetItem *current = currentItem();
            if (current && !current->isSelected()) {
                current->setSelected(true);
                viewport()->update();
            }
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

namespace {

// A rectangle's outline as a one-pixel pen draws it, one pixel wider and
// taller than the rectangle. Where the painter draws pixel for pixel, four
// solid fills make the same pixels far more cheaply than a stroke.
void outline(QPainter *painter, const QRect &r, const QColor &color)
{
    if (r.width() > 0 && r.height() > 0 && painter->deviceTransform().type() <= QTransform::TxTranslate
        && !painter->testRenderHint(QPainter::Antialiasing) && painter->brush().style() == Qt::NoBrush
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver && color.alpha() == 255) {
        painter->fillRect(QRect(r.left(), r.top(), r.width() + 1, 1), color);
        painter->fillRect(QRect(r.left(), r.top() + r.height(), r.width() + 1, 1), color);
        if (r.height() > 1) {
            painter->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 1), color);
            painter->fillRect(QRect(r.left() + r.width(), r.top() + 1, 1, r.height() - 1), color);
        }
        return;
    }
    painter->save();
    painter->setPen(color);
    painter->drawRect(r);
    painter->restore();
}

// Each shown column of a header, left to right on screen: its logical
// index, place in the viewport and width, until fn answers false.
template <class Fn>
void forEachShownSection(const QHeaderView *head, Fn &&fn)
{
    for (int visual = 0; visual < head->count(); ++visual) {
        const int logical = head->logicalIndex(visual);
        if (!head->isSectionHidden(logical)
            && !fn(logical, head->sectionViewportPosition(logical), head->sectionSize(logical)))
            return;
    }
}

} // namespace

QBrush VXtreeWidget::rowFill(const QStyleOptionViewItem &options, const QModelIndex &index) const
{
    auto *item = dynamic_cast<VXtreeWidgetItem *>(itemFromIndex(index));
    if (!alternatingRowColors())
        return options.palette.brush(QPalette::Base);
    const QModelIndex above = indexAbove(index);
    auto *aboveItem = above.isValid() ? dynamic_cast<VXtreeWidgetItem *>(itemFromIndex(above)) : nullptr;
    if (aboveItem && aboveItem->baseRow) {
        if (item)
            item->baseRow = false;
        return options.palette.brush(QPalette::AlternateBase);
    }
    if (item)
        item->baseRow = true;
    return options.palette.brush(QPalette::Base);
}

// Rows painted again a few at a time (a selection or a mark moving from
// row to row) go back and forth between a few looks: those are known by
// their look. A view painted at large (opened, scrolled) paints its rows as
// ever, each row once.
void VXtreeWidget::paintEvent(QPaintEvent *event)
{
    const QRect bounds = event->region().boundingRect();
    const QModelIndex top = indexAt(bounds.topLeft());
    if (top.isValid() && bounds.height() <= rowsKnownByLook * rowHeight(top))
        painting = event->region();
    QTreeWidget::paintEvent(event);
    painting = QRegion();
}

bool VXtreeWidget::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        hoverAt = static_cast<QHoverEvent *>(event)->position().toPoint();
        hovering = true;
        break;
    case QEvent::HoverLeave:
        hovering = false;
        break;
    default:
        break;
    }
    return QTreeWidget::viewportEvent(event);
}

bool VXtreeWidget::rowLook(
    const QStyleOptionViewItem &options, const QModelIndex &index, RowLook *look, QRect *span) const
{
    QTreeWidgetItem *plain = itemFromIndex(index);
    const QRect row = options.rect;
    // A row the mouse hovers shows where the mouse is (an arrow lit); one
    // cut by the viewport's edge is not known whole.
    if (!plain || (hovering && hoverAt.y() >= row.top() && hoverAt.y() <= row.bottom()) || row.top() < 0
        || row.bottom() >= viewport()->height())
        return false;
    // The fills are plain colours, the same wherever the row stands.
    const QBrush fill = rowFill(options, index);
    if (fill.style() != Qt::SolidPattern || !fill.isOpaque())
        return false;
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const QBrush mark = options.palette.brush(group, QPalette::Highlight);
        if (mark.style() != Qt::SolidPattern || !mark.isOpaque())
            return false;
    }
    auto *item = dynamic_cast<VXtreeWidgetItem *>(plain);
    QList<qint64> &n = look->numbers;
    n.reserve(64);
    n << row.x() << row.width() << row.height() << qint64(options.state) << options.palette.cacheKey()
      << int(options.palette.currentColorGroup()) << options.decorationSize.width() << options.decorationSize.height()
      << int(options.displayAlignment) << int(options.decorationAlignment) << int(options.decorationPosition)
      << int(options.textElideMode) << int(options.features) << int(options.showDecorationSelected)
      << int(options.direction) << fill.color().rgba();
    look->font = options.font;
    n << qint64(quintptr(style())) << viewport()->width() << indentation() << int(rootIsDecorated())
      << int(isRightToLeft()) << int(alternatingRowColors()) << qint64(quintptr(delegate));
    n << (item ? int(item->getColorMode()) : -1) << int(item && item->isLeafLevel()) << int(item && item->isFocusItem())
      << int(plain->flags()) << int(selectionModel() && selectionModel()->isSelected(index));
    // Its branches: its children, whether it is open, and which of it and
    // its parents have siblings below.
    n << itemDepth(plain) << int(plain->childIndicatorPolicy()) << int(model()->hasChildren(index))
      << int(isExpanded(index));
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        n << int(at.row() < model()->rowCount(at.parent()) - 1);
    // The cells, side by side with no gap.
    int left = 0, right = 0;
    bool first = true;
    bool plainCells = true;
    forEachShownSection(header(), [&](int logical, int x, int w) {
        const QModelIndex cell = index.sibling(index.row(), logical);
        if (!cell.isValid() || itemDelegateForIndex(cell) != delegate || (!first && x != right))
            return plainCells = false;
        const QVariant display = cell.data(Qt::DisplayRole);
        const QVariant decoration = cell.data(Qt::DecorationRole);
        if ((display.isValid() && display.typeId() != QMetaType::QString)
            || (decoration.isValid() && decoration.typeId() != QMetaType::QIcon))
            return plainCells = false;
        for (int role : { Qt::CheckStateRole, Qt::FontRole, Qt::ForegroundRole, Qt::BackgroundRole })
            if (cell.data(role).isValid())
                return plainCells = false;
        const QVariant align = cell.data(Qt::TextAlignmentRole);
        n << logical << x << w << int(selectionModel() && selectionModel()->isSelected(cell))
          << (align.isValid() ? align.toInt() : -1)
          << (decoration.isValid() ? qvariant_cast<QIcon>(decoration).cacheKey() : 0) << int(cell.flags());
        look->texts << display.toString();
        if (first)
            left = x;
        first = false;
        right = x + w;
        return true;
    });
    if (!plainCells)
        return false;
    *span = QRect(left, row.top(), right - left, row.height()).intersected(viewport()->rect());
    return !first && !span->isEmpty();
}

// A row shown again in a look it had is copied back as it was painted,
// rather than laid out, shaped and drawn anew; a look shown a second time
// is kept as painted on the screen. Elsewhere (a row rendered into a
// picture, a scaled screen) the row is painted as ever.
void VXtreeWidget::drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    RowLook look;
    QRect span;
    if (painting.isEmpty()) {
        paintRow(painter, options, index);
        return;
    }
    QPaintEngine *engine = painter->paintEngine();
    QBackingStore *store = backingStore();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QTransform at = painter->deviceTransform();
    if (!device || !store || device != store->paintDevice() || device->devType() != QInternal::Image
        || !painter->worldTransform().isIdentity() || at.type() > QTransform::TxTranslate || at.dx() != qRound(at.dx())
        || at.dy() != qRound(at.dy()) || painter->hasClipping() || painter->opacity() != 1
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || !rowLook(options, index, &look, &span)) {
        paintRow(painter, options, index);
        return;
    }
    const auto *screen = static_cast<const QImage *>(device);
    look.numbers << int(screen->format());
    for (qsizetype i = 0; i < rowShots.size(); ++i) {
        if (rowShots.at(i).look == look) {
            painter->drawImage(span.topLeft(), rowShots.at(i).pixels);
            rowShots.move(i, 0);
            return;
        }
    }
    paintRow(painter, options, index);
    if (!painting.contains(span))
        return;
    const qsizetype known = rowsSeen.indexOf(look);
    if (known < 0) {
        rowsSeen.prepend(look);
        if (rowsSeen.size() > keptRows)
            rowsSeen.removeLast();
        return;
    }
    rowsSeen.removeAt(known);
    const QRect onScreen = span.translated(qRound(at.dx()), qRound(at.dy()));
    if (!screen->rect().contains(onScreen))
        return;
    rowShots.prepend(RowShot { look, screen->copy(onScreen) });
    if (rowShots.size() > keptRows)
        rowShots.removeLast();
}

void VXtreeWidget::paintRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const
{
    QTreeWidgetItem *plain = itemFromIndex(index);
    auto *item = dynamic_cast<VXtreeWidgetItem *>(plain);
    QStyleOptionViewItem opt = options;
    const QBrush fill = rowFill(options, index);
    const QColor text = item ? item->getItemColor() : QColor(Qt::black);
    opt.palette.setColor(QPalette::Text, text);
    const QColor base = opt.palette.color(QPalette::Base);
    const bool leaf = item && item->isLeafLevel();
    const bool focus = item && item->isFocusItem();
    if (!leaf) {
        opt.palette.setColor(QPalette::Highlight, base);
        opt.palette.setColor(QPalette::HighlightedText, text);
    } else if (focus) {
        if (item->getColorMode() == VXtreeWidgetItem::ColorAlert)
            opt.palette.setColor(QPalette::HighlightedText, text);
        else
            opt.palette.setColor(QPalette::Text, base);
    }

    const int indent = indentation();
    const int depth = itemDepth(plain);
    const int top = opt.rect.top();
    const int height = opt.rect.height();
    const bool rtl = isRightToLeft();
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    int running = 0;
    forEachShownSection(header(), [&](int logical, int x, int w) {
        const QModelIndex cellIndex = index.sibling(index.row(), logical);
        running += w;
        if (!cellIndex.isValid())
            return true;
        QStyleOptionViewItem cell = opt;
        if (plain && !(plain->flags() & Qt::ItemIsEnabled))
            cell.state &= ~QStyle::State_Enabled;
        if (selectionModel() && selectionModel()->isSelected(cellIndex))
            cell.state |= QStyle::State_Selected;
        else
            cell.state &= ~QStyle::State_Selected;
        if (logical == 0) {
            const int ind = indent * depth + (rootIsDecorated() ? indent : 0);
            cell.rect = rtl ? QRect(x, top, w - ind, height) : QRect(x + ind, top, w - ind, height);
            if (focus)
                painter->fillRect(QRect(cell.rect.left(), top, w, height), cell.palette.brush(QPalette::Highlight));
            else
                painter->fillRect(QRect(x, top, w, height), fill);
            drawBranches(painter, QRect(rtl ? x + w - ind : x, top, ind, height), cellIndex);
        } else {
            cell.rect = QRect(x, top, w, height);
            painter->fillRect(cell.rect, focus ? cell.palette.brush(QPalette::Highlight) : fill);
        }
        itemDelegateForIndex(cellIndex)->paint(painter, cell, cellIndex);
        return true;
    });

    if (!plain || !(selected || leaf))
        return;
    QRect frame = visualItemRect(plain);
    frame.setBottom(frame.bottom() - 1);
    frame.setRight(running - 2);
    if (selected) {
        outline(painter, frame, Qt::black);
        if (leaf)
            outline(painter, frame.adjusted(1, 1, -1, -1), base);
    } else {
        outline(painter, frame, base);
    }
}

void VXtreeWidget::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    QTreeWidget::drawBranches(painter, rect, index);
}
