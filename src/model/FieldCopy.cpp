// Copying field definitions and deriving their lock and inherit bits.

#include "model/Field.h"
#include "model/Study.h"
#include "util/ClientModes.h"

#include <QDebug>

// Moves property values between a field, its source and its style, and derives the bitmaps that
// record which properties are locked or inherited. copy() clones another field, bitmaps included,
// while copyFromSource() takes values and leaves both bitmaps as they were. syncValuesWithParent()
// stores what the getters return in the field's own members. updateInheritedBits() compares the
// field with its parent, and the two setOverride methods fill lockedBitmap, one by looking for
// non-default values and the other by comparing with the style. A PropertyType value doubles as
// its bit position, so renumbering the enum would change what stored bitmaps mean.
void Field::copy(const Field *from)
{
    if (!from)
        return;
    // A missing study is logged but does not stop the copy; the style lookup further down then
    // yields null.
    if (!study)
        qDebug() << "Field::Copy - Study Pointer Error!";
    number = from->number;
    storeLen = from->storeLen;
    displayLen = from->displayLen;
    type = from->type;
    rounding = from->rounding;
    cutoffYear = from->cutoffYear;
    required = from->required;

    // The field owns its boxes through raw pointers, so the old ones are deleted and each new one
    // is allocated afresh. Sharing the pointers would let two fields delete the same box. The
    // argument has to be a different field, because its boxes are read after these are gone.
    qDeleteAll(rects);
    rects.clear();
    for (const QRect *r : from->rects)
        rects.append(new QRect(*r));

    name = from->name;
    shortName = from->shortName;
    desc = from->desc;
    prompt = from->prompt;
    format = from->format;
    legal = from->legal;
    codings.copy(from->codings);
    labelDigits = from->labelDigits;
    preProc = from->preProc;
    postProc = from->postProc;
    pageBeginProc = from->pageBeginProc;
    pageEndProc = from->pageEndProc;
    mapType = from->mapType;
    utility = from->utility;
    useType = from->useType;
    cutoffInherit = from->cutoffInherit;
    roundingInherit = from->roundingInherit;
    leftValue = from->leftValue;
    rightValue = from->rightValue;
    precision = from->precision;
    help = from->help;
    comment = from->comment;
    units = from->units;
    skipTo = from->skipTo;
    skipCond = from->skipCond;
    reasonLevel = from->reasonLevel;
    reasonNonBlankOnly = from->reasonNonBlankOnly;
    hidden = from->hidden;
    constant = from->constant;
    constantValue = from->constantValue;
    essential = from->essential;
    styleName = from->styleName;

    // The style is looked up again in this field's own study instead of taking over the pointer,
    // so a copy between studies does not point into the other one.
    style = (from->style && study) ? study->getStyle(from->getStyle()) : nullptr;

    lockedBitmap = from->lockedBitmap;
    inheritedBitmap = from->inheritedBitmap;
    hasCrfRect = from->hasCrfRect;
    crfRect = from->crfRect;
}

// Refreshes the values from the source but leaves number, type, rects, labelDigits, useType,
// cutoffInherit, roundingInherit and both bitmaps alone. Without a source nothing changes.
void Field::copyFromSource()
{
    const Field *s = sourceField;
    if (!s)
        return;
    name = s->name;
    shortName = s->shortName;
    desc = s->desc;
    prompt = s->prompt;
    help = s->help;
    comment = s->comment;
    units = s->units;
    legal = s->legal;
    required = s->required;
    essential = s->essential;
    constant = s->constant;
    constantValue = s->constantValue;
    reasonLevel = s->reasonLevel;
    reasonNonBlankOnly = s->reasonNonBlankOnly;
    hidden = s->hidden;
    storeLen = s->storeLen;
    displayLen = s->displayLen;
    rounding = s->rounding;
    cutoffYear = s->cutoffYear;
    utility = s->utility;
    format = s->format;
    skipTo = s->skipTo;
    skipCond = s->skipCond;
    preProc = s->preProc;
    postProc = s->postProc;
    pageBeginProc = s->pageBeginProc;
    pageEndProc = s->pageEndProc;
    mapType = s->mapType;
    leftValue = s->leftValue;
    rightValue = s->rightValue;
    precision = s->precision;
    codings.copy(s->codings);
    styleName = s->styleName;
    // The style is looked up again when both fields already have one; a field whose style was null
    // keeps it null, even though styleName has just been taken over.
    style = (s->style && style && study) ? study->getStyle(s->getStyle()) : nullptr;
    hasCrfRect = s->hasCrfRect;
    crfRect = s->crfRect;
}

// Discards local changes by cloning the source, boxes and lock bits included.
void Field::revertFieldRefToSource()
{
    Field *s = sourceField;
    if (!s)
        return;
    copy(s);
    sourceField = s;
    // copy() has just brought in the source's number, which does not apply to this field.
    number = 0;
    // This has to follow the copy, which overwrote inheritedBitmap with the source's own bits;
    // they are worked out again here against this field's parent.
    updateInheritedBits();
}

// Replaces stored values with the effective ones from the getters. It leaves displayLen, the style
// pointer and both bitmaps unchanged. A false result can mean that there is no parent or that the
// field is not essential.
bool Field::syncValuesWithParent()
{
    if (!parentField())
        return false;
    storeLen = getStoreLen();
    styleName = getStyle();
    type = getType();
    rounding = getRounding();
    cutoffYear = getCutoffYear();
    required = isRequired();
    name = getName();
    shortName = getShortName();
    desc = getDesc();
    prompt = getPrompt();
    format = getFormat();
    legal = getLegalString();
    {
        // getCodings() may return this field's own codings; the pointer check avoids copying the
        // object onto itself.
        FieldCodings *effective = getCodings();
        if (effective != &codings)
            codings.copy(*effective);
    }
    // The member is one byte wide, so values have to stay within 0 to 255; 300 would be stored as
    // 44.
    labelDigits = static_cast<unsigned char>(getLabelDigits());
    preProc = getPreProc();
    postProc = getPostProc();
    pageBeginProc = getPageBeginProc();
    pageEndProc = getPageEndProc();
    utility = getUtility();
    mapType = getMapType();
    useType = getUseType();
    leftValue = short(getLeftValue());
    rightValue = short(getRightValue());
    precision = static_cast<unsigned short>(getPrecisionValue());
    help = getHelp();
    comment = getComment();
    units = getUnits();
    skipTo = getSkipTo();
    skipCond = getSkipCond();
    reasonLevel = getReasonLevel();
    reasonNonBlankOnly = getReasonNonBlankOnly();
    hidden = getHidden();
    constant = isConstant();
    constantValue = getConstantValue();
    essential = isEssential();
    return essential;
}

// Recomputes the inherited bits by comparing property values as text, so a number 5 and a string
// "5" count as equal. Without a parent the old bits stay.
void Field::updateInheritedBits()
{
    const Field *parent = parentField();
    if (!parent)
        return;
    // Covers bits 0 to 27; a property numbered above that would keep its old bit.
    for (unsigned int bit = 0; bit <= 27; ++bit) {
        const PropertyType p = PropertyType(bit);
        const QVariant parentValue = parent->getPropertyValue(p);
        const QString t = parentValue.toString();
        const QString own = getPropertyValue(p).toString();
        if (sourceField) {
            // With a source, equality alone decides, so two blank values count as inherited.
            setInherited(p, own == t);
        } else {
            bool isInt = false;
            const int asInt = parentValue.toInt(&isInt);
            // Without a source, a blank or zero parent value counts as nothing to inherit. If both
            // sides hold 5 the bit is set; if both hold 0 it is cleared. A boolean false also
            // converts to 0 and clears the bit.
            if (t.isEmpty() || (isInt && asInt == 0))
                setInherited(p, false);
            else
                setInherited(p, own == t);
        }
    }
}

// Locks each property whose value differs from its plain default, without looking at the style's
// values directly.
void Field::setOverrideDefaults()
{
    setLocked(PROP_NAME, !getName().isEmpty());
    setLocked(PROP_SHORT_NAME, !getShortName().isEmpty());
    setLocked(PROP_DESC, !getDesc().isEmpty());
    setLocked(PROP_PROMPT, !getPrompt().isEmpty());
    const QString fmt = getFormat();
    // For dates, legal and store length count as overrides only when a format is present too. A
    // store length of 10 with a blank format is locked on a string field but not on a date.
    if (type == TYPE_DATE) {
        setLocked(PROP_LEGAL, !getLegalString().isEmpty() && !fmt.isEmpty());
        setLocked(PROP_STORE_LEN, getStoreLen() > 1 && !fmt.isEmpty());
    } else {
        setLocked(PROP_LEGAL, !getLegalString().isEmpty());
        setLocked(PROP_STORE_LEN, getStoreLen() > 1);
    }
    // Bit 6 is cleared whatever it held before; setOverrideFieldDefaults() does the same.
    clearBit(&lockedBitmap, 6);
    setLocked(PROP_FORMAT, !fmt.isEmpty());
    setLocked(PROP_HELP, !getHelp().isEmpty());
    setLocked(PROP_COMMENT, !getComment().isEmpty());
    setLocked(PROP_UNITS, !getUnits().isEmpty());
    setLocked(PROP_PRE_PROC, !getPreProc().isEmpty());
    setLocked(PROP_POST_PROC, !getPostProc().isEmpty());
    setLocked(PROP_PAGE_BEGIN_PROC, !getPageBeginProc().isEmpty());
    setLocked(PROP_PAGE_END_PROC, !getPageEndProc().isEmpty());
    setLocked(PROP_REQUIRED, isEssential() || isRequired());
    setLocked(PROP_HIDDEN, getHidden() != HIDDEN_NO);
    setLocked(PROP_UTILITY, getUtility() != UTILITY_STANDARD);
    setLocked(PROP_CONSTANT, isConstant());
    setLocked(PROP_ROUNDING, getRounding() != IMPUTE_NONE);
    // The default here is the study's own cutoff, so without a study there is nothing to compare
    // with and the property is left unlocked.
    setLocked(PROP_CUTOFF_YEAR, study && int(getCutoffYear()) != study->yearCutoff);
    setLocked(PROP_REASON_LEVEL, reasonLevel != 0);
    setLocked(PROP_MAP_TYPE, mapType != MAP_NONE);
    setLocked(PROP_SKIP, getSkipTo() != 0 || !getSkipCond().isEmpty());
    setLocked(PROP_PRECISION, getPrecisionValue() != 0);
    setLocked(PROP_LEFT_VALUE, getLeftValue() != 0);
    setLocked(PROP_RIGHT_VALUE, getRightValue() != 0);
    setLocked(PROP_CODINGS, codingDefined());
    setLocked(PROP_USE_TYPE, getUseType() == 2);
}

// Locks each property that differs from the style. A field without a style keeps its current bits.
void Field::setOverrideFieldDefaults()
{
    Field *s = style;
    if (!s)
        return;
    setLocked(PROP_NAME, name != s->name);
    // This changes the field's data, not just its bits: a blank short name becomes the full name
    // before the comparison below uses it.
    if (shortName.trimmed().isEmpty())
        shortName = name;
    // The short name is locked by default, even when it equals the style's. It stays unlocked only
    // if the field also has a source other than its style.
    const bool keepShortNameFree = sourceField && sourceField != style && s->shortName == shortName;
    setLocked(PROP_SHORT_NAME, !keepShortNameFree);
    setLocked(PROP_DESC, desc != s->desc);
    setLocked(PROP_PROMPT, prompt != s->prompt);
    setLocked(PROP_LEGAL, legal != s->legal);
    setLocked(PROP_HELP, help != s->help);
    setLocked(PROP_COMMENT, comment != s->comment);
    setLocked(PROP_UNITS, units != s->units);
    setLocked(PROP_FORMAT, format != s->format);
    setLocked(PROP_PRE_PROC, preProc != s->preProc);
    setLocked(PROP_POST_PROC, postProc != s->postProc);
    setLocked(PROP_PAGE_BEGIN_PROC, pageBeginProc != s->pageBeginProc);
    setLocked(PROP_PAGE_END_PROC, pageEndProc != s->pageEndProc);
    // One bit stands for both flags, so a difference in either locks it. Reason level, skip and
    // constant pair two members in the same way.
    setLocked(PROP_REQUIRED, essential != s->essential || required != s->required);
    clearBit(&lockedBitmap, 6);
    setLocked(PROP_STORE_LEN, storeLen != s->storeLen);
    setLocked(PROP_HIDDEN, hidden != s->hidden);
    setLocked(PROP_ROUNDING, rounding != s->rounding);
    setLocked(PROP_UTILITY, utility != s->utility);
    setLocked(PROP_CUTOFF_YEAR, cutoffYear != s->cutoffYear);
    setLocked(PROP_REASON_LEVEL, reasonLevel != s->reasonLevel || reasonNonBlankOnly != s->reasonNonBlankOnly);
    setLocked(PROP_MAP_TYPE, mapType != s->mapType);
    setLocked(PROP_SKIP, skipTo != s->skipTo || skipCond != s->skipCond);
    setLocked(PROP_CONSTANT, constant != s->constant || constantValue != s->constantValue);
    setLocked(PROP_PRECISION, precision != s->precision);
    setLocked(PROP_LEFT_VALUE, leftValue != s->leftValue);
    setLocked(PROP_RIGHT_VALUE, rightValue != s->rightValue);
    if (!codings.isSame(s->codings)) {
        // Differing codings also change the style: its own codings bit is cleared, which affects
        // whoever else uses that style object. Matching codings leave the style untouched.
        clearBit(&s->lockedBitmap, PROP_CODINGS);
        setLocked(PROP_CODINGS, true);
    } else {
        setLocked(PROP_CODINGS, false);
    }
    setLocked(PROP_USE_TYPE, useType != s->useType);
}

bool Field::codingDifferFromStyle() const
{
    return style && !codings.isSame(style->codings);
}

// A field whose source is not its style is judged by its inherited bits, any other by its locked
// bits. This field's source makes that choice, not the other's. A null argument counts as no
// difference.
bool Field::isLockedBitsDifferent(const Field *other) const
{
    if (!other)
        return false;
    if (sourceField && sourceField != style)
        return inheritedBitmap != other->inheritedBitmap;
    return lockedBitmap != other->lockedBitmap;
}

bool Field::isInheritedBitsDifferent(const Field *other) const
{
    return other && inheritedBitmap != other->inheritedBitmap;
}
