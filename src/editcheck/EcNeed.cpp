#include "editcheck/EcNeed.h"

#include "model/RangeList.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("EcNeed", text);
}

// "ALL" in any letter case stands for all; a range text otherwise.
bool normalise(QString &text)
{
    text = text.trimmed();
    if (text.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0 || text == QLatin1String("*")) {
        text = QStringLiteral("*");
        return true;
    }
    if (text.isEmpty())
        return false;
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    return list.updateList(text, pos);
}

bool covers(const QString &ranges, unsigned value)
{
    if (ranges == QLatin1String("*"))
        return true;
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    return list.updateList(ranges, pos) && list.isInRange(value);
}

} // namespace

void EcNeed::clear()
{
    needs.clear();
    pending.clear();
    changed = false;
    errorText.clear();
}

bool EcNeed::add(Need need, bool exit)
{
    errorText.clear();
    if (need.visits.trimmed().isEmpty()) {
        errorText = tr("No visits specified.");
        return false;
    }
    const QString visits = need.visits, plates = need.plates;
    if (!normalise(need.visits)) {
        errorText = tr("Invalid visits specified: '") + visits + QStringLiteral("'.");
        return false;
    }
    if (!normalise(need.plates)) {
        errorText = tr("Invalid plates specified: '") + plates + QStringLiteral("'.");
        return false;
    }
    if (exit) {
        pending.append(need);
    } else {
        needs.append(need);
        changed = true;
    }
    return true;
}

bool EcNeed::addNeedData(const QString &visits, const QString &plates, bool exit, bool trigger)
{
    return add(Need { 0, visits, plates, trigger }, exit);
}

bool EcNeed::addNeedData(int type, const QString &visits, const QString &plates, bool exit)
{
    if (type < 0 || type > 4) {
        errorText = tr("Invalid action specified: ") + QString::number(type);
        return false;
    }
    return add(Need { type, visits, plates, false }, exit);
}

void EcNeed::commitTrigAction(unsigned visit, unsigned plate)
{
    for (int i = 0; i < pending.size();) {
        if (covers(pending.at(i).visits, visit) && covers(pending.at(i).plates, plate)) {
            needs.append(pending.takeAt(i));
            changed = true;
        } else {
            ++i;
        }
    }
}

QList<EcNeed::Need> EcNeed::getNeedData(unsigned visit, unsigned plate, bool inForce) const
{
    QList<Need> found;
    for (const Need &n : inForce ? needs : pending)
        if (covers(n.visits, visit) && covers(n.plates, plate))
            found.append(n);
    return found;
}
