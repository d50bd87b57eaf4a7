#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class DisplayForm;
class QTextStream;
class Study;
class VXeventLoop;

// The SAS export jobs of one open study, kept on the server as VUrev job
// files: lists them, reads one for editing, checks, corrects and stores an
// edited text, has the server create and run jobs, and writes a run's zip
// result into the job's run folder. Failures show in an error dialog, the
// tool's output in the details window.
class SasJob : public QObject
{
    Q_OBJECT
public:
    SasJob(Study *study, QObject *parent);
    ~SasJob() override;

    bool reqJobList();
    QStringList getJobList() const { return jobList; }
    bool reqGetJob(const QString &name);
    QString getJobText() const { return jobText; }
    bool reqAddJob(const QString &name, const QString &options, bool includeAll);
    int showAddDetail();
    bool reqPutJob(const QString &name, QString text, QString &message);
    bool reqPutJob(const QString &name, const QString &text);
    bool reqDelJob(const QString &name);
    bool reqRunJob(const QString &name);
    bool verifyRunDir(const QString &text, QString &runFolder, QString &message, bool forRun);

    // Reply readers, called from event().
    void loadJob(QTextStream &in);
    void loadJobList(QTextStream &in);
    bool buildRunDetail(QTextStream &in);
    QString buildJobResult(const QByteArray &body);

    QString getJobName() const { return jobName; }
    QString getStudyNumber() const { return studyNumber; }
    QString getSasDir() const { return sasDir; }
    QString getRunDir() const { return runDir; }
    DisplayForm *detailWindow() const { return details; }

signals:
    void RequestProcessed(int status);
    void RequestError(const QString &text);

public slots:
    void slotRequestError(const QString &text);

protected:
    bool event(QEvent *e) override;

private:
    bool connectionUp() const;
    int waitReply();
    bool showDetails();

    QPointer<Study> study;
    VXeventLoop *waitLoop = nullptr;
    DisplayForm *details = nullptr;
    QStringList jobList;
    QString jobText;
    QString jobName;
    QString studyNumber;
    QString sasDir;
    QString runDir;
    QString detail;
    // The result file of the run under way: the path the run check
    // announced is the path written.
    QString resultPath;
    bool resultWritten = false;
};
