/*
 * Drives the window in which the queries and reasons of one record are read, approved, edited and
 * saved. setRecord lists the fields that have something to show, choosing a field row builds its
 * query rows, and choosing a query row fills the panels. Edits go to the record that getNewRecPtr
 * returns, carry a changed mark, and are sent by saveChange, which brings the stored record up to
 * date after a reply of status 200. currentQuery and currentReason point at what the user may
 * change and stay null otherwise, which also keeps the filling of the boxes from counting as an
 * edit. Two flags steer navigation: userNavigation marks steps the user made, and syncEnabled
 * stops a selection that came from the data view from being sent back to it.
 */
#include "qc/gui/ApproveForm.h"

#include "app/core/AppInfo.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"
#include "qc/QcPageKeys.h"
#include "qc/gui/QcProbBox.h"
#include "qc/gui/QcStatusMenu.h"
#include "util/Beep.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/QuestionForm.h"
#include "widgets/VXeditMenu.h"
#include "widgets/VXtreeWidget.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The event filter tests typed characters against this limit. Text that arrives another way, such
// as by pasting, reaches qcTrimText through the textChanged slots instead.
constexpr int textLimit = 500;
constexpr int valueLimit = 150;

// The order is the status code minus one: the menu gives entry i the code i + 1, and
// setReasonStatus checks entry code - 1. Moving a label would therefore pair it with another
// status.
const char *const RSN_Status_LABEL[]
    = { QT_TRANSLATE_NOOP("ApproveForm", "Approved"), QT_TRANSLATE_NOOP("ApproveForm", "Rejected"),
          QT_TRANSLATE_NOOP("ApproveForm", "Pending"), QT_TRANSLATE_NOOP("ApproveForm", "Pending delete") };

// Both 0 and 3 count as pending, and setReasonStatus likewise shows a 0 as 3. A null reason is not
// pending, so callers may pass the result of a lookup unchecked.
bool isPendingReason(const RSN_record *r)
{
    return r && (r->status == 0 || r->status == 3);
}

// Runs of white space, line breaks included, become one blank and the ends are trimmed. The same
// form is used for comparing and for storing, so a difference in blanks alone does not look like
// an edit.
QString simple(const QTextEdit *edit)
{
    return edit->toPlainText().simplified();
}

// A line cut at its last "|" three times, without its first two characters:
// what remains when status and the modification and resolution stamps go.
QString withoutStatusAndStamps(const QString &line)
{
    // For example "1|a|b|c|d|e" is cut to "1|a|b|c|d", then "1|a|b|c", then "1|a|b", and mid(2)
    // leaves "a|b". Taking two characters off the front relies on a status of one digit followed
    // by its bar.
    QString s = line;
    for (int i = 0; i < 3; ++i) {
        const int bar = int(s.lastIndexOf(QLatin1Char('|')));
        // A line with fewer than three bars is cut as far as it goes instead of passing -1 to
        // truncate, which would empty it.
        if (bar < 0)
            break;
        s.truncate(bar);
    }
    return s.mid(2);
}

// A text box already empty, with nothing typed into it to undo, is left as
// it is: clearing it again rebuilds its document for the same empty box.
void clearText(QTextEdit *edit)
{
    // An empty box with undo or redo steps left is still cleared, because clear() also drops that
    // history. Otherwise undo could bring the text of an earlier query into the box of the present
    // one.
    const QTextDocument *doc = edit->document();
    if (doc->isEmpty() && !doc->isUndoAvailable() && !doc->isRedoAvailable())
        return;
    edit->clear();
}

} // namespace

// The order of the steps matters: the trees and both menus must exist before reset(), and the edit
// signals are connected after it, so that the first clearing of the boxes reaches no slot.
ApproveForm::ApproveForm(Study *s, QWidget *parent, bool pageMode)
    : QWidget(parent)
    , study(s)
    , dataPageMode(pageMode)
{
    setupUi(this);
    // Closing this window does not count when Qt decides whether the last window is gone and the
    // application should quit.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(AppInfo::clientName() + tr(" - Approve Queries and Reasons"));
    revertBtn->setEnabled(false);
    saveBtn->setEnabled(false);
    query_lbl->setText(tr("<b>Query</b>"));
    reason_lbl->setText(tr("<b>Reason</b>"));

    const auto makeTree = [](QFrame *frame, const QStringList &labels) {
        auto *tree = new VXtreeWidget(frame);
        tree->setHeaderLabels(labels);
        tree->setMaximumHeight(120);
        tree->setMouseTracking(true);
        tree->setFocusPolicy(Qt::StrongFocus);
        tree->setRootIsDecorated(false);
        // Rows have to stay in the order they were added: the row index of the field tree is used
        // as an index into fieldList, and saveChange remembers query rows by index.
        tree->setSortingEnabled(false);
        tree->header()->setSortIndicatorShown(false);
        tree->header()->setSectionsMovable(false);
        tree->header()->setSectionsClickable(false);
        tree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tree->setAlternatingRowColors(true);
        auto *box = new QVBoxLayout(frame);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(tree);
        frame->setLineWidth(0);
        return tree;
    };
    fieldTree = makeTree(fieldFm, { tr("Field"), tr(" Reason"), tr("Number") });
    queryTree = makeTree(qcFm, { tr(" Query"), tr(" Problem"), tr("Code"), tr("Number") });
    // The hidden columns carry the keys of the rows: the field number in column 2 of the field
    // tree, the problem code and the field number in columns 2 and 3 of the query tree. rowField
    // and rowProblem read them back.
    fieldTree->setColumnHidden(2, true);
    queryTree->setColumnHidden(2, true);
    queryTree->setColumnHidden(3, true);
    for (VXtreeWidget *tree : { fieldTree, queryTree }) {
        tree->resizeColumnToContents(0);
        tree->resizeColumnToContents(1);
    }

    // reset() calls setReason and setQuery, which disable the last action of each menu, so both
    // action lists must be filled by then.
    createReasonMenu();
    createQueryMenu();
    reset();
    problemBox->setQcProbMap(s ? &s->qcProbMap : nullptr);

    qcLvl->clear();
    rnLvl->clear();
    for (QToolButton *b : { qcLvlBtn, rnLvlBtn }) {
        b->setText(QString());
        b->setAutoRaise(false);
        b->setEnabled(false);
    }
    for (QToolButton *b : { queryBtn, reasonBtn }) {
        b->setText(QString());
        b->setIcon(qcStatusButtonIcon());
        b->setIconSize(QSize(18, 18));
    }
    fieldVal->setMaxLength(valueLimit);

    connect(reasonBtn, &QToolButton::clicked, this, &ApproveForm::slotReasonBtn);
    connect(queryBtn, &QToolButton::clicked, this, &ApproveForm::slotQueryBtn);
    connect(prevBtn, &QPushButton::clicked, this, &ApproveForm::slotPrevBtn);
    connect(nextBtn, &QPushButton::clicked, this, &ApproveForm::slotNextBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &ApproveForm::slotDone);
    connect(saveBtn, &QPushButton::clicked, this, &ApproveForm::slotSave);
    connect(revertBtn, &QPushButton::clicked, this, &ApproveForm::slotRevert);
    connect(qcLvlBtn, &QToolButton::clicked, this, &ApproveForm::slotSaveQc);
    connect(rnLvlBtn, &QToolButton::clicked, this, &ApproveForm::slotSaveRsn);
    connect(fieldTree, &VXtreeWidget::AboutToChange, this, &ApproveForm::slotAboutToChange);
    connect(queryTree, &VXtreeWidget::AboutToChange, this, &ApproveForm::slotAboutToChangeQc);
    connect(problemBox, &QcProbBox::ProbCodeChanged, this, &ApproveForm::slotQcChanged);
    connect(typeBox, &QComboBox::currentIndexChanged, this, &ApproveForm::slotQcChanged);
    connect(useBox, &QComboBox::currentIndexChanged, this, &ApproveForm::slotQcChanged);
    connect(fieldVal, &QLineEdit::textChanged, this, &ApproveForm::slotQcChanged);
    for (QTextEdit *edit : { detailVal, noteVal, replyVal })
        connect(edit, &QTextEdit::textChanged, this, &ApproveForm::slotQcChanged);
    connect(reasonVal, &QTextEdit::textChanged, this, &ApproveForm::slotRsnChanged);
    // Slots of one signal run in the order of their connection, so slotQcChanged and
    // slotRsnChanged see a new text before it goes to qcTrimText.
    connect(detailVal, &QTextEdit::textChanged, this, &ApproveForm::slotCheckQueryLen);
    connect(noteVal, &QTextEdit::textChanged, this, &ApproveForm::slotCheckNoteLen);
    connect(replyVal, &QTextEdit::textChanged, this, &ApproveForm::slotCheckReplyLen);
    connect(reasonVal, &QTextEdit::textChanged, this, &ApproveForm::slotCheckReasonLen);
    connect(this, &ApproveForm::RequestError, this, &ApproveForm::slotRequestError);

    for (QWidget *w : std::initializer_list<QWidget *> { fieldVal, detailVal, noteVal, replyVal, reasonVal }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, &ApproveForm::slotCustomContextMenuRequested);
    }
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(detailVal);

    // Mouse presses in a tree arrive at its viewport and key presses at the tree itself, so both
    // are watched. The form watches itself for the change of activation.
    for (QObject *o : std::initializer_list<QObject *> { detailVal, noteVal, replyVal, reasonVal, this, fieldTree,
             fieldTree->viewport(), queryTree, queryTree->viewport(), prevBtn, nextBtn })
        o->installEventFilter(this);
}

ApproveForm::~ApproveForm()
{
    delete waitLoop;
}

// Entry i of the menu stands for QC_StatusCode_MAP[i], and the entry for deletion, code 7, comes
// after them. Other methods depend on this: queryActions.last() is the delete action and
// setQueryStatus falls back to it.
void ApproveForm::createQueryMenu()
{
    queryMenu = new QMenu(this);
    for (int i = 0; i < QC_StatusCount; ++i) {
        QAction *a = queryMenu->addAction(qcStatusMenuLabel(i));
        a->setCheckable(true);
        a->setData(QC_StatusCode_MAP[i]);
        queryActions.append(a);
        if (i == 1 || i == 6)
            queryMenu->addSeparator();
    }
    QAction *gone = queryMenu->addAction(tr("Pending delete"));
    gone->setCheckable(true);
    gone->setData(7);
    queryActions.append(gone);
    // This entry can be checked to show a status but cannot be chosen by the user; no method here
    // enables it again.
    queryActions[2]->setEnabled(false);
    connect(queryMenu, &QMenu::triggered, this, &ApproveForm::slotQueryApproved);
}

// slotReasonApproved derives the status from the position of the action, not from its data, so the
// entries must be appended in the order of their codes, 1 to 4.
void ApproveForm::createReasonMenu()
{
    reasonMenu = new QMenu(this);
    for (int i = 0; i < 4; ++i) {
        if (i == 3)
            reasonMenu->addSeparator();
        QAction *a = reasonMenu->addAction(tr(RSN_Status_LABEL[i]));
        a->setCheckable(true);
        a->setData(i + 1);
        reasonActions.append(a);
    }
    connect(reasonMenu, &QMenu::triggered, this, &ApproveForm::slotReasonApproved);
}

// ---- helpers ----

Record *ApproveForm::working() const
{
    return record ? record->getNewRecPtr() : nullptr;
}

// Callers read a null result as "not saved yet": it decides between the approve and the create
// right, and whether a query marked for deletion has to be sent at all.
QC_record *ApproveForm::storedQuery(int field, int problem) const
{
    if (!record)
        return nullptr;
    // The stored record's own map, whatever the working copy holds.
    FieldQcList *list = record->qcMap.getFieldQcList(field, false);
    return list ? list->getQc(problem) : nullptr;
}

RSN_record *ApproveForm::storedReason(int field) const
{
    return record ? record->getRSN(unsigned(field), true) : nullptr;
}

// The working copy wins, so unsaved edits are shown, and the stored query fills in where no copy
// exists. The pointer may thus belong to either record; a caller that wants to change the query
// must first make sure it is the working one.
QC_record *ApproveForm::queryOf(int field, int problem) const
{
    if (const Record *w = working()) {
        if (QC_record *q = w->getQC2(unsigned(field), problem))
            return q;
    }
    return storedQuery(field, problem);
}

RSN_record *ApproveForm::reasonOf(int field) const
{
    if (const Record *w = working()) {
        if (RSN_record *r = w->getRSN(unsigned(field), true))
            return r;
    }
    return storedReason(field);
}

// The level a save writes. With a record at level 2 and a saveLevel of 5, edit mode gives 2, so
// the record stays where it is, while the other modes give 5.
int ApproveForm::toLevel() const
{
    return workMode == EDC_WORK_EDIT && record ? record->getLevel() : saveLevel;
}

int ApproveForm::studyNumber() const
{
    return study ? int(study->getNumber()) : 0;
}

// Gives 0 when no query row is chosen; the lookups that use it then ask for problem code 0.
int ApproveForm::rowProblem() const
{
    return qNode ? qNode->text(2).toInt() : 0;
}

// The column differs by tree: 2 holds the field number in the field tree, 3 in the query tree. A
// null row gives -1, which rebuildAndSelect takes as "no particular field".
int ApproveForm::rowField(QTreeWidgetItem *item, int column) const
{
    return item ? item->text(column).toInt() : -1;
}

// In this form a query stamp is passed with 1 and a reason stamp with 2. Without a study the stamp
// is shown as it is.
QString ApproveForm::local(const QString &stamp, int form) const
{
    return study ? study->toLocalString(stamp, VXdateTime::DT_Type(form)) : stamp;
}

// The copy is made by writing the query out as its record string and reading that back. The caller
// owns the result; the callers here hand it to addQC of the working record at once.
QC_record *ApproveForm::copyQuery(const QC_record *q) const
{
    auto *copy = new QC_record(q->getRecordString(record, studyNumber(), 0));
    // Both marks are set by hand after the round trip, so that the copy has them whatever the
    // string holds.
    copy->changed = q->changed;
    copy->revised = q->revised;
    return copy;
}

RSN_record *ApproveForm::copyReason(const RSN_record *r) const
{
    auto *copy = new RSN_record(r->getRecordString(record, studyNumber()));
    copy->changed = r->changed;
    return copy;
}

// Either of the two rights is enough, asked for the move from the record's present level to the
// one a save would write. saveChange and the query menu use the same test, so what the menu offers
// on a final record agrees with what a save does.
bool ApproveForm::userMayChangeData() const
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!perm || !record)
        return false;
    const auto pid = static_cast<unsigned long long>(record->getPatientID());
    return perm->modifyData(pid, record->getVisitNumber(), record->getPlateNumber(), record->getLevel(), toLevel())
        || perm->ecModifyData(pid, record->getVisitNumber(), record->getPlateNumber(), record->getLevel(), toLevel());
}

// In data-page mode only fields the data view shows may be listed.
bool ApproveForm::fieldShown(const Field *field) const
{
    if (!dataPageMode)
        return true;
    // In data-page mode a missing view, a field without a widget and a masked widget all count as
    // not shown, so without an open plate no field is listed.
    const DataWidget *view = EDC::currentPlate();
    const FieldWidget *w = view ? view->findFieldWidget(int(field->getNumber(true))) : nullptr;
    if (!w || w->isMasked())
        return false;
    const int access = int(w->getFieldMode());
    return access != 2 && access != 3 && access != 4;
}

// ---- the page ----

void ApproveForm::reset()
{
    // The record, the plate and the modes are left alone; setRecord assigns the record and plate
    // itself after this call.
    panelFilled = false;
    currentQuery = nullptr;
    currentReason = nullptr;
    // The row pointers go before the trees are cleared, since clear() deletes the rows they point
    // to and focusFieldRow would otherwise use a deleted row.
    fNode = nullptr;
    qNode = nullptr;
    userNavigation = false;
    refresh_field = false;
    maskRefreshPending = false;
    currentFieldIndex = -1;
    fieldList.clear();
    itemsToRemove.clear();
    fieldTree->clear();
    queryTree->clear();
    fieldVal->clear();
    prevBtn->setEnabled(false);
    nextBtn->setEnabled(false);
    idLbl->setText(tr("<b>No active page</b>"));
    setReason(nullptr);
    setQuery(nullptr);
    cancelBtn->setDefault(true);
    cancelBtn->setFocus();
}

// The mode is changed before slotDone runs, so a save made from its question already uses the
// level of the new mode.
void ApproveForm::setWorkMode(EDC_Work mode)
{
    workMode = mode;
    if (mode == EDC_WORK_DDE)
        slotDone();
}

// A change of mode needs the whole page built again, because approve mode lists only fields that
// have a query of status 0 or a pending reason.
void ApproveForm::setApprove(bool approve)
{
    if (approve == approveMode)
        return;
    approveMode = approve;
    setWindowTitle(
        AppInfo::clientName() + (approve ? tr(" - Approve Queries and Reasons") : tr(" - Review Queries and Reasons")));
    setRecord(record, readOnly, false);
}

// The present row index is read before reset() sets it to -1, so a reload for the same record can
// return to the same row when fromFirstField is false.
void ApproveForm::setRecord(Record *r, bool ro, bool fromFirstField)
{
    const int remembered = currentFieldIndex;
    // A hidden window in data-page mode only notes the record, and the Show event fills the page
    // later through fillPendingPage. If the panel was filled before, it is still reset, so that no
    // row of the former record remains.
    const bool deferred = dataPageMode && !isVisible();
    if (!deferred || panelFilled)
        reset();
    record = r;
    plate = nullptr;
    queryReadOnly = reasonReadOnly = readOnly = ro;
    currentFieldIndex = fromFirstField ? 0 : remembered;
    saveBtn->setEnabled(false);
    revertBtn->setEnabled(false);
    fillPending = deferred;
    pendingSelections.clear();
    if (deferred || !study || !record || record->count() == 0)
        return;
    panelFilled = true;
    // On a pending or new record, queries and reasons can be read but not changed, whatever the
    // caller passed for read-only.
    if (record->isPending() || record->isNew)
        queryReadOnly = reasonReadOnly = true;
    plate = study->getPlate(record->getPlateNumber());
    if (!plate)
        return;

    const QcPageKeys keys = qcPageKeys(study, record, tr("(none)"));
    idLbl->setText(tr("<b>Site:</b> %1, <b>Patient:</b> %2, <b>Assessment:</b> %3, <b>Page:</b> %4")
                       .arg(keys.site)
                       .arg(keys.patient)
                       .arg(keys.visitLabel, keys.pageLabel));
    const auto pid = static_cast<unsigned long long>(record->getPatientID());
    const unsigned int visit = record->getVisitNumber();
    const unsigned int plateNo = record->getPlateNumber();
    problemBox->setKey(pid, visit, plateNo);
    const EdcUserPerm *perm = study->getUserPerm();
    if (!queryReadOnly && !reasonReadOnly && perm && perm->isRecReadonly(record, workMode, saveLevel))
        queryReadOnly = reasonReadOnly = true;

    const bool blindOk = perm && perm->accessBlinded(pid, visit, plateNo);
    // A field whose hidden value is 1 is listed only for a user with access to blinded data on
    // this page; other fields need just a place on the plate and in the view.
    const auto listable = [&](int number) {
        Field *f = plate->getField(unsigned(number));
        if (!f || !fieldShown(f))
            return false;
        return f->getHidden() != 1 || blindOk;
    };
    QList<QC_record *> queries;
    record->getAllQCs(queries);
    for (const QC_record *q : queries) {
        if (approveMode && q->status != 0)
            continue;
        if (!queryShown(q))
            continue;
        // setField skips a number it already has, so a field with two queries and a reason still
        // gets one row.
        if (listable(q->field))
            setField(q->field);
    }
    QList<RSN_record *> reasons;
    record->getAllRSNs(reasons);
    for (const RSN_record *rsn : reasons) {
        if (approveMode && !isPendingReason(rsn))
            continue;
        if (listable(rsn->field))
            setField(rsn->field);
    }
    populateFields();
    if (fieldTree->topLevelItemCount() > 0) {
        // The remembered index may lie beyond the new, shorter list. If it was 4 and three rows
        // are left, row 0 is chosen.
        if (currentFieldIndex < 0 || currentFieldIndex >= fieldTree->topLevelItemCount())
            currentFieldIndex = 0;
        selectFieldItem(currentFieldIndex);
    }
    const bool open = fNode && fNode->text(1).startsWith(QLatin1Char('*')) && !record->isPending() && !record->isNew;
    saveBtn->setEnabled(open);
    revertBtn->setEnabled(open);
}

// Does the work setRecord put off while the window was hidden, then replays the selections that
// came in meanwhile, in their order.
void ApproveForm::fillPendingPage()
{
    if (!fillPending)
        return;
    // A copy is needed because setRecord clears pendingSelections. When the Show event arrives
    // isVisible() is already true, so this call fills the page and does not defer it again.
    const QList<QPair<bool, int>> picks = pendingSelections;
    setRecord(record, readOnly, false);
    for (const auto &[current, number] : picks) {
        if (current) {
            slotSetCurrentField(number);
        } else {
            syncEnabled = false;
            selectFieldNumber(number);
            syncEnabled = true;
        }
    }
}

// Keeps fieldList in rising order of field number without duplicates. A number the plate does not
// have is ignored.
void ApproveForm::setField(int number)
{
    if (!plate)
        return;
    Field *found = nullptr;
    for (Field *f : plate->getFieldList(false)) {
        if (int(f->getNumber(true)) == number) {
            found = f;
            break;
        }
    }
    if (!found)
        return;
    // With 4 and 9 in the list and 7 to add, the loop passes 4, stops at 9 and inserts at index 1,
    // giving 4, 7, 9. Meeting an equal number ends the method.
    int i = 0;
    while (i < fieldList.size() && int(fieldList.at(i)->getNumber(true)) <= number) {
        if (int(fieldList.at(i)->getNumber(true)) == number)
            return;
        ++i;
    }
    fieldList.insert(i, found);
}

// Row i is made from fieldList entry i, and that pairing must hold as long as the page is shown.
// The lists are rebuilt together in setRecord.
void ApproveForm::populateFields()
{
    for (Field *f : std::as_const(fieldList)) {
        auto *row = new VXtreeWidgetItem(fieldTree);
        row->setLeafLevel(true);
        row->setText(0, f->getDesc());
        row->setText(2, QString::number(f->getNumber(true)));
        updateFieldItem(row);
    }
    if (fieldTree->topLevelItemCount() > 0) {
        fieldTree->resizeColumnToContents(0);
        fieldTree->resizeColumnToContents(1);
    }
    fieldTree->setFocus();
}

// A changed reason whose stored level is 3 reads "*3:" and its status; an unchanged one starts
// with a blank instead. setRecord tests this first character, so the mark must stay in front.
void ApproveForm::updateFieldItem(VXtreeWidgetItem *item)
{
    if (!item)
        return;
    const int number = rowField(item, 2);
    const RSN_record *r = reasonOf(number);
    // In approve mode a reason already settled is left blank, unless the user is moving through
    // the rows or has just approved it.
    if (r && approveMode && !userNavigation && !isPendingReason(r))
        r = nullptr;
    if (!r) {
        item->setText(1, QStringLiteral(" "));
        return;
    }
    // The level shown is that of the stored reason, 0 when it was never saved, even though the
    // working copy may already carry the level of the next save.
    const RSN_record *stored = storedReason(number);
    item->setText(1,
        (r->changed ? QStringLiteral("*") : QStringLiteral(" ")) + QString::number(stored ? stored->level : 0)
            + QLatin1Char(':') + r->getStatus());
}

// The text runs mark, stored level, colon, use, " - " and status label. setQueryStatus reads the
// status back from behind the first dash, so the separator is part of an agreement between the two
// methods.
void ApproveForm::updateQcItem(VXtreeWidgetItem *item)
{
    if (!item)
        return;
    const int number = rowField(item, 3);
    const int problem = rowField(item, 2);
    const QC_record *q = queryOf(number, problem);
    if (!q)
        return;
    const QC_record *stored = storedQuery(number, problem);
    QString text = (q->changed ? QStringLiteral("*") : QStringLiteral(" "))
        + QString::number(stored ? stored->level : 0) + QLatin1Char(':') + q->getUse() + QStringLiteral(" - ")
        + q->getStatusDisplayLabel();
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (perm && perm->hasQcDetailPerm() && q->getStatus() != q->getStatusDisplayLabel())
        text += QStringLiteral(" (") + q->getStatus() + QLatin1Char(')');
    item->setText(0, text);
}

// A query that is not internal is shown to everyone. An internal one needs the user's permission
// object to agree, and without a study or record it stays hidden; null gives false.
bool ApproveForm::queryShown(const QC_record *q) const
{
    if (!q || !q->isInternal())
        return q != nullptr;
    const EdcUserPerm *perm = study && record ? study->getUserPerm() : nullptr;
    if (!perm)
        return false;
    const auto pid = static_cast<unsigned long long>(record->getPatientID());
    const unsigned int visit = record->getVisitNumber();
    const unsigned int plateNo = record->getPlateNumber();
    return perm->seesQuery(pid, visit, plateNo, record->getLevel(), *q);
}

void ApproveForm::buildQcItemList(VXtreeWidgetItem *fieldItem)
{
    // Clearing the tree deletes the row qNode points to, so the pointer is dropped first. It stays
    // null when no query qualifies, and rowProblem then gives 0.
    qNode = nullptr;
    queryTree->clear();
    if (!fieldItem || !record || !study)
        return;
    const int number = rowField(fieldItem, 2);
    QList<int> codes;
    for (const QC_record *q : record->qcMap.getQcList(number, true))
        codes.append(q->problem);
    codes = study->qcProbMap.sortCodeList(codes);
    for (int code : std::as_const(codes)) {
        if (code >= 21 && code <= 23)
            continue;
        // The codes come from the stored record's map, but the query shown is the working copy
        // where there is one, so the filter on status sees unsaved approvals.
        const QC_record *q = queryOf(number, code);
        if (!q || (approveMode && !userNavigation && q->status != 0) || !queryShown(q))
            continue;
        auto *row = new VXtreeWidgetItem(queryTree);
        row->setLeafLevel(true);
        row->setText(
            1, study->qcProbMap.isDefined(code) ? study->qcProbMap.getLabel(code) : tr("QC Problem Code %1").arg(code));
        row->setText(2, QString::number(code));
        row->setText(3, QString::number(number));
        updateQcItem(row);
    }
    if (queryTree->topLevelItemCount() > 0) {
        queryTree->resizeColumnToContents(0);
        queryTree->resizeColumnToContents(1);
        selectQcItem(0);
    }
}

// Moves the focus mark, makes the row current and shows its query. qNode is set before setQuery
// because approveQuery and the saving methods later take the problem code from it.
void ApproveForm::selectQcItem(VXtreeWidgetItem *row)
{
    if (!row)
        return;
    if (qNode)
        qNode->setFocusItem(false);
    queryTree->setItemSelected(row, true);
    queryTree->setCurrentItem(row);
    qNode = row;
    qNode->setFocusItem(true);
    setQuery(queryOf(rowField(row, 3), rowField(row, 2)));
    // setQuery judges just the query it shows. Another query of the same field may still have
    // unsaved changes, and then saving must be possible too.
    if (!saveBtn->isEnabled() && isAnyQcChanged()) {
        saveBtn->setEnabled(true);
        revertBtn->setEnabled(true);
    }
}

void ApproveForm::selectQcItem(int index)
{
    if (index >= 0 && index < queryTree->topLevelItemCount())
        selectQcItem(static_cast<VXtreeWidgetItem *>(queryTree->topLevelItem(index)));
}

// True means the caller may go on. Saving answers with the result of the save, so a failed save
// keeps the user on the present field, as Cancel does.
bool ApproveForm::askToSave(const QString &message)
{
    const int answer = QuestionForm::question(this, windowTitle(), message, tr("Do you want to save the changes now?"),
        tr("Save Now"), tr("Save Later"), tr("Cancel"), QuestionForm::Yes);
    if (answer == QuestionForm::Cancel)
        return false;
    // Saving later throws nothing away: the changed marks stay in the working copy and just the
    // buttons are turned off.
    if (answer == QuestionForm::No) {
        saveBtn->setEnabled(false);
        revertBtn->setEnabled(false);
        return true;
    }
    return saveChange(false);
}

void ApproveForm::selectFieldItem(int index)
{
    if (index < 0 || index >= fieldTree->topLevelItemCount())
        return;
    auto *row = static_cast<VXtreeWidgetItem *>(fieldTree->topLevelItem(index));
    QString message;
    // The question is asked only for a step the user made, in a visible window, to a different
    // row. A selection made by the program goes through without it.
    if (userNavigation && isVisible() && fieldTree->currentItem() != row && isValueChanged(message)
        && !askToSave(message))
        return;
    // While another window is active, a field the data view does not show at this moment is not
    // selected in data-page mode.
    if (dataPageMode && !isActiveWindow() && index < fieldList.size() && !fieldShown(fieldList.at(index)))
        return;
    focusFieldRow(row, index);
}

// The field row becomes the focused and current one, and its queries and
// reason fill the form.
void ApproveForm::focusFieldRow(VXtreeWidgetItem *row, int index)
{
    if (fNode)
        fNode->setFocusItem(false);
    fieldTree->setItemSelected(row, true);
    fieldTree->setCurrentItem(row);
    fNode = row;
    fNode->setFocusItem(true);
    // The query rows come first: building them chooses a query and sets qNode, which
    // slotSetReasonQuery reads to find the query to show.
    buildQcItemList(fNode);
    slotSetReasonQuery(index);
}

void ApproveForm::slotAboutToChange(QTreeWidgetItem *item)
{
    // In data-page mode the field being edited there has to be left first. If that is refused, the
    // selection here does not move either.
    if (dataPageMode && !EDC::leaveField(EDC::LeaveWithAllSteps))
        return;
    const int index = item ? fieldTree->indexOfTopLevelItem(item) : -1;
    if (index >= 0) {
        QString message;
        // The row changes at once when nothing is unsaved, the window is hidden or the row is
        // already current; otherwise the answer of askToSave decides.
        if (!(isVisible() && fieldTree->currentItem() != item && isValueChanged(message)) || askToSave(message)) {
            focusFieldRow(static_cast<VXtreeWidgetItem *>(item), index);
        }
    }
    // The flag stands for a single step. Left set, it would make later program-made selections ask
    // about saving and send the data view along.
    userNavigation = false;
}

void ApproveForm::slotAboutToChangeQc(QTreeWidgetItem *item)
{
    if (!item) {
        itemsToRemove.clear();
        return;
    }
    auto *row = static_cast<VXtreeWidgetItem *>(item);
    // Only the query shown is examined here, not the others of the field, since a move inside the
    // query tree leaves those reachable. On Cancel neither branch below runs and the former row
    // stays.
    if (userNavigation && isVisible() && queryTree->currentItem() != item && isQcChanged()) {
        const int answer = QuestionForm::question(this, windowTitle(),
            tr("There are unsaved changes to current query."), tr("Do you want to save the changes now?"),
            tr("Save Now"), tr("Save Later"), tr("Cancel"), QuestionForm::Yes);
        if (answer == QuestionForm::No) {
            saveBtn->setEnabled(false);
            revertBtn->setEnabled(false);
            selectQcItem(row);
        } else if (answer == QuestionForm::Yes) {
            const int target = queryTree->indexOfTopLevelItem(item);
            // The flag tells slotSaveQc not to rebuild the page. A rebuild would delete the rows
            // and make both the target index and itemsToRemove meaningless.
            refresh_field = true;
            slotSaveQc();
            refresh_field = false;
            // Rows of queries the save removed go; the chosen row is kept.
            std::sort(itemsToRemove.begin(), itemsToRemove.end(), std::greater<int>());
            // Rows are taken from the highest index down, so the smaller indexes stay valid. With
            // target 3 and rows 2 and 0 to remove, chosen goes from 3 to 2 and then to 1, where
            // the wanted row now is. If the target itself is removed, chosen becomes -1 and row 0
            // is selected.
            int chosen = target;
            for (int i : std::as_const(itemsToRemove)) {
                if (i == target)
                    chosen = -1;
                else if (i < target && chosen > 0)
                    --chosen;
                delete queryTree->takeTopLevelItem(i);
            }
            itemsToRemove.clear();
            // The row it pointed to may be among those just deleted, and selectQcItem would take
            // the focus mark off it.
            qNode = nullptr;
            selectQcItem(chosen < 0 ? 0 : chosen);
        }
    } else {
        selectQcItem(row);
        itemsToRemove.clear();
    }
    userNavigation = false;
}

// After the last row the selection wraps to the first with a beep, so with one row it selects that
// row again. slotSave also uses this to move on after a save.
void ApproveForm::slotNextBtn()
{
    if (dataPageMode && !EDC::leaveField(EDC::LeaveWithAllSteps))
        return;
    if (!fNode)
        return;
    int index = fieldTree->indexOfTopLevelItem(fNode) + 1;
    if (index >= fieldTree->topLevelItemCount()) {
        systemBeep();
        index = 0;
    }
    selectFieldItem(index);
}

void ApproveForm::slotPrevBtn()
{
    if (dataPageMode && !EDC::leaveField(EDC::LeaveWithAllSteps))
        return;
    if (!fNode)
        return;
    // Before the first row it wraps to the end: with five rows, index 0 gives -1 and then 4.
    int index = fieldTree->indexOfTopLevelItem(fNode) - 1;
    if (index < 0) {
        systemBeep();
        index = fieldTree->topLevelItemCount() - 1;
    }
    selectFieldItem(index);
}

// A field that has no row here changes nothing; the former selection stays.
void ApproveForm::selectFieldNumber(int number)
{
    for (int i = 0; i < fieldList.size(); ++i) {
        if (int(fieldList.at(i)->getNumber(true)) == number) {
            selectFieldItem(i);
            return;
        }
    }
}

// Takes over a field chosen outside this form. The number is kept even when the page is not filled
// yet, because the activation of the window compares it with the chosen row.
void ApproveForm::slotSetCurrentField(int number)
{
    cur_dat_field = number;
    if (fillPending) {
        pendingSelections.append({ true, number });
        return;
    }
    // The controls are turned off before the row is looked up, so when the field has no query or
    // reason listed here, nothing of the former field can be changed. A successful selection turns
    // on what the user may use.
    reasonBtn->setEnabled(false);
    queryBtn->setEnabled(false);
    revertBtn->setEnabled(false);
    setEnableApproveQc(false);
    reasonVal->setReadOnly(true);
    if (number <= -1)
        return;
    // Without this the selection would emit FieldSelected for a field that has just been given
    // from outside, and the two views would answer each other.
    syncEnabled = false;
    selectFieldNumber(number);
    syncEnabled = true;
}

void ApproveForm::syncFocusField()
{
    if (!dataPageMode || !syncEnabled || !isVisible() || currentFieldIndex < 0 || currentFieldIndex >= fieldList.size())
        return;
    // Both settings are made before the signal, so a directly connected receiver finds them in
    // place when it moves to the field.
    if (userNavigation) {
        EDC::setEcDirection(0);
        EDC::setBlockEc(true);
    }
    emit FieldSelected(int(fieldList.at(currentFieldIndex)->getNumber(true)));
}

// Level 3 labelled Review gives 'Review: 3' in quotes; a level without a label gives ': 3'.
QString ApproveForm::decodeLevelLabel(int level) const
{
    const QString label = study ? study->levelLabels.value(unsigned(level)) : QString();
    if (!label.isEmpty())
        return tr("'%1: %2'").arg(label).arg(level);
    return tr("': %1'").arg(level);
}

// Reloads the page from the record and returns to a field by number rather than by row, because
// rows may have come or gone. A number of -1 keeps the remembered row index instead.
void ApproveForm::rebuildAndSelect(int fieldNumber)
{
    syncEnabled = false;
    setRecord(record, readOnly, false);
    if (fieldNumber >= 0) {
        // setRecord has just emptied pendingSelections, so the wish is added after it. For a
        // hidden window it waits there until fillPendingPage.
        if (fillPending)
            pendingSelections.append({ false, fieldNumber });
        else
            selectFieldNumber(fieldNumber);
    }
    syncEnabled = true;
}

// If the page cannot be rebuilt now, the flag stays set and the next activation of the window
// makes up for it.
void ApproveForm::updateEcMaskField()
{
    maskRefreshPending = true;
    if (dataPageMode && isVisible() && !isMinimized() && study && plate && record) {
        maskRefreshPending = false;
        rebuildAndSelect(-1);
    }
}

void ApproveForm::slotRefreshQuery(QC_record *query)
{
    if (query)
        rebuildAndSelect(query->field);
}

void ApproveForm::slotRefreshReason(RSN_record *reason)
{
    if (reason)
        rebuildAndSelect(reason->field);
}

void ApproveForm::slotRefreshReasonQuery(int number)
{
    rebuildAndSelect(number);
}

bool ApproveForm::eventFilter(QObject *watched, QEvent *e)
{
    // Once the window loses activation, a step the user began no longer counts, so selections that
    // follow from another window are treated as made by the program.
    if (watched == this && e->type() == QEvent::ActivationChange && !isActiveWindow())
        userNavigation = false;
    if (e->type() == QEvent::MouseButtonPress) {
        for (VXtreeWidget *tree : { fieldTree, queryTree }) {
            if (watched != tree->viewport())
                continue;
            QTreeWidgetItem *row = tree->itemAt(static_cast<QMouseEvent *>(e)->position().toPoint());
            // A press on the row that is already current does nothing, so it neither asks about
            // saving nor fills the boxes again.
            if (row && row != tree->currentItem()) {
                userNavigation = true;
                if (tree == fieldTree)
                    slotAboutToChange(row);
                else
                    slotAboutToChangeQc(row);
            }
            // The press is swallowed, so the tree does not change its current row by itself. The
            // slots move it, and they may decide to stay when the user cancels.
            return true;
        }
        if (watched == prevBtn || watched == nextBtn)
            userNavigation = true;
    }
    if (e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        // The bar separates the values in the lines sent to the server. Bars that get into a text
        // some other way go through qcNoBars before they are stored.
        if (key->text().contains(QLatin1Char('|'))) {
            systemBeep();
            return true;
        }
        const int k = key->key();
        if ((watched == fieldTree || watched == queryTree)
            && (k == Qt::Key_Left || k == Qt::Key_Up || k == Qt::Key_Right || k == Qt::Key_Down))
            userNavigation = true;
        if ((watched == prevBtn || watched == nextBtn) && k == Qt::Key_Space)
            userNavigation = true;
        if (watched == detailVal || watched == noteVal || watched == replyVal || watched == reasonVal) {
            const QString text = key->text();
            // Only plain printable characters are stopped at the limit. With 500 characters in the
            // box the letter a is refused with a beep, while Backspace, the arrow keys and Ctrl+C
            // pass.
            if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 126
                && (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0
                && static_cast<QTextEdit *>(watched)->toPlainText().size() >= textLimit) {
                systemBeep();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

void ApproveForm::wheelEvent(QWheelEvent *e)
{
    // The base class ignores the event, which would pass the scrolling on to the parent widget;
    // accepting it afterwards ends it here.
    QWidget::wheelEvent(e);
    e->accept();
}

void ApproveForm::slotCustomContextMenuRequested()
{
    // The menu works on the box that has the focus. If none of the five has it, the menu stays
    // with the box it was attached to last, at first the detail box.
    QWidget *focus = focusWidget();
    if (focus == fieldVal || focus == detailVal || focus == noteVal || focus == replyVal || focus == reasonVal)
        editMenu->attachWidget(focus);
    editMenu->menu()->exec(QCursor::pos());
}

// ---- showing and approving ----

void ApproveForm::slotSetReasonQuery(int index)
{
    // Both pointers are cleared before any box is filled. slotQcChanged and slotRsnChanged return
    // at once while they are null, so the new texts are not taken for edits of the former query or
    // reason.
    currentQuery = nullptr;
    currentReason = nullptr;
    currentFieldIndex = index;
    saveBtn->setEnabled(false);
    revertBtn->setEnabled(false);
    QC_record *q = nullptr;
    RSN_record *r = nullptr;
    Field *field = index >= 0 && index < fieldList.size() ? fieldList.at(index) : nullptr;
    if (field && study) {
        const int number = int(field->getNumber(true));
        if (qNode)
            q = queryOf(number, rowProblem());
        r = reasonOf(number);
        // In approve mode the pair is shown if either part awaits approval, so a settled reason
        // still appears beside a query of status 0. Only when neither is open are both hidden.
        if (approveMode && !userNavigation && !((q && q->status == 0) || isPendingReason(r)))
            q = nullptr, r = nullptr;
    }
    setReason(r);
    setQuery(q);
    // This follows setQuery because it writes the value box again, with the value of the field
    // where no query value applies.
    setValue(field);
    syncFocusField();
    if (!saveBtn->isEnabled() && isAnyQcChanged()) {
        saveBtn->setEnabled(true);
        revertBtn->setEnabled(true);
    }
    prevBtn->setEnabled(fieldList.size() > 1);
    nextBtn->setEnabled(fieldList.size() > 1);
}

void ApproveForm::setEnableApproveQc(bool enable)
{
    for (QTextEdit *e : { detailVal, noteVal, replyVal })
        e->setReadOnly(!enable);
    fieldVal->setReadOnly(!enable);
    useBox->setEnabled(enable);
    typeBox->setEnabled(enable);
    queryBtn->setEnabled(enable);
    // The problem code stays locked even for a user who may edit: together with the field number
    // it is the key by which the query is found in both records.
    problemBox->setEnabled(false);
}

void ApproveForm::setEnableApproveRsn(bool enable)
{
    reasonVal->setReadOnly(!enable);
    reasonBtn->setEnabled(enable);
}

void ApproveForm::setEnableQcLvlBtn(bool enable)
{
    qcLvlBtn->setEnabled(enable);
}

void ApproveForm::setEnableRnLvlBtn(bool enable)
{
    rnLvlBtn->setEnabled(enable);
}

void ApproveForm::setEnableRevisedAndNew(bool enable)
{
    queryActions[0]->setEnabled(enable);
    queryActions[1]->setEnabled(enable);
}

// A query or reason the user may change: its level button shows the
// levels it moves between, and says by which mode it will be saved.
void ApproveForm::showChangeable(QLabel *modeLbl, QToolButton *levelBtn, QFrame *levelFm, const QString &saveTip,
    const QString &viewText, int from, int L, int S, bool changed)
{
    // The first number is the stored level, 0 for something never saved, the second the level a
    // save would write: "2->5" for example.
    levelBtn->setText(QString::number(from) + QStringLiteral("->") + QString::number(S));
    if (changed) {
        saveBtn->setEnabled(true);
        revertBtn->setEnabled(true);
        levelBtn->setEnabled(true);
    } else {
        // With nothing edited, saving still makes sense in validate mode when it moves the
        // record's level, so the level button is offered on its own there.
        levelBtn->setEnabled(workMode == EDC_WORK_VALIDATE && S != L);
    }
    QString text = viewText;
    // The letter on the label tells the mode. In other work modes the label stays as it was
    // cleared and the tooltip keeps the text for viewing.
    if (workMode == EDC_WORK_EDIT || workMode == EDC_WORK_MODIFY || workMode == EDC_WORK_VALIDATE) {
        modeLbl->setText(workMode == EDC_WORK_EDIT ? QStringLiteral("e")
                : workMode == EDC_WORK_MODIFY      ? QStringLiteral("m")
                                                   : QStringLiteral("v"));
        const QString form = workMode == EDC_WORK_EDIT ? tr("edit mode: current level %1, save to %2")
            : workMode == EDC_WORK_MODIFY              ? tr("modify mode: current level %1, save to %2")
                                                       : tr("validate mode: current level %1, save to %2");
        text = form.arg(decodeLevelLabel(from), decodeLevelLabel(S));
    }
    const QString tip = saveTip + QLatin1Char('\n') + text;
    levelBtn->setToolTip(tip);
    levelFm->setToolTip(tip);
}

void ApproveForm::setQuery(QC_record *q)
{
    // The pointer stays null while the boxes are filled and is set again near the end, once the
    // user's right is known. The signals of setText and setPlainText thus find no query to change.
    currentQuery = nullptr;
    queryActions.last()->setEnabled(false);
    if (!q) {
        setEnableApproveQc(false);
        for (QComboBox *b : { static_cast<QComboBox *>(useBox), static_cast<QComboBox *>(typeBox) }) {
            const QSignalBlocker block(b);
            b->clear();
        }
        fieldVal->clear();
        clearText(noteVal);
        clearText(detailVal);
        detailUser->clear();
        clearText(replyVal);
        replyUser->clear();
        queryStatus->clear();
        queryApprove->clear();
        clearLevel(qcLvl, qcLvlBtn, qcLvlBtnFm, queryBtn);
        return;
    }
    problemBox->setProbCode(q->problem);
    problemBox->setEnabled(false);
    {
        const QSignalBlocker blockUse(useBox);
        const QSignalBlocker blockType(typeBox);
        useBox->clear();
        useBox->addItems({ QCoreApplication::translate("QApplication", "External"),
            QCoreApplication::translate("QApplication", "Internal") });
        // The lists are in the order of the codes less one, so code 2 is index 1 and slotQcChanged
        // writes index + 1 back. Any value other than 2 is shown as the first entry.
        useBox->setCurrentIndex(q->usage == 2 ? 1 : 0);
        typeBox->clear();
        typeBox->addItems({ QCoreApplication::translate("QApplication", "Clarification"),
            QCoreApplication::translate("QApplication", "Correction") });
        typeBox->setCurrentIndex(q->type == 2 ? 1 : 0);
    }
    useBox->setEnabled(!queryReadOnly);
    typeBox->setEnabled(!queryReadOnly);
    fieldVal->setText(q->value);
    noteVal->setPlainText(q->note);
    detailVal->setPlainText(q->query);
    detailUser->setText(local(q->created, 1));
    replyVal->setPlainText(q->getQcReply(true));
    replyUser->setText(local(q->getQcReplyUser(), 1));
    queryApprove->setText(local(q->resolved, 1));
    for (QTextEdit *e : { detailVal, noteVal, replyVal })
        e->setReadOnly(true);
    fieldVal->setReadOnly(true);

    qcLvlBtn->setText(QString::number(q->level));
    qcLvlBtn->setEnabled(false);
    const QString viewText = tr("view mode: current level %1").arg(decodeLevelLabel(q->level));
    qcLvlBtn->setToolTip(viewText);
    qcLvlBtnFm->setToolTip(viewText);
    qcLvl->clear();

    const QC_record *stored = storedQuery(q->field, q->problem);
    // An outstanding query is split three ways for the menu: revised gives 102, one with the same
    // creation stamp as the stored query gives 1, and one that is new or has been started again
    // gives 101.
    int shown = q->status;
    if (q->isOutstanding())
        shown = q->revised ? 102 : (stored && stored->created == q->created ? 1 : 101);
    setQueryStatus(shown);
    queryBtn->setEnabled(!queryReadOnly);

    bool may = false;
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!queryReadOnly && perm && record) {
        const auto pid = static_cast<unsigned long long>(record->getPatientID());
        const unsigned int visit = record->getVisitNumber();
        const unsigned int plateNo = record->getPlateNumber();
        const int L = record->getLevel();
        const int S = toLevel();
        // A query already stored needs the right to approve between the two levels; one that
        // exists just in the working copy needs the right to create at the level of the save.
        may = stored ? perm->approveQc(pid, visit, plateNo, L, S) : perm->createQc(pid, visit, plateNo, S);
        if (may) {
            queryActions.last()->setEnabled(perm->deleteQc(pid, visit, plateNo, L, S));
            // Only now can an edit reach the query. Without the right the pointer stays null, and
            // the slots and saving ignore whatever the boxes hold.
            currentQuery = q;
            showChangeable(qcLvl, qcLvlBtn, qcLvlBtnFm, tr("Save current query"), viewText, stored ? stored->level : 0,
                L, S, q->changed);
        }
    }
    setEnableApproveQc(!queryReadOnly && may);
}

// With no query or reason shown, its level and save button say nothing and
// neither it nor its status can be changed.
void ApproveForm::clearLevel(QLabel *level, QToolButton *levelBtn, QFrame *levelFrame, QToolButton *statusBtn)
{
    level->clear();
    levelBtn->setText(QString());
    levelBtn->setToolTip(QString());
    levelFrame->setToolTip(QString());
    levelBtn->setEnabled(false);
    statusBtn->setEnabled(false);
}

void ApproveForm::setReason(RSN_record *r)
{
    // As in setQuery, the pointer is given back only to a user who may change the reason. The
    // signals of the text box are blocked as well while it is filled.
    currentReason = nullptr;
    reasonActions.last()->setEnabled(false);
    if (!r) {
        {
            const QSignalBlocker block(reasonVal);
            clearText(reasonVal);
        }
        reasonVal->setReadOnly(true);
        reasonUser->clear();
        reasonStatus->clear();
        reasonApprove->clear();
        clearLevel(rnLvl, rnLvlBtn, rnLvlBtnFm, reasonBtn);
        return;
    }
    {
        const QSignalBlocker block(reasonVal);
        reasonVal->setPlainText(r->text);
    }
    reasonUser->setText(local(r->created, 2));
    reasonStatus->setText(r->getStatus());
    rnLvlBtn->setText(QString::number(r->level));
    rnLvlBtn->setEnabled(false);
    const QString viewText = tr("view mode: current level %1").arg(decodeLevelLabel(r->level));
    rnLvlBtn->setToolTip(viewText);
    rnLvlBtnFm->setToolTip(viewText);
    reasonVal->setReadOnly(true);
    rnLvl->clear();
    // A pending reason has been modified but not yet decided on, so its stamp is not shown as that
    // of an approval.
    reasonApprove->setText(isPendingReason(r) ? QString() : local(r->modified, 2));
    setReasonStatus(r->getStatusCode());

    bool may = false;
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!reasonReadOnly && perm && record) {
        const auto pid = static_cast<unsigned long long>(record->getPatientID());
        const unsigned int visit = record->getVisitNumber();
        const unsigned int plateNo = record->getPlateNumber();
        const int L = record->getLevel();
        const int S = toLevel();
        const RSN_record *stored = storedReason(r->field);
        // A stored reason is the approver's; one only the working copy holds
        // is the creator's, and when an edit check wrote it, approving it
        // still takes the approve right.
        const bool byEditCheck = r->text.startsWith(QLatin1String("Set by edit check "));
        may = stored ? perm->approveRsn(pid, visit, plateNo, L, S)
                     : (perm->createRsn(pid, visit, plateNo, S)
                         && (!byEditCheck || perm->approveRsn(pid, visit, plateNo, L, S)));
        if (may) {
            reasonVal->setReadOnly(false);
            reasonActions.last()->setEnabled(perm->deleteRsn(pid, visit, plateNo, L, S));
            currentReason = r;
            showChangeable(rnLvl, rnLvlBtn, rnLvlBtnFm, tr("Save current reason"), viewText, stored ? stored->level : 0,
                L, S, r->changed);
        }
    }
    reasonVal->setReadOnly(!may || reasonReadOnly);
    reasonBtn->setEnabled(may && !reasonReadOnly);
}

// Checks the entry for a code and shows its text. A code that is not in the map, such as 7 for
// deletion, falls to the last entry.
void ApproveForm::setQueryStatus(int code)
{
    int index = int(queryActions.size()) - 1;
    for (int i = 0; i < QC_StatusCount; ++i) {
        if (QC_StatusCode_MAP[i] == code) {
            index = i;
            break;
        }
    }
    for (int i = 0; i < queryActions.size(); ++i)
        queryActions[i]->setChecked(i == index);
    QString text = queryActions[index]->text();
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    // For these entries a user with the detail right sees the fuller status from the row. From "
    // 2:use - label (detail)" the part behind the first dash is taken, "label (detail)".
    if (index >= 2 && index <= 6 && perm && perm->hasQcDetailPerm() && queryTree->currentItem()) {
        const QString row = queryTree->currentItem()->text(0);
        const int dash = int(row.indexOf(QLatin1Char('-')));
        if (dash >= 0)
            text = row.mid(dash + 1).trimmed();
    }
    queryStatus->setText(text);
}

void ApproveForm::setReasonStatus(int code)
{
    // A code of 0 is pending like 3, so entry 2 is checked for both.
    if (code == 0)
        code = 3;
    for (int i = 0; i < reasonActions.size(); ++i)
        reasonActions[i]->setChecked(i == code - 1);
}

void ApproveForm::slotQueryBtn()
{
    if (study && record) {
        // New and revised make a query outstanding, and saving such a query on a final record also
        // changes the record itself. These two entries are therefore offered there just to users
        // who may change data.
        const bool allowed = !record->isFinal() || userMayChangeData();
        setEnableRevisedAndNew(allowed);
    }
    queryMenu->popup(queryBtn->mapToGlobal(QPoint(queryBtn->width(), 0)));
}

void ApproveForm::slotReasonBtn()
{
    reasonMenu->popup(reasonBtn->mapToGlobal(QPoint(reasonBtn->width(), 0)));
}

void ApproveForm::slotQueryApproved(QAction *action)
{
    if (!action)
        return;
    // The actions are checkable but belong to no exclusive group, so the others are unchecked by
    // hand; choosing an entry that was already checked would otherwise uncheck it.
    for (QAction *a : queryActions)
        a->setChecked(a == action);
    queryStatus->setText(action->text());
    approveQuery(action->data().toInt());
}

void ApproveForm::slotReasonApproved(QAction *action)
{
    if (!action)
        return;
    for (QAction *a : reasonActions)
        a->setChecked(a == action);
    reasonStatus->setText(action->text());
    approveReason(int(reasonActions.indexOf(action)) + 1);
}

// Applies a status from the menu to the working copy of the query, making that copy from the
// stored one at the first change. Nothing is sent here; the query is marked changed and the save
// buttons are turned on.
void ApproveForm::approveQuery(int code)
{
    Record *w = working();
    if (!w || currentFieldIndex < 0 || currentFieldIndex >= fieldList.size())
        return;
    const int number = int(fieldList.at(currentFieldIndex)->getNumber(true));
    const int problem = rowProblem();
    QC_record *stored = storedQuery(number, problem);
    QC_record *work = w->getQC2(unsigned(number), problem);
    // Choosing the status the query already has does nothing if the boxes match it as well. New
    // and revised go on regardless, because they give the query fresh stamps.
    if (code != 101 && code != 102) {
        const QC_record *q = work ? work : stored;
        if (q && q->status == code && !isQcValueChanged(const_cast<QC_record *>(q)))
            return;
    }
    if (!work) {
        if (!stored)
            return;
        work = w->addQC(copyQuery(stored));
    }
    const QString T = study ? study->getQueryTimestamp() : QString();
    // Both codes end as status 1 and differ in their history: revised keeps the creation stamp and
    // the reply, while new starts again with a fresh creation stamp and an empty reply.
    if (code == 102) {
        work->modified = T;
        work->status = 1;
        work->revised = true;
        work->resolved.clear();
    } else if (code == 101) {
        work->created = T;
        work->modified = T;
        work->setQcReply(QString(), QString());
        work->status = 1;
        work->revised = false;
        work->resolved.clear();
    } else {
        work->modified = T;
        work->status = code;
        work->revised = false;
    }
    work->setValue(fieldVal->text());
    work->problem = problemBox->getProbCode();
    work->setNote(qcNoBars(simple(noteVal)));
    work->setQuery(qcNoBars(simple(detailVal)));
    // A query that was resolved when last saved and is outstanding again counts as a new one, so
    // the old reply and creation stamp go, unless the user chose to revise it.
    if (stored && stored->isResolved(true) && work->isOutstanding() && code != 102) {
        work->created = T;
        work->setQcReply(QString(), QString());
    }
    // Going back to the resolved status that is stored restores its old stamp; another resolved
    // status takes the time of this change. A query marked for deletion keeps the stamp of its
    // resolution, and one no longer resolved loses it.
    if (isQcResolvedStatus(work->status))
        work->resolved = stored && stored->status == work->status ? stored->resolved : work->modified;
    else if (work->status == 7 && stored && stored->isResolved(true))
        work->resolved = stored->resolved;
    else
        work->resolved.clear();
    queryApprove->setText(local(work->resolved, 1));
    work->resolveMethod = 0;
    work->changed = true;
    saveBtn->setEnabled(true);
    revertBtn->setEnabled(true);
    qcLvlBtn->setEnabled(true);
    currentQuery = work;
    emit QueryApproved(work);
    if (approveMode) {
        // The approval counts as a step of the user, which makes syncFocusField apply its settings
        // before it tells the data view about the field.
        userNavigation = true;
        syncFocusField();
    }
    updateQcItem(qNode);
    queryTree->resizeColumnToContents(0);
}

void ApproveForm::approveReason(int status)
{
    Record *w = working();
    if (!w || currentFieldIndex < 0 || currentFieldIndex >= fieldList.size())
        return;
    const int number = int(fieldList.at(currentFieldIndex)->getNumber(true));
    RSN_record *stored = storedReason(number);
    RSN_record *work = w->getRSN(unsigned(number), true);
    // If neither record has a reason the method ends here, so further down a missing working copy
    // means that the stored reason exists and can be copied.
    const RSN_record *now = work ? work : stored;
    if (!now || now->getStatusCode() == status)
        return;
    if (!work) {
        work = copyReason(stored);
        w->addRSN(work);
    }
    // Deletion is 7 among the query codes and 4 among those of reasons; a 7 is turned into the
    // latter.
    work->status = status == 7 ? 4 : status;
    work->modified = study ? study->getReasonTimestamp() : QString();
    reasonApprove->setText(isPendingReason(work) ? QString() : local(work->modified, 2));
    work->changed = true;
    saveBtn->setEnabled(true);
    revertBtn->setEnabled(true);
    rnLvlBtn->setEnabled(true);
    currentReason = work;
    emit ReasonApproved(work);
    if (approveMode) {
        userNavigation = true;
        syncFocusField();
    }
    updateFieldItem(static_cast<VXtreeWidgetItem *>(fieldTree->topLevelItem(currentFieldIndex)));
    fieldTree->resizeColumnToContents(1);
}

// ---- edits ----

void ApproveForm::setValue(Field *field)
{
    fieldValue.clear();
    if (!field || !record || record->count() == 0)
        return;
    const int number = int(field->getNumber(true));
    const QC_record *q = queryOf(number, rowProblem());
    // The value on the data page may not be saved yet, so it is read from the widget, with a
    // missing code replaced by its label. Without that page the stored field is used.
    if (dataPageMode) {
        const DataWidget *view = EDC::currentPlate();
        const FieldWidget *w = view ? view->findFieldWidget(number) : nullptr;
        if (w) {
            bool missing = false;
            fieldValue = w->decodeNewValue(missing);
            if (missing)
                fieldValue = study ? study->missingMap.getLabel(fieldValue) : QString();
        }
    } else {
        fieldValue = record->getField(unsigned(number));
    }
    // setQuery may have set currentQuery already, so an unblocked change here would be recorded as
    // an edit by the user.
    const QSignalBlocker block(fieldVal);
    // A query shows the value it was raised with, not the present one of the field. The field's
    // value serves where there is no query or the query is to be deleted.
    fieldVal->setText(q && q->status != 7 ? q->value : fieldValue);
}

void ApproveForm::slotQcChanged()
{
    if (!currentQuery)
        return;
    QC_record *q = currentQuery;
    // The boxes are compared in the form in which they would be stored, so a blank typed at the
    // end of a text in an otherwise matching external query is no edit.
    const bool same = problemBox->getProbCode() == q->problem && typeBox->currentIndex() + 1 == q->type && q->usage == 1
        && useBox->currentIndex() == 0 && fieldVal->text() == q->value && simple(detailVal) == q->query
        && simple(noteVal) == q->note && simple(replyVal) == q->getQcReply(true);
    if (same)
        return;
    Record *w = working();
    if (!w)
        return;
    // The query shown may be the stored one. The first edit then makes a working copy, so the
    // stored query stays unchanged for comparison and for reverting, and receivers are told of the
    // new object.
    if (w->getQC2(unsigned(q->field), q->problem) != q) {
        q = w->addQC(copyQuery(q));
        currentQuery = q;
        emit QueryApproved(q);
    }
    q->level = toLevel();
    q->changed = true;
    q->usage = useBox->currentIndex() + 1;
    q->type = typeBox->currentIndex() + 1;
    q->problem = problemBox->getProbCode();
    q->setValue(fieldVal->text());
    q->setNote(qcNoBars(simple(noteVal)));
    q->setQuery(qcNoBars(simple(detailVal)));
    q->modified = study ? study->getQueryTimestamp() : QString();
    const QString reply = qcNoBars(simple(replyVal));
    // Only a changed reply gets a new stamp. Editing the note or the detail leaves the time and
    // user of the reply as they were.
    if (reply != q->getQcReply(true)) {
        q->setQcReply(reply, q->modified);
        replyUser->setText(local(q->getQcReplyUser(), 1));
    }
    saveBtn->setEnabled(true);
    revertBtn->setEnabled(true);
    qcLvlBtn->setEnabled(true);
    updateQcItem(qNode);
}

void ApproveForm::slotRsnChanged()
{
    if (!currentReason || simple(reasonVal) == currentReason->text)
        return;
    Record *w = working();
    if (!w)
        return;
    RSN_record *r = currentReason;
    // As with queries, the first edit of a stored reason is moved to a copy in the working record,
    // and currentReason follows it.
    if (w->getRSN(unsigned(r->field), true) != r) {
        r = copyReason(r);
        w->addRSN(r);
        currentReason = r;
        emit ReasonApproved(r);
    }
    r->level = toLevel();
    r->setText(qcNoBars(simple(reasonVal)));
    r->modified = study ? study->getReasonTimestamp() : QString();
    r->changed = true;
    saveBtn->setEnabled(true);
    revertBtn->setEnabled(true);
    rnLvlBtn->setEnabled(true);
    updateFieldItem(fNode);
}

bool ApproveForm::isQcChanged() const
{
    return currentQuery && currentQuery->changed;
}

bool ApproveForm::isRsnChanged() const
{
    return currentReason && currentReason->changed;
}

bool ApproveForm::isAnyQcChanged() const
{
    const Record *w = working();
    // slotSaveRsn switches the counting off while it saves, so that unsaved queries play no part
    // in saving a single reason.
    if (!countQueryChanges || !record || !w)
        return false;
    for (int i = 0; i < queryTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = queryTree->topLevelItem(i);
        // Looks just in the working record and for the listed rows, so an unsaved change to a
        // query that has no row does not count.
        const QC_record *q = w->getQC2(row->text(3).toUInt(), row->text(2).toInt());
        if (q && q->changed)
            return true;
    }
    return false;
}

bool ApproveForm::isValueChanged(QString &message) const
{
    const bool queries = isAnyQcChanged();
    const bool reason = isRsnChanged();
    if (queries && reason)
        message = tr("There are unsaved changes to current query and reason.");
    else if (queries)
        message = tr("There are unsaved changes to current query.");
    else if (reason)
        message = tr("There are unsaved changes to current reason.");
    return queries || reason;
}

// Tells whether the boxes differ from the query, regardless of its changed mark. A null query
// counts as different.
bool ApproveForm::isQcValueChanged(QC_record *q) const
{
    if (!q)
        return true;
    return fieldVal->text() != q->value || problemBox->getProbCode() != q->problem || simple(detailVal) != q->query
        || simple(noteVal) != q->note || simple(replyVal) != q->getQcReply(true);
}

void ApproveForm::slotCheckQueryLen()
{
    qcTrimText(detailVal);
}

void ApproveForm::slotCheckNoteLen()
{
    qcTrimText(noteVal);
}

void ApproveForm::slotCheckReplyLen()
{
    qcTrimText(replyVal);
}

void ApproveForm::slotCheckReasonLen()
{
    qcTrimText(reasonVal);
}

// ---- saving ----

bool ApproveForm::saveChange(bool currentOnly)
{
    Record *w = working();
    // The keys are taken in row order before anything is sent, so index i stands for row i of the
    // query tree in rows, unsentRows and itemsToRemove alike.
    QList<QPair<int, int>> keys;
    for (int i = 0; i < queryTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = queryTree->topLevelItem(i);
        keys.append({ row->text(3).toInt(), row->text(2).toInt() });
    }
    const bool queries = currentOnly ? isQcChanged() : isAnyQcChanged();
    RSN_record *reason = isRsnChanged() ? currentReason : nullptr;
    if (!queries && !reason) {
        saveBtn->setEnabled(false);
        revertBtn->setEnabled(false);
        return true;
    }
    DB *db = study ? study->getDB() : nullptr;
    // Without a live connection nothing can be written: the marks stay
    // so that the changes are saved later, and the user learns why the
    // window stays open.
    if (!db || !db->connected) {
        emit RequestError(tr("Error in saving record changes.<br>Cause: Not connected"));
        return false;
    }
    // One loop serves all saves of this form. event() emits RequestProcessed when the reply
    // arrives, which ends the wait.
    if (!waitLoop) {
        waitLoop = new VXeventLoop(this);
        waitLoop->setDB(db);
        connect(this, &ApproveForm::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
    }

    const int S = toLevel();
    const int site = study->centers.FindCenter(static_cast<unsigned long long>(record->getPatientID()));
    QByteArray body;
    bool outstandingWritten = false;
    QList<int> rows;
    // A new query or reason marked for deletion has nothing to send: it
    // leaves the working copy only once the save holds, so that a refused
    // save leaves it, and every pointer to it, as it was.
    QList<int> unsentRows;
    if (queries && w) {
        for (int i = 0; i < keys.size(); ++i) {
            QC_record *work = w->getQC2(unsigned(keys[i].first), keys[i].second);
            if (!work || (currentOnly && work != currentQuery))
                continue;
            QC_record *stored = storedQuery(keys[i].first, keys[i].second);
            if (work->status == 7 && !stored) {
                unsentRows.append(i);
                continue;
            }
            rows.append(i);
            work->level = S;
            if (stored) {
                // Deciding on a query does not make it a new one, so a resolved query that carries
                // another creation stamp gets the stored one back.
                if (work->isResolved(true) && work->created != stored->created)
                    work->created = stored->created;
                if (work->created == stored->created) {
                    // If the content is the same and at most the status and two stamps differ, the
                    // old modification stamp is kept. The last character lies behind the cut that
                    // withoutStatusAndStamps makes, so it is compared separately.
                    const QString a = work->getRecordString(record, studyNumber(), site);
                    const QString b = stored->getRecordString(record, studyNumber(), site);
                    if (a.right(1) == b.right(1) && withoutStatusAndStamps(a) == withoutStatusAndStamps(b))
                        work->modified = stored->modified;
                }
                if (isQcResolvedStatus(stored->status) && !stored->resolved.isEmpty() && work->status == stored->status)
                    work->resolved = stored->resolved;
            }
            // The line is written from a temporary copy, because the stamps are replaced for
            // sending and the query in the working record must keep its own.
            QC_record copy(work->getRecordString(record, studyNumber(), site));
            // When the working and the stored query are one object, there is no older version to
            // tell the new stamp from, so it is marked directly.
            if (work == stored)
                copy.modified = QStringLiteral("*");
            copy.wildcardTimestamp(stored);
            body += "q|" + copy.getRecordString(record, studyNumber(), site).toUtf8() + "\r\n";
            if (work->isOutstanding())
                outstandingWritten = true;
        }
    }
    bool reasonWritten = false;
    RSN_record *unsentReason = nullptr;
    if (reason) {
        RSN_record *stored = storedReason(reason->field);
        if (reason->status == 4 && !stored) {
            unsentReason = reason;
        } else {
            reason->level = S;
            RSN_record copy(reason->getRecordString(record, studyNumber()));
            if (reason == stored)
                copy.modified = QStringLiteral("*");
            copy.wildcardTimestamp(stored);
            body += "r|" + copy.getRecordString(record, studyNumber()).toUtf8() + "\r\n";
            reasonWritten = true;
        }
    }
    // Nothing needs the server: what is left are new items marked for deletion, which are dropped
    // from the working copy without a request.
    if (body.isEmpty()) {
        dropUnsent(keys, unsentRows, unsentReason);
        updateFieldItem(fNode);
        saveBtn->setEnabled(false);
        revertBtn->setEnabled(false);
        return true;
    }

    int announce = -1;
    bool recordWritten = false;
    // A final record that receives an outstanding query is sent as well, with its first field set
    // to 2 and its level to that of the save. The changes are made on a copy and its line is put
    // in front of the query lines.
    if (record->isFinal() && outstandingWritten && userMayChangeData()) {
        const int L = record->getLevel();
        Record copy(LocalLine::ofPage(*record));
        copy.setField(0u, 2);
        copy.setField(1u, S);
        copy.setField(unsigned(copy.count() - 1), study->getRecordTimestamp());
        copy.wildcardTimestamp(record);
        QByteArray line;
        copy.appendWireLine(line);
        body.prepend(line);
        // Receivers get the new level only if it moves: from 3 to 5 announces 5, from 5 to 5
        // announces -1.
        announce = S != L ? S : -1;
        recordWritten = true;
    }

    // An earlier reply is thrown away before the request goes out, so that its stamps cannot be
    // applied to this save.
    savedLines.clear();
    expectedId = db->putRecord(this, static_cast<quint64>(record->getPatientID()), record->getPlateNumber(),
        record->getVisitNumber(), QString::fromUtf8(body), openedFrom);
    // The method waits here while other events are still handled. User input is held back, so
    // nobody can edit or switch the record while the pointers gathered above are in use.
    const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    // On failure the changed marks and the items marked for deletion are all still in place, so
    // the save can be tried again.
    if (status != 200)
        return false;

    if (recordWritten) {
        // The stored record takes the new status and level only now.
        record->setField(0u, 2);
        record->setField(1u, S);
    }
    for (int i : std::as_const(rows)) {
        QC_record *work = w->getQC2(unsigned(keys[i].first), keys[i].second);
        if (!work)
            continue;
        QC_record *stored = storedQuery(keys[i].first, keys[i].second);
        auto *row = static_cast<VXtreeWidgetItem *>(queryTree->topLevelItem(i));
        if (work->status == 7) {
            if (work == currentQuery)
                currentQuery = nullptr;
            // The stored and the working query may be the same object, and then it must be deleted
            // once only.
            if (stored && stored != work)
                record->deleteQC(stored);
            w->deleteQC(work);
            itemsToRemove.append(i);
            continue;
        }
        // The mark is taken off before the copy is made. The stored record gets an object of its
        // own, so that later edits of the working query do not show through in it.
        work->changed = false;
        auto *copy = new QC_record(work->getRecordString(record, studyNumber(), site));
        record->addQC(copy);
        updateQcItem(row);
    }
    if (reasonWritten) {
        RSN_record *stored = storedReason(reason->field);
        if (reason->status == 4) {
            if (stored && stored != reason)
                record->deleteRSN(stored);
            if (w)
                w->deleteRSN(reason);
            currentReason = nullptr;
        } else {
            reason->changed = false;
            record->addRSN(copyReason(reason));
        }
    }
    dropUnsent(keys, unsentRows, unsentReason);
    // The page shows the save as stored: the server's own time and login,
    // read from the save's reply as the Data page reads them.
    EdcRequest::takeSavedStamps(savedLines, record, w);
    updateFieldItem(fNode);
    saveBtn->setEnabled(false);
    revertBtn->setEnabled(false);
    // The signals come last, when both records, the row texts and the buttons already agree with
    // what was saved.
    if (recordWritten)
        emit RecordStatusChanged(announce);
    emit LinesSaved();
    return true;
}

// The new queries of the rows and the new reason, marked for deletion and
// never stored, leave the working copy; the page shows none of them again.
void ApproveForm::dropUnsent(const QList<QPair<int, int>> &keys, const QList<int> &unsentRows, RSN_record *reason)
{
    Record *w = working();
    if (!w)
        return;
    for (int i : unsentRows) {
        QC_record *q = w->getQC2(unsigned(keys[i].first), keys[i].second);
        if (!q)
            continue;
        // The pointer is cleared before the object is deleted, since isQcChanged and the edit
        // slots would otherwise reach into freed memory.
        if (q == currentQuery)
            currentQuery = nullptr;
        w->deleteQC(q);
        itemsToRemove.append(i);
    }
    if (reason) {
        if (reason == currentReason)
            currentReason = nullptr;
        w->deleteRSN(reason);
    }
}

void ApproveForm::slotSaveQc()
{
    if (!currentQuery)
        return;
    QC_record *stored = storedQuery(currentQuery->field, currentQuery->problem);
    // A query that was never stored and is to be deleted needs no request. It leaves the working
    // copy, and its row goes either with the rebuild here or later in slotAboutToChangeQc.
    if (!stored && currentQuery->status == 7) {
        if (Record *w = working())
            w->deleteQC(currentQuery);
        currentQuery = nullptr;
        if (refresh_field) {
            itemsToRemove.append(queryTree->indexOfTopLevelItem(qNode));
        } else {
            rebuildAndSelect(rowField(qNode, 3));
        }
        return;
    }
    // An unedited query is saved only to move its level, which happens in validate mode when the
    // stored level differs from saveLevel. With both at 3 there is nothing to do.
    if (!currentQuery->changed) {
        if (stored && (stored->level == saveLevel || workMode != EDC_WORK_VALIDATE))
            return;
        Record *w = working();
        if (w && w->getQC2(unsigned(currentQuery->field), currentQuery->problem) != currentQuery) {
            currentQuery = w->addQC(copyQuery(currentQuery));
            emit QueryApproved(currentQuery);
        }
        currentQuery->modified = study ? study->getQueryTimestamp() : QString();
    }
    currentQuery->level = toLevel();
    currentQuery->changed = true;
    currentQuery->problem = problemBox->getProbCode();
    currentQuery->setValue(fieldVal->text());
    currentQuery->setNote(qcNoBars(simple(noteVal)));
    currentQuery->setQuery(qcNoBars(simple(detailVal)));
    // saveChange sends a changed reason along with the query. Its mark is hidden during the save
    // and put back afterwards, so the reason stays unsaved as the user left it.
    RSN_record *reason = isRsnChanged() ? currentReason : nullptr;
    if (reason)
        reason->changed = false;
    const int field = rowField(qNode, 3);
    const bool ok = saveChange(true);
    if (reason)
        reason->changed = true;
    // Within a change of rows the page must not be rebuilt, because slotAboutToChangeQc still
    // works with the old row indexes.
    if (ok && !refresh_field && qNode)
        rebuildAndSelect(field);
}

void ApproveForm::slotSaveRsn()
{
    if (!currentReason)
        return;
    RSN_record *stored = storedReason(currentReason->field);
    // The field number is read while the row still exists, as the rebuild at the end replaces the
    // rows.
    const int field = rowField(fNode, 2);
    if (!stored && currentReason->status == 4) {
        if (Record *w = working())
            w->deleteRSN(currentReason);
        currentReason = nullptr;
        rebuildAndSelect(field);
        return;
    }
    // The same rule as for queries: without an edit, just a move of level in validate mode is
    // worth a save, and the stored reason is copied to the working record first.
    if (!currentReason->changed) {
        if (stored && (stored->level == saveLevel || workMode != EDC_WORK_VALIDATE))
            return;
        Record *w = working();
        if (w && w->getRSN(unsigned(currentReason->field), true) != currentReason) {
            RSN_record *copy = copyReason(currentReason);
            w->addRSN(copy);
            currentReason = copy;
            emit ReasonApproved(copy);
        }
        currentReason->setText(qcNoBars(simple(reasonVal)));
        currentReason->modified = study ? study->getReasonTimestamp() : QString();
    }
    currentReason->level = toLevel();
    currentReason->changed = true;
    // The mirror image of slotSaveQc: the mark of a changed query is hidden so that only the
    // reason is sent, and it is restored whether or not the save succeeds.
    QC_record *query = isQcChanged() ? currentQuery : nullptr;
    if (query)
        query->changed = false;
    countQueryChanges = false;
    const bool ok = saveChange(true);
    countQueryChanges = true;
    if (query)
        query->changed = true;
    if (ok)
        rebuildAndSelect(field);
}

void ApproveForm::slotSave()
{
    QString message;
    if (!isValueChanged(message))
        return;
    // The number is needed after the save, when the page is rebuilt around this field and the
    // selection then moves on to the next one.
    const int field = rowField(fNode, 2);
    if (saveChange(false) && fNode) {
        rebuildAndSelect(field);
        slotNextBtn();
    }
}

void ApproveForm::slotRevert()
{
    if (!fNode || currentFieldIndex < 0 || currentFieldIndex >= fieldList.size())
        return;
    Field *field = fieldList.at(currentFieldIndex);
    const int problem = rowProblem();
    AskForm ask(this);
    if (dataPageMode)
        ask.setMesg(AppInfo::clientName() + tr(" - Revert"),
            tr("Reset data and metadata changes to this field:")
                + tr("<br><b>Field:</b> %1").arg(field->getDesc().toHtmlEscaped()),
            QStringLiteral(" "), true);
    else
        ask.setMesg(
            AppInfo::clientName() + tr(" - Revert"), tr("Reset metadata changes to this field?"), QString(), true);
    ask.setMinimumSize(ask.sizeHint());
    if (ask.exec() != 1)
        return;
    const int number = int(field->getNumber(true));
    // The data itself is to be reset too in this mode, which is left to the receiver of the
    // signal; the form changes nothing on its own.
    if (dataPageMode) {
        emit RevertField(number);
        return;
    }
    if (Record *w = working()) {
        // Taking the working versions away lets the stored ones show again. This covers the chosen
        // query and the reason of the field; edits to its other queries stay.
        w->deleteQC(w->getQC2(unsigned(number), problem));
        w->deleteRSN(w->getRSN(unsigned(number), true));
    }
    rebuildAndSelect(number);
}

// Offers to save before the form is left. A save that fails keeps it open, while the second button
// goes on without saving and leaves the marks in the working copy.
void ApproveForm::slotDone()
{
    QString message;
    if (isValueChanged(message)) {
        AskForm ask(this);
        if (dataPageMode) {
            ask.setMesg(windowTitle(), message, tr("Do you want save the changes now?"), true);
            ask.setButtonLabel(tr("Save Now"), tr("Save Later"));
        } else {
            ask.setMesg(windowTitle(), message, tr("Do you want save the changes?"), true);
            ask.setButtonLabel(tr("Save"), tr("Discard"));
        }
        if (ask.exec() == 1) {
            if (!saveChange(false))
                return;
        } else {
            saveBtn->setEnabled(false);
            revertBtn->setEnabled(false);
        }
    }
    // In data-page mode the form is a window of its own and closes; otherwise the owner is told
    // and decides what happens to it.
    if (dataPageMode)
        close();
    else
        emit DoneButtonClicked();
}

bool ApproveForm::event(QEvent *e)
{
    if (e->type() == DBEvent::EventType) {
        auto *reply = static_cast<DBEvent *>(e);
        // A reply to a request other than the latest one is consumed without effect, so a late
        // answer cannot end the wait of a newer save.
        if (reply->requestId != expectedId)
            return true;
        QString message;
        // A failure without a content type comes from the connection itself. Status 500 with the
        // text "Disk full" reads "Disk full (error code: 500)", while 404 shows nothing but still
        // ends the wait as a failed save.
        if (reply->contentType.isEmpty() && reply->status != 200) {
            // A write the connection refused says why in the user's words.
            message = reply->status == 404 ? QString()
                : reply->status == DB::pageWriteRefused
                ? reply->message
                : reply->message + QString::asprintf(" (error code: %d)", reply->status);
        } else if (reply->contentType == QLatin1String("vessaro/recordsaved")) {
            message = reply->status == 200 ? QString() : reply->message;
            // The lines are stored before RequestProcessed ends the wait, because saveChange reads
            // the saved stamps from them as soon as it goes on.
            if (reply->status == 200)
                savedLines = reply->bodyBytes();
        } else {
            return false;
        }
        emit RequestProcessed(reply->status);
        if (!message.isEmpty())
            emit RequestError(message);
        return true;
    }
    if (e->type() == QEvent::Show)
        fillPendingPage();
    if (e->type() == QEvent::WindowActivate) {
        if (dataPageMode && maskRefreshPending && study && plate && record) {
            maskRefreshPending = false;
            rebuildAndSelect(-1);
        }
        // The data view may have moved to another field while this window was in the background.
        // The chosen row here wins: it is selected again and then announced, since
        // slotSetCurrentField itself works with syncing off.
        if (fNode && rowField(fNode, 2) != cur_dat_field) {
            slotSetCurrentField(rowField(fNode, 2));
            syncFocusField();
        }
    }
    return QWidget::event(e);
}

void ApproveForm::slotRequestError(const QString &message)
{
    // An empty message opens no box, so a signal sent without a text passes unnoticed by the user.
    if (message.isEmpty())
        return;
    MesgForm box(this);
    box.setWindowTitle(AppInfo::clientName() + tr(" - Error"));
    box.setMesg(message, true);
    box.setIcon(QMessageBox::Critical);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}
