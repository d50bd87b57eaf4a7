#pragma once

#include <QFont>
#include <QMargins>
#include <QString>
#include <QWidget>

class QLabel;

// The room a one-line label takes in a layout, sized by the form rather than
// by the label's text from moment to moment. A label laid out by itself has
// each new text lay its row out anew, and the frames and splitters above the
// row after it, and has the row repaint every neighbour it moves; in its
// room a new text redraws the label alone. The room keeps the width it is
// given; one that follows its text widens to a text that needs more, and
// only then asks its layout for room. The room paints its panel's plain
// background behind the label.
class LabelPlace : public QWidget
{
    Q_OBJECT
public:
    // Takes the label's place in its parent's layout, with the label's size
    // policy and its minimum and maximum sizes; the label fills the room.
    LabelPlace(QLabel *label, bool followsText);

    QLabel *label() const { return shown; }

    // The width the room keeps whatever the text.
    void setKeptWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The size the label asks for its text (its own size hint).
    QSize textHint() const;
    // The size the label would ask for one line of plain text.
    QSize measure(const QString &text) const;

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Takes the size the label now asks for, and asks the layout for room
    // only where the room's own size hints change.
    void fit();
    // The least size the layout gives the room, and the size it gives it
    // where there is room enough.
    QSize leastSize() const;
    QSize laidOutHint() const;

    QLabel *shown;
    bool follows;
    int kept = 0;
    QSize textSize;

    // The last few lines measured and what they measured, as each line is
    // laid out in the label's font and frame: a label's texts come back
    // (the empty page's between pages, a level that stays), and laying a
    // line out is the dearest part of a new text.
    struct Measured
    {
        QString text;
        QFont font;
        int dpiX = 0, dpiY = 0, margin = 0, indent = 0, align = 0, frameWidth = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QMargins contents;
        QSize size;
        // The same line in the same font and frame: it measures the same.
        bool sameLineAs(const Measured &o) const
        {
            return text == o.text && dpiX == o.dpiX && dpiY == o.dpiY && margin == o.margin && indent == o.indent
                && align == o.align && frameWidth == o.frameWidth && direction == o.direction && contents == o.contents
                && font == o.font;
        }
    };
    mutable Measured measured[4];
    mutable int nextMeasured = 0;
};
