#pragma once

// A runner's record processor and batch handler on the runtime study's plate
// 1 (AGE is record index 7), a record as read with its working copy, and
// the user's query and reason rights as the server gives them.

#include "../editcheck/EcRuntimeFixture.h"

#include "batch/BatchAction.h"
#include "batch/BatchEC.h"
#include "batch/BatchEdit.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "batch/PageData.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "entry/FieldData.h"
#include "login/EdcUserPerm.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/VXdateTime.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace batchqc {

using namespace ectest;

inline const QString now = QStringLiteral("??? 26/05/01 12:00:00");
inline const QString line = QStringLiteral("1|1||254|1|1|1001|12.5|1/2|1|01/02/2016|old|1|a|b|");

// The record processor of a runner on the runtime study's plate 1 (AGE is
// record index 7), a record as read with its working copy, and the user's
// query and reason rights as the server gives them.
struct Ops
{
    RuntimeStudy rs;
    std::unique_ptr<DEdavor> runner;
    BatchEdit *edit = nullptr;
    Record record { LocalLine::ofFile(line) };
    Record copy { LocalLine::ofFile(line) };
    FieldData *age = nullptr;

    explicit Ops(const QString &qcRights = QStringLiteral("1,2,3,4,5"),
        const QString &reasonRights = QStringLiteral("1,2,3,4"), const QByteArray &source = "edit a() { }")
    {
        resetLanguage();
        delete edcec_handler;
        delete batch_handler;
        edcec_handler = nullptr;
        batch_handler = nullptr;
        buildECschema(&rs.study);
        QByteArray program = encode(source);
        compile_edcec(program, nullptr);
        rs.study.editChecks = source;
        rs.study.number = 254;
        delete rs.study.userPerm;
        rs.study.userPerm = new EdcUserPerm(&rs.study, QStringLiteral("jo"));
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER>"
            "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>*</PLATES><DATA>1,2,3,4</DATA><QC>%1</QC><REASON>%2</REASON><GETLEVELS>0-7</GETLEVELS>"
            "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>0-7</WRITELEVELS><OSTTABS>1-31</OSTTABS>"
            "</PERMREC></VESSARO>")
                                .arg(qcRights, reasonRights);
        QString error;
        rs.study.getUserPerm()->loadXml(xml.toUtf8(), false, error, nullptr);
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 5, 1), QTime(12, 0, 0)));
        runner = std::make_unique<DEdavor>(true);
        runner->fromStudy(&rs.study);
        edit = runner->batchEdit();
        if (edit) {
            edit->setSignLevel(1);
            edit->setWorkMode(EDC_WORK_VALIDATE);
            age = edit->getPageDataMap()->getPageData(1)->getFieldDataByNumber(7);
        }
        record.setNewRecPtr(&copy);
    }
    ~Ops() { record.setNewRecPtr(nullptr); }

    QC_record *saved(int problem, int status, int type = 2, int usage = 1)
    {
        auto *q = new QC_record(7);
        q->setKeys(1001, 1, 1);
        q->problem = problem;
        q->status = status;
        q->type = type;
        q->usage = usage;
        q->query = QStringLiteral("Please check");
        q->name = fieldName();
        q->value = QStringLiteral("12.5");
        q->created = QStringLiteral("mo 26/04/01 09:00:00");
        q->modified = QStringLiteral("mo 26/04/02 09:00:00");
        return record.addQC(q);
    }
    QString fieldName() const { return age && age->field ? age->field->getDesc() : QString(); }
    QC_record *working(int problem) const { return copy.getQC2(7, problem); }
};

// The same with the runner's batch handler on the record and a run log
// written to a file the test reads back, as a batch run sets them.
struct Builtins : Ops
{
    QTemporaryDir dir;
    Batch batch { 1 };
    BatchLog log;
    BatchEC *h = nullptr;

    explicit Builtins(
        const QString &qcRights = QStringLiteral("1,2,3,4,5"), const QString &reasonRights = QStringLiteral("1,2,3,4"))
        : Ops(qcRights, reasonRights)
    {
        h = runner->batchHandler();
        if (!h || !age)
            return;
        EDC::setBatchEditMode(true);
        h->setStudy(&rs.study);
        auto *action = new BatchAction;
        action->log = new BatchActionLog;
        action->log->which = 7;
        action->log->when = 1;
        action->log->folder = dir.path();
        action->log->file = dir.filePath(QStringLiteral("run.xml"));
        action->log->shortName = QStringLiteral("run.xml");
        batch.name = QStringLiteral("b");
        batch.setAction(action);
        log.setQcProbMap(&rs.study.qcProbMap);
        log.setBatch(&batch);
        log.setInput(dir.path(), QStringLiteral("run.ctl"));
        log.logStart(254, QStringLiteral("monitor"), QString());
        log.logRecordStart(&record);
        log.logFieldStart(age->field);
        log.logEcStart(EC_PROC_FIELD_EXIT, QStringLiteral("t"));
        h->setBatchLog(&log);
        h->setRecord(&record, edit->getPageDataMap()->getPageData(1), nullptr);
        h->setFieldData(age, EC_PROC_FIELD_EXIT);
        exec_data.callbuf = "t()";
    }
    ~Builtins()
    {
        if (h) {
            h->setBatchLog(nullptr);
            h->setRecord(nullptr, nullptr, nullptr);
        }
        EDC::setBatchEditMode(false);
    }

    // Ends the record as saved whole, and reads the log back.
    QByteArray finish()
    {
        h->setBatchLog(nullptr);
        log.logEcEnd();
        log.logFieldEnd();
        log.logRecordSaved(BatchSavedData | BatchSavedQueries | BatchSavedReasons);
        log.logRecordEnd(QString());
        log.logSummary();
        log.logEnd();
        QFile f(dir.filePath(QStringLiteral("run.xml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace batchqc
