/*
 * Works out which commands the focused field allows and switches the menu rows to match. A
 * FocusedField first takes the field and its record; apply then feeds them to fieldActionState and
 * writes the resulting flags to the rows, so take has to come first. fieldActionState itself
 * switches nothing: it weighs the field's mode, the page's state, the queries and reasons on the
 * record and its edited copy, and the user's rights. Two smaller helpers fill the missing-value
 * submenu and show or hide the Reload row.
 */
#include "app/menus/FieldActions.h"

#include "app/menus/ViewMenuSet.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "widgets/VXeditMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>

// The labels come back in the order of the new actions, with the reset label last, so one index
// serves both lists. Three missing codes give four entries, with the separator before index 3. A
// null submenu or study changes nothing and returns an empty list.
QStringList fillMissingMenu(
    QMenu *submenu, const Study *study, QObject *owner, QList<QAction *> &actions, const QString &resetLabel)
{
    QStringList labels;
    if (!submenu || !study)
        return labels;
    // clear() deletes the actions the menu itself owns, and those made here belong to owner, so
    // qDeleteAll has to remove them. owner must therefore not be the submenu, or they would be
    // deleted twice.
    submenu->clear();
    qDeleteAll(actions);
    actions.clear();
    labels = study->missingMap.map.values();
    labels.append(resetLabel);
    for (int i = 0; i < labels.count(); ++i) {
        if (i == labels.count() - 1)
            submenu->addSeparator();
        auto *a = new QAction(labels.at(i), owner);
        submenu->addAction(a);
        actions.append(a);
    }
    return labels;
}

// The walk ends at the first separator, which is switched along with the row so that no stray line
// stays behind. Only a Reload row in that first group is found.
void setReloadRowVisible(QMenu *fileMenu, bool visible)
{
    if (!fileMenu)
        return;
    const QList<QAction *> all = fileMenu->actions();
    for (QAction *a : all) {
        if (a->isSeparator()) {
            a->setVisible(visible);
            break;
        }
        // The untranslated label, as the menus were built with it.
        if (a->text() == QLatin1String("Re&load"))
            a->setVisible(visible);
    }
}

bool FieldActionState::operator==(const FieldActionState &o) const
{
    return missing == o.missing && revert == o.revert && addReason == o.addReason && deleteReason == o.deleteReason
        && reply == o.reply && addQuery == o.addQuery && editQuery == o.editQuery && deleteQuery == o.deleteQuery
        && replyPermitted == o.replyPermitted && reasonPermitted == o.reasonPermitted;
}

namespace {

// The page-level problems (21, 22 and 23) have the indexes 7 to 9.
bool isPageLevel(const QC_record *q)
{
    const int index = q ? q->getProblemCode() : 0;
    return index >= 7 && index <= 9;
}

bool isPendingDelete(const QC_record *q)
{
    return q && q->status == 7;
}

bool isDone(const QC_record *q)
{
    return isPendingDelete(q) || (q && q->isResolved(true));
}

// permitted tells two refusals apart: true when the field or page offers nothing at the moment,
// false when the user's rights stand in the way.
FieldActionState allOff(bool permitted)
{
    FieldActionState s;
    s.replyPermitted = permitted;
    s.reasonPermitted = permitted;
    return s;
}

// The keys and the user's rights on one page.
struct PageRights
{
    const EdcUserPerm *perm;
    unsigned long long pid;
    unsigned int visit;
    unsigned int plate;

    bool reply(int rec, int write) const { return perm->replyQc(pid, visit, plate, rec, write); }
    bool create(int write) const { return perm->createQc(pid, visit, plate, write); }
    bool modify(int rec, int write) const { return perm->modifyQc(pid, visit, plate, rec, write); }
    bool remove(int rec, int write) const { return perm->deleteQc(pid, visit, plate, rec, write); }
    bool viewAll(int level) const { return perm->viewAllInternalQc(pid, visit, plate, level); }
    // Whether an internal query stays out of the user's sight: no internal
    // queries at all, or only resolved ones and this one is not.
    bool hidesInternal(const QC_record *q, int level) const
    {
        return q && q->isInternal()
            && (!perm->viewInternalQc(pid, visit, plate, level)
                || (perm->viewResolvedInternalQc(pid, visit, plate, level) && !q->isResolved(false)));
    }
};

// Reply: on when the query asks for an answer the user may give.
void decideReply(FieldActionState &s, const PageRights &r, const QC_record *q, const QC_record *qn, int recLevel,
    int viewLevel, int write)
{
    s.reply = false;
    s.replyPermitted = true;
    // q is the stored query and qn the edited one. With q open and qn marked for deletion this
    // test is passed, and the last branch then keeps reply off through isDone(qn).
    if ((!q || q->isResolved(true)) && (!qn || isDone(qn)))
        return;
    if (q && q->isInternal() && !r.viewAll(viewLevel)) {
        s.replyPermitted = false;
    } else if (q && isPageLevel(q)) {
        s.replyPermitted = qn && !isPageLevel(qn);
    } else if (!r.reply(q ? recLevel : 0, write)) {
        s.replyPermitted = false;
    } else {
        s.reply = !isDone(qn);
    }
}

// Add query: while defined field-level codes have no query on the field yet
// (only the first one when the study keeps one query per field).
bool decideAddQuery(const PageRights &r, const Record *record, const Study *study, unsigned int field, int write)
{
    if (!r.create(write))
        return false;
    const QList<int> defined = study->qcProbMap.getCodeList(false);
    // Each code counts once. With four defined codes and queries for two of them, a further one
    // can be added if the study allows several (2 < 4). With no codes defined, 0 < 0 refuses.
    QList<int> used;
    for (int code : record->qcMap.getProbList(int(field)))
        if (defined.contains(code) && !used.contains(code))
            used.append(code);
    if (!study->multipleQC && !used.isEmpty())
        return false;
    return used.count() < defined.count();
}

} // namespace

FieldActionState fieldActionState(
    const FieldWidget *widget, const Record *rec, const Study *study, const FieldActionInput &in)
{
    const Field *fieldDef = widget ? widget->getField() : nullptr;
    if (!widget || !fieldDef || in.fieldReadOnly || !study || !rec || rec->count() == 0)
        return allOff(true);
    if (rec->getPlateNumber() == 501) {
        // Only an old-style plate 501 is entered like any other page.
        const Plate *p501 = study->getPlate(501);
        if (!p501 || p501->isNew501Plate())
            return allOff(true);
    }
    const EDC_FieldMode mode = widget->getFieldMode();
    if (mode == EDC_FIELD_HIDDEN || mode == EDC_FIELD_IMMUTABLE || mode == EDC_FIELD_MASKED || widget->isMasked())
        return allOff(true);
    const unsigned int f = fieldDef->getNumber(true);
    const bool lost = rec->isLost(false);
    // A lost page stops here in the fax view, so the lost branch further down serves the other
    // views only.
    if (in.faxView && (in.keysUnverified || lost))
        return allOff(true);
    if (lost && f != 6)
        return allOff(true);

    const EdcUserPerm *perm = study->getUserPerm();
    if (!perm)
        return allOff(false);
    const PageRights rights { perm, static_cast<unsigned long long>(rec->getPatientID()), rec->getVisitNumber(),
        rec->getPlateNumber() };

    // The record's own query and reason, and those of its edited copy.
    const Record *newer = rec->getNewRecPtr();
    QC_record *q = rec->getQC2(f, in.problemCode);
    RSN_record *r = rec->getRSN(f, true);
    QC_record *qn = newer ? newer->getQC2(f, in.problemCode) : nullptr;
    RSN_record *rn = newer ? newer->getRSN(f, true) : nullptr;
    // Without an edited query the stored one stands for both, so the tests on qn see the current
    // state whether or not the page was edited.
    if (!qn)
        qn = q;
    if (!rn)
        rn = r;
    const int level = rec->getLevel();
    const bool edit = in.workMode == EDC_Work(1);

    FieldActionState s;
    if (lost) {
        // A lost page keeps its queries on the patient-id field: they follow
        // the lost marker's level.
        const LOST_record *marker = rec->getLOST(true);
        const int L = marker ? marker->level : 0;
        // With marker level 3 and work level 5, W is 3 when edit is set and 5 otherwise, while L
        // stays 3.
        const int W = edit ? L : in.workLevel;
        decideReply(s, rights, q, qn, L, L, W);
        s.addQuery = decideAddQuery(rights, rec, study, f, W);
        if (qn && !isPendingDelete(qn)) {
            // A stored query needs the modify or delete right. One found only in the edited copy
            // is judged by the create right for both.
            const bool e = q ? rights.modify(L, W) : rights.create(W);
            s.editQuery = e && !(q && isPageLevel(q) && isPageLevel(qn));
            s.deleteQuery = q ? rights.remove(L, W) : e;
            if (rights.hidesInternal(qn, L))
                s.editQuery = s.deleteQuery = false;
        }
        s.reasonPermitted = true;
        return s;
    }

    if (perm->isRecReadonly(const_cast<Record *>(rec), in.workMode, in.workLevel))
        return allOff(false);

    // The levels a change is judged at: the record's own ("A") and the one it
    // is written at ("B").
    auto levels = [&](bool exists, int &A, int &B) {
        if (in.faxView) {
            A = level;
            B = in.workLevel;
            return;
        }
        // With record level 2 and work level 4, an existing query gives A = 2 and B = 4 and a
        // missing one 4 and 4. When edit is set both are 2 instead, or both 4 for a new record.
        const int a = exists ? level : (rec->isPending() && level == 0 && edit ? 0 : in.workLevel);
        if (edit) {
            A = B = rec->isNew ? in.workLevel : level;
        } else {
            A = a;
            B = in.workLevel;
        }
    };
    int A = 0, B = 0, A2 = 0, B2 = 0;
    levels(q != nullptr, A, B);
    levels(r != nullptr, A2, B2);

    decideReply(s, rights, q, qn, A, level, B);
    s.addQuery = decideAddQuery(rights, rec, study, f, B);
    if (qn && !isPendingDelete(qn)) {
        const bool e = q ? rights.modify(A, B) : rights.create(B);
        if (!q) {
            s.editQuery = s.deleteQuery = e;
        } else {
            s.editQuery = e && !(isPageLevel(q) && isPageLevel(qn));
            s.deleteQuery = rights.remove(A, B);
        }
        // A query the user may not see is never edited or deleted through
        // this field, whatever the modify and delete rights say.
        if (rights.hidesInternal(qn, level)) {
            s.editQuery = s.deleteQuery = false;
            // While a query can still be added, decideReply's answer stands; otherwise the reply
            // is refused for lack of rights.
            if (!s.addQuery) {
                s.reply = false;
                s.replyPermitted = false;
            }
        }
    }

    // Key fields take no missing value and no reasons. That is a rule of the field and not of the
    // user's rights, so reasonPermitted is true.
    if (widget->isKeyField()) {
        s.missing = s.addReason = s.deleteReason = false;
        s.reasonPermitted = true;
    } else {
        const auto &ids = rights;
        if (!rn || rn->status == 4)
            s.deleteReason = false;
        else
            s.deleteReason = r ? perm->deleteRsn(ids.pid, ids.visit, ids.plate, A2, B2)
                               : perm->createRsn(ids.pid, ids.visit, ids.plate, B2);
        s.addReason = r ? perm->modifyRsn(ids.pid, ids.visit, ids.plate, A2, B2)
                        : perm->createRsn(ids.pid, ids.visit, ids.plate, B2);
        s.reasonPermitted = s.addReason;
        // An essential field cannot be marked missing, but if it already holds a missing value the
        // submenu stays open for the reset entry.
        s.missing = !widget->isViewMode(false) && (!fieldDef->isEssential() || widget->isMissingValue());
    }

    if (!in.faxView) {
        s.revert = !widget->isKeyField() && widget->isValueChanged();
        if (in.workMode == EDC_Work(4)) {
            if (!widget->isDdeProcessed())
                s.addQuery = s.editQuery = s.deleteQuery = s.reply = s.addReason = s.deleteReason = false;
            if (widget->getDdeCode() != DDE_NO_CHANGE && widget->getDdeCode() != DDE_NEW_VALUE)
                s.revert = false;
        }
    }
    return s;
}

namespace {

void setRow(const QList<QAction *> *rows, int row, bool on)
{
    // A negative row or one past the end of the list becomes a null action, since QList::value
    // returns a default value there, and enableRow is called with it.
    ViewMenuSet::enableRow(rows && row >= 0 ? rows->value(row) : nullptr, on);
}

} // namespace

// The problem code is replaced together with the widget, as it belongs to the field. Without a
// current field, or with none taken, nothing changes.
void FocusedField::follow(const std::function<int()> &currentProbCode)
{
    FieldWidget *current = EDC::currentField();
    if (current && widget && current != widget) {
        problemCode = currentProbCode ? currentProbCode() : 0;
        widget = current;
    }
}

void FocusedField::take(FieldWidget *field, Record *rec, bool readOnlyRecord, bool pageHistoryOn,
    const QList<QAction *> *rows, const FieldMenuRows &which, VXeditMenu *editMenu,
    const std::function<int()> &currentProbCode)
{
    widget = field;
    record = rec;
    readOnly = readOnlyRecord;
    // Reset before follow, which may set it again for another field. The rows are switched
    // afterwards, because they must describe the field follow settled on.
    problemCode = 0;
    follow(currentProbCode);
    if (rows) {
        if (widget) {
            if (editMenu)
                widget->setEditMenu(editMenu);
            const EDC_FieldMode mode = widget->getFieldMode();
            setRow(rows, which.history,
                pageHistoryOn && mode != EDC_FIELD_HIDDEN && mode != EDC_FIELD_MASKED && !widget->isMasked());
            setRow(rows, which.property, mode != EDC_FIELD_HIDDEN);
        } else {
            setRow(rows, which.history, false);
            setRow(rows, which.property, false);
        }
    }
    QWidget *editor = widget ? widget->widget() : nullptr;
    // With no editor, a missing value or an editor that is neither a line nor a text edit, the
    // Edit menu is detached so that its commands cannot reach the field used before.
    if (editMenu
        && (!editor || widget->isMissingValue()
            || (!qobject_cast<QLineEdit *>(editor) && !qobject_cast<QTextEdit *>(editor))))
        editMenu->attachWidget(nullptr);
}

FieldActionState FocusedField::apply(const Study *study, FieldActionInput input, QMenu *missingSubmenu,
    const QList<QAction *> *rows, const FieldMenuRows &which) const
{
    // The record's read-only state adds to the caller's restriction and cannot lift it. input is a
    // copy, so the caller's own stays as it was.
    input.fieldReadOnly = input.fieldReadOnly || readOnly;
    input.problemCode = problemCode;
    const FieldActionState s = fieldActionState(widget, record, study, input);
    if (missingSubmenu)
        missingSubmenu->setEnabled(s.missing);
    if (rows) {
        setRow(rows, which.revert, s.revert);
        setRow(rows, which.addReason, s.addReason);
        setRow(rows, which.deleteReason, s.deleteReason);
        setRow(rows, which.replyQuery, s.reply);
        setRow(rows, which.addQuery, s.addQuery);
        setRow(rows, which.editQuery, s.editQuery);
        setRow(rows, which.deleteQuery, s.deleteQuery);
    }
    return s;
}
