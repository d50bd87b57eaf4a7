/*
 * Forwards each call to the page, canvas or editor it names and gives a fixed neutral answer when
 * that target is absent, so callers need no null tests of their own for most calls. Page calls are
 * routed by kind through dataFor() and faxFor(), of which at most one gives a page. The bridge
 * owns neither page: both are watched through QPointer and may vanish between calls, so the page
 * is looked up anew on each call and never cached.
 */
#include "dataview/EcPageBridge.h"

#include "dataview/DataForm.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "model/Record.h"
#include "prefs/gui/PreferenceForm.h"

// ---- the Data page (kind 0) and the Faxes page (kind 1) ----

namespace {
constexpr int dataKind = 0;
constexpr int faxKind = 1;
} // namespace

void EcPageBridge::setDataPage(DataForm *page)
{
    data = page;
}

DataForm *EcPageBridge::dataPage() const
{
    return data.data();
}

// faxObject turns null by itself when the page is destroyed, but the plain pointer fax does not.
// fax may therefore be used only through this test, and the two members have to be set together.
EcFaxPage *EcPageBridge::faxCalls() const
{
    return faxObject ? fax : nullptr;
}

// A kind other than 0 or 1 gets null here and from faxFor(). For kind 3, hasPageWindow() is false,
// the query calls return false and the void calls do nothing.
DataForm *EcPageBridge::dataFor(int kind) const
{
    return kind == dataKind ? data.data() : nullptr;
}

EcFaxPage *EcPageBridge::faxFor(int kind) const
{
    return kind == faxKind ? faxCalls() : nullptr;
}

bool EcPageBridge::hasPageWindow(int kind)
{
    return dataFor(kind) != nullptr || faxFor(kind) != nullptr;
}

// method is cast without a range check, so callers have to pass the value of a QC_ResolveMethod
// enumerator.
void EcPageBridge::autoResolveQuery(int kind, FieldWidget *f, const QString &value, int method)
{
    if (DataForm *page = dataFor(kind))
        page->autoResolveQuery(f, value, QC_ResolveMethod(method));
    else if (EcFaxPage *page = faxFor(kind))
        page->autoResolveQuery(f, value, QC_ResolveMethod(method));
}

// False means either that no page of this kind exists or that the page itself answered false;
// hasPageWindow() tells the two apart. code, type and use are all plain ints passed on by
// position, so swapping two of them would still compile.
bool EcPageBridge::ecAddQuery(int kind, FieldWidget *f, Record *r, int code, const QString &text, int type, int use,
    const QString &note, const QString &title)
{
    if (EcFaxPage *page = faxFor(kind))
        return page->ecAddQuery(f, r, code, text, type, use, note, title);
    DataForm *page = dataFor(kind);
    return page && page->ecAddQuery(f, r, code, text, type, use, note, title);
}

bool EcPageBridge::ecReplyQuery(int kind, FieldWidget *f, Record *r, int code, const QString &text, int type, int use,
    const QString &note, const QString &title)
{
    if (EcFaxPage *page = faxFor(kind))
        return page->ecReplyQuery(f, r, code, text, type, use, note, title);
    DataForm *page = dataFor(kind);
    return page && page->ecReplyQuery(f, r, code, text, type, use, note, title);
}

// The cast is needed because the pages take a non-const pointer. A page that began to write
// through it would change options the caller handed over as const.
bool EcPageBridge::ecModifyQuery(
    int kind, FieldWidget *f, Record *r, const qcedit_data *options, const QString &title, bool interactive)
{
    // The pages only read the options.
    if (EcFaxPage *page = faxFor(kind))
        return page->ecModifyQuery(f, r, const_cast<qcedit_data *>(options), title, interactive);
    DataForm *page = dataFor(kind);
    return page && page->ecModifyQuery(f, r, const_cast<qcedit_data *>(options), title, interactive);
}

// Here the code comes before the record, the reverse of the add and reply calls.
bool EcPageBridge::ecDeleteQuery(int kind, FieldWidget *f, int code, Record *r, const QString &title, bool interactive)
{
    if (EcFaxPage *page = faxFor(kind))
        return page->ecDeleteQuery(f, code, r, title, interactive);
    DataForm *page = dataFor(kind);
    return page && page->ecDeleteQuery(f, code, r, title, interactive);
}

// Without a page the result is a null string, so a caller testing isEmpty() cannot tell that from
// a page that returned empty text.
QString EcPageBridge::ecAddReason(int kind, FieldWidget *f, Record *r, const QString &text, bool interactive)
{
    if (EcFaxPage *page = faxFor(kind))
        return page->ecAddReason(f, r, text, interactive);
    DataForm *page = dataFor(kind);
    return page ? page->ecAddReason(f, r, text, interactive) : QString();
}

void EcPageBridge::ecSetSignLevel(int kind, int level)
{
    if (DataForm *page = dataFor(kind))
        page->ecSetSignLevel(level);
    else if (EcFaxPage *page = faxFor(kind))
        page->ecSetSignLevel(level);
}

// Takes no kind: this call and workingPatient() go to the Data page, whichever page the checks run
// for.
void EcPageBridge::updateEcMaskField()
{
    if (data)
        data->updateEcMaskField();
}

// -1 stands for no Data page.
qint64 EcPageBridge::workingPatient()
{
    return data ? data->workingPatient() : -1;
}

void EcPageBridge::runLongJob(int kind, bool busy)
{
    if (DataForm *page = dataFor(kind))
        page->runLongJob(busy);
    else if (EcFaxPage *page = faxFor(kind))
        page->runLongJob(busy);
}

bool EcPageBridge::workingFax()
{
    EcFaxPage *page = faxCalls();
    return page && page->workingFax();
}

// The help built-in's text ("EC_HELP:" and the help) for the page the
// checks act on.
void EcPageBridge::showHelp(const QString &text)
{
    // The text is dropped unless the Faxes page is alive, a handler exists and that handler
    // reports the fax window as its own.
    EdcEC *ec = EDC::getEcHandler();
    EcFaxPage *page = faxCalls();
    if (page && ec && ec->isFaxWindow())
        page->slotHelpMessage(text);
}

// ---- the canvas ----

int EcPageBridge::pageKind(DataWidget *w)
{
    // 0 is the Data page's kind, so a missing canvas has to answer -1 or it would pass for a Data
    // page.
    return w ? w->canvasKind : -1;
}

int EcPageBridge::workMode(DataWidget *w)
{
    return w ? int(w->workMode) : 0;
}

int EcPageBridge::signLevel(DataWidget *w)
{
    return w ? w->signLevel : 0;
}

// A page is lost when the record it shows is.
bool EcPageBridge::isLostPage(DataWidget *w)
{
    // The count is tested before isLost(), so a page with no record, or with an empty one, is not
    // reported as lost.
    Record *r = w ? w->getRecord() : nullptr;
    return r && r->count() > 0 && r->isLost(false);
}

int EcPageBridge::fieldCount(DataWidget *w)
{
    // A missing canvas counts zero fields, so a loop over the indexes does not run at all.
    return w ? w->fieldCount() : 0;
}

FieldWidget *EcPageBridge::getFieldWidget(DataWidget *w, int index)
{
    return w ? w->getFieldWidget(index) : nullptr;
}

TrigData *EcPageBridge::getTrigData(DataWidget *w)
{
    return w ? w->getTrigData() : nullptr;
}

void EcPageBridge::ecMoveToField(DataWidget *w, int position, int direction)
{
    if (w)
        w->ecMoveToField(position, direction);
}

bool EcPageBridge::ecSetFieldIllegal(DataWidget *w, int position, bool entryCheck, bool illegal)
{
    return w && w->ecSetFieldIllegal(position, entryCheck, illegal);
}

void EcPageBridge::faxKeyChangedByEc(DataWidget *w, FieldWidget *f)
{
    if (w)
        w->faxKeyChangedByEc(f);
}

void EcPageBridge::valueChanged(DataWidget *w, bool changed)
{
    // Qt signals are public member functions, which lets the bridge emit on the canvas's behalf.
    // The argument has to stay a bool for the whole-page form of the signal to be chosen.
    if (w)
        emit w->ValueChanged(changed);
}

void EcPageBridge::repaint(DataWidget *w)
{
    // repaint() paints at once, whereas update() would wait for the event loop.
    if (w)
        w->repaint();
}

// ---- one field editor ----

Field *EcPageBridge::field(FieldWidget *f)
{
    return f ? f->getField() : nullptr;
}

int EcPageBridge::fieldType(FieldWidget *f)
{
    return f ? int(f->getType()) : 0;
}

int EcPageBridge::fieldMode(FieldWidget *f)
{
    return f ? int(f->getFieldMode()) : int(EDC_FIELD_NORMAL);
}

void EcPageBridge::setFieldMode(FieldWidget *f, int mode)
{
    // A number outside this range is ignored and the editor keeps its mode. The test relies on
    // VIEWONLY being the lowest and IMMUTABLE the highest accepted enumerator.
    if (f && mode >= EDC_FIELD_VIEWONLY && mode <= EDC_FIELD_IMMUTABLE)
        f->setFieldMode(EDC_FieldMode(mode));
}

// The handler asks whether the editor takes values at all (constant or in
// view mode), not whether the user may type into it.
bool EcPageBridge::isViewMode(FieldWidget *f)
{
    return f && f->isViewMode(false);
}

bool EcPageBridge::isKeyField(FieldWidget *f)
{
    return f && f->isKeyField();
}

bool EcPageBridge::isNumberType(FieldWidget *f)
{
    return f && f->isNumberType();
}

bool EcPageBridge::isMasked(FieldWidget *f)
{
    return f && f->isMasked();
}

bool EcPageBridge::isBlinded(FieldWidget *f)
{
    return f && f->isBlinded();
}

bool EcPageBridge::hasAccessBlinded(FieldWidget *f)
{
    // Unlike the tests above, a missing editor answers true, so it is not taken for a field the
    // user is barred from.
    return !f || f->hasAccessBlinded();
}

QString EcPageBridge::fieldValueToSave(FieldWidget *f)
{
    return f ? f->fieldValueToSave() : QString();
}

QString EcPageBridge::setFieldValue(FieldWidget *f, const QString &value)
{
    return f ? f->setFieldValue(value) : QString();
}

void EcPageBridge::setMissingValue(FieldWidget *f, const QString &code)
{
    if (f)
        f->setMissingValue(code);
}

void EcPageBridge::initLastValue(FieldWidget *f, const QString &value, const QString &code)
{
    if (f)
        f->initLastValue(value, code);
}

void EcPageBridge::updateMemValue(FieldWidget *f)
{
    if (f)
        f->updateMemValue();
}

QString EcPageBridge::decodeValue(FieldWidget *f, const QString &value)
{
    return f ? f->decodeValue(value) : QString();
}

void EcPageBridge::setEcChangeValue(FieldWidget *f, const QString &checkName, bool changed, bool autoReasonOff)
{
    if (f)
        f->setEcChangeValue(checkName, changed, autoReasonOff);
}

void EcPageBridge::setEcAutoReasonOff(FieldWidget *f, bool off)
{
    if (f)
        f->ec_auto_rsn_off = off;
}

void EcPageBridge::setEcLeaveIllegal(FieldWidget *f, bool on)
{
    if (f)
        f->setEcLeaveIllegal(on);
}

// While set, the editor's own change handlers leave the check's legality
// marks alone.
void EcPageBridge::setEcAssigning(FieldWidget *f, bool on)
{
    // The mark stays until a call with false, so each call with true needs its counterpart on
    // every path out of the assignment.
    if (f)
        f->ec_assigning = on;
}

// The editors repaint on a change of colour only: another colour and back
// draws the field in its new mode.
void EcPageBridge::refreshColor(FieldWidget *f)
{
    if (!f)
        return;
    // The interim colour has to differ from the current one or no repaint follows. NORMAL goes to
    // BLANK and back; any other colour, BLANK included, goes to NORMAL and back.
    const ColorCode code = f->getFieldColor();
    f->setFieldColor(code == EDC_COLOR_NORMAL ? EDC_COLOR_BLANK : EDC_COLOR_NORMAL, false);
    f->setFieldColor(code, false);
}

bool EcPageBridge::isValueChangedByEc(FieldWidget *f, const QString &value)
{
    return EDC::isValueChangedByEc(f, value);
}

bool EcPageBridge::isValueChangedByEc(FieldWidget *f)
{
    return EDC::isValueChangedByEc(f);
}

void EcPageBridge::evaluateField(FieldWidget *f, Record *record)
{
    if (f)
        EDC::evaluateField(f, record);
}

// ---- preferences ----

bool EcPageBridge::hasPrefWin()
{
    return EDC::getPrefWin() != nullptr;
}

// There are three outcomes: true with an empty error, false with an empty error when there is no
// preferences window, and false with the form's own text when it rejects the setting. Clearing
// error first keeps text from an earlier call out of the first two.
bool EcPageBridge::setEcPref(const QString &name, const QString &value, int duration, QString &error)
{
    error.clear();
    PreferenceForm *form = EDC::getPrefWin();
    if (!form)
        return false;
    if (form->setEcPref(name, value, duration))
        return true;
    error = form->getErrorString();
    return false;
}

QString EcPageBridge::getEcPref(const QString &name)
{
    // Without a preferences window the value is a null string; hasPrefWin() distinguishes that
    // from a preference that is empty.
    PreferenceForm *form = EDC::getPrefWin();
    return form ? form->getEcPref(name) : QString();
}
