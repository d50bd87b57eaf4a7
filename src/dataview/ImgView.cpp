/*
 * Shows one study page at a time on a plate canvas inside a scroll area, with a working copy
 * beside the stored record to collect changes. A study has to be set first, since it supplies the
 * connection, the permissions and the reply handling that the rest relies on. Drawing a page then
 * resets the page state, works out whether the user may edit, and fills a canvas that is reused by
 * plate number, before the edit mode, focus and entry checks follow. Server replies arrive as
 * events, which store their error text and then emit the signal that ends the wait loop. Scroll
 * positions and the background are handled here too, so that a page change repaints as little as
 * possible.
 */
#include "dataview/ImgView.h"

#include "app/menus/DataMenu.h"
#include "app/menus/QueryMenu.h"
#include "dataview/KeyForm.h"
#include "dataview/canvas/DataWidget.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"
#include "output/gui/DispForm.h"
#include "widgets/MesgForm.h"

#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

// Both statics are shared by every view, so a view clears or answers them only for its own page or
// widgets.
FieldWidget *ImgView::curr_field = nullptr;
QString ImgView::req_raster;

ImgView::ImgView(QWidget *parent)
    : QScrollArea(parent)
{
    // Neither the scroll area nor the stack takes the keyboard, which leaves it to the editors on
    // the canvas.
    setFocusPolicy(Qt::NoFocus);
    stack = new QWidget;
    stack->setFocusPolicy(Qt::NoFocus);
    stack->resize(864, 1100);
    stack->setGeometry(0, 0, stack->width(), stack->height());
    resize(stack->size());
    // The scroll area takes ownership of the stack here and turns its background fill on, so the
    // fill can only be switched off after this call.
    setWidget(stack);
    // The viewport's own fill is the page's background: the stack does not
    // fill it once more, so that a canvas shown in the stack is painted with
    // the rest of the window in one pass rather than once more on its own.
    stack->setAutoFillBackground(false);
    // No canvas exists yet, so this sets only the palettes of the view and its viewport.
    switchBackground();
    viewport()->setBackgroundRole(QPalette::Base);
    // The viewport fills its own background, in paintViewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setContextMenuPolicy(Qt::CustomContextMenu);

    // Single shot, and started again by each page drawn: pages walked faster than the delay cause
    // one run, after the last of them.
    imageTimer.setSingleShot(true);
    connect(&imageTimer, &QTimer::timeout, this, &ImgView::slotShowImage);

    progressForm = new MesgForm(this);
    progressForm->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save"));
    progressForm->setMesg(QStringLiteral("<br>") + tr("Saving changes. Please wait..."), true);
    progressForm->setButtonLabel(tr("Cancel"));
    progressForm->setButtonEnabled(false);
    progressTimer.setSingleShot(true);
    connect(&progressTimer, &QTimer::timeout, this, &ImgView::slotShowSaveProgress);

    // A request made in step with the caller waits in this loop; each RequestProcessed ends the
    // wait.
    waitLoop = new VXeventLoop(this);
    connect(this, &ImgView::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);

    keyForm = new KeyForm(this);
    connect(keyForm, &KeyForm::FixStudyNumber, this, &ImgView::slotFixStudyNumber);

    modifiedForm = new DispForm(this);
    modifiedForm->setWindowTitle(QStringLiteral("Ostrella - Modified Values"));
    modifiedForm->resize(500, 350);
    modifiedForm->setShowPrint(true, false);

    // The filter notes where the user leaves the scroll bars, for coming back to that place on a
    // later page.
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
}

ImgView::~ImgView()
{
    delete waitLoop;
    waitLoop = nullptr;
    delete request;
    request = nullptr;
    // The tree's record can outlive the view, so its pointer to the working copy is removed before
    // the copy is deleted. A pointer to some other copy is left alone.
    if (record && record->getNewRecPtr() == workRecord)
        record->setNewRecPtr(nullptr);
    delete workRecord;
    workRecord = nullptr;
    // Data entry may already have gone on to another study, which must stay set.
    if (study && EDC::currentStudy() == study)
        EDC::setStudy(nullptr);
    // The field widgets die with the stack.
    if (curr_field && isAncestorOf(curr_field))
        curr_field = nullptr;
}

// Changes the study for the view and for data entry as a whole. A null study is allowed: the view
// then has a request object without a connection and no reply handling. The page shown is not
// redrawn here.
void ImgView::setStudy(Study *s)
{
    study = s;
    hScrollPos = 0;
    vScrollPos = 0;
    keepImagePosition = false;
    qcDecode.setStudy(s);
    qcSave.setStudy(s);
    EDC::setStudy(s);
    curr_field = nullptr;
    waitingImage = false;
    DB *db = s ? s->getDB() : nullptr;
    waitLoop->setDB(db);
    PageViewShared::followSaveWait(
        *this, progressForm, db, QStringLiteral("<br>") + tr("Saving changes. Please wait..."));
    // The request object is tied to one connection, so it is built anew for each study instead of
    // being pointed elsewhere.
    delete request;
    request = new EdcRequest(db, this);
    request->setStudy(s);
    delete replyQuery;
    replyQuery = nullptr;
    if (!s)
        return;
    replyQuery = new ReplyQuery(s, this);
    connect(replyQuery, &ReplyQuery::NewQuery, this, &ImgView::slotNewQuery);
    // The unique connection keeps an image from being announced twice when the same study is set
    // again.
    connect(s, &Study::ImageAvailable, this, &ImgView::slotImageAvailable, Qt::UniqueConnection);
    // Data entry must not keep a study that has been closed.
    connect(s, &QObject::destroyed, s, [s] {
        // By the time this study goes, another may have become the current one; that one is kept.
        if (EDC::currentStudy() == s)
            EDC::setStudy(nullptr);
    });
}

bool ImgView::hasRecord() const
{
    // The record is a guarded pointer, so a record deleted by the tree counts as none, and so does
    // one without fields.
    return record && record->count() > 0;
}

// Climbs from the page through its visit and patient to the site, reading one key at each level.
// The climb stops where a parent is missing and the keys above it stay 0, so callers can always
// read all four.
void ImgView::itemKeys(RecordTreeItem *page, int &plate, int &visit, qint64 &id, int &site) const
{
    plate = visit = site = 0;
    id = 0;
    if (!page)
        return;
    plate = RecordTree::numberKey(page);
    QTreeWidgetItem *v = page->parent();
    if (!v)
        return;
    visit = RecordTree::numberKey(v);
    QTreeWidgetItem *p = v->parent();
    if (!p)
        return;
    id = RecordTree::patientKey(p);
    if (p->parent())
        site = RecordTree::siteKey(p->parent());
}

// A canvas without a plate counts as plate 0, which lets the empty page be found and reused like
// any other.
DataWidget *ImgView::findCanvas(int plate) const
{
    for (DataWidget *c : canvases) {
        const int shown = c->plate ? int(c->plate->number) : 0;
        if (shown == plate)
            return c;
    }
    return nullptr;
}

DataWidget *ImgView::makeCanvas()
{
    // The stack is the parent and deletes the canvas; the list only refers to it.
    auto *c = new DataWidget(study, stack);
    c->canvasKind = 0;
    c->setTrigData(trigData);
    c->setAccessBlinded(accessBlinded);
    // Hidden until showCanvas puts it in sight, so a half-filled page is not seen.
    c->hide();
    canvases.append(c);
    connect(c, &DataWidget::BackgroundChanged, this, &ImgView::slotBackgroundChanged);
    connect(c, &DataWidget::DdeProcessed, this, &ImgView::slotDdeProcessed);
    connect(c, &DataWidget::FieldSelected, this, &ImgView::slotFieldSelected);
    connect(c, &DataWidget::FocusWidgetChanged, this, &ImgView::slotFocusWidgetChanged);
    // A finished image runs the same step as the image timer and stops that timer, so whichever
    // comes first does the work.
    connect(c, &DataWidget::DrawImageDone, this, &ImgView::slotShowImage);
    connect(c, qOverload<FieldWidget *>(&DataWidget::ValueChanged), this,
        qOverload<FieldWidget *>(&ImgView::slotValueChanged));
    connect(c, qOverload<bool>(&DataWidget::ValueChanged), this, qOverload<bool>(&ImgView::slotValueChanged));
    connect(c, &DataWidget::FocusOutLastField, this, &ImgView::slotFocusOutLastField);
    connect(c, &DataWidget::FocusOutFirstField, this, &ImgView::slotFocusOutFirstField);
    connect(c, &DataWidget::DeleteMissingValue, this, &ImgView::slotDeleteMissingValue);
    connect(c, &DataWidget::SetLastMissingValue, this, &ImgView::slotSetLastMissingValue);
    connect(c, &DataWidget::ResolveQueryByReason, this, &ImgView::slotResolveQueryByReason);
    return c;
}

void ImgView::showCanvas(DataWidget *next)
{
    if (!next || next == shownCanvas)
        return;
    // One canvas in sight at a time, filling the page's place: the one shown
    // before is hidden and the next one shown over the same place. The canvases
    // lie side by side under the page's place and none is laid out again.
    DataWidget *prev = shownCanvas;
    // Read before anything is hidden, because hiding a widget that holds the focus moves the focus
    // elsewhere.
    const QPointer<QWidget> focused = window()->focusWidget();
    const bool focusWasOnOldPage = focused && prev && prev->isAncestorOf(focused);
    if (prev) {
        prev->clearFocus();
        prev->hide();
    }
    shownCanvas = next;
    if (next->geometry() != stack->rect())
        next->setGeometry(stack->rect());
    next->show();
    // The keyboard on the page hidden goes on to the page shown: to the editor
    // last focused on it, else to its first editor in the tab chain, else to
    // the canvas itself.
    if (!focusWasOnOldPage)
        return;
    if (QWidget *last = next->focusWidget()) {
        last->setFocus();
        return;
    }
    // The focus chain is a ring, so the walk starts at the old editor and ends when it comes round
    // to it. Visibility is asked relative to the new canvas, and proxies are passed over since
    // they would hand the focus on.
    for (QWidget *w = focused->nextInFocusChain(); w && w != focused; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisibleTo(next)
            && w->isEnabled() && next->isAncestorOf(w)) {
            w->setFocus();
            return;
        }
    }
    next->setFocus();
}

void ImgView::drawPlate(int plate, RecordTreeItem *page, bool view, bool force, bool resetFocus)
{
    // Without an item this never returns early, so the empty page is drawn on each call.
    if (item && page == item && !force)
        return;

    // Everything about the page before is dropped before the new one is read; a key change or a
    // count left over would otherwise be taken for this page's.
    trigData = nullptr;
    item = page;
    record = page ? page->getRecord() : nullptr;
    curr_field = nullptr;
    viewOnly = view;
    canvas = nullptr;
    oldId = newId = 0;
    oldVisit = newVisit = 0;
    oldPlate = newPlate = 0;
    newSite = 0;
    lostRecord = false;
    keysChanged = targetHasRecord = becomeSecondary = openNewPage = platesCompatible = false;
    fixStudyNumber = false;
    keyChangeReason.clear();
    req_raster.clear();
    illegalCount = queryCount = requiredCount = rejectedCount = 0;
    updateQcDecode();

    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    bool editable = false;
    if (plate >= 1 && !viewOnly) {
        // The order matters: the record lets go of the old working copy, the copy is deleted, and
        // only then is the new one made and attached. At no point does the record point to freed
        // memory.
        if (record && record->getNewRecPtr() == workRecord)
            record->setNewRecPtr(nullptr);
        delete workRecord;
        workRecord = newRecord(plate);
        if (record)
            record->setNewRecPtr(workRecord);
        if (item) {
            int p = 0, v = 0, s = 0;
            qint64 id = 0;
            itemKeys(item, p, v, id, s);
            oldPlate = newPlate = p;
            oldVisit = newVisit = v;
            oldId = newId = id;
            if (hasRecord() && workRecord) {
                // The working copy starts with two fields of the stored record and with the keys
                // from the tree; its remaining fields are not filled here.
                workRecord->setField(0, record->getField(0));
                workRecord->setField(1, record->getField(1));
                if (record->isLost(false)) {
                    editable = false;
                } else if (perm && record->isNew) {
                    // A new page may be worked when the user can create it either at the current
                    // sign level or at level 0.
                    editable = perm->createData(quint64(id), unsigned(v), unsigned(p), signLevel)
                        || perm->createData(quint64(id), unsigned(v), unsigned(p), 0);
                } else if (perm) {
                    const int level = record->getLevel();
                    // Edit mode writes the page back at the level it has; other modes write it at
                    // the sign level. With a page at level 2 and a sign level of 3, edit mode asks
                    // for permission from 2 to 2, the others from 2 to 3.
                    const int write = workMode == EDC_WORK_EDIT ? level : signLevel;
                    editable = perm->modifyData(quint64(id), unsigned(v), unsigned(p), level, write)
                        || perm->ecModifyData(quint64(id), unsigned(v), unsigned(p), level, write);
                    // Without a sign level only a pending page may change.
                    if (signLevel == 0 && record->getStatus() != 3)
                        editable = false;
                }
                workRecord->setField(4, newPlate);
                workRecord->setField(5, newVisit);
                workRecord->setField(6, newId);
            }
        }
    }

    lostRecord = hasRecord() && record->isLost(false);

    if (dataMenu) {
        dataMenu->workLevel = signLevel;
        dataMenu->workMode = workMode;
        dataMenu->setEnablePageMenu(plate >= 1 && !viewOnly);
        dataMenu->setEnableFieldMenu(plate >= 1 && !viewOnly);
        dataMenu->setFieldWidget(nullptr, nullptr, true);
        // Marking the page lost is offered only for a new page or one of status 8, on a plate the
        // visit map does not already count as missed, and when the user may both mark it and sign
        // at the current level.
        bool mark = !viewOnly && record && (record->isNew || record->getStatus() == 8) && study
            && !study->visitMap.isMissPlate(oldVisit, plate) && perm
            && perm->markLost(quint64(oldId), unsigned(oldVisit), unsigned(plate))
            && perm->getSignLevels(quint64(oldId), unsigned(oldVisit), unsigned(plate)).contains(signLevel);
        dataMenu->setEnablePageMark(mark);
        // A lost page can only be unmarked: its page and field menus are switched off after having
        // been enabled above.
        if (lostRecord) {
            dataMenu->setEnablePageMenu(false);
            dataMenu->setEnableFieldMenu(false);
            dataMenu->setEnablePageUnmark(
                !viewOnly && perm && perm->markLost(quint64(oldId), unsigned(oldVisit), unsigned(plate)));
        } else {
            dataMenu->setEnablePageUnmark(false);
        }
    }
    if (queryMenu)
        queryMenu->setFieldWidget(nullptr, nullptr);

    // Any one reason is enough to lock the page. The canvas gets this combined value, while
    // viewOnly keeps just what the caller asked for.
    const bool v = viewOnly || lostRecord || !editable;
    const QString visitText = hasRecord() ? QString::number(record->getVisitNumber()) : QString();
    canvas = findCanvas(plate);
    if (canvas) {
        // A reused canvas may still hold the data of an earlier trigger, which must not reach this
        // page.
        canvas->setTrigData(nullptr);
        canvas->signLevel = signLevel;
        canvas->workMode = workMode;
        // With the focus reset nothing reads the editors before the record
        // is in them, so those the record fills are not emptied first.
        canvas->initPlate(visitText, v, resetFocus, resetFocus ? record : nullptr);
        canvas->load(record, v, resetFocus);
    } else {
        canvas = makeCanvas();
        canvas->signLevel = signLevel;
        canvas->workMode = workMode;
        // The level and the work mode are set before the drawing, so they already hold while the
        // plate is built and the record is read.
        canvas->drawPlate(plate, record, v);
        canvas->setGeometry(0, 0, canvas->width(), canvas->height());
    }

    // Gives the image 200 ms to arrive before the scroll position and the focus are settled
    // without it.
    imageTimer.start(200);
    // Needs the canvas to be filled, as it goes through the field widgets that exist at this
    // moment.
    setViewMode(v);
    canvas->noFieldChecks = lostRecord;
    showCanvas(canvas);
    changeDataEntryFont();
    if (workMode == EDC_WORK_DDE)
        canvas->buildDdeFieldList();

    // First entry covers a page without a record, a new one, one of status 8, and one of status 3
    // still at level 0. A page of status 3 at level 1 is already past it, so its changes are
    // treated as corrections.
    const bool entry = !hasRecord() || record->isNew || record->getStatus() == 8
        || (record->getStatus() == 3 && record->getLevel() == 0);
    setEntryMode(entry);

    if (!viewOnly && !lostRecord)
        slotEvaluateField();
    // Comes after the load and the evaluation, so that filling the page is not counted as a change
    // by the user.
    clearFieldsChangeFlag();

    if (!viewOnly && !canvas->loadChangeNote.isEmpty()) {
        modifiedForm->setText(tr("The following values have been modified:<br>") + canvas->loadChangeNote
                + tr("<br>This data record must be saved to write the new<br>modified values to the study "
                     "database."),
            false, true);
        // Blocks until the user closes it, so the entry checks below start only after the message
        // was read.
        modifiedForm->exec();
    }

    ecPlateEnter();
}

// Only the record on show is accepted; null or another record changes nothing but the view-only
// flag. Keys, working copy and menus stay as drawPlate left them.
void ImgView::reload(Record *r, bool view)
{
    viewOnly = view;
    if (!canvas || !r || r != record)
        return;
    canvas->initPlate(QString::number(r->getVisitNumber()), viewOnly, false);
    canvas->load(r, viewOnly, true);
    clearFieldsChangeFlag();
    ecPlateEnter();
}

void ImgView::setViewMode(bool view)
{
    if (!canvas)
        return;
    // View mode needs no permission check and gives every field the same locked mode. Otherwise
    // the user's own permission decides first, and edit checks have the field where the user does
    // not.
    EDC_FieldEditMode mode = EDC_EDIT_NONE;
    if (!view) {
        bool userMay = false;
        bool ecMay = false;
        EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        if (perm && record)
            perm->isRecEditable(record, workMode, signLevel, userMay, ecMay);
        mode = userMay ? EDC_EDIT_USER : EDC_EDIT_EC;
    }
    for (FieldWidget *w : canvas->fieldWidgets)
        w->setViewMode(mode);
}

void ImgView::setEntryMode(bool on)
{
    if (!canvas)
        return;
    for (FieldWidget *w : canvas->fieldWidgets)
        w->entry_mode = on;
}

void ImgView::setAccessBlinded(bool on)
{
    accessBlinded = on;
    for (DataWidget *c : std::as_const(canvases))
        c->setAccessBlinded(on);
}

QList<QRect> *ImgView::blindList() const
{
    return canvas ? canvas->getBlindList() : nullptr;
}

void ImgView::setDataMenu(DataMenu *menu)
{
    // The old menu is cut off first; otherwise its actions would still reach this view, or arrive
    // twice if the same menu were set again.
    if (dataMenu)
        disconnect(dataMenu, nullptr, this, nullptr);
    dataMenu = menu;
    if (!menu)
        return;
    connect(menu, &DataMenu::FieldMarkMissing, this, &ImgView::slotFieldMarkMissing);
    connect(menu, &DataMenu::PageFixKey, this, &ImgView::slotFixKey);
}

void ImgView::setQueryMenu(QueryMenu *menu)
{
    queryMenu = menu;
}

void ImgView::setEmailWin(EmailForm *w)
{
    emailWin = w;
    modifiedForm->setEmailWin(w);
}

// A canvas hears of the mode at once only while a page is open; otherwise it gets the mode from
// the next drawPlate. Whether the open page may be edited is not worked out again here, and the
// same goes for the sign level.
void ImgView::setWorkMode(EDC_Work mode)
{
    workMode = mode;
    if (item && canvas)
        canvas->workMode = mode;
}

void ImgView::setSignLevel(int level)
{
    signLevel = level;
    if (item && canvas)
        canvas->signLevel = level;
}

void ImgView::setCurrentIndex(int index)
{
    if (canvas)
        canvas->setCurrentIndex(index);
}

void ImgView::setCurrentField(int field)
{
    if (canvas)
        canvas->setCurrentField(field);
}

void ImgView::changeDataEntryFont()
{
    if (canvas)
        canvas->changeDataEntryFont();
}

void ImgView::switchBackground()
{
    QPalette pal = palette();
    const int mode = fieldColor().background_mode;
    // Background modes 1 and 2 are white, every other value black. Both palettes are set, since
    // paintViewport reads its brush from the viewport's own.
    const QColor base = mode == 1 || mode == 2 ? QColor(Qt::white) : QColor(Qt::black);
    pal.setColor(QPalette::All, QPalette::Base, base);
    setPalette(pal);
    viewport()->setPalette(pal);
    if (canvas)
        canvas->switchBackground();
}

void ImgView::slotBackgroundChanged()
{
    // The view takes on the new background before it tells others, so they find it already
    // changed.
    switchBackground();
    emit BackgroundChanged();
}

void ImgView::getImagePosition(int &horizontal, int &vertical) const
{
    horizontal = keepImagePosition ? hScrollPos : 0;
    vertical = keepImagePosition ? vScrollPos : 0;
}

// Settles the page once its image is drawn or the timer has run out. The scroll bars go to the top
// first, then the focused field is handled, and the kept position is restored last so that it wins
// over any scrolling in between.
void ImgView::slotShowImage()
{
    imageTimer.stop();
    if (canvas)
        showCanvas(canvas);
    if (!(item && keepImagePosition)) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    if (isVisible() && EDC::currentField())
        slotFocusWidgetChanged(EDC::currentField());
    if (item && keepImagePosition) {
        horizontalScrollBar()->setValue(hScrollPos);
        verticalScrollBar()->setValue(vScrollPos);
    }
}

void ImgView::slotImageAvailable(const QString &name)
{
    // Images for other waits come through the same signal, so only the one asked for by name ends
    // this wait, with status 0.
    if (!hasRecord() || name != req_raster)
        return;
    req_raster.clear();
    waitingImage = false;
    emit RequestProcessed(0);
}

bool ImgView::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release on a bar updates the remembered position. Scrolling by the program does
    // not, so the jump to the top on a new page cannot overwrite it.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == verticalScrollBar())
            vScrollPos = verticalScrollBar()->value();
        else if (watched == horizontalScrollBar())
            hScrollPos = horizontalScrollBar()->value();
    }
    return QScrollArea::eventFilter(watched, event);
}

bool ImgView::viewportEvent(QEvent *e)
{
    // The stack keeps the size it is given: a canvas shown or hidden in it
    // changes neither the scroll ranges nor the place of the scroll bars, so
    // the layout it asks for is not run (it would raise the scroll bars and
    // paint them again). A canvas that resizes the stack is seen by the
    // scroll area's own watch on the stack.
    if (e->type() == QEvent::LayoutRequest && !widgetResizable())
        return true;
    if (e->type() == QEvent::Paint) {
        paintViewport(static_cast<QPaintEvent *>(e));
        return true;
    }
    return QScrollArea::viewportEvent(e);
}

void ImgView::paintViewport(QPaintEvent *e)
{
    QRegion bare = e->region();
    // The canvas paints after the viewport, in the same pass, every pixel of
    // its page image over whatever lies beneath.
    if (auto *shown = shownCanvas; shown && shown->isVisible()) {
        const QRect covered = shown->opaquePageRect();
        if (!covered.isEmpty())
            bare -= covered.translated(shown->mapTo(viewport(), QPoint(0, 0)));
    }
    // The viewport promises to paint all of its area itself, so returning is right only when the
    // canvas covers everything asked for.
    if (bare.isEmpty())
        return;
    // The palette's base is a plain colour (switchBackground). Filled a
    // rectangle of the region at a time, each clipped to itself: a plain
    // rectangle is filled row by row at memory speed, where the painted
    // region as the clip would be walked span by span.
    QPainter p(viewport());
    const QBrush brush = viewport()->palette().brush(viewport()->backgroundRole());
    for (const QRect &r : bare) {
        p.setClipRect(r);
        p.fillRect(r, brush);
    }
}

// Takes the connection's replies; other events go to the scroll area. The error texts are set
// before RequestProcessed is emitted, because the signal wakes the waiting code that reads them.
bool ImgView::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QScrollArea::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    const QString errorText
        = reply->message + QStringLiteral(" (error code = ") + QString::number(reply->status) + QLatin1Char(')');
    if (reply->contentType.isEmpty() && reply->status != 200) {
        lastError.clear();
        refusedWhy.clear();
        // A 404 reaches the waiting code as a status but leaves no error text, so something that
        // is simply absent does not read as a failure.
        if (reply->status != 404)
            lastError = errorText;
        if (reply->status == DB::pageWriteRefused)
            refusedWhy = reply->message;
        // Unlike the two texts above, this one is not cleared by later replies, so the words that
        // came with the loss remain readable.
        if (reply->status == 602)
            lostReplyText = reply->message;
        emit RequestProcessed(reply->status);
        return true;
    }
    if (reply->contentType == QLatin1String("vessaro/newrouterimage")) {
        lastError.clear();
        if (reply->status != 200)
            lastError = errorText;
        emit RequestProcessed(reply->status);
        return true;
    }
    // A reply that fits neither case is left unhandled and does not end the wait.
    return false;
}

void ImgView::contextMenuEvent(QContextMenuEvent *e)
{
    QScrollArea::contextMenuEvent(e);
    if (!dataMenu)
        return;
    // The focused field shows its own menu.
    if (FieldWidget *w = EDC::currentField(); w && w->containsPoint(e->globalPos()))
        return;
    // Reached only outside the focused field, so one click never opens two menus.
    if (QMenu *menu = dataMenu->dataPopupMenu())
        menu->exec(e->globalPos());
}
