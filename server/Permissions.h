#pragma once

#include "RangeText.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One accepted permission record of a user's permission XML: a role
// assignment (sites or patients) with its permission row.
struct PermRow
{
    QString roleName;
    RangeText sites;
    RangeText patients;
    RangeText visits;
    RangeText plates;
    RangeText getLevels;
    RangeText modifyLevels;
    RangeText writeLevels;
    RangeText tabs;
    RangeText tools;
    // Report names the role may run ("*" for all): the system's and the
    // study's own.
    QStringList reports;
    QStringList studyReports;
    QSet<int> data;
    QSet<int> qc;
    QSet<int> reason;
    // Internal queries: 0 none, 1 pending and resolved ones, 2 all.
    int internalQc = 0;
    // The row may see the values of masked and hidden (blinded) fields.
    bool blinded = false;

    // A page stored at the level may be read and changed under the row.
    bool changesAt(uint level) const { return getLevels.contains(level) && modifyLevels.contains(level); }
};

// The rights of one user in one study, read from the same permission XML
// that the select-study reply carries, so the stand-in decides every read
// and write itself and never trusts the client's own checks.
class Permissions
{
public:
    // Reads the records meant for this login and study; false when the
    // document holds none.
    bool load(const QByteArray &xml, const QString &login, unsigned study);

    bool readOnly() const { return studyReadOnly; }
    bool isEmpty() const { return rows.isEmpty(); }

    // The first row, in document order, whose assignment covers the patient
    // (by patient range, or by site when the patient range is "*") and whose
    // row covers the visit and, unless plate is 0, the plate.
    const PermRow *governing(quint64 pid, unsigned site, unsigned visit, unsigned plate) const;
    bool patientVisible(quint64 pid, unsigned site) const;
    // True when some row that reaches the patient (and the visit, unless it
    // is negative) lets the user change anything there: data, queries or
    // reasons, in a study that is not read-only.
    bool mayChangeAny(quint64 pid, unsigned site, qint64 visit) const;
    // True when the row lets the user change anything on a page at the
    // level (a page not yet made when exists is false): a page at a level
    // the user may not see is not the user's to change at all.
    static bool mayChangePage(const PermRow &row, uint level, bool exists);
    // Whether the row may see the query line: internal queries (usage 2)
    // reach only rows that may see them, 1 limiting that to pending and
    // resolved ones.
    static bool seesQuery(const PermRow &row, const QStringList &query);
    // The same of a query of the status and use (its first and
    // twenty-second fields).
    static bool seesQuery(const PermRow &row, int status, int use);
    // True when some assignment may reach a patient of the site at all: a
    // site assignment that names the site, or a patient range that meets
    // the pids the study places there (sitePids, as sorted spans).
    bool siteVisible(unsigned site, const QList<QPair<quint64, quint64>> &sitePids) const;
    // True when some role lists the tool number.
    bool hasTool(unsigned tool) const;
    // True when some row grants the data right code (1 create, 2 change).
    bool hasDataRight(int code) const;
    // True when the user may store a page's image or document, as entering
    // data does: a right to create or change pages, in a study that is not
    // read-only.
    bool storesImages() const { return !studyReadOnly && (hasDataRight(1) || hasDataRight(2)); }
    // True when some role opens the tab number.
    bool hasTab(unsigned tab) const;
    // The names of the user's roles in the study, each once.
    QStringList roleNames() const;
    // True when some role opens the Faxes tab (tabs 7, 21, 22 or 25), the
    // right to work the study's new pages.
    bool hasFaxTab() const;
    // Whether the user sees the masked and hidden values of the plate's
    // page at the patient's visit, by the role that governs there; at a
    // visit not known (negative), only when every role that governs the
    // patient's page of the plate at some visit may see them.
    bool seesBlindedOn(quint64 pid, unsigned site, qint64 visit, unsigned plate) const;
    // True when the user reads every page of the study whole: the first
    // role, which governs every page then, reaches every site, patient,
    // visit and plate, sees pages of every level (0 to 7) and the masked
    // and hidden fields.
    bool readsWholeStudy() const;
    // The same but for the masked and hidden fields: the user reads every
    // page of the study.
    bool readsEveryPage() const;
    // True when the first role, which governs every page then, sees every
    // internal query.
    bool seesEveryQuery() const { return !rows.isEmpty() && rows.first().internalQc == 2; }
    // True when every row may see blinded fields: the test for a page whose
    // keys are not known yet (a new page read without its patient id).
    bool blindedEverywhere() const;
    // True when some row reads every record of the study: every site,
    // patient, visit and plate, at every level.
    bool readsEveryRecord() const;
    // Whether the user sees the masked and hidden values of a new page not
    // yet filed: with its keys known as on the page at its keys, read
    // without them (no patient id, or a plate not known) only when every
    // role may see them.
    bool seesBlindedOnNewPage(bool keysKnown, quint64 pid, unsigned site, unsigned visit, unsigned plate) const;
    // True when some role lists the report (or "*"); studyReport picks the
    // study's own reports over the system's.
    bool hasReport(const QString &name, bool studyReport) const;
    // True when the roles open one of the program's working tabs (the
    // same test the program makes of the select-study reply), so the study
    // belongs on the program's study list.
    bool grantsProgramTabs() const;

private:
    QList<PermRow> rows;
    bool studyReadOnly = false;
};
