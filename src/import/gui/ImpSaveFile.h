#pragma once

#include "ui_ImpSaveFile.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class OutputFile;
class ImpTable;
class VXeditMenu;

// Writes the rows of the import review grid that qualify for import (or
// only the listed ones, the rows the server rejected) to a local delimited
// text file, as the grid shows them, with the "today" stamps filled in.
class ImpSaveFile : public QDialog, public Ui::ImpSaveFile
{
    Q_OBJECT
public:
    explicit ImpSaveFile(QWidget *parent = nullptr);
    ~ImpSaveFile() override;

    void setDataTable(
        ImpTable *table, int plate, const QString &stamp, const QString &previewFile, const QString &info);
    void setSaveRows(QList<int> *rows, bool listedOnly);
    void setButtonLabel(const QString &ok, const QString &cancel);

    // Writes the grid's rows to the named file; false, with nothing left
    // half-said, when the file could not be written whole.
    bool writeRows(OutputFile &file);

public slots:
    int exec() override;
    void slotEnableOk();
    void slotFileChanged();
    void slotFile();
    void slotCancel();
    void slotCustomContextMenuRequested();
    void slotOk();

private:
    void showError(const QString &title, const QString &text);
    QString rowValue(int row, int col, const QString &sep) const;

    QPointer<ImpTable> table;
    VXeditMenu *editMenu = nullptr;
    QString previewFile;
    bool askOverwrite = true;
    int plate = 0;
    QString stamp;
    QList<int> *saveRows = nullptr;
    bool listedOnly = false;
};
