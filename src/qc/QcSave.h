#pragma once

#include "entry/EdcWork.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class Record;
class Study;

// Which of a record's queries travel with a page save, at which level and
// with which stamps, as the "q|" lines appended to the record's own lines.
// The page views own one and reuse it for every save.
class QcSave : public QObject
{
    Q_OBJECT

public:
    QcSave();
    ~QcSave() override;

    void setStudy(Study *study);
    // The record as last read from the server; its working copy is taken
    // from it now.
    void setRecord(Record *record);
    void setModeLevel(EDC_Work mode, int level);
    // The lines, each ended by "\r\n"; empty without study, record or
    // working copy. Brings the levels and stamps of the record's queries up
    // to date for the save.
    QByteArray toSave();
    void dump();

    // The site number written into every line; below 0 each query's own.
    int center = 0;

private:
    QPointer<Study> study;
    Record *record = nullptr;
    Record *newRecord = nullptr;
    EDC_Work workMode = EDC_WORK_VIEW;
    int level = 1;
};
