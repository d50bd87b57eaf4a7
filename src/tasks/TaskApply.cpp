/*
 * Turns a saved task into the request that selects its records, together with the readable
 * specification shown for it. A row of a task list is first resolved to a task name, and the
 * task's positional fields are then read, their dates converted and the results put into a
 * TaskRequest. The specification is written from the criteria before empty ones become "*", so it
 * names only real limits. The functions keep no state between calls, and the order of the
 * request's texts is fixed.
 */
#include "tasks/TaskApply.h"

#include "fax/core/FaxTaskList.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "tasks/TaskData.h"

#include <QCoreApplication>

namespace {

// Looks the text up under the "TaskSelect" context, so the labels passed to addLine() need their
// translations there.
QString tr(const char *text)
{
    return QCoreApplication::translate("TaskSelect", text);
}

// The longest name of the list that the row is, or begins with followed by
// " - ".
QString longestNameOfRow(const QStringList &names, const QString &row)
{
    const QString text = row.simplified();
    QString best;
    for (const QString &name : names) {
        const QString n = name.simplified();
        if (n.isEmpty() || n.size() <= best.size())
            continue;
        // The separator is part of the test, so "QC" does not match the row "QCs - open". With the
        // names "QC" and "QC - Site", the row "QC - Site - weekly" matches both, and the longer
        // one is kept.
        if (text == n || text.startsWith(n + QLatin1String(" - ")))
            best = name;
    }
    return best;
}

// Fallback for a row that matches no listed name. It cuts at the first hyphen, even one without
// spaces: "Site-A - weekly" gives "Site".
QString beforeHyphen(const QString &row)
{
    return row.section(QLatin1Char('-'), 0, 0).simplified();
}

// A date criterion with "today" as today's date, and its julian day ranges
// (empty when they cannot be converted: the request then has no such limit).
void convertDates(const VXdateTime &dt, QString &text, QString &julian)
{
    // Replaced in the caller's text before the conversion, so the specification and the julian
    // ranges both speak of the same day.
    text.replace(QLatin1String("today"), dt.today(QStringLiteral("YY/MM/DD")));
    julian.clear();
    if (!text.isEmpty() && !dt.isValidRange(text, julian, QStringLiteral("YY/MM/DD")))
        julian.clear();
}

// An empty value adds no line. taskRequestOf() relies on this: a specification still empty at its
// end means that nothing limits the task.
void addLine(QString &spec, const char *label, const QString &value)
{
    if (!value.isEmpty())
        spec += tr(label) + value + QLatin1Char('\n');
}

QString starWhenEmpty(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("*") : text;
}

} // namespace

// Null without a list or a matching name. Unlike the two name functions below, it has no hyphen
// fallback.
TaskData *taskOfRow(const TaskList *list, const QString &row)
{
    if (!list)
        return nullptr;
    const QString name = longestNameOfRow(list->names(), row);
    return name.isEmpty() ? nullptr : list->getTaskData(name);
}

QString taskNameOfRow(const TaskList *list, const QString &row)
{
    const QString name = list ? longestNameOfRow(list->names(), row) : QString();
    return name.isEmpty() ? beforeHyphen(row) : name;
}

QString faxTaskNameOfRow(const FaxTaskList *list, const QString &row)
{
    const QString name = list ? longestNameOfRow(list->names(), row) : QString();
    return name.isEmpty() ? beforeHyphen(row) : name;
}

// Writes the form that longestNameOfRow() takes apart, so the " - " must be the same in both.
QString taskRowText(const QString &name, const QString &description)
{
    return description.isEmpty() ? name : name + QLatin1String(" - ") + description;
}

bool taskListed(int mode, bool admin, bool owns, bool uses)
{
    if (admin || owns)
        return true;
    // Mode 1 leaves out tasks that the user may use but does not own; owners and admins see the
    // task in each mode.
    return mode != 1 && uses;
}

// Reads the task's fields by position, so the task must have at least 33 of them for a request
// that is not a program. With useCriteria the task's own patients give way to criteriaSpec in the
// readable text and to criteriaPids in the request.
TaskRequest taskRequestOf(const Study *study, const TaskData &task, bool useCriteria, const QString &criteriaSpec,
    const QString &criteriaPids)
{
    TaskRequest r;
    const QStringList &f = task.fields;
    const QString letter = f.at(12);
    // Any letter other than q, r or p, an empty one included, selects data records.
    r.kind = letter == QLatin1String("q") ? QStringLiteral("qcs")
        : letter == QLatin1String("r")    ? QStringLiteral("reasons")
        : letter == QLatin1String("p")    ? QStringLiteral("program")
                                          : QStringLiteral("data");
    // A program task needs only its program, so it returns here with texts left unfilled; callers
    // must look at kind before reading them.
    if (r.kind == QLatin1String("program")) {
        r.program = f.at(23);
        r.spec = tr("  by program: ") + r.program + QLatin1Char('\n');
        return r;
    }
    VXdateTime dt;
    // Set before the conversions below, which work with two-digit years.
    if (study)
        dt.setStartYear(study->getStartYear());
    QString sites = f.at(14), pids = f.at(15), visits = f.at(16), plates = f.at(17);
    const QString fields = r.kind == QLatin1String("data") ? QString() : f.at(18);
    const QString levels = f.at(19);
    QString statuses = f.at(13);
    QString creations = task.getCreations(), modifications = task.getModifications();
    const QString pattern = f.at(22), expression = f.at(32);

    QString spec;
    addLine(spec, "   sites=", sites);
    addLine(spec, "   patients=", useCriteria ? criteriaSpec : pids);
    addLine(spec, "   visits=", visits);
    addLine(spec, "   plates=", plates);
    addLine(spec, "   fields=", fields);
    addLine(spec, "   levels=", levels);
    if (!statuses.isEmpty()) {
        const QString labels = r.kind == QLatin1String("qcs") ? qcStatusToLabels(statuses)
            : r.kind == QLatin1String("reasons")              ? rsnStatusToLabels(statuses)
                                                              : recStatusToLabels(statuses);
        addLine(spec, "   status=", labels);
    }
    QString crtJulian, mdfJulian;
    // Converted before the lines are added, so that the specification shows the date in place of
    // "today".
    convertDates(dt, creations, crtJulian);
    convertDates(dt, modifications, mdfJulian);
    addLine(spec, "   creation=", creations);
    addLine(spec, "   modification=", modifications);

    QString resolutions, resJulian, creators, modifiers, resolvers, usage, types, problems, reports, repJulian, query,
        note, reply;
    // The query criteria are read for this kind only. For the others they stay empty but still
    // take their places in texts.
    if (r.kind == QLatin1String("qcs")) {
        resolutions = task.getResolutions();
        creators = task.getQcCrtBy();
        modifiers = task.getQcMdfBy();
        resolvers = task.getQcResBy();
        usage = f.at(25);
        types = f.at(26);
        problems = f.at(27);
        reports = f.at(28);
        query = f.at(29);
        note = f.at(30);
        reply = f.at(31);
        convertDates(dt, resolutions, resJulian);
        convertDates(dt, reports, repJulian);
        addLine(spec, "   resolution=", resolutions);
        addLine(spec, "   creaters=", creators);
        addLine(spec, "   modifiers=", modifiers);
        addLine(spec, "   resolvers=", resolvers);
        addLine(spec, "   usage=", usage.isEmpty() ? QString() : qcUsageToLabels(usage));
        addLine(spec, "   types=", types.isEmpty() ? QString() : qcTypeToLabels(types));
        // Without a study there is no problem map, and the codes are shown as they are.
        addLine(
            spec, "   problems=", problems.isEmpty() || !study ? problems : study->qcProbMap.codesToLabels(problems));
        addLine(spec, "   last reports=", reports);
        addLine(spec, "   query=", query);
        addLine(spec, "   note=", note);
        addLine(spec, "   reply=", reply);
    }
    // Done after the specification lines, which would otherwise show "*" for criteria nobody set.
    // Levels and fields are left empty and get no star.
    sites = starWhenEmpty(sites);
    pids = starWhenEmpty(pids);
    visits = starWhenEmpty(visits);
    plates = starWhenEmpty(plates);
    statuses = starWhenEmpty(statuses);
    addLine(spec, "   pattern=", pattern);
    addLine(spec, "   expression=", expression);
    const QString word = r.kind == QLatin1String("qcs") ? tr("queries")
        : r.kind == QLatin1String("reasons")            ? tr("reasons")
                                                        : tr("data records");
    // A site limit for queries gives "by queries:" and its line below, while a task without limits
    // gives "by queries: all queries".
    if (!spec.isEmpty())
        r.spec = tr("  by %1:\n").arg(word) + spec;
    else
        r.spec = tr("  by %1: all %2").arg(word, word) + QLatin1Char('\n');
    // Placed after the star step, so an empty criteriaPids stays empty and does not turn into "*".
    if (useCriteria)
        pids = criteriaPids;
    // The reader goes by position: 24 entries, with the kind at index 21 and the expression last
    // at 23. Dates go in as julian ranges, not as the text shown in the specification. A value
    // added or moved here shifts all that follow.
    r.texts = QStringList { sites, pids, visits, plates, levels, statuses, fields, crtJulian, mdfJulian, pattern,
        resJulian, creators, modifiers, resolvers, usage, types, problems, repJulian, query, note, reply, r.kind,
        f.at(0), expression };
    return r;
}
