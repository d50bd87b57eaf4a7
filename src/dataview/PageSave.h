#pragma once

#include "model/QcRecord.h"
#include "model/RecordFields.h"
#include "model/RsnRecord.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class Record;

// One save of an open page, whichever view saves it (the Data page, the
// Faxes tab): it starts before any step of the save (a delete's reason, a
// key change's new keys, the status, level and stamps the lines take)
// changes the page, and when the save stops (a local check, a refusal, no
// connection) it puts back all of it: the fields, queries, reasons and lost
// markers of the stored record and of its working copy, and the view's own
// members the steps set. A reason a step put in the place of one of the
// same field comes back as it was. What went through before the save (a
// page already sent to the router) is said with its stop.
class PageSave
{
    Q_DECLARE_TR_FUNCTIONS(PageSave)
public:
    PageSave() = default;
    PageSave(const PageSave &) = delete;
    PageSave &operator=(const PageSave &) = delete;

    // Starts the save of `stored` and its working copy `work`; false when a
    // save of the page is already running (its start holds).
    bool begin(Record *stored, Record *work);
    bool running() const { return active; }
    // A step's reason onto `holder`: one of the same field there is kept
    // aside, as it is, until the save ends (a stop gives it back, a save
    // that went through lets it go).
    void addReason(Record *holder, RSN_record *reason);
    // The reason a step of a save gives the page (a delete's, a study
    // move's): of `field` at the page's keys, new (status 1) at `level`,
    // written at `stamp` and marked changed, so that the save sends it.
    static RSN_record *stepReason(unsigned field, quint64 pid, unsigned plate, unsigned visit, int level,
        const QString &text, const QString &stamp);
    // A member of the view a step sets: a stop gives it its value of now.
    template <class T> void keep(T &member)
    {
        if (active)
            undo.push_back([&member, was = member] { member = was; });
    }
    // What a stop does beyond the records and the kept members (a working
    // copy a step replaced), and what the save's end does when it went
    // through (the replaced copy goes).
    void onStop(std::function<void()> step);
    void onCommit(std::function<void()> step);
    // The save stopped: the page holds again what it held at the start.
    void stop();
    // The save went through: the page keeps what the steps made of it.
    void commit();

    // What went through before the save, said when it stops.
    void wentThrough(const QString &text) { done = text; }
    // The words of a stop: "Error in saving record changes.<br>Cause: " with
    // the cause (escaped), then what went through before.
    QString stopText(const QString &cause) const;
    static QString stopText(const QString &cause, const QString &wentThrough);
    // A stop's words of its own followed by what went through before.
    QString withWentThrough(const QString &text) const;
    // What a delete that follows a page sent to the router says when the
    // server refused it.
    static QString routedNotDeleted();

private:
    // A record's queries, reasons and lost marker by their place and value.
    struct RecordState
    {
        Record *record = nullptr;
        RecordFields fields;
        std::vector<std::pair<QC_record *, QC_record>> queries;
        std::vector<std::pair<RSN_record *, RSN_record>> reasons;
        LOST_record *lost = nullptr;
        LOST_record lostValue;
        void take(Record *r);
        void restore(QList<RSN_record *> &aside) const;
    };
    bool active = false;
    RecordState stored;
    RecordState work;
    std::vector<std::function<void()>> undo;
    std::vector<std::function<void()>> commits;
    QList<RSN_record *> aside;
    QString done;
};
