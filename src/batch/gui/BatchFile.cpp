#include "batch/gui/BatchFile.h"

#include "batch/BatchAction.h"

BatchFile::BatchFile(const QString &name, const QString &shortName)
    : ctlName(name)
    , ctlShortName(shortName)
{ }

BatchFile::~BatchFile()
{
    clear();
}

void BatchFile::addLog(BatchActionLog *log)
{
    // A run at the same time as a listed one goes before it.
    int at = 0;
    while (at < logs.size() && logs.at(at)->runDateTime.compare(log->runDateTime) < 0)
        ++at;
    logs.insert(at, log);
}

BatchActionLog *BatchFile::findLog(const QString &logFileName) const
{
    for (BatchActionLog *log : logs) {
        if (log->getLogFileName() == logFileName)
            return log;
    }
    return nullptr;
}

void BatchFile::removeLog(const QString &logFileName)
{
    for (int i = 0; i < logs.size(); ++i) {
        if (logs.at(i)->getLogFileName() == logFileName) {
            delete logs.takeAt(i);
            return;
        }
    }
}

void BatchFile::clear()
{
    qDeleteAll(logs);
    logs.clear();
}

BatchFileList::~BatchFileList()
{
    clear();
}

BatchFile *BatchFileList::findFile(const QString &ctlName) const
{
    for (BatchFile *file : files) {
        if (file->ctlName == ctlName)
            return file;
    }
    return nullptr;
}

void BatchFileList::addFile(BatchFile *file)
{
    int at = 0;
    while (at < files.size() && files.at(at)->ctlName.compare(file->ctlName) < 0)
        ++at;
    files.insert(at, file);
}

void BatchFileList::clear()
{
    qDeleteAll(files);
    files.clear();
}
