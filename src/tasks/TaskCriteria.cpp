/*
 * Turns what the task definition controls hold into normalised criteria texts, then checks them,
 * writes them into a task's numbered fields or compares them with a saved task. Small readers each
 * take one criterion from the controls, with "*" standing for no restriction; on saving, that "*"
 * becomes an empty field. verify() runs the readers, parses their texts into ranges and collects
 * error lines, and some of its later checks need ranges parsed earlier. writeTask() runs the
 * readers again on the controls, so nothing verify() changed in its output reaches the task. No
 * state is kept between calls.
 */
#include "tasks/TaskCriteria.h"

#include "model/Plate.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "model/WireText.h"
#include "tasks/TaskData.h"

#include <QCoreApplication>

namespace {

// Messages are looked up under the fixed context "TaskDefine"; under another name the existing
// translations would not be found and the source text would show.
QString tr(const char *text)
{
    return QCoreApplication::translate("TaskDefine", text);
}

const QLatin1String all("*");

// Blanks are collapsed before the test, so "   " counts as empty and gives "*", while " 1,  2 "
// gives "1, 2".
QString orAll(const QString &text)
{
    const QString s = text.simplified();
    return s.isEmpty() ? QString(all) : s;
}

// The reverse of orAll() for a saved field: "*" is kept as an empty text, which orAll() turns into
// "*" again when it is read back.
QString stored(const QString &criterion)
{
    return criterion == all ? QString() : criterion;
}

bool isQueriesOrReasons(const TaskControls &c)
{
    return c.useType == QLatin1String("qcs") || c.useType == QLatin1String("reasons");
}

// The four types begin with different letters (d, q, r, p), so one letter is enough in field 12. A
// new type must not share a first letter; isChanged() tests for "q".
QString typeLetter(const QString &useType)
{
    return useType.left(1);
}

// Whether the list shares a value with the range text.
template <typename List> bool meets(const List &list, const QString &range)
{
    // A range text that does not parse counts as no overlap, so the result is false and no error
    // is raised by the caller.
    List other;
    unsigned pos = 0;
    return other.updateList(range, pos) && list.isIntersecting(&other);
}

} // namespace

namespace TaskCriteria {

QString siteList(const TaskControls &c)
{
    return orAll(c.sites);
}

// While the patients come from criteria this is empty, not "*", and the patients typed in the
// control are ignored.
QString patientList(const TaskControls &c)
{
    return c.useCriteriaPids ? QString() : orAll(c.patients);
}

QString visitList(const TaskControls &c)
{
    return orAll(c.visits);
}

QString plateList(const TaskControls &c)
{
    return orAll(c.plates);
}

// Only queries and reasons are narrowed by field. For the other types a text left in the control
// is ignored and the answer is "*".
QString fieldList(const TaskControls &c)
{
    return isQueriesOrReasons(c) ? orAll(c.fields) : QString(all);
}

QString levelList(const TaskControls &c)
{
    return orAll(c.levels);
}

QString statusList(const TaskControls &c)
{
    // For queries the status text comes ready made from the controls, and the four check boxes
    // play no part.
    if (c.useType == QLatin1String("qcs"))
        return orAll(c.qcStatus);
    // Reasons have no lost status: all three of theirs checked is all.
    const bool reasons = c.useType == QLatin1String("reasons");
    QStringList codes;
    if (!reasons && c.lostChk)
        codes << QStringLiteral("0");
    if (c.finalChk)
        codes << QStringLiteral("1");
    if (c.incompChk)
        codes << QStringLiteral("2");
    if (c.pendingChk)
        codes << QStringLiteral("3");
    const QString text = codes.join(QLatin1Char(','));
    // The codes are added in ascending order, so a full set can be recognised by comparing one
    // text. For data, final and incomplete give "1,2" and all four give "*"; "1,2,3" is "*" for
    // reasons only, since for data it still leaves out the lost records.
    return text == QLatin1String(reasons ? "1,2,3" : "0,1,2,3") ? QString(all) : text;
}

QString createList(const TaskControls &c)
{
    return orAll(c.creations);
}

QString modifyList(const TaskControls &c)
{
    return orAll(c.modifications);
}

QString resolveList(const TaskControls &c)
{
    return orAll(c.resolutions);
}

// Makes the pattern match anywhere in a text: "ab" and "ab*" both become "*ab*". Blanks inside it
// are kept, and a lone "*" restricts nothing and so becomes empty.
QString pattern(const TaskControls &c)
{
    QString p = c.pattern.trimmed();
    if (p.isEmpty())
        return p;
    if (!p.startsWith(QLatin1Char('*')))
        p.prepend(QLatin1Char('*'));
    if (!p.endsWith(QLatin1Char('*')))
        p.append(QLatin1Char('*'));
    return p == QLatin1String("*") ? QString() : p;
}

// Gives the expression only when all three conditions hold. Otherwise a text still in the control
// is neither checked by verify() nor saved by writeTask().
QString expression(const TaskControls &c)
{
    if (c.exprPlate > 0 && c.useType == QLatin1String("data") && c.expressionEnabled)
        return c.expression.trimmed();
    return QString();
}

QString program(const TaskControls &c)
{
    return c.program.trimmed();
}

// The cut comes before the escaping, so no escape sequence is split; the stored text may therefore
// be longer than 8000 characters.
QString storedInstructions(const QString &plain)
{
    // Stored as every text of a line is, so that a typed backslash and "n"
    // reads back as typed and a line break as a line break.
    return WireText::escape(leftCharacters(plain, 8000));
}

// "3 - Checked" gives 3. A text without " - " is read as a whole, and one that is no number gives
// 0.
int levelNumber(const QString &levelText)
{
    return levelText.section(QLatin1String(" - "), 0, 0).trimmed().toInt();
}

int maxFieldNum(const Study *study, const Q_UINT32RangeList &plateRange)
{
    // The starting value is also the result when no plate lies in the range, which keeps the field
    // limits that verify() derives from it in a sensible order.
    int best = 10;
    if (!study)
        return best;
    for (Plate *plate : study->plates) {
        if (!plateRange.isInRange(plate->getNumber()))
            continue;
        const int n = plate->recordFieldCount();
        best = qMax(best, n);
    }
    return best;
}

// "7" gives 7 if the study has plate 7. Lists and ranges such as "1,2" or "5~7" are no whole
// number and give 0, as does a number without a plate.
int singlePlate(const Study *study, const QString &pages)
{
    if (!study)
        return 0;
    bool ok = false;
    const uint n = pages.trimmed().toUInt(&ok);
    return ok && study->getPlate(n) ? int(n) : 0;
}

bool verify(const Study *study, const TaskControls &c, const QString &criteriaSpec,
    const ExpressionCheck &checkExpression, TaskCriteriaCheck &out)
{
    // Resetting first keeps errors, focus and ranges of an earlier check out of this one.
    out = TaskCriteriaCheck();
    out.use = c.useType;
    out.sites = siteList(c);
    // With criteria this is a readable text, not a patient list, which is why the patient parsing
    // below is skipped then.
    out.patients = c.useCriteriaPids ? criteriaSpec : patientList(c);
    out.plates = plateList(c);
    out.visits = visitList(c);
    out.fields = fieldList(c);
    out.levels = levelList(c);
    out.statuses = statusList(c);
    out.creations = createList(c);
    out.modifications = modifyList(c);
    out.resolutions = resolveList(c);
    out.pattern = pattern(c);
    out.expression = expression(c);

    VXdateTime dt;
    if (study)
        dt.setStartYear(study->getStartYear());
    // The word "today" is replaced in the output only. The controls keep it, so a saved task still
    // says "today" and follows the calendar.
    const QString today = dt.today(QStringLiteral("YY/MM/DD"));
    out.creations.replace(QLatin1String("today"), today);
    out.modifications.replace(QLatin1String("today"), today);
    out.resolutions.replace(QLatin1String("today"), today);

    // Messages pile up so that the user sees every problem at once, while the focus stays on the
    // control of the first one.
    auto fail = [&out](const QString &message, const char *control) {
        out.errors += message;
        if (out.focus.isEmpty() && control)
            out.focus = QLatin1String(control);
    };
    unsigned pos = 0;
    // Sites and patients are parsed into the same idRange, so only one of them may narrow the
    // selection.
    if (out.sites != all && out.patients != all)
        fail(tr("<br>- specify at most one of 'Site' or 'Patient ID'"), "sidVal");
    if (out.sites == all && !c.useCriteriaPids && !out.idRange.updateList(out.patients, pos))
        fail(tr("<br>- invalid patient specified"), "pidVal");
    // The bounds are tested by overlap with the forbidden numbers, so one bad entry is enough:
    // "5,30000" is refused because 30000 lies in the span from 21461 up. The later bounds checks
    // work alike and exempt "*".
    if (out.sites != all) {
        if (!out.idRange.updateList(out.sites, pos))
            fail(tr("<br>- invalid site specified"), "sidVal");
        else if (meets(out.idRange, QStringLiteral("21461~%1").arg((1ULL << 48) - 1)))
            fail(tr("<br>- site is out of range; valid range is %1").arg(QStringLiteral("0~21460")), "sidVal");
    }
    // This must come before the field check, which takes its upper limit from the plates in
    // plateRange.
    if (!out.plateRange.updateList(out.plates, pos))
        fail(tr("<br>- invalid page specified"), "pltVal");
    else if (out.plates != all && meets(out.plateRange, QStringLiteral("0,%1~%2").arg(502).arg(2147483647)))
        fail(tr("<br>- page is out of range; valid range is %1").arg(QStringLiteral("1~501")), "pltVal");
    // An expression needs exactly one plate of the study, and 501 is refused although it is a
    // valid page. If no check function was passed, the expression is accepted unevaluated.
    if (c.useType == QLatin1String("data") && !out.expression.isEmpty()) {
        const int plate = singlePlate(study, c.plates);
        if (plate > 0 && plate != 501) {
            QString error;
            if (checkExpression && !checkExpression(plate, out.expression, error))
                fail(tr("<br>- Expression: ") + error, "expVal");
        } else {
            fail(tr("<br>- invalid expression for plate %1").arg(c.plates.simplified()), "expVal");
        }
    }
    if (isQueriesOrReasons(c)) {
        if (!out.fieldRange.updateList(out.fields, pos)) {
            fail(tr("<br>- invalid field specified"), "fldVal");
        } else if (out.fields != all) {
            // With m = 10 the forbidden numbers are 0~1 and 9 upwards, leaving 2~8; with m = 40,
            // 2~38 is valid.
            const int m = maxFieldNum(study, out.plateRange);
            if (meets(out.fieldRange, QStringLiteral("0~1,%1~%2").arg(m - 1).arg(2147483647)))
                fail(tr("<br>- field is out of range; valid range is %1~%2").arg(2).arg(m - 2), "fldVal");
        }
    }
    // Cleared only now because the checks above compare with "*". Callers get an empty text for
    // all fields, while the other criteria keep their "*".
    if (out.fields == all)
        out.fields.clear();
    if (!out.visitRange.updateList(out.visits, pos))
        fail(tr("<br>- invalid assessment specified"), "vstVal");
    else if (out.visits != all && meets(out.visitRange, QStringLiteral("%1~%2").arg(65536).arg(2147483647)))
        fail(tr("<br>- assessment is out of range; valid range is %1").arg(QStringLiteral("0~65535")), "vstVal");
    if (!out.levelRange.updateList(out.levels, pos))
        fail(tr("<br>- invalid level specified"), "lvlVal");
    else if (out.levels != all && meets(out.levelRange, QStringLiteral("%1~%2").arg(8).arg(2147483647)))
        fail(tr("<br>- level is out of range; valid range is %1~%2").arg(0).arg(7), "lvlVal");
    // One form serves all three date criteria and matches the one "today" was written in. For "*"
    // no date range is worked out.
    const QString form = QStringLiteral("YY/MM/DD");
    if (out.creations != all && !dt.isValidRange(out.creations, out.creationDates, form))
        fail(tr("<br>- invalid creation specified"), "crtVal");
    if (out.modifications != all && !dt.isValidRange(out.modifications, out.modificationDates, form))
        fail(tr("<br>- invalid modification specified"), "mdfVal");
    if (out.resolutions != all && !dt.isValidRange(out.resolutions, out.resolutionDates, form))
        fail(tr("<br>- invalid resolution specified"), "resVal");
    return out.errors.isEmpty();
}

// The task must hold all 33 fields, as both TaskData constructors ensure. Fields 7 and 8 keep
// their values. Field 0 is also the key in TaskList, and writing a new name here does not move a
// task already held under the old one.
void writeTask(TaskData &task, const TaskControls &c)
{
    QStringList &f = task.fields;
    f[0] = c.name.simplified();
    f[1] = c.description.simplified();
    f[2] = storedInstructions(c.instructions);
    f[3] = c.userRoles.simplified();
    f[4] = c.userLogins.simplified();
    f[5] = c.ownerRoles.simplified();
    f[6] = c.ownerLogins.simplified();
    task.setMode(c.modeIndex);
    task.setSignOff(levelNumber(c.levelText));
    f[11] = c.doEc ? QStringLiteral("1") : QStringLiteral("0");
    f[12] = typeLetter(c.useType);
    f[13] = stored(statusList(c));
    f[14] = stored(siteList(c));
    f[15] = stored(patientList(c));
    f[16] = stored(visitList(c));
    f[17] = stored(plateList(c));
    f[18] = stored(fieldList(c));
    f[19] = stored(levelList(c));
    // Dates and users share one field. With "*" for the dates and "user1" as creator, field 20
    // becomes "=user1".
    task.setCreations(stored(createList(c)), c.creators.simplified());
    task.setModifications(stored(modifyList(c)), c.modifiers.simplified());
    task.setResolutions(stored(resolveList(c)), c.resolvers.simplified());
    f[22] = pattern(c);
    f[23] = program(c);
    f[25] = c.qcUsage;
    f[26] = c.qcType;
    f[27] = c.qcProblem;
    f[28] = c.qcReport;
    f[29] = c.qcQuery;
    f[30] = c.qcNote;
    f[31] = c.qcReply;
    f[32] = expression(c);
    // Criteria no longer in use are dropped, and patientList() is empty while they are, so a task
    // never stores both.
    task.criteria = c.useCriteriaPids ? c.criteria : QString();
}

bool isChanged(const TaskData *task, const TaskControls &c, bool tasksLocked, const QString &newTaskName)
{
    const QString name = c.name.simplified();
    if (!tasksLocked || name.isEmpty() || name == newTaskName)
        return false;
    if (c.useType == QLatin1String("program") && program(c).isEmpty())
        return false;
    // A new task has nothing to compare with; having passed the tests above is enough.
    if (!task)
        return true;
    const QStringList &f = task->fields;
    // The status is compared in its stored form, where "*" is an empty field.
    const QString status = statusList(c);
    const bool differs = name != f.at(0) || c.description.simplified() != f.at(1)
        || storedInstructions(c.instructions) != f.at(2) || c.userRoles.simplified() != f.at(3)
        || c.userLogins.simplified() != f.at(4) || c.ownerRoles.simplified() != f.at(5)
        || c.ownerLogins.simplified() != f.at(6) || c.modeIndex != f.at(9).toInt()
        || levelNumber(c.levelText) != f.at(10).toInt() || c.doEc != (f.at(11).toInt() > 0)
        || typeLetter(c.useType) != f.at(12) || (status == all ? QString() : status) != f.at(13)
        || c.sites.simplified() != f.at(14) || (c.useCriteriaPids ? QString() : c.patients.simplified()) != f.at(15)
        || (c.useCriteriaPids ? c.criteria : QString()) != task->criteria || c.visits.simplified() != f.at(16)
        || c.plates.simplified() != f.at(17) || c.fields.simplified() != f.at(18) || c.levels.simplified() != f.at(19)
        || c.creations.simplified() != task->getCreations() || c.modifications.simplified() != task->getModifications()
        || expression(c) != f.at(32) || pattern(c) != f.at(22) || program(c) != f.at(23);
    if (differs)
        return true;
    // The type letters are equal once this point is reached, so the saved one also speaks for the
    // controls. The details below count for queries only.
    if (f.at(12) != QLatin1String("q"))
        return false;
    return c.qcUsage != f.at(25) || c.qcType != f.at(26) || c.qcProblem != f.at(27) || c.qcReport != f.at(28)
        || c.qcQuery != f.at(29) || c.qcNote != f.at(30) || c.qcReply != f.at(31)
        || c.resolutions.simplified() != task->getResolutions() || c.creators.simplified() != task->getQcCrtBy()
        || c.modifiers.simplified() != task->getQcMdfBy() || c.resolvers.simplified() != task->getQcResBy();
}

} // namespace TaskCriteria
