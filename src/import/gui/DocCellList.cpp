/*
 * Remembers which grid cells were selected, pasted or edited, and enables the edit actions to
 * match. The object is itself the list of selected cells, while pasteList and editedCell hold the
 * other two records, and it owns the cells in all three. Starting or extending a selection
 * discards the single-cell edit. Code that changes the flags or the list calls updateActionMenu()
 * afterwards, as the actions do not follow by themselves.
 */
#include "import/gui/DocCellList.h"

#include <QAction>
#include <QKeySequence>

static QAction *makeAction(QObject *parent, const QString &label, const QString &shortcut)
{
    auto *action = new QAction(label, parent);
    action->setShortcut(QKeySequence(shortcut));
    return action;
}

DocCellList::DocCellList()
{
    cutAction = makeAction(this, tr("Cut"), tr("Ctrl+X"));
    copyAction = makeAction(this, tr("Copy"), tr("Ctrl+C"));
    pasteAction = makeAction(this, tr("Paste"), tr("Ctrl+V"));
    undoAction = makeAction(this, tr("Undo"), tr("Ctrl+Z"));
    redoAction = makeAction(this, tr("Redo"), tr("Ctrl+Y"));
    selectAllAction = makeAction(this, tr("Select All"), tr("Ctrl+A"));
    clearSelectionAction = makeAction(this, tr("Clear Selection"), tr("Ctrl+Shift+A"));
    updateActionMenu();
}

// The cells are plain objects and have to be deleted here, whereas the actions are children of
// this object and go with it.
DocCellList::~DocCellList()
{
    clearPasteList();
    qDeleteAll(*this);
    QList<DocCell *>::clear();
    delete editedCell;
}

DocCell *DocCellList::getSelectCell(int row, int column) const
{
    for (DocCell *c : *this)
        if (c->row == row && c->column == column)
            return c;
    return nullptr;
}

DocCell *DocCellList::getPasteCell(int row, int column) const
{
    for (DocCell *c : pasteList)
        if (c->row == row && c->column == column)
            return c;
    return nullptr;
}

// A cell already in the range is returned as it is and the new text is ignored, unlike in
// addPasteCell(), which overwrites all three values.
DocCell *DocCellList::addSelectCell(int row, int column, const QString &text)
{
    DocCell *cell = getSelectCell(row, column);
    if (!cell) {
        cell = new DocCell(row, column, text);
        append(cell);
    }
    delete editedCell;
    editedCell = nullptr;
    setFlags(false, false, false);
    return cell;
}

DocCell *DocCellList::addPasteCell(int row, int column, const QString &text)
{
    DocCell *cell = getPasteCell(row, column);
    if (cell) {
        cell->copied = cell->applied = cell->alternate = text;
        return cell;
    }
    cell = new DocCell(row, column, text);
    pasteList.append(cell);
    return cell;
}

// One record is reused for each edit, so the pointer returned earlier shows the new cell. It
// dangles once addSelectCell() has deleted the record.
DocCell *DocCellList::editCell(int row, int column, const QString &text)
{
    if (!editedCell)
        editedCell = new DocCell(row, column, text);
    editedCell->row = row;
    editedCell->column = column;
    editedCell->copied = editedCell->applied = editedCell->alternate = text;
    return editedCell;
}

void DocCellList::setCurrentCell(int row, int column)
{
    activeRow = row;
    activeColumn = column;
    updateActionMenu();
}

void DocCellList::updateActionMenu()
{
    // Paste is offered only in the column the cells came from: with a range in column 1 and the
    // current cell in column 2 it is off, even if canPaste is set.
    const DocCell *source = isEmpty() ? editedCell : first();
    pasteAction->setEnabled(canPaste && source && source->column == activeColumn);
    undoAction->setEnabled(canUndo);
    redoAction->setEnabled(canRedo);
    clearSelectionAction->setEnabled(!isEmpty());
}

void DocCellList::clearPasteList()
{
    qDeleteAll(pasteList);
    pasteList.clear();
}

// editedCell outlives this call. The flags are reset before the actions are updated, because
// updateActionMenu() reads them.
void DocCellList::clear()
{
    clearPasteList();
    qDeleteAll(*this);
    QList<DocCell *>::clear();
    setFlags(false, false, false);
    updateActionMenu();
}
