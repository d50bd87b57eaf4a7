// The fax page view: construction, binding, drawing a page, view and entry
// modes, the problem counts and the page's plate checks.

#include "fax/FaxView.h"

#include "app/menus/FaxMenu.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxKeyForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/EdcRequest.h"
#include "output/gui/DispForm.h"
#include "widgets/MesgForm.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>
#include <QStackedWidget>

// Not owned: it points to a field on one of the canvases and is shared by all instances. It has to
// be cleared whenever that field may go away or lose its meaning, as setStudy, drawPlate and the
// destructor do.
FieldWidget *FaxView::curr_field = nullptr;
// Keys of the page on show, with -100 for an unknown one. The ordinary members use -1 for the same
// case. drawPlate sets all three and treats any negative value as a missing key.
qint64 FaxView::x_pid = -100;
int FaxView::x_vst = -100;
int FaxView::x_plt = -100;
bool FaxView::redo_p_enter_ec = false;
bool FaxView::is_in_dup_res = false;
bool FaxView::is_dup_loaded = false;
bool FaxView::review_on_dup = false;

FaxView::FaxView(QWidget *parent)
    : QScrollArea(parent)
{
    setFocusPolicy(Qt::NoFocus);
    plateStack = new QStackedWidget;
    plateStack->setFocusPolicy(Qt::NoFocus);
    plateStack->resize(864, 1100);
    plateStack->setGeometry(0, 0, plateStack->width(), plateStack->height());
    resize(plateStack->size());
    // From here the scroll area owns the stack, and the stack in turn owns the canvases added to
    // it, so neither is deleted by hand.
    setWidget(plateStack);
    switchBackground();
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setContextMenuPolicy(Qt::CustomContextMenu);

    modifiedValuesDialog = new DispForm(this);
    modifiedValuesDialog->setShowPrint(true, false);
    modifiedValuesDialog->resize(500, 350);
    modifiedValuesDialog->setWindowTitle(QStringLiteral("Ostrella - Modified Values"));

    saveProgress = new MesgForm(this);
    saveProgress->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save"));
    saveProgress->setMesg(QStringLiteral("<br>") + tr("Saving changes. Please wait..."), true);
    saveProgress->setButtonLabel(tr("Cancel"));
    saveProgress->setButtonEnabled(false);

    imageTimer.setSingleShot(true);
    connect(&imageTimer, &QTimer::timeout, this, &FaxView::slotShowImage);
    progressTimer.setSingleShot(true);
    connect(&progressTimer, &QTimer::timeout, this, &FaxView::slotShowSaveProgress);
}

// The record belongs to the list item and may outlive this view. Its pointer to editRecord is
// therefore taken back before the deletion, but only if it still points to this view's copy. The
// static curr_field is cleared for the same reason when it lies inside this view.
FaxView::~FaxView()
{
    if (record && record->getNewRecPtr() == editRecord)
        record->setNewRecPtr(nullptr);
    delete editRecord;
    editRecord = nullptr;
    delete request;
    request = nullptr;
    if (curr_field && isAncestorOf(curr_field))
        curr_field = nullptr;
}

// ---- binding ------------------------------------------------------------------

void FaxView::setStudy(Study *s)
{
    // The helpers are tied to one study and are rebuilt on each change. Without a study request
    // still exists, with a null database, while replyQuery and keyForm stay null.
    study = s;
    qcDecode.setStudy(s);
    qcSave.setStudy(s);
    EDC::setStudy(s);
    curr_field = nullptr;
    PageViewShared::followSaveWait(
        *this, saveProgress, s ? s->getDB() : nullptr, QStringLiteral("<br>") + tr("Saving changes. Please wait..."));
    delete request;
    request = new EdcRequest(s ? s->getDB() : nullptr, this);
    request->setStudy(s);
    delete replyQuery;
    replyQuery = nullptr;
    delete keyForm;
    keyForm = nullptr;
    if (!s)
        return;
    replyQuery = new ReplyQuery(s, this);
    connect(replyQuery, &ReplyQuery::NewQuery, this, &FaxView::slotNewQuery);
    // One key dialog per study.
    keyForm = new FaxKeyForm(s, this);
    connect(keyForm, &FaxKeyForm::FixStudyNumber, this, &FaxView::slotFixStudyNumber);
    connect(keyForm, &FaxKeyForm::FixFaxKeys, this, &FaxView::slotFixFaxKeys);
    connect(keyForm, &FaxKeyForm::FixDbKeys, this, &FaxView::slotFixDbKeys);
}

// Meant to run once per menu: a second call with the same menu would connect every signal again
// and run each slot twice.
void FaxView::setFaxMenu(FaxMenu *menu)
{
    faxMenu = menu;
    if (!menu)
        return;
    connect(menu, &FaxMenu::FileSave, this, &FaxView::slotSave);
    connect(menu, &FaxMenu::FilePrint, this, &FaxView::slotPrint);
    connect(menu, &FaxMenu::FileEmail, this, &FaxView::slotEmail);
    connect(menu, &FaxMenu::FieldMarkMissing, this, &FaxView::slotFieldMarkMissing);
    connect(menu, &FaxMenu::PageDelete, this, &FaxView::slotPageDelete);
    connect(menu, &FaxMenu::PageContext, this, &FaxView::slotPageContext);
    connect(menu, &FaxMenu::PageFixKey, this, &FaxView::slotFixKey);
}

void FaxView::setEmailWin(EmailForm *win)
{
    emailWin = win;
    modifiedValuesDialog->setEmailWin(win);
}

bool FaxView::hasRecord() const
{
    return record && record->count() > 0;
}

// A canvas without a plate counts as plate 0, so asking for 0 finds the blank canvas. Null means
// that drawPlate has to make a new one.
DataWidget *FaxView::findCanvas(int plateNumber) const
{
    for (int i = 0; i < plateStack->count(); ++i) {
        auto *c = qobject_cast<DataWidget *>(plateStack->widget(i));
        if (c && (c->plate ? int(c->plate->getNumber()) : 0) == plateNumber)
            return c;
    }
    return nullptr;
}

// Builds an empty canvas and wires it once. Canvases stay in the stack and are found again by
// plate number, so connecting at reuse would double the slots. FieldSelected reaches
// slotFieldSelected before slotCurrentFieldChanged, because slots run in the order they were
// connected.
DataWidget *FaxView::makeCanvas()
{
    auto *c = new DataWidget(study, plateStack);
    c->canvasKind = DataWidget::FaxEntry;
    c->setTrigData(trigData);
    c->setAccessBlinded(blinded);
    c->hide();
    plateStack->addWidget(c);
    connect(c, &DataWidget::BackgroundChanged, this, &FaxView::slotBackgroundChanged);
    connect(c, &DataWidget::FieldSelected, this, &FaxView::slotFieldSelected);
    connect(c, &DataWidget::FieldSelected, this, &FaxView::slotCurrentFieldChanged);
    connect(c, &DataWidget::FocusWidgetChanged, this, &FaxView::slotFocusWidgetChanged);
    connect(c, &DataWidget::DrawImageDone, this, &FaxView::slotShowImage);
    connect(c, qOverload<FieldWidget *>(&DataWidget::ValueChanged), this,
        qOverload<FieldWidget *>(&FaxView::slotValueChanged));
    connect(c, qOverload<bool>(&DataWidget::ValueChanged), this, qOverload<bool>(&FaxView::slotValueChanged));
    connect(c, &DataWidget::FocusOutLastField, this, &FaxView::slotFocusOutLastField);
    connect(c, &DataWidget::FocusOutFirstField, this, &FaxView::slotFocusOutFirstField);
    connect(c, &DataWidget::DeleteMissingValue, this, &FaxView::slotDeleteMissingValue);
    connect(c, &DataWidget::SetLastMissingValue, this, &FaxView::slotSetLastMissingValue);
    connect(c, &DataWidget::ResolveQueryByReason, this, &FaxView::slotResolveQueryByReason);
    return c;
}

void FaxView::setMenusViewOnly(bool on)
{
    if (faxMenu)
        faxMenu->keysUnverified = on;
}

// ---- drawing a page --------------------------------------------------------------

void FaxView::drawPlate(int plateNumber, FaxTreeItem *item, bool view, bool force, bool fresh)
{
    // Choosing the same item again keeps the canvas and what has been typed there, unless force is
    // set. A null item is always drawn.
    if (item && item == faxItem && !force)
        return;
    trigData = nullptr;
    faxItem = item;
    record = item ? item->getRecord() : nullptr;
    curr_field = nullptr;
    viewOnly = view;
    dataWidget = nullptr;
    // All page state goes back to unknown before the new page is read, so that no key or flag of
    // the previous page can be taken for one of this page.
    x_pid = -100;
    x_vst = x_plt = -100;
    pid = dbPid = -1;
    visit = plate = dbVisit = dbPlate = -1;
    pidText.clear();
    visitText.clear();
    plateText.clear();
    keysEdited = autoDupResolve = keyChangePending = dupExists = becomeSecondary = openNewPage = keepData
        = studyMoveDelete = false;
    verifyKeys = !viewOnly;
    redo_p_enter_ec = is_dup_loaded = review_on_dup = false;
    pageOpen = false;
    updateQcDecode();

    if (plateNumber >= 1) {
        // The record must let go of the old copy before it is deleted, and is given the new one
        // right after it has been made.
        if (record && record->getNewRecPtr() == editRecord)
            record->setNewRecPtr(nullptr);
        delete editRecord;
        editRecord = newRecord(plateNumber);
        if (record)
            record->setNewRecPtr(editRecord);
        if (item) {
            plateText = item->text(FaxTreeItem::ColPlate);
            visitText = item->text(FaxTreeItem::ColVisit);
            pidText = item->text(FaxTreeItem::ColId);
            plate = dbPlate = plateText.toInt();
            // An empty visit text becomes -1 to keep it apart from a real visit 0. The edit copy
            // stores 0 in both cases, and x_vst becomes -100 only for the unknown one.
            visit = dbVisit = visitText.isEmpty() ? -1 : visitText.toInt();
            pid = dbPid = pidText.isEmpty() ? -1 : pidText.toLongLong();
        }
        if (editRecord) {
            if (hasRecord()) {
                editRecord->setField(0u, record->getField(0u));
                editRecord->setField(1u, record->getField(1u));
            }
            editRecord->setField(4u, plate);
            editRecord->setField(5u, visit < 0 ? 0 : visit);
            // The ID is passed as text because it is a 64-bit number. An unknown ID is stored as
            // 0.
            editRecord->setField(6u, pid > 0 ? QString::number(pid) : QStringLiteral("0"));
        }
        x_pid = pid == -1 ? -100 : pid;
        x_vst = visit == -1 ? -100 : visit;
        x_plt = plate < 1 ? -100 : plate;
    }

    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (faxMenu) {
        printEnabled = plateNumber >= 1 && perm && perm->print_image;
        faxMenu->setEnableSave(printEnabled);
        faxMenu->setEnablePrint(printEnabled);
        faxMenu->setEnablePageMenu(plateNumber >= 1 && !viewOnly);
        faxMenu->setEnableFieldMenu(plateNumber >= 1 && !viewOnly);
        faxMenu->setFieldWidget(nullptr, nullptr, true);
        faxMenu->setEnablePageContext(plateNumber >= 1);
    }

    // A canvas already built for this plate is refilled through initPlate and load. Only the first
    // page of a plate goes through makeCanvas and the canvas's own drawPlate.
    dataWidget = findCanvas(plateNumber);
    if (dataWidget) {
        QString shownVisit = hasRecord() ? record->getField(5u) : QString();
        if (!shownVisit.isEmpty())
            shownVisit = QString::number(record->getVisitNumber());
        dataWidget->setTrigData(trigData);
        dataWidget->setAccessBlinded(blinded);
        dataWidget->signLevel = saveLevel;
        dataWidget->workMode = EDC_Work(workMode);
        dataWidget->initPlate(shownVisit, viewOnly, fresh);
        dataWidget->load(record, viewOnly, fresh);
        dataWidget->update();
    } else {
        dataWidget = makeCanvas();
        dataWidget->signLevel = saveLevel;
        dataWidget->workMode = EDC_Work(workMode);
        dataWidget->drawPlate(plateNumber, record, viewOnly);
        dataWidget->setGeometry(0, 0, dataWidget->width(), dataWidget->height());
    }

    // A plate whose first field fixes the visit number overrides the one that came with the page.
    // The number is written to the record, the edit copy and the list item alike, so that the lock
    // test and the permission checks below use the same visit.
    if (item && dataWidget->fieldCount() > 0 && dataWidget->getFieldWidget(0)->isFixVisitNumber()) {
        const int fixed = dataWidget->getFieldWidget(0)->getFixVisitNumber();
        visit = fixed;
        x_vst = fixed;
        if (record)
            record->setField(5u, fixed);
        if (editRecord)
            editRecord->setField(5u, fixed);
        visitText = QString::number(fixed);
        item->setText(FaxTreeItem::ColVisit, visitText);
        if (faxTree)
            faxTree->viewport()->update();
    }

    imageTimer.start(200);
    // The fields start closed and are opened further down once lock and permissions are known.
    // Keys of a page still in the new queue are the exception, as setViewMode keeps them open
    // unless the database is read-only.
    setViewMode(true);
    dataWidget->noFieldChecks = false;
    // Has to follow the fixed-visit step, which can supply a visit the page came without.
    dataWidget->setFaxKeyMissing(x_pid < 0 || x_vst < 0 || x_plt < 0);
    plateStack->setCurrentWidget(dataWidget);
    dataWidget->show();
    changeDataEntryFont();

    // Counts as first entry when there is no data yet, the record is new, it has status 3 at level
    // 0, or it has status 8.
    const bool first = !hasRecord() || record->isNew || (record->getStatus() == 3 && record->getLevel() == 0)
        || record->getStatus() == 8;
    setEntryMode(first);

    if (!viewOnly && item) {
        slotEvaluateField();
        // Only a page locked under its present keys may be edited. The blinding rule is asked for
        // here too, since it depends on the same three keys.
        if (faxTree && faxTree->isLocked(pid, visit, plate)) {
            blinded = perm && perm->accessBlinded(quint64(pid), unsigned(visit), unsigned(plate));
            updateQcDecode();
            if (item->getFaxStatus() != FAX_NEW) {
                const int level = hasRecord() ? record->getLevel() : 0;
                const bool userMay
                    = perm && perm->modifyData(quint64(pid), unsigned(visit), unsigned(plate), level, saveLevel);
                const bool ecMay
                    = perm && perm->ecModifyData(quint64(pid), unsigned(visit), unsigned(plate), level, saveLevel);
                // Editing is possible in two ways, by the user or through edit checks. When
                // neither is allowed the lock is given back and the method ends early with the
                // fields still closed.
                if (!userMay && !ecMay) {
                    faxTree->unlock(pid, visit, plate);
                    setMenusViewOnly(true);
                    blinded = false;
                    dataWidget->setAccessBlinded(false);
                    emit RecordStatusMessage(tr("View only permission"), FaxPictures::pixmap(FaxPictures::CircleX));
                    return;
                }
                dbPid = pid;
                dbVisit = visit;
                dbPlate = plate;
                setMenusViewOnly(false);
                Plate *def = study ? study->getPlate(unsigned(plate)) : nullptr;
                // Plate 501 with exactly three fields stays closed as a whole, not just its keys.
                const bool control501 = def && def->isNew501Plate() && plate == 501 && dataWidget->fieldCount() == 3;
                for (FieldWidget *w : std::as_const(dataWidget->fieldWidgets)) {
                    if (w->isKeyField() || control501)
                        w->setViewMode(true);
                    else
                        w->setViewMode(userMay ? EDC_EDIT_USER : EDC_EDIT_EC);
                }
            } else {
                setMenusViewOnly(false);
                setViewMode(false);
            }
            // The user is told about values changed during loading before the plate-enter checks
            // run, as those may change further values.
            if (!dataWidget->getLoadChangeNote().isEmpty()) {
                modifiedValuesDialog->setText(tr("The following values have been modified:<br>")
                        + dataWidget->getLoadChangeNote()
                        + tr("<br>This data record must be saved to write the new<br>modified values to the study "
                             "database."),
                    false, true);
                modifiedValuesDialog->exec();
            }
            ecPlateEnter();
        } else {
            blinded = false;
            dataWidget->setAccessBlinded(false);
            setMenusViewOnly(true);
            // Without a lock this opens the fields of a new page only, since setViewMode ignores
            // the request for a filed one.
            setViewMode(false);
            ecPlateEnter();
        }
        dataWidget->setAccessBlinded(blinded);
    }

    if (plateNumber >= 1 && dataWidget->fieldCount() == 0)
        emit RecordStatusMessage(
            tr("Plate %1 is not defined in this study").arg(plateNumber), FaxPictures::pixmap(FaxPictures::CircleX));
}

// The level is always kept for the next page drawn. With apply false the canvas on show goes on
// with its old level.
void FaxView::setSignLevel(int level, bool apply)
{
    saveLevel = level;
    if (apply && faxItem && dataWidget)
        dataWidget->signLevel = level;
}

void FaxView::setWorkMode(EDC_Work mode)
{
    workMode = int(mode);
    if (faxItem && dataWidget)
        dataWidget->workMode = mode;
}

void FaxView::setViewMode(bool view)
{
    if (!dataWidget)
        return;
    // A page counts as filed when its item is no longer FAX_NEW. Such a page cannot be opened
    // through this method: drawPlate opens its fields one by one after the permission check.
    const bool filed = faxItem && faxItem->getFaxStatus() != FAX_NEW;
    if (!view && filed)
        return;
    // The page's own run switch: the study-wide one (whether the checks
    // loaded and are on) belongs to every page and stays as it is.
    if (EdcEC *ec = EDC::getEcHandler(); ec && faxTree)
        ec->setPageChecksOn(view && faxItem && !filed ? (study && study->viewModeEc) : faxTree->runEditChecks);
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const bool readOnly = perm && perm->isDBReadOnly();
    for (FieldWidget *w : std::as_const(dataWidget->fieldWidgets)) {
        bool v = view;
        Plate *def = w->getField() ? w->getField()->getPlate() : nullptr;
        // The first rule that fits decides. A read-only database closes every field, the keys of a
        // filed page are closed, and a 501 plate of the new form opens only its non-key fields and
        // only while unfiled. Other keys of a new page stay open even in view mode, so that they
        // can be entered. The remaining fields follow the argument.
        if (readOnly)
            v = true;
        else if (w->isKeyField() && filed)
            v = true;
        else if (faxItem && def && def->isNew501Plate())
            v = w->isKeyField() || filed;
        else if (w->isKeyField())
            v = false;
        w->setViewMode(v);
    }
}

void FaxView::setEntryMode(bool first)
{
    if (!dataWidget)
        return;
    for (FieldWidget *w : std::as_const(dataWidget->fieldWidgets))
        w->entry_mode = first;
}

// Reaches the canvases that are not on show as well, because they are kept and shown again later.
void FaxView::setAccessBlinded(bool on)
{
    blinded = on;
    for (int i = 0; i < plateStack->count(); ++i)
        if (auto *c = qobject_cast<DataWidget *>(plateStack->widget(i)))
            c->setAccessBlinded(on);
}

QList<QRect> *FaxView::blindList() const
{
    return dataWidget ? dataWidget->getBlindList() : nullptr;
}

void FaxView::switchBackground()
{
    QPalette pal = palette();
    const int mode = fieldColor().background_mode;
    // Background modes 1 and 2 give white, every other mode black. The constructor calls this
    // before any canvas exists, hence the test further down.
    pal.setColor(QPalette::All, QPalette::Base, mode == 1 || mode == 2 ? QColor(Qt::white) : QColor(Qt::black));
    setPalette(pal);
    viewport()->setPalette(pal);
    if (dataWidget)
        dataWidget->switchBackground();
}

void FaxView::slotBackgroundChanged()
{
    switchBackground();
    emit BackgroundChanged();
}

void FaxView::changeDataEntryFont()
{
    if (dataWidget)
        dataWidget->changeDataEntryFont();
}

// Fills the canvas again only for the record already on show. The view and key-checking flags are
// set even when a different or null record ends the call.
void FaxView::reload(Record *r, bool view)
{
    viewOnly = view;
    verifyKeys = !view;
    if (!dataWidget || !r || r != record)
        return;
    QString shownVisit = r->getField(5u);
    if (!shownVisit.isEmpty())
        shownVisit = QString::number(r->getVisitNumber());
    dataWidget->initPlate(shownVisit, viewOnly, false);
    dataWidget->load(r, viewOnly, true);
    ecPlateEnter();
}

// ---- evaluation and plate checks --------------------------------------------------

void FaxView::slotEvaluateField()
{
    // The counts start at zero on each run and are summed anew, so repeated calls do not add up. A
    // page without a record ends here and sends no ValueChanged signal.
    illegalCount = queryCount = requiredCount = rejectedCount = 0;
    if (!faxItem || !dataWidget || !hasRecord())
        return;
    if (autoResolveQueries && pageOpen) {
        autoResolveQuery(QStringLiteral("Change to illegal value"), QC_RESOLVE_VALUE);
        if (curr_field)
            slotFieldSelected(curr_field);
    }
    EDC::evaluateField(curr_field, record);
    queryCount = record->problemCount(true);
    QList<RSN_record *> reasons;
    record->getAllRSNs(reasons);
    for (const RSN_record *r : std::as_const(reasons))
        if (r && r->status == 2)
            ++rejectedCount;
    for (FieldWidget *w : std::as_const(dataWidget->fieldWidgets)) {
        const EDC_FieldMode mode = w->getFieldMode();
        // Fields the user cannot see are left out, so the counts do not give away that a hidden or
        // blinded value has a problem.
        if (mode == EDC_FIELD_HIDDEN || mode == EDC_FIELD_MASKED || w->isMasked() || !w->hasAccessBlinded())
            continue;
        // A field adds to one count at most, and illegal comes before required: three illegal
        // fields, one of them also blank and required, give 3 and 0.
        if (w->value_illegal || ((w->ec_illegal || w->ec_leave_illegal) && w->getFieldColor() == EDC_COLOR_ILLEGAL))
            ++illegalCount;
        else if (w->required_blank)
            ++requiredCount;
    }
    // The page keeps its open state only while its keys are unedited and locked, or when the
    // canvas has a single field. Otherwise it is marked closed, blinding is lifted and the menu's
    // save entries are switched off.
    if ((!keysEdited && faxTree && faxTree->isLocked(pid, visit, plate)) || dataWidget->fieldCount() == 1) {
        emit ValueChanged(record, illegalCount, queryCount, requiredCount, rejectedCount, pageOpen);
        return;
    }
    pageOpen = false;
    dataWidget->setAccessBlinded(false);
    emit ValueChanged(record, illegalCount, queryCount, requiredCount, rejectedCount, false);
    if (faxMenu)
        faxMenu->setEnablePageSave(false, false, false);
}

bool FaxView::ecPlateEnter()
{
    // When there is nothing to check, this still clears the marks and returns true. ecPlateLeave
    // returns false in the same situation, so the two results cannot be read alike.
    inPlateEnterChecks = true;
    bool ok = true;
    if (study && dataWidget && hasRecord() && !record->isLost(false)) {
        // A check that stops the run leaves the marks for the next run.
        if (!PageViewShared::runPageChecks(dataWidget, &curr_field, false, true, nullptr))
            return false;
        EDC::setStayField(-1);
    }
    inPlateEnterChecks = false;
    redo_p_enter_ec = false;
    return ok;
}

bool FaxView::ecPlateLeave()
{
    if (!study || !dataWidget || !hasRecord() || record->isLost(false))
        return false;
    return PageViewShared::runPageChecks(dataWidget, &curr_field, true, false, nullptr);
}

bool FaxView::ecVXstay(int number)
{
    return dataWidget && dataWidget->ecVXstay(number);
}

// ---- showing the canvas, context and menus -----------------------------------------

void FaxView::slotShowImage()
{
    // Reached both from the 200 ms timer started by drawPlate and from the canvas when its image
    // is drawn. Stopping the timer keeps an early DrawImageDone from being followed by a second
    // run, which would scroll the page back to its top left corner.
    imageTimer.stop();
    if (!dataWidget)
        return;
    plateStack->setCurrentWidget(dataWidget);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    if (isVisible() && EDC::currentField())
        slotFocusWidgetChanged(EDC::currentField());
}

void FaxView::slotShowSaveProgress()
{
    saveProgress->show();
}

void FaxView::slotPageContext()
{
    if (!faxItem || !faxTree)
        return;
    faxTree->requestFaxContext(faxItem);
    MesgForm box(this);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Context"));
    box.setMesg(faxTree->contextText, true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 10));
    box.exec();
}

void FaxView::contextMenuEvent(QContextMenuEvent *e)
{
    QScrollArea::contextMenuEvent(e);
    if (!faxMenu)
        return;
    // The page menu does not open while the pointer is over the current field.
    if (FieldWidget *w = EDC::currentField(); w && w->containsPoint(QCursor::pos()))
        return;
    if (QMenu *menu = faxMenu->faxPopupMenu())
        menu->exec(QCursor::pos());
}

void FaxView::setCurrentIndex(int index)
{
    if (dataWidget)
        dataWidget->setCurrentIndex(index);
}

void FaxView::setCurrentField(int number)
{
    if (!dataWidget)
        return;
    // Looks for a field number, not a position in the list. The first match ends the search even
    // if that field is hidden or blinded, in which case the selection stays where it was.
    const QList<FieldWidget *> list = dataWidget->fieldWidgets;
    for (int i = 0; i < list.size(); ++i) {
        FieldWidget *w = list.at(i);
        if (w->getField() && int(w->getField()->getNumber(true)) == number) {
            if (w->hasAccessBlinded() && w->getFieldMode() != EDC_FIELD_HIDDEN) {
                // The canvas index is moved first, so that the two slots find the canvas already
                // at the new field.
                dataWidget->setCurrentIndex(i);
                slotFocusWidgetChanged(w);
                slotFieldSelected(w);
            }
            return;
        }
    }
}
