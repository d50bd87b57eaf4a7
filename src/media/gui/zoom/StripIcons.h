#pragma once

#include <QPixmap>

class QFrame;
class QHBoxLayout;
class QWidget;

// The pictures of the zoom strip's and the player bar's buttons, drawn here
// so the strips need no image files: 16 x 16, the picture (snapshot) 12 x 12.
enum class StripIcon {
    Fit,
    Minus,
    Equals,
    Plus,
    First,
    Rewind,
    Play,
    Pause,
    Stop,
    Forward,
    Last,
    Speaker,
    Info,
    Picture
};

QPixmap stripIcon(StripIcon icon);

// Gives `strip` (the zoom strip or the player bar) the frameless, see-through
// look they share and its boxed frame; the frame comes back in `frame` and
// the row its buttons go in is returned.
QHBoxLayout *setUpStrip(QWidget *strip, QFrame *&frame);
