/*
 * Holds the record selection of a batch: value ranges, statuses, dates, sort keys and edit checks,
 * or a retrieval file used in their place. The setters test a text before storing it and return
 * false for one they cannot accept. setFile turns useCriteria off once a name resolves, and
 * idrfOnServer reads that flag together with ctlDir. For a file on the study server,
 * takeServerIdrf must have been given the fetch result before idrfRefusal is asked whether the run
 * may start.
 */
#include "batch/BatchCriteria.h"

#include "batch/BatchFiles.h"
#include "model/RangeList.h"
#include "model/VXdateTime.h"
#include "util/TextFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace {

// Shared by the "today" substitution and the range check, so that a substituted date parses in the
// format it was written in.
const QString dateFormat = QStringLiteral("YY/MM/DD");

} // namespace

// Text that does not parse or yields no range is refused, so callers test for empty text first.
// Both ends count: with limits 1 and 501, a range from 500 to 502 fails on its high end.
bool batchRangeWithin(const QString &text, unsigned int low, unsigned int high)
{
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    if (!list.updateList(text, pos) || list.isEmpty())
        return false;
    for (const Q_UINT32Range *r : list.ranges) {
        if (r->low < low || r->high > high)
            return false;
    }
    return true;
}

// Replaces each "today" in the text. A startYear of 0 keeps the default of VXdateTime.
QString batchDatesToday(const QString &text, int startYear)
{
    VXdateTime dt;
    if (startYear)
        dt.setStartYear(startYear);
    QString copy = text;
    copy.replace(QLatin1String("today"), dt.today(dateFormat));
    return copy;
}

bool batchDatesValid(const QString &text, int startYear)
{
    VXdateTime dt;
    if (startYear)
        dt.setStartYear(startYear);
    QString out;
    return dt.isValidRange(batchDatesToday(text, startYear), out, dateFormat);
}

BatchCriteria::~BatchCriteria()
{
    remTmpIdrf();
}

void BatchCriteria::init()
{
    sort.clear();
    idrf.clear();
    patients.clear();
    plates.clear();
    visits.clear();
    creates.clear();
    modifies.clear();
    levels.clear();
    statuses.clear();
    edits.clear();
    useCriteria = true;
}

// Patient numbers need 64 bits and have no limits here; the list is parsed only to prove that it
// can be.
bool BatchCriteria::setPatients(const QString &text)
{
    if (!text.isEmpty()) {
        Q_UINT64RangeList list;
        unsigned int pos = 0;
        if (!list.updateList(text, pos))
            return false;
    }
    patients = text;
    return true;
}

bool BatchCriteria::setPlates(const QString &text)
{
    if (!text.isEmpty() && !batchRangeWithin(text, 1, 501))
        return false;
    plates = text;
    return true;
}

bool BatchCriteria::setVisits(const QString &text)
{
    if (!text.isEmpty() && !batchRangeWithin(text, 0, 65535))
        return false;
    visits = text;
    return true;
}

bool BatchCriteria::setLevels(const QString &text)
{
    if (!text.isEmpty() && !batchRangeWithin(text, 0, 7))
        return false;
    levels = text;
    return true;
}

// Reduces synonyms to three names in a fixed order, whatever the order, case or repetition of the
// input: "Dirty, clean" gives "final,incomplete". One unknown word refuses the whole text and
// leaves statuses as it was.
bool BatchCriteria::setStatuses(const QString &text)
{
    if (text.isEmpty()) {
        statuses.clear();
        return true;
    }
    static const QStringList known = { QStringLiteral("all"), QStringLiteral("primary"), QStringLiteral("final"),
        QStringLiteral("clean"), QStringLiteral("incomplete"), QStringLiteral("dirty"), QStringLiteral("pending"),
        QStringLiteral("error"), QStringLiteral("secondary") };
    QStringList words;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        for (const QString &word : part.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!known.contains(word.toLower()))
                return false;
            words << word.toLower();
        }
    }
    if (words.contains(QLatin1String("all")) || words.contains(QLatin1String("primary"))) {
        statuses = QStringLiteral("final,incomplete,pending");
        return true;
    }
    QStringList names;
    if (words.contains(QLatin1String("final")) || words.contains(QLatin1String("clean")))
        names << QStringLiteral("final");
    if (words.contains(QLatin1String("incomplete")) || words.contains(QLatin1String("dirty")))
        names << QStringLiteral("incomplete");
    if (words.contains(QLatin1String("pending")) || words.contains(QLatin1String("error")))
        names << QStringLiteral("pending");
    statuses = names.join(QLatin1Char(','));
    return true;
}

bool BatchCriteria::setCreates(const QString &text)
{
    if (!text.isEmpty() && !batchDatesValid(text))
        return false;
    // Stored as typed, so "today" stays a word and is not frozen to the date of this check.
    creates = text;
    return true;
}

bool BatchCriteria::setModifies(const QString &text)
{
    if (!text.isEmpty() && !batchDatesValid(text))
        return false;
    modifies = text;
    return true;
}

bool BatchCriteria::setFile(const QString &text)
{
    idrf = text;
    if (text.isEmpty())
        return true;
    if (!text.endsWith(QLatin1String(".drf")))
        return false;
    const bool server = ctlDir == QLatin1String("VX:");
    QString resolved;
    if (server) {
        resolved = getFile(text, drfDir, ctlDir, true);
    } else {
        QString folder = ctlDir;
        // A control file directly in the batch folder has its retrieval files looked up in drfDir.
        // The comparison adds a slash because batchDir ends in one and ctlDir does not; the chop
        // takes the last character off drfDir, and an empty drfDir is chopped by 0 because
        // chopped() must not exceed the length.
        if (ctlDir + QLatin1Char('/') == batchDir)
            folder = drfDir.chopped(drfDir.isEmpty() ? 0 : 1);
        resolved = getFile(text, drfDir, folder, false);
    }
    if (resolved.isEmpty())
        return false;
    idrf = resolved;
    if (server) {
        // Only the name is settled here; whether the server has the file shows when it is fetched.
        // A local file must be readable now.
        useCriteria = false;
        return true;
    }
    const QFileInfo info(resolved);
    if (info.isFile() && info.isReadable()) {
        useCriteria = false;
        return true;
    }
    return false;
}

// Takes keys separated by semicolons, each with an optional sign, such as "+id;-plate". Empty
// parts are kept so that "id;" fails, and the length test also stops a lone sign.
bool BatchCriteria::isValidSort(const QString &text)
{
    if (text.isEmpty())
        return true;
    static const QStringList keys
        = { QStringLiteral("id"), QStringLiteral("visit"), QStringLiteral("plate"), QStringLiteral("img") };
    for (QString part : text.split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
        if (part.size() <= 1)
            return false;
        if (part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-')))
            part.remove(0, 1);
        if (!keys.contains(part))
            return false;
    }
    // Counting in the whole text finds repeats such as "id;-id" whatever their signs. This works
    // because no key is contained in another.
    for (const QString &key : keys) {
        if (text.count(key) > 1)
            return false;
    }
    return true;
}

bool BatchCriteria::setSort(const QString &text)
{
    if (!isValidSort(text))
        return false;
    sort = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    return true;
}

// Adds to the edits already held, skipping calls that are present. False means that no call was
// found in the text, not that all were duplicates.
bool BatchCriteria::addEdits(const QString &text)
{
    if (text.isEmpty())
        return true;
    const QStringList calls = getEcList(text);
    for (const QString &call : calls) {
        if (!edits.contains(call))
            edits << call;
    }
    return !calls.isEmpty();
}

// The old edits go first, so a refused text leaves the list empty.
bool BatchCriteria::setEdits(const QString &text)
{
    edits.clear();
    return addEdits(text);
}

bool BatchCriteria::saveTmpIdrf(const QByteArray &bytes)
{
    // The name is made once, from the time to the millisecond (09:05:07.042 gives
    // "idrf090507042"), and later saves overwrite the same file until remTmpIdrf forgets it.
    if (tmpIdrf.isEmpty()) {
        const QTime t = VXdateTime::now().time();
        tmpIdrf = batchTempPath(QString::asprintf("idrf%02d%02d%02d%03d", t.hour(), t.minute(), t.second(), t.msec()),
            QStringLiteral(".drf"));
    }
    QFile f(tmpIdrf);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A cut copy would run over part of the file's keys.
    return f.write(bytes) == bytes.size() && f.flush();
}

bool BatchCriteria::loadTmpIdrf(QByteArray &bytes)
{
    if (tmpIdrf.isEmpty())
        return false;
    QFile f(tmpIdrf);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

void BatchCriteria::remTmpIdrf()
{
    if (!tmpIdrf.isEmpty() && QFileInfo::exists(tmpIdrf))
        QFile::remove(tmpIdrf);
    tmpIdrf.clear();
}

bool BatchCriteria::idrfOnServer() const
{
    // useCriteria is still true until setFile has accepted a name, so the folder alone does not
    // decide.
    return !useCriteria && ctlDir == QLatin1String("VX:");
}

void BatchCriteria::takeServerIdrf(int status, const QByteArray &bytes, const QString &cause)
{
    if (status != 200) {
        // No earlier copy outlives a fetch that failed.
        remTmpIdrf();
        serverIdrf.refused(status, cause);
        return;
    }
    // Saved in its own statement because saveTmpIdrf may be what sets tmpIdrf, which the next call
    // passes on.
    const bool saved = saveTmpIdrf(bytes);
    serverIdrf.written(saved, tmpIdrf);
}

QString BatchCriteria::idrfRefusal() const
{
    if (!idrfOnServer())
        return QString();
    return serverIdrf.refusal(
        QCoreApplication::translate("BatchCriteria", "Unable to read retrieval file '%1' from study server: %2"), idrf);
}
