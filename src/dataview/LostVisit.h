#pragma once

#include "ui_LostVisit.h"

#include "model/PageCopy.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class LockHandle;

class EdcRequest;
class Record;
class RecordTreeItem;
class Study;
class VXeditMenu;
class VisitRecord;

// Marks every missing required page of one assessment lost, or takes all
// its lost required pages back, writing each page to the server under a
// lock on the assessment, and ends with a summary of what it changed.
class LostVisit : public QDialog, public Ui::LostVisit
{
    Q_OBJECT
public:
    enum LostMode { VISIT_MARK_LOST = 0, VISIT_UNMARK_LOST = 1 };

    explicit LostVisit(QWidget *parent = nullptr);

    void setLostMode(LostVisit::LostMode mode);
    void setVisitItem(Study *study, RecordTreeItem *visitItem, bool lockAssessment);
    QString getSummary() const { return summary; }
    QSize sizeHint() const override { return QSize(400, 200); }

    // A queued ModalSeam answer ("LostVisit") is the dialog's result.
    int exec() override;

    // Plates whose request succeeded in the last save.
    QList<int> changedPlates;
    // Validation level of the markers and reasons.
    int signLevel = 1;

public slots:
    void slotSave();
    void slotCancel();
    void slotEnableSave();
    void slotCustomContextMenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The assessment's lock, where the dialog takes its own, into `held`;
    // false, the user told why, where it is refused.
    bool lock(LockHandle &held);
    bool markLost();
    bool unmarkLost();
    bool readKeys();
    QString header() const;
    // A page left as it was, and why, in the user's words (rich text).
    struct Failure
    {
        int plate;
        QString why;
    };
    void finishSummary(const QString &heading, const QList<Failure> &failed);
    // Why the last request failed, as the summary tells it.
    QString requestCause() const;
    bool askPassword(const QString &message);
    struct Candidate;
    bool readyToChange();
    // The page at the keys read through the page reader under the dialog's
    // own lock (or the tree's): false, with why, where it could not be read.
    bool lookUp(int plate, PageCopy &copy, QString &why);
    QList<Candidate> candidatesOf(
        const std::function<bool(Candidate &c, QList<Failure> &failed)> &keep, QList<Failure> &failed);
    void sendEach(const QList<Candidate> &candidates, bool reasonAdded, QList<Failure> &failed,
        const std::function<QString(const Candidate &c, Record *rec)> &change);

    bool lockAssessment = true;
    LostMode mode = VISIT_MARK_LOST;
    EdcRequest *request = nullptr;
    VisitRecord *visitRecord = nullptr;
    QPointer<Study> study;
    VXeditMenu *editMenu = nullptr;
    RecordTreeItem *visitItem = nullptr;
    qint64 patient = 0;
    int site = 0;
    int visit = 0;
    int currentPlate = 0;
    QString summary;
    QString visitLabel;
    bool passwordNeeded = false;
    bool stayOpen = false;
    int lastStatus = 0;
};
