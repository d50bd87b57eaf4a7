/*
 * Shows counts by level and status for data, QCs and reasons, as three tables with a graph under
 * each, and a list of users. load() reads the counts into one StatusMatrix, populate() writes them
 * to the tables, and slotGraphChanged() hands the same matrix to the graphs. clear() creates the
 * table cells that populate() later fills, so it has to come first; the constructor sees to that.
 * Double-clicking a cell with a count emits StatusSelected with the matching level and status
 * codes.
 */
#include "status/StatusWidget.h"

#include "status/StatusArrows.h"
#include "status/StatusGraph.h"
#include "status/StatusMatrix.h"

#include <QDateTime>
#include <QEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTextStream>

namespace {

// The nine rows are levels 0 to 7 and, in row 8, the totals. Each tip pairs a column number with
// the full word for its shortened heading.
void setHeaders(QTableWidget *table, const QStringList &labels, const QList<QPair<int, QString>> &tips)
{
    table->setRowCount(9);
    table->setColumnCount(int(labels.size()));
    table->setHorizontalHeaderLabels(labels);
    for (const auto &tip : tips)
        if (QTableWidgetItem *item = table->horizontalHeaderItem(tip.first))
            item->setToolTip(tip.second);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->hide();
}

// Fills a cell that clearTables() has created and does nothing if there is none. It also makes the
// cell selectable, which blank cells are not.
void showCount(QTableWidget *table, int row, int column, int count)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item)
        return;
    item->setText(QString::number(count));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

} // namespace

StatusWidget::StatusWidget(QWidget *parent)
    : QWidget(parent)
{
    setupUi(this);
    // Created early because clear() and slotGraphChanged(), called further down, use it.
    matrix = new StatusMatrix;

    const QPixmap right(arrow_right_blue_xpm);
    const QPixmap down(arrow_down_blue_xpm);
    for (QToolButton *b : { table_s, chart_s, user_s }) {
        b->setText(QString());
        b->setIcon(right);
        b->setIconSize(QSize(16, 16));
    }
    for (QToolButton *b : { table_h, chart_h, user_h }) {
        b->setText(QString());
        b->setIcon(down);
        b->setIconSize(QSize(16, 16));
    }

    setHeaders(
        dataTable, { tr("Pending"), tr("Lost"), tr("Incomp"), tr("Final"), tr("Total") }, { { 2, tr("Incomplete") } });
    resizeRows(dataTable);
    // Header, nine rows of equal height, room for a horizontal scroll bar and 4 pixels for the
    // frame. With a header of 24, rows of 22 and a scroll bar of 15 that is 24 + 198 + 15 + 4 =
    // 241. The other two tables take the same height, so that their rows line up.
    const int tableHeight = dataTable->horizontalHeader()->height() + 9 * dataTable->rowHeight(0)
        + dataTable->horizontalScrollBar()->sizeHint().height() + 4;
    dataTable->setFixedHeight(tableHeight);
    dataTable->setToolTip(tr("Double click cell to create task set and open Data view"));
    setHeaders(qcTable, { tr("Pending"), tr("Unres"), tr("Reslvd"), tr("Total") },
        { { 1, tr("Unresolved") }, { 2, tr("Resolved") } });
    resizeRows(qcTable);
    qcTable->setFixedHeight(tableHeight);
    qcTable->setToolTip(tr("Double click cell to create task set and open Queries view"));
    setHeaders(rsnTable, { tr("Pending"), tr("Rejctd"), tr("Apprvd"), tr("Total") },
        { { 1, tr("Rejected") }, { 2, tr("Approved") } });
    resizeRows(rsnTable);
    rsnTable->setFixedHeight(tableHeight);
    rsnTable->setToolTip(tr("Double click cell to create task set and open Reasons view"));

    // Table, graph frame and label of one kind get the same width, so they stand as one column.
    // With cells 60 wide, the data table's five columns give 4 + 300 = 304 and the four of the
    // others 244.
    const QList<QPair<QTableWidget *, QPair<QFrame *, QLabel *>>> columns = { { dataTable, { dataChartFm, dataLbl } },
        { qcTable, { qcChartFm, qcLbl } }, { rsnTable, { rsnChartFm, rsnLbl } } };
    for (const auto &c : columns) {
        resizeColumns(c.first, true);
        int w = 4;
        for (int i = 0; i < c.first->columnCount(); ++i)
            w += c.first->columnWidth(i);
        c.first->setFixedWidth(w);
        c.second.first->setFixedWidth(w);
        c.second.second->setFixedWidth(w);
    }

    const int r = dataTable->rowHeight(0);
    for (QLabel *l : { lvlLbl, lvlTotal }) {
        l->setAutoFillBackground(true);
        l->setBackgroundRole(QPalette::Base);
    }
    lvlLbl->setFixedHeight(r + 1);
    lvlTotal->setFixedHeight(r - 1);
    // The level labels stand beside the rows, so the scroll bar's share of the height is taken off
    // again.
    levelFm->setMinimumHeight(tableHeight - dataTable->horizontalScrollBar()->sizeHint().height() - 4);
    chartFm->setMinimumWidth(levelFm->sizeHint().width());
    lvlLabelList = { lvl0, lvl1, lvl2, lvl3, lvl4, lvl5, lvl6, lvl7 };
    // The study's level names are shown as they stand, never as markup.
    for (QLabel *l : lvlLabelList) {
        l->setMinimumHeight(r - 1);
        l->setTextFormat(Qt::PlainText);
    }

    // A legend row is at least 20 pixels high, or more if the label font needs it. barRow below
    // uses the same rule with the graph's font.
    const int h = qMax(20, QFontMetrics(lvl0->font()).boundingRect(QStringLiteral("VX")).height());
    auto *legend = new QVBoxLayout(chartFm);
    legend->setSpacing(0);
    legend->setContentsMargins(0, 8, 0, 0);
    for (int l = 0; l < 8; ++l) {
        auto *g = new QLabel(QString::number(l), chartFm);
        g->setObjectName(QStringLiteral("glvl%1").arg(l));
        g->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setFixedHeight(h);
        g->setTextFormat(Qt::PlainText);
        legend->addWidget(g);
        glvlLabelList.append(g);
    }
    // An empty label with the stretch takes the height that is left, so the eight legend rows stay
    // together at the top.
    legend->addWidget(new QLabel(chartFm), 1);

    // Holds the longest text seen so far in each user column, starting with the headings.
    // resizeUserTableColumns() takes the widths from it.
    userColumnTexts = QStringList { tr("Login"), tr("Host"), tr("Tool"), tr("Since") };
    userTable->setRowCount(0);
    userTable->setColumnCount(4);
    userTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    userTable->horizontalHeader()->setHighlightSections(false);
    userTable->setHorizontalHeaderLabels(userColumnTexts);
    userTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    userTable->resizeColumnsToContents();
    userFm->setMinimumWidth(38);

    connect(qcTable, &QTableWidget::cellDoubleClicked, this, &StatusWidget::slotQcSelected);
    connect(rsnTable, &QTableWidget::cellDoubleClicked, this, &StatusWidget::slotRsnSelected);
    connect(dataTable, &QTableWidget::cellDoubleClicked, this, &StatusWidget::slotDataSelected);
    connect(table_s, &QToolButton::clicked, this, &StatusWidget::slotShowTable);
    connect(table_h, &QToolButton::clicked, this, &StatusWidget::slotHideTable);
    connect(chart_s, &QToolButton::clicked, this, &StatusWidget::slotShowChart);
    connect(chart_h, &QToolButton::clicked, this, &StatusWidget::slotHideChart);
    connect(user_s, &QToolButton::clicked, this, &StatusWidget::slotShowUsers);
    connect(user_h, &QToolButton::clicked, this, &StatusWidget::slotHideUsers);
    // Lets eventFilter() see when one of the tables gets the focus.
    for (QTableWidget *t : { qcTable, rsnTable, dataTable })
        t->installEventFilter(this);

    dataGraph = new StatusGraph(DataModel, dataChartFm);
    qcGraph = new StatusGraph(QcModel, qcChartFm);
    rsnGraph = new StatusGraph(RsnModel, rsnChartFm);
    for (const auto &pair :
        { qMakePair(dataGraph, dataChartFm), qMakePair(qcGraph, qcChartFm), qMakePair(rsnGraph, rsnChartFm) }) {
        pair.first->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *box = new QVBoxLayout(pair.second);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(pair.first);
    }

    // Checked before the signals are connected, so slotGraphChanged() first runs from clear()
    // below.
    levelCk->setChecked(true);
    barCk->setChecked(true);
    connect(levelCk, &QRadioButton::toggled, this, &StatusWidget::slotGraphChanged);
    connect(statusCk, &QRadioButton::toggled, this, &StatusWidget::slotGraphChanged);
    // The graphs are always bar graphs, by level or by status.
    barCk->hide();
    pieCk->hide();
    graph_tp->hide();

    // Creates the blank cells and gives the graphs their matrix. The three calls after it set the
    // show and hide buttons to match the open sections.
    clear();
    slotShowTable();
    slotShowChart();
    slotShowUsers();

    // Room for eight level bars and the legend under them, so that the
    // legend is never cut off when every level is shown.
    const QFontMetrics graphMetrics(dataGraph->font());
    const int barRow = qMax(20, graphMetrics.boundingRect(QStringLiteral("VX")).height());
    // The larger of two heights. If lvl0 is 21 high, the first is 21 * 32 / 3 = 224; with rows of
    // 20 and a font height of 15 the second is 20 + 160 + 30 + 6 = 216, so 224 is used. If lvl0 is
    // 19 high, the first is 202 and 216 is used.
    const int chartHeight = qMax((lvl0->minimumHeight() * 32) / 3, 20 + 8 * barRow + 2 * graphMetrics.height() + 6);
    for (QFrame *f : { dataChartFm, rsnChartFm, qcChartFm })
        f->setMinimumHeight(chartHeight);
    setMinimumSize(sizeHint());
}

StatusWidget::~StatusWidget()
{
    tb_ptr = nullptr;
    delete matrix;
}

// populate() writes positive counts and blanks nothing, so call clear() before loading again, or
// old numbers stay in cells whose count is now zero.
void StatusWidget::load(QTextStream &stream)
{
    matrix->load(stream);
    populate();
}

void StatusWidget::populate()
{
    if (matrix) {
        // Describes one table, so that the same loops serve all three. statuses is the number of
        // columns without Total, and cell is the matrix method that returns a count for a level
        // and a status.
        struct Kind
        {
            QTableWidget *table;
            int statuses;
            int (StatusMatrix::*cell)(int, int) const;
        };
        const Kind kinds[] = { { dataTable, 4, &StatusMatrix::dataCnt }, { qcTable, 3, &StatusMatrix::qcCnt },
            { rsnTable, 3, &StatusMatrix::rsnCnt } };
        for (const Kind &k : kinds) {
            int total = 0;
            for (int l = 0; l < 8; ++l)
                for (int s = 0; s < k.statuses; ++s)
                    total += (matrix->*k.cell)(l, s);
            // Without any counts the table stays blank instead of showing zeros.
            if (total <= 0)
                continue;
            const int last = k.table->columnCount() - 1;
            showCount(k.table, 8, last, total);
            // Level rows: counts of 3, 0, 1 and 0 show as 3, blank, 1 and blank, with 4 under
            // Total. A level whose sum is zero is left blank.
            for (int l = 0; l < 8; ++l) {
                int sum = 0;
                for (int s = 0; s < k.statuses; ++s)
                    sum += (matrix->*k.cell)(l, s);
                if (sum <= 0)
                    continue;
                showCount(k.table, l, last, sum);
                for (int s = 0; s < k.statuses; ++s)
                    if ((matrix->*k.cell)(l, s) > 0)
                        showCount(k.table, l, s, (matrix->*k.cell)(l, s));
            }
            // Row 8 gets the sum of each status over the eight levels, again only where it is
            // above zero.
            for (int s = 0; s < k.statuses; ++s) {
                int sum = 0;
                for (int l = 0; l < 8; ++l)
                    sum += (matrix->*k.cell)(l, s);
                if (sum > 0)
                    showCount(k.table, 8, s, sum);
            }
        }
    }
    applyLevelVisibility();
    for (QTableWidget *t : { dataTable, qcTable, rsnTable })
        t->viewport()->repaint();
    slotGraphChanged();
}

// Hides the rows and labels of levels that the matrix reports as not visible. Row 8 is outside the
// loop, so the totals stay. The legend beside the graphs also needs the graphs to be by level.
void StatusWidget::applyLevelVisibility()
{
    for (int l = 0; l < 8; ++l) {
        const bool visible = matrix && matrix->isLevelVisible(l);
        for (QTableWidget *t : { dataTable, qcTable, rsnTable })
            t->setRowHidden(l, !visible);
        lvlLabelList.at(l)->setVisible(visible);
        glvlLabelList.at(l)->setVisible(visible && levelCk->isChecked());
    }
}

// Picks the graph type from the two choices, with bars by status when neither level nor pie is
// checked, and passes the matrix on again. It therefore also serves to refresh the graphs after
// the counts change.
void StatusWidget::slotGraphChanged()
{
    const bool byLevel = levelCk->isChecked();
    const bool pie = pieCk->isChecked();
    GraphType type = BarByStatus;
    if (byLevel && !pie)
        type = BarByLevel;
    else if (byLevel && pie)
        type = PieByLevel;
    else if (pie)
        type = PieByStatus;
    for (StatusGraph *g : { dataGraph, qcGraph, rsnGraph })
        g->setDataSource(matrix, type);
    for (int l = 0; l < 8; ++l)
        glvlLabelList.at(l)->setVisible(byLevel && matrix && matrix->isLevelVisible(l));
}

// Turns a cell into search terms, where "*" stands for no restriction. The Total column lies
// beyond the codes and row 8 beyond the levels, so both keep the "*". In the QC table, row 2
// column 1 gives level "2" and status "1,2,6", while row 8 column 3 gives "*" for both. A blank
// cell reads as 0 and emits nothing.
void StatusWidget::select(QTableWidget *table, int row, int column, const QString &kind, const QStringList &codes)
{
    QString level = QStringLiteral("*");
    QString status = QStringLiteral("*");
    const QTableWidgetItem *item = table->item(row, column);
    if (!item)
        return;
    const int count = item->text().toInt();
    if (count == 0)
        return;
    if (column >= 0 && column < codes.size())
        status = codes.at(column);
    if (row <= 7 && row >= 0)
        level = QString::number(row);
    emit StatusSelected(level, status, QStringLiteral("*"), kind, count);
}

void StatusWidget::slotDataSelected(int row, int column)
{
    // The codes follow the order of the columns, not of the numbers: Pending is 3, Lost 0, Incomp
    // 2 and Final 1. Moving a column means moving its code too.
    select(dataTable, row, column, QStringLiteral("data"), { "3", "0", "2", "1" });
}

void StatusWidget::slotQcSelected(int row, int column)
{
    // One column can stand for several codes, which are passed on as a comma-separated list.
    select(qcTable, row, column, QStringLiteral("qcs"), { "0", "1,2,6", "3,4,5" });
}

void StatusWidget::slotRsnSelected(int row, int column)
{
    select(rsnTable, row, column, QStringLiteral("reasons"), { "3", "2", "1" });
}

// Creates the cells on the first call and reuses them afterwards; the table owns them. Leaving out
// the selectable flag keeps blank cells from being selected until showCount() fills them.
void StatusWidget::clearTables()
{
    for (QTableWidget *t : { dataTable, qcTable, rsnTable }) {
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c) {
                QTableWidgetItem *item = t->item(r, c);
                if (!item) {
                    item = new QTableWidgetItem;
                    item->setTextAlignment(Qt::AlignRight);
                    t->setItem(r, c, item);
                }
                item->setText(QString());
                item->setFlags(Qt::ItemIsEnabled);
            }
    }
    for (QTableWidget *t : { qcTable, rsnTable, dataTable }) {
        t->clearSelection();
        t->viewport()->repaint();
    }
}

void StatusWidget::clearUserTable()
{
    // Goes back to the headings, so that long texts from the previous list do not keep the columns
    // wide.
    for (int c = 0; c < userTable->columnCount() && c < userColumnTexts.size(); ++c)
        if (const QTableWidgetItem *h = userTable->horizontalHeaderItem(c))
            userColumnTexts[c] = h->text();
    userTable->setSortingEnabled(false);
    userTable->clearSelection();
    // Removes from the bottom up, so the numbers of the rows still to go do not shift.
    for (int r = userTable->rowCount() - 1; r >= 0; --r)
        userTable->removeRow(r);
}

void StatusWidget::clear()
{
    clearTables();
    // The matrix is emptied before the graphs are refreshed, otherwise they would be given the old
    // counts again.
    matrix->clear();
    slotGraphChanged();
    clearUserTable();
    applyLevelVisibility();
    for (QTableWidget *t : { dataTable, qcTable, rsnTable })
        t->viewport()->repaint();
}

// Sets the texts of both label columns and fits the widths to the longest. A missing or empty
// label is replaced by the level's number, so level 3 reads ": 3". The width is never less than "
// Level 7" needs.
void StatusWidget::setLevelLabels(const QStringList &labels)
{
    levelLabels = labels;
    matrix->setLevelLabels(levelLabels);
    const QFontMetrics fm(lvl0->font());
    int w = fm.horizontalAdvance(QStringLiteral(" Level 7"));
    for (int l = 0; l < 8; ++l) {
        const QString text
            = l < labels.size() && !labels.at(l).isEmpty() ? labels.at(l) : QStringLiteral(": %1").arg(l);
        lvlLabelList.at(l)->setText(text);
        glvlLabelList.at(l)->setText(text);
        w = qMax(w, fm.horizontalAdvance(QLatin1Char(' ') + text));
    }
    levelFm->setFixedWidth(w);
    chartFm->setFixedWidth(w);
    // The spacer makes up the difference between the show button and the label column: with w at
    // 80 and a button 24 wide it gets 56.
    tbl_spacer->setMinimumWidth(qMax(0, w - table_s->width()));
    setMinimumWidth(qcTable->minimumWidth() + dataTable->minimumWidth() + rsnTable->minimumWidth() + w + 20);
    applyLevelVisibility();
}

// isVisible() is also false while a parent is hidden, so the list is empty when the table section
// is closed or the widget is not on screen.
QStringList StatusWidget::getLevelHeaders() const
{
    QStringList headers;
    for (const QLabel *l : lvlLabelList)
        if (l->isVisible())
            headers.append(l->text() + QLatin1Char(' '));
    return headers;
}

// Reads one user per line as four fields separated by "|", the third being a time in seconds since
// 1970. That field moves to the last column: "user1|host1|86400|tool1" shows user1, host1, tool1
// and, in UTC, 1970/01/02 00:00. A missing field reads as empty, and a missing or unreadable time
// as 0. Rows go in from the top, so call clearUserTable() first to replace an earlier list.
void StatusWidget::loadStudyUsers(QTextStream &stream)
{
    // With sorting on, a row could move as soon as its first cell is set, and the remaining cells
    // would land in another row.
    userTable->setSortingEnabled(false);
    stream.setEncoding(QStringConverter::Utf8);
    int n = 0;
    QString line;
    while (stream.readLineInto(&line)) {
        const QStringList f = line.split(QLatin1Char('|'));
        // With year, month and day in this order, sorting the column as text also sorts it by
        // time.
        const QString since = QDateTime::fromSecsSinceEpoch(qint64(f.value(2).trimmed().toULongLong()))
                                  .toLocalTime()
                                  .toString(QStringLiteral("yyyy/MM/dd hh:mm"));
        const QStringList texts = { f.value(0), f.value(1), f.value(3), since };
        userTable->insertRow(n);
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            userTable->setItem(n, c, item);
            // Compares the number of characters, not the width in pixels.
            if (c < userColumnTexts.size() && texts.at(c).size() > userColumnTexts.at(c).size())
                userColumnTexts[c] = texts.at(c);
        }
        ++n;
    }
    if (n > 0) {
        userTable->setSortingEnabled(n > 1);
        resizeUserTableColumns();
        for (int r = 0; r < userTable->rowCount(); ++r)
            userTable->setRowHeight(r, 18);
        userTable->selectRow(0);
    }
}

// Measures the longest text of each column and adds 20 pixels of room.
void StatusWidget::resizeUserTableColumns()
{
    const QFontMetrics fm(userTable->font());
    for (int c = 0; c < userTable->columnCount() && c < userColumnTexts.size(); ++c)
        userTable->setColumnWidth(c, fm.horizontalAdvance(userColumnTexts.at(c)) + 20);
}

void StatusWidget::resizeRows(QTableWidget *table)
{
    if (!table)
        return;
    table->resizeRowsToContents();
    // Rows are as high as the header but at most 22 pixels, which gives the equal heights the
    // constructor counts on.
    const int h = qMin(22, table->horizontalHeader()->height());
    for (int r = 0; r < table->rowCount(); ++r)
        table->setRowHeight(r, h);
}

void StatusWidget::resizeColumns(QTableWidget *table, bool fixed)
{
    if (!table)
        return;
    if (!fixed) {
        table->resizeColumnsToContents();
        return;
    }
    // Fixed columns have room for a nine-digit count, whatever the cells hold, so the widths
    // computed in the constructor stay valid.
    const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("888888889")) + 2;
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, w);
}

// Keeps the selection to one table at a time: when another one gets the focus, the selection in
// the previous one is cleared. The event is passed on, so the table still handles it.
bool StatusWidget::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        auto *table = qobject_cast<QTableWidget *>(object);
        if (table && (table == dataTable || table == qcTable || table == rsnTable)) {
            if (tb_ptr && tb_ptr != table)
                tb_ptr->clearSelection();
            tb_ptr = table;
        }
    }
    return QWidget::eventFilter(object, event);
}

// Each section has a show and a hide button, of which one is visible at a time. This slot and
// slotHideTable() must list the same widgets, or one would be left behind.
void StatusWidget::slotShowTable()
{
    table_s->hide();
    // The element type is spelled out because the list mixes different widget classes.
    for (QWidget *w : std::initializer_list<QWidget *> { table_h, levelFm, dataTable, qcTable, rsnTable })
        w->show();
}

void StatusWidget::slotHideTable()
{
    for (QWidget *w : std::initializer_list<QWidget *> { table_h, levelFm, dataTable, qcTable, rsnTable })
        w->hide();
    table_s->show();
}

void StatusWidget::slotShowChart()
{
    chart_s->hide();
    for (QWidget *w : std::initializer_list<QWidget *> { chart_h, chartFm, dataChartFm, qcChartFm, rsnChartFm })
        w->show();
}

// Hiding chartFm takes the legend labels inside it along, without changing which levels are set to
// show.
void StatusWidget::slotHideChart()
{
    for (QWidget *w : std::initializer_list<QWidget *> { chart_h, chartFm, dataChartFm, qcChartFm, rsnChartFm })
        w->hide();
    chart_s->show();
}

void StatusWidget::slotShowUsers()
{
    user_s->hide();
    user_h->show();
    userTable->show();
}

// Hides the list without emptying it, so slotShowUsers() brings back the same rows.
void StatusWidget::slotHideUsers()
{
    user_h->hide();
    userTable->hide();
    user_s->show();
}
