#pragma once

#include "model/Module.h"
#include "model/Study.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdio>

class Module;
class ModuleRef;
class MOD_record;
class QTextStream;
class Study;
class VXeventLoop;

// The store of one module's exported rows: one MOD_record per module
// instance of a record, kept in key order (patient, visit, plate, module,
// instance), with the queries, reasons and secondary images of the module's
// fields. It holds one module at a time; a new export empties it first.
class ExpModData : public QObject
{
    Q_OBJECT
public:
    explicit ExpModData(QObject *parent);
    ~ExpModData() override;

    void setStudy(Study *s) { study = s; }
    bool setExpModule(int moduleId, bool attachNotes);
    bool setExpModule(const QString &moduleName, bool attachNotes);

    // Rows added from one plate export; -1 when the file cannot be opened.
    int loadPlate(int plate, QTextStream &in);
    int loadPlate(int plate, const QString &fileName);
    int loadPlate(int plate, FILE *file);
    bool loadRecord(unsigned long long patientId, unsigned visit, unsigned plate, QTextStream &in, int recordPosition);

    QList<MOD_record *> *getModRecList() { return &records; }
    const QList<MOD_record *> &getLoadingList() const { return loading; }
    QList<int> getPlateList() const { return plateMap.keys(); }
    QList<ModuleRef *> *getModRefList(int plate) const { return plateMap.value(plate, nullptr); }
    int getModRefCnt(int plate) const;
    int getModID() const { return modId; }
    Module *getModule() const { return module; }

    void addModRec(MOD_record *row);
    // Takes the note, read and withheld by the one reader of page replies.
    void addQuery(QC_record *q, bool retry);
    void addReason(RSN_record *r, bool retry);
    int findModRecord(unsigned long long patientId, unsigned visit, unsigned plate, int moduleId, int instance) const;
    int findIndex(
        int start, unsigned long long patientId, unsigned visit, unsigned plate, int moduleId, int instance) const;
    bool findLoadingModRecs(unsigned long long patientId, unsigned visit, unsigned plate, bool sorted);
    bool getKey(int position, unsigned long long &patientId, unsigned &visit, unsigned &plate, int &moduleId,
        int &instance) const;
    void clear();
    // Deletes the rows only; the module and its plates stay.
    void clearRows();
    void clearLoading() { loading.clear(); }
    void dump() const;

    QString errorText;

private:
    QList<MOD_record *> makeRows(const class Record &rec, const QList<ModuleRef *> &refs) const;
    static void blank(MOD_record *row);

    QPointer<Study> study;
    bool attachNotes = true;
    int modId = 0;
    QPointer<Module> module;
    QList<MOD_record *> records;
    QList<MOD_record *> loading;
    QMap<int, QList<ModuleRef *> *> plateMap;
};

// The module listing's requests: the plate exports of a module, single
// records again, a faxed page's context, a page's history and the record
// keys a server edit-check program lists. Each request waits for its reply
// in a loop of its own; the replies fill the export store.
class ReqModData : public QObject
{
    Q_OBJECT
public:
    explicit ReqModData(QObject *parent);
    ~ReqModData() override;

    void setStudy(Study *s);
    Study *getStudy() const { return study; }
    ExpModData *getExpModData() const { return store; }

    bool reqExpModule(int moduleId);
    bool reqExpModule(const QString &moduleName);
    bool reqExpPlate(unsigned plate);
    bool reqExpRecord(unsigned long long patientId, unsigned visit, unsigned plate, int recordPosition);
    bool reqExpContext(const QString &faxName);
    bool reqExpProgram(const QString &spec);
    bool reqExpHistory(unsigned long long patientId, unsigned visit, unsigned plate);

    bool event(QEvent *e) override;
    void buildPlate(QTextStream &in);
    void buildRecord(QTextStream &in);
    void buildDrfList(QTextStream &in);
    void buildContext(QTextStream &in);
    void buildHistory(QTextStream &in);

    int progKeyCount() const { return int(progKeys.size()); }
    void clearProgKey() { progKeys.clear(); }
    bool findProgKey(unsigned long long patientId, unsigned visit, unsigned plate) const;
    const QStringList &getProgKeys() const { return progKeys; }

    QString errorText;
    QString contextText;
    QString historyText;

signals:
    void RequestProcessed(int status);

private:
    bool connectionUp() const;
    int wait();

    unsigned long long reqPatient = quint64(-1);
    unsigned reqVisit = unsigned(-1);
    unsigned reqPlate = unsigned(-1);
    int reqModule = -1;
    int reqPosition = -1;
    VXeventLoop *loop;
    QPointer<Study> study;
    ExpModData *store;
    bool contextRunning = false;
    QString faxName;
    QStringList progKeys;
};
