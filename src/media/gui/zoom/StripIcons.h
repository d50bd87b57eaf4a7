#pragma once

#include <QPixmap>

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
