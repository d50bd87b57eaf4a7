#pragma once

#include "ui_BatchSelect.h"

#include <QDialog>
#include <QStringList>

class QTableWidgetItem;

// Where to open from: a file on this computer, or rows of the study
// server's list of control files or run logs. A row's columns are the
// "|"-separated fields of one server line. The dialog opens nothing itself;
// its signals say what the user chose.
class BatchSelect : public QDialog, public Ui::BatchSelect
{
    Q_OBJECT
public:
    BatchSelect(QWidget *parent, bool multiSelect);

    void setHeader(const QStringList &labels);
    void setLabels(const QString &localText, const QString &serverText);
    void addValue(const QString &line, bool resize);
    void addValueList(const QStringList &lines);
    void clear();
    int count() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    const bool multiSelect;

signals:
    void ReloadSvrBatchList();
    void OpenServerFile(const QString &value);
    void OpenServerFiles(const QStringList &values);
    void OpenLocalFile();

public slots:
    void slotItemDoubleClicked(QTableWidgetItem *item);
    void slotReloadSvrBatchList();
    void slotEnableOption();
    void slotSelectFile();
    void slotClose();
    void slotApply();

private:
    QString rowValue(int row) const;
    void fitList();
};
