// Writing the study model back as setup JSON, the layout the reader takes,
// with the system module of record keys in front of the modules and of each
// plate's module instances.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "setup/SetupJson.h"

#include "setup/SetupLog.h"
#include <QDateTime>

#include <QDebug>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

using namespace setupjson;

namespace {

json_t *codeObject(long long value, const QString &label)
{
    json_t *code = json_object();
    setNumberValue(code, "number", value);
    setStringValue(code, "label", label);
    return code;
}

// One key field of the system module or of a plate's system instance.
struct KeyField
{
    const char *name;
    const char *type;
    const char *alias;
    const char *style;
    int width;
    const char *description;
};

const KeyField kKeyFields[9] = {
    { "VXSTATUS", "Choice", "VXstatus", "SimpleChoice", 1, "Vessaro Record Status" },
    { "VXVALID", "Number", "VXvalid", "SimpleNumber", 1, "Vessaro Validation Level" },
    { "VXRASTER", "String", "VXraster", "SimpleString", 12, "Vessaro Raster Name" },
    { "VXSTUDY", "Number", "VXstudy", "SimpleNumber", 3, "Vessaro Study Number" },
    { "VXPLATE", "Number", "VXplate", "SimpleNumber", 3, "Vessaro Plate Number" },
    { "VXSEQ", "Number", "VXseq", "SimpleNumber", 5, "Vessaro Sequence Number" },
    { "VXSCREEN", "Choice", "VXscreenstat", "SimpleChoice", 1, "Vessaro Screen Status" },
    { "VXCREATE", "Number", "VXcreate", "SimpleNumber", 17, "Vessaro create stamp" },
    { "VXMODIFY", "Number", "VXmodify", "SimpleNumber", 17, "Vessaro modify stamp" },
};

unsigned int bits(std::initializer_list<int> list)
{
    unsigned int word = 0;
    for (int b : list)
        word |= 1u << b;
    return word;
}

} // namespace

bool Study::insertSystemModuleRef(json_t *array, Plate *plate, unsigned int plateNumber)
{
    const bool moduleForm = !plate && plateNumber == 0;
    const unsigned int p = plateNumber;
    json_t *object = json_object();
    setNumberValue(object, "id", moduleForm ? 0 : p);
    if (!moduleForm) {
        setNumberValue(object, "moduleId", 0);
        setNumberValue(object, "instance", 1);
        setNumberValue(object, "number", 1);
    }
    setStringValue(object, "name", "DOVOROZU");
    setStringValue(object, "description", "ModuleRef for VX Key fields");

    const bool sequence = plate && plate->sequenceCoded;
    const unsigned int trailing = plate ? unsigned(plate->getFieldList(true).size()) + 6 + (sequence ? 1 : 0) : 0;
    json_t *fields = json_array();
    unsigned int nextId = 10 * p;
    for (int k = 0; k < 9; ++k) {
        if (k == 5 && !moduleForm && !sequence)
            continue;
        const KeyField &key = kKeyFields[k];
        json_t *f = json_object();
        setStringValue(f, "name", key.name);
        setStringValue(f, "type", key.type);
        if (moduleForm) {
            setNumberValue(f, "id", k + 1);
            setStringValue(f, "alias", key.alias);
            setStringValue(f, "styleName", key.style);
            if (k == 8)
                setNumberValue(f, "display", key.width);
        } else {
            setNumberValue(f, "id", nextId++);
            setNumberValue(f, "fieldId", k + 1);
            setStringValue(f, "alias", QString::fromLatin1(key.alias) + QString::number(p));
            setNumberValue(f, "display", key.width);
        }
        const long long fieldNumber = k < 6 ? k + 1 : moduleForm ? k - 6 : trailing + unsigned(k - 6);
        setNumberValue(f, "number", fieldNumber);
        setNumberValue(f, "store", key.width);
        if (k == 0)
            setStringValue(f, "legal", "0~6");
        else if (k == 1)
            setStringValue(f, "legal", "0~7");
        else if (k == 3)
            setStringValue(f, "legal", QString::number(number));
        else if (k == 4 && !moduleForm)
            setStringValue(f, "legal", QString::number(p));
        else if (k == 6)
            setStringValue(f, "legal", "1~3");
        setStringValue(f, "description", key.description);
        setStringValue(f, "required", EDC_FIELDREQUIRED[Field::VALUE_REQUIRED]);

        if (moduleForm) {
            unsigned int locked;
            if (k == 0 || k == 1 || k == 6)
                locked = bits({ 0, 2, 3, 5, 7, 22 });
            else if (k == 3)
                locked = bits({ 0, 2, 3, 5, 22 });
            else
                locked = bits({ 0, 2, 5, 22 });
            setStringValue(f, "lockedBitmap", bitmapText(locked));
            setStringValue(f, "inheritedBitmap", bitmapText(0));
        } else {
            unsigned int inherited = 0;
            for (int b = 0; b <= 27; ++b)
                inherited |= 1u << b;
            inherited &= ~(1u << 1);
            if (k == 4)
                inherited &= ~(1u << 3);
            setStringValue(f, "inheritedBitmap", bitmapText(inherited));
        }

        if (k == 0) {
            static const char *const status[7]
                = { "lost", "final", "incomplete", "pending", "secondary", "secondary", "secondary" };
            json_t *codes = json_array();
            for (int c = 0; c < 7; ++c)
                json_array_append_new(codes, codeObject(c, QString::fromLatin1(status[c])));
            json_object_set_new_nocheck(f, "codes", codes);
        } else if (k == 1) {
            json_t *codes = json_array();
            for (unsigned int level = 0; level <= 7; ++level) {
                const QString label = levelLabels.value(level);
                if (!label.isEmpty())
                    json_array_append_new(codes, codeObject(level, label));
            }
            json_object_set_new_nocheck(f, "codes", codes);
        } else if (k == 6) {
            static const char *const screen[4] = { "blank", "final", "incomplete", "pending" };
            json_t *codes = json_array();
            for (int c = 0; c < 4; ++c)
                json_array_append_new(codes, codeObject(c, QString::fromLatin1(screen[c])));
            json_object_set_new_nocheck(f, "codes", codes);
        }
        json_array_append_new(fields, f);
    }
    json_object_set_new_nocheck(object, moduleForm ? "fields" : "fieldRefs", fields);
    json_array_append_new(array, object);
    return true;
}

bool Study::saveJSON(QTextStream &stream, bool indent, bool verify)
{
    if (verify) {
        QString text;
        if (!verifyUniqueIds(text)) {
            qCDebug(lcSetup, "%s", qUtf8Printable(text));
            return false;
        }
    }
    stream.setEncoding(QStringConverter::Utf8);

    json_t *s = json_object();
    setStringValue(s, "version", kSetupVersion);
    setStringValue(s, "creator", creator);
    setStringValue(s, "created", QDateTime::currentDateTime().toString(Qt::ISODate));
    setNumberValue(s, "fileVersion", fileVersion);
    if (setupEmpty)
        createVersion = QStringLiteral("2016.0.1");
    if (createVersion.isEmpty())
        createVersion = QStringLiteral("PRE.4.2");
    modifyVersion = QStringLiteral("2016.0.1");
    setStringValue(s, "createVersion", createVersion);
    setStringValue(s, "modifyVersion", modifyVersion);

    const int other = productionStudy == int(number) ? developmentStudy : productionStudy;
    if (other != 0) {
        setNumberValue(s, "developmentStudy", developmentStudy);
        setNumberValue(s, "productionStudy", productionStudy);
    }
    setBoolValue(s, "multipleQC", multipleQC);
    setNumberValue(s, "startYear", startYear);
    setNumberValue(s, "number", number);
    setStringValue(s, "name", name);
    setBoolValue(s, "addPidEnabled", addPidEnabled);
    setBoolValue(s, "viewModeEc", viewModeEc);
    setNumberValue(s, "pidCount", pidCount);
    setBoolValue(s, "snap", snap);
    setNumberValue(s, "yearCutoff", yearCutoff);
    setBoolValue(s, "crfGuides", crfGuides);
    setBoolValue(s, "varGuides", varGuides);
    setBoolValue(s, "uniqueFieldNames", uniqueFieldNames);
    static const char *const reasonModes[3] = { "per field", "never", "always" };
    setStringValue(s, "autoReason", reasonModes[autoReason >= 0 && autoReason <= 2 ? autoReason : 1]);
    if (autoReason == 2) {
        setBoolValue(s, "reasonIfNonBlank", reasonIfNonBlank);
        setNumberValue(s, "level", reasonLevel);
    }
    setNumberValue(s, "descriptionLen", descriptionLen40 ? 40 : 25);
    if (!studyHelp.trimmed().isEmpty())
        setStringValue(s, "studyHelp", studyHelp);
    setNumberValue(s, "boxHeight", boxHeight);
    setNumberValue(s, "nextFieldId", nextFieldID);
    setNumberValue(s, "nextModuleId", nextModuleID);
    setBoolValue(s, "autoHelp", autoHelp);
    setStringValue(s, "dateRounding", EDC_DATEROUNDING[dateRounding >= 0 && dateRounding <= 3 ? dateRounding : 0]);

    json_t *levels = json_array();
    for (unsigned int level = 0; level <= 7; ++level) {
        json_t *l = json_object();
        setNumberValue(l, "level", level);
        setStringValue(l, "label", levelLabels[level]);
        json_array_append_new(levels, l);
    }
    json_object_set_new_nocheck(s, "levels", levels);

    setStringValue(s, "foregroundColor", foregroundColor.name());
    setStringValue(s, "variablesColor", variablesColor.name());

    const QStringList names = styleNames();
    if (!names.isEmpty()) {
        json_t *array = json_array();
        for (int i = 0; i < names.size(); ++i) {
            Field *style = getStyle(names.at(i));
            if (!style) {
                qCDebug(lcSetup, "Error: style (%s) does not exist", qUtf8Printable(names.at(i)));
                continue;
            }
            style->setNumber(unsigned(i + 1));
            json_t *object = json_object();
            setStringValue(object, "styleName", names.at(i));
            style->saveJSON(object, i + 1);
            json_array_append_new(array, object);
        }
        json_object_set_new_nocheck(s, "styles", array);
    }

    json_t *moduleArray = json_array();
    insertSystemModuleRef(moduleArray, nullptr, 0);
    for (int i = 0; i < modules.size(); ++i) {
        Module *m = modules.at(i);
        if (!m) {
            qCDebug(lcSetup, "Error: Module (%d) does not exist", i);
            continue;
        }
        json_t *object = json_object();
        m->saveJSON(object);
        json_array_append_new(moduleArray, object);
    }
    json_object_set_new_nocheck(s, "modules", moduleArray);

    if (!plates.isEmpty()) {
        json_t *array = json_array();
        for (Plate *p : std::as_const(plates)) {
            json_t *object = json_object();
            p->saveJSON(object);
            json_array_append_new(array, object);
        }
        json_object_set_new_nocheck(s, "plates", array);
    }

    json_t *root = json_object();
    json_object_set_new_nocheck(root, "study", s);
    char *text = json_dumps(root, indent ? JSON_INDENT(2) : JSON_COMPACT);
    json_decref(root);
    if (!text)
        return false;
    stream << QString::fromUtf8(text);
    std::free(text);
    return stream.status() == QTextStream::Ok;
}

bool Plate::saveJSON(json_t *object)
{
    setNumberValue(object, "number", number);
    setStringValue(object, "description", description);
    setStringValue(object, "sequenceCoded", ::sequenceCoded[this->sequenceCoded ? 1 : 0]);
    if (!help.trimmed().isEmpty())
        setStringValue(object, "help", help);
    setStringValue(object, "icr", ICR_Type_Str[icr >= ICR_NONE && icr <= ICR_MERGE ? icr : ICR_NONE]);
    setStringValue(object, "eligibleForSigning", EFS_Type_Str[eligibleForSigning == EFS_FINAL_OR_INCOMPLETE ? 1 : 0]);
    setStringValue(object, "arrivalTrigger", arrivalTrigger);
    setBoolValue(object, "termPlate", termPlate);
    json_t *refs = json_array();
    if (study)
        study->insertSystemModuleRef(refs, this, number);
    for (ModuleRef *ref : std::as_const(moduleRefs)) {
        json_t *r = json_object();
        ref->saveJSON(r);
        json_array_append_new(refs, r);
    }
    json_object_set_new_nocheck(object, "moduleRefs", refs);
    return true;
}

bool Module::saveJSON(json_t *object)
{
    setNumberValue(object, "id", id);
    setStringValue(object, "name", name);
    setStringValue(object, "description", description);
    if (!moduleFields.isEmpty()) {
        json_t *fields = json_array();
        for (Field *f : std::as_const(moduleFields)) {
            json_t *o = json_object();
            f->saveJSON(o, 0);
            json_array_append_new(fields, o);
        }
        json_object_set_new_nocheck(object, "fields", fields);
    }
    return true;
}

bool ModuleRef::saveJSON(json_t *object)
{
    setNumberValue(object, "id", id);
    setStringValue(object, "name", rootModule ? rootModule->name : QString());
    setStringValue(object, "description", description);
    setNumberValue(object, "moduleId", rootModule ? rootModule->id : 0);
    setNumberValue(object, "instance", getInstanceNumber());
    setNumberValue(object, "number", getOrderNumber());
    QList<Field *> refs = getFieldRefs(false);
    if (!refs.isEmpty()) {
        std::stable_sort(refs.begin(), refs.end(), Field::numberCompare);
        json_t *array = json_array();
        for (Field *f : std::as_const(refs)) {
            json_t *o = json_object();
            f->saveJSON(o, 0);
            json_array_append_new(array, o);
        }
        json_object_set_new_nocheck(object, "fieldRefs", array);
    }
    return true;
}

bool Field::saveJSON(json_t *object, int index)
{
    syncValuesWithParent();
    setStringValue(object, "inheritedBitmap", bitmapText(inheritedBitmap));
    const Field_Type t = getType();
    if (t != TYPE_NUMBER && t != TYPE_CHOICE && t != TYPE_CHECK)
        clearCodings();
    setStringValue(object, "type", EDC_FIELDTYPES[t >= TYPE_UNKNOWN && t <= TYPE_TIME ? t : TYPE_UNKNOWN]);

    const bool reference = moduleRef && sourceField;
    if (index >= 1) {
        setStringValue(object, "lockedBitmap", bitmapText(lockedBitmap));
        setNumberValue(object, "number", number);
    } else {
        setNumberValue(object, "id", id);
        if (reference) {
            setNumberValue(object, "fieldId", sourceField->id);
            setNumberValue(object, "number", getNumber(true) + 1);
        } else if (style) {
            setStringValue(object, "lockedBitmap", bitmapText(lockedBitmap));
            setStringValue(object, "styleName", style->getStyle());
            setNumberValue(object, "number", number);
        }
    }

    setStringValue(object, "alias", getName());
    setStringValue(object, "name", getShortName());
    setStringValue(object, "description", getDesc());
    setStringValue(object, "prompt", getPrompt());
    const Value_Required need = getValueRequired();
    setStringValue(object, "required", EDC_FIELDREQUIRED[need >= VALUE_OPTIONAL && need <= VALUE_ESSENTIAL ? need : 0]);
    const int level = getReasonLevel();
    setNumberValue(object, "level", level);
    if (level > 0)
        setBoolValue(object, "reasonIfNonBlank", getReasonNonBlankOnly());
    const Hidden_Type blind = getHidden();
    setStringValue(object, "blinded", EDC_FIELDHIDDEN[blind >= HIDDEN_NO && blind <= HIDDEN_MASKED ? blind : 0]);
    setStringValue(object, "legal", getLegalString());
    const bool isConst = isConstant();
    setBoolValue(object, "constant", isConst);
    if (isConst)
        setStringValue(object, "constantValue", getConstantValue());
    setStringValue(object, "help", getHelp());
    setStringValue(object, "comment", getComment());
    setStringValue(object, "units", getUnits());
    setStringValue(object, "skipCondition", getSkipCond());
    setNumberValue(object, "skipTo", getSkipTo());
    setStringValue(object, "plateEnter", getPageBeginProc());
    setStringValue(object, "fieldEnter", getPreProc());
    setStringValue(object, "plateExit", getPageEndProc());
    setStringValue(object, "fieldExit", getPostProc());

    const bool textual = t == TYPE_NUMBER || t == TYPE_STRING || t == TYPE_DATE;
    if (reference) {
        setNumberValue(object, "display", evaluateFieldLength(true));
        setNumberValue(object, "store", evaluateFieldLength(false));
    } else if (textual) {
        setNumberValue(object, "store", getStoreLen());
    }
    if (textual || t == TYPE_TIME)
        setStringValue(object, "format", getFormat());
    else if (t == TYPE_VAS && reference)
        setStringValue(object, "format", getVASFormat(getMinValue(), getMaxValue(), int(getPrecisionValue())));
    if (t == TYPE_STRING || t == TYPE_DATE) {
        const MapType m = getMapType();
        setStringValue(object, "mapping", EDC_FIELDMAPPING[m >= MAP_NONE && m <= MAP_TO_LOWER ? m : 0]);
    }
    if (t == TYPE_STRING || t == TYPE_DATE || t == TYPE_TIME) {
        const UtilityType u = getUtility();
        setStringValue(object, "use", Utility_Type_Str[u >= UTILITY_STANDARD && u <= UTILITY_ESIG_TIME ? u : 0]);
    }

    if (t == TYPE_CHECK) {
        json_t *codes = json_array();
        for (int k = 0; k < 2; ++k)
            json_array_append_new(codes, codeObject(getValue(k), getLabel(k)));
        json_object_set_new_nocheck(object, "codes", codes);
    } else if (t == TYPE_CHOICE || t == TYPE_NUMBER) {
        const FieldCodings *table = getCodings();
        const int count = int(table->values.size());
        if (count > 0) {
            const bool boxesLimit = t == TYPE_CHOICE && moduleRef && rects.size() != 1;
            json_t *codes = json_array();
            for (int k = 0; k < count; ++k) {
                if (!table->values.contains(k))
                    continue;
                if (boxesLimit && k > int(rects.size()))
                    continue;
                json_array_append_new(codes, codeObject(table->values.value(k), table->labels.value(k)));
            }
            json_object_set_new_nocheck(object, "codes", codes);
        }
    }

    if (t == TYPE_VAS) {
        setNumberValue(object, "leftValue", getLeftValue());
        setNumberValue(object, "rightValue", getRightValue());
        setNumberValue(object, "precision", getPrecisionValue());
    } else if (t == TYPE_DATE) {
        setNumberValue(object, "yearCutoff", getCutoffYear());
        setStringValue(object, "dateRounding", EDC_DATEROUNDING[getRounding() <= IMPUTE_END ? getRounding() : 0]);
    }

    if (index == 0 && !rects.isEmpty()) {
        setBoolValue(object, "onCrfRect", onCrfRect());
        json_t *boxes = json_array();
        for (const QRect *r : std::as_const(rects)) {
            json_t *b = json_object();
            setNumberValue(b, "x", r->x());
            setNumberValue(b, "y", r->y());
            setNumberValue(b, "w", r->width());
            setNumberValue(b, "h", r->height());
            json_array_append_new(boxes, b);
        }
        json_object_set_new_nocheck(object, "rects", boxes);
    }
    return true;
}
