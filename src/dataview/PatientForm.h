#pragma once

#include "app/menus/PatientMenu.h"
#include "app/menus/ViewPage.h"
#include "entry/EdcLock.h"

#include "ui_PatientForm.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>

class DataForm;
class QTextStream;
class QTreeWidgetItem;
class Study;
class VXeventLoop;
class VXtreeWidget;
class VXtreeWidgetItem;

// The Patients view: the study's sites as a tree; expanding a site asks the
// server for its patient list and shows a row per patient with the
// patient's overall status, followed by the still unused ids of the site's
// ranges. The Show menu filters the rows; the Patient menu's go-to commands
// leave the view as signals.
class PatientForm : public ViewPage, public Ui::PatientForm
{
    Q_OBJECT
    friend class PatientFormTest;

public:
    enum Column {
        COL_PATIENT = 0,
        COL_FIRST_VISIT = 1,
        COL_LAST_VISIT = 2,
        COL_NEXT_VISIT = 3,
        COL_QUERIES = 4,
        COL_PROBLEM = 5,
        COL_ID = 6,
        COL_USED = 7,
        COL_COUNT = 8
    };

    // A site's id walk stops once it would add more rows than this.
    static constexpr int MaxWalkRows = 100000;

    PatientForm(PatientMenu *menu, QWidget *parent = nullptr);
    ~PatientForm() override;

    bool event(QEvent *e) override;

    void setStudy(Study *s);
    void setDataWin(DataForm *form);
    EDC_PatientShowMenu currentMode() const { return showMode; }
    bool inRequest() const { return !pendingRequests.isEmpty(); }
    EDC_Lock lockMode() const { return lock; }
    VXtreeWidget *treeWidget() const { return tree; }

    static int getNodeStatus(const QTreeWidgetItem *item);
    static void setNodeStatus(QTreeWidgetItem *item, int status);

signals:
    void OpenDataPatient(int site, qint64 patient);
    void OpenDataVisit(int site, qint64 patient, int visit);
    void OpenDataQuery(int site, qint64 patient);
    void NewPatientID(int site, qint64 patient);
    void ShowMessage(const QString &text);
    void RequestProcessed(int status);

public slots:
    void slotLockModeChanged(EDC_Lock mode) { lock = mode; }
    void slotContextMenuRequested();
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotAboutToCollapse(QTreeWidgetItem *item);
    void slotAboutToExpand(QTreeWidgetItem *item);
    void slotReturnPressed(QTreeWidgetItem *item);
    void slotDoubleClicked(QTreeWidgetItem *item, int column);
    void slotGoToPatient();
    void slotGoToFirstVisit();
    void slotGoToLastVisit();
    void slotGoToNextVisit();
    void slotGoToQuery();
    // New patients are added on the Data view.
    void slotAddPatient() { }
    void slotNewPatientID(int site, qint64 patient);
    void slotPrint();
    void slotSave();
    void slotShowPatient(EDC_PatientShowMenu mode);
    void slotUpdateQcCount(int site, qint64 patient, int unused, int count);

protected slots:
    void slotGotoEdcTab(int view);

private:
    void buildSiteTree();
    VXtreeWidgetItem *newSiteItem(int site, const QString &name);
    VXtreeWidgetItem *newPatientItem(QTreeWidgetItem *site, qint64 patient);
    bool requestIDsForCenter(QTreeWidgetItem *site);
    void buildIDsForCenter(QTextStream &stream, QTreeWidgetItem *site);
    void deleteIDsForCenter(QTreeWidgetItem *site);
    void updatePatientIcon(QTreeWidgetItem *item);
    void showPatient();
    void goToVisit(int column);
    bool patientKeys(const QTreeWidgetItem *item, int &site, qint64 &patient) const;
    void setFolderIcon(QTreeWidgetItem *site, bool open);
    QIcon icon(const QString &name);
    void setCurrentSite(QTreeWidgetItem *site);
    QTreeWidgetItem *currentSiteItem() const;

    QPointer<Study> study;
    EDC_Lock lock = EDC_Lock(0);
    EDC_PatientShowMenu showMode = EDC_PatientShowAll;
    VXtreeWidget *tree = nullptr;
    PatientMenu *menu;
    QPointer<DataForm> dataWin;
    QHash<unsigned short, QTreeWidgetItem *> pendingRequests;
    QHash<QString, QIcon> icons;
    VXeventLoop *waitLoop = nullptr;
    bool deleteOnCollapse = true;
    bool requestOnExpand = true;
    // Set by a site's id walk that stopped at the row limit; the message
    // waits until the reply has been handled.
    int walkStoppedAtSite = -1;
};
