/*
 * Keeps the need declarations as heap entries in two lists that own them, each list ordered oldest
 * to newest. Both addNeedData forms go through add, which parses the ranges in a new entry and
 * stores it only when they are valid. Lookups walk the lists from the back, so a later declaration
 * overrides an earlier one without removing it. Exit-time entries reach the need list through
 * applyExitNeedData or are deleted by clearExitNeedData.
 */
#include "editcheck/EcNeed.h"

#include <QDebug>

NeedData::NeedData(int t, const QString &visitRanges, const QString &plateRanges)
    : type(t)
{
    // An empty visit text leaves visitsValid false. Plates are parsed only after valid visits, so
    // platesValid stays true when the visits were the problem.
    unsigned int pos = 0;
    if (!visitRanges.isEmpty())
        visitsValid = visits.updateList(visitRanges, pos);
    wholeVisit = plateRanges.isEmpty();
    if (visitsValid && !wholeVisit)
        platesValid = plates.updateList(plateRanges, pos);
}

bool NeedData::matches(int v, int p) const
{
    // The sign is tested first because a negative visit would turn into a huge unsigned number.
    if (v < 0 || !visits.isInRange(unsigned(v)))
        return false;
    // An entry without plates answers only for the visit itself: declared for visit 2, it matches
    // (2, 0) but not (2, 5). An entry with plates does the reverse.
    if (wholeVisit)
        return p <= 0;
    return p > 0 && plates.isInRange(unsigned(p));
}

EcNeed::~EcNeed()
{
    clear();
}

bool EcNeed::add(int type, const QString &visitText, const QString &plateText, bool atExit, bool pending)
{
    // "ALL" in any letter case stands for every number.
    const auto all = [](const QString &text) {
        return text.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0 ? QStringLiteral("*") : text;
    };
    const QString v = all(visitText), p = all(plateText);
    if (v.isEmpty()) {
        lastError = QStringLiteral("No visits specified.");
        return false;
    }
    auto *need = new NeedData(type, v, p);
    if (!need->visitsValid || !need->platesValid) {
        lastError = need->visitsValid
            ? QStringLiteral("Invalid plates specified: '") + plateText + QStringLiteral("'.")
            : QStringLiteral("Invalid visits specified: '") + visitText + QStringLiteral("'.");
        delete need;
        return false;
    }
    // The stored texts have "ALL" already turned into "*", so a lookup by text has to pass "*";
    // the error messages above quote the caller's own wording.
    need->visitText = v;
    need->plateText = p;
    need->pending = pending;
    // An exit-time entry leaves updated alone, since the need list has not changed yet.
    if (atExit) {
        exitList.append(need);
    } else {
        needList.append(need);
        updated = true;
    }
    return true;
}

bool EcNeed::addNeedData(VXNeed_Type type, const QString &visits, const QString &plates, bool atExit)
{
    if (int(type) < VXNEED_HIDE || int(type) > VXNEED_TRIM) {
        lastError = QStringLiteral("Invalid action specified: ") + QString::number(int(type));
        return false;
    }
    return add(int(type), visits, plates, atExit, false);
}

bool EcNeed::addNeedData(const QString &visits, const QString &plates, bool atExit, bool pending)
{
    return add(VXNEED_PLAIN, visits, plates, atExit, pending);
}

NeedData *EcNeed::getNeedData(int visit, int plate, bool withExitList) const
{
    if (withExitList) {
        for (auto it = exitList.crbegin(); it != exitList.crend(); ++it)
            if (!(*it)->pending && (*it)->matches(visit, plate))
                return *it;
    }
    for (auto it = needList.crbegin(); it != needList.crend(); ++it)
        if (!(*it)->pending && (*it)->matches(visit, plate))
            return *it;
    return nullptr;
}

NeedData *EcNeed::getNeedData(const QString &visitText, const QString &plateText) const
{
    for (auto it = needList.crbegin(); it != needList.crend(); ++it)
        if ((*it)->visitText == visitText && (*it)->plateText == plateText)
            return *it;
    return nullptr;
}

void EcNeed::commitTrigAction(int visit, int plate)
{
    // The newest matching entry decides; one behind it stays as it is.
    for (const QList<NeedData *> *list : { &exitList, &needList }) {
        // The exit list goes first, the order getNeedData follows when asked to include it.
        for (auto it = list->crbegin(); it != list->crend(); ++it) {
            if ((*it)->matches(visit, plate)) {
                (*it)->pending = false;
                return;
            }
        }
    }
}

void EcNeed::clear()
{
    // Pointers handed out by getNeedData are dead after this.
    updated = false;
    qDeleteAll(needList);
    needList.clear();
    clearExitNeedData();
}

void EcNeed::clearExitNeedData()
{
    qDeleteAll(exitList);
    exitList.clear();
}

void EcNeed::applyExitNeedData()
{
    // Appending in order keeps the newest exit entry the newest overall. The pointers change owner
    // here, so the exit list is emptied without deleting them.
    for (NeedData *need : exitList) {
        needList.append(need);
        updated = true;
    }
    exitList.clear();
}

void EcNeed::dump() const
{
    for (int i = 0; i < needList.size(); ++i) {
        const NeedData *n = needList.at(i);
        qDebug().noquote() << QStringLiteral("%1: action=%2, visit=%3, plate=%4")
                                  .arg(i + 1)
                                  .arg(n->type)
                                  .arg(n->visits.GetRangeString(), n->plates.GetRangeString());
    }
}
