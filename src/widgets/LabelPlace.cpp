#include "widgets/LabelPlace.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QStyle>

#include <iterator>

LabelPlace::LabelPlace(QLabel *label, bool followsText)
    : QWidget(label->parentWidget())
    , shown(label)
    , follows(followsText)
{
    if (!label->objectName().isEmpty())
        setObjectName(label->objectName() + QStringLiteral("Place"));
    setSizePolicy(label->sizePolicy());
    setMinimumSize(label->minimumSize());
    setMaximumSize(label->maximumSize());
    const bool hidden = label->isHidden();
    if (QWidget *parent = parentWidget(); parent && parent->layout())
        delete parent->layout()->replaceWidget(label, this);
    label->setParent(this);
    label->setMinimumSize(0, 0);
    label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    label->move(0, 0);
    label->show();
    setVisible(!hidden);
    // The room fills itself with its panel's background: a new text then
    // redraws the label alone, and not the frames behind it.
    if (QWidget *panel = parentWidget())
        setBackgroundRole(panel->backgroundRole());
    setAutoFillBackground(true);
    textSize = textHint();
}

void LabelPlace::setKeptWidth(int width)
{
    if (width == kept)
        return;
    kept = width;
    updateGeometry();
}

QSize LabelPlace::sizeHint() const
{
    return QSize(follows ? qMax(kept, textSize.width()) : kept, textSize.height());
}

QSize LabelPlace::minimumSizeHint() const
{
    // As a label's: its whole text, where the form sets no minimum.
    return QSize(follows ? textSize.width() : 0, textSize.height());
}

bool LabelPlace::event(QEvent *e)
{
    switch (e->type()) {
    // A label whose text changed asks its parent for a new layout: the room
    // answers it alone. A room that keeps its width has nothing to take from
    // a new text.
    case QEvent::LayoutRequest:
        if (follows)
            fit();
        break;
    // A label whose text changed while the room was not shown asked nothing;
    // a new font or style changes the line's height too.
    case QEvent::Show:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        fit();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void LabelPlace::resizeEvent(QResizeEvent *e)
{
    shown->resize(size());
    QWidget::resizeEvent(e);
}

QSize LabelPlace::textHint() const
{
    // A label measures its text three times over for its size hints; one
    // line of plain text is measured here once, as the label measures it.
    const QString text = shown->text();
    const bool plain
        = shown->textFormat() == Qt::PlainText || (shown->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    if (!plain || shown->wordWrap() || shown->buddy() || !shown->pixmap().isNull() || text.contains(QLatin1Char('\t')))
        return shown->sizeHint();
    return measure(text);
}

QSize LabelPlace::measure(const QString &text) const
{
    Measured now;
    now.text = text;
    now.font = shown->font();
    now.dpiX = shown->logicalDpiX();
    now.dpiY = shown->logicalDpiY();
    now.margin = shown->margin();
    now.indent = shown->indent();
    now.align = int(shown->alignment());
    now.frameWidth = shown->frameWidth();
    now.direction = shown->layoutDirection();
    now.contents = shown->contentsMargins();
    for (const Measured &m : measured)
        if (m.size.isValid() && m.sameLineAs(now))
            return m.size;

    const QFontMetrics fm = shown->fontMetrics();
    const int align = int(QStyle::visualAlignment(now.direction, shown->alignment()));
    int hextra = 2 * now.margin, vextra = hextra;
    int in = now.indent;
    if (in < 0 && now.frameWidth > 0)
        in = fm.horizontalAdvance(QLatin1Char('x')) - 2 * now.margin;
    if (in > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += in;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += in;
    }
    const QMargins m = now.contents;
    const int room = 2000 - hextra - m.left() - m.right();
    const QRect box = fm.boundingRect(0, 0, room, 2000, align & ~(Qt::AlignVCenter | Qt::AlignHCenter), text);
    now.size = QSize(box.width() + hextra + m.left() + m.right(), box.height() + vextra + m.top() + m.bottom());
    measured[nextMeasured] = now;
    nextMeasured = (nextMeasured + 1) % int(std::size(measured));
    return now.size;
}

void LabelPlace::fit()
{
    const QSize now = textHint();
    if (now == textSize)
        return;
    const QSize hintBefore = laidOutHint(), leastBefore = leastSize();
    textSize = now;
    if (laidOutHint() != hintBefore || leastSize() != leastBefore)
        updateGeometry();
}

QSize LabelPlace::leastSize() const
{
    // A minimum the form sets stands for the size hint's.
    const QSize hint = minimumSizeHint();
    return QSize(
        minimumWidth() > 0 ? minimumWidth() : hint.width(), minimumHeight() > 0 ? minimumHeight() : hint.height());
}

QSize LabelPlace::laidOutHint() const
{
    // As a layout takes a widget's size hint: within its minimum and maximum.
    return sizeHint().expandedTo(minimumSizeHint()).boundedTo(maximumSize()).expandedTo(minimumSize());
}
