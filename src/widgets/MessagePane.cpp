/*
 * Moves a dialog's text into a scrolling pane and sizes the dialog around it. take() puts the pane
 * where the text stood in its row; fitDialog() later limits the line length to the screen, asks
 * the dialog's layout for a width, then for the height at that width, and resizes. The order
 * matters, because the labels' hints depend on the line limit and the height depends on the width.
 */
#include "widgets/MessagePane.h"

#include "widgets/MessageLabel.h"
#include "widgets/ScreenFit.h"

#include <QBoxLayout>
#include <QScrollBar>

#include <algorithm>

MessagePane::MessagePane(QBoxLayout *row, QWidget *text)
    : row(row)
{
    setObjectName(QStringLiteral("textPane"));
    setFrameShape(QFrame::NoFrame);
    // The lines wrap within the pane: only a text taller than the screen
    // scrolls, and only up and down.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The held widget follows the pane's width, which is what makes its lines wrap there.
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWidget(text);
}

MessagePane *MessagePane::take(QBoxLayout *row, QWidget *label)
{
    // Read before the label leaves the row, so that the pane can take the same place.
    const int at = row->indexOf(label);
    auto *text = new QWidget;
    auto *column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->removeWidget(label);
    column->addWidget(label);
    auto *pane = new MessagePane(row, text);
    row->insertWidget(at, pane);
    // Only after the insertion: window() finds the dialog through the parent the row gives the
    // pane.
    pane->holdLinesToScreen();
    return pane;
}

MessagePane *MessagePane::take(QBoxLayout *row, QLayout *labels)
{
    const int at = row->indexOf(labels);
    row->takeAt(at);
    // setLayout() refuses a layout that still belongs to another layout. Once set, it moves its
    // widgets over to the new parent.
    labels->setParent(nullptr);
    auto *text = new QWidget;
    text->setLayout(labels);
    auto *pane = new MessagePane(row, text);
    row->insertWidget(at, pane);
    pane->holdLinesToScreen();
    return pane;
}

QSize MessagePane::minimumSizeHint() const
{
    const QWidget *held = widget();
    const int f = 2 * frameWidth();
    // Narrow as the text's longest word; low as a few lines, below which
    // the text scrolls.
    const int lines = 3 * fontMetrics().lineSpacing();
    // With a line spacing of 16, a text 200 high may shrink to 48, while a single line of 16 asks
    // for no more than 16.
    return QSize(held->minimumSizeHint().width(), std::min(held->sizeHint().height(), lines)) + QSize(f, f);
}

bool MessagePane::hasHeightForWidth() const
{
    return true;
}

int MessagePane::heightForWidth(int width) const
{
    const int f = 2 * frameWidth();
    const int height = widget()->heightForWidth(width - f);
    // A negative height means the held widget does not depend on its width, so its plain hint
    // serves.
    return (height < 0 ? widget()->sizeHint().height() : height) + f;
}

void MessagePane::holdLinesToScreen()
{
    QWidget *dialog = window();
    const QSize room = ScreenFit::availableSize(dialog);
    // What stands beside the text in its row (the picture), the spacing
    // between, and the margins of the row and of the layouts around it.
    int beside = 0;
    int items = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        // The pane's own width is what is being worked out, and hidden items take no room.
        if (item->widget() == this || item->isEmpty())
            continue;
        beside += item->sizeHint().width();
        ++items;
    }
    beside += items * std::max(row->spacing(), 0);
    // Climbs from the row through the layouts around it; the cast gives null at the widget that
    // holds the outermost one.
    for (const QLayout *l = row; l; l = qobject_cast<const QLayout *>(l->parent()))
        beside += l->contentsMargins().left() + l->contentsMargins().right();
    const QMargins inner = widget()->layout() ? widget()->layout()->contentsMargins() : QMargins();
    // The scroll bar's width is set aside even when none shows, so its coming up covers no text.
    // Room 1900, picture 64, spacing 6, margins 18 and bar 16 leave lines of 1796.
    const int lines = room.width() - beside - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() - inner.left()
        - inner.right();
    for (MessageLabel *label : widget()->findChildren<MessageLabel *>())
        label->setWidestLine(lines);
}

void MessagePane::fitDialog()
{
    QWidget *dialog = window();
    QLayout *top = dialog->layout();
    if (!top)
        return;
    const QSize room = ScreenFit::availableSize(dialog);
    holdLinesToScreen();
    // Drops the sizes the layout remembers from before the new line limit.
    top->invalidate();
    const QSize wanted = top->totalSizeHint();
    // Grows but does not shrink, except to the screen: a dialog 400 wide wanting 700 gets 700, and
    // one wanting 2500 in a room of 1900 gets 1900.
    const int width = std::min(std::max({ dialog->width(), dialog->minimumWidth(), wanted.width() }), room.width());
    const int whole = top->hasHeightForWidth() ? top->totalHeightForWidth(width) : wanted.height();
    const int height = std::min(std::max({ whole, dialog->height(), dialog->minimumHeight() }), room.height());
    // A minimum larger than the room would override the resize below.
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(room));
    dialog->resize(width, height);
}
