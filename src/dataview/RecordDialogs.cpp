/*
 * Runs the dialogs of the record tree so that each can end with or without a user. An exec() looks
 * in ModalSeam for an answer queued under its class name and opens the window when there is none.
 * Callers hand over the record or visit beforehand, and read the outcome from the return value, a
 * mode field or a signal.
 */
#include "dataview/RecordDialogs.h"

#include "dataview/RecordTreeItem.h"
#include "model/Record.h"
#include "model/Study.h"
#include "widgets/ModalSeam.h"

namespace {

// The queued answer of the class, else the plain modal run.
int runModal(QDialog *d, const QString &name, const QString &text = QString())
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(name, &answer)) {
        ModalSeam::noteShown(name, d->windowTitle(), text);
        return answer;
    }
    // The qualified call goes straight to the base class; a plain exec() is virtual and would come
    // back here through the override, without end.
    return d->QDialog::exec();
}

} // namespace

VisitForm::VisitForm(QWidget *parent)
    : QDialog(parent)
{ }

int VisitForm::exec()
{
    return runModal(this, QStringLiteral("VisitForm"));
}

SaveForm::SaveForm(QWidget *parent)
    : QDialog(parent)
{ }

void SaveForm::setRecord(Study *s, Record *r, bool a, bool b, bool c, int p1, int p2, int p3, int p4)
{
    study = s;
    record = r;
    flags[0] = a;
    flags[1] = b;
    flags[2] = c;
    counts[0] = p1;
    counts[1] = p2;
    counts[2] = p3;
    counts[3] = p4;
}

int SaveForm::exec()
{
    // The queued answer is the save mode itself (0 cancels).
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("SaveForm"), &answer)) {
        saveMode = answer;
        return answer ? QDialog::Accepted : QDialog::Rejected;
    }
    // A mode left from an earlier run is cleared, so a dialog closed without a choice reads as 0,
    // cancel.
    saveMode = 0;
    return QDialog::exec();
}

QString NextMesg::lastMesg;
QString NextMesg::lastTitle;
int NextMesg::nextAnswer = 0;

NextMesg::NextMesg(Study *, QWidget *parent)
    : QDialog(parent)
{ }

int NextMesg::exec()
{
    // Text and title are kept before any of the three ways out, so they are recorded even when no
    // window opens.
    lastMesg = mesg;
    lastTitle = windowTitle();
    if (autoAnswer) {
        retMode = nextEnabled ? 1 : 3;
        return QDialog::Accepted;
    }
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("NextMesg"), &answer)) {
        retMode = answer;
        return answer ? QDialog::Accepted : QDialog::Rejected;
    }
    const int r = QDialog::exec();
    retMode = 3;
    return r;
}

qint64 AddPatient::nextId = -1;

AddPatient::AddPatient(QWidget *parent)
    : QDialog(parent)
{ }

int AddPatient::exec()
{
    int answer = QDialog::Rejected;
    if (!ModalSeam::takeNextAnswer(QStringLiteral("AddPatient"), &answer))
        answer = QDialog::exec();
    // The signal needs both an accepted answer and an id of 0 or more; -1 means that no id was
    // set.
    if (answer == QDialog::Accepted && nextId >= 0)
        emit NewPatientID(siteItem, nextId);
    // nextId is static, so it is used up here whatever the answer was; otherwise the next dialog
    // would announce the same patient again.
    nextId = -1;
    return answer;
}

LostVisit::LostVisit(QWidget *parent)
    : QDialog(parent)
{ }

void LostVisit::setVisitItem(Study *s, RecordTreeItem *visit, bool lock)
{
    study = s;
    visitItem = visit;
    takeLock = lock;
}

int LostVisit::exec()
{
    return runModal(this, QStringLiteral("LostVisit"));
}
