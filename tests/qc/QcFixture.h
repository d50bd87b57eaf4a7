#pragma once

// A study with the signed-in user's rights on every page, a pinned server
// clock, and queries made in a few words, for the query tests.

#include "login/EdcUserPerm.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "net/DB.h"

#include <QDateTime>

namespace qcfixture {

// The stamp that the pinned clock gives new queries of the signed-in "jo"
// on a study with its connection (one without reads "???" for the user).
inline QString now()
{
    return QStringLiteral("jo 26/05/01 12:00:00");
}

// detail: the right to see a query's detailed status (tab right 26);
// writeLevels: the levels the user writes (and so signs off) at.
inline void grant(Study &study, bool detail, const QString &qcRights = QStringLiteral("1,2,3,4,5"),
    const QString &writeLevels = QStringLiteral("0-7"))
{
    // On a study with a connection "jo" is the signed-in user and the study
    // makes the permission set anew; one without is given a set of its own.
    if (DB *db = study.getDB()) {
        db->userName = QStringLiteral("jo");
        study.setNumberName(254, study.getName());
    } else {
        study.number = 254;
        delete study.userPerm;
        study.userPerm = new EdcUserPerm(&study, QStringLiteral("jo"));
    }
    const QString xml = QStringLiteral(
        "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID>"
        "<NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>*</PLATES>"
        "<DATA>1,2,3,4</DATA><QC>%1</QC><REASON>1,2,3,4</REASON><GETLEVELS>0-7</GETLEVELS>"
        "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>%3</WRITELEVELS><OSTTABS>%2</OSTTABS></PERMREC></VESSARO>")
                            .arg(qcRights, detail ? QStringLiteral("1-31") : QStringLiteral("1-25"), writeLevels);
    QString error;
    study.getUserPerm()->loadXml(xml.toUtf8(), false, error, nullptr);
    VXdateTime::setClockForTests(QDateTime(QDate(2026, 5, 1), QTime(12, 0, 0)));
}

// A page of plate 1, visit 2, patient 1001 with three user fields (record
// positions 7 to 9).
inline Record *page(int status = 1, int level = 1)
{
    return new Record(
        LocalLine::ofFile(QStringLiteral("%1|%2|0000/0000000|254|1|2|1001|12|x|y|0|c|m|").arg(status).arg(level)));
}

inline QC_record *query(unsigned int field, int problem, int status, int level = 1)
{
    auto *q = new QC_record(field);
    q->setKeys(1001, 1, 2);
    q->problem = problem;
    q->status = status;
    q->level = level;
    q->usage = 1;
    q->type = 2;
    q->query = QStringLiteral("Please check");
    q->created = QStringLiteral("mo 26/04/01 09:00:00");
    q->modified = QStringLiteral("mo 26/04/02 09:00:00");
    return q;
}

// A stored query of field 7 ("Weight", value 5) added to the record.
inline QC_record *savedQuery(Record *record, int code, int status = 1)
{
    QC_record *q = query(7, code, status);
    q->name = QStringLiteral("Weight");
    q->value = QStringLiteral("5");
    record->addQC(q);
    return q;
}

// A query of field 7 in the working copy that a change resolved by the
// method (2: a reason), holding the status it had before.
inline QC_record *resolvedQuery(Record *work, int code, int method)
{
    QC_record *q = query(7, code, 0);
    q->resolveMethod = method;
    q->savedStatus = 1;
    q->resolved = QStringLiteral("mo 26/04/03 09:00:00");
    work->addQC(q);
    return q;
}

// A stored reason of field 7 with the text, added to the record.
inline RSN_record *reason(Record *r, const QString &text)
{
    auto *rsn = new RSN_record(7);
    rsn->setKeys(1001, 1, 2);
    rsn->status = 1;
    rsn->setText(text);
    rsn->created = QStringLiteral("mo 26/04/01 09:00:00");
    rsn->modified = QStringLiteral("mo 26/04/02 09:00:00");
    r->addRSN(rsn);
    return rsn;
}

} // namespace qcfixture
