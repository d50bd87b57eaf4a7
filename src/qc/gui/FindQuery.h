#pragma once

#include "model/RangeList.h"
#include "ui_FindQuery.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class EdcTask;
class LookForm;
class QTreeWidgetItem;
class Study;
class SubjectForm;
class VXeditMenu;

// "Search Queries": criteria over the query items of the Queries tree's open
// site. Find reports the next matching item in the chosen direction
// (QueryFound; the page selects it); with Filter ticked every item that does
// not match is hidden (FilterApplied). The dialog is modeless and kept for
// the life of the page, with its criteria.
class FindQuery : public QDialog, public Ui::FindQuery
{
    Q_OBJECT
public:
    // Bits of criteriaFlags: first byte, then second byte.
    enum Criterion : unsigned {
        CritPatient = 0x0001,
        CritVisit = 0x0002,
        CritPlate = 0x0004,
        CritStatus = 0x0008,
        CritUsage = 0x0010,
        CritType = 0x0020,
        CritProblem = 0x0040,
        CritDetail = 0x0080,
        CritReply = 0x0100,
        CritNote = 0x0200,
        CritCreateDate = 0x0400,
        CritCreateUser = 0x0800,
        CritModifyDate = 0x1000,
        CritModifyUser = 0x2000,
        CritResolveDate = 0x4000,
        CritResolveUser = 0x8000,
    };

    FindQuery(Study *study, QWidget *parent = nullptr);
    ~FindQuery() override;

    QTreeWidgetItem *setSiteItem(QTreeWidgetItem *item);
    QTreeWidgetItem *getSiteItem() const { return siteItem; }
    void setEdcTask(EdcTask *task);
    void refreshFilter();
    void setProbList(const QList<int> &codes, const QStringList &labels);

    QString getPatientList() const;
    QString getVisitList() const;
    QString getPlateList() const;
    QString getQcProb() const;
    QString getCreateList() const;
    QString getModifyList() const;
    QString getResolveList() const;
    QString getQcStatus() const;
    QString getQcUsage() const;
    QString getQcType() const;

    unsigned criteria() const { return criteriaFlags; }
    bool isSearchFromStart() const { return searchFromStart; }
    bool isSpecChanged() const { return specChanged; }
    SubjectForm *getSubjectForm() const { return subjectForm; }
    LookForm *getPlateLookup() const { return plateLookup; }
    LookForm *getVisitLookup() const { return visitLookup; }
    LookForm *getProbLookup() const { return probLookup; }
    VXeditMenu *getEditMenu() const { return editMenu; }
    // Whether the patient criterion comes from the patient criteria dialog
    // (one flag for every query find dialog).
    static bool usesCriteriaPids();

    // Steps of Find, reachable for the page and for tests.
    bool verifySpec();
    bool searchItem(QTreeWidgetItem *item) const;
    QTreeWidgetItem *currItem() const;
    QTreeWidgetItem *nextItem(QTreeWidgetItem *item) const;
    void doSearch();
    void doFilter();

public slots:
    void slotFind();
    void slotCancel();
    void slotPlateLookup();
    void slotVisitLookup();
    void slotPatientLookup();
    void slotPlateSelected(const QString &value);
    void slotVisitSelected(const QString &value);
    void slotCustomContextMenuRequested();
    void slotSpecChanged();
    void slotQcProbLookup();
    void slotQcProbSelected(const QString &value);

signals:
    void QueryFound(QTreeWidgetItem *item);
    void FilterApplied(int count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<QLineEdit *> criterionEdits() const;
    void showMesg(const QString &text, bool red = false);
    QList<int> matchingChildren() const;
    void applyFilter(const QList<int> &shown);
    void placeBelow(QDialog *lookup, QWidget *field);

    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    QTreeWidgetItem *siteItem = nullptr;
    VXeditMenu *editMenu = nullptr;
    LookForm *plateLookup = nullptr;
    LookForm *visitLookup = nullptr;
    LookForm *probLookup = nullptr;
    SubjectForm *subjectForm = nullptr;
    unsigned criteriaFlags = 0;
    bool searchFromStart = false;
    bool specChanged = false;
    Q_UINT64RangeList pidList;
    Q_UINT32RangeList visitList;
    Q_UINT32RangeList plateList;
    Q_UINT32RangeList statusList;
    Q_UINT32RangeList probList;
    Q_UINT32RangeList usageList;
    Q_UINT32RangeList typeList;
    Q_UINT64RangeList createDays;
    Q_UINT64RangeList modifyDays;
    Q_UINT64RangeList resolveDays;
    QStringList createUsers;
    QStringList modifyUsers;
    QStringList resolveUsers;
    QString criteriaSpec;
    QString criteriaPids;
    int startYear = 0;
};
