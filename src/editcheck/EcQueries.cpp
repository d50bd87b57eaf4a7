/*
 * Turns query and reason records into the texts and numbers edit checks work with, and checks the
 * codes they supply. Readers choose a query from a record and format it as a line; a query of
 * status 7 or a reason of status 4 is answered as if there were none. Status 0 is reported as
 * another number, which leaves 0 free to mean no item. The missing-page functions share one test
 * of the problem code and build the "q|" bodies for new and deleted queries. No state is kept
 * between calls.
 */
#include "editcheck/EcQueries.h"

#include "editcheck/EcInterp.h"
#include "entry/EdcWork.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>

namespace EcQueries {

QByteArray fitted(const QByteArray &text)
{
    if (text.size() <= 16383)
        return text;
    // Step back over the continuation bytes of the character the cut
    // would split, so the character is left out whole.
    int n = 16383;
    // With a two-byte character at offsets 16382 and 16383, n steps from 16383 to 16382, the lead
    // byte, and the result is 16382 bytes long.
    while (n > 0 && (static_cast<unsigned char>(text.at(n)) & 0xC0) == 0x80)
        --n;
    return text.left(n);
}

QString callText()
{
    return QString::fromStdString(exec_data.callbuf);
}

int takeLine(const QString &line, QByteArray &out)
{
    // The result tells whether there was a line, and out is emptied otherwise so no earlier text
    // lingers in it.
    if (line.isEmpty()) {
        out.clear();
        return 0;
    }
    out = fitted(line);
    return 1;
}

bool isMissingPageProblem(int problem)
{
    return problem >= 21 && problem <= 23;
}

QC_record *pickQuery(const Study *study, Record *record, int field, bool missingPageOnly, int problem)
{
    if (!study || !record || record->count() == 0)
        return nullptr;
    // A field without any problem codes ends here, even when the caller names a problem.
    const QList<int> codes = study->qcProbMap.sortCodeList(record->qcMap.getProbList(field));
    if (codes.isEmpty())
        return nullptr;
    Record *newer = record->getNewRecPtr();
    // The newer copy of the record is asked first; the given record answers only when that copy
    // has no such query.
    auto pick = [&](int code) -> QC_record * {
        if (newer && newer != record)
            if (QC_record *q = newer->getQC2(unsigned(field), code))
                return q;
        return record->getQC2(unsigned(field), code);
    };
    // The problem argument plays no part in this branch, and the last missing-page code in sorted
    // order decides.
    if (missingPageOnly) {
        QC_record *found = nullptr;
        for (int code : codes)
            if (isMissingPageProblem(code))
                found = pick(code);
        return found;
    }
    // Without a problem number, the first code in the study's sort order is taken.
    return pick(problem > 0 ? problem : codes.first());
}

QString attrValues(const Study *study, Record *record, int field, int index, Record *keysFrom)
{
    if (!study || !record || record->count() == 0)
        return QString();
    // Keyed by problem, so of two queries with the same problem the later one in the list is kept.
    QMap<int, QString> lines;
    for (QC_record *q : record->qcMap.getQcList(field, true))
        lines.insert(q->getProblemID(), q->getRecordString(keysFrom, int(study->getNumber()), 0));
    QList<int> codes = lines.keys();
    if (codes.size() > 1)
        codes = study->qcProbMap.sortCodeList(codes);
    QString out;
    for (int i = 0; i < codes.size(); ++i) {
        QStringList parts = lines.value(codes.at(i)).split(QLatin1Char('|'));
        if (index < 0 || index >= parts.size())
            continue;
        // Only the first part, the status, is renumbered, as queryAnswer does. For index 0, two
        // queries of status 0 and 1 give "6|1".
        if (parts.first() == QLatin1String("0"))
            parts.first() = QStringLiteral("6");
        out += parts.at(index);
        if (i + 1 < codes.size())
            out += QLatin1Char('|');
    }
    return out;
}

QByteArray queryLine(const QC_record *q, Record *record, Record *keysFrom)
{
    if (!q || q->status == 7)
        return QByteArray("");
    return fitted(q->getRecordString(keysFrom, record->getField(3).toInt(), 0));
}

QByteArray reasonLine(const RSN_record *r, Record *record)
{
    if (!r || r->status == 4)
        return QByteArray("");
    return fitted(r->getRecordString(record, record->getField(3).toInt()));
}

int newItemLevel(const Record *record, int workMode, int signLevel)
{
    // A new item on a pending record starts at level 0 in edit mode; every other case takes the
    // signing level.
    return record && record->isPending() && workMode == EDC_WORK_EDIT ? 0 : signLevel;
}

int writeLevel(const Record *record, int workMode, int signLevel)
{
    return workMode == EDC_WORK_EDIT && record ? record->getLevel() : signLevel;
}

// Returns an empty string when the code is acceptable and the message otherwise; number is set
// either way. Positions without a case are not checked.
QString badCode(const Study *study, int position, const QString &value, int keptProblem, CodeText form,
    const char *context, int &number)
{
    bool ok = true;
    // Outside the strict form, text that is no number becomes 0 and is judged as 0: "abc" passes
    // as a status but is refused as a refax code.
    number = form == CodeText::Strict ? value.trimmed().toInt(&ok) : value.toInt();
    const char *text = nullptr;
    switch (position) {
    case 0:
        if (!ok || number < 0 || number > 7)
            text = "Invalid status code '%1' specified in edit check: %2";
        break;
    // A problem code the study does not define still passes when it equals the kept one; a
    // negative keptProblem switches that exception off.
    case 14:
        if (!ok || (!study->qcProbMap.isDefined(number) && !(keptProblem >= 0 && number == keptProblem)))
            text = "Invalid problem code '%1' specified in edit check: %2";
        break;
    case 15:
        if (!ok || (number != 1 && number != 2))
            text = "Invalid refax code '%1' specified in edit check: %2";
        break;
    case 21:
        if (!ok || (number != 1 && number != 2))
            text = "Invalid usage code '%1' specified in edit check: %2";
        break;
    default:
        break;
    }
    if (!text)
        return QString();
    const QString message = QCoreApplication::translate(context, text);
    // The strict form fills both places in one call, so a "%2" inside the user's value is not
    // taken for a placeholder. A plain number cannot contain one.
    return form == CodeText::Strict ? message.arg(value, callText()) : message.arg(number).arg(callText());
}

int queryAnswer(const QC_record *q)
{
    if (!q || q->status == 7)
        return 0;
    return q->status == 0 ? 6 : q->status;
}

bool hasMissingPageQuery(Record *record)
{
    for (QC_record *q : record->getQcList(6))
        if (isMissingPageProblem(q->getProblemID()) && q->status != 7)
            return true;
    return false;
}

int missingPageCode(const QByteArray &line)
{
    // The line is parsed into a temporary record just to read its problem code; 0 means it is not
    // a missing-page query.
    const int code = QC_record(QString::fromUtf8(line)).getProblemID();
    return isMissingPageProblem(code) ? code : 0;
}

int reasonAnswer(int status, int code)
{
    if (status == 0 || status == 3)
        return 3;
    return status == 4 ? 0 : code;
}

QByteArray newMissingPageBody(const Study *study, quint64 id, unsigned visit, unsigned plate, int level, int usage,
    int type, const QString &query, const QString &note, int site)
{
    QC_record q(6);
    q.setKeys(id, plate, visit);
    q.status = 1;
    q.level = level;
    // This code lies within the range isMissingPageProblem accepts, so the other missing-page
    // functions recognise the new query.
    q.problem = 23;
    q.usage = usage;
    q.type = type;
    q.setQuery(query);
    q.setNote(note);
    q.created = study->getQueryTimestamp();
    q.modified = q.created;
    return "q|" + q.getRecordString(nullptr, int(study->getNumber()), site).toUtf8() + "\r\n";
}

QByteArray deletedMissingPageBody(QC_record &q, const Study *study, int site)
{
    // The caller's record itself is changed, so queryLine and queryAnswer treat it as absent from
    // here on.
    q.status = 7;
    return "q|" + q.getRecordString(nullptr, int(study->getNumber()), site).toUtf8() + "\r\n";
}

} // namespace EcQueries
