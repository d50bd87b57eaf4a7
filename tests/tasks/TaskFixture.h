#pragma once

// A task set over a small study built in memory (plates 1, 2, 3 and 510,
// 511, three sites, a visit map whose first entry lists plates 1, 2, 3) or
// over the demo study loaded from vxserver, with windows that answer the
// task set's boxes from a script and keep what they were shown.

#include "DemoSession.h"

#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskData.h"
#include "tasks/TaskWindows.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <memory>

// Windows that note every box as "kind: title | text" and answer questions
// and task messages from `answers` (yes when it is empty).
class FakeTaskWindows : public TaskWindows
{
public:
    QStringList *shown;
    QList<bool> *answers;
    QString *printed;
    QString *printedTo;

    FakeTaskWindows(QStringList *log, QList<bool> *script, QString *text, QString *file)
        : shown(log)
        , answers(script)
        , printed(text)
        , printedTo(file)
    { }
    bool next() { return answers->isEmpty() ? true : answers->takeFirst(); }
    void showMessage(const QString &title, const QString &text, int, int, bool) override
    {
        shown->append(QStringLiteral("message: ") + title + QStringLiteral(" | ") + text);
    }
    bool ask(const QString &title, const QString &info, const QString &question, const QString &yes,
        const QString &) override
    {
        shown->append(QStringLiteral("ask: ") + title + QStringLiteral(" | ") + info + QStringLiteral(" | ") + question
            + QStringLiteral(" | ") + yes);
        return next();
    }
    bool taskMessage(const QString &task, const QString &text, const QString &info) override
    {
        shown->append(QStringLiteral("task: ") + task + QStringLiteral(" | ") + text + QStringLiteral(" | ") + info);
        return next();
    }
    void showBuildErrors(const QString &html) override { shown->append(QStringLiteral("report: ") + html); }
    bool printText(const QString &text, const QString &file, const QString &, QString *) override
    {
        *printed = text;
        *printedTo = file;
        return true;
    }
};

// A task set over a study that has no server, its boxes answered from
// the script.
struct ScriptedTaskSet
{
    QStringList shown;
    QList<bool> answers;
    QString printed;
    QString printedTo;
    std::unique_ptr<DB> db;
    std::unique_ptr<Study> study;
    std::unique_ptr<EdcTask> task;

    void makeTask()
    {
        task = std::make_unique<EdcTask>(study.get());
        task->setWindows(std::make_unique<FakeTaskWindows>(&shown, &answers, &printed, &printedTo));
    }
};

struct TaskBench : ScriptedTaskSet
{
    // The in-memory study; the user may sign off at levels 1 to 7 unless
    // signOff is false.
    explicit TaskBench(bool signOff = true)
    {
        db = std::make_unique<DB>();
        db->host = QStringLiteral("localhost");
        db->userName = QStringLiteral("monitor");
        study = std::make_unique<Study>(db.get());
        study->setNumberName(254, QStringLiteral("Demo"));
        for (unsigned n : { 1u, 2u, 3u, 510u, 511u }) {
            Plate *p = new Plate(study.get());
            p->number = n;
        }
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
            "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>*</PLATES><DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON>"
            "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>%1</WRITELEVELS>"
            "<OSTTABS>1-31</OSTTABS><TOOLS>1-30</TOOLS></PERMREC></VESSARO>")
                                .arg(signOff ? QStringLiteral("1-7") : QString());
        QString error;
        int code = 0;
        study->getUserPerm()->loadXml(xml.toUtf8(), false, error, code);
        QString centers = QStringLiteral("1|NF|North||||||||1001 1999\n2|HH|Harbour||||||||2001 2999\n"
                                         "3|RC|River||||||||3001 3999\n");
        QTextStream c(&centers);
        study->centers.load(c);
        QString visits = QStringLiteral("0|X|Screening|||||1\n1|B|Baseline|||||1,2,3\n2-4|S|Week %S|||||2|3\n");
        QTextStream v(&visits);
        study->visitMap.load(v);
        makeTask();
    }
};

// The task set's pages as "patient/visit/plate", in its order.
inline QStringList keysOf(const EdcTask &t)
{
    QStringList out;
    for (const TaskSite *s : t.getTaskSites())
        for (const TaskPatient *p : s->patients)
            for (const TaskVisit *v : p->visits)
                for (const TaskPlate *pl : v->plates)
                    out << QStringLiteral("%1/%2/%3").arg(p->pid).arg(v->visit).arg(pl->plate);
    return out;
}

// One signed-in session of a demo user on study 254 of vxserver, with its
// task set over the scripted windows.
struct TaskSession : DemoSession
{
    std::unique_ptr<EdcTask> task;
    QStringList shown;
    QList<bool> answers;
    QString printed;
    QString printedTo;

    bool open(quint16 port, const QString &user, const QString &password)
    {
        if (!openStudy(port, user, password))
            return false;
        task = std::make_unique<EdcTask>(study.get());
        task->setWindows(std::make_unique<FakeTaskWindows>(&shown, &answers, &printed, &printedTo));
        return true;
    }
};
