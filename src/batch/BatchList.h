#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class BatchAction;
class BatchCriteria;

// The control part of a control file: the move-to limit and the standard
// reason of a run.
class BatchControl
{
public:
    bool setMoveTo(const QString &text);
    bool setReason(const QString &text)
    {
        reason = text;
        return true;
    }

    int moveTo = 20;
    QString reason;
};

// One batch of a control file: its name, title and description, its
// actions and its record criteria.
class Batch : public QObject
{
public:
    explicit Batch(int id);
    ~Batch() override;

    void init();
    void setAction(BatchAction *a);
    void setCriteria(BatchCriteria *c);
    // Empty when the batch may run, else why not: a history log or an input
    // retrieval file on the study server that the server did not give for
    // this run.
    QString runRefusal() const;

    QString name;
    QString title;
    QString description;
    QString drfDir;
    QString batchDir;
    BatchAction *action = nullptr;
    BatchCriteria *criteria = nullptr;
    int id;
    bool selected = true;
};

// One batch control file (XML, root BATCHLIST): its batches in file order,
// its control part, and the reader and writer of its text.
class BatchList
{
public:
    BatchList() = default;
    BatchList(const BatchList &) = delete;
    BatchList &operator=(const BatchList &) = delete;
    ~BatchList();

    void clear();
    void updateControlName(const QString &name);
    // "VX:" and the name for a control file on the study server, else its
    // path.
    QString getCtlFileName() const;
    void setWriteLevels(const QList<int> &levels) { writeLevels = levels; }
    void setControl(BatchControl *c);
    bool addBatch(Batch *batch);
    Batch *getBatch(const QString &name) const;
    Batch *getBatch(int index) const;
    Batch *getBatchByID(int id) const;
    int indexOf(const QString &name) const;
    int getBatchIndex(const QString &name) const { return indexOf(name); }

    QString toXmlString() const;
    // Replaces the file's contents only once the whole text is written.
    bool save(const QString &path);
    bool parseXmlString(const QString &xml, bool selected, const QString &outDir, bool loadLog);
    // The named batches come first, in the order given, and are the ones
    // selected; without names every batch is.
    bool read(
        const QString &name, const QByteArray &bytes, const QStringList &names, const QString &outDir, bool loadLog);
    bool read(const QString &file, const QStringList &names, const QString &outDir, bool loadLog);

    QList<Batch *> batches;
    int lastId = 0;
    QString batchDir;
    QString drfDir;
    QString ctlPath;
    QString ctlName;
    QString ctlDir;
    QString outDir;
    QString errorText;
    QString messages;
    BatchControl *control = nullptr;
    QList<int> writeLevels;
    QString xmlText;
    bool hasBatchList = false;
};
