#pragma once

#include "batch/BatchFiles.h"
#include "batch/BatchLogText.h"

#include <QList>
#include <QString>
#include <QStringList>

class OutputFile;
class QTextStream;

// What a batch does with its records (the APPLY element of a control file):
// which changes are written back, and at which level.
class BatchActionApply
{
public:
    BatchActionApply() = default;
    BatchActionApply(const BatchActionApply &) = delete;
    BatchActionApply &operator=(const BatchActionApply &) = delete;

    void init() { which = when = level = 0; }
    // Each setter leaves its field for an empty value and refuses any word
    // it does not know (false, field unchanged).
    bool setWhich(const QString &value);
    bool setWhen(const QString &value);
    // A level 0 to 7 among the levels the user may save records at.
    bool setLevel(const QString &value, const QList<int> &allowedLevels);

    int which = 0; // 1 data, 2 msg, 4 qc
    int when = 0; // 0 changes, 1 all
    int level = 0;
};

// How a batch run is logged (the LOG element), the log's digest and its
// temporary copies.
class BatchActionLog
{
public:
    BatchActionLog() = default;
    BatchActionLog(const BatchActionLog &) = delete;
    BatchActionLog &operator=(const BatchActionLog &) = delete;
    ~BatchActionLog();

    void init();
    bool setWhich(const QString &value);
    bool setWhen(const QString &value);
    bool setShare(const QString &value);
    bool setMode(const QString &value);
    bool setHistory(const QString &value);
    bool setHtmlFile(const QString &name);
    // Resolves the log's name against folder (a server name when folder is
    // "VX:"); a local file must be writable, or readable when readOnly;
    // with load its earlier log is read into logText.
    bool setFile(const QString &name, bool load, bool readOnly);
    // Tells a control file from a run log in folder, and gives its line of
    // the server's batch file list ("C|name" or "L|control|log|when|user").
    bool checkFile(const QString &name, QString &ctlLine, QString &logLine);
    // Reads the head of the log file: the run's date, user and control file.
    bool parseXmlLog(QString &message);
    QString checkMode() const;

    bool loadLog();
    bool loadTmpLog();
    bool saveTmpLog();
    // Whether the log is kept on the study server, by its name there.
    bool onServer() const;
    // Whether a run merges the history the study server keeps in this log:
    // such a log is fetched for each run (takeServerCopy), and
    // historyRefusal holds the run without it.
    bool historyOnServer() const;
    // Takes the study server's answer to the fetch of this log for a run
    // (status 200 with its bytes, 404 when it has none, else the cause): the
    // copy, or an empty one, becomes the temporary file the run merges.
    void takeServerCopy(int status, const QByteArray &bytes, const QString &cause);
    // Empty when a run may start on this log, else why not: a log on the
    // study server that keeps its history starts only over the copy fetched
    // for the run, or knowing the server has none, so that a run never
    // writes over earlier runs it could not read.
    QString historyRefusal() const;
    void loadTmpHtml();
    bool saveTmpHtml();
    void remTmpLogFile();
    void remTmpHtmlFile();

    // "VX:" in front of a name on the study server.
    QString getLogFileName() const;
    QString getCtlName() const;
    QString getCtlShortName() const;

    int which = 0;
    int when = 0;
    QString file;
    BatchLogText logText;
    QString historyText;
    QString htmlFile;
    QString htmlText;
    QString styleSheet;
    bool share = false;
    bool createMode = false;
    bool history = false;
    int studyNumber = 0;
    QString runDateTime;
    QString user;
    QString shortName;
    QString tmpHtmlFile;
    QString tmpLogFile;
    QString ctlPath;
    QString ctlShortName;
    QString folder;
    QString batchPrefix;
    const QStringList *serverFiles = nullptr;
    // The run's copy of the history kept on the study server, set by
    // takeServerCopy and used up as a run starts on it.
    RunCopy serverCopy;

private:
    QString tmpCopyName(const QString &extension) const;
    void setShortName();
};

// Where the keys of the processed records go (the ODRF element): an output
// retrieval file of key lines.
class BatchActionOdrf
{
public:
    BatchActionOdrf() = default;
    BatchActionOdrf(const BatchActionOdrf &) = delete;
    BatchActionOdrf &operator=(const BatchActionOdrf &) = delete;
    ~BatchActionOdrf();

    void init();
    bool setWhich(const QString &value);
    bool setWhen(const QString &value);
    bool setShare(const QString &value);
    bool setMode(const QString &value);
    // The name must end in ".drf"; resolved as a server name or against the
    // control file's folder.
    bool setFile(const QString &name);
    QString checkMode() const;

    // Opens the output for a run and writes its two header lines. A file
    // on the study server is written to a temporary copy instead. The file
    // takes what was written only at endOdrf(), whole; until then the old
    // one stays. False, with outError, when it cannot be opened.
    bool startOdrf(const QString &userName, const QString &batchName);
    bool saveKey(qint64 patientId, int visit, int plate, const QString &imageName);
    // Puts the written file in place; false, with outError, when the disk
    // did not take it all (the old file stays).
    bool endOdrf();
    void remOdrf();
    bool saveTmpOdrf(const QByteArray &bytes);
    bool loadTmpOdrf(QByteArray &bytes);
    bool loadOdrf(QByteArray &bytes);
    void remTmpOdrf();

    int which = 0;
    int when = 0;
    QString file;
    bool share = false;
    bool createMode = false;
    QString shortName;
    OutputFile *outFile = nullptr;
    QTextStream *outStream = nullptr;
    // Why the output could not be opened or written, the system's cause.
    QString outError;
    QString folder;
    QString tmpOdrfFile;
    QString batchPrefix;
    QString drfPrefix;
    const QStringList *serverFiles = nullptr;

private:
    void closeOutput();
    void nameTmpOdrf();
};

// The actions of one batch (the ACTION element); each part may be absent.
class BatchAction
{
public:
    BatchAction() = default;
    BatchAction(const BatchAction &) = delete;
    BatchAction &operator=(const BatchAction &) = delete;
    ~BatchAction();

    void init();

    BatchActionApply *apply = nullptr;
    BatchActionOdrf *odrf = nullptr;
    BatchActionLog *log = nullptr;
};

// The "which" words of a set of bits ("none" for 0), the "when" word.
QString batchWhichText(int which);
QString batchWhenText(int when);
