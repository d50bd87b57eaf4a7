#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;

// One recorded cell of the page grid: its value when recorded (what Paste
// writes), the value the record last put into the grid, and the value the
// next Undo or Redo puts back.
class DocCell
{
public:
    DocCell(int r, int c, const QString &text)
        : row(r)
        , column(c)
        , copied(text)
        , applied(text)
        , alternate(text)
    { }

    int row;
    int column;
    QString copied;
    QString applied;
    QString alternate;
};

// The page grid's editing memory: the cell range (cells of one column in
// consecutive rows, the list itself), the cells the last range cut or paste
// wrote, the single-cell edit record, and the seven edit actions. Undo is
// one step deep; the clipboard is the grid's own.
class DocCellList : public QObject, public QList<DocCell *>
{
    Q_OBJECT
public:
    DocCellList();
    ~DocCellList() override;

    DocCell *getSelectCell(int row, int column) const;
    DocCell *getPasteCell(int row, int column) const;
    DocCell *addSelectCell(int row, int column, const QString &text);
    DocCell *addPasteCell(int row, int column, const QString &text);
    DocCell *editCell(int row, int column, const QString &text);
    void setCurrentCell(int row, int column);
    void updateActionMenu();
    void clearPasteList();
    void clear();
    void setFlags(bool paste, bool undo, bool redo)
    {
        canPaste = paste;
        canUndo = undo;
        canRedo = redo;
    }

    QList<DocCell *> pasteList;
    DocCell *editedCell = nullptr;
    int activeRow = -1;
    int activeColumn = -1;
    bool canPaste = false;
    bool canUndo = false;
    bool canRedo = false;

    QAction *cutAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QAction *selectAllAction = nullptr;
    QAction *clearSelectionAction = nullptr;
};
