#pragma once

#include <QList>
#include <QStringList>

class QAction;
class QMenu;

// The show filter of the Queries and Reasons views: a mode below 100 is a
// row of the Show menu; 100 + k and 200 + k are the items modified in the
// past, or more than, 5 (k + 1) days, picked in the two day submenus.
class ShowDaysFilter
{
public:
    static constexpr int lessBase = 100;
    static constexpr int moreBase = 200;

    // The first and last plain Show rows a mode may name and the row the
    // set starts on; the day-count rows of the Show menu.
    ShowDaysFilter(int firstRow, int lastRow, int startRow, int lessRow, int moreRow);

    int mode() const { return showMode; }
    void choose(int row) { showMode = row; }

    // The day texts ("5  days" keeps its two blanks, so they line up), as
    // the set translated them; the submenus get one checkable row for each.
    void setTexts(const QStringList &days, const QStringList &daysAgo);
    void fillLess(QMenu *submenu);
    void fillMore(QMenu *submenu);
    const QList<QAction *> &lessRows() const { return lessActions; }
    const QList<QAction *> &moreRows() const { return moreActions; }

    // A day row was picked: checks it and takes its mode.
    void pickLess(QAction *action);
    void pickMore(QAction *action);
    // Before the Show menu opens: the marks follow the mode; the first row
    // (the task switch) keeps its own.
    void markRows(const QList<QAction *> &showRows) const;

    // A plain mode out of range falls back to the first row, a day mode
    // past the day texts to the first day.
    void setMode(int mode);
    // The Show row of the current mode.
    int currentRow() const;
    // The day count of a day-count mode, else 0.
    int daysLessThan() const;
    int daysMoreThan() const;

private:
    int leadingDays(int index) const;

    int firstRow;
    int lastRow;
    int lessRow;
    int moreRow;
    int showMode;
    QStringList dayTexts;
    QStringList dayAgoTexts;
    QList<QAction *> lessActions;
    QList<QAction *> moreActions;
};
