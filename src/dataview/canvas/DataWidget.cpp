/*
 * Builds one FieldWidget for each drawable field of a plate and fills them from a record.
 * drawPlate picks the plate, drawFields makes the widgets and ends in load, and initPlate empties
 * the same widgets for another record of the plate. fieldWidgets stays sorted by record position,
 * although the editors are made from the bottom of the page up. The current record, field and
 * modes also live in the static EDC state, which has to be set for this canvas before fields are
 * evaluated and must not keep pointers to deleted widgets. A blind list gathers the boxes that the
 * page image has to cover.
 */
#include "dataview/canvas/DataWidget.h"

#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXchoiceWidget.h"
#include "entry/gui/VXcomboWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXtextWidget.h"
#include "entry/gui/VXvasWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "prefs/gui/PreferenceForm.h"

#include <QApplication>
#include <QFont>

// The plate canvas: its field widgets, made from the plate's definition,
// and the loading of a record's values into them.

bool DataWidget::is_auto_scale = false;
int DataWidget::ec_p_enter_move_to = -1;

DataWidget::DataWidget(Study *s, QWidget *parent)
    : QWidget(parent)
    , study(s)
{
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::TabFocus);
    resize(884, 1100);
    // One start gives one timeout; the timer does not repeat by itself.
    imageTimer.setSingleShot(true);
    if (s) {
        connect(s, &Study::ImageAvailable, this, &DataWidget::slotImageAvailable);
        connect(s, &Study::CRFTypeChanged, this, &DataWidget::slotCRFTypeChanged);
    }
    connect(&imageTimer, &QTimer::timeout, this, &DataWidget::slotImageTimeout);
    // A new canvas cancels a pending automatic scale of a review canvas.
    is_auto_scale = false;
}

DataWidget::~DataWidget()
{
    // The EDC pointers outlive the canvas, so those that point to it or its widgets are cleared
    // before the widgets go.
    if (EDC::curr_data_w == this)
        EDC::curr_data_w = nullptr;
    // Field widgets and editors are children; forget the current one first.
    if (EDC::curr_field_w && fieldWidgets.contains(EDC::curr_field_w))
        EDC::curr_field_w = nullptr;
    if (EDC::highlight_w && fieldWidgets.contains(EDC::highlight_w))
        EDC::highlight_w = nullptr;
    fieldWidgets.clear();
    ddeFields.clear();
    // A PageReview canvas only borrows its list through setBlindList; the other kinds own the one
    // made in drawPlate.
    if (canvasKind != PageReview)
        delete blindList;
    blindList = nullptr;
}

// ---- drawing a plate ----

void DataWidget::drawPlate(int plateNumber, Record *r, bool viewOnly)
{
    record = r;
    ec_p_enter_move_to = -1;
    // Without a plate or record no fields are drawn, yet the EDC state below is still set, so it
    // does not stay with the page before.
    if (plateNumber == 0 || !r) {
        setFocusPolicy(Qt::NoFocus);
        imageName.clear();
    } else {
        // The list must exist before drawFields, which records covers only when there is one.
        if (!blindList)
            blindList = new QList<QRect>;
        plate = study ? study->getPlate(unsigned(plateNumber)) : nullptr;
        if (!trigData) {
            QString visit = r->getField(5);
            // A blank visit stays blank; any other is passed on as the record's visit number
            // written out plainly.
            if (!visit.isEmpty())
                visit = QString::number(r->getVisitNumber());
            imageName
                = study && plate ? study->getPlateImageName(unsigned(plateNumber), visit, QString(), false) : QString();
        } else {
            // A page run for another page's checks shows no image.
            imageName.clear();
        }
        drawFields(viewOnly);
    }
    // load has already set the EDC state once; the reset drops the current field, after which
    // record and modes are set for this canvas again.
    EDC::resetField();
    entryChecksAllowed = true;
    EDC::setRecord(r, this, true);
    EDC::setSignLevel(signLevel);
    EDC::setWorkMode(workMode);
    update_view();
}

void DataWidget::takeChecksBack(Record *shown)
{
    // Hands EDC this canvas's own check permission, sign level and work mode along with the
    // record.
    EDC::takeBackPage(shown, this, entryChecksAllowed, signLevel, workMode);
}

// Removes the old widgets, places the fields, makes their widgets, connects the signals and then
// loads the record. Without a plate it stops after the clearing.
void DataWidget::drawFields(bool viewOnly)
{
    currentIndex = 0;
    currentEditor = nullptr;
    // A canvas drawn again replaces its widgets rather than stacking more.
    if (!fieldWidgets.isEmpty()) {
        // The shared pointers are cleared while fieldWidgets still tells which widgets are about
        // to be deleted.
        if (EDC::curr_field_w && fieldWidgets.contains(EDC::curr_field_w))
            EDC::curr_field_w = nullptr;
        if (EDC::highlight_w && fieldWidgets.contains(EDC::highlight_w))
            EDC::highlight_w = nullptr;
        ddeFields.clear();
        qDeleteAll(fieldWidgets);
        fieldWidgets.clear();
        // The editors and their frames are the canvas's own children.
        for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // Deletion waits for the event loop, so the old editors are hidden now and do not show
            // through the new ones.
            child->hide();
            child->deleteLater();
        }
    }
    // newFieldWidget adds the covers again, so old ones would pile up with each drawing.
    if (blindList && canvasKind != PageReview)
        blindList->clear();
    if (!plate)
        return;

    // Bottom of the page first: the editors lower on the page are made (and
    // stacked) before those above them.
    struct Placed
    {
        Field *field;
        int top;
    };
    QList<Placed> order;
    for (Field *f : plate->getFieldList(false)) {
        QRect box;
        bool placed = !f->rects.isEmpty();
        for (const QRect *r : f->rects) {
            if (r)
                box = box.united(*r);
            // One missing or empty box is enough to make the field count as not placed, even if
            // its other boxes are fine.
            placed = placed && r && !r->isEmpty();
        }
        // A blinded field with a box of no size, or none, stands somewhere
        // on the page image not known: the image beside the page is then
        // covered whole (blindedCovers).
        if (!placed && f->getHidden() != Field::HIDDEN_NO && blindList)
            blindList->append(QRect());
        if (box.isEmpty())
            continue;
        qsizetype at = 0;
        // Keeps the list in falling order of top; on a tie the later field goes in front. Tops
        // 100, 300 and 300 come out as the second 300, the first 300, then 100.
        while (at < order.size() && order.at(at).top > box.top())
            ++at;
        order.insert(at, Placed { f, box.top() });
    }

    for (const Placed &p : std::as_const(order)) {
        FieldWidget *w = newFieldWidget(p.field);
        if (!w)
            continue;
        w->setAccessBlinded(accessBlinded);
        w->initField(true, true);
        const int n = w->recordPosition();
        qsizetype at = 0;
        // The widgets are sorted by record position whatever the order of their making; with equal
        // positions the one made first stays first.
        while (at < fieldWidgets.size() && fieldWidgets.at(at)->recordPosition() <= n)
            ++at;
        fieldWidgets.insert(at, w);
    }

    for (FieldWidget *w : std::as_const(fieldWidgets)) {
        // The signals are connected after each widget has been through initField, so nothing
        // emitted there is passed on.
        connect(w, &FieldWidget::ValueChanged, this, qOverload<FieldWidget *>(&DataWidget::ValueChanged));
        connect(w, &FieldWidget::MoveFocus, this, &DataWidget::slotMoveFocus);
        connect(w, &FieldWidget::DeleteMissingValue, this, &DataWidget::DeleteMissingValue);
        connect(w, &FieldWidget::SetLastMissingValue, this, &DataWidget::SetLastMissingValue);
        connect(w, &FieldWidget::ResolveQueryByReason, this, &DataWidget::ResolveQueryByReason);
    }
    load(record, viewOnly, true);
}

// Chooses the editor kind from the field's type, draws it and records its covers. Returns null for
// a field without a box, a type with no editor, or a choice whose first box is missing or empty;
// drawFields skips those.
FieldWidget *DataWidget::newFieldWidget(Field *f)
{
    if (!f)
        return nullptr;
    Plate *p = plate ? plate.data() : f->getPlate();
    const unsigned int plateNumber = p ? p->getNumber() : 0;
    const int n = int(f->getNumber(true));

    QRect box;
    for (const QRect *r : f->rects)
        if (r)
            box = box.united(*r);
    if (box.isEmpty())
        return nullptr;

    EDC_FieldType kind;
    switch (f->getType()) {
    case Field::TYPE_NUMBER:
        // On plate 501 two fields leave the general rule: number 8 becomes a date on a new 501
        // plate, and string field 6 becomes a number.
        kind = plateNumber == 501 && p && p->isNew501Plate() && n == 8 ? EDC_TYPE_DATE : EDC_TYPE_NUMBER;
        break;
    case Field::TYPE_STRING:
        if (plateNumber == 501 && n == 6)
            kind = EDC_TYPE_NUMBER;
        else
            kind = f->getStoreLen() == f->getDisplayLen() ? EDC_TYPE_STRING : EDC_TYPE_TEXT;
        break;
    case Field::TYPE_DATE:
        kind = EDC_TYPE_DATE;
        break;
    case Field::TYPE_VAS:
        kind = EDC_TYPE_VAS;
        break;
    case Field::TYPE_CHOICE:
        // A single box for the whole choice gives a drop-down list, several boxes give one button
        // per box.
        kind = f->rects.size() == 1 ? EDC_TYPE_COMBO : EDC_TYPE_CHOICE;
        break;
    case Field::TYPE_CHECK:
        kind = EDC_TYPE_CHECK;
        break;
    case Field::TYPE_TIME:
        kind = EDC_TYPE_TIME;
        break;
    default:
        return nullptr;
    }

    const bool blinded = f->getHidden() == Field::HIDDEN_YES;
    // The widget's name is built from plate and field: plate 12, field 8 gives "plt012_008".
    auto *w = new FieldWidget(kind, this, QString::asprintf("plt%03u_%03d", plateNumber, n));
    w->field = f;
    QList<QRect> drawn;
    switch (kind) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_STRING:
    case EDC_TYPE_DATE:
    case EDC_TYPE_TIME:
        w->drawLineField(box);
        w->installMask();
        drawn << box;
        break;
    case EDC_TYPE_TEXT:
        w->drawTextField(box);
        w->installMask();
        drawn << box;
        break;
    case EDC_TYPE_VAS:
        w->drawVasField(box);
        if (w->vas_widget)
            w->vas_widget->setRange(f->getLeftValue(), f->getRightValue(), int(f->getPrecisionValue()));
        drawn << box;
        break;
    case EDC_TYPE_COMBO:
        w->drawComboField(*f->rects.first());
        drawn << *f->rects.first();
        break;
    case EDC_TYPE_CHECK:
        w->drawCheckField(box);
        drawn << box;
        break;
    case EDC_TYPE_CHOICE:
        // The group ends at its first empty box.
        for (const QRect *r : f->rects) {
            if (!r || r->isEmpty())
                break;
            w->drawChoiceField(int(drawn.size()), *r);
            drawn << *r;
        }
        // The united box can have a size although the first box has none, so a choice may still
        // end up with no buttons.
        if (drawn.isEmpty()) {
            delete w;
            return nullptr;
        }
        break;
    default:
        break;
    }
    w->setUserEditable(!w->isKeyField());
    // Only HIDDEN_YES makes the widget blinded, while the covers below take in every setting other
    // than HIDDEN_NO.
    w->setBlinded(blinded);
    // The page image beside the canvas covers masked values as it covers
    // hidden ones: on the image they would be as readable as on paper.
    if (f->getHidden() != Field::HIDDEN_NO && blindList)
        *blindList += drawn;
    return w;
}

// ---- loading a record ----

namespace {
// These kinds store a code, so the change note adds its decoded text.
bool isChoiceKind(EDC_FieldType t)
{
    return t == EDC_TYPE_CHOICE || t == EDC_TYPE_CHECK || t == EDC_TYPE_COMBO;
}
} // namespace

// Puts a record's values into the widgets. For each field the value goes in as a missing code or
// through setFieldValue, then what the field would save becomes the database value, and last the
// field is evaluated. In double entry the value is kept for comparison and the field is left
// empty.
void DataWidget::load(Record *r, bool viewOnly, bool pageEntryChecks)
{
    loadChangeNote.clear();
    record = r;
    entryChecksAllowed = pageEntryChecks;
    EDC::setRecord(r, this, pageEntryChecks);
    EDC::setSignLevel(signLevel);
    EDC::setWorkMode(workMode);
    // The EDC state above is set even when the record does not belong to this plate; the fields
    // then keep what they show.
    if (!loadsRecord(r))
        return;

    EDC_FieldEditMode editMode = EDC_EDIT_NONE;
    if (!viewOnly) {
        EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        bool userMay = false, checksMay = false;
        if (perm)
            perm->isRecEditable(r, workMode, signLevel, userMay, checksMay);
        // The user's right to edit wins over that of the checks; without a permission object, or
        // for viewing only, neither may edit.
        editMode = userMay ? EDC_EDIT_USER : checksMay ? EDC_EDIT_EC : EDC_EDIT_NONE;
    }

    FieldWidget *firstChanged = nullptr;
    for (FieldWidget *w : std::as_const(fieldWidgets)) {
        Field *f = w->field;
        if (!f)
            continue;
        const int n = w->recordPosition();
        QString value = recordValue(w, r);
        // Both stores are emptied first, so a field with no value in the record keeps nothing of
        // the record before.
        w->initDbValue(QString(), QString());
        w->initMemValue(QString());
        // Key fields and fields the user cannot see are left out of double entry and load their
        // value as usual.
        const bool dde = workMode == EDC_WORK_DDE && !w->isKeyField() && w->hasAccessBlinded()
            && w->getFieldMode() != EDC_FIELD_HIDDEN;

        if (!value.isEmpty()) {
            if (loadsAsMissing(f, value)) {
                w->initDbValue(QString(), value);
                if (dde) {
                    // The missing code is taken off the field but kept as the first entry, to
                    // compare with what is typed.
                    w->setMissingValue(QString());
                    w->initMemValue(value);
                } else {
                    w->setMissingValue(value);
                }
            } else {
                if (n == 6 || n == 5) {
                    int width = int(f->getStoreLen());
                    QString format = f->getFormat();
                    if (plate->getNumber() == 501)
                        format.remove(QLatin1Char('-'));
                    if (!format.isEmpty())
                        width = int(format.size());
                    if (width > 0) {
                        // Pads to the width and then drops surplus leading zeros. At width 4 "12"
                        // becomes "0012" and "000123" becomes "0123", while "12345" stays, since
                        // only zeros are removed.
                        value = value.rightJustified(width, QLatin1Char('0'));
                        while (value.size() > width && value.startsWith(QLatin1Char('0')))
                            value.remove(0, 1);
                    }
                }
                // The value put in is no change by the user. The editors take
                // their mode once, below, rather than view mode first and back.
                w->edit_mode = EDC_EDIT_NONE;
                w->cursor_home_after_value = !dde;
                const QString message = w->setFieldValue(value);
                w->cursor_home_after_value = false;
                if (!dde && !message.isEmpty()) {
                    // The note shows values only of fields the user may see.
                    const bool shown = w->hasAccessBlinded() && !w->isMasked();
                    const QString stored = w->fieldValueToSave();
                    loadChangeNote += tr("<br><b>Field %1").arg(n + 1) + QLatin1Char(' ')
                        + f->getDecodedShortName().toHtmlEscaped() + QStringLiteral("</b>: ") + message.toHtmlEscaped();
                    if (shown) {
                        loadChangeNote += tr("<br><b>database value</b>: ") + value.toHtmlEscaped()
                            + tr("<br><b>modified value</b>: ")
                            + (stored.isEmpty() ? tr("(none)") : stored.toHtmlEscaped());
                        if (isChoiceKind(w->getType()))
                            loadChangeNote += QStringLiteral(" (") + w->decodeValue(stored).toHtmlEscaped()
                                + QStringLiteral(")<br>");
                        else
                            loadChangeNote += QStringLiteral("<br>");
                    } else {
                        loadChangeNote += QStringLiteral("<br>");
                    }
                    if (!firstChanged)
                        firstChanged = w;
                }
                // From here on value is what the field would save, which can differ from the
                // record after a change on loading.
                value = w->fieldValueToSave();
                w->initDbValue(value, QString());
                if (dde) {
                    // The first entry stays the comparison value; the field
                    // starts empty for the second.
                    w->setFieldValue(QString());
                    // The field looks empty, but the database does hold a value.
                    w->db_blank = false;
                    w->initMemValue(value);
                } else {
                    if (!value.isEmpty()) {
                        const bool legal = EDC::isLegalValue(f, value);
                        w->db_illegal = !legal;
                        // The colour below asks the same of the same value.
                        w->legal_checked = value;
                        w->legal_answer = legal;
                        w->legal_known = true;
                    }
                    if (w->line_widget)
                        w->line_widget->setCursorPosition(0);
                }
                w->setViewMode(viewOnly ? EDC_EDIT_NONE : editMode);
            }
            if (!dde) {
                w->initMemValue(w->fieldValueToSave());
                w->db_blank = w->isNullValue();
            }
        }
        // Empty fields are evaluated too, so their state matches the new record.
        EDC::evaluateField(w, r);
        w->legal_known = false;
    }
    // One signal is sent, for the first changed field and only after the loop, so a receiver finds
    // all values loaded and loadChangeNote complete.
    if (firstChanged)
        emit ValueChanged(firstChanged);
}

// Clears the widgets for another record without making them again. next names the record to be
// loaded straight after; for it initField is told which work load will do anyway, so a caller that
// passes next has to follow with load.
void DataWidget::initPlate(const QString &visit, bool viewOnly, bool reset, Record *next)
{
    loadChangeNote.clear();
    if (!trigData && plate && canvasKind != Batch && study)
        imageName = study->getPlateImageName(plate->getNumber(), visit, QString(), false);
    const bool loading = next && loadsRecord(next);
    for (FieldWidget *w : std::as_const(fieldWidgets)) {
        // The constant put in is no change by the user; the editors take the
        // page's mode once, after it, rather than view mode first and back.
        w->edit_mode = EDC_EDIT_NONE;
        // The load that follows colours every field that has one.
        w->initField(false, reset, loading && loadSetsLineText(w, next), loading && w->field);
        w->setViewMode(viewOnly);
    }
    if (reset) {
        currentIndex = 0;
        currentEditor = nullptr;
        EDC::resetField();
    }
    if (!trigData && canvasKind != Batch)
        update_view();
}

bool DataWidget::loadsRecord(const Record *r) const
{
    // An empty record, or one of another plate, is not loaded.
    return plate && r && r->count() > 0 && r->getPlateNumber() == plate->getNumber();
}

QString DataWidget::recordValue(const FieldWidget *w, const Record *r) const
{
    const int n = w->recordPosition();
    // A visit number fixed by the plate replaces whatever the record holds at position 5.
    return n == 5 && w->isFixVisitNumber() ? QString::number(w->getFixVisitNumber()) : r->getField(unsigned(n));
}

bool DataWidget::loadSetsLineText(FieldWidget *w, const Record *r) const
{
    // As load goes: a value that is no missing code is put in by
    // setFieldValue, which sets a line editor's whole text (a constant
    // field's editor it leaves alone).
    Field *f = w->field;
    // Any doubt gives false, which leaves the clearing of the editor to initField.
    if (!f || !w->line_widget || w->isConstant())
        return false;
    switch (w->getType()) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_STRING:
    case EDC_TYPE_DATE:
    case EDC_TYPE_TIME:
        break;
    default:
        return false;
    }
    const QString value = recordValue(w, r);
    if (value.isEmpty())
        return false;
    return !loadsAsMissing(f, value);
}

bool DataWidget::loadsAsMissing(const Field *f, const QString &value) const
{
    // In a constant field a missing code counts as missing only when it is the constant itself;
    // any other loads as an ordinary value. Without a study nothing counts as missing.
    return (!f->isConstant() || value == f->getConstantValue()) && study && study->missingMap.isMissingCode(value);
}

void DataWidget::updateDbValue()
{
    for (FieldWidget *w : std::as_const(fieldWidgets))
        w->updateDbValue();
}

// ---- accessors ----

FieldWidget *DataWidget::getFieldWidget(Field *f) const
{
    // Fields are compared by pointer, so an equal field of another plate object is not found.
    for (FieldWidget *w : fieldWidgets)
        if (w->field == f)
            return w;
    return nullptr;
}

FieldWidget *DataWidget::getFieldWidget(int i) const
{
    return i >= 0 && i < fieldWidgets.size() ? fieldWidgets.at(i) : nullptr;
}

int DataWidget::getFieldIndex(FieldWidget *w) const
{
    // Gives -1 for a widget that is not on this canvas.
    return int(fieldWidgets.indexOf(w));
}

FieldWidget *DataWidget::findFieldWidget(int recordIndex) const
{
    for (FieldWidget *w : fieldWidgets)
        if (w->recordPosition() == recordIndex)
            return w;
    return nullptr;
}

void DataWidget::setBlindList(QList<QRect> *list)
{
    // The other kinds own their list, so a borrowed one is refused; the destructor would otherwise
    // delete it.
    if (canvasKind == PageReview)
        blindList = list;
}

void DataWidget::setAccessBlinded(bool access)
{
    accessBlinded = access;
    if (canvasKind != PageReview && blindList && !blindList->isEmpty())
        for (FieldWidget *w : std::as_const(fieldWidgets))
            if (w->isBlinded() && w->hasAccessBlinded() != access)
                w->setAccessBlinded(access);
    // The widget's own flag, beside its editors'.
    for (FieldWidget *w : std::as_const(fieldWidgets))
        w->setMaskedAccess(access);
}

void DataWidget::changeDataEntryFont()
{
    PreferenceForm *prefs = EDC::getPrefWin();
    // Without a preference window the application's font is used.
    const QFont font = prefs ? prefs->dataEntryFont() : QApplication::font();
    for (FieldWidget *w : std::as_const(fieldWidgets)) {
        switch (w->getType()) {
        case EDC_TYPE_VAS:
        case EDC_TYPE_CHOICE:
        case EDC_TYPE_CHECK:
            continue;
        default:
            break;
        }
        QWidget *e = w->widget();
        if (!e || e->font() == font)
            return;
        e->setFont(font);
    }
}

bool DataWidget::isVisibleField(const FieldWidget *w)
{
    // Blinding and the hidden field mode each make a field invisible; a null widget counts as
    // invisible too.
    return w && w->hasAccessBlinded() && w->getFieldMode() != EDC_FIELD_HIDDEN;
}
