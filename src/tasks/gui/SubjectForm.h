#pragma once

#include "ui_SubjectForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>

class AskForm;
class CriteriaForm;
class EdcTask;
class QFrame;
class QVBoxLayout;
class Study;
struct rl_node;

// "Ostrella - Patients": patients chosen by criteria on their data. The
// criteria's patient lists combine by ALL (intersection) or ANY (union) into
// pidList, which the owner reads. The dialog also reads and writes the
// criteria string: items of "VX_CRITERIA=", the mode, "|" and one
// criterion's seven fields, one after another.
class SubjectForm : public QDialog, public Ui::SubjectForm
{
    Q_OBJECT
public:
    SubjectForm(QWidget *parent, bool retrieveMode);
    ~SubjectForm() override;

    void setStudy(Study *study);
    void setEdcTask(EdcTask *task);
    bool setCriteria(const QString &criteria);
    QString getCriteria() const;
    QString getTaskSpec(int patientCount) const;
    void clear();

    const QList<CriteriaForm *> &getCriteriaList() const { return criteriaList; }
    int getActiveIndex() const { return activeIndex; }
    int getNextNumber() const { return nextNumber; }
    QString getMatchMode() const { return matchMode; }
    AskForm *getRemoveAsk() const { return removeAsk; }

    // The errors of the last setCriteria, one line each; the combined ids.
    QString errorText;
    rl_node *pidList = nullptr;

public slots:
    int exec() override;
    void slotCancel();
    void slotDone();
    void slotAdd();
    void slotRemove();
    void slotMatchChanged();
    void slotCriteriaRetrieved();
    void slotCheckCriteria(bool complete = false);

protected slots:
    void setActive(int index);
    void setActive(CriteriaForm *criterion);
    void updateViewport();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString incompleteText(int incomplete) const;

    QTimer viewportTimer;
    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    AskForm *removeAsk = nullptr;
    QFrame *criteriaFrame;
    QVBoxLayout *criteriaLayout;
    QList<CriteriaForm *> criteriaList;
    QString matchMode;
    int activeIndex = -1;
    int nextNumber = 1;
    int completeCount = 0;
    bool retrieveMode;
};
