#pragma once

#include "ui_BatchSave.h"

#include <QDialog>
#include <QString>

// Where a batch control file (or a batch log) is to go: a path with its
// folder on this computer, or a bare file name on the study server. The
// dialog checks the choice and hands it on by a signal; the page saves.
class BatchSave : public QDialog, public Ui::BatchSave
{
    Q_OBJECT
public:
    BatchSave(QWidget *parent, bool newFile);
    ~BatchSave() override;

    void setFilter(const QString &filter);
    void setServerFile(const QString &name);
    void setLocalFile(const QString &path);

signals:
    void SaveLocalFile(const QString &path);
    void SaveServerFile(const QString &name);
    void NewFile(const QString &name, bool local = true);

public slots:
    void slotOK();
    void slotCancel();
    void slotOpenFile();
    void slotEnableOptions();

private:
    void refuse(const QString &message);

    const bool newFile;
    QString fileFilter;
};
