// The task set's builders: selection by data fields, by retrieval file, by
// edit-check program and by batch keys, the reply dispatcher and the error
// slot.

#include "tasks/EdcTask.h"

#include "expr/ExprEval.h"
#include "fax/core/FaxTaskList.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTaskFlags.h"
#include "tasks/TaskData.h"
#include "tasks/TaskPlateLists.h"
#include "tasks/TaskWindows.h"
#include "util/TextFunctions.h"
#include "views/core/ViewDataList.h"

#include <QBuffer>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringConverter>
#include <QTextDocument>
#include <QTextStream>

namespace {

// While the task set's dialogs run the wait cursor is taken away and put
// back afterwards.
class CursorPause
{
public:
    CursorPause()
    {
        const QCursor *c = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            ? QGuiApplication::overrideCursor()
            : nullptr;
        waiting = c && c->shape() == Qt::WaitCursor;
        if (waiting)
            QGuiApplication::restoreOverrideCursor();
    }
    ~CursorPause() { resume(); }
    void resume()
    {
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        waiting = false;
    }

private:
    bool waiting = false;
};

bool beginsWithDigit(const QString &s)
{
    return !s.isEmpty() && s.at(0).isDigit();
}

// The keys of a "taskbyfields" reply line, when the line is usable.
struct ReplyKeys
{
    long long pid = 0;
    int visit = 0;
    int plate = 0;
};

// The keys of a row the one page reader gave (PageReply::readSearchRows),
// when they name a page of a plate and site of the study.
bool replyKeys(const Study *study, const QStringList &row, ReplyKeys &k)
{
    if (row.size() < 3)
        return false;
    const QString id = row.at(0).trimmed();
    const QString visit = row.at(1).trimmed();
    const QString plate = row.at(2).trimmed();
    if (!beginsWithDigit(id) || !beginsWithDigit(visit) || !beginsWithDigit(plate))
        return false;
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    k.pid = id.toLongLong(&ok1);
    k.visit = visit.toInt(&ok2);
    k.plate = plate.toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || !study || !study->getPlate(unsigned(k.plate)))
        return false;
    return study->centers.getCenter(study->centers.FindCenter((unsigned long long)k.pid)) != nullptr;
}

// Each row of a "taskbyfields" reply of the search's type that the one page
// reader gives: a row that does not fit, or names a field the user may not
// see, is none for a user kept from the page's blinded fields.
template <class Take> void forEachRow(const Study *study, const QByteArray &reply, const QString &type, Take take)
{
    PageReply rows(QByteArrayView(reply), study);
    rows.readSearchRows(type);
    PageReply::Line line;
    while (rows.next(line))
        take(line.row);
}

QString countText(int n)
{
    return EdcTask::tr("<b>%1</b> records match the search criteria.").arg(n);
}

} // namespace

// ---- waiting and shared steps -------------------------------------------------

bool EdcTask::connectedDB() const
{
    const DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

int EdcTask::waitRequest(quint16)
{
    return eventLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
}

int EdcTask::waitSearch(const QByteArray &body, const QString &rowKind)
{
    const quint16 id = study->getDB()->getRecordsByFields(this, body);
    searchKinds.insert(id, rowKind);
    const int status = waitRequest(id);
    // A search the wait gave up on is read by no kind once it comes.
    searchKinds.remove(id);
    return status;
}

void EdcTask::switchSites()
{
    taskSites = taskSites == &sitesA ? &sitesB : &sitesA;
}

TaskSite *EdcTask::workSite(std::unique_ptr<TaskSite> &site)
{
    if (!site)
        site = std::make_unique<TaskSite>(study, EDC_SELECT_DRF, 0);
    return site.get();
}

QString EdcTask::buildTitle(QString &instructions, QString &description) const
{
    QString text = QLatin1String("<b>") + taskName.toHtmlEscaped() + QLatin1String("</b>");
    instructions.clear();
    description.clear();
    if (const TaskData *task = taskName.isEmpty() ? nullptr : taskData->getTaskData(taskName)) {
        description = task->fields.at(1);
        if (!description.isEmpty())
            text += QLatin1String(" - ") + description.toHtmlEscaped();
        instructions = task->instructions();
    }
    return text;
}

void EdcTask::takeTaskInstructions(const QString &description, QString instructions)
{
    hasInstructions = !instructions.isEmpty();
    const bool html = isHtmlText(instructions);
    if (hasInstructions && !html)
        instructions = tr("Task: ") + taskName + QLatin1String(" - ") + description + QLatin1String("\n\n")
            + instructions + tr("\n\nEnd: ") + QDateTime::currentDateTime().toString(Qt::TextDate);
    title = tr(" - Task: ") + taskName;
    instructionTitle = QLatin1String("Ostrella") + title;
    instructionText = instructions;
    windows->setInstructions(instructionTitle, instructionText, html);
}

void EdcTask::finishSpec()
{
    if (mergeMode) {
        newListSpec += newListSpec.isEmpty() ? QStringLiteral("  ") : QStringLiteral(" +");
        newListSpec += taskSpec;
    } else {
        listSpec = taskSpec;
        taskStamp = newTaskStamp;
    }
}

void EdcTask::resetBuild()
{
    clearBuildState();
    buildErrors.clear();
    setTaskStamp();
    exprListData = nullptr;
    exprPending = false;
}

// ---- selection by data fields -------------------------------------------------

QByteArray EdcTask::taskByFieldsBody(const QStringList &v)
{
    // v: the first 22 texts of requestTaskByIDs, in its order.
    const QString type = v.value(21);
    const bool qcs = type == QLatin1String("qcs");
    struct Key
    {
        const char *word;
        int arg;
        bool write;
    };
    const Key keys[] = { { "centers ", 0, true }, { "pids ", 1, true }, { "visits ", 2, true }, { "plates ", 3, true },
        { "statuses ", 5, true }, { "validations ", 4, true }, { "fields ", 6, type != QLatin1String("data") },
        { "creations ", 7, true }, { "modifications ", 8, true }, { "pattern ", 9, true }, { "resolutions ", 10, qcs },
        { "creator ", 11, qcs }, { "modifier ", 12, qcs }, { "resolver ", 13, qcs }, { "qcusage ", 14, qcs },
        { "qctype ", 15, qcs }, { "qcproblem ", 16, qcs }, { "qclastreport ", 17, qcs }, { "qcquerytext ", 18, qcs },
        { "qcnotetext ", 19, qcs }, { "qcreplytext ", 20, qcs } };
    QByteArray body;
    for (const Key &k : keys) {
        const QString value = v.value(k.arg);
        if (k.write && !value.isEmpty() && value != QLatin1String("*"))
            body += QByteArray(k.word) + value.toUtf8() + "\r\n";
    }
    body += "type " + type.toUtf8() + "\r\n";
    return body;
}

bool EdcTask::requestTaskByIDs(const QString &sites, const QString &pids, const QString &visits, const QString &plates,
    const QString &levels, const QString &statuses, const QString &fields, const QString &creations,
    const QString &modifications, const QString &pattern, const QString &resolutions, const QString &creators,
    const QString &modifiers, const QString &resolvers, const QString &qcUsage, const QString &qcTypes,
    const QString &qcProblems, const QString &lastReports, const QString &queryText, const QString &noteText,
    const QString &replyText, const QString &type, const QString &task, const QString &expression)
{
    DB *db = study ? study->getDB() : nullptr;
    const QString oldListSpec = listSpec;
    const QString oldTaskName = taskName;
    resetBuild();
    taskName = task;

    if (type == QLatin1String("data") && !expression.isEmpty()) {
        bool ok = false;
        const int plate = plates.toInt(&ok);
        if (!ok || plate == 501 || !study || !study->getPlate(unsigned(plate))) {
            requestErrorText = tr("Error: expression defined with invalid plate ") + plates;
            slotRequestError(requestErrorText);
            return false;
        }
        ListData *list = plateLists->getListData(plate);
        exprListData = list;
        plateLists->bindExpression(list, exprEval);
        if (!exprEval->checkSyntax(expression)) {
            requestErrorText = tr("Error in expression: ") + exprEval->errorText;
            exprListData = nullptr;
            slotRequestError(requestErrorText);
            return false;
        }
        exprPending = true;
    }
    if (!db || !db->connected) {
        exprPending = false;
        if (exprListData)
            plateLists->clear(exprListData);
        exprListData = nullptr;
        return false;
    }
    const QByteArray body = taskByFieldsBody({ sites, pids, visits, plates, levels, statuses, fields, creations,
        modifications, pattern, resolutions, creators, modifiers, resolvers, qcUsage, qcTypes, qcProblems, lastReports,
        queryText, noteText, replyText, type });
    const int status = waitSearch(body, type);
    if (status != 200) {
        listSpec = oldListSpec;
        if (taskName.isEmpty() && !oldTaskName.isEmpty())
            taskName = oldTaskName;
    }
    exprPending = false;
    if (exprListData)
        plateLists->clear(exprListData);
    exprListData = nullptr;
    return status == 200 || status == 404;
}

void EdcTask::showNoRecords(const QString &titleText, const QString &instructions, bool fromFields)
{
    if (!taskName.isEmpty()) {
        windows->taskMessage(titleText, instructions, countText(0));
        return;
    }
    if (fromFields)
        windows->showMessage(
            selectMode == EDC_SELECT_STATUS ? tr("Ostrella - Database Status") : tr("Ostrella - Select by Data Fields"),
            tr("No records match the search criteria."), 0, 20, false);
    else
        windows->showMessage(QString(), tr("No records match the search criteria."), 0, 20, true);
}

void EdcTask::buildTaskByIDs(const QByteArray &reply, const QString &rowKind)
{
    CursorPause cursor;
    QString instructions;
    QString description;
    const QString titleText = buildTitle(instructions, description);

    // The count offered is the count of usable lines, not of line feeds.
    recordCount = 0;
    forEachRow(study, reply, rowKind, [this](const QStringList &row) {
        ReplyKeys k;
        recordCount += replyKeys(study, row, k) ? 1 : 0;
    });
    if (recordCount > 0 && exprPending && exprListData)
        recordCount = evaluateExpression(reply, rowKind);

    if (recordCount == 0) {
        showNoRecords(titleText, instructions, true);
        buildOk = false;
        return;
    }
    bool accepted = false;
    if (!taskName.isEmpty()) {
        accepted = windows->taskMessage(titleText, instructions, countText(recordCount));
    } else {
        const QString question
            = mergeMode ? tr("Merge with %1 previous selected records?").arg(currentTaskCount()) : QString();
        accepted = windows->ask(
            selectMode == EDC_SELECT_STATUS ? tr("Ostrella - Database Status") : tr("Ostrella - Select by Data Fields"),
            countText(recordCount), question, mergeMode ? tr("&Yes") : tr("&OK"),
            mergeMode ? tr("&No") : tr("&Cancel"));
    }
    if (!accepted) {
        buildOk = false;
        return;
    }
    cursor.resume();
    if (taskName.isEmpty())
        title = selectMode == EDC_SELECT_STATUS ? tr(" - Task By Database Status") : tr(" - Task By Data Fields");
    else
        takeTaskInstructions(description, instructions);

    if (exprPending && exprListData) {
        buildTaskByExpression();
    } else {
        fillTaskByIDs(reply, rowKind);
    }
    buildOk = true;
    finishSpec();
}

void EdcTask::prepareFill()
{
    if (!taskName.isEmpty()) {
        clearSites(*taskSites);
    } else if (!mergeMode) {
        switchSites();
        clearSites(*taskSites);
        mergeMode = true;
    }
}

void EdcTask::fillTaskByIDs(const QByteArray &reply, const QString &rowKind)
{
    prepareFill();
    recordCount = 0;
    forEachRow(study, reply, rowKind, [this](const QStringList &row) {
        ReplyKeys k;
        if (!replyKeys(study, row, k))
            return;
        const int site = int(study->centers.FindCenter((unsigned long long)k.pid));
        newTaskSite(site)->newTaskPatient(k.pid)->newTaskPlate(k.visit, k.plate, QString(), -1, -1);
        ++recordCount;
    });
}

int EdcTask::evaluateExpression(const QByteArray &reply, const QString &rowKind)
{
    if (!plateLists->requestRecords(exprListData) || plateLists->numRows(exprListData) == 0)
        return 0;
    int n = 0;
    forEachRow(study, reply, rowKind, [this, &n](const QStringList &f) {
        if (f.size() < 3)
            return;
        const QString id = f.at(0).trimmed();
        const QString visit = f.at(1).trimmed();
        const QString plate = f.at(2).trimmed();
        if (!beginsWithDigit(id) || !beginsWithDigit(visit) || !beginsWithDigit(plate)
            || plate.toInt() != plateLists->getPlateNumber(exprListData))
            return;
        Record *r = plateLists->findRecord(exprListData, id.toLongLong(), visit.toInt());
        if (r && exprEval->isRecMatch(r)) {
            r->match = true;
            ++n;
        }
    });
    return n;
}

void EdcTask::buildTaskByExpression()
{
    prepareFill();
    recordCount = 0;
    for (int row = 0; row < plateLists->numRows(exprListData); ++row) {
        const Record *r = plateLists->getRecord(exprListData, row);
        if (!r || !r->match || int(r->getPlateNumber()) != plateLists->getPlateNumber(exprListData))
            continue;
        const unsigned site = study->centers.FindCenter((unsigned long long)r->getPatientID());
        if (!study->centers.getCenter(site))
            continue;
        if (newTaskSite(int(site))
                ->newTaskPatient(r->getPatientID())
                ->newTaskPlate(int(r->getVisitNumber()), int(r->getPlateNumber()), QString(), -1, -1))
            ++recordCount;
    }
}

void EdcTask::setMergeAccepted(bool accept)
{
    // A dialog closed without a merge build in progress keeps the set: the
    // other list holds nothing to go back to.
    if (!mergeMode) {
        newListSpec.clear();
        taskSpec.clear();
        return;
    }
    endMerge(accept);
}

void EdcTask::endMerge(bool accept)
{
    mergeMode = false;
    QList<TaskSite *> *other = taskSites == &sitesA ? &sitesB : &sitesA;
    if (accept) {
        listSpec = newListSpec;
        taskStamp = newTaskStamp;
        clearSites(*other);
    } else {
        QList<TaskSite *> *built = taskSites;
        taskSites = other;
        clearSites(*built);
    }
    newListSpec.clear();
    taskSpec.clear();
}

bool EdcTask::requestIDsByField(QString &result, unsigned plate, unsigned fieldId, const QString &visits,
    const QString &levels, const QString &statuses, unsigned opcode, const QString &value)
{
    idsByFieldText.clear();
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    const int status = waitRequest(db->getIDsByField(this, plate, fieldId, visits, levels, statuses, opcode, value));
    result = idsByFieldText;
    return status == 200 || status == 404;
}

void EdcTask::buildIDsByField(QTextStream &stream)
{
    QString line;
    while (stream.readLineInto(&line))
        idsByFieldText = line;
}

// ---- retrieval files and programs -------------------------------------------------

void EdcTask::startKeyBuild(const QString &task)
{
    taskName = task;
    setTaskStamp();
    workSite(workSiteA)->clear();
    workSite(workSiteB)->clear();
    clearBuildState();
    buildErrors.clear();
}

void EdcTask::restoreAfterBuild(
    bool kept, const QString &oldTaskSpec, const QString &oldListSpec, const QString &oldTaskName)
{
    if (kept) {
        listSpec = oldTaskSpec;
        newListSpec.clear();
    } else {
        listSpec = oldListSpec;
        taskName = oldTaskName;
    }
}

void EdcTask::buildTaskByDrf(QTextStream &stream)
{
    TaskSite *keys = workSite(workSiteA);
    stream.setEncoding(QStringConverter::Utf8);
    QString raw;
    int number = 0;
    while (stream.readLineInto(&raw)) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            if (number == 1)
                buildErrors += toHtmlString(line) + QLatin1String("<br>");
            continue;
        }
        const QStringList f = line.split(QLatin1Char('|'));
        bool ok1 = false;
        bool ok2 = false;
        bool ok3 = false;
        const QString id = f.value(0).trimmed();
        const QString visit = f.value(1).trimmed();
        const QString plate = f.value(2).trimmed();
        const long long pid = id.toLongLong(&ok1);
        const int v = visit.toInt(&ok2);
        const int p = plate.toInt(&ok3);
        const bool keysOk = beginsWithDigit(line) && f.size() >= 3 && beginsWithDigit(id) && beginsWithDigit(visit)
            && beginsWithDigit(plate) && ok1 && ok2 && ok3;
        const bool plateOk = keysOk && study && study->getPlate(unsigned(p));
        if (plateOk) {
            keys->newTaskPlate(pid, v, p, leftCharacters(f.value(4), 100), -1, -1);
            continue;
        }
        buildErrors += tr("line ") + QString::number(number) + (keysOk ? tr(" (bad plate #): ") : QStringLiteral(": "))
            + toHtmlString(line) + QLatin1String("<br>");
        ++buildErrorCount;
    }
    if (buildErrorCount > 0)
        buildErrors.replace(QLatin1String("_SKIP_"), QString::number(buildErrorCount));
}

bool EdcTask::requestTaskByDrf(const QString &path)
{
    const QString oldTaskSpec = taskSpec;
    const QString oldListSpec = listSpec;
    const QString oldTaskName = taskName;
    recordCount = 0;
    startKeyBuild(QString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        restoreAfterBuild(false, oldTaskSpec, oldListSpec, oldTaskName);
        slotRequestError(tr("Unable to open '%1'").arg(path));
        return false;
    }
    {
        QTextStream in(&file);
        buildTaskByDrf(in);
    }
    file.close();
    if (workSiteA->taskCount() == 0) {
        windows->showMessage(QString(), tr("No records match the search criteria."), 0, 20, true);
        restoreAfterBuild(false, oldTaskSpec, oldListSpec, oldTaskName);
        return false;
    }
    drfName = QFileInfo(path).fileName();
    if (!myRequestByIDs())
        buildOk = false;
    restoreAfterBuild(buildOk, oldTaskSpec, oldListSpec, oldTaskName);
    return buildOk;
}

bool EdcTask::requestServerDrf(const QString &name)
{
    const QString oldTaskSpec = taskSpec;
    const QString oldListSpec = listSpec;
    const QString oldTaskName = taskName;
    recordCount = 0;
    startKeyBuild(QString());
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected) {
        restoreAfterBuild(false, oldTaskSpec, oldListSpec, oldTaskName);
        return false;
    }
    const int status = waitRequest(db->getDrfFile(this, name));
    if (status == 200 && workSiteA->taskCount() > 0) {
        drfName = name;
        if (!myRequestByIDs())
            buildOk = false;
        restoreAfterBuild(buildOk, oldTaskSpec, oldListSpec, oldTaskName);
        return buildOk;
    }
    if ((status == 200 && !drfUnreadable) || status == 404)
        windows->showMessage(QString(), tr("No records match the search criteria."), 0, 20, true);
    restoreAfterBuild(false, oldTaskSpec, oldListSpec, oldTaskName);
    return false;
}

bool EdcTask::requestServerDrfList()
{
    serverDrfList.clear();
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    const int status = waitRequest(db->getDrfFileList(this));
    return status == 200 || status == 404;
}

void EdcTask::buildServerDrfList(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    QString line;
    while (stream.readLineInto(&line))
        serverDrfList.load(line);
}

bool EdcTask::requestTaskByProg(const QString &program, const QString &task)
{
    const qsizetype blank = program.indexOf(QLatin1Char(' '));
    const QString name = blank < 0 ? program : program.left(blank);
    const QString parameters = blank < 0 ? QString() : program.mid(blank + 1);
    const QString oldTaskSpec = taskSpec;
    const QString oldListSpec = listSpec;
    const QString oldTaskName = taskName;
    startKeyBuild(task);
    buildErrors = tr("In program: <b>") + toHtmlString(program) + QLatin1String("</b>");
    if (!task.isEmpty())
        buildErrors += tr(" (defined in task: ") + toHtmlString(task) + QLatin1Char(')');
    buildErrors += tr("<br><b>_SKIP_ records</b> are unexpected:<br><br>");
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected || name.isEmpty()) {
        restoreAfterBuild(false, oldTaskSpec, oldListSpec, oldTaskName);
        return false;
    }
    requestBusy = true;
    const int status = waitRequest(db->runEditCheck(this, name, parameters, false));
    requestBusy = false;
    // Only a run for a saved task takes the set's specification; a run from
    // the data-field dialog leaves it to the merge build.
    if (status == 200 && workSiteA->taskCount() > 0) {
        if (!myRequestByIDs())
            buildOk = false;
        restoreAfterBuild(buildOk && !task.isEmpty(), oldTaskSpec, oldListSpec, oldTaskName);
        return buildOk;
    }
    if (status == 200 || status == 404) {
        if (buildErrorCount > 0)
            windows->showBuildErrors(buildErrors);
        buildErrors.clear();
        if (!task.isEmpty()) {
            QString instructions;
            QString description;
            windows->taskMessage(
                buildTitle(instructions, description), instructions, tr("No records match the search criteria."));
        } else {
            windows->showMessage(QString(), tr("No records match the search criteria."), 0, 0, true);
        }
    }
    restoreAfterBuild(false, oldTaskSpec, oldListSpec, oldTaskName);
    return false;
}

bool EdcTask::myRequestByIDs()
{
    if (!workSiteA || workSiteA->taskCount() == 0)
        return false;
    for (const TaskPatient *p : workSiteA->patients) {
        pidRanges.addToRange((unsigned long long)p->pid);
        for (const TaskVisit *v : p->visits) {
            visitRanges.addToRange(unsigned(v->visit));
            for (int plate : v->getTaskPlates())
                plateRanges.addToRange(unsigned(plate));
        }
    }
    requestBusy = true;
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected) {
        requestBusy = false;
        return false;
    }
    const auto range = [](QString text) { return text.remove(QLatin1Char(' ')).toUtf8(); };
    const QByteArray body = "pids " + range(pidRanges.GetRangeString()) + "\r\nvisits "
        + range(visitRanges.GetRangeString()) + "\r\nplates " + range(plateRanges.GetRangeString())
        + "\r\ntype data\r\n";
    const int status = waitSearch(body, QStringLiteral("data"));
    requestBusy = false;
    return status == 200 || status == 404;
}

void EdcTask::dropBuiltList()
{
    // The build went into the other list: the set before it comes back.
    QList<TaskSite *> *built = taskSites;
    switchSites();
    clearSites(*built);
    mergeMode = false;
}

void EdcTask::myBuildByIDs(const QByteArray &reply, const QString &rowKind)
{
    CursorPause cursor;
    QString instructions;
    QString description;
    const QString titleText = buildTitle(instructions, description);
    const bool named = !taskName.isEmpty() || !drfName.isEmpty();
    bool switched = false;
    if (!mergeMode || named) {
        switchSites();
        clearSites(*taskSites);
        switched = true;
    }
    TaskSite *keys = workSite(workSiteA);
    TaskSite *pages = workSite(workSiteB);
    recordCount = 0;
    forEachRow(study, reply, rowKind, [&](const QStringList &f) {
        if (f.size() < 3 || !beginsWithDigit(f.at(0).trimmed()))
            return;
        const long long pid = f.at(0).trimmed().toLongLong();
        const int visit = f.at(1).trimmed().toInt();
        const int plate = f.at(2).trimmed().toInt();
        if (!keys->isTaskPlate(pid, visit, plate))
            return;
        const TaskPatient *patient = keys->findPatient(pid);
        const QString mesg = patient ? patient->getTaskMesg(visit, plate) : QString();
        if (named) {
            const unsigned site = study->centers.FindCenter((unsigned long long)pid);
            if (!study->centers.getCenter(site))
                return;
            newTaskSite(int(site))->newTaskPatient(pid)->newTaskPlate(visit, plate, mesg, -1, -1);
        } else {
            pages->newTaskPlate(pid, visit, plate, mesg, -1, -1);
        }
        ++recordCount;
    });
    keys->clear();

    const bool report = buildErrorCount > 0 && drfName.isEmpty();
    if (recordCount == 0) {
        if (report) {
            windows->showBuildErrors(buildErrors);
            buildErrors.clear();
        }
        showNoRecords(titleText, instructions, false);
        buildOk = false;
        if (switched)
            dropBuiltList();
        return;
    }
    if (report) {
        windows->showBuildErrors(buildErrors);
        buildErrors.clear();
    }
    bool accepted = false;
    if (!taskName.isEmpty()) {
        accepted = windows->taskMessage(titleText, instructions, countText(recordCount));
    } else if (!drfName.isEmpty()) {
        accepted = windows->ask(tr("Ostrella - Select by Data Retrieval File"), countText(recordCount), QString(),
            tr("&OK"), tr("&Cancel"));
    } else {
        const QString question
            = mergeMode ? tr("Merge with %1 previous selected records?").arg(currentTaskCount()) : QString();
        accepted = windows->ask(tr("Ostrella - Select by Data Fields"), countText(recordCount), question,
            mergeMode ? tr("&Yes") : tr("&OK"), mergeMode ? tr("&No") : tr("&Cancel"));
    }
    if (!accepted) {
        buildOk = false;
        if (switched)
            dropBuiltList();
        pages->clear();
        return;
    }
    if (mergeMode || !named) {
        for (const TaskPatient *p : pages->patients) {
            const unsigned site = study->centers.FindCenter((unsigned long long)p->pid);
            if (!study->centers.getCenter(site))
                continue;
            TaskPatient *into = newTaskSite(int(site))->newTaskPatient(p->pid);
            for (const TaskVisit *v : p->visits)
                for (const TaskPlate *plate : v->plates)
                    if (plate->task)
                        into->newTaskPlate(v->visit, plate->plate, plate->mesg, -1, -1);
        }
    }
    pages->clear();
    cursor.resume();
    if (named)
        endMerge(true);
    else if (!mergeMode)
        mergeMode = true;
    if (!taskName.isEmpty())
        takeTaskInstructions(description, instructions);
    else if (!drfName.isEmpty())
        title = tr(" - Task By DRF: ") + drfName;
    else
        title = tr(" - By Data Fields");
    buildOk = true;
    finishSpec();
}

// ---- batch keys and edit checks ---------------------------------------------------

bool EdcTask::requestKeysByBatch(const QString &pids, const QString &visits, const QString &plates,
    const QString &levels, const QString &statuses, const QString &creations, const QString &modifications,
    const QStringList &ecNames, const QString &sites)
{
    batchKeys.clear();
    batchPids.clear();
    batchFilter.reset(ecNames);
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected) {
        requestErrorText = tr("Not connected");
        return false;
    }
    const QByteArray body = batchKeysBody(pids, visits, plates, levels, statuses, creations, modifications, sites);
    quietErrors = true;
    const int status = waitSearch(body, QStringLiteral("data"));
    quietErrors = false;
    return status == 200 || status == 404;
}

bool EdcTask::isEcExists(int plate)
{
    return batchFilter.isEcExists(study, plate);
}

bool EdcTask::loadEditCheck(bool)
{
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    edctask::is_loading_ec = true;
    const int status = waitRequest(db->loadEditChecks(this, 0));
    edctask::is_loading_ec = false;
    return status == 200 || status == 404;
}

// ---- replies and errors ----------------------------------------------------------

bool EdcTask::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const int status = ev->status;
    const QString rowKind = searchKinds.take(ev->requestId);
    if (ev->contentType.isEmpty() && status != 200) {
        requestErrorText = ev->message;
        emit RequestProcessed(status);
        if (edctask::popup_mesg
            && (ev->message.contains(QLatin1String("tasks already locked"))
                || ev->message.contains(QLatin1String("view lists already locked"))
                || ev->message.contains(QLatin1String("report lists already locked")))) {
            listLockOwner = ev->message;
            requestErrorText.clear();
        }
        emit RequestError(requestErrorText);
        return true;
    }
    if (!ev->contentType.startsWith(QLatin1String("vessaro/")))
        return false;
    const QString kind = ev->contentType.mid(8);
    const QByteArray body = ev->bodyBytes();
    const auto stream = [](const QByteArray &bytes) {
        auto in = std::make_unique<QTextStream>(bytes);
        in->setEncoding(QStringConverter::Utf8);
        return in;
    };
    bool handledFirst = true;
    if (kind == QLatin1String("submitpdf")) {
        // Kept for the caller, which shows the outcome itself.
        requestErrorText = status == 200 ? QString() : ev->message;
        emit RequestProcessed(status);
        return true;
    }
    requestErrorText.clear();

    if (kind == QLatin1String("pidsbyfield")) {
        emit RequestProcessed(status);
        if (status == 200)
            buildIDsByField(*stream(body));
        else if (status != 404)
            requestErrorText = ev->message;
    } else if (kind == QLatin1String("taskbyfields")) {
        emit RequestProcessed(status);
        if (status == 200 || status == 404) {
            // Nothing found is an answer too: the no-records message, never
            // the outcome of the build before.
            const QByteArray reply = status == 200 ? body : QByteArray();
            if (quietErrors) {
                if (status == 200)
                    buildKeysByBatch(*stream(reply), study, batchFilter, batchKeys, batchPids);
            } else if (requestBusy) {
                myBuildByIDs(reply, rowKind);
            } else {
                buildTaskByIDs(reply, rowKind);
            }
        } else {
            requestErrorText = ev->message;
        }
    } else if (kind == QLatin1String("runeditcheck")) {
        emit RequestProcessed(status);
        if (status == 200)
            buildTaskByDrf(*stream(body));
        else if (status != 404)
            requestErrorText = ev->message;
    } else if (kind == QLatin1String("editchecks")) {
        emit RequestProcessed(status);
        if (status == 200 || status == 404) {
            if (body.isEmpty())
                requestErrorText = QStringLiteral("Production edit checks 'DOzurav.bin' not defined.");
            if (study)
                study->setEditChecks(body);
        } else {
            requestErrorText = ev->message;
        }
    } else if (kind.endsWith(QLatin1String("-lock")) || kind.endsWith(QLatin1String("-unlock"))) {
        static const QHash<QString, QString> phrases
            = { { QStringLiteral("studyviewlists-lock"), QStringLiteral("view lists already locked") },
                  { QStringLiteral("studyreportlists-lock"), QStringLiteral("report lists already locked") },
                  { QStringLiteral("studytasks-lock"), QStringLiteral("tasks already locked") },
                  { QStringLiteral("studyfaxtasks-lock"), QStringLiteral("tasks already locked") } };
        const bool lock = phrases.contains(kind);
        const bool unlock = kind == QLatin1String("studyviewlists-unlock")
            || kind == QLatin1String("studyreportlists-unlock") || kind == QLatin1String("studytasks-unlock")
            || kind == QLatin1String("studyfaxtasks-unlock");
        if (!lock && !unlock)
            return false;
        handledFirst = false;
        if (status != 200)
            requestErrorText = ev->message;
        if (lock && !requestErrorText.isEmpty() && requestErrorText.contains(phrases.value(kind))) {
            listLockOwner = requestErrorText;
            requestErrorText.clear();
        }
    } else if (kind == QLatin1String("viewlists") || kind == QLatin1String("reportlists")
        || kind == QLatin1String("tasks") || kind == QLatin1String("faxtasks")) {
        handledFirst = false;
        if (readingListCopy) {
            if (status == 200)
                listCopy = body;
            else if (status != 404)
                requestErrorText = ev->message;
        } else if (status == 200 || status == 404) {
            if (!edctask::do_save_task) {
                if (status == 200 && kind == QLatin1String("viewlists"))
                    buildViewData(*stream(body));
                else if (status == 200 && kind == QLatin1String("reportlists"))
                    buildReportData(*stream(body));
                else if (status == 200 && kind == QLatin1String("tasks"))
                    buildTaskData(*stream(body));
                else if (status == 200)
                    buildFaxTaskData(*stream(body));
                // A list the study does not have is read as an empty one.
                listsAsRead.insert(kind, status == 200 ? body : QByteArray());
                listsToReadAnew.remove(kind);
            }
        } else {
            requestErrorText = ev->message;
        }
    } else if (kind == QLatin1String("rolelist")) {
        handledFirst = false;
        if (status == 200)
            buildStudyRoles(*stream(body));
        else
            requestErrorText = ev->message;
    } else if (kind == QLatin1String("enumerate")) {
        handledFirst = false;
        if (status == 200)
            buildServerDrfList(*stream(body));
        else if (status != 404)
            requestErrorText = ev->message;
    } else if (kind == QLatin1String("getfile")) {
        handledFirst = false;
        drfUnreadable = false;
        if (status == 200) {
            const QByteArray data = qUncompress(body);
            if (data.isEmpty() && !body.isEmpty()) {
                // A body that cannot be uncompressed is a failure, not an
                // empty file.
                drfUnreadable = true;
                requestErrorText = tr("The data retrieval file could not be read.");
            } else {
                buildTaskByDrf(*stream(data));
            }
        } else if (status != 404) {
            requestErrorText = ev->message;
        }
    } else {
        return false;
    }
    if (!handledFirst)
        emit RequestProcessed(status);
    if (!requestErrorText.isEmpty())
        emit RequestError(requestErrorText);
    return true;
}

void EdcTask::slotRequestError(const QString &text)
{
    if (quietErrors || edctask::popup_mesg || text.isEmpty())
        return;
    // The server's texts and file names are shown as they are, never as HTML:
    // a text with "&", "<" or ">" goes set in a paragraph, so that the box
    // reads those characters as sent; any other text is plain already.
    const QString shown = text.toHtmlEscaped() == text ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    if (edctask::is_loading_ec)
        windows->showMessage(QLatin1String("Ostrella") + tr(" - Reload Edit Checks"), shown, 0, 40, false);
    else
        windows->showMessage(QLatin1String("Ostrella") + tr(" - Error"), shown, 3, 40, false);
}
