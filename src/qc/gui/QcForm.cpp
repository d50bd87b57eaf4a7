/*
 * Edits, adds or deletes one query on a page field and hands the result out as a QC_record through
 * NewQuery. The caller runs setFieldWidget, then setEditProb, which fills the editors from the
 * codes gathered before; setEcOptions may then overwrite them for an edit check. slotOk collects
 * the editors into a record and buildQuery sets its stamps and flags by comparing it with the
 * stored query. The status menu uses two codes of its own, 101 for new and 102 for revised, which
 * getStatus turns into stored status 1 while currentCodeMap keeps them apart.
 */
#include "qc/gui/QcForm.h"

#include "app/core/AppInfo.h"
#include "editcheck/EcHandler.h"
#include "editcheck/gui/LutForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "qc/QcPageKeys.h"
#include "qc/gui/QcProbBox.h"
#include "qc/gui/QcStatusMenu.h"
#include "util/Beep.h"
#include "widgets/AskForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QWheelEvent>

namespace {

constexpr int textLimit = 500;
constexpr int valueLimit = 150;

// The three stored statuses treated as open here; the menu codes 101 and 102 are not among them.
bool isOutstandingStatus(int status)
{
    return status == 1 || status == 2 || status == 6;
}

// Leading digits of an option's text; none reads as 0.
int optionNumber(const char *value)
{
    // "7 delete" reads as 7 and "-2x" as -2. A null pointer, a lone sign or a text that starts
    // with a letter reads as 0.
    const QString text = QString::fromUtf8(value ? value : "").trimmed();
    int end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    while (end < text.size() && text[end].isDigit())
        ++end;
    return text.left(end).toInt();
}

} // namespace

QcForm::QcForm(Study *s, QWidget *parent)
    : QDialog(parent)
    , study(s)
{
    setupUi(this);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Has to run before setQueryStatus below, which ticks an entry of statusActions; with the list
    // still empty nothing would be ticked.
    createQueryMenu();
    lutForm = new LutForm(this);
    lutForm->setStudy(s);
    problemBox->setQcProbMap(s ? &s->qcProbMap : nullptr);
    typeBox->addItems({ tr("Clarification"), tr("Correction") });
    useBox->addItems({ tr("External"), tr("Internal") });
    setQueryStatus(101, nullptr);
    typeBox->setCurrentIndex(0);
    useBox->setCurrentIndex(0);
    okBtn->setEnabled(true);

    statusBtn->setText(QString());
    statusBtn->setIconSize(QSize(18, 18));
    statusBtn->setIcon(qcStatusButtonIcon());

    // The other captions get the width of the value caption as their minimum, so that the editors
    // beside them line up.
    const int labelWidth = valueLbl->sizeHint().width();
    for (QLabel *l : { variableLbl, problemLbl, statusLbl, queryLbl, noteLbl, resolvedLbl })
        l->setMinimumWidth(labelWidth);
    keyLbl->setAlignment(Qt::AlignCenter);

    connect(statusBtn, &QToolButton::clicked, this, &QcForm::slotStatusBtn);
    connect(okBtn, &QPushButton::clicked, this, &QcForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &QcForm::slotCancel);
    connect(queryBtn, &QToolButton::clicked, this, &QcForm::slotQuery);
    connect(noteBtn, &QToolButton::clicked, this, &QcForm::slotNote);

    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(queryVal);
    for (QWidget *editor :
        { static_cast<QWidget *>(valueVal), static_cast<QWidget *>(queryVal), static_cast<QWidget *>(noteVal) }) {
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, &QcForm::slotCustomContextMenuRequested);
    }
    connect(queryVal, &QTextEdit::textChanged, this, &QcForm::slotCheckQueryLen);
    connect(noteVal, &QTextEdit::textChanged, this, &QcForm::slotCheckNoteLen);
    // The filter sees the keys before the editors do, which lets it refuse a character or take
    // over Return.
    queryVal->installEventFilter(this);
    noteVal->installEventFilter(this);
    valueVal->setMaxLength(valueLimit);
    defaultTypeIndex = 0;
    defaultUseIndex = 0;
}

void QcForm::createQueryMenu()
{
    statusMenu = new QMenu(this);
    // The position in statusActions equals the index in QC_StatusCode_MAP, and setQueryStatus and
    // slotStatusChanged rely on that. The action's data carries the code itself.
    for (int i = 0; i < QC_StatusCount; ++i) {
        QAction *a = statusMenu->addAction(qcStatusMenuLabel(i));
        a->setCheckable(true);
        a->setData(QC_StatusCode_MAP[i]);
        statusActions.append(a);
        if (i == 1)
            statusMenu->addSeparator();
    }
    // Entry 2 starts disabled. setEnableRevisedAndNew and slotStatusBtn touch only entries 0 and
    // 1, and setEnableResolve only codes 3 to 5.
    statusActions[2]->setEnabled(false);
    connect(statusMenu, &QMenu::triggered, this, &QcForm::slotStatusChanged);
}

void QcForm::setSqlDB(VXsqlite *db)
{
    sqlDB = db;
    lutForm->setSqlDB(db);
}

void QcForm::setWorkModeLevel(EDC_Work m, int l)
{
    workMode = m;
    level = l;
}

// These defaults are read by setEditProb when it fills an empty query, so they have to be set
// before that call. A value other than internal or correction selects the first entry of its box.
void QcForm::setNewQcPreference(QC_UseCode use, QC_TypeCode type)
{
    defaultUseIndex = use == QC_USE_INTERNAL ? 1 : 0;
    defaultTypeIndex = type == QC_TYPE_CORRECTION ? 1 : 0;
}

// The guard for page access: the widget, its field and a record with content all have to be there.
// Without them setFieldWidget stops after its resets and setEditProb leaves the editors as they
// are.
bool QcForm::hasPage() const
{
    return fieldWidget && field && record && record->count() > 0;
}

// In edit mode a page is written back at its own level; in the other modes, or without a record,
// the level given to setWorkModeLevel counts.
int QcForm::writeLevel() const
{
    return workMode == EDC_WORK_EDIT && record ? record->getLevel() : level;
}

// A page that is not final, or no page at all, may be changed without asking for permissions. A
// final page needs one of the two modify rights, and without a permission object the answer is no.
bool QcForm::mayChangePage() const
{
    if (!record || !record->isFinal())
        return true;
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!perm)
        return false;
    const auto pid = static_cast<unsigned long long>(record->getPatientID());
    const unsigned int visit = record->getVisitNumber();
    const unsigned int plate = record->getPlateNumber();
    const int recLevel = record->getLevel();
    return perm->modifyData(pid, visit, plate, recLevel, writeLevel())
        || perm->ecModifyData(pid, visit, plate, recLevel, writeLevel());
}

// Clears what the previous field left behind before it looks at the new one, so a form used again
// does not carry over a reply or a code. The widget and record are kept as bare pointers and have
// to stay alive until the dialog is done.
void QcForm::setFieldWidget(FieldWidget *widget, Record *r, QcMode m)
{
    fieldWidget = widget;
    field = widget ? widget->getField() : nullptr;
    record = r;
    mode = m;
    confirmDelete = true;
    origStatus = 0;
    fieldValueText.clear();
    replyText.clear();
    replyFromEc = false;
    editProb = 0;
    probCodes.clear();
    if (!hasPage())
        return;

    const int number = int(field->getNumber(true));
    // The working copy's queries stand before the stored ones; one pending
    // deletion frees its code.
    for (const QC_record *q : record->qcMap.getQcList(number, true)) {
        // Codes of queries pending deletion are left out, so that code can be given to a new query
        // on the same field.
        if (!q->isDeleted())
            probCodes.append(q->problem);
    }
    if (study) {
        QcProbMap &map = study->qcProbMap;
        // When adding, probCodes changes its meaning from codes in use to codes still free. With
        // queries 1 and 6 on the field, the box gets the full list to show but a list without 1
        // and 6 to enable. In the other modes only the codes in use are shown.
        if (mode == QC_MODE_ADD) {
            probCodes = map.exceptCodeList(probCodes);
            problemBox->setShowProbList(map.getSortedCodeList(false));
            problemBox->setEnableProbList(probCodes);
        } else {
            probCodes = map.sortCodeList(probCodes);
            problemBox->setShowProbList(probCodes);
        }
    } else {
        problemBox->setShowProbList(mode == QC_MODE_ADD ? QList<int>() : probCodes);
        if (mode == QC_MODE_ADD)
            probCodes.clear();
    }
    problemBox->setKey(
        static_cast<unsigned long long>(record->getPatientID()), record->getVisitNumber(), record->getPlateNumber());

    const QcPageKeys keys = qcPageKeys(study, record, tr("(none)"));
    keyLbl->setText(tr("<b>Site:</b> %1").arg(keys.site) + tr(", <b>Patient:</b> %1").arg(keys.patient)
        + tr(", <b>Assessment:</b> %1").arg(keys.visitLabel) + tr(", <b>Page:</b> %1").arg(keys.pageLabel));
    variableVal->setText(field->getDesc());

    bool missing = false;
    // A missing value is replaced by its label from the study's map, or by an empty text without a
    // study. The text is kept for setEditProb and for changeStatus, which puts it back when the
    // query becomes new.
    fieldValueText = fieldWidget->decodeNewValue(missing);
    if (missing)
        fieldValueText = study ? study->missingMap.getLabel(fieldValueText) : QString();
}

// Selects the query to work on and fills the editors, using probCodes and mode from
// setFieldWidget. It returns false before touching the editors when the code does not fit the
// mode: outside adding it has to be in use, and when adding it has to be free. Without a page only
// adding with code 0 succeeds.
bool QcForm::setEditProb(int code)
{
    confirmDelete = true;
    origStatus = 0;
    replyFromEc = false;
    editProb = code;
    const bool page = hasPage();

    if (mode != QC_MODE_ADD) {
        // Code 0 stands for no particular query, and the first one in sorted order is taken.
        if (code == 0 && !probCodes.isEmpty())
            code = editProb = probCodes.first();
        if (!probCodes.contains(code))
            return false;
    } else if (code >= 21 && code <= 23) {
        // Codes 21 to 23 are accepted only for a new record, and only when neither the stored
        // record nor its working copy has a query with that code on field 6.
        if (record && record->count() > 0) {
            if (!record->isNew)
                return false;
            const Record *newer = record->getNewRecPtr();
            if (record->getQC2(6, code) || (newer && newer->getQC2(6, code)))
                return false;
        }
        // These codes may be absent from the free list built earlier, so the code is added to make
        // it selectable.
        if (!probCodes.contains(code))
            probCodes.append(code);
        problemBox->setShowProbList(probCodes);
    } else if (code >= 1 && !probCodes.contains(code)) {
        return false;
    }

    if (page) {
        const unsigned int number = field->getNumber(true);
        const Record *newer = record->getNewRecPtr();
        // The working copy's query wins over the stored one, so that changes made but not yet
        // stored are what the user sees.
        QC_record *q = newer ? newer->getQC2(number, editProb) : nullptr;
        if (!q)
            q = record->getQC2(number, editProb);
        // A deleted query's old value is not shown again; the field's present value takes its
        // place.
        valueVal->setText(q && q->status != 7 ? q->value : fieldValueText);
        const int recLevel = record->getLevel();
        if (q && mode != QC_MODE_ADD) {
            // Kept so that getStatus can give back the exact stored status when the menu shows the
            // general entry with code 1.
            origStatus = q->status;
            problemBox->setProbCode(editProb);
            setQueryStatus(q);
            // Stored types are 1 and 2 and the box counts from 0, so type 2 selects index 1;
            // another value falls back to index 0. slotOk adds the 1 again.
            typeBox->setCurrentIndex(q->type == 1 || q->type == 2 ? q->type - 1 : 0);
            const int use = useBox->findText(q->getUse(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            useBox->setCurrentIndex(use < 0 ? 0 : use);
            replyText = q->getQcReply(false);
            queryVal->setPlainText(q->query);
            noteVal->setPlainText(q->note);
            const auto local = [this](const QString &stamp) {
                return study ? study->toLocalString(stamp, VXdateTime::DT_UserStamp) : stamp;
            };
            createdVal->setText(local(q->created));
            modifiedVal->setText(local(q->modified));
            resolvedVal->setText(local(q->resolved));
        } else {
            const bool allowed = mayChangePage();
            origStatus = 1;
            const bool inError = fieldWidget->value_illegal || fieldWidget->ec_illegal;
            // Proposes a problem from the state of the field: 1 for a blank field, 2 for a value
            // that is illegal, otherwise 6, or the first entry when the study has its own codes.
            // Each proposal needs its code to be free, so a blank field that already has query 1
            // falls through to 6.
            if (fieldWidget->isNullValue() && probCodes.contains(1)) {
                problemBox->setProbCode(1);
            } else if (!fieldWidget->isNullValue() && probCodes.contains(2)
                && (inError || !EDC::isLegalValue(fieldWidget, QString()))) {
                problemBox->setProbCode(2);
            } else if (probCodes.contains(6)) {
                if (study && study->qcProbMap.hasUserCode())
                    problemBox->setCurrentIndex(0);
                else
                    problemBox->setProbCode(6);
            } else if (problemBox->count() > 0) {
                problemBox->setCurrentIndex(0);
            }
            // A code the caller asked for overrides the proposal and so has to be set after it.
            if (editProb > 0)
                problemBox->setProbCode(editProb);
            // Without the right to change a final page, an added query starts with status 0 and
            // not as a new one.
            setQueryStatus(mode == QC_MODE_ADD && !allowed ? 0 : 101, nullptr);
            setEnableRevisedAndNew(true);
            typeBox->setCurrentIndex(defaultTypeIndex);
            useBox->setCurrentIndex(defaultUseIndex);
            queryVal->clear();
            noteVal->clear();
            createdVal->clear();
            modifiedVal->clear();
            resolvedVal->clear();
        }
        const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        // The right to resolve is asked for two levels. Adding at level 3 on a page of level 2
        // passes 3 and 2 in edit mode, and 3 and 3 otherwise.
        const int first = mode == QC_MODE_ADD ? level : recLevel;
        const int second = workMode == EDC_WORK_EDIT ? recLevel : level;
        setEnableResolve(perm
            && perm->approveQc(static_cast<unsigned long long>(record->getPatientID()), record->getVisitNumber(),
                record->getPlateNumber(), first, second));
    }
    // Has to follow setQueryStatus, which enables the problem box in every mode but delete; the
    // code of an existing query is not to be changed here.
    problemBox->setEnabled(mode == QC_MODE_ADD);
    return page || (mode == QC_MODE_ADD && code == 0);
}

int QcForm::getEditProb()
{
    return problemBox->count() == 0 ? 0 : problemBox->getProbCode();
}

// ---- status menu ----

void QcForm::setQueryStatus(int code, QC_record *query)
{
    // A code that is not in the map selects entry 0, so one entry is always the chosen one.
    int index = 0;
    for (int i = 0; i < QC_StatusCount; ++i) {
        if (QC_StatusCode_MAP[i] == code) {
            index = i;
            break;
        }
    }
    for (int i = 0; i < statusActions.size(); ++i)
        statusActions[i]->setChecked(i == index);

    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    // A user with the detail right also sees the stored status in brackets when it differs from
    // the display label, as in "Open (Pending)".
    if (query && index >= 2 && perm && perm->hasQcDetailPerm()) {
        QString label = query->getStatusDisplayLabel();
        const QString stored = query->getStatus();
        if (label != stored)
            label += QStringLiteral(" (") + stored + QLatin1Char(')');
        statusBox->setText(label);
    } else {
        statusBox->setText(qcStatusMenuLabel(index));
    }

    switch (mode) {
    case QC_MODE_ADD:
        setWindowTitle(AppInfo::clientName() + tr(" - Add Query"));
        break;
    case QC_MODE_EDIT:
        setWindowTitle(AppInfo::clientName() + tr(" - Edit Query"));
        break;
    case QC_MODE_DELETE:
        setWindowTitle(AppInfo::clientName() + tr(" - Delete Query"));
        statusBox->setText(tr("Pending delete"));
        break;
    case QC_MODE_RESOLVE:
        break;
    }
    // Deleting leaves nothing to edit, so the editors are locked. Other modes enable them again,
    // which undoes the lock when the form is reused.
    const bool on = mode != QC_MODE_DELETE;
    for (QWidget *w :
        std::initializer_list<QWidget *> { problemBox, useBox, statusBtn, typeBox, queryVal, noteVal, valueVal })
        w->setEnabled(on);
}

// Works out the menu code for a loaded query. An open query shows as revised when flagged so, as
// new when nothing is stored under its code or its creation stamp differs from the stored one, and
// with code 1 otherwise.
void QcForm::setQueryStatus(QC_record *query)
{
    if (!query)
        return;
    QC_record *saved = record && field ? record->getQC2(field->getNumber(true), query->problem) : nullptr;
    int code = query->status;
    if (query->isOutstanding()) {
        if (query->revised) {
            code = 102;
        } else if (!saved) {
            setQueryStatus(101, query);
            setEnableRevisedAndNew(true);
            return;
        } else {
            code = query->created == saved->created ? 1 : 101;
        }
    }
    setQueryStatus(code, query);
    // The first two entries are switched off when the query shown is the stored one itself and
    // still open, and on in the other cases.
    setEnableRevisedAndNew(!(saved && saved->isOutstanding() && saved == query));
}

void QcForm::setEnableRevisedAndNew(bool on)
{
    statusActions[0]->setEnabled(on);
    statusActions[1]->setEnabled(on && mode != QC_MODE_ADD);
}

void QcForm::setEnableResolve(bool on)
{
    for (QAction *a : statusActions) {
        const int code = a->data().toInt();
        if (code >= 3 && code <= 5)
            a->setEnabled(on);
    }
}

void QcForm::slotStatusBtn()
{
    if (!statusMenu)
        return;
    // Each opening of the menu sets these two entries afresh from the page rights, replacing what
    // setEnableRevisedAndNew chose before.
    if (study && record) {
        const bool allowed = mayChangePage();
        statusActions[0]->setEnabled(allowed);
        statusActions[1]->setEnabled(allowed);
    }
    statusMenu->exec(statusBtn->mapToGlobal(QPoint(statusBtn->width(), 0)));
}

void QcForm::slotStatusChanged(QAction *action)
{
    if (!action)
        return;
    // The actions are not in an exclusive group, so the others have to be unticked by hand.
    // getStatus and currentCodeMap take the first ticked entry and rely on there being one.
    for (QAction *a : statusActions)
        a->setChecked(a == action);
    const int index = int(statusActions.indexOf(action));
    statusBox->setText(index >= 0 ? qcStatusMenuLabel(index) : action->text());
    changeStatus(action->data().toInt());
    setEnableRevisedAndNew(true);
}

QString QcForm::nowLocal() const
{
    return study ? study->toLocalString(study->getQueryTimestamp(), VXdateTime::DT_UserStamp) : QString();
}

// Updates only what the dialog shows. The stamps of the saved query are worked out separately in
// buildQuery, from the time of the OK. An empty created text marks a query not yet stamped, which
// gets no modified or resolved time here.
void QcForm::changeStatus(int code)
{
    if (code == 0 || code == 102) {
        resolvedVal->clear();
        if (!createdVal->text().isEmpty())
            modifiedVal->setText(nowLocal());
    } else if (code == 101) {
        // A new query starts over: the old stamps go and the value is again the one now in the
        // field.
        createdVal->clear();
        modifiedVal->clear();
        resolvedVal->clear();
        valueVal->setText(fieldValueText);
    } else if (!createdVal->text().isEmpty()) {
        const QString now = nowLocal();
        modifiedVal->setText(now);
        resolvedVal->setText(now);
    }
}

// Unlike getStatus, this keeps 101 and 102 as they are, since buildQuery has to tell a new query
// from a revised one although both are stored as status 1.
int QcForm::currentCodeMap() const
{
    if (mode == QC_MODE_DELETE)
        return 7;
    for (QAction *a : statusActions) {
        if (a->isChecked())
            return a->data().toInt();
    }
    return 1;
}

int QcForm::getStatus() const
{
    if (mode == QC_MODE_DELETE)
        return 7;
    for (QAction *a : statusActions) {
        if (!a->isChecked())
            continue;
        const int code = a->data().toInt();
        // Code 1 means the status was left alone. A query loaded with status 2 therefore goes back
        // as 2, while a pick of 101 or 102 gives 1.
        if (code == 1)
            return origStatus;
        if (code == 101 || code == 102)
            return 1;
        return code;
    }
    return origStatus;
}

// ---- OK and Cancel ----

void QcForm::slotOk()
{
    // ecDeleteQc clears confirmDelete to get past this question. Any answer other than 1 leaves
    // the dialog open with nothing emitted.
    if (mode == QC_MODE_DELETE && confirmDelete) {
        AskForm ask(this);
        ask.setMesg(AppInfo::clientName() + tr(" - Confirm"), tr("You are about to delete field query."),
            tr("Are you sure that you want to delete it?"), true);
        ask.setButtonLabel(tr("Yes, delete"), tr("No, do not delete"));
        ask.setMinimumSize(ask.sizeHint());
        if (ask.exec() != 1)
            return;
        if (QWidget *owner = parentWidget())
            owner->activateWindow();
    }
    // Without a page there is no query to build, so the dialog closes as accepted without
    // NewQuery.
    if (!field || !record || record->count() == 0) {
        accept();
        return;
    }

    const int problem = problemBox->getProbCode();
    const unsigned int number = field->getNumber(true);
    QC_record *saved = record->getQC2(number, problem);
    Record *newer = record->getNewRecPtr();
    // A query already in the working copy is changed in place. Otherwise a new object is made,
    // from the stored query's record string or empty with the page's keys. This class does not
    // free it after NewQuery.
    QC_record *q = newer ? newer->getQC2(number, problem) : nullptr;
    if (!q && saved) {
        q = new QC_record(saved->getRecordString(record, study ? study->number : 0, 0));
        // Deleting a query that exists only in the stored record sends a copy marked with status
        // 7, its texts untouched. One already in the working copy takes the longer path below,
        // where getStatus also returns 7.
        if (mode == QC_MODE_DELETE) {
            q->status = 7;
            q->changed = true;
            q->revised = false;
            emit NewQuery(q);
            accept();
            return;
        }
    } else if (!q) {
        q = new QC_record(number);
        q->setKeys(static_cast<unsigned long long>(record->getPatientID()), record->getPlateNumber(),
            record->getVisitNumber());
    }

    const QString now = study ? study->getQueryTimestamp() : QString();
    // Only a reply that came from an edit check is stamped with the current time; one loaded with
    // the query is passed on with an empty stamp.
    if (!replyText.isEmpty())
        q->setQcReply(replyText, replyFromEc ? now : QString());
    else
        q->setQcReply(QString(), QString());

    q->resolveMethod = 0;
    q->status = getStatus();
    q->problem = problem;
    q->usage = useBox->currentIndex() + 1;
    q->type = typeBox->currentIndex() + 1;
    // Line breaks and runs of blanks become single blanks. The key filter stops a typed "|", but
    // text can also arrive by paste or lookup, hence the pass through qcNoBars.
    q->setQuery(qcNoBars(queryVal->toPlainText().simplified()));
    q->setNote(qcNoBars(noteVal->toPlainText().simplified()));
    q->name = variableVal->text();
    q->setValue(valueVal->text());
    // Has to come after the fields are filled, because buildQuery compares them with the stored
    // query to decide whether anything changed.
    buildQuery(q, saved, currentCodeMap(), now);
    emit NewQuery(q);
    accept();
}

// The stamps and flags of a built query, by mode and by whether the page's
// stored record already holds it.
void QcForm::buildQuery(QC_record *q, QC_record *saved, int code, const QString &now)
{
    const auto clearReply = [q]() { q->setQcReply(QString(), QString()); };
    if (mode == QC_MODE_ADD) {
        q->created = now;
        q->modified = q->created;
        if (isQcResolvedStatus(q->status))
            q->resolved = q->created;
        else
            q->resolved.clear();
        q->changed = true;
        q->added = true;
        q->revised = false;
        return;
    }
    if (!saved) {
        q->created = now;
        q->modified = q->created;
        // A query that was never stored leaves nothing to delete in the record, so its deletion is
        // not marked as a change.
        if (q->status == 7)
            q->changed = false;
        else if (isQcResolvedStatus(q->status))
            q->resolved = q->modified;
        else
            q->resolved.clear();
        if (code == 101)
            clearReply();
        q->revised = code == 102;
        return;
    }

    // Picking new or revised counts as a change even when every text is the same, so the stamps
    // are renewed.
    const bool statusChanged = code == 101 || code == 102 || q->getStatus() != saved->getStatus();
    const bool changed = q->name != saved->name || q->value != saved->value || statusChanged
        || q->problem != saved->problem || q->getUse() != saved->getUse() || q->getType() != saved->getType()
        || q->query != saved->query || q->note != saved->note || q->getQcReply(true) != saved->getQcReply(true);
    if (changed) {
        q->report = saved->report;
        q->page = saved->page;
        if (q->reply.isEmpty())
            q->reply = saved->reply;
        // The stored query was resolved and the edited one is open again. Marked as revised it
        // keeps its creation stamp; otherwise it starts as a new one with created set to now. Both
        // ways drop the old resolution and reply.
        const bool reopened = q->isOutstanding() && (saved->isResolved(true));
        if (code == 101 || (reopened && code != 102)) {
            q->created = now;
            q->modified = q->created;
            q->resolved.clear();
            clearReply();
        } else if (reopened) {
            q->created = saved->created;
            q->modified = now;
            q->resolved.clear();
            clearReply();
        } else if (q->created.isEmpty()) {
            q->created = saved->created;
        }
        q->modified = now;
        // Editing only the text of a resolved query keeps the time it was resolved, although
        // modified moves to now.
        if (!statusChanged && q->created == saved->created && isQcResolvedStatus(q->status)
            && !saved->resolved.isEmpty())
            q->resolved = saved->resolved;
        if (mode == QC_MODE_EDIT || mode == QC_MODE_RESOLVE) {
            if (q->isResolved(true)) {
                // A changed status gets a fresh resolution time equal to modified. Status 0 has
                // none, so the stamp just set is cleared again below.
                if (statusChanged || q->resolved.isEmpty())
                    q->resolved = q->modified;
                if (q->status == 0)
                    q->resolved.clear();
                q->resolveMethod = 0;
            } else if (isOutstandingStatus(q->status)) {
                q->resolved.clear();
            }
        }
        q->changed = true;
    } else {
        // Nothing differs from the stored query, so its creation stamp is restored. A missing
        // resolution time is filled from the stored one, or from the stored modified time if that
        // is empty too.
        q->changed = false;
        q->created = saved->created;
        if (isQcResolvedStatus(q->status) && q->resolved.isEmpty())
            q->resolved = saved->resolved.isEmpty() ? saved->modified : saved->resolved;
    }
    q->revised = code == 102;
}

void QcForm::slotCancel()
{
    reject();
}

int QcForm::exec()
{
    // A lookup button is shown only when its table has entries. Loading here, before the dialog
    // opens, also makes the tables ready for the key filter.
    queryBtn->setVisible(lutForm->load(QStringLiteral("QC")) > 0);
    noteBtn->setVisible(lutForm->load(QStringLiteral("QCNOTE")) > 0);
    int answer = 0;
    // An answer queued in ModalSeam is carried out through the same slots as the buttons, without
    // showing the dialog, so NewQuery is still emitted on acceptance.
    if (ModalSeam::takeNextAnswer(QStringLiteral("QcForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("QcForm"), windowTitle(), queryVal->toPlainText());
        if (answer == QDialog::Accepted)
            slotOk();
        else
            slotCancel();
        return result();
    }
    return QDialog::exec();
}

// ---- edit checks ----

void QcForm::setEcOptions(const qcedit_data *options)
{
    queryVal->clear();
    noteVal->clear();
    bool codeGiven = false;
    for (const qcedit_data *o = options; o && o->position != -1; ++o) {
        const QString text = QString::fromUtf8(o->value ? o->value : "");
        switch (o->position) {
        case 0: {
            const int status = optionNumber(o->value);
            // Status 7 switches the whole form to deletion, so getStatus later returns 7 whatever
            // the menu shows. Open statuses and numbers from 8 up become new, so 6 gives 101 while
            // 3 stays 3.
            if (status == 7) {
                mode = QC_MODE_DELETE;
                setWindowTitle(AppInfo::clientName() + tr(" - Delete Query"));
                statusBox->setText(tr("Pending delete"));
                statusBtn->setEnabled(false);
            } else if (isOutstandingStatus(status) || status >= 8) {
                setQueryStatus(101, nullptr);
            } else {
                setQueryStatus(status, nullptr);
            }
            break;
        }
        case 11:
            replyText = qcNoBars(text);
            replyFromEc = true;
            break;
        case 13: {
            // The text edit gives the value its plain-text form.
            const QString note = noteVal->toPlainText();
            {
                // The note editor is borrowed for the conversion. Its signals are blocked so that
                // slotCheckNoteLen does not run on the value, and the note is put back afterwards.
                // A value of 200 characters is cut to 150.
                const QSignalBlocker block(noteVal);
                noteVal->setPlainText(text);
                valueVal->setText(noteVal->toPlainText().left(valueLimit));
                noteVal->setPlainText(note);
            }
            break;
        }
        case 14: {
            const int code = optionNumber(o->value);
            problemBox->setProbCode(code);
            codeGiven = code != 0;
            break;
        }
        case 15:
            // Only 1 selects the first entry; other numbers, and text without a number, select the
            // second. Position 21 works the same way.
            typeBox->setCurrentIndex(optionNumber(o->value) == 1 ? 0 : 1);
            break;
        case 16:
            queryVal->setPlainText(text);
            break;
        case 17:
            noteVal->setPlainText(text);
            break;
        case 21:
            useBox->setCurrentIndex(optionNumber(o->value) == 1 ? 0 : 1);
            break;
        default:
            break;
        }
    }
    okBtn->setFocus();
    // With no code in the options, or a code of 0, the box goes back to the code given to
    // setEditProb.
    if (!codeGiven)
        problemBox->setProbCode(editProb);
}

void QcForm::setEcOptions(int problem, const QString &query, int use, int type, const QString &note)
{
    // Problem 0 means the caller leaves the choice to the code given to setEditProb. The box is
    // locked at the end so that the user cannot move the query to another code.
    problemBox->setProbCode(problem == 0 ? editProb : problem);
    queryVal->setPlainText(query);
    useBox->setCurrentIndex(use == 1 ? 0 : 1);
    typeBox->setCurrentIndex(type == 1 ? 0 : 1);
    noteVal->setPlainText(note);
    okBtn->setFocus();
    problemBox->setEnabled(false);
}

void QcForm::ecDeleteQc()
{
    // Both setFieldWidget and setEditProb turn the question on again, so this has to be called
    // after them. The mode has to be delete already; otherwise slotOk builds an ordinary query.
    confirmDelete = false;
    slotOk();
}

// ---- texts ----

void QcForm::pickLutValue(QTextEdit *edit, const QString &table)
{
    const QString value = lutForm->searchValue(table, QString(), -1);
    edit->setFocus();
    // An empty result leaves the typed text in place.
    if (value.isEmpty())
        return;
    edit->setPlainText(value);
    // setPlainText puts the cursor at the start, so it is moved to let the user type on after the
    // picked text.
    edit->moveCursor(QTextCursor::End);
}

void QcForm::slotQuery()
{
    pickLutValue(queryVal, QStringLiteral("QC"));
}

void QcForm::slotNote()
{
    pickLutValue(noteVal, QStringLiteral("QCNOTE"));
}

void QcForm::takeLutValue(QTextEdit *edit, const QString &table)
{
    // The lookup uses the text with its blanks tidied, and the editor is rewritten only when the
    // table has a value for it. Free text without an entry stays as typed.
    const QString text = edit->toPlainText().simplified();
    if (text.isEmpty() || !lutForm)
        return;
    const QString value = lutForm->getExactValue(table, text, QString());
    if (!value.isEmpty())
        edit->setPlainText(value);
}

void QcForm::setLutQueryValue()
{
    takeLutValue(queryVal, QStringLiteral("QC"));
}

void QcForm::setLutNoteValue()
{
    takeLutValue(noteVal, QStringLiteral("QCNOTE"));
}

void QcForm::slotCheckQueryLen()
{
    qcTrimText(queryVal);
}

void QcForm::slotCheckNoteLen()
{
    qcTrimText(noteVal);
}

bool QcForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == queryVal || watched == noteVal) && event->type() == QEvent::KeyPress) {
        auto *edit = static_cast<QTextEdit *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        // Leaving the editor by one of these keys first swaps a typed entry for its lookup value.
        // Return is then consumed and moves on from query to note to OK; the others go on to the
        // usual handling.
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab) {
            if (edit == queryVal)
                setLutQueryValue();
            else
                setLutNoteValue();
            if (k == Qt::Key_Return) {
                if (edit == queryVal)
                    noteVal->setFocus();
                else if (okBtn->isEnabled())
                    okBtn->setFocus();
                else
                    cancelBtn->setFocus();
                return true;
            }
            return QDialog::eventFilter(watched, event);
        }
        const QString text = key->text();
        if (text.contains(QLatin1Char('|'))) {
            systemBeep();
            return true;
        }
        // Refuses a plain printable key once the text has 500 characters. Keys with Ctrl or Alt
        // pass, so shortcuts keep working, and text arriving in other ways is left to qcTrimText
        // on textChanged.
        if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 126
            && (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0
            && edit->toPlainText().size() >= textLimit) {
            systemBeep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QcForm::slotCustomContextMenuRequested()
{
    QWidget *focus = focusWidget();
    // One edit menu serves three editors, so it is tied to the focused one before it opens. With
    // the focus elsewhere it stays with the editor it had last.
    if (focus == valueVal || focus == queryVal || focus == noteVal)
        editMenu->attachWidget(focus);
    editMenu->menu()->exec(QCursor::pos());
}

void QcForm::wheelEvent(QWheelEvent *event)
{
    QDialog::wheelEvent(event);
    // The base handler ignores the event, so accepting has to come after it to keep the wheel from
    // acting on anything behind the dialog.
    event->accept();
}
