#pragma once

#include <QLabel>

// A one-line message that gives way in a crowded bar: when the bar leaves it
// less room than its text needs, it shows the text's start and an ellipsis,
// or nothing where not even that fits, never a fragment cut mid-letter. The
// text itself stays whole (the forms set it as the tool tip as well).
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What the label draws at its present width.
    QString shownText() const;
    // The least width at which the label, framed, shows more than an
    // empty box: the text's first letter and the ellipsis.
    int leastReadableWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;

    // The last few texts worked out for a room, in a font: a label repaints
    // its text as it stands (and a stamp or a message comes back), and
    // measuring and cutting it lays the whole line out twice over.
    struct Cut
    {
        QString text;
        QFont font;
        int dpiX = 0, dpiY = 0, room = -1;
        QString shown;
    };
    mutable Cut cuts[4];
    mutable int nextCut = 0;
};
