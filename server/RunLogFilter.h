#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct PermRow;

// The keys of a page a batch run log names: a record's (R) in its K, or the
// page a missing-page query (MQ, MX) is about.
struct RunLogKeys
{
    quint64 pid = 0;
    unsigned visit = 0;
    unsigned plate = 0;
};

// What the reader's rights say of the pages and fields a run log names. The
// filter asks these alone and reads nothing else, so it may run on any
// thread the answers may be given on.
struct RunLogJudge
{
    // The reader's row on the page at the keys; null when it may not read
    // the page.
    std::function<const PermRow *(const RunLogKeys &)> reader;
    // The level of the page stored at the keys; -1 when none is stored.
    std::function<int(const RunLogKeys &)> storedLevel;
    // Whether the row sees a page at the level.
    std::function<bool(const PermRow *, int level)> seesLevel;
    // Whether the values of the page's field that the log names in a V (by
    // the runner's name of it; empty for a field it does not name) are
    // hidden from the row.
    std::function<bool(const RunLogKeys &, const PermRow *, const QString &field)> blinded;
    // The same for the field a runner's message names by its position (its
    // place in the record line plus one) and its setup name.
    std::function<bool(const RunLogKeys &, const PermRow *, int position, const QString &name)> blindedAt;
    // Whether the reader's lists show a query of the page at the keys, of
    // the usage (2: internal) and status (-1: none given): one of a field
    // (Q, EQ) by the field the log names in its V as well (blinded above;
    // empty for a V that names none), as getrecord shows the page's
    // queries; a missing-page query (MQ), of a page and no field (null), by
    // its usage and status alone.
    std::function<bool(const RunLogKeys &, const PermRow *, int usage, int status, const QString *field)> listsQuery;
    // The reader reads every page of the study: the log's counts of pages
    // (the records selected, the keys kept) tell it of none it may not read.
    bool readsEveryPage = false;
};

enum class RunLogReading {
    // The log cannot be placed: not well-formed, declaring entities, or its
    // root no BATCHLOG.
    Refused,
    // Everything in it was understood and passes: the stored log goes.
    AsStored,
    // Every record and all else passes as read, but for the summary's
    // counts, written from the records: the reply is the document written.
    Recounted,
    // The reply is the document written from what passed, something of the
    // log kept from the reader or not understood.
    Written,
};

// A batch run log as a reader may read it: read as the tree the batch
// runner writes (records under the root, each with one K; their fields,
// checks, entries and messages; the head, history and summary) and, when
// anything in it is kept from the reader or not understood, written anew in
// the runner's own form from what passed, the rest left out:
// - a record of a page the reader may not read, or of no keys or two K;
// - of a record at a level the reader may not see (the stored page's, and
//   the level the log gives it), all but its keys;
// - a missing-page query (MQ, MX) about a page the reader may not read or
//   see, a query (Q, EQ, MQ) the reader's lists do not show (internal ones,
//   one of a field whose values blinded hides), a reason (S) of such a
//   field;
// - the old and new values (O, N) a check stored (D) into a field blinded
//   says the reader may not see: blank;
// - a message (M) of a record that names a field the reader may not see in
//   the runner's forms that quote a value; any other message but the
//   runner's forms that quote none, where a field the log does not name is
//   one the reader may not see; a message outside any record;
// - elements, attributes, texts, comments and instructions the runner does
//   not write where they stand, or not in its forms;
// - of the summary, written after the records, every count but of what the
//   records written show: its counts of entries and check messages are
//   counted from them, those of the records selected and the keys written
//   to the output retrieval file left out but for a reader of every page.
// A record's keys are known before any of its parts is judged, wherever its
// K stands in it. The time and memory it takes grow in line with the log.
RunLogReading filterRunLog(const QByteArray &log, const RunLogJudge &judge, QByteArray &out);
