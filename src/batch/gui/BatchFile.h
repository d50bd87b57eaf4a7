#pragma once

#include <QList>
#include <QString>

class BatchActionLog;

// One control file of the log tree with its run logs, oldest run first.
// It owns its logs.
class BatchFile
{
public:
    BatchFile(const QString &ctlName, const QString &ctlShortName);
    BatchFile(const BatchFile &) = delete;
    BatchFile &operator=(const BatchFile &) = delete;
    ~BatchFile();

    void addLog(BatchActionLog *log);
    BatchActionLog *findLog(const QString &logFileName) const;
    void removeLog(const QString &logFileName);
    void clear();

    QList<BatchActionLog *> logs;
    QString ctlName;
    QString ctlShortName;
};

// Every control file of the log tree, in order of their names. It owns them.
class BatchFileList
{
public:
    BatchFileList() = default;
    BatchFileList(const BatchFileList &) = delete;
    BatchFileList &operator=(const BatchFileList &) = delete;
    ~BatchFileList();

    BatchFile *findFile(const QString &ctlName) const;
    void addFile(BatchFile *file);
    void clear();

    QList<BatchFile *> files;
};
