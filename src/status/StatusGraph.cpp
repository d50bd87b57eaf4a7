/*
 * Draws the rows of a status model as horizontal bars, with axes, tick marks and a legend.
 * setDataSource passes the matrix to the model and repaints; paintEvent then reads the labels from
 * column 0 and the counts from column 1 through text(). The widget keeps no copy of the counts, so
 * a painting shows what the model holds at that moment. A level graph splits each bar by status,
 * while the other types fill it with one colour, and getColor serves both the bars and the level
 * legend so that they agree.
 */
#include "status/StatusGraph.h"

#include "status/StatusMatrix.h"

#include <QPainter>
#include <QPalette>

namespace {

// The boxes given to drawText are measured tightly around the text, so clipping is turned off to
// keep the edges of letters from being cut.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextIncludeTrailingSpaces;

} // namespace

StatusGraph::StatusGraph(ModelType type, QWidget *parent)
    : QWidget(parent)
    , model(new StatusModel(type))
{
    setFocusPolicy(Qt::NoFocus);
    // Qt fills the background from the Window brush before paintEvent runs. Setting white for all
    // palette groups keeps it white when the widget is disabled or inactive.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    setPalette(pal);
}

StatusGraph::~StatusGraph()
{
    // The model is created without a parent, so the graph has to delete it.
    delete model;
}

void StatusGraph::setDataSource(StatusMatrix *matrix, GraphType type)
{
    model->setDataSource(matrix, type);
    repaint();
}

bool StatusGraph::isLevelGraph() const
{
    return model->getGraphType() == BarByLevel;
}

int StatusGraph::rowCount() const
{
    return model->rowCount();
}

int StatusGraph::columnCount() const
{
    return model->columnCount();
}

int StatusGraph::totalCount() const
{
    return model->totalCount();
}

QString StatusGraph::text(int row, int column) const
{
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

// The same number means a different colour in each kind of model: status 2 is red for DataModel
// but green for QcModel and RsnModel. Numbers without a case, such as 1 in DataModel, come out
// dark gray.
QColor StatusGraph::getColor(int status) const
{
    const QColor pending(255, 153, 0);
    const QColor green(0, 204, 0);
    const QColor blue(102, 204, 255);
    switch (model->getModelType()) {
    case DataModel:
        switch (status) {
        case 0:
            return pending;
        case 2:
            return QColor(255, 0, 0);
        case 3:
            return green;
        default:
            return QColor(Qt::darkGray);
        }
    case QcModel:
    case RsnModel:
        switch (status) {
        case 0:
            return pending;
        case 1:
            return blue;
        case 2:
            return green;
        default:
            return QColor(Qt::darkGray);
        }
    }
    return QColor(Qt::darkGray);
}

void StatusGraph::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The top of 20 leaves room for the vertical axis, which starts 16 pixels above the rectangle,
    // at 4.
    drawBarGraph(&painter, QRect(2, 20, width(), height()));
}

void StatusGraph::drawBarGraph(QPainter *painter, const QRect &rect)
{
    if (!painter || !painter->isActive() || rect.top() > rect.bottom() || rect.left() > rect.right())
        return;
    const GraphType type = model->getGraphType();
    const bool byLevel = type == BarByLevel;
    const QFont normalFont = painter->font();
    QFont smallFont = normalFont;
    const QFontMetrics fm = painter->fontMetrics();
    const int textHeight = fm.boundingRect(QStringLiteral("VX")).height();

    const int rows = model->rowCount();
    int labelWidth = 0;
    int maxCount = 0;
    for (int row = 0; row < rows; ++row) {
        labelWidth = qMax(labelWidth, fm.boundingRect(toPrint(text(row, 0))).width());
        maxCount = qMax(maxCount, text(row, 1).toInt());
    }
    if (labelWidth > 0)
        labelWidth = qMax(labelWidth, fm.boundingRect(toPrint(QStringLiteral("Pending"))).width()) + 4;
    // A font set in pixels reports a point size of -1, so its pixel size is reduced instead. A
    // font of size 2 or less is left as it is.
    if (normalFont.pointSize() > 2)
        smallFont.setPointSize(normalFont.pointSize() - 2);
    else if (normalFont.pixelSize() > 2)
        smallFont.setPixelSize(normalFont.pixelSize() - 2);

    const int rowHeight = qMax(textHeight, 20);
    const int barSpace = rect.right() - rect.left() - 13 - labelWidth;
    int y = rect.top();
    for (int j = 0; j < rows; ++j) {
        // Skipping before y advances means a hidden level leaves no gap.
        if (byLevel && !model->isLevelVisible(j))
            continue;
        int x = rect.left() + 2;
        const QString label = toPrint(text(j, 0));
        const QRect b = fm.boundingRect(label);
        const QRect labelBox(x + b.left(), y + b.top(), labelWidth, rowHeight);
        if (!byLevel)
            painter->drawText(labelBox, textFlags, label);
        x += labelWidth;
        if (maxCount > 0) {
            const int n = text(j, 1).toInt();
            if (n > 0) {
                // The largest count fills barSpace and the others scale to it: with 326 pixels and
                // a maximum of 20, a count of 5 gets 81. The product is taken in 64 bits so large
                // counts cannot overflow, and a count above zero shows at least one pixel.
                const int length = qMax(1, int(qint64(n) * barSpace / maxCount));
                const QRect bar(byLevel ? x - labelWidth + 1 : x, labelBox.top(), length, rowHeight - 3);
                if (byLevel)
                    drawBarGraphByLevel(painter, j, bar, n);
                else
                    painter->fillRect(bar, getColor(j));
                if (showCounts) {
                    painter->setFont(smallFont);
                    const QString countText = QString::number(n);
                    const int w = fm.boundingRect(countText).width();
                    int end = x + length;
                    // A count that would run past the right edge moves back over its bar. With a
                    // right edge of 401 and a text 20 wide, it starts at 378 at the latest.
                    if (end + w > rect.right() - 3)
                        end = rect.right() - 3 - w;
                    const QRect box(byLevel ? end - labelWidth + 1 : end, bar.top(), w, bar.height());
                    painter->drawText(box, textFlags, countText);
                    painter->setFont(normalFont);
                    x = end;
                }
            }
        }
        y += (j == 0 && rows < 4) ? 2 * rowHeight : rowHeight;
    }

    const QPen keptPen = painter->pen();
    QPen axisPen(Qt::black, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(axisPen);
    const int axisY = y - rowHeight / 2;
    const int axisX = byLevel ? rect.left() + 2 : rect.left() + labelWidth + 1;
    painter->drawLine(axisX, rect.top() - 16, axisX, axisY);
    painter->drawLine(
        axisX, axisY, byLevel ? rect.left() + barSpace + 4 : rect.left() + labelWidth + barSpace + 4, axisY);
    painter->setPen(keptPen);
    // The legends measure with the painter's font, so the small font must be set before they are
    // called.
    painter->setFont(smallFont);

    if ((type == BarByLevel || type == BarByStatus) && maxCount >= 6) {
        // The scale mark is the largest multiple of ten within the maximum: 37 gives 30, with a
        // half mark at 15. For 6 to 9 it is 10, which lies beyond the longest bar, so just the
        // half mark at 5 is drawn.
        const int v = maxCount <= 9 ? 10 : (maxCount / 10) * 10;
        const int tickX = axisX + int(qint64(v) * barSpace / maxCount);
        if (maxCount >= 10)
            painter->drawLine(tickX, axisY - 1, tickX, axisY + 1);
        const int half = tickX - int(qint64(v / 2) * barSpace / maxCount);
        painter->drawLine(half, axisY - 1, half, axisY + 1);
    }
    if (maxCount > 0) {
        if (type == BarByLevel)
            drawBarLevelLegend(painter, rect.left(), y);
        else if (type == BarByStatus)
            drawBarStatusLegend(painter, rect.left(), y + rowHeight);
    }
    painter->setFont(normalFont);
}

void StatusGraph::drawBarGraphByLevel(QPainter *painter, int level, const QRect &bar, int total)
{
    const int statuses = model->statusCount();
    if (statuses == 0 || total == 0)
        return;
    int x = bar.left();
    for (int s = 0; s < statuses; ++s) {
        const int n = model->count(level, s);
        if (n == 0)
            continue;
        // Each part is rounded down but gets at least one pixel. A bar of 81 for counts 3 and 2 is
        // split into 48 and 32, so the parts need not add up exactly to the bar.
        const int width = qMax(1, int(qint64(bar.width()) * n / total));
        painter->fillRect(QRect(x, bar.top(), width, bar.height()), getColor(s));
        x += width;
    }
}

void StatusGraph::drawBarLevelLegend(QPainter *painter, int x, int y)
{
    const QFontMetrics fm = painter->fontMetrics();
    const int h = fm.boundingRect(QStringLiteral("VX")).height();
    int left = x + 2;
    for (int s = 0; s < model->statusCount(); ++s) {
        painter->fillRect(QRect(left, y, h, h), getColor(s));
        const QString label = toPrint(model->getStatusLabel(s));
        const QRect box(left + h + 1, y, fm.boundingRect(label).width(), h);
        QRect taken;
        painter->drawText(box, textFlags, label, &taken);
        // The next entry starts after the width drawText reports as used, so long status labels
        // push the later ones to the right.
        left = box.left() + taken.width() + 4;
    }
}

void StatusGraph::drawBarStatusLegend(QPainter *painter, int x, int y)
{
    const QFontMetrics fm = painter->fontMetrics();
    const QRect p = fm.boundingRect(QStringLiteral("Pending "));
    const int rows = model->rowCount();
    // Short lists start lower, by one line for each row missing from four: with 2 rows and a text
    // height of 12, y grows by 28.
    if (rows < 4)
        y += (p.height() + 2) * (4 - rows);
    for (int i = 0; i < rows; ++i) {
        painter->drawText(QRect(x + 2, y, p.width(), p.height()), textFlags, text(i, 0));
        const QString label = QStringLiteral(" - ") + toPrint(model->getStatusLabel(i));
        const QRect b = fm.boundingRect(label);
        painter->drawText(QRect(x + p.width() + 2, y, b.width(), b.height()), textFlags, label);
        y += b.height() + 2;
    }
}
