#pragma once

// The history of a batch run log that keeps its earlier runs: the earlier
// log as a tree of entries, the tables that tell the run logger whether an
// entry repeats the earlier log, the marks of the earlier entries this run
// met again, and the writers of what stays valid (and of a whole document).

#include "batch/BatchEntries.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdio>

class QFile;
class QXmlStreamReader;
class QXmlStreamWriter;

class BatchHist : public QObject
{
    Q_OBJECT
public:
    BatchHist() = default;
    ~BatchHist() override;

    void setMultipleQcEnabled(bool on)
    {
        multipleQcRequested = on;
        multipleQcActive = on;
    }

    // Reading the earlier log: true when the entry is kept.
    bool addD(const BatchD *e);
    bool addS(const BatchS *e);
    bool addQ(const BatchQ *e);
    bool addEQ(const BatchEQ *e);
    bool addM(const BatchM *e);
    bool addMQ(const BatchMQ *e);
    bool addMX(const BatchMX *e);
    bool addVM(const BatchM *e);
    bool addRM(const BatchM *e);

    // Before the logger writes an entry: true when it is to be written.
    bool checkD(const BatchD *e) const;
    bool checkS(const BatchS *e) const;
    bool checkQ(const BatchQ *e) const;
    bool checkEQ(const BatchEQ *e) const;
    bool checkM(const BatchM *e) const;
    bool checkMQ(const BatchMQ *e) const;
    bool checkMX(const BatchMX *e) const;
    bool checkVM(const BatchM *e) const;
    bool checkRM(const BatchM *e) const;

    // An earlier entry this run met again.
    void add_mD(const BatchD *e);
    void add_mS(const BatchS *e);
    void add_mQ(const BatchQ *e);
    void add_mEQ(const BatchEQ *e);
    void add_mM(const BatchM *e);
    void add_mMQ(const BatchMQ *e);
    void add_mMX(const BatchMX *e);
    void add_mVM(const BatchM *e);
    void add_mRM(const BatchM *e);

    // Whether an earlier entry is kept.
    bool exist_mD(const BatchD *e) const;
    bool exist_mS(const BatchS *e) const;
    bool exist_mQ(const BatchQ *e) const;
    bool exist_mEQ(const BatchEQ *e) const;
    bool exist_mM(const BatchM *e) const;
    bool exist_mMQ(const BatchMQ *e) const;
    bool exist_mMX(const BatchMX *e) const;
    bool exist_mVM(const BatchM *e) const;
    bool exist_mRM(const BatchM *e) const;

    // An earlier entry met again that this run did (its committed above 0,
    // the record saved): the merge writes it back with this run's outcome,
    // still under the run that first logged it. doneAs gives -1 when this
    // run did not do it.
    void setDone(const BatchD *e);
    void setDone(const BatchS *e);
    void setDone(const BatchQ *e);
    void setDone(const BatchEQ *e);
    void setDone(const BatchMQ *e);
    void setDone(const BatchMX *e);
    int doneAs(const BatchD *e) const;
    int doneAs(const BatchS *e) const;
    int doneAs(const BatchQ *e) const;
    int doneAs(const BatchEQ *e) const;
    int doneAs(const BatchMQ *e) const;
    int doneAs(const BatchMX *e) const;

    // The records this run could not process keep all their entries.
    void add_mK(BatchK k);
    bool exist_mK(BatchK k) const;

    void addBatchR(BatchR *r);
    void addBatchM(BatchM *m);
    void addBatchMptr(BatchM *m);

    void clear();
    void clearHist();
    void clearHash();

    // Reads a whole log (the caller positions the file again afterwards).
    bool read(QFile *file);
    bool read(const QString &fileName);
    bool readHL(QXmlStreamReader *xml);
    bool readR(QXmlStreamReader *xml);

    // The entry readers, each at its element's start tag; the caller owns
    // the entry returned, also when ok is false.
    BatchR *readR(bool &ok);
    BatchV *readV(bool &ok);
    BatchE *readE(bool &ok);
    BatchM *readM(bool &ok);
    BatchD *readD(bool &ok);
    BatchS *readS(bool &ok);
    BatchQ *readQ(bool &ok);
    BatchEQ *readEQ(bool &ok);
    BatchMQ *readMQ(bool &ok);
    BatchMX *readMX(bool &ok);

    // A query edit's reply as the reader keeps it: whole when some text
    // follows its third blank, else empty.
    static QString replyAsRead(const QString &text);

    // Writes the earlier records and messages that stay valid.
    void save_mR(QXmlStreamWriter *xml);
    // A whole document of what the history holds.
    void save(QXmlStreamWriter *xml);
    bool save(QFile *file);
    bool save(FILE *stream);
    bool save(const QString &fileName);
    void saveHL(QXmlStreamWriter *xml);
    void saveR(QXmlStreamWriter *xml);
    void saveSUM(QXmlStreamWriter *xml);

    bool multipleQcRequested = false;
    bool multipleQcActive = false;
    QList<BatchR *> records;
    QList<BatchM *> topMessages;
    QString errorText;
    QXmlStreamReader *reader = nullptr;
    QXmlStreamWriter *writer = nullptr;
    QList<BatchHashKey> badRecordKeys;
    BatchHash runD, runS, runQ, runEQ, runM, runMQ, runMX, runVM, runRM;
    BatchHash histD, histS, histQ, histEQ, histM, histMQ, histMX, histVM, histRM;
    BatchR *curR = nullptr;
    BatchV *curV = nullptr;
    BatchE *curE = nullptr;
    bool versionSeen = false;
    QString version;
    QString name;
    QString styleLine;
    int study = 0;
    QString cwd;
    QString src;
    QString user;
    QString outdrf;
    QString outlog;
    BatchHL hl;
    BatchSum sum;
    QList<BatchM *> opMessages;

private:
    bool failValue(const QString &value, const QString &attribute);
    bool readInt(const QString &attribute, int &out);
    bool readInt64(const QString &attribute, qint64 &out);
    bool readKey(BatchK &key);
    void takeMessageKey(BatchM *m) const;
    template <class T> T *readQuery(bool &ok, const QString &element);
};
