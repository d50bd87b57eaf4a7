/*
 * Lays the label's text out in a QTextDocument and takes both the size hints and the painting from
 * it, so the lines measured are the lines drawn. document() fills it again only when something
 * that shapes the text has changed, and sizeHint() keeps its two sizes until then or until the
 * widest line changes. The document's text width is shared working state: measuring leaves it at
 * whatever was asked last, so code that draws must set its own width first.
 */
#include "widgets/MessageLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// Rounds up, 100.2 to 101: a width cut to 100 could push the last word onto another line.
int whole(qreal length)
{
    return int(std::ceil(length));
}

} // namespace

void MessageLabel::setWidestLine(int width)
{
    // The limit counts the margins, the lines do not: 500 with extras of 20 leaves lines of 480.
    width = std::max(width - extras().width(), 1);
    if (width == widest)
        return;
    widest = width;
    hintsKnown = false;
    updateGeometry();
}

QTextDocument &MessageLabel::document() const
{
    const QString now = text();
    const int format = int(textFormat());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    // laidFormat starts at -1, which no text format has, so the first call cannot return here with
    // an unfilled document.
    if (laidFormat == format && laidWrap == wordWrap() && laidFont == font() && laidText == now
        && doc.defaultTextOption().alignment() == align)
        return doc;
    laidText = now;
    laidFormat = format;
    laidWrap = wordWrap();
    laidFont = font();
    hintsKnown = false;
    empty = now.isEmpty();

    doc.setDefaultFont(font());
    QTextOption option;
    option.setAlignment(align);
    // Set with word wrap off too: there the text width alone decides whether a line breaks.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(now));
    if (format == Qt::MarkdownText)
        doc.setMarkdown(now);
    else if (rich)
        doc.setHtml(now);
    else
        doc.setPlainText(now);
    // As a label draws them: rich text inside the document's margin, a plain
    // text from the label's edge.
    doc.setDocumentMargin(rich || format == Qt::MarkdownText ? 4 : 0);
    return doc;
}

QSize MessageLabel::extras() const
{
    const QMargins m = contentsMargins();
    const int around = 2 * margin();
    return QSize(m.left() + m.right() + around + std::max(indent(), 0), m.top() + m.bottom() + around);
}

QRect MessageLabel::textRect() const
{
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // An indent below zero means none was set. Centred text is indented from the left as well.
    if (indent() > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        if (align & Qt::AlignRight)
            r.setRight(r.right() - indent());
        else
            r.setLeft(r.left() + indent());
    }
    return r;
}

int MessageLabel::heightAt(int width) const
{
    // At least 1, as a negative text width means no limit to QTextDocument. This measures the
    // document as it stands, so callers go through document() first.
    doc.setTextWidth(std::max(width, 1));
    return whole(doc.size().height());
}

QSize MessageLabel::sizeHint() const
{
    QTextDocument &d = document();
    if (hintsKnown)
        return hint;
    hintsKnown = true;
    if (empty) {
        hint = leastHint = extras();
        return hint;
    }
    // The width the text takes: about eighty letters when it wraps, its
    // longest line when it does not; never more than the room.
    if (wordWrap()) {
        d.adjustSize();
    } else {
        // With no limit, the document is as wide as its longest line.
        d.setTextWidth(-1);
    }
    // A line of 900 with a widest of 600 gives 600, and heightAt() then counts the extra line it
    // breaks into.
    const int width = std::min(whole(d.size().width()), widest);
    hint = QSize(width, heightAt(width)) + extras();

    // At least its longest word (its longest line without wrap), up to the
    // width it takes; as high as its lines are without wrap.
    int least = width;
    if (wordWrap()) {
        const QFontMetrics metrics(font());
        int word = 1;
        for (const QString &w : d.toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            word = std::max(word, metrics.horizontalAdvance(w));
        least = std::min(least, word);
    }
    d.setTextWidth(-1);
    // Without a limit each paragraph is one line, so a text the hint shows on two broken lines may
    // be squeezed to the height of one.
    const int lines = std::min(whole(d.size().height()), hint.height() - extras().height());
    leastHint = QSize(least, lines) + extras();
    return hint;
}

QSize MessageLabel::minimumSizeHint() const
{
    // Called for leastHint, which it fills along with the hint.
    sizeHint();
    return leastHint;
}

bool MessageLabel::hasHeightForWidth() const
{
    // True without word wrap too, since a line longer than the label still breaks and adds height.
    return true;
}

int MessageLabel::heightForWidth(int width) const
{
    document();
    if (empty)
        return extras().height();
    return heightAt(width - extras().width()) + extras().height();
}

void MessageLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    QTextDocument &d = document();
    if (empty)
        return;
    const QRect r = textRect();
    // Lays the lines out at the real width again, as the last size asked for may have been
    // another.
    const int height = heightAt(r.width());
    int top = r.top();
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    // A text higher than its room starts at the top, so its beginning stays visible.
    if (height < r.height()) {
        if (vertical & Qt::AlignVCenter)
            top += (r.height() - height) / 2;
        else if (vertical & Qt::AlignBottom)
            top += r.height() - height;
    }
    painter.setClipRect(r);
    painter.translate(r.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    // In the document's coordinates, which start at top: with r from 0 to 99 and top at 20, 80
    // rows are left to draw.
    context.clip = QRectF(0, 0, r.width(), r.bottom() + 1 - top);
    d.documentLayout()->draw(&painter, context);
}
