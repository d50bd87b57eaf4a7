#pragma once

#include "login/PermTypes.h"
#include "model/RangeList.h"

#include <QString>
#include <QStringList>

class VXrole;

// One permission row of a role: the visits and plates it covers, its right
// codes on data, queries and reasons, the validation levels whose records it
// may read (get), change (modify) and save (write), its blinded-field right
// and its view of internal queries. The row never deletes its role.
class VXrolePerm
{
public:
    VXrolePerm(VXrole *role, unsigned int number);
    // A row read from a field list that isRecordValid accepted.
    VXrolePerm(VXrole *role, const QStringList &values);
    // A copy of another row for a role, under a new number.
    VXrolePerm(VXrole *role, const VXrolePerm *source, unsigned int number);

    unsigned int id() const { return rowNumber; }
    EDC_Status status() const { return rowStatus; }
    VXrole *role() const { return ownerRole; }
    Q_UINT32RangeList *visits() { return &visitList; }
    const Q_UINT32RangeList *visits() const { return &visitList; }
    Q_UINT32RangeList *plates() { return &plateList; }
    const Q_UINT32RangeList *plates() const { return &plateList; }
    Q_UINT32RangeList *getLevels() { return &getList; }
    const Q_UINT32RangeList *getLevels() const { return &getList; }
    Q_UINT32RangeList *modifyLevels() { return &modifyList; }
    const Q_UINT32RangeList *modifyLevels() const { return &modifyList; }
    Q_UINT32RangeList *writeLevels() { return &writeList; }
    const Q_UINT32RangeList *writeLevels() const { return &writeList; }
    unsigned int *data() { return &dataBits; }
    unsigned int *qc() { return &qcBits; }
    unsigned int *reason() { return &reasonBits; }
    // The set codes as decimal texts, ascending.
    QStringList dataSL() const { return gen_Perms(&dataBits, 32); }
    QStringList qcSL() const { return gen_Perms(&qcBits, 32); }
    QStringList reasonSL() const { return gen_Perms(&reasonBits, 32); }
    // The set bits 0 to count - 1 of a word as decimal texts, ascending.
    static QStringList gen_Perms(const unsigned int *word, unsigned int count);
    bool blindedVar() const { return blinded; }
    EDC_View_InternalQC internalQC() const { return internalView; }

    // Whether a code word holds a code (codes of 32 or more never do).
    bool hasData(unsigned int code) const { return holds(dataBits, code); }
    bool hasQC(unsigned int code) const { return holds(qcBits, code); }
    bool hasReason(unsigned int code) const { return holds(reasonBits, code); }

    void setID(unsigned int number) { rowNumber = number; }
    void setStatus(EDC_Status s) { rowStatus = s; }
    void setRole(VXrole *r) { ownerRole = r; }
    // Range texts: "*" for every number, empty for none; a malformed text
    // keeps what was read before the fault.
    void setVisits(const QString &ranges);
    void setPlates(const QString &ranges);
    void setGetLevels(const QString &ranges);
    void setModifyLevels(const QString &ranges);
    void setWriteLevels(const QString &ranges);
    // Codes as decimal texts; texts that are no number and codes outside the
    // kind's set are dropped.
    void setData(const QStringList &codes);
    void setQC(const QStringList &codes);
    void setReason(const QStringList &codes);
    void setBlindedVar(bool on) { blinded = on; }
    void setInternalQC(EDC_View_InternalQC view) { internalView = view; }

    // Field list: role number, row number, status, visits, plates, data,
    // query and reason codes, get, modify and write levels, blinded, internal
    // query view.
    QStringList currentValues() const;
    static bool isRecordValid(const QStringList &values, unsigned int &failedIndex);

private:
    static bool holds(unsigned int word, unsigned int code) { return code < 32 && (word >> code) & 1u; }

    unsigned int rowNumber = 0;
    VXrole *ownerRole = nullptr;
    EDC_Status rowStatus = EDC_STATUS_NEW;
    Q_UINT32RangeList visitList;
    Q_UINT32RangeList plateList;
    unsigned int dataBits = 0;
    unsigned int qcBits = 0;
    unsigned int reasonBits = 0;
    Q_UINT32RangeList getList;
    Q_UINT32RangeList modifyList;
    Q_UINT32RangeList writeList;
    bool blinded = false;
    EDC_View_InternalQC internalView = EDC_VIEW_IQC_NONE;
};
