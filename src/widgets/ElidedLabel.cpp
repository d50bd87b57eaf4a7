#include "widgets/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextDocument>

#include <iterator>

QRect ElidedLabel::textRect() const
{
    // As QLabel lays out plain text: a framed label without an indent of its
    // own sets the text in by half an "x".
    int in = indent();
    if (in < 0)
        in = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int m = margin();
    QRect r = contentsRect().adjusted(m, m, -m, -m);
    if (alignment() & Qt::AlignLeft)
        r.setLeft(r.left() + in);
    else if (alignment() & Qt::AlignRight)
        r.setRight(r.right() - in);
    return r;
}

QString ElidedLabel::shownText() const
{
    const QString all = text();
    if (all.isEmpty() || wordWrap() || Qt::mightBeRichText(all))
        return all;
    const int room = textRect().width();
    Cut now;
    now.font = font();
    now.dpiX = logicalDpiX();
    now.dpiY = logicalDpiY();
    for (const Cut &c : cuts)
        if (c.room == room && c.dpiX == now.dpiX && c.dpiY == now.dpiY && c.text == all && c.font == now.font)
            return c.shown;
    now.text = all;
    now.room = room;
    now.shown = all;
    const QFontMetrics fm = fontMetrics();
    if (fm.horizontalAdvance(all) > room) {
        now.shown = fm.elidedText(all, Qt::ElideRight, room);
        // The ellipsis alone tells nothing: leave the box empty.
        if (now.shown.size() <= 1)
            now.shown.clear();
    }
    cuts[nextCut] = now;
    nextCut = (nextCut + 1) % int(std::size(cuts));
    return now.shown;
}

int ElidedLabel::leastReadableWidth() const
{
    const QString all = text();
    if (all.isEmpty())
        return 0;
    // The frame, the margins and the indent a framed label sets the text in
    // by, as textRect() takes them off; one pixel more for the rounding of
    // the elision.
    const QFontMetrics fm = fontMetrics();
    const int in = indent() >= 0 ? indent() : fm.horizontalAdvance(QLatin1Char('x')) / 2;
    const int chrome = 2 * lineWidth() + 2 * margin() + in;
    return fm.horizontalAdvance(all.left(1) + QChar(0x2026)) + chrome + 1;
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p, textRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
        isEnabled(), shown, foregroundRole());
}
