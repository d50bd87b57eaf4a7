#pragma once

#include "widgets/VXtreeWidget.h"

#include <QStringList>

class BatchActionLog;
class BatchFile;
class BatchFileList;

// An item of the log tree: a control file at the top, a run log below it.
// It only points into the tree's list of files.
class BatchTreeItem : public VXtreeWidgetItem
{
public:
    BatchTreeItem() = default;
    explicit BatchTreeItem(QTreeWidget *parent)
        : VXtreeWidgetItem(parent)
    { }
    explicit BatchTreeItem(QTreeWidgetItem *parent)
        : VXtreeWidgetItem(parent)
    { }

    BatchActionLog *getBatchLog() const { return batchLog; }
    void setBatchLog(BatchActionLog *log) { batchLog = log; }
    BatchFile *getBatchFile() const { return batchFile; }
    void setBatchFile(BatchFile *file) { batchFile = file; }

private:
    BatchActionLog *batchLog = nullptr;
    BatchFile *batchFile = nullptr;
};

// The run logs of the Batch Logs panel, local and from the study server,
// grouped by the control file that made them. At most one log is open: it
// holds its text and HTML while it is, and the page is told of each change.
class BatchTree : public VXtreeWidget
{
    Q_OBJECT
public:
    explicit BatchTree(QWidget *parent = nullptr);
    ~BatchTree() override;

    void setStudy(int number) { studyNumber = number; }
    int addBatchFileList(const QStringList &paths, QString &errors);
    int addServerLogList(const QStringList &lines);
    void openLog(bool notify);
    void closeLog(bool notify);
    void refreshLog(BatchActionLog *log);
    BatchTreeItem *findItem(BatchActionLog *log) const;
    void openItem(BatchTreeItem *item) { slotAboutToChange(item); }
    void rebuildTree();
    void clear();

    bool eventFilter(QObject *watched, QEvent *event) override;

    int studyNumber = 0;
    BatchFileList *fileList = nullptr;
    BatchTreeItem *openLogItem = nullptr;

signals:
    void BatchLogSelected(BatchActionLog *log);

public slots:
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotAboutToExpand(QTreeWidgetItem *item);
    void slotAboutToCollapse(QTreeWidgetItem *item);
    void slotReturnPressed(QTreeWidgetItem *item);

private:
    // Adds one log made by the caller, replacing a listed one of another
    // run; false (and the log deleted) when the same run is listed already.
    bool addLog(BatchActionLog *log, const QString &openCtl, const QString &openLog, BatchActionLog *&reopen);
    void finishAdding(BatchActionLog *reopen);
    void dropOpenLog();
    static QString logToolTip(const BatchActionLog *log);
};
