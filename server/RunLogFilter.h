#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct PermRow;

// The keys a record (R) of a batch run log gives in its K element; known is
// false when one of them is no number.
struct RunLogKeys
{
    bool known = false;
    quint64 pid = 0;
    unsigned visit = 0;
    unsigned plate = 0;
};

// A batch run log as a reader may read it, read as the tree the batch
// runner writes: the records (R, with the "Begin record" comment before
// them) whose keys readable refuses left out, and so a record of keys that
// are no numbers or of two K elements; a missing-page query (MQ, MX) of a
// record left in whose page readable refuses left out; the old and new
// values (O, N) that a check stored (D) into a field blinded says the
// reader may not see blanked. A record's keys are known before any of its
// values is judged, wherever its K stands in it; a value's field is the one
// its own D's V names (empty for a value that holds elements). The reader
// readable sets is handed to blinded. The rest of the log goes byte for
// byte, and a log with nothing to leave out comes back as it is. False when
// the log cannot be read so: not well-formed, declaring entities (whose
// text the cuts could not find) or attribute defaults, an element where the
// runner writes none (among them a record anywhere but under the root, a
// value outside a stored value), text where it writes none, a record
// without keys, a stored value naming no field or two.
bool filterRunLog(const QByteArray &log, const std::function<bool(const RunLogKeys &, const PermRow **)> &readable,
    const std::function<bool(const RunLogKeys &, const PermRow *, const QString &field)> &blinded, QByteArray &out);
