#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class MissingMap;
class OdmFormRef;
class OdmItemGroupRef;
class OdmItemRef;
class OdmStudyEventRef;
class QTextStream;
class QXmlStreamWriter;
class Record;
class Study;
class VXeventLoop;

// The progress of the subjects' export, a window of the GUI library: it
// shows the text and the value, and tells whether the user pressed Cancel.
class OdmProgress
{
public:
    virtual ~OdmProgress() = default;
    virtual void setLabelText(const QString &text) = 0;
    virtual void setValue(int value) = 0;
    virtual bool wasCanceled() const = 0;
};

// Makes the progress window for n subjects (range 0 to n + 1) showing the
// first text; the GUI library installs it, without one no progress shows.
using OdmProgressFactory = std::function<std::unique_ptr<OdmProgress>(int subjects, const QString &firstText)>;

class OdmItemData
{
public:
    void setItemRef(OdmItemRef *r) { ref = r; }

    QString ItemOID;
    OdmItemRef *ref = nullptr;
    QXmlStreamWriter *writer = nullptr;
};

// The page a form stands for: its subject, its study event's visit and its
// own plate. The form's key items (VXPLATE, VXSEQ, VXPID) are these, not
// what the record line says: a line the server sent under another page's
// keys is still written as the form it was asked for.
struct OdmFormKeys
{
    quint64 id = 0;
    unsigned visit = 0;
    unsigned plate = 0;
};

class OdmItemGroupData
{
public:
    OdmItemGroupData() = default;
    ~OdmItemGroupData() { qDeleteAll(items); }
    OdmItemGroupData(const OdmItemGroupData &) = delete;
    OdmItemGroupData &operator=(const OdmItemGroupData &) = delete;

    void setItemGroupRef(OdmItemGroupRef *ref);
    const QList<OdmItemData *> &getItemDataList() const { return items; }
    // Writes the group's items of the record as the form of `keys`; without
    // `seesBlinded` the values of hidden and masked fields stay out of the
    // file, whatever the server sent.
    void writeItemGroupData(Record *record, bool seesBlinded, const OdmFormKeys &keys);

    QString ItemGroupOID;
    OdmItemGroupRef *ref = nullptr;
    QList<OdmItemData *> items;
    const MissingMap *missingMap = nullptr;
    QXmlStreamWriter *writer = nullptr;
};

class OdmFormData
{
public:
    OdmFormData() = default;
    ~OdmFormData() { qDeleteAll(groups); }
    OdmFormData(const OdmFormData &) = delete;
    OdmFormData &operator=(const OdmFormData &) = delete;

    void setFormRef(OdmFormRef *ref);
    const QList<OdmItemGroupData *> &getItemGroupDataList() const { return groups; }
    void writeFormData(Record *record, bool seesBlinded, const OdmFormKeys &keys);

    QString FormOID;
    OdmFormRef *ref = nullptr;
    QList<OdmItemGroupData *> groups;
    QXmlStreamWriter *writer = nullptr;
};

class OdmStudyEventData
{
public:
    OdmStudyEventData() = default;
    ~OdmStudyEventData() { qDeleteAll(forms); }
    OdmStudyEventData(const OdmStudyEventData &) = delete;
    OdmStudyEventData &operator=(const OdmStudyEventData &) = delete;

    void setStudyEventRef(OdmStudyEventRef *ref);
    const QList<OdmFormData *> &getFormDataList() const { return forms; }

    QString StudyEventOID;
    OdmStudyEventRef *ref = nullptr;
    QList<OdmFormData *> forms;
    QXmlStreamWriter *writer = nullptr;
};

// The ClinicalData element: asks the server for the subjects that match the
// export's criteria, then for one record per subject, study event and form,
// each waited for in the wait loop, and writes the records as the metadata
// shapes them.
class OdmClinicalData : public QObject
{
    Q_OBJECT
public:
    explicit OdmClinicalData(QObject *parent = nullptr);
    ~OdmClinicalData() override;

    void setStudy(Study *study);
    void setXmlWriter(QXmlStreamWriter *w) { writer = w; }
    void setStudyOID(const QString &oid) { studyOID = oid; }
    void setMetaDataVersionOID(const QString &oid) { metaDataVersionOID = oid; }
    void addStudyEventRef(OdmStudyEventRef *ref);

    // The number of subjects found; -1 when the request failed (the message
    // says why).
    int getSubjects(const QString &sites, const QString &patients, const QString &visits, const QString &plates);
    bool reqSubjects(const QString &sites, const QString &patients, const QString &visits, const QString &plates);
    bool reqRecord(quint64 id, uint visit, uint plate);

    // The subjects written; -1 when the user cancelled, -2 when the
    // connection was lost (the message says why).
    int saveClinicalData();
    int writeSubjectData();
    bool writeSubjectData(quint64 id);
    void beginWriteClinicalData();
    void beginWriteSubjectData(quint64 id);
    void beginWriteStudyEventData(const QString &oid);
    void endWriteSubjectData();
    void endWriteStudyEventData();
    void endWriteClinicalData();

    bool event(QEvent *e) override;
    void buildSubjects(QTextStream &stream);
    // The page's record of a reply: of the page asked (id, visit, plate),
    // or of whatever page the reply's first record line names.
    void buildRecord(const QByteArray &body);
    void buildRecord(const QByteArray &body, quint64 id, uint visit, uint plate);

    // The request body of the subject search.
    static QByteArray subjectsBody(
        const QString &sites, const QString &patients, const QString &visits, const QString &plates);

    QString getMessage() const { return message; }
    // Why each form whose reply line did not fit its page was left out of
    // the last export, in the order they were read.
    const QStringList &getUnreadForms() const { return unreadForms; }
    const QList<quint64> &getSubjectList() const { return subjects; }
    const QList<OdmStudyEventData *> &getStudyEventDataList() const { return events; }
    Record *getRecord() const { return record; }

    static void setProgressFactory(OdmProgressFactory factory);

signals:
    void RequestProcessed(int status);

private:
    bool connectionUp() const;
    // A record request in two halves, so that the server can answer the
    // next form while this one's record is read and written: send, false
    // without a connection; push, the events ready now handled so that the
    // transport puts the request on the wire; wait, true for 200 or 404 with
    // the record's reply kept unread (at once when it came in during the
    // push); read, the kept reply made the current record.
    bool sendRecordRequest(quint64 id, uint visit, uint plate);
    void pushRecordRequest();
    bool waitRecordReply();
    void readRecordReply(quint64 id, uint visit, uint plate);
    void buildRecord(const QByteArray &body, quint64 id, uint visit, uint plate, bool asked);
    // A reply is in: the wait for it ends, or is not begun.
    void noteReply(int status);

    QString studyOID;
    QString metaDataVersionOID;
    VXeventLoop *loop = nullptr;
    Record *record = nullptr;
    QPointer<Study> study;
    QList<quint64> subjects;
    QList<OdmStudyEventData *> events;
    QXmlStreamWriter *writer = nullptr;
    QString message;
    QStringList unreadForms;
    // The body of the last record reply (status 200), not yet read.
    QByteArray recordReply;
    bool subjectOpen = false;
    bool eventOpen = false;
    // The connection was lost during the export: it ends there.
    bool lost = false;
    // The last reply came in since the last request was sent, with this
    // status.
    bool replyIn = false;
    int replyStatus = 0;
};
