#pragma once

#include "ui_ListSave.h"

#include <QDialog>
#include <QString>

class ModTable;
class VXeditMenu;
class VXtableView;

// Writes what the List tab's table shows to a delimited text file: the
// listing of one plate, or the module listing. The user picks the file, the
// delimiter, the code written for lost pages and whether a line of column
// names comes first; these choices are kept between uses.
class ListSave : public QDialog, public Ui::ListSave
{
    Q_OBJECT
public:
    explicit ListSave(QWidget *parent);

    void setDataTable(VXtableView *table) { recordTable = table; }
    void setModuleTable(ModTable *table) { moduleTable = table; }

    // The file's text for the current choices, as slotOk() writes it.
    QString listingText() const;

public slots:
    void slotOk();
    void slotFile();
    void slotCancel();
    void slotEnableOk();
    void slotEnableLost();
    void slotFileChanged();
    void slotEnableDelimiter();
    void slotCustomContextMenuRequested();
    int saveExec(bool moduleMode);
    int saveExec();

private:
    QString protect(const QString &value) const;
    QString plateText() const;
    QString moduleText() const;

    ModTable *moduleTable = nullptr;
    VXtableView *recordTable = nullptr;
    VXeditMenu *fileMenu = nullptr;
    bool askReplace = true;
    bool moduleMode = false;
};
