/*
 * Draws line numbers in a strip kept free to the left of the text. The strip widget hands its
 * paint event back to the editor, because the block geometry comes from protected members of
 * QPlainTextEdit. A changed block count sets the room for the strip anew, and update requests from
 * the text scroll or repaint it, so numbers and lines stay level.
 */
#include "widgets/VXcodeEditor.h"

#include <QPainter>
#include <QTextBlock>

VXlineNumber::VXlineNumber(VXcodeEditor *editor)
    : QWidget(editor)
    , editor(editor)
{ }

QSize VXlineNumber::sizeHint() const
{
    return QSize(editor->lineNumberWidth(), 0);
}

void VXlineNumber::paintEvent(QPaintEvent *event)
{
    editor->paintLineNumber(event);
}

VXcodeEditor::VXcodeEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , margin(new VXlineNumber(this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &VXcodeEditor::slotUpdateLineNumberWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &VXcodeEditor::slotUpdateLineNumber);
    setViewportMargins(lineNumberWidth(), 0, 0, 0);
}

// Counts decimal digits by dividing by ten: 250 blocks give 25, then 2, so three digits, each as
// wide as a 9, plus 3 pixels.
int VXcodeEditor::lineNumberWidth() const
{
    int lines = qMax(1, blockCount());
    int digits = 1;
    while (lines >= 10) {
        lines /= 10;
        ++digits;
    }
    return digits * fontMetrics().horizontalAdvance(QLatin1Char('9')) + 3;
}

void VXcodeEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect contents = contentsRect();
    // No layout places the strip, so a resize fits it by hand into the room that the viewport
    // margin leaves.
    margin->setGeometry(QRect(contents.left(), contents.top(), lineNumberWidth(), contents.height()));
}

void VXcodeEditor::slotUpdateLineNumberWidth()
{
    setViewportMargins(lineNumberWidth(), 0, 0, 0);
}

void VXcodeEditor::slotUpdateLineNumber(const QRect &rect, int dy)
{
    // Text that moves down takes the painted numbers with it; otherwise the part of the strip
    // beside the rectangle is painted again.
    if (dy > 0)
        margin->scroll(0, dy);
    else
        margin->update(0, rect.y(), margin->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        slotUpdateLineNumberWidth();
}

void VXcodeEditor::paintLineNumber(QPaintEvent *event)
{
    QPainter painter(margin);
    const QRect exposed = event->rect();
    const int w = margin->width();
    painter.fillRect(exposed, QColor(241, 241, 241));
    painter.setPen(QColor(153, 153, 153));
    painter.drawLine(exposed.right(), exposed.top(), exposed.right(), exposed.bottom() + 1);

    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    const int fontHeight = fontMetrics().height();
    while (block.isValid() && top <= exposed.bottom()) {
        // Hidden blocks get no number drawn but still count, so the numbers after them stay true
        // to the document.
        if (block.isVisible() && bottom >= exposed.top()) {
            painter.drawText(0, top, w - 1, fontHeight, Qt::AlignRight, QString::number(number + 1));
            if (number > 0)
                painter.drawLine(0, top - 1, w - 1, top - 1);
        }
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++number;
    }
    painter.drawLine(0, bottom - 3, w - 1, bottom - 3);
}
