#pragma once

#include <QBasicTimer>
#include <QCache>
#include <QFont>
#include <QImage>
#include <QItemDelegate>
#include <QPersistentModelIndex>
#include <QRegion>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class VXtreeWidget;

// An item of the shared tree: its text colour, whether it is on the tree's
// last level, and whether it is the item open in the owning window.
class VXtreeWidgetItem : public QTreeWidgetItem
{
public:
    enum ColorMode { ColorNormal = 0, ColorDimmed = 1, ColorAlert = 2 };
    // Sort kinds kept in an item's Qt::UserRole of a column.
    enum SortKind {
        SortEmptyFirstNumber = 994,
        SortDefaultFirst = 995,
        SortSimpleFirst = 996,
        SortEditsFirst = 997,
        SortDashNumber = 998,
        SortSpaceNumber = 999
    };

    VXtreeWidgetItem();
    explicit VXtreeWidgetItem(QTreeWidget *parent);
    explicit VXtreeWidgetItem(QTreeWidgetItem *parent);

    bool operator<(const QTreeWidgetItem &other) const override;

    void setColorMode(ColorMode mode);
    ColorMode getColorMode() const { return colorMode; }
    void setFocusItem(bool on);
    bool isFocusItem() const { return focusItem; }
    void setLeafLevel(bool on) { leafLevel = on; }
    bool isLeafLevel() const { return leafLevel; }
    QColor getItemColor() const { return getItemColor(colorMode); }
    static QColor getItemColor(ColorMode mode);
    void setText(int column, const QString &text, bool top = false);

    // Rewritten by every paint with alternating row colours.
    bool baseRow;

private:
    ColorMode colorMode;
    bool leafLevel;
    bool focusItem;
};

// The delegate of the shared tree: icons at the top left on request and a
// least row height. A cell's text is drawn as the plain item delegate draws
// it, from a layout kept for the text, font and room it was made for: a row
// painted again lays out nothing.
class VXitemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    VXitemDelegate(bool iconTop, QObject *parent);
    ~VXitemDelegate() override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setItemMinHeight(int height) { minHeight = height; }
    int itemMinHeight() const { return minHeight; }

protected:
    void drawDisplay(
        QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, const QString &text) const override;

private:
    struct LayoutKey
    {
        QString text;
        QFont font;
        int width;
        int height;
        int flags;
        bool operator==(const LayoutKey &other) const
        {
            return width == other.width && height == other.height && flags == other.flags && text == other.text
                && font == other.font;
        }
    };
    struct TextLayout;
    friend size_t qHash(const LayoutKey &key, size_t seed) noexcept;
    static QRect textBounds(const QStyleOptionViewItem &option);
    QRect textSize(const QRect &bounds, const QFont &font, const QString &text) const;

    bool iconTop;
    int minHeight;
    mutable QCache<LayoutKey, TextLayout> layouts;
    mutable QCache<LayoutKey, QSize> sizes;
};

// The shared tree. It never moves its own current item, expands or
// collapses by itself: a click, double click or arrow key only announces the
// wish (AboutToChange, AboutToExpand, AboutToCollapse) and the owning window
// answers with setCurrentItem or setItemExpanded, or refuses by doing nothing.
class VXtreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit VXtreeWidget(QWidget *parent = nullptr, bool iconTop = false);
    ~VXtreeWidget() override;

    static int itemDepth(const QTreeWidgetItem *item);
    bool isItemHidden(const QTreeWidgetItem *item) const;
    bool isItemSelected(const QTreeWidgetItem *item) const;
    bool isItemExpanded(const QTreeWidgetItem *item) const;
    void setItemHidden(QTreeWidgetItem *item, bool hide);
    void setItemExpanded(QTreeWidgetItem *item, bool expand);
    void setItemSelected(QTreeWidgetItem *item, bool select);
    void setCurrentItem(QTreeWidgetItem *item);
    // Paints an item's row again, across every column.
    void updateRow(const QTreeWidgetItem *item);
    // While a hold lasts, the rows asked to be painted again are painted when
    // it ends: a wait for the server in between paints none of them, to have
    // them painted again right after. A hold that lasts (a slow server)
    // paints them after a moment, and every row asked for from then on.
    void holdRowUpdates();
    void releaseRowUpdates();
    class RowUpdateHold
    {
    public:
        explicit RowUpdateHold(VXtreeWidget *tree)
            : tree(tree)
        {
            tree->holdRowUpdates();
        }
        ~RowUpdateHold() { tree->releaseRowUpdates(); }
        RowUpdateHold(const RowUpdateHold &) = delete;
        RowUpdateHold &operator=(const RowUpdateHold &) = delete;

    private:
        VXtreeWidget *tree;
    };
    // How long a hold keeps rows from being painted.
    static constexpr int rowHoldMs = 100;
    void setItemMinHeight(int height);
    // How many looks of rows the tree keeps the pixels of, and how many
    // rows painted at once are known by their look.
    static constexpr int keptRows = 16;
    static constexpr int rowsKnownByLook = 4;

    virtual void setSortingEnabled(bool enable);
    virtual bool isSortingEnabled() const;
    virtual void sortItems(int column, Qt::SortOrder order);
    virtual int sortColumn() const;
    Qt::SortOrder sortOrder() const;
    void sortItemList(QList<QTreeWidgetItem *> *list, int column, Qt::SortOrder order) const;

public slots:
    void sortColumnChanged(int column);
    virtual void sortByColumn(int column, Qt::SortOrder order);

signals:
    void AboutToChange(QTreeWidgetItem *item);
    void AboutToExpand(QTreeWidgetItem *item);
    void AboutToCollapse(QTreeWidgetItem *item);
    void ReturnPressed(QTreeWidgetItem *item);
    void DoubleClicked(QTreeWidgetItem *item, int column);
    void PageUpPressed();
    void PageDownPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void timerEvent(QTimerEvent *event) override;

private:
    // What a row's pixels follow from: the view's options for it, the
    // columns' places, its cells' texts, icons and alignment, its item's
    // colour, level and marks, and where it stands among its siblings.
    struct RowLook
    {
        QList<qint64> numbers;
        QStringList texts;
        QFont font;
        bool operator==(const RowLook &other) const
        {
            return numbers == other.numbers && texts == other.texts && font == other.font;
        }
    };
    struct RowShot
    {
        RowLook look;
        QImage pixels;
    };
    // The row's look and the part of the viewport it covers, where the row
    // is plain enough to be known by its look: false for a row with cells
    // of their own delegate, colours, fonts or check boxes, or under the
    // mouse.
    bool rowLook(const QStyleOptionViewItem &options, const QModelIndex &index, RowLook *look, QRect *span) const;
    void paintRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const;
    // The row's background, Base or AlternateBase below a Base row; it
    // marks the item as a Base row or not.
    QBrush rowFill(const QStyleOptionViewItem &options, const QModelIndex &index) const;

    void announceChange(QTreeWidgetItem *item);
    void announceExpandOrCollapse(QTreeWidgetItem *item);
    bool handleKey(QKeyEvent *event);
    void openParentsOf(const QTreeWidgetItem *item);
    bool wholeInSight(const QTreeWidgetItem *item) const;
    void paintRowNow(const QTreeWidgetItem *item);
    void paintHeldRows();

    bool sortingEnabled;
    bool ascending;
    int sortedColumn;
    VXitemDelegate *delegate;
    int rowHolds = 0;
    QList<QPersistentModelIndex> heldRows;
    QBasicTimer rowHoldTimer;
    // The region the viewport paints, while it paints a few rows, and
    // where the mouse hovers it.
    QRegion painting;
    QPoint hoverAt;
    bool hovering = false;
    mutable QList<RowShot> rowShots;
    // Looks painted once and not kept: a look is kept once it shows again.
    mutable QList<RowLook> rowsSeen;
};
