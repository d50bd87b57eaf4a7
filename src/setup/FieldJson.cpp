// Reading one field object of the setup JSON: a style, a module field or a
// field reference placing a module field on a plate.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "setup/SetupJson.h"

#include "setup/SetupLog.h"

#include <QDebug>

using namespace setupjson;

namespace {

// The default style standing in for a module field whose style is unknown.
const char *defaultStyleFor(const QString &type)
{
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
    return "SimpleString";
}

int enumValue(const json_t *object, const char *key, const char *const *table, int count)
{
    const int at = labelIndex(getStringValue(object, key), table, count);
    return at > 0 ? at : 0;
}

} // namespace

bool Field::loadJSON(json_t *object, bool isStyle)
{
    if (!object || !json_is_object(object))
        return false;
    QStringList &recovery = recoveryErrors();

    lockedBitmap = 0;
    inheritedBitmap = readBitmap(object, "inheritedBitmap");

    if (isStyle) {
        number = unsigned(getNumberValue(object, "number", 0));
        lockedBitmap = readBitmap(object, "lockedBitmap");
        const int at = labelIndex(getStringValue(object, "type"), EDC_FIELDTYPES, 8);
        if (at >= 1) {
            type = Field_Type(at);
        } else {
            type = TYPE_STRING;
            recovery.append(Study::tr("Style: %1: Style with invalid type has been defined as String.").arg(styleName));
        }
    } else {
        if (moduleRef) {
            const long long givenId = getNumberValue(object, "id", -1);
            if (givenId >= 0)
                setID(unsigned(givenId));
            const long long given = getNumberValue(object, "number", 0);
            if (given >= 6)
                number = unsigned(given - 5 - (plate && plate->sequenceCoded ? 1 : 0));
            const long long fieldId = getNumberValue(object, "fieldId", -1);
            Module *root = moduleRef->getRootModule();
            Field *source = fieldId >= 0 && root ? root->getFieldByID(unsigned(fieldId)) : nullptr;
            if (!source)
                return false;
            sourceField = source;
            if (source->style)
                setStylePtr(source->style, false);
        } else {
            const long long givenId = getNumberValue(object, "id", -1);
            if (givenId >= 0)
                setID(unsigned(givenId));
            number = unsigned(getNumberValue(object, "number", 0));
            lockedBitmap = readBitmap(object, "lockedBitmap");
            const QString wanted = getStringValue(object, "styleName", 15);
            Field *found = wanted.isEmpty() || !study ? nullptr : study->getStyle(wanted);
            if (!found && study) {
                const QString fallback = QString::fromLatin1(defaultStyleFor(getStringValue(object, "type")));
                found = study->getStyle(fallback);
                recovery.append(
                    Study::tr("Module: %1, Field: %2: Field with invalid style has been assigned the %3 style.")
                        .arg(module ? module->name : QString(), getStringValue(object, "name", 80), fallback));
            }
            if (found)
                setStylePtr(found, false);
        }
        if (style) {
            Field *root = style;
            for (int step = 0; step < 64 && root->style; ++step)
                root = root->style;
            if (root->type == TYPE_UNKNOWN) {
                root->type = TYPE_STRING;
                recovery.append(
                    Study::tr("Style: %1: Style with invalid type has been defined as String.").arg(root->styleName));
            }
            type = root->type;
        }
    }

    setName(getStringValue(object, "alias", 80));
    setShortName(getStringValue(object, "name", 80));
    setDesc(getStringValue(object, "description", 40));
    setPrompt(getStringValue(object, "prompt", 256));
    setLegalString(getStringValue(object, "legal", 256));
    long long level = getNumberValue(object, "level", 0);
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
    setReasonNonBlankOnly(getBoolValue(object, "reasonIfNonBlank"));
    setHidden(Hidden_Type(enumValue(object, "blinded", EDC_FIELDHIDDEN, 3)));
    setConstant(getBoolValue(object, "constant"));
    setConstantValue(getStringValue(object, "constantValue", 4096));
    setValueRequired(Value_Required(enumValue(object, "required", EDC_FIELDREQUIRED, 3)));

    const Field_Type t = getType();
    const bool textual = t == TYPE_NUMBER || t == TYPE_STRING || t == TYPE_DATE;
    if (moduleRef) {
        if (json_t *boxes = json_object_get(object, "rects"); boxes && json_is_array(boxes)) {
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
        if (json_object_get(object, "onCrfRect")) {
            hasCrfRect = getBoolValue(object, "onCrfRect");
            if (hasCrfRect && !rects.isEmpty())
                setCrfRect(*rects.first());
        } else {
            hasCrfRect = false;
        }
        if (textual)
            displayLen = unsigned(getNumberValue(object, "display", 0));
    }
    if (textual) {
        setStoreLen(unsigned(getNumberValue(object, "store", 0)));
        setFormat(getStringValue(object, "format"));
    } else if (t == TYPE_TIME) {
        setFormat(getStringValue(object, "format"));
    }

    if (json_t *codes = json_object_get(object, "codes"); codes && json_is_array(codes)) {
        FieldCodings table;
        const size_t count = json_array_size(codes);
        for (size_t k = 0; k < count; ++k) {
            json_t *code = json_array_get(codes, k);
            if (!code || json_is_null(code)) {
                qCDebug(lcSetup, "Error: array element %d for codes not found", int(k));
                continue;
            }
            table.values.insert(int(k), static_cast<unsigned short>(getNumberValue(code, "number", 0)));
            table.labels.insert(int(k), getStringValue(code, "label"));
        }
        setCodings(table);
    }

    setHelp(getStringValue(object, "help", 256));
    setComment(getStringValue(object, "comment", 256));
    setUnits(getStringValue(object, "units", 256));
    setPreProc(getStringValue(object, "fieldEnter", 500));
    setPostProc(getStringValue(object, "fieldExit", 500));
    setPageBeginProc(getStringValue(object, "plateEnter", 500));
    setPageEndProc(getStringValue(object, "plateExit", 500));
    setSkipCond(getStringValue(object, "skipCondition", 256));
    setSkipTo(int(getNumberValue(object, "skipTo", 0)));

    if (t == TYPE_DATE) {
        setCutoffYear(unsigned(getNumberValue(object, "yearCutoff", 0)));
        setRounding(EDC_Date_Imputation(enumValue(object, "dateRounding", EDC_DATEROUNDING, 4)));
    }
    if (t == TYPE_STRING || t == TYPE_DATE || t == TYPE_TIME)
        setUtility(UtilityType(enumValue(object, "use", Utility_Type_Str, 5)));
    setMapType(MapType(enumValue(object, "mapping", EDC_FIELDMAPPING, 3)));
    setLeftValue(int(getNumberValue(object, "leftValue", 0)));
    setRightValue(int(getNumberValue(object, "rightValue", 0)));
    setPrecisionValue(unsigned(getNumberValue(object, "precision", 0)));
    return true;
}
