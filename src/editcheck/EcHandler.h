#pragma once

// The methods behind the edit-check built-ins, shared by the interactive
// handler (EdcEC) and the batch handler (BatchEC). The flat entry points
// (EcBridge.h) call them on one of the two. Every method answers the empty
// result here (0, no text, nothing done); the handlers override what their
// side supports. Text results are UTF-8; a null QByteArray is "no text".

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class LocalLine;
class QC_record;

enum VXAccess_Type {
    VXACCESS_NORMAL = 0,
    VXACCESS_VIEWONLY = 1,
    VXACCESS_MASKED = 2,
    VXACCESS_HIDDEN = 3,
    VXACCESS_IMMUTABLE = 4
};
enum VXNeed_Type { VXNEED_HIDE = 0, VXNEED_REQUIRED = 1, VXNEED_OPTIONAL = 2, VXNEED_UNEXPECTED = 3, VXNEED_TRIM = 4 };
enum VXPref_Type { VXPREF_CURRENT = 0, VXPREF_SESSION = 1, VXPREF_PERMANENT = 2 };

// One query field that vxeditqc sets: its position in the query record and
// the new text; a list of them ends with position -1.
struct qcedit_data
{
    int position;
    const char *value;
};

class EcHandler : public QObject
{
    Q_OBJECT
public:
    explicit EcHandler(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // Compile results (the two sides join the message texts differently).
    virtual void setErrorCount(int errors, int warnings)
    {
        errorCount = errors;
        warningCount = warnings;
    }
    int getErrorCount() const { return errorCount; }
    int getWarningCount() const { return warningCount; }
    virtual void setErrorString(const QString &text) { errorString = text; }
    virtual void appendErrorString(const QString &text) = 0;
    virtual void setEcEnabled(bool on) { ecEnabled = on; }
    virtual bool isEcEnabled() const { return ecEnabled && errorCount == 0; }

    // Built-ins.
    virtual int tool_handler(const QString &) { return 0; }
    virtual QByteArray getreason_handler(quint64, unsigned, unsigned, int) { return {}; }
    virtual int anyreason_handler(quint64, unsigned, unsigned, unsigned) { return 0; }
    virtual int anympqc_handler(quint64, unsigned, unsigned) { return 0; }
    virtual int delmpqc_handler(quint64, unsigned, unsigned) { return 0; }
    virtual int mpqc_handler(quint64, unsigned, unsigned, const QString &, int, int, const QString &) { return 0; }
    virtual int editqc_handler(int, const qcedit_data *, const char *) { return 0; }
    virtual int legal_handler(unsigned, int, const QString &) { return 0; }
    virtual int direction_handler() { return 0; }
    virtual int batch_handler() { return 0; }
    virtual QByteArray qcinfo2_handler(quint64, unsigned, unsigned, int, int) { return {}; }
    virtual QByteArray qcinfo_handler(quint64, unsigned, unsigned, int, int) { return {}; }
    virtual QByteArray anyqc2_handler(int) { return {}; }
    virtual int anyqc_handler(int, int) { return 0; }
    virtual int addqc_handler(int, int, const QString &, int, int, const QString &, int, const char *) { return 0; }
    virtual int moveto_handler(int) { return 0; }
    virtual int illegal_handler(int, int) { return 0; }
    virtual QByteArray lookup_handler(const char *, const char *, const char *, int) { return {}; }
    // The code and its label when the value is one of the study's missing-value codes, else empty.
    virtual QStringList missing_handler(const QString &) { return {}; }
    virtual int perms_handler(quint64, unsigned, unsigned) { return 0; }
    // Fill record with the text of the record (query record); 0 when found.
    virtual int getQCrecord_handler(quint64, unsigned, unsigned, unsigned, QByteArray &record, bool, int)
    {
        record.clear();
        return -1;
    }
    virtual int getrecord_handler(quint64, unsigned, unsigned, QByteArray &record)
    {
        record.clear();
        return -1;
    }
    virtual int ask_handler(const QString &, int, const QString &, const QString &) { return 0; }
    virtual QByteArray addreason_handler(int, const QString &, int, const char *) { return {}; }
    virtual int message_handler(int, const QString &) { return 0; }
    virtual int password_handler(const char *, int, bool, bool, bool) { return 0; }
    virtual int center_handler(quint64) { return 0; }
    virtual QByteArray prefinfo_handler(const char *) { return {}; }
    virtual QByteArray capture_handler(const char *, const char *, const char *) { return {}; }
    virtual QByteArray task_handler(int, quint64, unsigned, unsigned) { return {}; }
    virtual QByteArray view_handler() { return {}; }
    virtual QByteArray mode_handler() { return {}; }
    virtual QByteArray whoami_handler() { return {}; }
    virtual QByteArray execute_handler(const char *, const char *) { return {}; }
    virtual int trigger_handler(quint64, unsigned, unsigned, int, int, const char *, int) { return 0; }
    virtual int pref_handler(const char *, const char *, VXPref_Type) { return 0; }
    virtual void need_handler(VXNeed_Type, const char *, const char *) { }
    virtual void autoreason_handler(int) { }
    virtual QByteArray accessinfo_handler(int) { return {}; }
    virtual void access_handler(int, VXAccess_Type) { }
    virtual int stay_handler(int) { return 0; }
    virtual int field_changed_handler(int) { return 0; }
    virtual QByteArray getseq_handler(quint64, unsigned) { return {}; }
    virtual QByteArray role_handler(quint64, unsigned, unsigned) { return {}; }
    virtual void logout_handler(const char *) { }
    virtual void closestudy_handler(const char *) { }
    virtual int metastatus_handler(
        const char *, const char *, const char *, const char *, const char *, const char *, const char *)
    {
        return 0;
    }
    virtual int mail_handler(const char *, const char *, const char *, const char *) { return 0; }

protected:
    // The record the running check works on, as it stands (exec_data): the
    // page's text the handler handed the check, no reply's line.
    static LocalLine workLine();

    int errorCount = 0;
    int warningCount = 0;
    QString errorString;
    bool ecEnabled = false;
};

// The query and reason built-ins as each handler declares them: the
// interactive handler acts on the page the user works on, the batch handler
// on the record a batch run processes; both choose a query and list its
// attributes for the current record (getQcRecord, getQcAttrValues) and read
// another page's reason line from the server (getRsnRecordFromDB).
#define EC_QUERY_AND_REASON_BUILTINS                                                                                   \
    int addqc_handler(int field, int problem, const QString &query, int usage, int type, const QString &note,          \
        int direct, const char *label) override;                                                                       \
    int editqc_handler(int field, const qcedit_data *changes, const char *label) override;                             \
    int mpqc_handler(quint64 id, unsigned visit, unsigned plate, const QString &query, int usage, int type,            \
        const QString &note) override;                                                                                 \
    int delmpqc_handler(quint64 id, unsigned visit, unsigned plate) override;                                          \
    int anympqc_handler(quint64 id, unsigned visit, unsigned plate) override;                                          \
    int anyqc_handler(int field, int problem) override;                                                                \
    QByteArray anyqc2_handler(int field) override;                                                                     \
    QByteArray qcinfo_handler(quint64 id, unsigned visit, unsigned plate, int field, int problem) override;            \
    QByteArray qcinfo2_handler(quint64 id, unsigned visit, unsigned plate, int field, int index) override;             \
    int getQCrecord_handler(quint64 id, unsigned visit, unsigned plate, unsigned field, QByteArray &out,               \
        bool missingPageOnly, int problem) override;                                                                   \
    QByteArray addreason_handler(int field, const QString &text, int flag, const char *checkName) override;            \
    QByteArray getreason_handler(quint64 id, unsigned visit, unsigned plate, int field) override;                      \
    int anyreason_handler(quint64 id, unsigned visit, unsigned plate, unsigned field) override;                        \
    int getRsnRecordFromDB(quint64 id, unsigned visit, unsigned plate, int field, QByteArray &out);                    \
    QC_record *getQcRecord(int field, bool missingPageOnly, int problem) const;                                        \
    QString getQcAttrValues(int field, int index) const;
