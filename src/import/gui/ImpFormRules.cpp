// The import wizard's save rules: for the rows of one record (one data row,
// or the query rows of plate 511 or reason rows of plate 510 that share one
// patient, visit and plate) and the record read from the server, the "d|",
// "q|" and "r|" lines of one putrecord under the import mode, the import
// options and the user's rights; every refused row logged, listed and
// counted.

#include "import/gui/ImpForm.h"

#include "entry/FieldData.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpFormShared.h"
#include "import/gui/ImpTable.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/EdcRequest.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

using namespace ImpFormShared;

namespace {

// Turns import rows into the body of a save request, or refuses them with a reason. setSaveRun
// must first fix the mode, the options and the server record; getSaveData then picks the data,
// query or reason path by plate and hands back the UTF-8 body, the number of accepted items and
// the task flag. The counters, the log and the reject list grow across calls until
// clearRunCounters resets them. The queries and reasons of the held server record are altered in
// place while lines are built, so it has to be a fresh copy for each record.
const QString kNoImage = QStringLiteral("0000/0000000");
const QString kStar = QStringLiteral("*");
const QString kToday = QStringLiteral("today");
const QString kCrLf = QStringLiteral("\r\n");

// Tells whether a stamp still has to be filled in. The test is contains, not equality, so a stamp
// with "today" among other text counts too.
bool emptyOrToday(const QString &stamp)
{
    return stamp.isEmpty() || stamp.contains(kToday);
}

bool isChoiceType(const FieldData *fd)
{
    return fd->type == EDC_TYPE_CHOICE || fd->type == EDC_TYPE_CHECK || fd->type == EDC_TYPE_COMBO;
}

// Rule 1 of an update: changed as text, unless both sides are the same
// number in a choice, check or number field.
bool valueChanged(FieldData *fd, const QString &m, const QString &s)
{
    if (m == s)
        return false;
    // Without field data, or with one side empty, there is nothing to compare as numbers, so
    // differing text is a change.
    if (!fd || m.isEmpty() || s.isEmpty())
        return true;
    if (!isChoiceType(fd) && !fd->isNumberType())
        return true;
    // Both sides must parse in full. In a number field "07" against "7" gives 7 == 7 and is no
    // change, while in a plain text field the same pair is one. The whole-record comparison in
    // saveDataRow works on text, so such a record is still sent, but the field gets no reason or
    // query line.
    bool okM = false;
    bool okS = false;
    const double a = m.toDouble(&okM);
    const double b = s.toDouble(&okS);
    return !(okM && okS && a == b);
}

// Blank rule: empty, or a choice or check field's null value that is not a
// missing-value code.
bool isBlankValue(FieldData *fd, const QString &m)
{
    if (m.isEmpty())
        return true;
    // A missing-value code counts as a value here, so it goes through the legal check and not the
    // required check.
    return fd && isChoiceType(fd) && !fd->isMissingValue(m) && fd->isNullValue(m);
}

// "today" in a date field becomes the current date in the field's format.
QString todayDate(FieldData *fd)
{
    // The word "today" is handed back as it stands when the field is no date field or its format
    // gives no Qt pattern, so in a text field it stays ordinary text.
    if (!fd || !fd->field || fd->type != EDC_TYPE_DATE)
        return kToday;
    const QString pattern = ImpTable::toQtDateFormat(fd->field->getFormat());
    return pattern.isEmpty() ? kToday : QDate::currentDate().toString(pattern);
}

// Compares two record lines without their last cut parts. With cut 2, "a|b|c|d" and "a|b|x|y" both
// shrink to a, b and are equal. Lines with a different number of parts stay different, unless both
// run empty.
bool sameLeading(const QString &a, const QString &b, int cut)
{
    QStringList pa = a.split(QLatin1Char('|'));
    QStringList pb = b.split(QLatin1Char('|'));
    for (int i = 0; i < cut; ++i) {
        if (!pa.isEmpty())
            pa.removeLast();
        if (!pb.isEmpty())
            pb.removeLast();
    }
    return pa == pb;
}

// Matches the type and usage that newQuery sets. fieldRules resolves or reopens only queries of
// this style, so a change to these two values in newQuery must be made here as well. Null gives
// false, which lets callers pass a failed lookup straight in.
bool isImportStyle(const QC_record *q)
{
    return q && q->type == 2 && q->usage == 1;
}

// Statuses 3 to 5 count as resolved, both ends included. fieldRules itself writes 3 or 5 when it
// resolves a query.
bool isResolvedQuery(const QC_record *q)
{
    return q && q->status >= 3 && q->status <= 5;
}

} // namespace

// Takes ownership of serverRecord and deletes the one held before, so a pointer already held here
// must not be passed in again. Null is allowed and means the server has no such record. Mode 0
// refuses query and reason rows that already exist, mode 1 refuses those that don't, and other
// values accept both.
void ImpForm::setSaveRun(int mode, int options, Record *serverRecord)
{
    impMode = mode;
    impOptions = options;
    delete dbRecord;
    dbRecord = serverRecord;
}

void ImpForm::clearRunCounters()
{
    importCount = unchangedCount = rejectCount = deniedCount = lockFailCount = errorCount = 0;
    importLog.clear();
    rejectRows.clear();
}

// The order of this list is fixed for its readers: imported, unchanged, rejected, denied, lock
// failed, error.
QList<int> ImpForm::runCounters() const
{
    return { importCount, unchangedCount, rejectCount, deniedCount, lockFailCount, errorCount };
}

// Appends one entry with padded columns, the separator coming before the entry. The image column
// is 12 wide, which is just the length of 0000/0000000. The text goes through UTF-8 because
// QString::asprintf reads %s as UTF-8.
void ImpForm::log(long long patient, int visit, int plate, const QString &image, const QString &message)
{
    const QByteArray imageBytes = image.toUtf8();
    const QByteArray messageBytes = message.toUtf8();
    importLog += NL1
        + QString::asprintf(
            "%-19lld|%-5d|%-5d|%-12s|%s", patient, visit, plate, imageBytes.constData(), messageBytes.constData());
}

void ImpForm::addRejectList(int first, int count)
{
    // Covers the rows first to first + count - 1 and skips those already listed, so a row refused
    // twice appears once, while its counter still rises each time.
    for (int r = first; r < first + count; ++r) {
        if (!rejectRows.contains(r))
            rejectRows.append(r);
    }
}

bool ImpForm::getSequence(QString &text)
{
    // The text "0000" means that no usable sequence is at hand. Only then is a new prefix asked
    // from the server and the study asked again; a second "0000" counts as failure.
    text = study->getSequence();
    if (text != QLatin1String("0000"))
        return true;
    if (!edcRequest || !edcRequest->reqSequence())
        return false;
    study->setSeqPrefix(edcRequest->sequence.trimmed());
    text = study->getSequence();
    return text != QLatin1String("0000");
}

bool ImpForm::getSaveData(const QStringList &rows, int &count, QByteArray &body, bool &taskFlag, int firstRow)
{
    // The outputs are reset before any check, so they hold no result of an earlier record when
    // this returns false. The paths below rely on it: they only raise count and set taskFlag.
    count = 0;
    taskFlag = false;
    body.clear();
    if (!study || !impData || rows.isEmpty())
        return false;
    // A server record with the missing status is treated as if there were none, so the rows follow
    // the rules for new records.
    Record *server = dbRecord && !dbRecord->isStatusMissing() ? dbRecord : nullptr;
    // The query and reason paths return true even when every row was refused, with count 0 and an
    // empty body. The caller has to look at count before sending.
    if (curPlate == 511)
        return saveQueryRows(rows, server, count, body, taskFlag, firstRow);
    if (curPlate == 510)
        return saveReasonRows(rows, server, count, body, taskFlag, firstRow);
    return saveDataRow(rows.first(), server, count, body, taskFlag, firstRow);
}

bool ImpForm::saveDataRow(
    const QString &row, Record *server, int &count, QByteArray &body, bool &taskFlag, int firstRow)
{
    Record input(LocalLine::ofFile(row));
    // Data fields run from 7 to n - 4, and the last two hold the created and modified stamps. With
    // n = 12 the data fields are 7 and 8 and the stamps 10 and 11; with n = 10 there is no data
    // field and the loops below don't run.
    const int n = input.count();
    if (n < 10)
        return false;
    const long long pid = input.getPatientID();
    const unsigned visit = input.getVisitNumber();
    const unsigned plate = input.getPlateNumber();
    const int level = input.getLevel();
    const int center = impData->getSiteByPatient(pid).toInt();
    const int studyNumber = int(study->getNumber());
    QString image = input.getField(2);

    // Shared exit for refusals: it logs, lists the row, raises the given counter and returns
    // false. An empty message skips the log only. The image is captured by reference, so an entry
    // shows the ID as it stands at that moment.
    auto refuse = [&](int &counter, const QString &message) {
        if (!message.isEmpty())
            log(pid, int(visit), int(plate), image, message);
        addRejectList(firstRow, 1);
        ++counter;
        return false;
    };

    if (server) {
        // The placeholder image in a row means "the one on the server"; any other ID must match
        // exactly. Created is taken from the server, so an import can't change it.
        if (image == kNoImage)
            image = server->getField(2);
        if (image != server->getField(2))
            return refuse(rejectCount, tr("image ID does not match current value"));
        input.setField(2, image);
        input.setField(unsigned(n - 2), server->getCreated());
    } else {
        if (image != kNoImage)
            return refuse(rejectCount, tr("new record image ID must be 0000/0000000"));
        // Status 7 asks for deletion, and without a server record there is nothing to delete.
        if (input.getStatus() == 7)
            return refuse(rejectCount, QString());
        QString sequence;
        // A failed sequence request refuses the record without a log line.
        if (!getSequence(sequence))
            return refuse(errorCount, QString());
        image = sequence;
        input.setField(2, image);
    }

    // A star asks the server to stamp the time. If created is open, modified is starred with it,
    // whatever the row held; if created is a real stamp, modified is starred only when empty or
    // "today".
    const QString created = input.getField(unsigned(n - 2));
    if (created.isEmpty() || created == kToday) {
        input.setField(unsigned(n - 2), kStar);
        input.setField(unsigned(n - 1), kStar);
    } else {
        const QString modified = input.getField(unsigned(n - 1));
        if (modified.isEmpty() || modified == kToday)
            input.setField(unsigned(n - 1), kStar);
    }
    // This must come before the legal checks and the comparison with the server, which would
    // otherwise see the word "today" and not the date.
    for (int f = 7; f <= n - 4; ++f) {
        if (input.getField(unsigned(f)) == kToday)
            input.setField(unsigned(f), todayDate(impData->getFieldData(f)));
    }

    QString lines;
    const bool task20 = (impOptions & 0x20) != 0;
    const bool task40 = (impOptions & 0x40) != 0;

    if (!server) {
        if (!userPerm || !userPerm->createData(pid, visit, plate, level))
            return refuse(deniedCount, tr("no create data permission at level %1").arg(level));
        taskFlag = task20;
        // The query right is asked for once per record. Lacking it doesn't refuse the record: the
        // problem still counts, only no query line is written.
        const bool mayQuery = userPerm->createQc(pid, visit, plate, level);
        bool problem = false;
        for (int f = 7; f <= n - 4; ++f) {
            FieldData *fd = impData->getFieldData(f);
            const QString m = input.getField(unsigned(f));
            if (!isBlankValue(fd, m)) {
                if (fd && !impData->legalValue(f, fd, m)) {
                    problem = true;
                    if (task40)
                        taskFlag = true;
                    if ((impOptions & 0x08) && mayQuery)
                        lines += newQuery(&input, f, 2, m, level, center);
                }
            } else if (fd && fd->field && (fd->field->isRequired() || fd->field->isEssential())) {
                problem = true;
                if (task40)
                    taskFlag = true;
                if ((impOptions & 0x04) && mayQuery)
                    lines += newQuery(&input, f, 1, QString(), level, center);
            }
        }
        // A final record with an illegal value or an empty required field is stored with status 2.
        // This holds even when the options or rights kept the query from being written.
        if (input.isFinal() && problem)
            input.setField(0u, 2);
        body = (QStringLiteral("d|") + input.getRecordString() + QLatin1Char('|') + kCrLf + lines).toUtf8();
        count = 1;
        return true;
    }

    const int serverLevel = server->getLevel();
    // Compares status, keys and data, fields 0 to n - 4, as plain text and leaves the trailing
    // stamps out. It reads input at the time of the call, so the second call below sees the status
    // after it may have been lowered.
    auto unchanged = [&]() {
        for (int f = 0; f <= n - 4; ++f) {
            if (input.getField(unsigned(f)) != server->getField(unsigned(f)))
                return false;
        }
        return true;
    };
    // A row that asks for deletion passes this test as long as the server's own status is not 7,
    // because field 0 differs.
    if (unchanged())
        return refuse(unchangedCount, tr("import would make no changes to current record"));

    if (input.getStatus() == 7) {
        if (!userPerm || !userPerm->isRecDeletable(server, EDC_WORK_EDIT, serverLevel)
            || !userPerm->createRsn(pid, visit, plate, level))
            return refuse(unchangedCount, tr("no permission to delete record"));
        RSN_record reason(4u);
        reason.setKeys(static_cast<unsigned long long>(pid), plate, visit);
        reason.status = 1;
        reason.level = level;
        reason.text = tr("Record deleted by Ostrella Import");
        reason.created = kStar;
        reason.modified = kStar;
        // Everything but the status is taken from the server, so the deletion line carries the
        // stored values and not those of the import row. The bounds protect the shorter of the two
        // records.
        for (int f = 1; f < n && f < server->count(); ++f)
            input.setField(unsigned(f), server->getField(unsigned(f)));
        body = (QStringLiteral("r|") + reason.getRecordString(server, studyNumber) + kCrLf + QStringLiteral("d|")
            + input.getRecordString() + QLatin1Char('|') + kCrLf)
                   .toUtf8();
        count = 1;
        taskFlag = task20;
        return true;
    }

    // A record at level 1 or higher can't go back to level 0. Moves between higher levels are left
    // to the right checked next.
    if (serverLevel >= 1 && level == 0)
        return refuse(rejectCount, tr("cannot move record level from %1 to %2").arg(serverLevel).arg(level));
    // fieldRules uses userPerm without a null test, so this check must stay ahead of the loop that
    // calls it.
    if (!userPerm || !userPerm->modifyData(pid, visit, plate, serverLevel, level))
        return refuse(deniedCount, tr("no modify data permission from level %1 to %2").arg(serverLevel).arg(level));

    // Starts true, and fieldRules can only turn it false, so one bad field is enough and the order
    // of fields doesn't matter.
    bool allClear = true;
    for (int f = 7; f <= n - 4; ++f)
        lines += fieldRules(&input, server, f, center, allClear, taskFlag);
    if (input.isFinal() && (input.problemCount(true) > 0 || !allClear))
        input.setField(0u, 2);
    // Lowering the status can make the record equal to the server's again. If the server holds
    // status 2 and the row brings the same data as final, an outstanding query sets the row back
    // to 2 and nothing is left to save. No reason or query line is lost, since those arise only
    // from changed fields.
    if (unchanged()) {
        taskFlag = false;
        return refuse(unchangedCount, tr("import would make no changes to current record"));
    }
    if (task20)
        taskFlag = true;
    body = (QStringLiteral("d|") + input.getRecordString() + QLatin1Char('|') + kCrLf + lines).toUtf8();
    count = 1;
    return true;
}

// Builds an open query, status 1, in the import style and returns its finished line. Problem 1
// stands for a missing value and 2 for an illegal one.
QString ImpForm::newQuery(Record *input, int f, int problem, const QString &value, int level, int center)
{
    auto *q = new QC_record(unsigned(f));
    q->setKeys(
        static_cast<unsigned long long>(input->getPatientID()), input->getPlateNumber(), input->getVisitNumber());
    q->status = 1;
    q->level = level;
    q->problem = problem;
    q->type = 2;
    q->usage = 1;
    q->center = center;
    FieldData *fd = impData->getFieldData(f);
    q->name = fd && fd->field ? fd->field->getDesc() : QString();
    q->value = value;
    q->created = kStar;
    q->modified = kStar;
    q->resolved.clear();
    // The query is attached to input so that the all-clear check at the end of fieldRules finds
    // it. Don't delete it here.
    input->addQC(q);
    return QStringLiteral("q|") + q->getRecordString(input, int(study->getNumber()), center) + kCrLf;
}

// Applies the reason and query rules to one field and returns the lines they produce, which may be
// none. Missing rights don't refuse the record here; the line in question is just left out. The
// flags allClear and taskFlag gather results over all fields: the first is only ever cleared, the
// second only ever set.
QString ImpForm::fieldRules(Record *input, Record *server, int f, int center, bool &allClear, bool &taskFlag)
{
    FieldData *fd = impData->getFieldData(f);
    Field *field = fd ? fd->field : nullptr;
    const long long pidLL = input->getPatientID();
    const auto pid = static_cast<unsigned long long>(pidLL);
    const unsigned visit = input->getVisitNumber();
    const unsigned plate = input->getPlateNumber();
    const int level = input->getLevel();
    const int serverLevel = server->getLevel();
    const QString m = input->getField(unsigned(f));
    const QString s = server->getField(unsigned(f));
    const bool changed = valueChanged(fd, m, s);
    const QList<QC_record *> serverQueries = server->getQcList(unsigned(f));
    // The all-clear rule judges the server's queries as the server holds
    // them: a query this import resolves below still held the record back.
    const bool serverOutstanding = std::any_of(
        serverQueries.cbegin(), serverQueries.cend(), [](const QC_record *q) { return q->isOutstanding(); });
    QC_record *missingQ = server->getQC2(unsigned(f), 1);
    QC_record *illegalQ = server->getQC2(unsigned(f), 2);
    RSN_record *serverReason = server->getRSN(unsigned(f), false);
    QString lines;

    // Rule 2: the reason of a changed field.
    if (changed && (serverReason || (impOptions & 0x10))) {
        // Either of the two approval rights is enough.
        auto approvable = [&](int recLevel) {
            return userPerm->approveRsn(pid, visit, plate, recLevel, level)
                || userPerm->ecApproveRsn(pid, visit, plate, recLevel, level);
        };
        bool right = false;
        int status = 3;
        if (serverReason) {
            right = userPerm->modifyRsn(pid, visit, plate, serverLevel, level);
            // An existing reason gets status 3 with option 0x10 alone. With 0x90, or without 0x10,
            // it gets 1 if the user may approve and 3 if not.
            if ((impOptions & 0x10) && !(impOptions & 0x80))
                status = 3;
            else
                status = approvable(serverLevel) ? 1 : 3;
        } else {
            right = userPerm->createRsn(pid, visit, plate, level);
            // A new reason gets status 1 only with option 0x80 and an approval right, here asked
            // from level 0 because there is no earlier reason.
            status = (impOptions & 0x80) && approvable(0) ? 1 : 3;
        }
        if (right) {
            auto *r = new RSN_record(unsigned(f));
            r->setKeys(pid, plate, visit);
            r->status = status;
            r->level = level;
            r->text = VX_IMP_AUTO_RSN;
            r->created = kStar;
            r->modified = kStar;
            input->addRSN(r);
            lines += QStringLiteral("r|") + r->getRecordString(input, int(study->getNumber())) + kCrLf;
        }
    }

    // Rule 3: the query right.
    const bool queryRight = serverQueries.isEmpty() ? userPerm->createQc(pid, visit, plate, level)
                                                    : userPerm->modifyQc(pid, visit, plate, serverLevel, level);
    const bool required = field && (field->isRequired() || field->isEssential());
    const bool hasRange = field && !field->decodeLegalRange().isEmpty();
    // In a study without multiple queries, one query of any kind on the field blocks a new one.
    const bool mayAdd = serverQueries.isEmpty() || study->multipleQC;

    auto resolve = [&](QC_record *q) {
        // Modified is stamped only if the level or the value really changes. The resolved stamp is
        // set in either case.
        if (!(q->level == level && q->value == m)) {
            q->level = level;
            q->value = m;
            q->modified = kStar;
        }
        // A value listed as a missing code resolves with status 3, any other value with 5.
        q->status = study->missingMap.map.contains(m) ? 3 : 5;
        q->resolved = kStar;
        // A changed query line carries the patient's site, resolved or not.
        lines += QStringLiteral("q|") + q->getRecordString(server, int(study->getNumber()), center) + kCrLf;
    };
    // Turns a resolved query back into an open one as if newly raised: the reply and the resolved
    // stamp go, and created is stamped anew. The query object belongs to the server record and is
    // changed in place.
    auto reopen = [&](QC_record *q) {
        q->status = 1;
        q->level = level;
        q->value = m;
        q->reply.clear();
        q->created = kStar;
        q->modified = kStar;
        q->resolved.clear();
        lines += QStringLiteral("q|") + q->getRecordString(server, int(study->getNumber()), center) + kCrLf;
        allClear = false;
    };
    auto reopenable = [](QC_record *q) { return isImportStyle(q) && isResolvedQuery(q); };

    if (!isBlankValue(fd, m)) {
        // A field without field data can't be checked and counts as legal.
        const bool legal = !fd || impData->legalValue(f, fd, m);
        if (legal) {
            if (changed && queryRight) {
                // The illegal-value query is resolved only when the field has a legal range that
                // the new value could have met. Queries with status 0 are left alone.
                if (isImportStyle(illegalQ) && illegalQ->status != 0 && (impOptions & 0x02) && hasRange)
                    resolve(illegalQ);
                if (isImportStyle(missingQ) && missingQ->status != 0 && (impOptions & 0x01))
                    resolve(missingQ);
            }
        } else {
            if (queryRight && changed) {
                if ((impOptions & 0x04) && reopenable(missingQ))
                    reopen(missingQ);
                if ((impOptions & 0x08) && reopenable(illegalQ))
                    reopen(illegalQ);
                if ((impOptions & 0x08) && !illegalQ && mayAdd) {
                    lines += newQuery(input, f, 2, m, level, center);
                    allClear = false;
                }
            }
            // The task flag depends neither on the query right nor on a change, so an illegal
            // value that was already on the server sets it too.
            if (impOptions & 0x40)
                taskFlag = true;
        }
    } else {
        if (queryRight && changed) {
            if ((impOptions & 0x08) && hasRange && reopenable(illegalQ))
                reopen(illegalQ);
            if ((impOptions & 0x04) && reopenable(missingQ))
                reopen(missingQ);
            // An empty field gets a new query only if it is required or essential. Reopening above
            // doesn't ask for that.
            if ((impOptions & 0x04) && !missingQ && mayAdd && required) {
                lines += newQuery(input, f, 1, QString(), level, center);
                allClear = false;
            }
        }
        if (required && (impOptions & 0x40))
            taskFlag = true;
    }

    // Rule 9: the all-clear flag.
    if (serverOutstanding)
        allClear = false;
    for (QC_record *q : input->getQcList(unsigned(f))) {
        if (q->isOutstanding())
            allClear = false;
    }
    // A reason on input takes the place of the server's. If the server's has status 2 and the rule
    // above wrote a new one with status 3, the field no longer holds the record back.
    RSN_record *reason = input->getRSN(unsigned(f), true);
    if (!reason)
        reason = serverReason;
    if (reason && reason->status == 2)
        allClear = false;
    return lines;
}

bool ImpForm::saveQueryRows(
    const QStringList &rows, Record *server, int &count, QByteArray &body, bool &taskFlag, int firstRow)
{
    const int studyNumber = int(study->getNumber());
    QString lines;
    // Each row is judged alone: a refused one is logged and skipped, and the others still go into
    // the body. Row numbers count on from firstRow.
    for (int i = 0; i < rows.size(); ++i) {
        QC_record q(rows.at(i));
        const int row = firstRow + i;
        const int field = q.field;
        const int center = impData->getSiteByPatient(q.pid).toInt();
        auto refuse = [&](int &counter, const QString &message) {
            log(q.pid, int(q.visit), int(q.plate), QString(), message);
            addRejectList(row, 1);
            ++counter;
        };
        // The match is by field and problem together, while others counts the queries of any
        // problem on that field. The two differ when the field only has a query of another kind.
        QC_record *e = server ? server->getQC2(unsigned(field), q.problem) : nullptr;
        const int others = server ? int(server->getQcList(unsigned(field)).size()) : 0;
        const int serverLevel = server ? server->getLevel() : 0;
        const auto pid = static_cast<unsigned long long>(q.pid);

        if (q.status == 7) {
            if (!e) {
                refuse(rejectCount, tr("QC on field %1: QC does not exist").arg(field));
            } else if (userPerm && userPerm->deleteQc(pid, q.visit, q.plate, serverLevel, serverLevel)) {
                // The deletion line is made from the server's query with its status set to 7, so
                // the other values in the row don't matter.
                e->status = 7;
                lines += QStringLiteral("q|") + e->getRecordString(server, studyNumber, e->center) + kCrLf;
                ++count;
                if (impOptions & 0x20)
                    taskFlag = true;
            } else {
                refuse(deniedCount, tr("no delete QC permission at level %1 on field %2").arg(serverLevel).arg(field));
            }
            continue;
        }

        // Created comes from the server's query, so an existing query normally takes the first
        // branch of the stamp rules below.
        if (e)
            q.created = e->created;
        // The reply: "user today text" is stamped by the server; the text
        // after "today" is kept as it was written.
        const QString replyStamp = q.getQcReplyUser();
        static const QRegularExpression todayReply(
            QStringLiteral("^\\s*\\S+\\s+today(?:\\s+(.*))?$"), QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch today = todayReply.match(q.reply);
        // "user1 today see note" becomes "* see note", while "user1 today" has no text and clears
        // the reply. The pattern lets the dot match line breaks, so a text of several lines is
        // kept whole.
        if (today.hasMatch()) {
            const QString text = today.captured(1);
            q.reply = text.isEmpty() ? QString() : kStar + QLatin1Char(' ') + text;
        } else if (!replyStamp.isEmpty() && !replyStamp.at(0).isDigit() && q.getQcReply(true).isEmpty()) {
            q.reply.clear();
        }
        const bool resolved = isResolvedQuery(&q);
        // With a real created stamp, only open stamps are starred, and resolved is kept only for
        // statuses 3 to 5. If the status equals that of the server's query, its resolved stamp
        // stays, so an edit doesn't move the time of resolution.
        if (!q.created.isEmpty() && !q.created.contains(kToday)) {
            if (emptyOrToday(q.modified))
                q.modified = kStar;
            if (resolved)
                q.resolved = emptyOrToday(q.resolved) ? kStar : q.resolved;
            else
                q.resolved.clear();
            if (e && e->status == q.status)
                q.resolved = e->resolved;
        } else {
            q.created = kStar;
            q.modified = kStar;
            q.resolved = resolved ? kStar : QString();
        }

        if (e) {
            if (impMode == 0) {
                refuse(rejectCount, tr("QC on field %1: QC already exists").arg(field));
                continue;
            }
            if (!userPerm || !userPerm->modifyQc(pid, q.visit, q.plate, serverLevel, q.level)) {
                refuse(deniedCount,
                    tr("no modify QC permission from level %1 to %2 on field %3")
                        .arg(serverLevel)
                        .arg(q.level)
                        .arg(field));
                continue;
            }
            // The last four parts of both lines are left out of the comparison, and the use is
            // compared on its own. Each line is built with its own center.
            if (q.getUse() == e->getUse()
                && sameLeading(q.getRecordString(server, studyNumber, center),
                    e->getRecordString(server, studyNumber, e->center), 4)) {
                refuse(unchangedCount, tr("QC: import would make no changes to current QC on field %1").arg(field));
                // The continue after each refusal matters: refuse only records the row and doesn't
                // leave the loop, so without it the row would still be sent.
                continue;
            }
        } else if (others == 0 || study->multipleQC) {
            if (impMode == 1) {
                refuse(rejectCount, tr("QC on field %1: QC does not exist").arg(field));
                continue;
            }
            if (!userPerm || !userPerm->createQc(pid, q.visit, q.plate, q.level)) {
                refuse(deniedCount, tr("no create QC permission at level %1 on field %2").arg(q.level).arg(field));
                continue;
            }
        } else {
            refuse(rejectCount, tr("QC on field %1: QC already exists").arg(field));
            continue;
        }
        lines += QStringLiteral("q|") + q.getRecordString(server, studyNumber, center) + kCrLf;
        ++count;
        const int code = q.getProblemCode();
        // Option 0x20 sets the task flag for every accepted row, 0x40 only for an outstanding
        // query with problem code 1 or 2.
        if ((impOptions & 0x20) || ((impOptions & 0x40) && q.isOutstanding() && (code == 1 || code == 2)))
            taskFlag = true;
    }
    body = lines.toUtf8();
    return true;
}

// Follows the same course as saveQueryRows, but a reason is found by its field alone, so there is
// no case for several on one field.
bool ImpForm::saveReasonRows(
    const QStringList &rows, Record *server, int &count, QByteArray &body, bool &taskFlag, int firstRow)
{
    const int studyNumber = int(study->getNumber());
    QString lines;
    for (int i = 0; i < rows.size(); ++i) {
        RSN_record r(rows.at(i));
        const int row = firstRow + i;
        const int field = r.field;
        auto refuse = [&](int &counter, const QString &message) {
            log(r.pid, int(r.visit), int(r.plate), QString(), message);
            addRejectList(row, 1);
            ++counter;
        };
        RSN_record *e = server ? server->getRSN(unsigned(field), false) : nullptr;
        const int serverLevel = server ? server->getLevel() : 0;
        const auto pid = static_cast<unsigned long long>(r.pid);

        // Status 4 is the deletion mark for reasons, where queries use 7. Again the server's copy
        // is sent and not the row's.
        if (r.status == 4) {
            if (!e) {
                refuse(rejectCount, tr("Reason on field %1: Reason does not exist").arg(field));
            } else if (userPerm && userPerm->deleteRsn(pid, r.visit, r.plate, serverLevel, serverLevel)) {
                e->status = 4;
                lines += QStringLiteral("r|") + e->getRecordString(server, studyNumber) + kCrLf;
                ++count;
                if (impOptions & 0x20)
                    taskFlag = true;
            } else {
                refuse(
                    deniedCount, tr("no delete Reason permission at level %1 on field %2").arg(serverLevel).arg(field));
            }
            continue;
        }

        if (e)
            r.created = e->created;
        if (!r.created.isEmpty() && !r.created.contains(kToday)) {
            if (emptyOrToday(r.modified))
                r.modified = kStar;
        } else {
            r.created = kStar;
            r.modified = kStar;
        }

        if (e) {
            if (impMode == 0) {
                refuse(rejectCount, tr("Reason on field %1: Reason already exists").arg(field));
                continue;
            }
            if (!userPerm || !userPerm->modifyRsn(pid, r.visit, r.plate, serverLevel, r.level)) {
                refuse(deniedCount,
                    tr("no modify Reason permission from level %1 to %2 on field %3")
                        .arg(serverLevel)
                        .arg(r.level)
                        .arg(field));
                continue;
            }
            // Here only the last two parts are left out of the comparison.
            if (sameLeading(r.getRecordString(server, studyNumber), e->getRecordString(server, studyNumber), 2)) {
                refuse(unchangedCount,
                    tr("Reason: import would make no changes to current Reason on field %1").arg(field));
                continue;
            }
        } else {
            if (impMode == 1) {
                refuse(rejectCount, tr("Reason on field %1: Reason does not exist").arg(field));
                continue;
            }
            if (!userPerm || !userPerm->createRsn(pid, r.visit, r.plate, r.level)) {
                refuse(deniedCount, tr("no create Reason permission at level %1 on field %2").arg(r.level).arg(field));
                continue;
            }
        }
        lines += QStringLiteral("r|") + r.getRecordString(server, studyNumber) + kCrLf;
        ++count;
        // With option 0x40, reasons of status 0, 2 or 3 set the task flag; status 1 doesn't.
        if ((impOptions & 0x20) || ((impOptions & 0x40) && (r.status == 0 || r.status == 2 || r.status == 3)))
            taskFlag = true;
    }
    body = lines.toUtf8();
    return true;
}
