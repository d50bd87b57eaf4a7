#pragma once

#include "batch/RecKeyList.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;
class Study;

// The record-key selection by criteria that a batch run, a task set and the
// package export share: the taskbyfields body made from the criteria texts,
// the plate filter by the edit checks a batch names, and the reader of the
// reply's key lines.

// One "keyword value" line per criterion with a value other than "" or "*",
// then always "type data". The sites go only when no patient ids do.
QByteArray batchKeysBody(const QString &pids, const QString &visits, const QString &plates, const QString &validations,
    const QString &statuses, const QString &creations, const QString &modifications, const QString &centers);

// Which plates carry one of a batch's edit checks, and the keys of a
// retrieval file the selection is held to.
struct BatchKeyFilter
{
    QStringList batchEcList; // empty: every plate
    QList<int> ecPlates;
    QList<int> noEcPlates;
    bool drfOnly = false;
    QStringList drfKeys; // "id|visit|plate"

    // Forgets the plates found so far and takes the batch's checks.
    void reset(const QStringList &editChecks);
    // Whether a plate calls one of the checks in a plate or field procedure;
    // a plate the study lacks never does.
    bool isEcExists(const Study *study, int plate);
};

// Appends the usable key lines of a reply to `keys`, and each new patient to
// `pids`; lines that do not parse are passed over.
void buildKeysByBatch(
    QTextStream &stream, const Study *study, BatchKeyFilter &filter, RecKeyList &keys, QList<qint64> &pids);

// The keys of an input retrieval file ("id|visit|plate" lines; comments,
// blank and malformed lines passed over) as "%1|%2|%3" texts, and the
// patients, visits and plates they name as range texts without blanks.
// False when the file names no key.
bool readDrfKeys(const QByteArray &bytes, QStringList &keys, QString &pids, QString &visits, QString &plates);
