/*
 * Works out what a form field's properties are when the field itself, its style or its source
 * field may supply them, and keeps its codes, lengths, ids and display texts. A getter climbs
 * through parentField while the property is locked above or inherited, and reads the member of the
 * field where it stops (effectiveOwner). A setter writes the field's own member, or the parent's
 * value when a lock above forbids a change. The type takes a path of its own, along the style
 * links alone. Constructors reset the field first and then attach it to its plate, module or
 * study.
 */
#include "model/Field.h"

#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "util/ClientModes.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

// These tables are indexed by the enum value itself, so a new or moved value must change both the
// table and the count that getPropValue passes to its label helper. QT_TRANSLATE_NOOP only marks a
// text for translation; tr looks it up when it is shown.
const char *const EDC_FIELDTYPES[8] = {
    QT_TRANSLATE_NOOP("Field", "Unknown"),
    QT_TRANSLATE_NOOP("Field", "Number"),
    QT_TRANSLATE_NOOP("Field", "String"),
    QT_TRANSLATE_NOOP("Field", "Date"),
    QT_TRANSLATE_NOOP("Field", "VAS"),
    QT_TRANSLATE_NOOP("Field", "Choice"),
    QT_TRANSLATE_NOOP("Field", "Check"),
    QT_TRANSLATE_NOOP("Field", "Time"),
};
const char *const EDC_FIELDREQUIRED[3] = {
    QT_TRANSLATE_NOOP("Field", "Optional"),
    QT_TRANSLATE_NOOP("Field", "Required"),
    QT_TRANSLATE_NOOP("Field", "Essential"),
};
const char *const EDC_FIELDHIDDEN[3] = {
    QT_TRANSLATE_NOOP("Field", "No"),
    QT_TRANSLATE_NOOP("Field", "Yes"),
    QT_TRANSLATE_NOOP("Field", "Masked"),
};
const char *const EDC_FIELDMAPPING[3] = {
    QT_TRANSLATE_NOOP("Field", "None"),
    QT_TRANSLATE_NOOP("Field", "To Upper"),
    QT_TRANSLATE_NOOP("Field", "To Lower"),
};
const char *const Utility_Type_Str[5] = {
    QT_TRANSLATE_NOOP("Field", "Standard"),
    QT_TRANSLATE_NOOP("Field", "Visit Date"),
    QT_TRANSLATE_NOOP("Field", "eSignature Name"),
    QT_TRANSLATE_NOOP("Field", "eSignature Date"),
    QT_TRANSLATE_NOOP("Field", "eSignature Time"),
};
const char *const EDC_DATEROUNDING[4] = {
    QT_TRANSLATE_NOOP("Field", "None"),
    QT_TRANSLATE_NOOP("Field", "Beginning"),
    QT_TRANSLATE_NOOP("Field", "Middle"),
    QT_TRANSLATE_NOOP("Field", "End"),
};
// FP_COUNT fixes the size, so a property added to the enum without a text here leaves a null
// pointer at the end instead of failing to compile.
const char *const Field_Property_Str[FP_COUNT] = {
    QT_TRANSLATE_NOOP("Field", "Number"),
    QT_TRANSLATE_NOOP("Field", "Name"),
    QT_TRANSLATE_NOOP("Field", "Style"),
    QT_TRANSLATE_NOOP("Field", "Type"),
    QT_TRANSLATE_NOOP("Field", "Alias"),
    QT_TRANSLATE_NOOP("Field", "Description"),
    QT_TRANSLATE_NOOP("Field", "Prompt"),
    QT_TRANSLATE_NOOP("Field", "Legal"),
    QT_TRANSLATE_NOOP("Field", "Help"),
    QT_TRANSLATE_NOOP("Field", "Need"),
    QT_TRANSLATE_NOOP("Field", "Reason Level"),
    QT_TRANSLATE_NOOP("Field", "Only if changing non-blank value"),
    QT_TRANSLATE_NOOP("Field", "Hidden"),
    QT_TRANSLATE_NOOP("Field", "Display"),
    QT_TRANSLATE_NOOP("Field", "Store"),
    QT_TRANSLATE_NOOP("Field", "Format"),
    QT_TRANSLATE_NOOP("Field", "Year"),
    QT_TRANSLATE_NOOP("Field", "Use"),
    QT_TRANSLATE_NOOP("Field", "Impute"),
    QT_TRANSLATE_NOOP("Field", "Constant"),
    QT_TRANSLATE_NOOP("Field", "Constant Value"),
    QT_TRANSLATE_NOOP("Field", "Mapping"),
    QT_TRANSLATE_NOOP("Field", "Units"),
    QT_TRANSLATE_NOOP("Field", "Precision"),
    QT_TRANSLATE_NOOP("Field", "Left Value"),
    QT_TRANSLATE_NOOP("Field", "Right Value"),
    QT_TRANSLATE_NOOP("Field", "Skip"),
    QT_TRANSLATE_NOOP("Field", "Skip Condition"),
    QT_TRANSLATE_NOOP("Field", "Plate Enter"),
    QT_TRANSLATE_NOOP("Field", "Field Enter"),
    QT_TRANSLATE_NOOP("Field", "Field Exit"),
    QT_TRANSLATE_NOOP("Field", "Plate Exit"),
    QT_TRANSLATE_NOOP("Field", "Coding"),
    QT_TRANSLATE_NOOP("Field", "Comment"),
};
const char *const boolYesNo[2] = {
    QT_TRANSLATE_NOOP("Field", "No"),
    QT_TRANSLATE_NOOP("Field", "Yes"),
};

namespace {

// Parent chains are a handful of links deep; the cap only keeps a corrupt
// setup with a cycle from looping.
constexpr int kMaxChain = 64;

// The shared bit helpers take a writable word; reading goes through a copy.
bool bitOf(unsigned int word, unsigned int bit)
{
    return testBit(&word, bit);
}

// Whether the field or anything above it (its style and its source field,
// each with their own parents) locks the property. Walked with a bounded
// stack so that a corrupt setup with a cycle still ends.
bool lockedIn(const Field *f, Field::PropertyType p)
{
    if (!f)
        return false;
    const Field *stack[kMaxChain];
    int top = 0;
    // Both links of a node are followed, so an ancestor reached by two ways is visited twice. In a
    // cycle the 256 visits run out, and the property counts as unlocked if no lock was met by
    // then.
    int budget = 4 * kMaxChain;
    stack[top++] = f;
    while (top > 0 && budget-- > 0) {
        const Field *node = stack[--top];
        if (bitOf(node->lockedBitmap, p))
            return true;
        if (node->style && top < kMaxChain)
            stack[top++] = node->style;
        if (node->sourceField && top < kMaxChain)
            stack[top++] = node->sourceField;
    }
    return false;
}

// Counts the minus sign as well, since it takes up room in the field: -10 gives 3.
int decimalDigits(long long v)
{
    return int(QString::number(v).length());
}

} // namespace

// ---------------------------------------------------------------- codings

QString FieldCodings::getLabel(int position, bool &found) const
{
    // found tells a position without a label from one whose label is empty; the returned text is
    // empty for both.
    found = labels.contains(position);
    return labels.value(position);
}

bool FieldCodings::contains(unsigned short value) const
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.value() == value)
            return true;
    return false;
}

// Returns one past the highest position, not the position itself, so that it can serve as a loop
// bound: codes at 0 and 4 give 5, and no codes give 0.
int FieldCodings::maxKey() const
{
    if (values.isEmpty())
        return 0;
    int highest = values.cbegin().key();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        highest = qMax(highest, it.key());
    return highest + 1;
}

bool FieldCodings::hasBlanks(bool skipFirst) const
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (skipFirst && it.key() == 0)
            continue;
        // A position that has a value but no label counts as blank too.
        if (labels.value(it.key()).trimmed().isEmpty())
            return true;
    }
    return false;
}

void FieldCodings::removeBlanks(bool keepFirst)
{
    // Works on a copy of the keys, as entries are removed from the hash during the loop.
    const QList<int> keys = values.keys();
    for (int key : keys) {
        if (keepFirst && key == 0)
            continue;
        if (labels.value(key).trimmed().isEmpty()) {
            values.remove(key);
            labels.remove(key);
        }
    }
    cleanup();
}

// Renumbers the positions from 0 without gaps, keeping their order: codes at 0, 2 and 5 move to 0,
// 1 and 2. A label whose position has no value is dropped. Anything that remembers a position from
// before the call must look it up again.
void FieldCodings::cleanup()
{
    QList<int> keys = values.keys();
    // QHash gives its keys in no set order; without the sort the codes would be shuffled.
    std::sort(keys.begin(), keys.end());
    QHash<int, unsigned short> newValues;
    QHash<int, QString> newLabels;
    int position = 0;
    for (int key : keys) {
        newValues.insert(position, values.value(key));
        newLabels.insert(position, labels.value(key));
        ++position;
    }
    values = newValues;
    labels = newLabels;
}

// Compares by position, so the same codes in another order differ. Labels at positions without a
// value play no part.
bool FieldCodings::isSame(const FieldCodings &other) const
{
    if (values.size() != other.values.size())
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (other.values.value(it.key(), 0) != it.value())
            return false;
        if (other.labels.value(it.key()) != labels.value(it.key()))
            return false;
    }
    return true;
}

// Only shrinks: positions from count upwards are dropped, and a shorter set is not filled up.
void FieldCodings::resize(int count)
{
    const QList<int> keys = values.keys();
    for (int key : keys) {
        if (key >= count) {
            values.remove(key);
            labels.remove(key);
        }
    }
}

bool FieldCodings::hasUniqueCoding() const
{
    QSet<unsigned short> seen;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (seen.contains(it.value()))
            return false;
        seen.insert(it.value());
    }
    return true;
}

bool FieldCodings::hasUniqueLabels(bool skipBlanks) const
{
    QSet<QString> seen;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto label = labels.constFind(it.key());
        if (label == labels.cend())
            continue;
        // The blank test trims the label but the comparison does not, so "Yes" and "Yes " count as
        // two different labels.
        if (skipBlanks && label.value().trimmed().isEmpty())
            continue;
        if (seen.contains(label.value()))
            return false;
        seen.insert(label.value());
    }
    return true;
}

void FieldCodings::copy(const FieldCodings &other)
{
    // Besides saving work, this covers copying a set onto itself, where the clearing below would
    // empty the source before it was read.
    if (isSame(other))
        return;
    values.clear();
    labels.clear();
    for (auto it = other.values.cbegin(); it != other.values.cend(); ++it) {
        values.insert(it.key(), it.value());
        labels.insert(it.key(), other.labels.value(it.key()));
    }
}

// ---------------------------------------------------------- construction

Field::Field(Plate *ownerPlate, bool assignId)
{
    // reset nulls the plate and study pointers, so it has to run before they are set. The study in
    // turn must be known before assignNewId, which draws the id from it.
    reset();
    plate = ownerPlate;
    if (plate) {
        plate->addField(this);
        study = plate->study;
    }
    number = 0;
    if (assignId)
        assignNewId();
}

Field::Field(ModuleRef *ref, bool assignId)
{
    reset();
    number = 0;
    if (ref) {
        plate = ref->plate;
        // A reference that stands on a plate takes the plate's study; its own study is used only
        // when it has no plate.
        study = plate ? plate->study : ref->study;
        moduleRef = ref;
        ref->addField(this);
    }
    if (assignId)
        assignNewId();
}

Field::Field(Module *ownerModule, bool assignId, bool inheritAll)
{
    reset();
    number = 0;
    module = ownerModule;
    if (module) {
        module->addField(this);
        study = module->study;
    }
    if (assignId)
        assignNewId();
    // Marks properties 0 to 27 as inherited. The field has no style or source field yet, so there
    // is no lock above that would make setInherited clear the bits instead.
    if (inheritAll)
        for (unsigned int p = 0; p <= 27; ++p)
            setInherited(PropertyType(p), true);
}

Field::Field(Study *ownerStudy, QString styleNameGiven, bool assignId)
{
    reset();
    number = 0;
    if (ownerStudy)
        ownerStudy->addStyle(styleNameGiven, this);
    study = ownerStudy;
    styleName = styleNameGiven;
    if (assignId)
        assignNewId();
}

// The field owns its rectangles; the plate, study, style and source field are only pointed at.
Field::~Field()
{
    qDeleteAll(rects);
    rects.clear();
}

// Takes the study's next id and moves the counter on. A field without a study keeps id 0.
void Field::assignNewId()
{
    if (!study)
        return;
    id = study->nextFieldID;
    study->setNextFieldID(id + 1);
}

void Field::setID(unsigned int newId)
{
    id = newId;
    // Keeps the counter above every id set here, so that assignNewId does not hand one out again:
    // with the counter at 10, setting 15 moves it to 16, while setting 4 leaves it.
    if (study && newId >= study->nextFieldID)
        study->setNextFieldID(newId + 1);
}

// With recordIndex the answer is the position in a record line, where the plate number stands at
// 4. On a plate that is not sequence-coded, field 2 is at 6; on a sequence-coded one the fields
// start a position later, so field 1 is at 6. Without a plate the plain number comes back even
// when the position was asked for.
unsigned int Field::getNumber(bool recordIndex) const
{
    if (!recordIndex || !plate)
        return number;
    return number + 4 + (plate->sequenceCoded ? 1 : 0);
}

bool Field::numberCompare(const Field *a, const Field *b)
{
    if (!a || !b)
        return false;
    return a->getNumber(true) < b->getNumber(true);
}

Module *Field::getModule() const
{
    if (moduleRef)
        return moduleRef->rootModule;
    return module;
}

bool Field::isKeyField() const
{
    if (!plate)
        return false;
    // The same as a record position below 7: fields 0 to 2 are keys on an ordinary plate, and only
    // 0 and 1 on a sequence-coded one. BlindingTable relies on the same boundary when it leaves
    // positions 0 to 6 alone.
    return number + (plate->sequenceCoded ? 1u : 0u) < 3u;
}

// Follows the style links only, never the source field, up to the style that has none above it.
// For a field without a style that is the field itself.
const Field *Field::rootStyle() const
{
    const Field *f = this;
    for (int step = 0; step < kMaxChain && f->style; ++step)
        f = f->style;
    return f;
}

Field::Field_Type Field::getType() const
{
    return rootStyle()->type;
}

// A field with a style cannot choose its type: the argument is ignored and the root style's type
// is stored again.
void Field::setType(Field_Type t)
{
    if (style)
        type = rootStyle()->type;
    else
        type = t;
}

// Climbs through parentField whatever the lock and inherited bits say, so the name is that of the
// topmost parent.
QString Field::getStyle() const
{
    const Field *f = this;
    for (int step = 0; step < kMaxChain && f->parentField(); ++step)
        f = f->parentField();
    return f->styleName;
}

void Field::setStyle(QString newName)
{
    // A field that has a style takes its name from there, so only a field without one can be
    // renamed, and not to an empty name.
    if (!style && !newName.isEmpty())
        styleName = newName;
}

void Field::setStylePtr(Field *newStyle, bool propagate)
{
    // Null is ignored, so a style can be replaced here but not taken away.
    if (!newStyle)
        return;
    style = newStyle;
    // The type and the style name are stored as copies because code such as evaluateFieldLength
    // and decodeLegalRange reads the type member directly. They go stale if the root style's type
    // is changed later without setting the style again.
    type = rootStyle()->type;
    styleName = newStyle->getStyle();
    // Only a field that is not itself an instance passes the style on, so an instance cannot
    // restyle its siblings.
    if (!propagate || sourceField)
        return;
    Module *owner = getModule();
    if (!owner)
        return;
    for (ModuleRef *ref : std::as_const(owner->instanceRefs)) {
        for (Field *f : std::as_const(ref->moduleFields)) {
            if (f->sourceField != this)
                continue;
            // Passing false keeps each instance from starting a round of its own.
            f->setStylePtr(style, false);
            // The new style may store fewer characters than the instance showed; the display
            // length must not exceed the store length.
            if (f->getStoreLen() < f->displayLen)
                f->displayLen = f->getStoreLen();
        }
    }
}

QIcon Field::getIcon(Field_Type t)
{
    const bool clock = t == TYPE_TIME;
    const bool known = t >= TYPE_NUMBER && t <= TYPE_TIME;
    // The clock is drawn relative to side, but the marks of the other types use fixed coordinates
    // made for 22 pixels, so a change of this size means changing those too. An unknown type gives
    // a blank icon of 16 pixels.
    const int side = (known && !clock) ? 22 : 16;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (known) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(40, 70, 140), 1.5));
        const QRectF box(2.5, 2.5, side - 5, side - 5);
        switch (t) {
        case TYPE_TIME:
            painter.drawEllipse(box);
            painter.drawLine(QPointF(side / 2.0, side / 2.0), QPointF(side / 2.0, 4.5));
            painter.drawLine(QPointF(side / 2.0, side / 2.0), QPointF(side - 5.0, side / 2.0));
            break;
        case TYPE_CHECK:
            painter.drawRect(box);
            painter.drawLine(QPointF(6, 11), QPointF(10, 16));
            painter.drawLine(QPointF(10, 16), QPointF(17, 6));
            break;
        case TYPE_CHOICE:
            painter.drawEllipse(box);
            painter.setBrush(QColor(40, 70, 140));
            painter.drawEllipse(QRectF(8, 8, 6, 6));
            break;
        case TYPE_VAS:
            painter.drawLine(QPointF(2, 11), QPointF(20, 11));
            painter.drawLine(QPointF(2, 7), QPointF(2, 15));
            painter.drawLine(QPointF(20, 7), QPointF(20, 15));
            break;
        case TYPE_DATE:
            painter.drawRect(box);
            painter.drawLine(QPointF(2.5, 7.5), QPointF(19.5, 7.5));
            break;
        default: // number and string: a box with one or two rows of marks
            painter.drawRect(box);
            // Three marks, at 6, 10 and 14: rising strokes for a number, flat dashes for a string.
            for (int x = 6; x < 18; x += 4)
                painter.drawLine(QPointF(x, 14), QPointF(x + 2, t == TYPE_NUMBER ? 8 : 14));
            break;
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

// ------------------------------------------------- locks and inheritance

bool Field::lockedByParent(PropertyType p) const
{
    return lockedIn(style, p) || lockedIn(sourceField, p);
}

bool Field::isLocked(PropertyType p) const
{
    return lockedIn(this, p);
}

// A lock above makes the property inherited whatever the field's own bit says.
bool Field::isInherited(PropertyType p) const
{
    return lockedByParent(p) || bitOf(inheritedBitmap, p);
}

void Field::setLocked(PropertyType p, bool on)
{
    // Under a lock from above the request is dropped and the field's own bit is cleared, so no
    // leftover bit takes effect once that lock is lifted.
    setBit(&lockedBitmap, p, lockedByParent(p) ? false : on);
}

void Field::setInherited(PropertyType p, bool on)
{
    setBit(&inheritedBitmap, p, lockedByParent(p) ? false : on);
}

// Finds the field whose member holds the value in force. If a field inherits its help text from
// style A, and A neither inherits it nor has it locked above, A is returned; if A inherits it too,
// the climb goes on to A's parent. The result may be a style shared with other fields.
const Field *Field::effectiveOwner(PropertyType p) const
{
    const Field *f = this;
    for (int step = 0; step < kMaxChain; ++step) {
        const Field *parent = f->parentField();
        if (!parent)
            return f;
        if (parent->isLocked(p) || f->isInherited(p))
            f = parent;
        else
            return f;
    }
    return f;
}

Field *Field::effectiveOwner(PropertyType p)
{
    // Sound because this overload is called on a non-const field; it saves a second copy of the
    // climb.
    return const_cast<Field *>(static_cast<const Field *>(this)->effectiveOwner(p));
}

QVariant Field::getPropertyValue(PropertyType p) const
{
    // Hidden needs its own climb: it stops at a key field and answers that the field is visible,
    // where effectiveOwner would go on to a style that may be hidden. A key field without a parent
    // answers with its own member, which setPropertyValue keeps at HIDDEN_NO.
    if (p == PROP_HIDDEN) {
        const Field *f = this;
        for (int step = 0; step < kMaxChain; ++step) {
            const Field *parent = f->parentField();
            if (!parent)
                break;
            if (f->isKeyField())
                return int(HIDDEN_NO);
            if (parent->isLocked(p) || f->isInherited(p))
                f = parent;
            else
                break;
        }
        return int(f->hidden);
    }
    const Field *o = effectiveOwner(p);
    switch (p) {
    case PROP_SHORT_NAME:
        return o->shortName;
    case PROP_NAME:
        return o->name;
    case PROP_DESC:
        return o->desc;
    case PROP_LEGAL:
        return o->legal;
    case PROP_HELP:
        return o->help;
    case PROP_ROUNDING:
        // At the top of the chain only the study is left to inherit from, so an inherited bit
        // there means the study's rule. A top style without the bit uses its own value. The cutoff
        // year below works the same way.
        if (!o->parentField() && o->study && bitOf(o->inheritedBitmap, p))
            return int(o->study->dateRounding);
        return int(o->rounding);
    case PROP_CUTOFF_YEAR:
        if (!o->parentField() && o->study && bitOf(o->inheritedBitmap, p))
            return unsigned(o->study->yearCutoff);
        return o->cutoffYear;
    case PROP_FORMAT:
        return o->format;
    case PROP_REASON_LEVEL:
        return o->reasonLevel;
    case PROP_MAP_TYPE:
        return int(o->mapType);
    case PROP_PRE_PROC:
        return o->preProc;
    case PROP_POST_PROC:
        return o->postProc;
    case PROP_PAGE_BEGIN_PROC:
        return o->pageBeginProc;
    case PROP_PAGE_END_PROC:
        return o->pageEndProc;
    case PROP_SKIP:
        return o->skipTo;
    case PROP_LEFT_VALUE:
        return int(o->leftValue);
    case PROP_RIGHT_VALUE:
        return int(o->rightValue);
    case PROP_PRECISION:
        return int(o->precision);
    case PROP_STORE_LEN:
        return o->storeLen;
    case PROP_CONSTANT:
        return o->constant;
    case PROP_PROMPT:
        return o->prompt;
    case PROP_UTILITY:
        return int(o->utility);
    case PROP_COMMENT:
        return o->comment;
    case PROP_UNITS:
        return o->units;
    case PROP_USE_TYPE:
        return o->useType;
    default:
        // Properties without a case, PROP_REQUIRED and PROP_CODINGS among them, give an invalid
        // QVariant; they have accessors of their own.
        return QVariant();
    }
}

// Writes the field's own member and leaves the inherited bit alone. While the property is
// inherited, the getter goes on answering with the parent's value, so a caller who wants the new
// value in force must clear that bit as well.
void Field::setPropertyValue(PropertyType p, const QVariant &given)
{
    const unsigned int bit = unsigned(p);
    // Properties 5 to 7 and those above 27 are not set through here; the call then does nothing.
    if (!(bit <= 4 || (bit >= 8 && bit <= 27)))
        return;
    QVariant v = given;
    // Under a lock the value in force above is stored instead of the given one, so the member
    // already agrees with the parent should the lock be lifted.
    if (parentField() && lockedByParent(p))
        v = parentField()->getPropertyValue(p);
    switch (p) {
    case PROP_SHORT_NAME:
        shortName = v.toString();
        break;
    case PROP_NAME:
        name = v.toString();
        break;
    case PROP_DESC:
        desc = v.toString();
        break;
    case PROP_LEGAL:
        legal = v.toString();
        break;
    case PROP_HELP:
        help = v.toString();
        break;
    case PROP_HIDDEN:
        // A key field cannot be hidden or masked, whatever value comes in.
        hidden = isKeyField() ? HIDDEN_NO : Hidden_Type(v.toUInt());
        break;
    case PROP_ROUNDING:
        rounding = EDC_Date_Imputation(v.toUInt());
        break;
    case PROP_CUTOFF_YEAR:
        cutoffYear = v.toUInt();
        break;
    case PROP_FORMAT:
        format = v.toString();
        break;
    case PROP_REASON_LEVEL:
        reasonLevel = int(v.toUInt());
        break;
    case PROP_MAP_TYPE:
        mapType = MapType(v.toUInt());
        break;
    case PROP_PRE_PROC:
        preProc = v.toString();
        break;
    case PROP_POST_PROC:
        postProc = v.toString();
        break;
    case PROP_PAGE_BEGIN_PROC:
        pageBeginProc = v.toString();
        break;
    case PROP_PAGE_END_PROC:
        pageEndProc = v.toString();
        break;
    case PROP_SKIP:
        skipTo = v.toInt();
        break;
    case PROP_LEFT_VALUE:
        leftValue = short(v.toInt());
        break;
    case PROP_RIGHT_VALUE:
        rightValue = short(v.toInt());
        break;
    case PROP_PRECISION:
        precision = static_cast<unsigned short>(v.toUInt());
        break;
    case PROP_STORE_LEN:
        storeLen = v.toUInt();
        break;
    case PROP_CONSTANT:
        constant = v.toBool();
        break;
    case PROP_PROMPT:
        prompt = v.toString();
        break;
    case PROP_UTILITY:
        utility = UtilityType(v.toUInt());
        break;
    case PROP_COMMENT:
        comment = v.toString();
        break;
    case PROP_UNITS:
        units = v.toString();
        break;
    default:
        break;
    }
}

bool Field::getReasonNonBlankOnly() const
{
    // This flag has no lock or inherited bit of its own. It goes with the reason level, so both
    // come from the same owner; the skip condition goes with the skip target and the constant
    // value with the constant flag in the same way.
    return effectiveOwner(PROP_REASON_LEVEL)->reasonNonBlankOnly;
}

void Field::setReasonNonBlankOnly(bool v)
{
    reasonNonBlankOnly
        = lockedByParent(PROP_REASON_LEVEL) && parentField() ? parentField()->getReasonNonBlankOnly() : v;
}

QString Field::getSkipCond() const
{
    return effectiveOwner(PROP_SKIP)->skipCond;
}

void Field::setSkipCond(const QString &v)
{
    skipCond = lockedByParent(PROP_SKIP) && parentField() ? parentField()->getSkipCond() : v;
}

bool Field::isSkipDefined() const
{
    const Field *o = effectiveOwner(PROP_SKIP);
    // A skip needs both a target above 0 and a condition that is not blank. Both are read from one
    // owner, so a target is never paired with another field's condition.
    return o->skipTo > 0 && !o->skipCond.trimmed().isEmpty();
}

QString Field::getConstantValue() const
{
    return effectiveOwner(PROP_CONSTANT)->constantValue;
}

void Field::setConstantValue(const QString &v)
{
    constantValue = lockedByParent(PROP_CONSTANT) && parentField() ? parentField()->getConstantValue() : v;
}

// Gives a property as display text, built on the getters, so inherited and locked values show as
// they take effect. The display length is the exception: it is the field's own. A property without
// a single text value, such as the coding, gives an empty string.
QString Field::getPropValue(Field_Property p) const
{
    auto label = [](const char *const *table, int count, int value) {
        // A value outside the table, as a damaged setup may hold, gives an empty text instead of a
        // read past the end.
        return value >= 0 && value < count ? tr(table[value]) : QString();
    };
    switch (p) {
    case FP_NUMBER:
    case FP_CODING:
        return QString();
    case FP_NAME:
        return getShortName();
    case FP_STYLE:
        return getStyle();
    case FP_TYPE:
        return label(EDC_FIELDTYPES, 8, int(rootStyle()->type));
    case FP_ALIAS:
        return getName();
    case FP_DESCRIPTION:
        return getDesc();
    case FP_PROMPT:
        return getPrompt();
    case FP_LEGAL:
        return getLegalString();
    case FP_HELP:
        return getHelp();
    case FP_FORMAT:
        return getFormat();
    case FP_UNITS:
        return getUnits();
    case FP_COMMENT:
        return getComment();
    case FP_NEED:
        // Key fields are tested first, as they are essential whatever their flags say.
        if (isKeyField() || isEssential())
            return tr("Essential");
        return isRequired() ? tr("Required") : tr("Optional");
    case FP_REASON_LEVEL:
        return getReasonLevel() <= 0 ? tr("None") : QString::number(getReasonLevel());
    case FP_REASON_NON_BLANK:
        return getReasonLevel() > 0 && getReasonNonBlankOnly() ? tr("Yes") : tr("No");
    case FP_HIDDEN:
        return label(EDC_FIELDHIDDEN, 3, int(getHidden()));
    case FP_USE:
        return label(Utility_Type_Str, 5, int(getUtility()));
    case FP_IMPUTE:
        return label(EDC_DATEROUNDING, 4, int(getRounding()));
    case FP_MAPPING:
        return label(EDC_FIELDMAPPING, 3, int(getMapType()));
    case FP_CONSTANT:
        return label(boolYesNo, 2, isConstant() ? 1 : 0);
    case FP_DISPLAY:
        return QString::number(displayLen);
    case FP_STORE:
        return QString::number(getStoreLen());
    case FP_YEAR:
        return QString::number(getCutoffYear());
    case FP_PRECISION:
        return QString::number(getPrecisionValue());
    case FP_LEFT_VALUE:
        return QString::number(getLeftValue());
    case FP_RIGHT_VALUE:
        return QString::number(getRightValue());
    case FP_SKIP:
        return QString::number(getSkipTo());
    case FP_CONSTANT_VALUE:
        return getConstantValue();
    case FP_SKIP_CONDITION:
        return getSkipCond();
    case FP_PLATE_ENTER:
        return getPageBeginProc();
    case FP_FIELD_ENTER:
        return getPreProc();
    case FP_FIELD_EXIT:
        return getPostProc();
    case FP_PLATE_EXIT:
        return getPageEndProc();
    default:
        return QString();
    }
}

// ------------------------------------------------------------ requiredness

bool Field::isRequired() const
{
    return effectiveOwner(PROP_REQUIRED)->required;
}

// Climbs as effectiveOwner does, but a key field met on the way settles the answer at once, even
// if a style above it is optional.
bool Field::isEssential() const
{
    const Field *f = this;
    for (int step = 0; step < kMaxChain; ++step) {
        if (f->isKeyField())
            return true;
        const Field *parent = f->parentField();
        if (!parent)
            break;
        if (parent->isLocked(PROP_REQUIRED) || f->isInherited(PROP_REQUIRED))
            f = parent;
        else
            break;
    }
    return f->essential;
}

Field::Value_Required Field::getValueRequired() const
{
    if (isKeyField() || isEssential())
        return VALUE_ESSENTIAL;
    return isRequired() ? VALUE_REQUIRED : VALUE_OPTIONAL;
}

void Field::setValueRequired(Value_Required v)
{
    // Under a lock both flags are copied from the parent; taking only one could leave a field
    // essential but not required.
    if (parentField() && lockedByParent(PROP_REQUIRED)) {
        required = parentField()->isRequired();
        essential = parentField()->isEssential();
        return;
    }
    // Essential implies required, so the two flags are set together. A key field ends up here
    // whatever was asked for.
    if (isKeyField() || v == VALUE_ESSENTIAL) {
        required = true;
        essential = true;
    } else if (v == VALUE_REQUIRED) {
        required = true;
        essential = false;
    } else if (v == VALUE_OPTIONAL) {
        required = false;
        essential = false;
    }
}

// ------------------------------------------------------------------ codes

FieldCodings *Field::getCodings()
{
    Field *o = effectiveOwner(PROP_CODINGS);
    // A check has two codes, at 0 and 1. A choice has position 0 plus one for each box, so three
    // boxes keep positions 0 to 3 and drop the rest. Codes locked from above are not trimmed, and
    // neither is a choice with fewer than two boxes.
    if (o->sourceField && !o->lockedByParent(PROP_CODINGS)) {
        const Field_Type t = o->getType();
        if (t == TYPE_CHECK)
            o->codings.resize(2);
        else if (t == TYPE_CHOICE && o->rects.size() >= 2)
            o->codings.resize(int(o->rects.size()) + 1);
    }
    return &o->codings;
}

QString Field::getLabel(int position) const
{
    bool found = false;
    const QString label = effectiveOwner(PROP_CODINGS)->codings.getLabel(position, found);
    return found ? label : QString();
}

int Field::getValue(int position) const
{
    // A position without a code gives 0, the same as a code of 0.
    return effectiveOwner(PROP_CODINGS)->codings.values.value(position, 0);
}

// As in setPropertyValue, a lock above replaces the given label with the parent's. The label goes
// into the field's own codes and does not show in getLabel while the codes are inherited.
void Field::setLabel(int position, const QString &label)
{
    if (parentField() && lockedByParent(PROP_CODINGS))
        codings.labels.insert(position, parentField()->getLabel(position));
    else
        codings.labels.insert(position, label);
}

void Field::setValue(int position, unsigned short value)
{
    if (parentField() && lockedByParent(PROP_CODINGS))
        codings.values.insert(position, static_cast<unsigned short>(parentField()->getValue(position)));
    else
        codings.values.insert(position, value);
}

void Field::setCodings(const FieldCodings &other)
{
    // Unlike setLabel and setValue, a locked field is left as it is and nothing is copied from the
    // parent.
    if (lockedByParent(PROP_CODINGS))
        return;
    codings.copy(other);
}

void Field::clearCodings()
{
    codings.values.clear();
    codings.labels.clear();
}

// Looks at the field's own codes, not the inherited ones. In a setup covered by
// binarySetupBefore38 that is not empty, having entries is not enough: at least one must have a
// value other than 0 and a label that is not blank.
bool Field::codingDefined() const
{
    if (study && study->binarySetupBefore38 && !study->setupEmpty) {
        for (auto it = codings.values.cbegin(); it != codings.values.cend(); ++it)
            if (it.value() != 0 && !codings.labels.value(it.key()).trimmed().isEmpty())
                return true;
        return false;
    }
    return !codings.values.isEmpty();
}

// ---------------------------------------------------------- decoded texts

QString Field::decodeName(QString text, const Plate *onPlate, int fieldNumber)
{
    if (!onPlate)
        return text;
    // On plate 7, "$(rplate)" becomes 7 and "$(plate)" becomes 007. Without a plate the text keeps
    // its placeholders.
    text.replace(QLatin1String("$(rplate)"), QString::number(onPlate->number));
    text.replace(QLatin1String("$(plate)"), QString::asprintf("%03u", onPlate->number));
    text.replace(QLatin1String("$(field)"), QString::number(fieldNumber));
    return text;
}

QString Field::getDecodedName() const
{
    // Record positions count from 0 and the shown number from 1: field 2 of a plate that is not
    // sequence-coded stands at position 6 and shows as 7.
    return decodeName(getName(), plate, int(getNumber(true)) + 1);
}

QString Field::getDecodedShortName() const
{
    return decodeName(getShortName(), plate, int(getNumber(true)) + 1);
}

QString Field::decodeLegalRange()
{
    const QString text = getLegalString();
    if (type == TYPE_CHOICE || type == TYPE_CHECK) {
        // For a choice or check one "$" anywhere makes the list of codes replace the whole text,
        // not just the placeholder. Codes 0, 1 and 2 give "0,1,2,", with a comma after each.
        if (!text.contains(QLatin1Char('$')))
            return text;
        const int n = rects.size() < 2 ? int(getCodings()->values.size()) : int(rects.size()) + 1;
        QString list;
        for (int i = 0; i < n; ++i)
            list += QString::number(getValue(i)) + QLatin1Char(',');
        return list;
    }
    if (type == TYPE_VAS) {
        QString decoded = text;
        decoded.replace(QLatin1String("$(min)"), QString::number(getMinValue()));
        decoded.replace(QLatin1String("$(max)"), QString::number(getMaxValue()));
        return decoded;
    }
    return text;
}

QString Field::getDecodedHelp()
{
    QString text = getHelp();
    // Returns early so that the legal range is decoded only when asked for; decoding may call
    // getCodings, which can trim the codes.
    if (!text.contains(QLatin1String("$(legal)")))
        return text;
    QString legalText = decodeLegalRange();
    if (legalText.isEmpty())
        legalText = QStringLiteral("(undefined)");
    text.replace(QLatin1String("$(legal)"), legalText);
    return text;
}

// ------------------------------------------------- utility and visit rules

bool Field::isVisitDate() const
{
    // The use counts only together with the matching type, so a use left on a field whose type has
    // changed has no effect. The three signature tests follow the same rule.
    return getType() == TYPE_DATE && getUtility() == UTILITY_VISIT_DATE;
}

bool Field::isESigName() const
{
    return getType() == TYPE_STRING && getUtility() == UTILITY_ESIG_NAME;
}

bool Field::isESigDate() const
{
    return getType() == TYPE_DATE && getUtility() == UTILITY_ESIG_DATE;
}

bool Field::isESigTime() const
{
    return getType() == TYPE_TIME && getUtility() == UTILITY_ESIG_TIME;
}

bool Field::isFixVisitNumber() const
{
    // Position 5 of a record line is the visit number, so this is true only for the plate's visit
    // key.
    return plate && getNumber(true) == 5 && plate->fixVisit;
}

// Answers for the visit key even when the plate does not fix the visit, so ask isFixVisitNumber
// first. Any other field gives 0.
int Field::getFixVisitNumber() const
{
    return plate && getNumber(true) == 5 ? plate->fixVisitNumber : 0;
}

int Field::getLabelDigits() const
{
    // Here 0 means not set: the nearest style with a number answers, whatever the lock and
    // inherited bits say.
    if (labelDigits != 0 || !style)
        return labelDigits;
    const Field *f = style;
    for (int step = 0; step < kMaxChain && f; ++step, f = f->style)
        if (f->labelDigits != 0)
            return f->labelDigits;
    return 0;
}

// ------------------------------------------------------ lengths and repairs

int Field::evaluateFieldLength(bool useDisplay)
{
    switch (type) {
    case TYPE_NUMBER:
    case TYPE_STRING:
    case TYPE_DATE:
        return int(useDisplay ? displayLen : getStoreLen());
    case TYPE_VAS: {
        // The wider end counts, plus the decimal point and decimals: 0 to 100 with precision 1
        // gives 3 + 2 = 5, enough for "100.0".
        int len = qMax(decimalDigits(getRightValue()), decimalDigits(getLeftValue()));
        if (getPrecisionValue() != 0)
            len += int(getPrecisionValue()) + 1;
        return len;
    }
    case TYPE_CHOICE: {
        int k = (parentField() && rects.size() != 1) ? int(rects.size()) + 1 : int(getCodings()->values.size());
        // At most 21 codes are looked at, so a longer list is measured by its first 21 positions
        // only.
        k = qMin(k, 21);
        int largest = getValue(0);
        for (int i = 0; i < k; ++i)
            largest = qMax(largest, getValue(i));
        return decimalDigits(largest);
    }
    case TYPE_CHECK:
        return decimalDigits(qMax(getValue(0), getValue(1)));
    case TYPE_TIME:
        return int(getFormat().length());
    default:
        return 0;
    }
}

// Restores the rule that the format fits the display length and the display length fits the store
// length, by widening only. With a format of 10 characters and both lengths at 8, the display
// grows to 10 first and the store length then follows it. The order matters, as the second step
// uses the result of the first.
void Field::fixStoreDisplayValues()
{
    if (!study)
        return;
    const unsigned int formatLen = unsigned(getFormat().length());
    if (displayLen < formatLen)
        displayLen = formatLen;
    unsigned int b = (study->binarySetupBefore38 && !study->setupEmpty) ? getStoreLen() : storeLen;
    // A store length of 0 counts as 1, so that the field can hold at least one character.
    if (b == 0)
        b = 1;
    if (getStoreLen() < displayLen) {
        if (!style)
            setStoreLen(qMax(displayLen, 1u));
        else
            setStoreLen(qMax(displayLen, b));
    }
    // The lengths are read again because getStoreLen may still give a shorter one after the
    // widening. What does not fit then is only reported on standard output, and the field stays in
    // use as it is.
    if (unsigned(getFormat().length()) > displayLen || displayLen > getStoreLen()) {
        if (style)
            std::printf("ERROR: Field %u on Plate %u has incompatible display, store and format values.\n",
                getNumber(true) + 1, plate ? plate->number : 0u);
        else
            std::printf("ERROR: Style %s has incompatible display, store and format values.\n",
                styleName.toLocal8Bit().constData());
        std::fflush(stdout);
    }
}

// Turns a string field with use type 2 into a number field. A field that is itself a root style
// just changes its type; one with a style moves to a number version of it, so that other fields of
// that style stay strings. "SimpleString" is left out by name.
void Field::convertUseNumeralsToNumber()
{
    if (getType() != TYPE_STRING || getUseType() != 2 || styleName == QLatin1String("SimpleString"))
        return;
    if (!style) {
        type = TYPE_NUMBER;
        return;
    }
    // On the QC report plate 501 the patient id (position 6) has its style changed in place, so
    // every field with that style follows.
    if (plate && plate->number == 501 && getNumber(true) == 6) {
        style->type = style->style ? style->rootStyle()->type : TYPE_NUMBER;
        if (!getFormat().isEmpty()) {
            style->format.clear();
            format.clear();
        }
        return;
    }
    if (!study)
        return;
    const QString rootName = rootStyle()->styleName;
    // One number style is made for each root style and remembered under its name, so fields that
    // share a root style share the new one as well.
    Field *numberStyle = study->getMappedNumberStyle(rootName);
    if (!numberStyle) {
        const QStringList taken = study->styleNames();
        QString newName;
        // Takes the first number not in use: with VX_Gen_1 and VX_Gen_2 taken, the name is
        // VX_Gen_3.
        for (int i = 1;; ++i) {
            newName = QStringLiteral("VX_Gen_") + QString::number(i);
            if (!taken.contains(newName))
                break;
        }
        // The constructor registers the style with the study under its new name. The name is set
        // again after copy, so that the new one stands whatever copy brings along.
        numberStyle = new Field(study, newName, true);
        numberStyle->copy(style);
        if (!numberStyle->style && !newName.isEmpty())
            numberStyle->styleName = newName;
        numberStyle->type = numberStyle->style ? numberStyle->rootStyle()->type : TYPE_NUMBER;
        study->addMappedNumberStyle(rootName, numberStyle);
    }
    setStylePtr(numberStyle, false);
}

// ------------------------------------------------------------------ reset

void Field::reset()
{
    sourceField = nullptr;
    moduleRef = nullptr;
    module = nullptr;
    study = nullptr;
    plate = nullptr;
    style = nullptr;
    id = 0;
    storeLen = 1;
    displayLen = 0;
    type = TYPE_UNKNOWN;
    rounding = IMPUTE_NONE;
    cutoffYear = 1940;
    required = false;
    essential = false;
    labelDigits = 0;
    mapType = MAP_NONE;
    useType = 1;
    utility = UTILITY_STANDARD;
    cutoffInherit = false;
    roundingInherit = false;
    leftValue = 0;
    rightValue = 0;
    precision = 0;
    skipTo = 0;
    reasonLevel = 0;
    reasonNonBlankOnly = false;
    hidden = HIDDEN_NO;
    constant = false;
    lockedBitmap = 0;
    inheritedBitmap = 0;
    hasCrfRect = false;
    format.clear();
    comment.clear();
    units.clear();
    constantValue.clear();
    clearCodings();
}
