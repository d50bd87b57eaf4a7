#pragma once

#include <QScrollArea>

// A scroll area that asks its window for room for the whole of what it
// holds, where Qt's asks for a few dozen lines at most: with the room, it
// shows everything and scrolls nothing; held to less (a window no taller
// than the screen), it scrolls.
class WholeScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override;
    // Measures what it holds anew. A form built by uic hands the scroll
    // area its contents before it gives their controls their texts, and
    // the scroll area measures them as it takes them: call this after
    // setupUi, or the form keeps the sizes of controls without texts.
    void measureAgain();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
