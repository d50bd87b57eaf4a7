#pragma once

// What the field search, the module search and the query and reason search
// do alike: the table as the expression evaluator reads it, reading and
// parsing criteria editors, their error boxes, the filter question, the
// task mode of a new task set and the sign-off level a view asks for.

#include "expr/ExprSources.h"
#include "lists/ListData.h"
#include "lists/gui/common/VXtableView.h"

#include <QPixmap>
#include <QPointer>
#include <QString>

class EdcTask;
class EdcUserPerm;
class ListSelect;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace searchshared {

// The record table as the expression evaluator and editor read it; a table
// that is gone reads as empty.
class TableSource : public ExprTableSource
{
public:
    explicit TableSource(VXtableView *view)
        : table(view)
    { }
    ExprListSource *dataSource() const override { return table ? table->dataSource() : nullptr; }
    int rowCount() const override { return table ? table->rowCount() : 0; }
    int columnCount() const override { return table ? table->columnCount() : 0; }
    QString text(int row, int column) const override { return table ? table->text(row, column) : QString(); }
    QString columnHeader(int column) const override { return table ? table->columnHeader(column) : QString(); }
    FieldData *getFieldData(int column) const override { return table ? table->getFieldData(column) : nullptr; }
    bool isColumnHidden(int column) const override { return table && table->isColumnHidden(column); }

private:
    QPointer<VXtableView> table;
};

// An editor's text simplified, "*" when that is empty.
QString criterion(const QLineEdit *box);
// An expression's text trimmed (its inner spacing kept), "*" when empty.
QString expressionCriterion(const QLineEdit *box);
// The program named to filter by: none while its group is unticked, unless
// the dialog defines a view (where the group has no tick).
QString programCriterion(bool defining, const QGroupBox *group, const QLineEdit *name);

// Empties the list and reads the text into it.
template <class List> bool parseRanges(List &list, const QString &text)
{
    list.clear();
    unsigned int pos = 0;
    return list.updateList(text, pos);
}

// Whether some range of the list reaches into low..high.
template <class List, class V> bool meets(const List &list, V low, V high)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i)->low <= high && list.at(i)->high >= low)
            return true;
    return false;
}

// The cell after row, column going step (1 down, -1 up): by cells the next
// shown column of a shown row, on into the following rows; by rows the same
// column of the next shown row. False past the last.
template <class RowShown, class ColumnShown>
bool nextShownCell(int row, int column, int step, int rows, int columns, bool byCell, RowShown rowShown,
    ColumnShown columnShown, int *outRow, int *outColumn)
{
    if (!byCell) {
        for (int r = row + step; r >= 0 && r < rows; r += step) {
            if (rowShown(r)) {
                *outRow = r;
                *outColumn = column;
                return true;
            }
        }
        return false;
    }
    int r = row;
    int c = column + step;
    while (r >= 0 && r < rows) {
        if (rowShown(r)) {
            for (; c >= 0 && c < columns; c += step) {
                if (columnShown(c)) {
                    *outRow = r;
                    *outColumn = c;
                    return true;
                }
            }
        }
        r += step;
        c = step > 0 ? 0 : columns - 1;
    }
    return false;
}

// A modal error box; margin widens its least size on each side.
void showErrorBox(QWidget *parent, const QString &title, const QString &text, bool wrap, int margin = 0);

// The box that tells the user a view found nothing and was cancelled; the
// text names the view.
void showViewCancelled(const QString &title, const QString &text);

// Asks whether the filter that found so many records is to be applied,
// with the texts of the asking dialog (its translation context). True on
// Yes.
bool askApplyFilter(QWidget *parent, const char *context, const QString &title, const QString &found);

// The task mode that a view asks for.
struct TaskMode
{
    int workMode = 0;
    int signLevel = 1;
    bool doEc = false;
};

// Before count records go into the task set: asks the user in select
// whether to make a new set or, when add is true and a set exists, to merge
// (a view asks nothing); a new set is emptied and takes the chosen mode, or
// the view's. False when the user declines; newSet tells which it is.
bool beginTaskSet(
    EdcTask *task, ListSelect *select, const char *context, int count, bool add, const TaskMode *view, bool *newSet);

// The task mode that the number a view stores asks for: sign-off level
// times 100 plus work mode times 10, plus 1 for edit checks; below 100
// level 1, work mode 0 and no edit checks. The level is held to the user's
// sign-off levels.
TaskMode decodeViewTaskMode(int number, const EdcUserPerm *perm);

// A view's name as the listing names it: its name, " - " and its
// description when it has one.
QString viewTitle(const QStringList &fields);

// The picture beside the patient box while the patients come from patient
// criteria; the three search dialogs show the same one.
QPixmap criteriaPicture();

// A patient criteria string as a view stores it: beginning with its one
// "VX_CRITERIA=" marker (the criteria dialog writes it so). A marker
// doubled at the front, as views were once saved, counts once; empty stays
// empty.
QString viewCriteria(const QString &criteria);

// The sign-off level a view asks for, held to the user's sign-off levels:
// the highest not above it, else the lowest.
int clampSignOffLevel(const EdcUserPerm *perm, int level);

// The day number of a record's creation or modification stamp for the
// date criteria: its first eight characters read as "YY/MM/DD" with the
// study's start year. A stamp the server wrote with the saving login in
// front ("monitor 26/11/02 10:00:00") is read from the word after it, so
// the criteria match the stamps the server really keeps. 0 or less: no day.
int recordStampDay(const QString &stamp, int startYear);

} // namespace searchshared
