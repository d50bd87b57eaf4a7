/*
 * Collects a reply or an edit check's query for one data field and works out how a reply, a reason
 * or a changed value alters that field's query. The field is set first with setFieldWidget, after
 * which setEditProb picks one of the problem codes it offered. slotSave sends an edit check to
 * ecResolveQuery and a typed reply to resolveQuery, which also takes reasons and values.
 * resolveQuery checks permissions, pairs the opened record's query q0 with the working copy's q1
 * and lets the rule methods choose between apply, restore and reopen. Each result leaves through
 * the NewQuery signal.
 */
#include "qc/gui/ReplyQuery.h"

#include "app/core/AppInfo.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/Beep.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

// Both limits count QString characters: the first is for replies, the second for the field value
// shown and stored with a query.
constexpr int textLimit = 500;
constexpr int valueLimit = 150;

// The built-in slot of a query's problem: 1 Missing, 2 Illegal, 7 to 9 the
// page-level codes.
bool isMissingOrIllegal(const QC_record *q)
{
    const int code = q->getProblemCode();
    return code == 1 || code == 2;
}

// The label of a missing-value code in the study's own map.
QString missingLabel(const Study *study, const QString &code)
{
    // Without a study the label is empty, not the bare code.
    return study ? study->missingMap.getLabel(code) : QString();
}

// A "|" that still reaches a reply is stored as "?".
QString noBars(QString text)
{
    // eventFilter stops a typed bar, but pasted text does not pass that test, so "a|b" can still
    // arrive and becomes "a?b".
    return text.replace(QLatin1Char('|'), QLatin1Char('?'));
}

} // namespace

// What one call of the resolution rules works on, taken when it starts.
struct ReplyQuery::Resolution
{
    QString reply;
    QC_ResolveMethod method = QC_RESOLVE_NONE;
    int problem = 0;
    // The query as it stands in the opened record. The rules read it to learn the starting state
    // and leave it unmodified.
    QC_record *q0 = nullptr;
    // The query in the record's newer working copy, or a copy made from q0. This is the one that
    // gets changed and sent out.
    QC_record *q1 = nullptr;
    // One timestamp serves the whole call, so the reply and the modified or resolved stamp agree.
    QString now;
};

ReplyQuery::ReplyQuery(Study *s, QWidget *parent)
    : QDialog(parent)
    , study(s)
{
    setupUi(this);
    setModal(true);
    // Keeps the closing of this dialog from counting as the last window closed, which could end
    // the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(AppInfo::clientName() + tr(" - Reply to Query"));
    // Without this Qt would let Enter press one of the buttons while a reply is being written.
    okBtn->setAutoDefault(false);
    cancelBtn->setAutoDefault(false);
    okBtn->setEnabled(false);
    for (QTextEdit *shown : { queryVal, oldReplyTxt }) {
        QPalette p = shown->palette();
        // The window colour as background marks these two boxes as read-only.
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        shown->setPalette(p);
        shown->setReadOnly(true);
    }
    problemBox->setQcProbMap(study ? &study->qcProbMap : nullptr);
    problemBox->setEnabled(false);
    queryVal->clear();
    oldReplyTxt->clear();
    replyTxt->clear();
    replyTxt->setFocus();
    fieldDesc->clear();
    fieldVal->clear();
    fieldVal->setMaxLength(valueLimit);
    oldReplyTxt->hide();
    oldReplyLbl->hide();
    connect(okBtn, &QPushButton::clicked, this, &ReplyQuery::slotSave);
    connect(cancelBtn, &QPushButton::clicked, this, &ReplyQuery::slotCancel);
    connect(replyTxt, &QTextEdit::textChanged, this, &ReplyQuery::slotEnableSave);
    // Both editors share the context menu and the event filter, which keeps bars out of the value
    // as well as the reply.
    for (QWidget *editor : { static_cast<QWidget *>(fieldVal), static_cast<QWidget *>(replyTxt) }) {
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, &ReplyQuery::slotCustomContextMenuRequested);
        editor->installEventFilter(this);
    }
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(replyTxt);
}

void ReplyQuery::setFieldWidget(FieldWidget *widget, Record *r)
{
    fieldWidget = widget;
    editProblem = 0;
    offeredCodes.clear();
    if (r && widget && r->count() > 0)
        setField(widget->getField(), r);
}

void ReplyQuery::setField(Field *f, Record *r)
{
    field = f;
    record = r;
    replyTxt->clear();
    replyTxt->setFocus();
    editProblem = 0;
    offeredCodes.clear();
    if (!fieldWidget || !field || !record || record->count() == 0)
        return;
    bool missing = false;
    // When the flag comes back true, the text is a missing-value code, and its label is what the
    // user should see.
    QString value = fieldWidget->decodeNewValue(missing);
    if (missing)
        value = missingLabel(study, value);
    fieldDesc->setText(field->getDesc());
    fieldVal->setText(value);
    const QList<int> held = record->qcMap.getProbList(int(field->getNumber(true)));
    // An edit check creates a query, so it is offered the codes the field does not have yet; a
    // reply needs an existing query and is offered the codes held. With codes 1 and 2 held, a
    // reply is offered those two and an edit check the rest.
    if (study)
        offeredCodes = ecMode ? study->qcProbMap.exceptCodeList(held) : study->qcProbMap.sortCodeList(held);
    else if (!ecMode)
        offeredCodes = held;
    problemBox->setShowProbList(offeredCodes);
}

// Loads the existing query with this problem into the dialog. Call it after setFieldWidget, which
// fills offeredCodes; a code outside that list returns false and leaves the shown texts alone.
bool ReplyQuery::setEditProb(int problem)
{
    editProblem = problem;
    if (!offeredCodes.contains(problem))
        return false;
    if (field && record && record->count() > 0) {
        const unsigned int number = field->getNumber(true);
        const QC_record *q0 = record->getQC2(number, problem);
        const QString oldReply = q0 ? q0->getQcReply(true) : QString();
        if (!oldReply.isEmpty()) {
            const QString stamp
                = study ? study->toLocalString(q0->getQcReplyUser(), VXdateTime::DT_UserStamp) : q0->getQcReplyUser();
            oldReplyTxt->setPlainText(stamp + QLatin1Char('\n') + oldReply);
            oldReplyTxt->show();
            oldReplyLbl->show();
        } else {
            oldReplyTxt->clear();
            oldReplyTxt->hide();
            oldReplyLbl->hide();
        }
        const Record *newer = record->getNewRecPtr();
        const QC_record *q1 = newer ? newer->getQC2(number, problem) : nullptr;
        // A reply already in the working copy is put back for editing, while the opened record's
        // reply appears only in the read-only box above.
        replyTxt->setPlainText(q1 ? q1->getQcReply(true) : QString());
        // The working copy wins over the opened record, so the newest value and query text are
        // shown.
        if (const QC_record *q = q1 ? q1 : q0) {
            fieldVal->setText(q->value);
            problemBox->setProbCode(q->problem);
            queryVal->setPlainText(q->query);
        }
        // The old reply box was just shown or hidden, so the dialog takes on its new preferred
        // size.
        resize(sizeHint());
    }
    problemBox->setProbCode(problem);
    problemBox->setEnabled(false);
    return true;
}

int ReplyQuery::getEditProb()
{
    // An empty problem box has no current code, which is reported as 0.
    return problemBox->count() == 0 ? 0 : problemBox->getProbCode();
}

void ReplyQuery::setEcOptions(int problem, const QString &query, int use, int type, const QString &note)
{
    ecMode = true;
    ecProblem = problem;
    ecQuery = query;
    ecUse = use;
    ecType = type;
    ecNote = note;
    problemBox->setProbCode(problem);
    queryVal->setPlainText(query);
    replyTxt->clear();
}

// Despite the name no window opens: the query is saved at once with whatever the reply box holds.
bool ReplyQuery::showEcDialog()
{
    slotSave();
    return true;
}

int ReplyQuery::exec()
{
    int answer = 0;
    // An answer waiting in ModalSeam replaces the event loop. The same save and cancel slots still
    // run, so the outcome matches a click on the button.
    if (ModalSeam::takeNextAnswer(QStringLiteral("ReplyQuery"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("ReplyQuery"), windowTitle(), queryVal->toPlainText());
        if (answer == QDialog::Accepted)
            slotSave();
        else
            slotCancel();
        return result();
    }
    return QDialog::exec();
}

// The dialog is accepted whatever the rules decide, so an accepted result does not prove that
// NewQuery was sent. Simplifying the reply turns its line breaks into single spaces.
void ReplyQuery::slotSave()
{
    if (ecMode)
        ecResolveQuery();
    else
        resolveQuery(replyTxt->toPlainText().simplified(), QC_RESOLVE_REPLY, editProblem);
    accept();
}

void ReplyQuery::slotCancel()
{
    reject();
}

void ReplyQuery::slotEnableSave()
{
    // A reply of blanks counts as empty. An edit check may be saved without a reply, which leaves
    // its query outstanding.
    okBtn->setEnabled(ecMode || !replyTxt->toPlainText().simplified().isEmpty());
}

void ReplyQuery::slotCustomContextMenuRequested()
{
    editMenu->menu()->popup(QCursor::pos());
}

// Cuts an overlong reply to the limit and puts the cursor back: with 520 characters and the cursor
// at 510, both end at 500.
void ReplyQuery::slotCheckReplyLen()
{
    const QString text = replyTxt->toPlainText();
    if (text.size() <= textLimit)
        return;
    const int position = std::min(replyTxt->textCursor().position(), textLimit);
    {
        // Replacing the text emits textChanged, which is held back here so that the correction
        // does not set off its own handlers.
        const QSignalBlocker block(replyTxt);
        replyTxt->setPlainText(text.left(textLimit));
    }
    // setPlainText moves the cursor to the start, so the saved position is set again.
    QTextCursor cursor = replyTxt->textCursor();
    cursor.setPosition(position);
    replyTxt->setTextCursor(cursor);
    systemBeep();
}

bool ReplyQuery::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fieldVal || watched == replyTxt) {
        if (event->type() == QEvent::FocusIn) {
            // The shared edit menu works on whichever editor was focused last.
            editMenu->attachWidget(static_cast<QWidget *>(watched));
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            if (text.contains(QLatin1Char('|'))) {
                systemBeep();
                return true;
            }
            // Shift only chooses the character; any other modifier makes a
            // shortcut, which may pass.
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            // Space to tilde are the characters that would lengthen the text. Backspace (8) and
            // Delete (127) lie outside, so a full reply can still be shortened.
            const bool printable = text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() <= 126;
            if (plain && printable && replyTxt->toPlainText().size() >= textLimit) {
                systemBeep();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Builds a new query from the edit check's options and the field's current value. The object is
// not deleted here; it goes out with NewQuery.
void ReplyQuery::ecResolveQuery()
{
    if (!field || !record || record->count() == 0)
        return;
    const QString now = study ? study->getQueryTimestamp() : QString();
    const QString typed = noBars(replyTxt->toPlainText().simplified());
    auto *q = new QC_record(field->getNumber(true));
    q->setKeys((unsigned long long)record->getPatientID(), record->getPlateNumber(), record->getVisitNumber());
    q->problem = ecProblem;
    q->usage = ecUse;
    q->type = ecType;
    q->setQuery(ecQuery);
    q->setNote(ecNote);
    q->name = field->getDesc();
    q->setValue(fieldVal->text().left(valueLimit));
    q->created = now;
    q->modified = now;
    // Status 1 is an outstanding query. A typed reply turns it into 0, replied, and marks it as
    // answered within the edit check, which checkWorking looks for later.
    q->status = 1;
    q->resolveMethod = QC_RESOLVE_NONE;
    if (!typed.isEmpty()) {
        q->status = 0;
        q->setQcReply(typed.left(textLimit), now);
        q->resolveMethod = QC_RESOLVE_EDITCHECK;
    }
    q->changed = true;
    emit NewQuery(q);
}

// Copies a query by writing it as a record string and reading that back, so it needs a current
// record and carries only what the string holds. The caller receives a new object.
QC_record *ReplyQuery::copyOf(const QC_record *q) const
{
    return new QC_record(q->getRecordString(record, study ? int(study->getNumber()) : 0, 0));
}

// Decides what a reply, a reason or a changed value does to the query with this problem. It
// returns silently when the rules or the user's rights allow no change, so callers learn of a
// result only through NewQuery.
void ReplyQuery::resolveQuery(const QString &reply, QC_ResolveMethod method, int problem)
{
    if (!field || !record || record->count() == 0 || !study)
        return;
    const EdcUserPerm *perm = study->getUserPerm();
    if (!perm || perm->isRecReadonly(record, workMode, signLevel))
        return;
    Resolution r;
    r.reply = reply;
    r.method = method;
    r.problem = problem;
    r.now = study->getQueryTimestamp();
    const unsigned int number = field->getNumber(true);
    const Record *newer = record->getNewRecPtr();
    r.q0 = record->getQC2(number, problem);
    r.q1 = newer ? newer->getQC2(number, problem) : nullptr;

    const unsigned long long pid = (unsigned long long)record->getPatientID();
    const unsigned int visit = record->getVisitNumber();
    const unsigned int plate = record->getPlateNumber();
    // Without a query in the opened record there is no record level to hold against the user, so 0
    // is passed.
    const int recordLevel = r.q0 ? record->getLevel() : 0;
    // In edit mode the record's own level counts; in other modes it is the level being signed.
    const int workLevel = workMode == EDC_WORK_EDIT ? record->getLevel() : signLevel;
    const bool mayReply = perm->replyQc(pid, visit, plate, recordLevel, workLevel);
    const bool mayModify = perm->modifyQc(pid, visit, plate, recordLevel, workLevel)
        || perm->ecModifyQc(pid, visit, plate, recordLevel, workLevel);
    const bool mayCreate
        = perm->createQc(pid, visit, plate, workLevel) || perm->ecCreateQc(pid, visit, plate, workLevel);
    // An answered (or resolved) correction of a missing or illegal value.
    auto answeredCorrection = [](const QC_record *q) {
        return q && q->isResolved(true) && q->type != 1 && q->usage != 2 && isMissingOrIllegal(q);
    };

    switch (method) {
    case QC_RESOLVE_REPLY:
        if (!mayReply)
            return;
        route(r, answeredCorrection(r.q0));
        return;
    case QC_RESOLVE_REASON: {
        // A reason on an existing query needs the right to reply or modify, but where none exists
        // yet the right to create one.
        if (!(r.q0 ? mayReply || mayModify : mayCreate))
            return;
        const bool answered = answeredCorrection(r.q0);
        // The working copy decides when there is one: a query resolved in the opened record but
        // reopened in the copy can still take a reason.
        if (r.q1) {
            if (r.q1->status == 7 || r.q1->isResolved(true))
                return;
        } else if (r.q0 && (r.q0->status == 7 || r.q0->isResolved(true))) {
            return;
        }
        route(r, answered);
        return;
    }
    // A value or a missing code goes on to the comparison with the field's contents below.
    case QC_RESOLVE_VALUE:
    case QC_RESOLVE_MISSING:
        break;
    default:
        if (!(r.q0 ? mayReply || mayModify : mayCreate))
            return;
        route(r, false);
        return;
    }

    if (method == QC_RESOLVE_VALUE) {
        const QC_record *q = r.q1 ? r.q1 : r.q0;
        // Without a legal range the new value cannot be tested, so an illegal-value query is left
        // as it is.
        if (field->decodeLegalRange().isEmpty() && q && q->getProblemCode() == 2)
            return;
    }
    if (!fieldWidget)
        return;
    // A legal value leaves a query alone that is already deleted or resolved; an illegal one goes
    // on and may reopen it.
    if (r.q1 && EDC::isLegalValue(fieldWidget, fieldWidget->fieldValueToSave())
        && (r.q1->status == 7 || r.q1->isResolved(true)))
        return;
    if (!mayModify)
        return;
    // The copy is sent out before its new status is known, and the same object is normally sent
    // again by apply, restore or reopen below. Receivers must therefore accept the same pointer
    // twice.
    if (r.q0 && !r.q1) {
        r.q1 = copyOf(r.q0);
        r.q1->resolveMethod = method;
        emit NewQuery(r.q1);
    }
    if (!r.q1) {
        checkWorking(r);
        return;
    }
    QC_record *q1 = r.q1;
    // Only missing and illegal corrections follow the value. A replied query (status 0) also stops
    // here, so the reply is not lost to a later edit.
    if (q1->status == 7 || q1->status == 0 || q1->type == 1 || q1->usage == 2 || !isMissingOrIllegal(q1))
        return;
    // The first method recorded is kept at this point; the method that finishes the work may still
    // replace it.
    if (q1->resolveMethod == QC_RESOLVE_NONE)
        q1->resolveMethod = method;

    bool missing = false;
    QString oldValue = fieldWidget->decodeOldValue(missing);
    if (missing)
        oldValue = missingLabel(study, oldValue);
    bool newMissing = false;
    QString newValue = fieldWidget->decodeNewValue(newMissing);
    if (newMissing)
        newValue = missingLabel(study, newValue);
    const bool empty = fieldWidget->isNullValue();
    // Compares the displayed texts, labels included. If 120 became 140 and is typed back as 120,
    // the query returns to its opened state.
    const bool backAsOpened = oldValue == newValue;

    if (q1->getProblemCode() == 2) {
        if (r.q0 && r.q0->getProblemCode() == 2 && backAsOpened)
            restore(r);
        else if (newMissing || empty) {
            // On an illegal-value query, an essential field reopens for both a blank and a missing
            // code. A required field reopens for a blank but accepts a missing code, and an
            // optional field accepts both.
            if (field->isEssential() || (field->isRequired() && empty && !newMissing))
                reopen(r);
            else
                apply(r);
        } else if (!EDC::isLegalValue(fieldWidget, QString()))
            reopen(r);
        else
            apply(r);
        return;
    }
    // On a missing-value query, a missing code or a legal value settles it, while a blank or an
    // illegal value opens it again.
    if (r.q0 && r.q0->getProblemCode() == 1 && backAsOpened)
        restore(r);
    else if (newMissing)
        apply(r);
    else if (!empty && EDC::isLegalValue(fieldWidget, QString()))
        apply(r);
    else
        reopen(r);
}

// An answered correction skips the checks and is applied directly. Otherwise the opened record's
// query is checked if there is one, and the working copy's if not.
void ReplyQuery::route(Resolution &r, bool answered)
{
    if (answered)
        apply(r);
    else if (r.q0)
        checkOpened(r);
    else
        checkWorking(r);
}

// Puts the opened status and time stamps back and clears the changed mark, as the value is the
// same as before. Both q0 and q1 must be set.
void ReplyQuery::restore(Resolution &r)
{
    QC_record *q1 = r.q1;
    q1->status = r.q0->status;
    q1->created = r.q0->created;
    q1->modified = r.q0->modified;
    q1->resolved = r.q0->resolved;
    q1->changed = false;
    q1->revised = false;
    q1->setValue(fieldVal->text());
    q1->resolveMethod = r.method;
    emit NewQuery(q1);
}

// Makes the query outstanding again and drops its resolved stamp. It needs q1, but q0 may be null.
void ReplyQuery::reopen(Resolution &r)
{
    QC_record *q1 = r.q1;
    q1->status = 1;
    q1->setValue(fieldVal->text());
    q1->resolveMethod = r.method;
    q1->resolved.clear();
    q1->changed = true;
    q1->revised = false;
    emit NewQuery(q1);
}

// Handles a query that exists only in the working copy. It is looked up again by problem code, and
// without one there is nothing to answer.
void ReplyQuery::checkWorking(Resolution &r)
{
    const Record *newer = record->getNewRecPtr();
    r.q1 = newer ? newer->getQC2(field->getNumber(true), r.problem) : nullptr;
    QC_record *q1 = r.q1;
    if (!q1)
        return;
    if (q1->resolveMethod == QC_RESOLVE_EDITCHECK) {
        if (r.method == QC_RESOLVE_REPLY) {
            // A reply to a query an edit check added with a reply of its own.
            q1->status = 0;
            q1->modified = r.now;
            q1->setQcReply(noBars(r.reply), r.now);
            q1->resolved.clear();
            q1->changed = true;
            q1->revised = false;
            emit NewQuery(q1);
            return;
        }
        // An edit check's own answer gives way to a reason or value only on a missing or illegal
        // correction; other queries keep it.
        if (q1->type == 1 || q1->usage == 2 || !isMissingOrIllegal(q1))
            return;
    }
    policy(r);
}

// Filters by the opened query's type and problem before anything is applied. Falling out of a
// branch without a call means that the method has no effect on that kind of query.
void ReplyQuery::checkOpened(Resolution &r)
{
    const QC_record *q0 = r.q0;
    const QC_ResolveMethod m = r.method;
    if (m == QC_RESOLVE_REPLY) {
        // A resolved query takes no further reply, unless the working copy has opened it again.
        if (q0->isResolved(false) && !(r.q1 && !r.q1->isResolved(false)))
            return;
    } else if (q0->isResolved(true)) {
        return;
    }
    if (m != QC_RESOLVE_REPLY && q0->usage == 2)
        return;
    const bool replyOrReason = m == QC_RESOLVE_REPLY || m == QC_RESOLVE_REASON;
    if (q0->type == 2) {
        const int code = q0->getProblemCode();
        // Page-level codes are not settled from a single field.
        if (code >= 7)
            return;
        if (code == 2) {
            // An illegal value is not settled by a missing code on this path, whereas a missing
            // value accepts each method.
            if (replyOrReason || m == QC_RESOLVE_VALUE)
                apply(r);
            return;
        }
        if (code == 1) {
            apply(r);
            return;
        }
        // A study-defined code without automatic resolving does not react to a reason; a reply
        // still goes through below.
        if (study->qcProbMap.isUserCode(q0->problem) && !study->qcProbMap.isAutoResolve(q0->problem)
            && m == QC_RESOLVE_REASON)
            return;
        if (replyOrReason)
            apply(r);
        return;
    }
    if (q0->type == 1) {
        // Queries of type 1 respond to words alone, so a changed value leaves them open.
        if (replyOrReason)
            policy(r);
        return;
    }
    policy(r);
}

// Holds back a reason on a study-defined code that is not resolved automatically, judged by the
// working copy's code. Everything else is applied.
void ReplyQuery::policy(Resolution &r)
{
    if (r.q1 && r.method == QC_RESOLVE_REASON && study->qcProbMap.isUserCode(r.q1->problem)
        && !study->qcProbMap.isAutoResolve(r.q1->problem))
        return;
    apply(r);
}

// Writes the outcome into the working query and sends it out. The opened record's query is copied
// when no working one exists, so q0 stays unmodified; with neither, nothing happens.
void ReplyQuery::apply(Resolution &r)
{
    if (!r.q1) {
        const Record *newer = record->getNewRecPtr();
        r.q1 = newer ? newer->getQC2(field->getNumber(true), r.problem) : nullptr;
    }
    // A pending reply may be replaced only by another reply, so a later value or reason cannot
    // overwrite it.
    if (r.q1 && r.q1->status == 0 && r.method != QC_RESOLVE_REPLY)
        return;
    if (!r.q1) {
        if (!r.q0)
            return;
        r.q1 = copyOf(r.q0);
    }
    QC_record *q1 = r.q1;
    const QString reply = noBars(r.reply);
    switch (r.method) {
    case QC_RESOLVE_REPLY:
        q1->status = 0;
        q1->modified = r.now;
        q1->setQcReply(reply, r.now);
        q1->resolved.clear();
        break;
    case QC_RESOLVE_REASON:
        // Runs while q1 still has its earlier status and stamps, so it has to stay ahead of the
        // assignments below.
        q1->backupAutoResolveByRsn();
        q1->status = 0;
        q1->modified = r.now;
        q1->resolved.clear();
        break;
    case QC_RESOLVE_VALUE:
        // Status 3 records that a missing code settled the query, and 5 that a real value did;
        // openFirstQuery counts both as resolved.
        q1->status = fieldWidget && !fieldWidget->getMissingValue().isEmpty() ? 3 : 5;
        q1->resolved = r.now;
        break;
    case QC_RESOLVE_MISSING:
        q1->status = 3;
        q1->resolved = r.now;
        break;
    default:
        break;
    }
    // These marks apply to every method, including the default case, which leaves the status alone
    // but still sends the query as changed.
    q1->setValue(fieldVal->text());
    q1->revised = false;
    q1->changed = true;
    q1->resolveMethod = r.method;
    emit NewQuery(q1);
}
