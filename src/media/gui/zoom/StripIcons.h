#pragma once

#include <QPixmap>

#include <initializer_list>
#include <utility>

class QEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QObject;
class QString;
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

// A strip button: a boxed 22 x 22 label in `frame` with its tip and picture,
// on the strip's idle grey.
QLabel *makeStripButton(QFrame *frame, const QString &name, const QString &tip, const QPixmap &icon);

// Paints `w` with the strip's idle grey, or with the highlight while the
// pointer is over it.
void fillStripWidget(QWidget *w, bool highlighted = false);

// A strip inside a dialog has no full screen to enter.
bool stripInDialog(const QWidget *strip);

// The strips' event filter: a mouse press on a button acts at once (not on
// release) by calling the strip's slot for it; entering or leaving a watched
// widget lights it up or dims it again.
void highlightStripWidget(QObject *watched, const QEvent *event);
bool isStripPress(const QEvent *event);

template <class Strip>
void stripEvent(Strip *strip, QObject *watched, const QEvent *event,
    std::initializer_list<std::pair<const QObject *, void (Strip::*)()>> presses)
{
    if (isStripPress(event)) {
        for (const auto &press : presses) {
            if (watched == press.first) {
                (strip->*press.second)();
                return;
            }
        }
        return;
    }
    highlightStripWidget(watched, event);
}
