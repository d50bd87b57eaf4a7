/*
 * Numbers the rows of one view's menus and declares the class that stands between those rows and
 * the rest of the window. Control runs two ways: callers push enabled, visible and mode state in
 * through the setters, and a chosen row reaches a slot, the inline ones doing nothing but emit the
 * matching signal. Beside the actions the object keeps a little shared state: the reload mode, the
 * record scope, the patient filter and a guarded pointer to the data form. EdcMenu creates and
 * deletes the object, switches its visibility against the other sets, and hands it a null study
 * when the study closes, so setStudy must accept null.
 */
#pragma once

#include "app/menus/PageFieldMenu.h"
#include "entry/EdcWork.h"

#include <QPointer>
#include <QStringList>

class DataForm;
class FieldWidget;
class QAction;
class QActionGroup;
class QMenu;
class Record;
class VXeditMenu;

// Rows of the Data view's menus, in the order of their label tables.
enum EDC_DataFileMenu {
    // Counting starts at 0 and no value is set by hand, so Exit is 15 and the closing COUNT comes
    // to 16, the number of rows. A row added in the middle moves every later one up by one, so the
    // label table has to change at the same place.
    EDC_DataFileReload,
    EDC_DataFileSubmitPDF,
    EDC_DataFileSaveDRF,
    EDC_DataFileSave,
    EDC_DataFileBookmark,
    EDC_DataFileSaveTask,
    EDC_DataFilePrint,
    EDC_DataFilePrintTask,
    EDC_DataFileEmail,
    EDC_DataFilePackage,
    EDC_DataFileOdmExport,
    EDC_DataFilePreference,
    EDC_DataFilePassword,
    EDC_DataFileNewStudy,
    EDC_DataFileCloseStudy,
    EDC_DataFileExit,
    EDC_DataFileMenu_COUNT
};

// The Reload submenu's rows; the data view tells the set whether edit checks
// are on in these terms.
enum EDC_DataFileReloadMenu { EDC_DataReloadLut, EDC_DataReloadEc, EDC_DataReloadTraceEc };

// These are unscoped enumerators that share one scope with the other menus' rows, so the menu name
// inside each prefix is what keeps Save, Review or Next from clashing between menus.
enum EDC_DataSelectMenu {
    EDC_DataSelectAll,
    EDC_DataSelectTask,
    EDC_DataSelectFields,
    EDC_DataSelectDrf,
    EDC_DataSelectTaskDefine,
    EDC_DataSelectTaskExport,
    EDC_DataSelectTaskImport,
    EDC_DataSelectModeLevel,
    EDC_DataSelectBatchValidate,
    EDC_DataSelectBatchSign,
    EDC_DataSelectMenu_COUNT
};

// The Show menu: the record scope (rows 0 and 1) and the patient filter
// (rows 2 to 6), whose row numbers travel as values.
enum EDC_DataShowMenu {
    // The two scope rows have to stay in front. AllPatient is 2 and Incomplete is 6, and showMode
    // stores these numbers, so a row inserted above them would change the meaning of every value
    // already held or compared.
    EDC_DataShowAllRecord,
    EDC_DataShowSelected,
    EDC_DataShowAllPatient,
    EDC_DataShowPotential,
    EDC_DataShowEnroll,
    EDC_DataShowComplete,
    EDC_DataShowIncomplete,
    EDC_DataShowMenu_COUNT
};

enum EDC_DataPatientMenu {
    EDC_DataPatientAdd,
    EDC_DataPatientOpenAll,
    EDC_DataPatientCloseAll,
    EDC_DataPatientImport,
    EDC_DataPatientReply,
    EDC_DataPatientNext,
    EDC_DataPatientMenu_COUNT
};

enum EDC_DataAssessMenu {
    EDC_DataAssessNew,
    EDC_DataAssessLost,
    EDC_DataAssessUnlost,
    EDC_DataAssessReply,
    EDC_DataAssessNext,
    EDC_DataAssessMenu_COUNT
};

// A row number means nothing without its menu: Review is 2 here but 10 in the field menu, and the
// unscoped enums convert to int without complaint, so a mix-up still compiles.
enum EDC_DataPageMenu {
    EDC_DataPageSave,
    EDC_DataPageRevert,
    EDC_DataPageReview,
    EDC_DataPageFixKey,
    EDC_DataPageDelete,
    EDC_DataPageMarkLost,
    EDC_DataPageUnmarkLost,
    EDC_DataPageReply,
    EDC_DataPageContext,
    EDC_DataPageProperty,
    EDC_DataPageListProblem,
    EDC_DataPageHistory,
    EDC_DataPageDDE,
    EDC_DataPageAttach,
    EDC_DataPageNext,
    EDC_DataPageMenu_COUNT
};

enum EDC_DataFieldMenu {
    EDC_DataFieldMissing,
    EDC_DataFieldRevert,
    EDC_DataFieldAddReason,
    EDC_DataFieldDeleteReason,
    EDC_DataFieldReplyQuery,
    EDC_DataFieldAddQuery,
    EDC_DataFieldEditQuery,
    EDC_DataFieldResolveQuery,
    EDC_DataFieldDeleteQuery,
    EDC_DataFieldApprove,
    EDC_DataFieldReview,
    EDC_DataFieldProperty,
    EDC_DataFieldHistory,
    EDC_DataFieldMenu_COUNT
};

// The menus of the Data view, where pages are entered and reviewed: the
// record selection and patient filter of the record tree, the page and
// field commands of the canvas, and an Edit menu that follows the focused
// field's editor. The data view's form, record tree and canvas connect the
// signals and call the setters.
class DataMenu : public PageFieldMenu
{
    Q_OBJECT
public:
    explicit DataMenu(QMenuBar *bar);
    // EdcMenu deletes the set through a ViewMenuSet pointer, which relies on the virtual
    // destructor that this one overrides.
    ~DataMenu() override;

    void setupMenus();
    // On a change of view EdcMenu calls this with false on the sets to hide before it calls true
    // on the one to show, because the sets take turns with the same view shortcuts.
    void setMenuVisible(bool visible) override;

    // Refills the missing-value submenu and the package and export rows.
    void setStudy(Study *study) override;
    void setDataWin(DataForm *form);
    void setKeyViewMode(bool keyView, bool show);
    // Only stores the mode. No row changes at the moment of the call, so the value counts when
    // other code of the set next reads it.
    void setReloadMode(EDC_DataFileReloadMenu mode) { reloadMode = mode; }
    // The flag showSelected is public too, and writing it directly runs none of this setter's
    // code.
    void setShowSelected(bool on);
    void setShowSelectEnabled(bool on);

    void setEnableSaveDRF(bool on);
    void setEnableSave(bool on);
    void setEnableBookmark(bool on);
    void setEnablePrint(bool on);
    // Called with false after setStudy(nullptr) when a study closes, so it has to work with no
    // study set.
    void setTaskAvailable(bool on) override;
    void setEnableCrtPackage(bool on);
    void setEnableOdmExport(bool on);
    void setEnableSubmitPDF(bool on);
    void setEnableTaskSelection(bool on);
    void setEnableSelectM_L(bool on);
    void setEnableBatchSelection(bool on);
    void setEnableBatchSign(bool on);
    void setEnablePatientMenu(bool add, bool reply, bool visits);
    void setEnablePatientImport(bool on);
    void setEnablePatientNext(bool on);
    void setEnableAssessmentNew(bool on);
    void setEnableAssessmentMenu(bool lost, bool unlost, bool reply);
    void setEnableAssessmentNext(bool on);
    void setEnablePageMenu(bool on);
    void setEnablePageReview(bool on);
    void setEnablePageFixKey(bool on);
    void setEnablePageDelete(bool on);
    void setEnablePageMark(bool on);
    void setEnablePageUnmark(bool on);
    void setEnablePageContext(bool on);
    void setEnablePageProperty(bool on);
    void setEnablePageListProblem(bool on);
    void setEnablePageShowHistory(bool on);
    void setEnablePageDDE(bool on);
    void setEnablePageAttach(bool on);
    void setEnablePageNext(bool on);
    // Four flags of one type in a fixed order, so swapped arguments compile unnoticed. The last is
    // worded as a negative, unlike the three before it.
    void setEnablePageSave(bool final, bool incomplete, bool pending, bool noRevert);
    void setEnableFieldRevert(bool) { }
    void setEnableApprove(bool on);
    void setEnableReview(bool on);
    void setAdvertEvent(const QStringList &events);
    // Rows whose command has no work behind it yet: they stay where they are,
    // shown or hidden as before, and disabled whatever the setters ask.
    void holdRowsOff(const QList<QAction *> &rows);
    // Takes the row as a pointer to const: asking changes neither the row nor the set.
    bool isRowHeldOff(const QAction *row) const;

    // The canvas and the record tree offer no context menu of this set.
    QMenu *dataPopupMenu() const { return nullptr; }
    // Both popup getters return null whatever the state, so a caller has to test the result before
    // opening it.
    QMenu *recordPopupMenu() const { return nullptr; }

    // These three give read access to menus the set keeps for itself. The pointers behind them
    // start out null, so a caller gets null until the menus have been built.
    const BarMenu *showMenu() const { return showBar; }
    const BarMenu *patientMenu() const { return patientBar; }
    const BarMenu *assessMenu() const { return assessBar; }

    // Written by the record tree and the data view.
    bool showSelected = false;
    // Holds a patient filter row, 2 to 6, and starts at 2, all patients. It is independent of
    // showSelected, so the two combine: showSelected true with showMode 4 means the selected
    // records under the Enroll filter. As a plain int it would also accept 0 or 1, which are scope
    // rows and not filters.
    int showMode = EDC_DataShowAllPatient;

signals:
    void FileSubmitPDF();
    void FileSaveDRF();
    void FileBookmark();
    void CreatePatientPackage();
    void OdmExport();

    void AllSelection();
    void TaskSelection();
    void DataSelection();
    void DrfSelection();
    void TaskDefine();
    void TaskExport();
    void TaskImport();
    void M_L_Selection();
    void BatchSelection();
    void BatchSign();

    // One signal with a flag serves the record scope, whereas each patient filter has a signal of
    // its own.
    void ShowSelected(bool selected);
    void ShowAllPatient();
    void ShowPotential();
    void ShowEnroll();
    void ShowComplete();
    void ShowIncomplete();

    void DataAddPatient();
    void DataOpenAllVisit();
    void DataCloseAllVisit();
    void DataImportDoc();
    void DataReplyQuery();
    void DataPatientNext();

    void AssessmentNew();
    void AssessmentLost();
    void AssessmentUnlost();
    void AssessmentReply();
    void AssessmentNext();
    // The two AssessmentAdd signals differ only in their argument, an index or an event string. A
    // connect by member pointer therefore has to pick one, for example with qOverload<int>, or it
    // does not compile.
    void AssessmentAdd(int index);
    void AssessmentAdd(const QString &event);

    void PageMarkLost();
    void PageUnmarkLost();
    void PageReplyQuery();
    void PageDDE();
    void PageAttach();
    void PageNext();

    // Revert and resolve carry the field's widget along with the record, while approve and review
    // carry the record alone. Receivers get raw pointers, which a queued connection could deliver
    // after the objects are gone.
    void FieldRevert(FieldWidget *widget, Record *record);
    void FieldResolveQuery(FieldWidget *widget, Record *record);
    void FieldApprove(Record *record);
    void FieldReview(Record *record);

public slots:
    // The inline slots emit without looking at the row's state. Disabling a row stops the user's
    // click, but a direct call of the slot still reaches the receivers.
    void slotFileSubmitPDF() { emit FileSubmitPDF(); }
    void slotFileSaveDRF() { emit FileSaveDRF(); }
    void slotFileBookmark() { emit FileBookmark(); }
    void slotCreatePackage() { emit CreatePatientPackage(); }
    void slotOdmExport() { emit OdmExport(); }

    void slotAllSelection() { emit AllSelection(); }
    void slotTaskSelection() { emit TaskSelection(); }
    void slotDataSelection() { emit DataSelection(); }
    void slotDrfSelection() { emit DrfSelection(); }
    void slotTaskDefine() { emit TaskDefine(); }
    void slotTaskExport() { emit TaskExport(); }
    void slotTaskImport() { emit TaskImport(); }
    void slotM_L_Selection() { emit M_L_Selection(); }
    void slotBatchSelection() { emit BatchSelection(); }
    void slotBatchSign() { emit BatchSign(); }
    void slotSelectAboutToShow();

    void slotShowAllRecord();
    void slotShowSelected();
    void slotShowAllPatient();
    void slotShowPotential();
    void slotShowEnroll();
    void slotShowComplete();
    void slotShowIncomplete();
    void slotPatientAboutToShow();

    void slotDataAddPatient() { emit DataAddPatient(); }
    void slotDataOpenAllVisit() { emit DataOpenAllVisit(); }
    void slotDataCloseAllVisit() { emit DataCloseAllVisit(); }
    void slotDataImportDoc() { emit DataImportDoc(); }

    void slotAssessmentNew() { emit AssessmentNew(); }
    void slotAssessmentLost() { emit AssessmentLost(); }
    void slotAssessmentUnlost() { emit AssessmentUnlost(); }
    void slotAssessAboutToShow() { }
    // Takes the action itself, the argument that the triggered signals of QMenu and QActionGroup
    // deliver, so one slot can serve a list of rows whose length varies.
    void slotAssessmentAdd(QAction *action);

    void slotPageMarkLost() { emit PageMarkLost(); }
    void slotPageUnmarkLost() { emit PageUnmarkLost(); }
    void slotPageDDE() { emit PageDDE(); }
    void slotPageAttach() { emit PageAttach(); }

    void slotFieldRevert();
    void slotFieldResolveQuery();
    void slotFieldApprove();
    void slotFieldReview();

    void slotDataView(QAction *action) { slotViewMenu(action); }

private:
    // Private here, yet the base class still reaches both overrides by virtual dispatch. They
    // supply what differs in this view, describeField by filling the structure it is given.
    int currentProbCode() const override;
    void describeField(FieldActionInput &in) const override;
    void setDataSelectVisible(bool visible);
    void setReloadVisible(bool visible);

    BarMenu *showBar = nullptr;
    BarMenu *patientBar = nullptr;
    BarMenu *assessBar = nullptr;

    EDC_DataFileReloadMenu reloadMode = EDC_DataReloadLut;
    // The form is not owned. QPointer turns null when the form is destroyed, so it needs a test
    // before each use, even after setDataWin was given a valid form.
    QPointer<DataForm> dataWin;
    bool keyViewMode = false;
    QStringList advertEvents;
    QMenu *dataContextMenu = nullptr;
    QMenu *recordContextMenu = nullptr;
    // A disabled group keeps its rows disabled when they are enabled.
    QActionGroup *heldOff = nullptr;
};
