#pragma once

#include "ui_VisitForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class Study;
class QTreeWidgetItem;

// Picks interim assessments to add to the open patient's binder: each
// interim entry of the visit map is a group whose visits are check boxes;
// visits the patient already has are hidden. The caller reads
// selectedVisits after an accepted run.
class VisitForm : public QDialog, public Ui::VisitForm
{
    Q_OBJECT
public:
    explicit VisitForm(QWidget *parent = nullptr);

    void setStudy(Study *study);
    void setPreference(int preferences);
    void initForm(const QList<int> &existingVisits);
    int getLabelMode() const { return labelMode; }

    // Answered through ModalSeam ("VisitForm") when a test queued it.
    int exec() override;

    QList<int> selectedVisits;

    // A tree stops growing here (and says so): the visit map keeps ranges
    // that are never listed value by value.
    static constexpr int MaxVisits = 100000;

public slots:
    void slotItemSelected(QTreeWidgetItem *item, int column);
    void slotOk();
    void slotCancel();

private:
    void buildTree();
    void collapseAll();

    QPointer<Study> study;
    int labelMode = 0;
};
