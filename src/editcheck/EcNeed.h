#pragma once

// The need list of the open patient: which visits and plates the edit checks
// declared required, optional, unexpected or hidden (vxneed), and the plain
// declarations of visits and pages the user opened or a queued trigger names.
// Declarations of a plate-exit check wait in the exit-time list until the
// page's outcome is known; the others take effect at once. The newest
// declaration that covers a visit or plate is the one in force.

#include "editcheck/EcHandler.h"
#include "model/RangeList.h"

#include <QList>
#include <QString>

// A declaration with no need state: the record tree applies none for it.
constexpr int VXNEED_PLAIN = 99;

struct NeedData
{
    NeedData(int type, const QString &visits, const QString &plates);

    // Whether the entry speaks of visit v and plate p (a plate of 0 or less
    // asks about the visit itself).
    bool matches(int v, int p) const;

    int type = VXNEED_PLAIN;
    QString visitText;
    QString plateText;
    Q_UINT32RangeList visits;
    Q_UINT32RangeList plates;
    bool visitsValid = false;
    bool platesValid = true;
    bool wholeVisit = false;
    bool pending = false;
};

class EcNeed
{
public:
    EcNeed() = default;
    ~EcNeed();
    EcNeed(const EcNeed &) = delete;
    EcNeed &operator=(const EcNeed &) = delete;

    // A declaration of a need type; false with lastError when refused.
    bool addNeedData(VXNeed_Type type, const QString &visits, const QString &plates, bool atExit);
    // A plain declaration (type 99), pending while its trigger is queued.
    bool addNeedData(const QString &visits, const QString &plates, bool atExit, bool pending);
    // The declaration in force for a visit and plate, or null; the
    // exit-time list first when asked. Pending entries are passed over.
    NeedData *getNeedData(int visit, int plate, bool withExitList) const;
    // The newest committed entry stored with exactly these texts.
    NeedData *getNeedData(const QString &visitText, const QString &plateText) const;
    // The trigger of that page was carried out: its declaration counts now.
    void commitTrigAction(int visit, int plate);

    int count() const { return int(needList.size()); }
    bool isUpdated() const { return updated && !needList.isEmpty(); }
    void setUpdated(bool on) { updated = on; }
    void clear();
    void clearExitNeedData();
    void applyExitNeedData();
    void dump() const;

    QList<NeedData *> needList;
    QList<NeedData *> exitList;
    QString lastError;
    bool updated = false;

private:
    bool add(int type, const QString &visits, const QString &plates, bool atExit, bool pending);
};
