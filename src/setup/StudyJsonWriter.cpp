// Writing the study model back as setup JSON, the layout the reader takes,
// with the system module of record keys in front of the modules and of each
// plate's module instances. The text is written as it is produced; the
// per-object savers that fill a library object go through the same text.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "setup/JsonWriter.h"
#include "setup/SetupJson.h"
#include "setup/SetupLog.h"
#include "util/ProgramVersion.h"

#include <QDateTime>
#include <QIODevice>
#include <QTextStream>

#include <algorithm>

using namespace setupjson;

namespace {

void codeObject(JsonWriter &w, long long value, const QString &label)
{
    w.beginObject();
    w.number("number", value);
    w.string("label", label);
    w.endObject();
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

// Rows are addressed by index: writeSystemModuleRef tests k against fixed places to pick legal
// ranges, bitmaps and codes, and k + 1 becomes the field id. VXSEQ at index 5 is the row left out
// for plates without sequence coding. Moving or inserting a row means changing those tests too.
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

// Sets one bit per listed position; { 0, 2, 3 } gives 1 + 4 + 8 = 13. Positions must lie between 0
// and 31, the width of the word.
unsigned int bits(std::initializer_list<int> list)
{
    unsigned int word = 0;
    for (int b : list)
        word |= 1u << b;
    return word;
}

// Falls back to entry 0 when the value is negative or not below count: with count 3, a value of 5
// yields table[0]. The count must not exceed the table's real length, which cannot be checked
// here.
template <typename T> const char *label(const char *const *table, int count, T value)
{
    const int v = int(value);
    return table[v >= 0 && v < count ? v : 0];
}

// Writes the key fields in one of two forms. With no plate and number 0 it is the module itself,
// with "fields"; otherwise it is instance 1 of that module, with "fieldRefs" that point back by
// fieldId. The study is read in both forms and must not be null.
void writeSystemModuleRef(const Study *study, JsonWriter &w, Plate *plate, unsigned int plateNumber)
{
    const bool moduleForm = !plate && plateNumber == 0;
    const unsigned int p = plateNumber;
    w.beginObject();
    w.number("id", moduleForm ? 0 : p);
    if (!moduleForm) {
        w.number("moduleId", 0);
        w.number("instance", 1);
        w.number("number", 1);
    }
    w.string("name", "DOVOROZU");
    w.string("description", "ModuleRef for VX Key fields");

    const bool sequence = plate && plate->sequenceCoded;
    // Position of the first key after the plate's own fields. With 20 fields and no sequence key,
    // 5 opening keys leave 6 to 25 for the fields, so this is 20 + 6 = 26 and the closing keys get
    // 26, 27 and 28. Plate::saveSchema reaches the same positions through q.
    const unsigned int trailing = plate ? unsigned(plate->getFieldList(true).size()) + 6 + (sequence ? 1 : 0) : 0;
    w.key(moduleForm ? "fields" : "fieldRefs");
    w.beginArray();
    // Ids start at ten times the plate number and advance only for keys that are written: plate 7
    // gets 70 to 77, or 70 to 78 when sequence coded. The schema text numbers the same keys alike,
    // so both have to change together.
    unsigned int nextId = 10 * p;
    for (int k = 0; k < 9; ++k) {
        if (k == 5 && !moduleForm && !sequence)
            continue;
        const KeyField &keyField = kKeyFields[k];
        w.beginObject();
        w.string("name", keyField.name);
        w.string("type", keyField.type);
        if (moduleForm) {
            w.number("id", k + 1);
            w.string("alias", keyField.alias);
            w.string("styleName", keyField.style);
            if (k == 8)
                w.number("display", keyField.width);
        } else {
            w.number("id", nextId++);
            w.number("fieldId", k + 1);
            w.string("alias", QString::fromLatin1(keyField.alias) + QString::number(p));
            w.number("display", keyField.width);
        }
        const long long fieldNumber = k < 6 ? k + 1 : moduleForm ? k - 6 : trailing + unsigned(k - 6);
        w.number("number", fieldNumber);
        w.number("store", keyField.width);
        if (k == 0)
            w.string("legal", "0~6");
        else if (k == 1)
            w.string("legal", "0~7");
        else if (k == 3)
            w.string("legal", QString::number(study->number));
        else if (k == 4 && !moduleForm)
            w.string("legal", QString::number(p));
        else if (k == 6)
            w.string("legal", "1~3");
        w.string("description", keyField.description);
        w.string("required", EDC_FIELDREQUIRED[Field::VALUE_REQUIRED]);

        if (moduleForm) {
            unsigned int locked;
            if (k == 0 || k == 1 || k == 6)
                locked = bits({ 0, 2, 3, 5, 7, 22 });
            else if (k == 3)
                locked = bits({ 0, 2, 3, 5, 22 });
            else
                locked = bits({ 0, 2, 5, 22 });
            w.string("lockedBitmap", bitmapText(locked));
            w.string("inheritedBitmap", bitmapText(0));
        } else {
            // Starts from bits 0 to 27 all set and clears bit 1 for each key. The plate number
            // also loses bit 3; it is the one key whose legal range is written in this form but
            // not in the module form.
            unsigned int inherited = 0;
            for (int b = 0; b <= 27; ++b)
                inherited |= 1u << b;
            inherited &= ~(1u << 1);
            if (k == 4)
                inherited &= ~(1u << 3);
            w.string("inheritedBitmap", bitmapText(inherited));
        }

        if (k == 0) {
            static const char *const status[7]
                = { "lost", "final", "incomplete", "pending", "secondary", "secondary", "secondary" };
            w.key("codes");
            w.beginArray();
            for (int c = 0; c < 7; ++c)
                codeObject(w, c, QString::fromLatin1(status[c]));
            w.endArray();
        } else if (k == 1) {
            w.key("codes");
            w.beginArray();
            // A level without a label is left out, so the codes can have gaps or be an empty
            // array. The "levels" array in Study::saveJSON lists all eight.
            for (unsigned int level = 0; level <= 7; ++level) {
                const QString text = study->levelLabels.value(level);
                if (!text.isEmpty())
                    codeObject(w, level, text);
            }
            w.endArray();
        } else if (k == 6) {
            static const char *const screen[4] = { "blank", "final", "incomplete", "pending" };
            w.key("codes");
            w.beginArray();
            for (int c = 0; c < 4; ++c)
                codeObject(w, c, QString::fromLatin1(screen[c]));
            w.endArray();
        }
        w.endObject();
    }
    w.endArray();
    w.endObject();
}

// The keys of a field object, inside an object the caller opened.
void writeFieldKeys(Field *f, JsonWriter &w, int index)
{
    f->syncValuesWithParent();
    w.string("inheritedBitmap", bitmapText(f->inheritedBitmap));
    const Field::Field_Type t = f->getType();
    if (t != Field::TYPE_NUMBER && t != Field::TYPE_CHOICE && t != Field::TYPE_CHECK)
        f->clearCodings();
    w.string("type", label(EDC_FIELDTYPES, 8, t));

    // Both pointers are needed, as the field id is read from sourceField. With index 0, a field
    // that lacks either one is written as a module field through its style, or with its id alone
    // if it has no style.
    const bool reference = f->moduleRef && f->sourceField;
    if (index >= 1) {
        w.string("lockedBitmap", bitmapText(f->lockedBitmap));
        w.number("number", f->number);
    } else {
        w.number("id", f->id);
        if (reference) {
            w.number("fieldId", f->sourceField->id);
            w.number("number", f->getNumber(true) + 1);
        } else if (f->style) {
            w.string("lockedBitmap", bitmapText(f->lockedBitmap));
            w.string("styleName", f->style->getStyle());
            w.number("number", f->number);
        }
    }

    w.string("alias", f->getName());
    w.string("name", f->getShortName());
    w.string("description", f->getDesc());
    w.string("prompt", f->getPrompt());
    w.string("required", label(EDC_FIELDREQUIRED, 3, f->getValueRequired()));
    const int level = f->getReasonLevel();
    w.number("level", level);
    if (level > 0)
        w.flag("reasonIfNonBlank", f->getReasonNonBlankOnly());
    w.string("blinded", label(EDC_FIELDHIDDEN, 3, f->getHidden()));
    w.string("legal", f->getLegalString());
    const bool isConst = f->isConstant();
    w.flag("constant", isConst);
    if (isConst)
        w.string("constantValue", f->getConstantValue());
    w.string("help", f->getHelp());
    w.string("comment", f->getComment());
    w.string("units", f->getUnits());
    w.string("skipCondition", f->getSkipCond());
    w.number("skipTo", f->getSkipTo());
    w.string("plateEnter", f->getPageBeginProc());
    w.string("fieldEnter", f->getPreProc());
    w.string("plateExit", f->getPageEndProc());
    w.string("fieldExit", f->getPostProc());

    const bool textual = t == Field::TYPE_NUMBER || t == Field::TYPE_STRING || t == Field::TYPE_DATE;
    // A placed field gets both lengths whatever its type; a style or module field gets its own
    // store length, and only as a number, string or date.
    if (reference) {
        w.number("display", f->evaluateFieldLength(true));
        w.number("store", f->evaluateFieldLength(false));
    } else if (textual) {
        w.number("store", f->getStoreLen());
    }
    if (textual || t == Field::TYPE_TIME)
        w.string("format", f->getFormat());
    else if (t == Field::TYPE_VAS && reference)
        w.string("format", Field::getVASFormat(f->getMinValue(), f->getMaxValue(), int(f->getPrecisionValue())));
    if (t == Field::TYPE_STRING || t == Field::TYPE_DATE)
        w.string("mapping", label(EDC_FIELDMAPPING, 3, f->getMapType()));
    if (t == Field::TYPE_STRING || t == Field::TYPE_DATE || t == Field::TYPE_TIME)
        w.string("use", label(Utility_Type_Str, 5, f->getUtility()));

    if (t == Field::TYPE_CHECK) {
        w.key("codes");
        w.beginArray();
        for (int k = 0; k < 2; ++k)
            codeObject(w, f->getValue(k), f->getLabel(k));
        w.endArray();
    } else if (t == Field::TYPE_CHOICE || t == Field::TYPE_NUMBER) {
        const FieldCodings *table = f->getCodings();
        const int count = int(table->values.size());
        if (count > 0) {
            // A Choice placed with several boxes has one code per box and the blank.
            const bool boxesLimit = t == Field::TYPE_CHOICE && f->moduleRef && f->rects.size() != 1;
            w.key("codes");
            w.beginArray();
            for (int k = 0; k < count; ++k) {
                const auto value = table->values.constFind(k);
                if (value == table->values.cend())
                    continue;
                // With 3 boxes, positions 0 to 3 pass and position 4 onwards is skipped in the
                // output, while the table itself stays whole. A single box sets no limit.
                if (boxesLimit && k > int(f->rects.size()))
                    continue;
                codeObject(w, value.value(), table->labels.value(k));
            }
            w.endArray();
        }
    }

    if (t == Field::TYPE_VAS) {
        w.number("leftValue", f->getLeftValue());
        w.number("rightValue", f->getRightValue());
        w.number("precision", f->getPrecisionValue());
    } else if (t == Field::TYPE_DATE) {
        w.number("yearCutoff", f->getCutoffYear());
        w.string("dateRounding", label(EDC_DATEROUNDING, 4, f->getRounding()));
    }

    // Styles get no rectangles, and a field without any leaves out onCrfRect as well.
    if (index == 0 && !f->rects.isEmpty()) {
        w.flag("onCrfRect", f->onCrfRect());
        w.key("rects");
        w.beginArray();
        for (const QRect *r : std::as_const(f->rects)) {
            w.beginObject();
            w.number("x", r->x());
            w.number("y", r->y());
            w.number("w", r->width());
            w.number("h", r->height());
            w.endObject();
        }
        w.endArray();
    }
}

// A reference without a root module is still written, with an empty name and moduleId 0. When
// there are no field references the "fieldRefs" key is absent, not an empty array.
void writeModuleRefKeys(ModuleRef *ref, JsonWriter &w)
{
    const Module *root = ref->getRootModule();
    w.number("id", ref->id);
    w.string("name", root ? root->name : QString());
    w.string("description", ref->description);
    w.number("moduleId", root ? root->id : 0);
    w.number("instance", ref->getInstanceNumber());
    w.number("number", ref->getOrderNumber());
    QList<Field *> refs = ref->getFieldRefs(false);
    if (refs.isEmpty())
        return;
    // Sorting works on a local list, so the reference keeps its own order. Being stable, it leaves
    // fields that compare equal in the order they came.
    std::stable_sort(refs.begin(), refs.end(), Field::numberCompare);
    w.key("fieldRefs");
    w.beginArray();
    for (Field *f : std::as_const(refs)) {
        w.beginObject();
        writeFieldKeys(f, w, 0);
        w.endObject();
    }
    w.endArray();
}

void writeModuleKeys(Module *module, JsonWriter &w)
{
    w.number("id", module->id);
    w.string("name", module->name);
    w.string("description", module->description);
    if (module->moduleFields.isEmpty())
        return;
    w.key("fields");
    w.beginArray();
    for (Field *f : std::as_const(module->moduleFields)) {
        w.beginObject();
        writeFieldKeys(f, w, 0);
        w.endObject();
    }
    w.endArray();
}

// The system module's instance leads the "moduleRefs" array. It needs the study for its number and
// level labels, so a plate without a study starts with its own references.
void writePlateKeys(Plate *plate, JsonWriter &w)
{
    w.number("number", plate->number);
    w.string("description", plate->description);
    w.string("sequenceCoded", sequenceCoded[plate->sequenceCoded ? 1 : 0]);
    if (!plate->help.trimmed().isEmpty())
        w.string("help", plate->help);
    w.string("icr", label(ICR_Type_Str, 3, plate->icr));
    w.string("eligibleForSigning", label(EFS_Type_Str, 2, plate->eligibleForSigning));
    w.string("arrivalTrigger", plate->arrivalTrigger);
    w.flag("termPlate", plate->termPlate);
    w.key("moduleRefs");
    w.beginArray();
    if (plate->study)
        writeSystemModuleRef(plate->study, w, plate, plate->number);
    for (ModuleRef *ref : std::as_const(plate->moduleRefs)) {
        w.beginObject();
        writeModuleRefKeys(ref, w);
        w.endObject();
    }
    w.endArray();
}

// Fills a library object with the keys the writer produced for it.
bool fillObject(json_t *object, const JsonWriter &w)
{
    json_error_t error;
    json_t *parsed = json_loadb(w.text().constData(), size_t(w.text().size()), 0, &error);
    if (!parsed)
        return false;
    json_object_update(object, parsed);
    json_decref(parsed);
    return true;
}

// Supplies the outer braces, so the functor must write keys alone. The savers below pass the same
// key writers that Study::saveJSON uses, which keeps a library object and the study text in one
// layout.
template <typename Keys> bool saveInto(json_t *object, Keys keys)
{
    if (!object)
        return false;
    JsonWriter w(false);
    w.beginObject();
    keys(w);
    w.endObject();
    fillObject(object, w);
    return true;
}

} // namespace

bool Study::insertSystemModuleRef(json_t *array, Plate *plate, unsigned int plateNumber)
{
    JsonWriter w(false);
    writeSystemModuleRef(this, w, plate, plateNumber);
    json_error_t error;
    json_t *parsed = json_loadb(w.text().constData(), size_t(w.text().size()), 0, &error);
    // Appending hands over the reference to the array, so no decref follows.
    if (parsed)
        json_array_append_new(array, parsed);
    return true;
}

bool Plate::saveJSON(json_t *object)
{
    return saveInto(object, [this](JsonWriter &w) { writePlateKeys(this, w); });
}

bool Module::saveJSON(json_t *object)
{
    return saveInto(object, [this](JsonWriter &w) { writeModuleKeys(this, w); });
}

bool ModuleRef::saveJSON(json_t *object)
{
    return saveInto(object, [this](JsonWriter &w) { writeModuleRefKeys(this, w); });
}

bool Field::saveJSON(json_t *object, int index)
{
    return saveInto(object, [this, index](JsonWriter &w) { writeFieldKeys(this, w, index); });
}

// Saving also updates the study: both version texts and the style numbers are set along the way.
// With verify on, a failed id check returns false before anything is written or changed here.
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

    JsonWriter w(indent);
    w.text().reserve(1 << 16);
    w.beginObject();
    w.key("study");
    w.beginObject();
    w.string("version", kSetupVersion);
    w.string("creator", creator);
    w.string("created", QDateTime::currentDateTime().toString(Qt::ISODate));
    w.number("fileVersion", fileVersion);
    // While setupEmpty is set, each save renews the creation version; otherwise the study keeps
    // the one it has, and the fixed text fills in for an empty one. Study::saveSchema repeats
    // these steps, so the two outputs agree.
    if (setupEmpty)
        createVersion = programVersionText();
    if (createVersion.isEmpty())
        createVersion = QStringLiteral("PRE.4.2");
    modifyVersion = programVersionText();
    w.string("createVersion", createVersion);
    w.string("modifyVersion", modifyVersion);

    // Finds the partner's number. Study 5 with productionStudy 5 and developmentStudy 205 gets
    // 205, so both numbers are written; with developmentStudy 5 and productionStudy 0 it gets 0,
    // and neither is.
    const int other = productionStudy == int(number) ? developmentStudy : productionStudy;
    if (other != 0) {
        w.number("developmentStudy", developmentStudy);
        w.number("productionStudy", productionStudy);
    }
    w.flag("multipleQC", multipleQC);
    w.number("startYear", startYear);
    w.number("number", number);
    w.string("name", name);
    w.flag("addPidEnabled", addPidEnabled);
    w.flag("viewModeEc", viewModeEc);
    w.number("pidCount", pidCount);
    w.flag("snap", snap);
    w.number("yearCutoff", yearCutoff);
    w.flag("crfGuides", crfGuides);
    w.flag("varGuides", varGuides);
    w.flag("uniqueFieldNames", uniqueFieldNames);
    static const char *const reasonModes[3] = { "per field", "never", "always" };
    // A mode outside 0 to 2 is written as index 1, "never".
    w.string("autoReason", reasonModes[autoReason >= 0 && autoReason <= 2 ? autoReason : 1]);
    if (autoReason == 2) {
        w.flag("reasonIfNonBlank", reasonIfNonBlank);
        w.number("level", reasonLevel);
    }
    w.number("descriptionLen", descriptionLen40 ? 40 : 25);
    if (!studyHelp.trimmed().isEmpty())
        w.string("studyHelp", studyHelp);
    w.number("boxHeight", boxHeight);
    w.number("nextFieldId", nextFieldID);
    w.number("nextModuleId", nextModuleID);
    w.flag("autoHelp", autoHelp);
    w.string("dateRounding", label(EDC_DATEROUNDING, 4, dateRounding));

    w.key("levels");
    w.beginArray();
    for (unsigned int level = 0; level <= 7; ++level) {
        w.beginObject();
        w.number("level", level);
        w.string("label", levelLabels[level]);
        w.endObject();
    }
    w.endArray();

    w.string("foregroundColor", foregroundColor.name());
    w.string("variablesColor", variablesColor.name());

    const QStringList names = styleNames();
    if (!names.isEmpty()) {
        w.key("styles");
        w.beginArray();
        for (int i = 0; i < names.size(); ++i) {
            Field *style = getStyle(names.at(i));
            if (!style) {
                qCDebug(lcSetup, "Error: style (%s) does not exist", qUtf8Printable(names.at(i)));
                continue;
            }
            // Has to precede writeFieldKeys, which writes this number for a style. It follows the
            // place in names, so a missing style leaves a gap: if the second of three is missing,
            // 1 and 3 are written.
            style->setNumber(unsigned(i + 1));
            w.beginObject();
            w.string("styleName", names.at(i));
            writeFieldKeys(style, w, i + 1);
            w.endObject();
        }
        w.endArray();
    }

    w.key("modules");
    w.beginArray();
    // Written even when the study has no modules, since the plates' key fields refer to it by
    // moduleId 0 and fieldId.
    writeSystemModuleRef(this, w, nullptr, 0);
    for (int i = 0; i < modules.size(); ++i) {
        Module *m = modules.at(i);
        if (!m) {
            qCDebug(lcSetup, "Error: Module (%d) does not exist", i);
            continue;
        }
        w.beginObject();
        writeModuleKeys(m, w);
        w.endObject();
    }
    w.endArray();

    if (!plates.isEmpty()) {
        w.key("plates");
        w.beginArray();
        for (Plate *p : std::as_const(plates)) {
            w.beginObject();
            writePlateKeys(p, w);
            w.endObject();
        }
        w.endArray();
    }
    w.endObject();
    w.endObject();

    // A stream on a device takes the UTF-8 bytes as they are.
    QIODevice *device = stream.device();
    if (device && !stream.string()) {
        // Flushing first keeps text already waiting in the stream ahead of these bytes, which go
        // past the stream's buffer. A short or failed write differs from the size and returns
        // false.
        stream.flush();
        return device->write(w.text()) == w.text().size();
    }
    // A stream on a QString takes characters, not bytes, so the UTF-8 is decoded again.
    stream << QString::fromUtf8(w.text());
    return stream.status() == QTextStream::Ok;
}
