#pragma once

#include "ui_FaxSelect.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class FaxTable;
class FaxTree;
class Study;
class VXeditMenu;
class QWheelEvent;

// What a new-page selection dialog is made for.
enum FaxSelectMode { FaxSelectAuto = 0, FaxSelectManual = 1, FaxSelectTask = 2 };

// The choice of the new pages the Faxes tab works through next, and the step
// that puts them into the fax tree (the dialog's parent). Automatically the
// user sets the sign-off level, the edit checks, the unit counted (faxes,
// pages or pages of chosen plates), the age order, a quantity and Repeat, and
// OK asks the server for the next set; the fax tree also runs this OK hidden
// for the next and previous set. Manually the user lists the new pages of
// chosen plates and visits, claims pages in the new-page table, and OK moves
// exactly those into the fax tree. The fax-task dialog is never shown: the
// fax tree fills it from a saved task and runs its OK.
//
// The choice is kept as one settings line of nine "|" fields:
// kind ("a" or "m"), repeat, quantity, newest, unit, plates, manual sort
// newest, manual plates, manual visits.
class FaxSelect : public QDialog, public Ui::FaxSelect
{
    Q_OBJECT
public:
    FaxSelect(QWidget *parent, FaxSelectMode mode);
    ~FaxSelect() override;

    void setStudy(Study *s);
    void setStartRaster(const QString &first, const QString &last, bool forward);
    void setNewRecordCount(int pages, int inUse);
    void setSettings(const QString &settings, const QString &visits);
    QString getSettings() const;
    int signOffLevel() const;
    void setSignLevel(int level);
    bool isEcEnabled() const;
    void setDoEc(bool on);
    bool isRepeat() const;
    bool isAgeByNewest() const;
    QString getPlates() const;
    QString getVisits() const;
    static void setSearchFromTop(bool on) { search_from_top = on; }
    static bool searchFromTop() { return search_from_top; }

    FaxSelectMode selectMode() const { return mode; }
    FaxTable *table() const { return faxTable; }
    bool isCriteriaChanged() const { return criteriaChanged; }

public slots:
    // A queued ModalSeam answer ("FaxSelect") stands in for the user: 1 runs
    // the OK step and returns the dialog's result, anything else cancels.
    int exec() override;
    void slotOkBtn();
    void slotCancelBtn();
    void slotGoBtn();
    void slotClearBtn();
    void slotSelectAllBtn();
    void slotDeselectAllBtn();
    void slotCustomContextMenuRequested();
    // Every way the dialog closes without OK (Cancel, Escape, the window's
    // close) comes here: the manual dialog first gives back the pages its
    // table claimed.
    void reject() override;

protected slots:
    void slotUpdateLabel();
    void slotPlateChanged();
    void slotPlateLookup();
    void slotPlateValueSelected(const QString &value);
    void slotVisitChanged();
    void slotVisitLookup();
    void slotVisitValueSelected(const QString &value);
    void slotFaxSelected(bool any);
    void slotSortFax();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    FaxTree *faxTree() const;
    void loadSelectedRecords();
    void updateSelectedLabel();
    bool validList(const QString &text) const;
    void showCritical(const QString &text);
    void showInformation(const QString &title, const QString &text);
    void enableOkForQuantity();

    QPointer<Study> study;
    FaxSelectMode mode;
    bool manualMode;
    bool criteriaChanged = false;
    bool forward = true;
    QString firstRaster;
    QString lastRaster;
    FaxTable *faxTable = nullptr;
    VXeditMenu *editMenu = nullptr;

    static bool search_from_top;
};
