#pragma once

#include <QLabel>
#include <QTextDocument>

// The text of the message and question dialogs (MesgForm, AskForm,
// QuestionForm). A line longer than the room the dialog has on its screen
// breaks, inside a word or a long path where it must, so no text makes its
// dialog wider than the screen; a text without markup is shown as it is,
// every blank kept. Word wrap on, the text takes a width of about eighty
// letters and wraps at blanks first; off, its lines are as long as the text
// makes them, up to that room.
class MessageLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The widest the label may be, its margins counted: its lines break
    // within it (no limit until set).
    void setWidestLine(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The text laid out as the label shows it; made again when the text,
    // its format, the wrap or the font changed.
    QTextDocument &document() const;
    QSize extras() const;
    QRect textRect() const;
    // The document's height with its lines at most `width` long.
    int heightAt(int width) const;

    int widest = QWIDGETSIZE_MAX;
    mutable QTextDocument doc;
    mutable QString laidText;
    mutable QFont laidFont;
    mutable int laidFormat = -1;
    mutable bool laidWrap = false;
    mutable bool empty = true;
    // The sizes worked out for the text as laid: a layout asks for them many
    // times over as it settles.
    mutable bool hintsKnown = false;
    mutable QSize hint, leastHint;
};
