#pragma once

#include "batch/BatchFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The record selection of one batch: patients, plates, visits, levels,
// statuses, creation and modification dates, or instead an input retrieval
// file; the order of the keys and the edit checks to run. Each setter
// refuses a text that is not valid and leaves its criterion as it was.
class BatchCriteria
{
public:
    BatchCriteria() = default;
    BatchCriteria(const BatchCriteria &) = delete;
    BatchCriteria &operator=(const BatchCriteria &) = delete;
    ~BatchCriteria();

    void init();

    bool setPatients(const QString &text);
    bool setPlates(const QString &text);
    bool setVisits(const QString &text);
    bool setLevels(const QString &text);
    bool setStatuses(const QString &text);
    bool setCreates(const QString &text);
    bool setModifies(const QString &text);
    // An input retrieval file ending in ".drf": a name on the study server,
    // or an existing, readable local file. A refused name is kept as given.
    bool setFile(const QString &text);
    bool setSort(const QString &text);
    bool setEdits(const QString &text);
    bool addEdits(const QString &text);
    static bool isValidSort(const QString &text);

    // The temporary copy of a retrieval file fetched from the study server.
    bool saveTmpIdrf(const QByteArray &bytes);
    bool loadTmpIdrf(QByteArray &bytes);
    void remTmpIdrf();
    // Whether the keys come from a retrieval file kept on the study server.
    bool idrfOnServer() const;
    // Takes the study server's answer to the fetch of that file for a run
    // (status 200 with its bytes, else the cause): the bytes become the
    // copy the run reads.
    void takeServerIdrf(int status, const QByteArray &bytes, const QString &cause);
    // Empty when a run may read its keys, else why not: a retrieval file on
    // the study server is read only from the copy fetched for the run, never
    // from a local file of its name.
    QString idrfRefusal() const;

    QStringList sort;
    QString batchDir;
    QString drfDir;
    QString idrf;
    QString patients;
    QString plates;
    QString visits;
    QString creates;
    QString modifies;
    QString levels;
    QString statuses;
    QStringList edits;
    bool useCriteria = true;
    QString ctlDir;
    QString tmpIdrf;
    // The run's copy of the retrieval file on the study server, set by
    // takeServerIdrf and used up as the run reads it.
    RunCopy serverIdrf;
};

// Whether a range text holds only values from low to high (and at least
// one); "*" and blanks alone are refused.
bool batchRangeWithin(const QString &text, unsigned int low, unsigned int high);
// Whether a date-range criterion reads, "today" standing for today's date.
bool batchDatesValid(const QString &text, int startYear = 0);
// The criterion with every "today" replaced by today's date (YY/MM/DD).
QString batchDatesToday(const QString &text, int startYear = 0);
