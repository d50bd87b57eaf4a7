#pragma once

#include "entry/EdcWork.h"
#include "login/PermTypes.h"
#include "model/RangeList.h"
#include "model/UserRights.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QC_record;

class QXmlStreamReader;
class Record;
class Study;
class VXrole;
class VXrolePerm;
class VXuserRole;

// What the signed-in user may see and do in the open study. Filled once from
// the study-open reply: one role, one role assignment (sites or patients) and
// one permission row (visits, plates, right codes, levels) per permission
// record. Every keyed question is decided by the first assignment, in reply
// order, that covers the patient, visit and plate; the study-wide rights
// (tab pages and features) come from the roles' tab numbers. While the study
// is read-only every write answer is false.
//
// Keys always come as patient id, visit, plate; plate 0 stands for any
// plate. In two-level rights the first level is the record's present level,
// the second the level it will be saved at.
//
// Its own operations answer what the study and its tables ask of the
// user's permissions (UserRights).
class EdcUserPerm : public UserRights
{
public:
    EdcUserPerm(Study *study, const QString &userName);
    ~EdcUserPerm() override;
    EdcUserPerm(const EdcUserPerm &) = delete;
    EdcUserPerm &operator=(const EdcUserPerm &) = delete;

    // Reads the select-study reply. False when it grants no permission (no
    // accepted record, no "SUCCESS" "yes", no tab page, or in a setup-only
    // opening no setup tool). True with errorText (and *errorCode, when the
    // element carries a code) for an "ERROR" reply; errorCode is written only
    // then, so the caller presets it.
    bool loadXml(const QByteArray &reply, bool setupOnly, QString &errorText, int *errorCode);
    bool loadXml(const QByteArray &reply, bool setupOnly, QString &errorText, int &errorCode) override;
    // Reads one "PERMREC" element; the reader stands on its start tag and is
    // left on its end tag.
    void parseXmlPerm(QXmlStreamReader &reader);
    // Derives the tab and feature rights, allPatients, patientRanges and the
    // sign-off levels from the records.
    void applyPerm();

    void setDBReadOnly(bool on) { read_only = on; }
    bool isDBReadOnly() const { return read_only; }
    const QList<VXuserRole *> &getUserRoleList() const { return userRoles; }
    const QList<VXrole *> &getRoleList() const { return roles; }
    const QList<VXrolePerm *> &getRolePermList() const { return rolePerms; }
    void dumpPerm() const;
    Study *getStudy() const { return study; }
    QString getLoginName() const { return userName; }

    // Study-wide answers.
    bool hasToolPerm(EDC_Tool tool) const;
    bool hasReportPerm(const QString &name, bool studyReport) const;
    bool hasReloadPerm() const { return reload_study; }
    bool hasDisableEcPerm() const { return disable_ec; }
    bool hasQcDetailPerm() const { return qc_detail; }
    bool batchTab() const;
    unsigned int getAutoLogoutDefault() const override;
    unsigned int getAutoLogoutMaximum() const override;
    QStringList getRoleNames() const override;
    QList<int> signOffLevels() const;
    bool hasAllCenters() const;
    bool isPlateVisible(unsigned int plate) const;
    bool isPlateVisible(unsigned int visit, unsigned int plate) const;
    bool isVisitVisible(unsigned int visit) const override;
    // Whether some row that covers the plate may see its blinded fields.
    bool accessBlinded(int plate, bool unused) const;
    bool addPatient() const;

    // The visits of low..high that some row covers, as ascending disjoint
    // ranges: a visit range of any size is answered without walking it.
    QList<QPair<unsigned int, unsigned int>> visibleVisits(unsigned int low, unsigned int high) const override;
    // Whether some row covers the plate at one or more of the visit ranges.
    bool isPlateVisibleAtVisits(
        const QList<QPair<unsigned int, unsigned int>> &visits, unsigned int plate) const override;
    // Adds one record covering the patients (range text) at every site,
    // with the given visits and plates and no rights, and derives anew.
    void addRolePerm(const QString &visits, const QString &plates, const QString &patients);

    // Keyed answers.
    VXrolePerm *findRolePerm(unsigned long long pid, unsigned int visit, unsigned int plate) const;
    bool isPatientVisible(unsigned long long pid) const;
    QStringList getRoleNames(unsigned long long pid) const;
    QString getRoleName(unsigned long long pid, unsigned int visit, unsigned int plate) const;
    bool isPlateVisible(unsigned long long pid, unsigned int visit, unsigned int plate) const override;
    bool isVisitVisible(unsigned long long pid, unsigned int visit) const;
    bool accessBlinded(unsigned long long pid, unsigned int visit, unsigned int plate) const override;
    bool isRecordVisible(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    bool viewInternalQc(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    bool viewResolvedInternalQc(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    bool viewAllInternalQc(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    // Whether a query of the page at that level reaches the user: an
    // internal one only with the right to internal queries, and then every
    // one or only those resolved or pending. Other queries are not held
    // back here (their fields' blinding is the caller's).
    bool seesQuery(unsigned long long pid, unsigned int visit, unsigned int plate, int level, const QC_record &q) const;
    QList<int> getSignLevels(unsigned long long pid, unsigned int visit, unsigned int plate) const;
    int getLowestSignLevel(unsigned long long pid, unsigned int visit, unsigned int plate, int fallback) const;

    // Level tests on a row.
    static bool isGetLevel(const VXrolePerm *row, int level);
    static bool isModifyLevel(const VXrolePerm *row, int level);
    static bool isWriteLevel(const VXrolePerm *row, int level);
    static bool isLevelVisible(const VXrolePerm *row, int level);

    // Rights on data, queries and reasons: the row form (false for a null
    // row) and the keyed form (false while read-only or when no row governs
    // the keys).
    static bool createData(const VXrolePerm *row, int level);
    bool createData(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    static bool writeData(const VXrolePerm *row, int level);
    bool writeData(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    static bool modifyData(const VXrolePerm *row, int recLevel, int saveLevel);
    bool modifyData(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool ecModifyData(const VXrolePerm *row, int recLevel, int saveLevel);
    bool ecModifyData(
        unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool deleteData(const VXrolePerm *row, int recLevel, int saveLevel);
    bool deleteData(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;

    static bool createQc(const VXrolePerm *row, int level);
    bool createQc(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    static bool ecCreateQc(const VXrolePerm *row, int level);
    bool ecCreateQc(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    static bool writeQc(const VXrolePerm *row, int level);
    bool writeQc(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    static bool modifyQc(const VXrolePerm *row, int recLevel, int saveLevel);
    bool modifyQc(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool ecModifyQc(const VXrolePerm *row, int recLevel, int saveLevel);
    bool ecModifyQc(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool deleteQc(const VXrolePerm *row, int recLevel, int saveLevel);
    bool deleteQc(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool ecDeleteQc(const VXrolePerm *row, int recLevel, int saveLevel);
    bool ecDeleteQc(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool approveQc(const VXrolePerm *row, int recLevel, int saveLevel);
    bool approveQc(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool replyQc(const VXrolePerm *row, int recLevel, int saveLevel);
    bool replyQc(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;

    static bool createRsn(const VXrolePerm *row, int level);
    bool createRsn(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    static bool ecCreateRsn(const VXrolePerm *row, int level);
    bool ecCreateRsn(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    static bool writeRsn(const VXrolePerm *row, int level);
    bool writeRsn(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    static bool modifyRsn(const VXrolePerm *row, int recLevel, int saveLevel);
    bool modifyRsn(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool deleteRsn(const VXrolePerm *row, int recLevel, int saveLevel);
    bool deleteRsn(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool ecDeleteRsn(const VXrolePerm *row, int recLevel, int saveLevel);
    bool ecDeleteRsn(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool approveRsn(const VXrolePerm *row, int recLevel, int saveLevel);
    bool approveRsn(unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;
    static bool ecApproveRsn(const VXrolePerm *row, int recLevel, int saveLevel);
    bool ecApproveRsn(
        unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const;

    // Keyed only.
    bool canModifyData(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const;
    bool needPassword(unsigned long long pid, unsigned int visit, unsigned int plate) const;
    bool markLost(unsigned long long pid, unsigned int visit, unsigned int plate) const;
    static bool markLost(const VXrolePerm *row, unsigned int visit, unsigned int plate);

    // Answers on a whole record: may the user (byUser) or the user's edit
    // checks (byEc) change it; must it be shown read-only; may it be deleted
    // with its queries and reasons; has the user queries or reasons on it to
    // approve (approvable), some of them pending.
    bool isRecEditable(Record *record, EDC_Work work, int saveLevel, bool &byUser, bool &byEc) const;
    bool isRecReadonly(Record *record, EDC_Work work, int saveLevel) const;
    bool isRecDeletable(Record *record, EDC_Work work, int saveLevel) const;
    bool isReviewable(Record *record, EDC_Work work, int saveLevel, bool &approvable, bool &pending) const;

    // Study-wide rights, in this order; see applyPerm for the tab numbers
    // that set each one.
    bool dashboard_tab = false;
    bool info_tab = false;
    bool patient_tab = false;
    bool fax_tab = false;
    bool fax_retrieve = false;
    bool fax_option = false;
    bool fax_raw_entry = false;
    bool fax_task_define = false;
    bool data_tab = false;
    bool data_select = false;
    bool query_tab = false;
    bool reason_tab = false;
    bool report_tab = false;
    bool report_define = false;
    bool status_tab = false;
    bool list_tab = false;
    bool view_define = false;
    bool batch_tab = false;
    bool history_tab = false;
    bool print_data = false;
    bool bookmark_pdf = false;
    bool print_list = false;
    bool print_image = false;
    bool report_save = false;
    bool sas_jobs = false;
    bool import_data = false;
    bool import_crf = false;
    bool data_option = false;
    bool submit_pdf = false;
    bool reload_study = false;
    bool disable_ec = false;
    bool qc_detail = false;

private:
    bool read_only = false;
    QString userName;
    Study *study;

public:
    // The site the windows work inside, or -1; when 0 or more it stands for
    // the patient's site in the site tests.
    int currentSite = -1;

private:
    QList<VXrolePerm *> rolePerms;
    QList<VXuserRole *> userRoles;
    QList<VXrole *> roles;

public:
    // Whether the user covers every patient, and otherwise the union of the
    // assignments' patient ranges, in assignment order (what the site list
    // shows).
    bool allPatients = true;
    Q_UINT64RangeList patientRanges;
    bool coversAllPatients() const override { return allPatients; }
    const Q_UINT64RangeList &coveredPatients() const override { return patientRanges; }

private:
    mutable QList<int> signOffLevelList;
    mutable QList<int> signLevelList;

    unsigned int siteOfPatient(unsigned long long pid) const;
    VXrolePerm *governingRow(unsigned long long pid, unsigned int visit, unsigned int plate, int site) const;
    static bool coversByPatientOrSite(const VXuserRole *assignment, unsigned long long pid, unsigned int site);
    // Moves a permission record's three parts into the lists, linked.
    void appendRecord(VXrole *role, VXuserRole *assignment, VXrolePerm *row);
    void clearRecords();
    // seesQuery under the row that governs the page.
    bool seesQuery(const VXrolePerm *row, int level, const QC_record &q) const;
};
