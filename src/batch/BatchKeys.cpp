#include "batch/BatchKeys.h"

#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "util/TextFunctions.h"

#include <QSet>
#include <QTextStream>

#include <type_traits>

namespace {

// The parts of a key line "id|visit|plate[|...]", trimmed; none for a blank
// line, a comment or a line of fewer than three parts.
QStringList keyLineParts(const QString &raw)
{
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.count(QLatin1Char('|')) < 2)
        return {};
    return line.split(QLatin1Char('|'));
}

template <typename T> T keyNumber(const QString &text, bool *ok)
{
    if constexpr (std::is_same_v<T, qint64>)
        return text.toLongLong(ok);
    else if constexpr (std::is_same_v<T, qulonglong>)
        return text.toULongLong(ok);
    else if constexpr (std::is_same_v<T, int>)
        return text.toInt(ok);
    else
        return text.toUInt(ok);
}

// The three keys of a key line's parts in the reader's number types: a key
// search's reply reads them signed, a retrieval file unsigned. False when
// one does not parse.
template <typename Id, typename Number> bool readKeys(const QStringList &f, Id &id, Number &visit, Number &plate)
{
    if (f.size() < 3)
        return false;
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    id = keyNumber<Id>(f.at(0).trimmed(), &ok1);
    visit = keyNumber<Number>(f.at(1).trimmed(), &ok2);
    plate = keyNumber<Number>(f.at(2).trimmed(), &ok3);
    return ok1 && ok2 && ok3;
}

} // namespace

QByteArray batchKeysBody(const QString &pids, const QString &visits, const QString &plates, const QString &validations,
    const QString &statuses, const QString &creations, const QString &modifications, const QString &centers)
{
    QByteArray body;
    const auto given = [](const QString &value) { return !value.isEmpty() && value != QLatin1String("*"); };
    const auto line = [&](const char *key, const QString &value) {
        if (given(value))
            body += QByteArray(key) + ' ' + value.toUtf8() + "\r\n";
    };
    if (given(pids))
        line("pids", pids);
    else
        line("centers", centers);
    line("visits", visits);
    line("plates", plates);
    line("statuses", statuses);
    line("validations", validations);
    line("creations", creations);
    line("modifications", modifications);
    body += "type data\r\n";
    return body;
}

void BatchKeyFilter::reset(const QStringList &editChecks)
{
    batchEcList = editChecks;
    ecPlates.clear();
    noEcPlates.clear();
}

bool BatchKeyFilter::isEcExists(const Study *study, int plate)
{
    if (batchEcList.isEmpty())
        return true;
    if (ecPlates.contains(plate))
        return true;
    if (noEcPlates.contains(plate))
        return false;
    Plate *p = study ? study->getPlate(unsigned(plate)) : nullptr;
    if (!p)
        return false;
    for (const Field *f : p->getFieldList(false)) {
        if (!f)
            continue;
        for (const QString &text : { f->getPageBeginProc(), f->getPreProc(), f->getPostProc(), f->getPageEndProc() }) {
            if (text.isEmpty())
                continue;
            for (const QString &call : getEcList(text)) {
                const QString name = call.section(QLatin1Char('('), 0, 0).trimmed();
                if (!name.isEmpty() && batchEcList.contains(name)) {
                    ecPlates.append(plate);
                    return true;
                }
            }
        }
    }
    noEcPlates.append(plate);
    return false;
}

void buildKeysByBatch(
    QTextStream &stream, const Study *study, BatchKeyFilter &filter, RecKeyList &keys, QList<qint64> &pids)
{
    stream.setEncoding(QStringConverter::Utf8);
    // Looked up by hash: a study of many patients, or a long retrieval
    // file, costs the same time per key as a small one.
    QSet<qint64> seen(pids.cbegin(), pids.cend());
    QSet<QString> listed;
    if (filter.drfOnly)
        listed = QSet<QString>(filter.drfKeys.cbegin(), filter.drfKeys.cend());
    // The rows as the one page reader gives them: a row that does not fit
    // the search's width, of a page with a field blinded to the user, is
    // none of the batch's, as it is no row of a search's count.
    PageReply rows(stream, study);
    rows.readSearchRows(QStringLiteral("data"));
    PageReply::Line line;
    QString lastImage;
    while (rows.next(line)) {
        const QStringList f = keyLineParts(line.row.join(QLatin1Char('|')));
        qint64 pid = 0;
        int visit = 0;
        int plate = 0;
        if (!readKeys(f, pid, visit, plate) || !filter.isEcExists(study, plate))
            continue;
        if (filter.drfOnly && !listed.contains(QStringLiteral("%1|%2|%3").arg(pid).arg(visit).arg(plate)))
            continue;
        // Pages without an image all carry the same name: one copy of it
        // serves every key of a large selection.
        QString image = f.value(3).trimmed();
        if (image == lastImage)
            image = lastImage;
        else
            lastImage = image;
        keys.append(pid, visit, plate, image);
        if (!seen.contains(pid)) {
            seen.insert(pid);
            pids.append(pid);
        }
    }
}

bool readDrfKeys(const QByteArray &bytes, QStringList &keys, QString &pids, QString &visits, QString &plates)
{
    keys.clear();
    Q_UINT64RangeList ids;
    Q_UINT32RangeList visitList;
    Q_UINT32RangeList plateList;
    for (const QString &raw : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        qulonglong id = 0;
        uint visit = 0;
        uint plate = 0;
        if (!readKeys(keyLineParts(raw), id, visit, plate))
            continue;
        ids.addToRange(id);
        visitList.addToRange(visit);
        plateList.addToRange(plate);
        keys << QStringLiteral("%1|%2|%3").arg(id).arg(visit).arg(plate);
    }
    pids = ids.GetRangeString().remove(QLatin1Char(' '));
    visits = visitList.GetRangeString().remove(QLatin1Char(' '));
    plates = plateList.GetRangeString().remove(QLatin1Char(' '));
    return !keys.isEmpty();
}
