/*
 * Provides the steps that page views share while a page is entered, checked and saved, working on
 * the widgets, records and callbacks passed in. Field edits go through markMissing, setLastMissing
 * and resolveChanged, which have the view resolve or reset the queries of the field. Pages changed
 * by edit checks go through saveTriggerPage, which wraps triggerLines and the send in a PageSave
 * so that a failure puts the page back. Other functions compare values, pick levels, build message
 * texts and scroll to fields. Several also set or read the global entry state held by EDC.
 */
#include "dataview/PageViewShared.h"
#include "dataview/ImgViewLines.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcTrigger.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "model/WireText.h"
#include "net/DB.h"
#include "qc/QcDecode.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

// With the value and missing methods only some of the field's queries qualify; with another method
// every non-null one is resolved. The one reply object is reused, so its mode, widget and problem
// are set again for each query before resolveQuery runs.
void PageViewShared::resolveFieldQueries(ReplyQuery *reply, FieldWidget *w, Record *record, unsigned index,
    EDC_Work workMode, int signLevel, const QString &text, QC_ResolveMethod method)
{
    if (!reply || !w || !record)
        return;
    for (QC_record *q : record->getQcList(index)) {
        if (!q)
            continue;
        if (method == QC_RESOLVE_VALUE || method == QC_RESOLVE_MISSING) {
            // Only the external, answered-by-correction queries of a missing
            // or illegal value go away with a corrected value.
            if (q->type == 1 || q->usage == 2 || q->status == 0)
                continue;
            // The filter goes by getProblemCode, while the reply below is given the query's own
            // problem number.
            const int problem = q->getProblemCode();
            if (problem != 1 && problem != 2)
                continue;
        }
        const int problem = q->problem;
        reply->workMode = workMode;
        reply->signLevel = signLevel;
        reply->ecMode = false;
        reply->setFieldWidget(w, record);
        reply->setEditProb(problem);
        reply->resolveQuery(text, method, problem);
    }
}

// With a study, missing codes on either side are turned into their labels before the comparison;
// without one the decoded texts are compared as they are.
bool PageViewShared::valueChanged(FieldWidget *w, Study *study)
{
    bool newMissing = false;
    bool prevMissing = false;
    QString now = w->decodeNewValue(newMissing);
    QString before = w->decodePrevValue(prevMissing);
    if (study) {
        if (newMissing)
            now = study->missingMap.getLabel(now);
        if (prevMissing)
            before = study->missingMap.getLabel(before);
    }
    return now != before;
}

// Undoes automatic resolutions: queries of the field that carry this resolve method get their
// earlier status back and take the value now in the editor, or its label when that value is a
// missing code.
void PageViewShared::resetAutoQueries(
    FieldWidget *w, Study *study, Record *work, Record *stored, unsigned index, QC_ResolveMethod method)
{
    bool missing = false;
    QString value = w->decodeNewValue(missing);
    if (missing && study)
        value = study->missingMap.getLabel(value);
    for (QC_record *q : work->getQcList(index)) {
        if (!q || q->resolveMethod != int(method))
            continue;
        // The stored record's query for the same field and problem supplies the old status. A
        // query with no stored counterpart goes to status 1.
        QC_record *kept = stored ? stored->getQC2(index, q->problem) : nullptr;
        q->status = kept ? kept->status : 1;
        q->setValue(value);
    }
}

// Sets which internal queries the user may see before handing the record's query map to the
// decoder. Without a study or its user permissions both flags stay false, and a null record takes
// the map away from the decoder.
void PageViewShared::updateQcDecode(QcDecode &decode, Record *record, Study *study, int signLevel)
{
    if (!record) {
        decode.setQcRecMap(nullptr);
        return;
    }
    bool viewInternal = false;
    bool viewResolved = false;
    if (EdcUserPerm *perm = study ? study->getUserPerm() : nullptr) {
        const quint64 id = quint64(record->getPatientID());
        const unsigned visit = record->getVisitNumber();
        const unsigned plate = record->getPlateNumber();
        const int level = record->getLevel();
        viewInternal = perm->viewInternalQc(id, visit, plate, level);
        viewResolved = perm->viewResolvedInternalQc(id, visit, plate, level);
        // The right to modify queries opens both views whatever the two answers above were, but
        // not on a new record.
        if (!record->isNew && perm->modifyQc(id, visit, plate, level, signLevel))
            viewInternal = viewResolved = true;
    }
    record->qcMap.setInterQcPerm(viewInternal, viewResolved);
    decode.setQcRecMap(&record->qcMap, record);
}

// Compares what each editor would save with the stored field and stops at the first real
// difference. Differences of form alone, such as a preset choice on a blank page or another
// spelling of the same number, are passed over.
bool PageViewShared::fieldsChanged(DataWidget *page, Record *record)
{
    if (!page || !record)
        return false;
    const bool blankPage = record->isNew || record->isStatusMissing();
    for (int i = 0; i < page->fieldCount(); ++i) {
        FieldWidget *w = page->getFieldWidget(i);
        // A field is compared with its own place in the record: a QC
        // report has no visit field before its control number.
        const int d = w ? w->recordPosition() : -1;
        // The last two places hold the created and modified stamps and are left out: with a count
        // of 10, places 0 to 7 are compared. A missing widget gives -1 and is skipped as well.
        if (d < 0 || d >= record->count() - 2)
            continue;
        const QString stored = record->getField(unsigned(d));
        const QString value = w->fieldValueToSave();
        if (stored == value)
            continue;
        const EDC_FieldType kind = w->getType();
        Field *f = w->getField();
        // On a blank page these kinds can show the field's first value although nothing is stored.
        // If getValue(0) is 0, an editor giving "0" over an empty stored field is no change, while
        // "1" is.
        if (blankPage && stored.isEmpty() && f
            && (kind == EDC_TYPE_CHOICE || kind == EDC_TYPE_CHECK || kind == EDC_TYPE_COMBO)) {
            bool number = false;
            const double shown = value.toDouble(&number);
            if (number && shown == double(f->getValue(0)))
                continue;
        }
        if ((w->isKeyField() && sameNumber(stored, value, true))
            || (kind == EDC_TYPE_NUMBER && sameNumber(stored, value, false)))
            continue;
        // For this field type case does not count, so "jan" and "JAN" are equal.
        if (f && f->getType() == 3 && stored.compare(value, Qt::CaseInsensitive) == 0)
            continue;
        return true;
    }
    return false;
}

bool PageViewShared::queriesChanged(Record *work)
{
    for (const QC_record *q : work->getQcList())
        if (q->changed)
            return true;
    return false;
}

int PageViewShared::triggerLevel(Study *study, const TrigData *trig)
{
    return signOffLevel(study, qint64(trig->id), int(trig->visit), int(trig->plate), trig->level);
}

// True when saving would alter nothing: no edit, not a fresh page, and the record already has the
// trigger's status and the level worked out for it. saveTriggerPage then sends nothing.
bool PageViewShared::triggerKeepsPage(const Record *record, const TrigData *trig, int level, bool changed, bool fresh)
{
    return !changed && !fresh && record->getStatus() == trig->status && record->getLevel() == level;
}

// Fits a level to those the user may sign at. With 2, 4 and 6 allowed, 4 stays 4, 5 drops to 4,
// and 1, which has nothing below it, rises to 2. With no permissions or an empty list the level is
// returned as given.
int PageViewShared::signOffLevel(Study *study, qint64 id, int visit, int plate, int level)
{
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!perm)
        return level;
    const QList<int> allowed = perm->getSignLevels(quint64(id), unsigned(visit), unsigned(plate));
    if (allowed.isEmpty() || allowed.contains(level))
        return level;
    // -1 stands for none found, so an allowed level 0 still counts as a result in the test below.
    int below = -1;
    for (int l : allowed)
        if (l < level && l > below)
            below = l;
    if (below >= 0)
        return below;
    return *std::min_element(allowed.cbegin(), allowed.cend());
}

// Adds the reasons that are changed or that the lookup in the record does not find, each moved to
// the save's level first. Because this writes to the reasons themselves, it belongs inside a
// running PageSave, which can put the old level back.
void PageViewShared::addTriggerReasons(QByteArray &lines, Record *record, Record *work, int level, int studyNumber)
{
    QList<RSN_record *> reasons;
    record->getAllRSNs(reasons);
    for (RSN_record *r : std::as_const(reasons)) {
        RSN_record *stored = record->getRSN(unsigned(r->field), true);
        if (stored && !r->changed)
            continue;
        r->level = level;
        PageLines::addReason(lines, r, stored, work, studyNumber);
    }
}

// Brings the working copy up to date and builds the lines to send: the record first, then its
// queries, then its reasons. It changes work, the query saver and reasons as it goes, so
// saveTriggerPage begins the PageSave before calling it. It returns false only when the page needs
// an image name and none is given.
bool PageViewShared::triggerLines(const TriggerPage &page, QByteArray &lines)
{
    Study *study = page.study;
    Record *record = page.record;
    Record *work = page.work;
    const TrigData *trig = page.trig;
    Plate *def = study->getPlate(trig->plate);
    const QString now = study->getRecordTimestamp();
    QString created = record->getCreated();
    if (page.needsName(work->getImageName())) {
        QString name;
        if (!page.newName(name)) {
            lines.clear();
            return false;
        }
        work->setField(2u, name);
    }
    page.padKeys(work, int(trig->plate));
    // The user fields: the canvas's editors after the keys.
    const int first = def && def->sequenceCoded ? 1 : 2;
    const int n = work->count();
    for (int j = first, f = 7; j < page.canvas->fieldCount() && f < n - 3; ++j, ++f)
        if (FieldWidget *w = page.canvas->getFieldWidget(j))
            work->setField(unsigned(f), w->fieldValueToSave());
    // A page the trigger calls status 1 goes out as 2 when its checks left problems; other
    // statuses pass unchanged.
    int status = trig->status;
    if (status == 1 && page.problems)
        status = 2;
    work->setField(0u, status);
    // An existing creation stamp is carried over; only a record without one is stamped as created
    // now.
    if (created.isEmpty())
        created = now;
    if (n >= 3) {
        work->setField(unsigned(n - 3), status);
        work->setField(unsigned(n - 2), created);
        work->setField(unsigned(n - 1), now);
    }
    // An unchanged record adds no line of its own, though its queries and reasons may still add
    // theirs below. A new record has nothing to be compared with, hence the null.
    if (record->isChanged())
        PageLines::addRecord(lines, work, record->isNew ? nullptr : record);
    page.qcSave->center = page.site;
    // The saver needs its site, record, mode and level before toSave is asked for the lines.
    page.qcSave->setRecord(record);
    page.qcSave->setModeLevel(EDC_WORK_MODIFY, page.level);
    lines += page.qcSave->toSave();
    addTriggerReasons(lines, record, work, page.level, int(study->getNumber()));
    return true;
}

// Runs one trigger page from the test for changes to the commit. Unnamed means no image name was
// given; Refused means a save was already running or the send failed. In these cases lines comes
// back empty.
PageViewShared::TriggerSave PageViewShared::saveTriggerPage(const TriggerPage &page, PageSave &save, QByteArray &lines)
{
    lines.clear();
    if (triggerKeepsPage(page.record, page.trig, page.level, page.changed && *page.changed, page.fresh))
        return TriggerSave::Saved;
    // From here on a stop puts the page back as the checks left it.
    if (!save.begin(page.record, page.work))
        return TriggerSave::Refused;
    // keep does nothing before begin, and it has to see the old values, so it stands between begin
    // and triggerLines, which overwrites the site in qcSave.
    if (page.changed)
        save.keep(*page.changed);
    if (page.qcSave)
        save.keep(page.qcSave->center);
    if (!triggerLines(page, lines)) {
        save.stop();
        return TriggerSave::Unnamed;
    }
    // With no send callback the save is committed and the lines are left for the caller. With no
    // lines there is nothing to send, and that counts as saved.
    if (page.send && !lines.isEmpty() && !page.send(lines)) {
        save.stop();
        lines.clear();
        return TriggerSave::Refused;
    }
    save.commit();
    if (page.changed)
        *page.changed = false;
    return TriggerSave::Saved;
}

// The returned function holds this object's address, so the object must live as long as the
// function is used. Each call records its outcome in refused, which problem reads afterwards.
std::function<bool(const QByteArray &lines)> PageViewShared::TriggerSend::sender()
{
    return [this](const QByteArray &lines) {
        refused = !queue->saveTrigData(entry, QString::fromUtf8(lines));
        return !refused;
    };
}

// Words the failure by what the last send did: without a refusal the page is reported as one whose
// checks could not be run, otherwise the queue's error text is added in brackets if there is one.
QString PageViewShared::TriggerSend::problem(const QString &keys) const
{
    if (!refused)
        return tr("%1: its edit checks could not be run; the page was not saved.").arg(keys);
    QString failure = tr("%1: the page could not be saved").arg(keys);
    if (!queue->errorText.isEmpty())
        failure += QStringLiteral(" (") + queue->errorText + QStringLiteral(")");
    return failure + QLatin1Char('.');
}

// Returns the index of the first field that is neither hidden nor closed to the user, or -1. From
// the end, a page of 5 fields is tried in the order 4, 3, 2, 1, 0.
int PageViewShared::enterableField(DataWidget *page, bool fromEnd)
{
    if (!page)
        return -1;
    const QList<FieldWidget *> list = page->fieldWidgets;
    const int n = int(list.size());
    for (int k = 0; k < n; ++k) {
        const int i = fromEnd ? n - 1 - k : k;
        FieldWidget *w = list.at(i);
        if (w->hasAccessBlinded() && w->getFieldMode() != EDC_FIELD_HIDDEN)
            return i;
    }
    return -1;
}

// Ends with an opened left-aligned paragraph, so the text the caller appends falls under the
// centred heading. A visit or page without a label shows its number instead, as in "12 (none)".
QString PageViewShared::problemHeading(Study *study, int site, qint64 id, int visit, int plate, QString pageLabel)
{
    QString visitLabel;
    if (VisitRecord *v = study->visitMap.getVisitRecord(visit))
        visitLabel = v->getLabel(visit);
    if (visitLabel.isEmpty())
        visitLabel = QString::number(visit) + QLatin1Char(' ') + tr("(none)");
    if (pageLabel.isEmpty())
        pageLabel = QString::number(plate) + QLatin1Char(' ') + tr("(none)");
    // The numbers are filled in before the labels are joined on, so a percent sign in a label is
    // not taken for a placeholder.
    const QString heading = tr("<b>Site:</b> %1, <b>ID:</b> %2").arg(site).arg(id) + tr(", <b>Assessment:</b> ")
        + visitLabel.toHtmlEscaped() + tr(", <b>Page:</b> ") + pageLabel.toHtmlEscaped();
    return QStringLiteral("<p align=\"center\">") + heading + QStringLiteral("</p><p align=\"left\">");
}

// Fits the line to the new plate's field count and, when control501 is set, overwrites pieces 7
// and 8 with the working copy's values. A line of 8 pieces or fewer has no piece 8 and is left as
// fitted.
QString PageViewShared::fitKeyChangeLine(
    const QString &text, Plate *oldDef, Plate *newDef, bool control501, const Record *work)
{
    QString line = PageLines::fitFieldCount(text, PageLines::fieldCount(oldDef), PageLines::fieldCount(newDef));
    if (control501) {
        QStringList f = line.split(QLatin1Char('|'));
        if (f.size() > 8) {
            f[7] = WireText::escape(work->getField(7u));
            f[8] = WireText::escape(work->getField(8u));
            line = f.join(QLatin1Char('|'));
        }
    }
    return line;
}

void PageViewShared::reportTriggerProblems(QWidget *parent, const QStringList &problems)
{
    if (problems.isEmpty())
        return;
    // No queued change is dropped without the user hearing of it.
    QStringList lines;
    // Escaped one by one before joining, so the line breaks put between them remain markup.
    for (const QString &line : problems)
        lines.append(line.toHtmlEscaped());
    MesgForm box(parent);
    box.setWindowTitle(tr("Ostrella - VXtrigger"));
    box.setIcon(QMessageBox::Warning);
    box.setMesg(tr("Edit checks changed other pages, but not all of the changes were saved:") + QStringLiteral("<br>")
            + lines.join(QStringLiteral("<br>")),
        true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
}

// The text is used as markup and is not escaped here; a caller that includes plain text from
// elsewhere escapes it first, as PageSave::stopText does with its cause.
void PageViewShared::showSaveError(QWidget *parent, const QString &why)
{
    MesgForm box(parent);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(why, true);
    box.fitToText();
    box.exec();
}

// Returns true only when the page is open and the user chooses to load the stored version; the
// caller then does the loading. For a page that is not open there is nothing to choose, so the
// error is shown and the result is false.
bool PageViewShared::offerPageAsStored(QWidget *parent, const QString &why, bool open, const QString &question)
{
    if (!open) {
        showSaveError(parent, why + tr("<br>Open the page again to see it as it now stands."));
        return false;
    }
    AskForm ask(parent);
    ask.setIcon(QMessageBox::Critical);
    ask.setMesg(QStringLiteral("Ostrella") + tr(" - Save Error"), why,
        question.isEmpty() ? tr("Open the page as it now stands? What was typed on it is then let go.") : question,
        true);
    ask.setButtonLabel(tr("&Open the Page"), tr("&Keep What Was Typed"));
    ask.setMinimumSize(ask.sizeHint());
    return ask.exec() == 1;
}

// Returns whether the save may go on. The given message is used for a plain password prompt only;
// a signing save shows the signature statement instead and passes a different third argument to
// EDC.
bool PageViewShared::verifySavePassword(
    bool passwordRequired, bool signatureEligible, bool signThisSave, const QString &message)
{
    if (!passwordRequired) {
        // No prompt: the page goes out without a signature.
        if (signatureEligible)
            EDC::setESigMode(EDC_SIGN_VERIFIED);
        return true;
    }
    if (!signThisSave)
        return EDC::verifyPassword(message, false, false, true);
    const QString text = QStringLiteral("<p align=center><b><font color=red size=+1>")
        + tr("This page is eligible for signing!") + QStringLiteral("</font></b></p><p align=left>")
        + tr("By entering your username and password, you are executing your electronic signature, which is the "
             "legally binding equivalent of your handwritten signature. Your electronic signature on this form "
             "indicates that you confirm that the information provided is accurate and true, according to site "
             "operating procedures and Good Clinical Practice (GCP) guidelines.")
        + QStringLiteral("</p><p align=center><b>") + tr("Please enter password:") + QStringLiteral("</b></p>");
    return EDC::verifyPassword(text, false, true, true);
}

// Level 3 labelled Final gives 'Final: 3', and without a label ': 3', quotes included. The test
// for a negative level comes before the cast, which would turn -1 into a huge key.
QString PageViewShared::decodeLevelLabel(Study *study, int level)
{
    const QString label = study && level >= 0 ? study->levelLabels.value(unsigned(level)) : QString();
    if (!label.isEmpty())
        return QStringLiteral("'%1: %2'").arg(label).arg(level);
    return QStringLiteral("': %1'").arg(level);
}

// Counts of zero are left out: 2 illegal values and 1 unresolved query give "2 illegal values, 1
// unresolved queries". With no problems at all the result is empty.
QString PageViewShared::problemSummary(int illegal, int required, int unresolved, int rejected)
{
    QStringList parts;
    if (illegal > 0)
        parts << tr("%1 illegal values").arg(illegal);
    if (required > 0)
        parts << tr("%1 required values").arg(required);
    if (unresolved > 0)
        parts << tr("%1 unresolved queries").arg(unresolved);
    if (rejected > 0)
        parts << tr("%1 rejected reasons").arg(rejected);
    return parts.join(QStringLiteral(", "));
}

// ---- missing values -------------------------------------------------------------------

void PageViewShared::markMissing(const FieldEvents &view, const QString &label, const QString &noCode, bool wasBlank)
{
    FieldWidget *w = *view.current;
    if (!w)
        return;
    // Read before the value is cleared, because the branches below depend on what the field held
    // on entry.
    const bool hadCode = w->isMissingValue();
    w->updatePrevValue();
    w->setFieldValue(QString());
    if (!label.contains(noCode, Qt::CaseInsensitive)) {
        const QString code = view.study ? view.study->missingMap.getCode(label) : QString();
        EDC::setLastMissing(code);
        w->setMissingValue(code);
        view.missingMessage(label);
        view.resolve(QStringLiteral("Added missing value: ") + code, QC_RESOLVE_MISSING);
    } else if (hadCode) {
        w->setMissingValue(QString());
        view.missingMessage(QString());
        // Removing the code also takes back the query resolutions that setting a missing value had
        // made.
        view.dropAutoQueries(QC_RESOLVE_MISSING);
    } else if (wasBlank) {
        return;
    } else {
        view.resolve(QStringLiteral("Change to blank value"), QC_RESOLVE_VALUE);
    }
    w->value_edited = true;
    view.edited();
}

// Puts a given missing code into the current field along the same path as a chosen label: value
// cleared, code set, message shown, queries resolved, view told. Without a study, a code or a
// current field nothing happens.
void PageViewShared::setLastMissing(const FieldEvents &view, const QString &code)
{
    if (!view.study || code.isEmpty() || !*view.current)
        return;
    (*view.current)->setFieldValue(QString());
    (*view.current)->setMissingValue(code);
    view.missingMessage(view.study->missingMap.getLabel(code));
    view.resolve(QStringLiteral("Added missing value: ") + code, QC_RESOLVE_MISSING);
    (*view.current)->value_edited = true;
    view.edited();
}

// Resolves the queries of a field whose value changed. If a check had already assigned the value
// on entry, the first resolution is skipped and only the second one runs.
void PageViewShared::resolveChanged(
    FieldWidget *w, Study *study, FieldWidget *const *current, const std::function<void(FieldWidget *)> &resolve)
{
    if (!w || !valueChanged(w, study))
        return;
    if (!w->ec_changed)
        resolve(w);
    // The resolution above may itself have run a check that assigned the
    // value; its queries are resolved once more for that value.
    if (*current == w && w->ec_changed) {
        w->ec_changed = false;
        resolve(w);
    }
}

// ---- the field being entered -----------------------------------------------------------

QString PageViewShared::reasonText(const RSN_record *rsn, Study *study, bool stampUnlessPending)
{
    if (!rsn || rsn->status == 4)
        return QString();
    auto stamp = [study](const QString &at) {
        return (study ? study->toLocalString(at, VXdateTime::DT_UserStamp2) : at).toHtmlEscaped();
    };
    const QString text = rsn->text.isEmpty() ? tr("(none)") : rsn->text.toHtmlEscaped();
    QString line = tr("<b>Reason:</b> ") + text + tr("<br><b>Status:</b> ") + rsn->getStatus().toHtmlEscaped()
        + tr("<br><b>Created:</b> ") + stamp(rsn->created) + tr("<br><b>Reviewed:</b> ");
    // Decides whether a review time is shown: either for every status but 0 and 3, or for 1 and 2
    // only. Status 4 has already returned, so the two rules differ only for values outside 0 to 4.
    const bool reviewed
        = stampUnlessPending ? rsn->status != 0 && rsn->status != 3 : rsn->status == 1 || rsn->status == 2;
    if (reviewed)
        line += stamp(rsn->modified);
    return line;
}

FieldWidget *PageViewShared::enterField(DataWidget *page, bool fromEnd)
{
    const int i = enterableField(page, fromEnd);
    if (i < 0)
        return nullptr;
    page->setCurrentIndex(i);
    return page->fieldWidgets.at(i);
}

// Runs the enter or leave checks over the page's fields in order, passing over blinded ones the
// user may not see. On a false return, current still points at the field where the run stopped.
bool PageViewShared::runPageChecks(DataWidget *page, FieldWidget **current, bool leave, bool clearMove, bool *changed)
{
    for (FieldWidget *w : std::as_const(page->fieldWidgets)) {
        if (w->isBlinded() && !w->hasAccessBlinded())
            continue;
        *current = w;
        EDC::setDoEc(true);
        // A check that stops the run leaves its marks for the next run.
        if (!(leave ? EDC::execLeaveProc(w, false) : EDC::execEnterProc(w, false)))
            return false;
        if (clearMove)
            EDC::setEcMoveField(false);
        // Gathered over the fields and never reset here, so a true value passed in stays true.
        if (changed)
            *changed = *changed || w->isValueChanged();
        // A leave check can succeed and still ask to stay on a field. This is tested after changed
        // is updated, so that field's edit is counted.
        if (leave && EDC::getStayField() >= 0)
            return false;
    }
    return true;
}

// The -1 for a missing widget or field is what resolveQueries and dropAutoQueries test before
// casting the number to unsigned.
int PageViewShared::fieldNumber(const FieldWidget *w)
{
    return w && w->getField() ? int(w->getField()->getNumber(true)) : -1;
}

void PageViewShared::resolveQueries(ReplyQuery *reply, FieldWidget *w, Record *record, EDC_Work workMode, int signLevel,
    const QString &text, QC_ResolveMethod method)
{
    const int number = fieldNumber(w);
    if (!reply || !record || record->count() == 0 || number < 0)
        return;
    resolveFieldQueries(reply, w, record, unsigned(number), workMode, signLevel, text, method);
}

void PageViewShared::dropAutoQueries(
    FieldWidget *w, Study *study, Record *work, Record *stored, QC_ResolveMethod method)
{
    const int number = fieldNumber(w);
    if (!work || work->count() == 0 || method == QC_RESOLVE_REPLY || number < 0)
        return;
    resetAutoQueries(w, study, work, stored, unsigned(number), method);
}

// Brings a field into view with a margin around it. False means there was no field or another one
// is highlighted; true also covers a field that was already fully visible and needed no scrolling.
bool PageViewShared::scrollToField(QScrollArea *view, QWidget *page, FieldWidget *w, int bottomReach)
{
    if (!w)
        return false;
    if (FieldWidget *lit = EDC::highlightedField(); lit && lit != w)
        return false;
    const QRect scroll = w->getScrollRect(true);
    // The field's rectangle is in page (canvas) coordinates.
    if (!page)
        page = w->parentWidget();
    const QPoint at = page ? scroll.topLeft() : w->pos();
    const QPoint globalAt = page ? page->mapToGlobal(at) : w->mapToGlobal(QPoint(0, 0));
    // Compared in global coordinates, since the page and the viewport have different origins. A
    // field of 100 by 30 needs 120 by 50 pixels to be free.
    const QRect area(globalAt, QSize(scroll.width() + 20, scroll.height() + 20));
    QWidget *viewport = view->viewport();
    const QRect seen(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    if (seen.contains(area))
        return true;
    const int x = at.x();
    const int y = at.y();
    const int right = x + scroll.width() + 19;
    const int bottom = y + scroll.height() + 19;
    const int width = viewport->width();
    int height = viewport->height() - bottomReach;
    if (view->horizontalScrollBar()->isVisible())
        height -= view->horizontalScrollBar()->height();
    // A field too wide for the viewport scrolls to the left edge. Otherwise just enough is
    // scrolled to show its right side: in a viewport of 800, a field at x 750 and 100 wide has its
    // right edge at 869 and scrolls to 69.
    int h = 0;
    if (scroll.width() + 20 > width)
        h = 0;
    else if (right > width)
        h = right - width;
    else if (x < 0)
        h = x;
    view->horizontalScrollBar()->setValue(h);
    int v = 0;
    // Puts the field 25 pixels below the top edge. When the page step equals the viewport height
    // the bracket is zero, so a field at y 900 scrolls to 875.
    if (bottom > height)
        v = y - 25 + (view->verticalScrollBar()->pageStep() - viewport->height());
    else if (y < 0)
        v = y;
    view->verticalScrollBar()->setValue(v);
    return true;
}

// Shows the wait text with the database's current wait reason and keeps it up to date. A null form
// only ends the following started earlier.
void PageViewShared::followSaveWait(PageSaveState &state, MesgForm *form, DB *db, const QString &text)
{
    QObject::disconnect(state.saveWaitWatch);
    state.saveWaitWatch = {};
    if (!form)
        return;
    const auto show = [form, text](const QString &reason) {
        form->setMesg(reason.isEmpty() ? text : text + QStringLiteral("<br><br>") + reason.toHtmlEscaped(), true);
    };
    // Called once directly, because the signal reports later changes but not the reason that
    // already holds.
    show(db ? db->waitReason() : QString());
    if (db)
        state.saveWaitWatch = QObject::connect(db, &DB::waitReasonChanged, form, show);
}
