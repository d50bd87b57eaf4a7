// Reading one field object of the setup JSON: a style, a module field or a
// field reference placing a module field on a plate.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "setup/SetupJson.h"

#include "setup/SetupLog.h"

#include <QDebug>

#include <array>
#include <cstring>
#include <iterator>
#include <vector>

using namespace setupjson;

namespace {

// The default style standing in for a module field whose style is unknown.
const char *defaultStyleFor(const QString &type)
{
    // Matching is exact and case-sensitive, so "number" or a padded "Number " is not recognised
    // here and falls through to the last return.
    if (type == QLatin1String("Number"))
        return "SimpleNumber";
    if (type == QLatin1String("Choice"))
        return "SimpleChoice";
    if (type == QLatin1String("Check"))
        return "SimpleCheck";
    if (type == QLatin1String("Date"))
        return "SimpleDate";
    if (type == QLatin1String("Time"))
        return "SimpleTime";
    if (type == QLatin1String("VAS"))
        return "SimpleVAS";
    // Any other type, including an empty one, ends here, so the function never returns null and
    // its caller always has a name to look up.
    return "SimpleString";
}

// Turns a label into its position in the table, folding every result below 1 into 0. An
// unrecognised label therefore reads the same as the first entry, and the callers can cast the
// result straight to their enumeration without checking for a negative.
int enumValue(const json_t *value, const char *const *table, int count)
{
    const int at = labelIndex(stringOf(value), table, count);
    return at > 0 ? at : 0;
}

// The keys a field object is read by, each named once: the enumeration and
// the names are made from the one list.
#define FIELD_KEYS(X)                                                                                                  \
    X(number)                                                                                                          \
    X(id)                                                                                                              \
    X(fieldId)                                                                                                         \
    X(level)                                                                                                           \
    X(display)                                                                                                         \
    X(store)                                                                                                           \
    X(skipTo)                                                                                                          \
    X(yearCutoff)                                                                                                      \
    X(leftValue)                                                                                                       \
    X(rightValue)                                                                                                      \
    X(precision)                                                                                                       \
    X(styleName)                                                                                                       \
    X(name)                                                                                                            \
    X(alias)                                                                                                           \
    X(description)                                                                                                     \
    X(prompt)                                                                                                          \
    X(legal)                                                                                                           \
    X(constantValue)                                                                                                   \
    X(help)                                                                                                            \
    X(comment)                                                                                                         \
    X(units)                                                                                                           \
    X(fieldEnter)                                                                                                      \
    X(fieldExit)                                                                                                       \
    X(plateEnter)                                                                                                      \
    X(plateExit)                                                                                                       \
    X(skipCondition)                                                                                                   \
    X(type)                                                                                                            \
    X(format)                                                                                                          \
    X(inheritedBitmap)                                                                                                 \
    X(lockedBitmap)                                                                                                    \
    X(reasonIfNonBlank)                                                                                                \
    X(constant)                                                                                                        \
    X(onCrfRect)                                                                                                       \
    X(blinded)                                                                                                         \
    X(required)                                                                                                        \
    X(dateRounding)                                                                                                    \
    X(use)                                                                                                             \
    X(mapping)                                                                                                         \
    X(rects)                                                                                                           \
    X(codes)

// The enumerators count up from 0 in list order, and that number is the index into both kKeyNames
// and Members::values. Key::number is 0, Key::id is 1, and so on.
enum class Key : int {
#define FIELD_KEY_ENUM(name) name,
    FIELD_KEYS(FIELD_KEY_ENUM)
#undef FIELD_KEY_ENUM
};

// Each string is the enumerator's own spelling, so the list entry must match the JSON key letter
// for letter. Renaming an entry changes which key is read from the setup.
constexpr const char *kKeyNames[] = {
#define FIELD_KEY_NAME(name) #name,
    FIELD_KEYS(FIELD_KEY_NAME)
#undef FIELD_KEY_NAME
};
#undef FIELD_KEYS
// Sizes the value array in Members, so a key added to the list gets its slot without further
// edits.
constexpr int kKeyCount = int(std::size(kKeyNames));

// The members of one field object, found in one pass over it: an object
// holds some fifteen of the forty keys read, and a look-up for each key
// would mostly hash names it does not hold.
class Members
{
public:
    // Walks the object once and files each recognised value under its key; names not in the list
    // are skipped without a message. The values are borrowed from the object and no reference is
    // taken, so a Members must not outlive the object it was built from or be used after that
    // object is changed.
    explicit Members(json_t *object)
    {
        for (void *it = json_object_iter(object); it; it = json_object_iter_next(object, it)) {
            const int at = keyIndex(json_object_iter_key(it), json_object_iter_key_len(it));
            if (at >= 0)
                values[at] = json_object_iter_value(it);
        }
    }
    // Gives null for a key the object did not hold. A key present with a JSON null gives a
    // non-null pointer instead, which matters where the caller tests for mere presence.
    const json_t *operator[](Key key) const { return values[int(key)]; }

private:
    // Returns the position of a key in kKeyNames, or -1 if it is not one that is read. The length
    // is passed in, so the comparison does not depend on a terminator.
    static int keyIndex(const char *key, size_t length)
    {
        // The names by length; a key is compared only with names as long.
        static const auto byLength = [] {
            // Slot n holds the indices of the names n characters long; "id" is filed in slot 2 and
            // "number" in slot 6. The table is built on the first call and shared by all later
            // ones. A listed name must stay under 32 characters, because the fill below indexes
            // the array without a check.
            std::array<std::vector<int>, 32> table;
            for (int i = 0; i < kKeyCount; ++i)
                table[std::strlen(kKeyNames[i])].push_back(i);
            return table;
        }();
        // Keys come from the input and can be of any length, so this has to precede the indexing
        // below. An empty key needs no test: slot 0 has no names, and the loop body never looks at
        // its first character.
        if (length >= byLength.size())
            return -1;
        for (const int i : byLength[length])
            if (kKeyNames[i][0] == key[0] && std::memcmp(kKeyNames[i], key, length) == 0)
                return i;
        return -1;
    }

    // The empty initialiser sets every slot to null, which is how an absent key is told from one
    // that was found.
    const json_t *values[kKeyCount] = {};
};

} // namespace

// Fills this field from one JSON object. The type is settled first, from the label for a style and
// through the style chain otherwise, because later steps choose which keys to read by it.
// Repairable faults are noted in the recovery list and loading goes on; false is returned only for
// something that is not an object or for a reference whose module field cannot be found.
bool Field::loadJSON(json_t *object, bool isStyle)
{
    if (!object || !json_is_object(object))
        return false;
    QStringList &recovery = recoveryErrors();
    const Members m(object);

    // Cleared for all three kinds of field, but read from the object only for styles and module
    // fields. A field reference keeps 0 even if its object has a lockedBitmap.
    lockedBitmap = 0;
    inheritedBitmap = bitmapOf(m[Key::inheritedBitmap]);

    if (isStyle) {
        number = unsigned(numberOf(m[Key::number], 0));
        lockedBitmap = bitmapOf(m[Key::lockedBitmap]);
        // Position 0 counts as invalid along with an unmatched label, so only positions 1 to 7 of
        // the eight entries are accepted as types.
        const int at = labelIndex(stringOf(m[Key::type]), EDC_FIELDTYPES, 8);
        if (at >= 1) {
            type = Field_Type(at);
        } else {
            type = TYPE_STRING;
            // The styleName shown is the member as it stood before this call; this function does
            // not load it from the object.
            recovery.append(Study::tr("Style: %1: Style with invalid type has been defined as String.").arg(styleName));
        }
    } else {
        if (moduleRef) {
            // The fallback of -1 marks a missing id. A negative value leaves the field's present
            // id alone, while 0 is accepted as a real one.
            const long long givenId = numberOf(m[Key::id], -1);
            if (givenId >= 0)
                setID(unsigned(givenId));
            const long long given = numberOf(m[Key::number], 0);
            // The number in the object is offset from the one stored: 9 becomes 4, or 3 when the
            // plate is sequence coded. Values below 6 leave the number unchanged, which also keeps
            // the subtraction from wrapping round in the unsigned result.
            if (given >= 6)
                number = unsigned(given - 5 - (plate && plate->sequenceCoded ? 1 : 0));
            const long long fieldId = numberOf(m[Key::fieldId], -1);
            Module *root = moduleRef->getRootModule();
            // The field is looked up in the root module rather than in moduleRef itself. A missing
            // fieldId, a missing root and an unknown id all end in the same null.
            Field *source = fieldId >= 0 && root ? root->getFieldByID(unsigned(fieldId)) : nullptr;
            // By this point the bitmaps, and possibly the id and number, have already been
            // written, so a false result does not mean the field is untouched.
            if (!source)
                return false;
            sourceField = source;
            // The reference takes its style from the module field, not from a styleName in its own
            // object; that is what lets the type be resolved further down.
            if (source->style)
                setStylePtr(source->style, false);
        } else {
            const long long givenId = numberOf(m[Key::id], -1);
            if (givenId >= 0)
                setID(unsigned(givenId));
            number = unsigned(numberOf(m[Key::number], 0));
            lockedBitmap = bitmapOf(m[Key::lockedBitmap]);
            // The name is cut to 15 characters before the look-up, so longer names that agree in
            // their first 15 find the same style.
            const QString wanted = cutText(stringOf(m[Key::styleName]), 15);
            Field *found = wanted.isEmpty() || !study ? nullptr : study->getStyle(wanted);
            // An empty name and an unknown one are treated alike. With styleName "Foo" and type
            // "Date", the field is given SimpleDate and a message is recorded. Without a study
            // there is nothing to search, so neither happens.
            if (!found && study) {
                const QString fallback = QString::fromLatin1(defaultStyleFor(stringOf(m[Key::type])));
                found = study->getStyle(fallback);
                recovery.append(
                    Study::tr("Module: %1, Field: %2: Field with invalid style has been assigned the %3 style.")
                        .arg(module ? module->name : QString(), cutText(stringOf(m[Key::name]), 80), fallback));
            }
            if (found)
                setStylePtr(found, false);
        }
        // The type comes from the style at the end of the chain, so a field's own type label
        // serves only to pick a fallback style. A field left without a style keeps the type it
        // had.
        if (style) {
            Field *root = style;
            // The bound of 64 steps ends the walk even if styles refer to one another in a circle.
            for (int step = 0; step < 64 && root->style; ++step)
                root = root->style;
            // The repair is made on the shared root style, not on this field. The next field
            // resolving to that style finds TYPE_STRING already there, so the message is not
            // repeated for each field using it.
            if (root->type == TYPE_UNKNOWN) {
                root->type = TYPE_STRING;
                recovery.append(
                    Study::tr("Style: %1: Style with invalid type has been defined as String.").arg(root->styleName));
            }
            type = root->type;
        }
    }

    // The keys and setters cross over here: "alias" supplies the name and "name" supplies the
    // short name.
    setName(cutText(stringOf(m[Key::alias]), 80));
    setShortName(cutText(stringOf(m[Key::name]), 80));
    setDesc(cutText(stringOf(m[Key::description]), 40));
    setPrompt(cutText(stringOf(m[Key::prompt]), 256));
    setLegalString(cutText(stringOf(m[Key::legal]), 256));
    long long level = numberOf(m[Key::level], 0);
    // Levels 0 to 7 are kept; 8 or -1 becomes 0. The message names the field by whatever
    // identifies its kind, and for a module field that is the short name, so the names have to be
    // set before this check.
    if (level < 0 || level > 7) {
        level = 0;
        if (isStyle)
            recovery.append(Study::tr("Style: %1: Invalid reason level has been changed to None.").arg(styleName));
        else if (moduleRef)
            recovery.append(Study::tr("Plate %1 Field %2: Invalid reason level has been changed to None.")
                                .arg(plate ? plate->number : 0u)
                                .arg(number));
        else if (module)
            recovery.append(Study::tr("Module: %1, Field: %2: Invalid reason level has been changed to None.")
                                .arg(module->name, getShortName()));
    }
    setReasonLevel(int(level));
    setReasonNonBlankOnly(boolOf(m[Key::reasonIfNonBlank]));
    setHidden(Hidden_Type(enumValue(m[Key::blinded], EDC_FIELDHIDDEN, 3)));
    setConstant(boolOf(m[Key::constant]));
    setConstantValue(cutText(stringOf(m[Key::constantValue]), 4096));
    setValueRequired(Value_Required(enumValue(m[Key::required], EDC_FIELDREQUIRED, 3)));

    // Read after the style chain has been resolved; the choices from here on depend on it.
    const Field_Type t = getType();
    const bool textual = t == TYPE_NUMBER || t == TYPE_STRING || t == TYPE_DATE;
    if (moduleRef) {
        // Rectangles are read for references only. A null element is logged and skipped, and the
        // rest are still added.
        if (const json_t *boxes = m[Key::rects]; boxes && json_is_array(boxes)) {
            const size_t count = json_array_size(boxes);
            for (size_t i = 0; i < count; ++i) {
                json_t *box = json_array_get(boxes, i);
                if (!box || json_is_null(box)) {
                    qCDebug(lcSetup, "Error: array element %d for rect not found", int(i));
                    continue;
                }
                addRect(QRect(int(getNumberValue(box, "x", 0)), int(getNumberValue(box, "y", 0)),
                    int(getNumberValue(box, "w", 0)), int(getNumberValue(box, "h", 0))));
            }
        }
        // This has to follow the rectangles, since the first of them is what gets passed to
        // setCrfRect. The test is for presence of the key, and an absent key clears the flag
        // explicitly.
        if (m[Key::onCrfRect]) {
            hasCrfRect = boolOf(m[Key::onCrfRect]);
            if (hasCrfRect && !rects.isEmpty())
                setCrfRect(*rects.first());
        } else {
            hasCrfRect = false;
        }
        if (textual)
            displayLen = unsigned(numberOf(m[Key::display], 0));
    }
    // Numbers, strings and dates take a store length and a format, while times take a format
    // alone. Other types leave both untouched, even if the object supplies them.
    if (textual) {
        setStoreLen(unsigned(numberOf(m[Key::store], 0)));
        setFormat(stringOf(m[Key::format]));
    } else if (t == TYPE_TIME) {
        setFormat(stringOf(m[Key::format]));
    }

    // Without a codes array setCodings is not called at all, whereas an empty array calls it with
    // an empty table.
    if (const json_t *codes = m[Key::codes]; codes && json_is_array(codes)) {
        FieldCodings table;
        const size_t count = json_array_size(codes);
        for (size_t k = 0; k < count; ++k) {
            json_t *code = json_array_get(codes, k);
            if (!code || json_is_null(code)) {
                qCDebug(lcSetup, "Error: array element %d for codes not found", int(k));
                continue;
            }
            // Value and label share the array position as their key, which keeps them paired. A
            // skipped null leaves a gap rather than moving later codes up: elements 0 and 2 around
            // a null keep keys 0 and 2.
            table.values.insert(int(k), static_cast<unsigned short>(getNumberValue(code, "number", 0)));
            table.labels.insert(int(k), getStringValue(code, "label"));
        }
        setCodings(table);
    }

    setHelp(cutText(stringOf(m[Key::help]), 256));
    setComment(cutText(stringOf(m[Key::comment]), 256));
    setUnits(cutText(stringOf(m[Key::units]), 256));
    // The four procedure texts are allowed 500 characters, against 256 for the help, comment,
    // units and skip condition around them.
    setPreProc(cutText(stringOf(m[Key::fieldEnter]), 500));
    setPostProc(cutText(stringOf(m[Key::fieldExit]), 500));
    setPageBeginProc(cutText(stringOf(m[Key::plateEnter]), 500));
    setPageEndProc(cutText(stringOf(m[Key::plateExit]), 500));
    setSkipCond(cutText(stringOf(m[Key::skipCondition]), 256));
    setSkipTo(int(numberOf(m[Key::skipTo], 0)));

    // The cutoff year and rounding are set for dates only; for other types these keys are ignored.
    if (t == TYPE_DATE) {
        setCutoffYear(unsigned(numberOf(m[Key::yearCutoff], 0)));
        setRounding(EDC_Date_Imputation(enumValue(m[Key::dateRounding], EDC_DATEROUNDING, 4)));
    }
    // Number, choice, check and VAS fields do not take a use, so theirs is left as it was.
    if (t == TYPE_STRING || t == TYPE_DATE || t == TYPE_TIME)
        setUtility(UtilityType(enumValue(m[Key::use], Utility_Type_Str, 5)));
    // The mapping and the three values after it are set whatever the type.
    setMapType(MapType(enumValue(m[Key::mapping], EDC_FIELDMAPPING, 3)));
    setLeftValue(int(numberOf(m[Key::leftValue], 0)));
    setRightValue(int(numberOf(m[Key::rightValue], 0)));
    setPrecisionValue(unsigned(numberOf(m[Key::precision], 0)));
    return true;
}
