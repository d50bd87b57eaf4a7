#pragma once

#include "widgets/WholeScrollArea.h"

class QBoxLayout;
class QDialog;
class QLayout;

// Where a message or question dialog (MesgForm, AskForm, QuestionForm) shows
// its text, the one rule of their sizes: as the dialog shows, it takes the
// size of its whole text within the available part of its screen, its
// lines wrapped within that width (MessageLabel), every button in reach;
// a text taller than the screen scrolls in the pane. A size the dialog was
// given (its form's, a caller's minimum) is kept up to the screen's.
class MessagePane : public WholeScrollArea
{
    Q_OBJECT
public:
    // The pane of a dialog's text, put in the place the text held in row:
    // a label, or the layout of the labels (and of what stands with them).
    static MessagePane *take(QBoxLayout *row, QWidget *label);
    static MessagePane *take(QBoxLayout *row, QLayout *labels);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // The dialog's size for its text, as it shows.
    void fitDialog();

private:
    MessagePane(QBoxLayout *row, QWidget *text);
    // Holds the text's lines to the width the dialog has on its screen
    // beside what stands in the text's row.
    void holdLinesToScreen();

    QBoxLayout *row;
};
