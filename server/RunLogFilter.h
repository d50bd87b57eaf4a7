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

// A batch run log as a reader may read it: the records whose keys readable
// refuses left out (with the "Begin record" comment before them), and the
// old and new values (O, N) that a check stored (D) into a field blinded
// says the reader may not see blanked; the reader readable sets is handed
// to blinded, and the field is empty when the D names none. The rest of the log goes byte for byte, and a log with
// nothing to leave out comes back as it is. False when the log cannot be
// read so: not well-formed, or declaring entities (whose text the cuts
// could not find).
bool filterRunLog(const QByteArray &log, const std::function<bool(const RunLogKeys &, const PermRow **)> &readable,
    const std::function<bool(const RunLogKeys &, const PermRow *, const QString &field)> &blinded, QByteArray &out);
