// Reading the study setup JSON into the study model: the study settings,
// validation-level labels, styles, modules and plates with their module
// instances. Blank or repeated names are replaced and reported; only an
// unreadable document, a wrong version or a broken reference fails the load.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "setup/SetupJson.h"

#include "setup/SetupLog.h"
#include <QCoreApplication>

#include <QDebug>
#include <QIODevice>
#include <QTextStream>

#include <memory>

using namespace setupjson;

namespace {

// Drops the reference the parser hands over, so each early return of the load frees the whole
// tree.
struct JsonFree
{
    void operator()(json_t *document) const { json_decref(document); }
};
using JsonDocument = std::unique_ptr<json_t, JsonFree>;

// A number of a development or production study; anything outside 0..255 is none.
int studyNumberValue(const json_t *object, const char *key)
{
    const long long v = getNumberValue(object, key, 0);
    // The range is checked before narrowing to int, so 256 becomes 0 by this rule and 255 is kept.
    return v < 0 || v >= 256 ? 0 : int(v);
}

// Leaves the colour as it was when the key is absent, empty or not a colour Qt can parse, so the
// value already in the study acts as the default.
void readColor(const json_t *object, const char *key, QColor &color)
{
    const QString text = getStringValue(object, key);
    if (text.isEmpty())
        return;
    QColor parsed(text);
    if (parsed.isValid())
        color = parsed;
}

int roundingValue(const QString &text)
{
    // An unknown text gives -1 and the first label gives 0; both end as 0, so unknown text reads
    // as the first rounding.
    const int at = labelIndex(text, EDC_DATEROUNDING, 4);
    return at > 0 ? at : 0;
}

} // namespace

// Works in a fixed order: parse, check the version, reset the model, then fill settings, styles,
// modules and plates. Modules must come before plates because each module instance looks its
// module up by id. A false result has several causes, which the caller tells apart by setupEmpty,
// setupVersionNewer, loadError, setupRefusals and recoveryMessages; some failures set none of them
// and only write a log line or nothing.
bool Study::loadJSON(QTextStream &stream, bool validate)
{
    // Matters only where the stream does the decoding; the direct path below hands the device's
    // bytes to the parser.
    stream.setEncoding(QStringConverter::Utf8);
    // The results of an earlier load are cleared first, because the early returns below leave
    // these members as they stand.
    loadError.clear();
    setupRefusals.clear();
    recoveryMessages.clear();
    // The same list Module::loadJSON() appends to, so it has to be emptied before any module is
    // read.
    QStringList &recovery = recoveryErrors();
    recovery.clear();
    setupEmpty = false;
    setupVersionCurrent = false;
    setupVersionNewer = false;
    createVersion.clear();
    modifyVersion.clear();

    // An empty stream is reported through setupEmpty, with loadError left blank, so it can be told
    // from a broken document.
    if (stream.atEnd()) {
        setupEmpty = true;
        return false;
    }

    json_error_t error;
    JsonDocument document;
    // A stream on a device that holds no decoded text yet is read as its
    // bytes, sparing a decode and re-encode of the whole setup; bytes that
    // are not UTF-8 take the decoding path, as any other stream does.
    QIODevice *device = stream.device();
    // Equal positions show that the stream has not read ahead. With the stream at 0 and the device
    // at 16384, readAll() on the device would miss the first 16384 bytes.
    if (device && !stream.string() && stream.pos() == device->pos()) {
        QByteArray bytes = device->readAll();
        // A byte order mark is not part of JSON, and the parser would stop at it.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        document.reset(json_loadb(bytes.constData(), size_t(bytes.size()), 0, &error));
        // Only bad UTF-8 is worth a second try: decoding puts a replacement character where the
        // bad bytes were, after which the rest can parse. A syntax error would fail the same way
        // again. The second attempt fills error anew, so the message below describes the last
        // parse.
        if (!document && json_error_code(&error) == json_error_invalid_utf8) {
            const QByteArray text = QString::fromUtf8(bytes).toUtf8();
            document.reset(json_loadb(text.constData(), size_t(text.size()), 0, &error));
        }
    } else {
        const QByteArray text = stream.readAll().toUtf8();
        document.reset(json_loadb(text.constData(), size_t(text.size()), 0, &error));
    }
    if (!document) {
        loadError = QStringLiteral("Error: on line %1: %2.").arg(error.line).arg(QString::fromUtf8(error.text));
        qCDebug(lcSetup, "%s", qUtf8Printable(loadError));
        return false;
    }

    // This pointer and the elements fetched from it are borrowed from document and stay valid only
    // until it is reset. A root that is not an object also gives null here.
    json_t *s = json_object_get(document.get(), "study");
    if (!s || !json_is_object(s)) {
        loadError = QStringLiteral("Error: study object not found.");
        qCDebug(lcSetup, "%s", qUtf8Printable(loadError));
        return false;
    }

    // Version: the first two parts must match; the same major and minor but a
    // higher number is a setup newer than this client.
    const QString version = getStringValue(s, "version");
    const QString current = QString::fromLatin1(kSetupVersion);
    // "2014.0.7" passes because both sides give "2014.0", while "2014.1.0" does not. A missing
    // version reads as empty and is refused too.
    if (version.section(QLatin1Char('.'), 0, 1) != current.section(QLatin1Char('.'), 0, 1)) {
        qCDebug(
            lcSetup, "(Current Version: %s) - File Version not compatible: %s", kSetupVersion, qUtf8Printable(version));
        return false;
    }
    setupVersionCurrent = version == current;
    if (!setupVersionCurrent) {
        // Compares versions as one number with the dots removed: "2014.0.1" gives 201401, more
        // than 201400, and counts as newer. Text that is not a number gives 0, so such a version
        // is loaded as an older one. The parameter is a copy because remove() changes it.
        auto digits = [](QString v) {
            bool ok = false;
            const unsigned long long n = v.remove(QLatin1Char('.')).trimmed().toULongLong(&ok, 10);
            return ok ? n : 0ull;
        };
        if (digits(version) > digits(current)) {
            setupVersionNewer = true;
            return false;
        }
    }

    // Comes after the checks that can refuse the document as a whole, so a parse or version
    // failure leaves the loaded settings, styles, modules and plates in place. A failure after
    // this point leaves a partly filled study.
    resetSetup();

    creator = getStringValue(s, "creator");
    fileVersion = int(getNumberValue(s, "fileVersion", 0));
    createVersion = getStringValue(s, "createVersion");
    modifyVersion = getStringValue(s, "modifyVersion");
    // A name the study still has at this point wins over the one in the document.
    if (name.isEmpty())
        name = getStringValue(s, "name", 256);
    developmentStudy = studyNumberValue(s, "developmentStudy");
    productionStudy = studyNumberValue(s, "productionStudy");
    startYear = int(getNumberValue(s, "startYear", 0));
    multipleQC = getBoolValue(s, "multipleQC");
    dateRounding = roundingValue(getStringValue(s, "dateRounding"));
    readColor(s, "foregroundColor", foregroundColor);
    readColor(s, "variablesColor", variablesColor);
    addPidEnabled = getBoolValue(s, "addPidEnabled");
    viewModeEc = getBoolValue(s, "viewModeEc");
    pidCount = int(getNumberValue(s, "pidCount", 0));
    snap = getBoolValue(s, "snap");
    yearCutoff = int(getNumberValue(s, "yearCutoff", 0));
    crfGuides = getBoolValue(s, "crfGuides");
    varGuides = getBoolValue(s, "varGuides");
    uniqueFieldNames = getBoolValue(s, "uniqueFieldNames");
    boxHeight = int(getNumberValue(s, "boxHeight", 0));
    autoHelp = getBoolValue(s, "autoHelp");
    nextFieldID = unsigned(getNumberValue(s, "nextFieldId", 0));
    nextModuleID = unsigned(getNumberValue(s, "nextModuleId", 0));
    studyHelp = getStringValue(s, "studyHelp");
    descriptionLen40 = getNumberValue(s, "descriptionLen", 0) == 40;
    // A setup that names no reason mode keeps the study's own default, asking
    // per field; only a named mode other than these two turns reasons off.
    const json_t *reasonMode = json_object_get(s, "autoReason");
    if (!reasonMode || !json_is_string(reasonMode)) {
        autoReason = 0;
    } else {
        const QString mode = getStringValue(s, "autoReason");
        autoReason = mode == QLatin1String("always") ? 2 : mode == QLatin1String("per field") ? 0 : 1;
    }
    // In the other modes both members keep the values they had before, whatever the document says.
    if (autoReason == 2) {
        reasonIfNonBlank = getBoolValue(s, "reasonIfNonBlank");
        reasonLevel = int(getNumberValue(s, "level", 0));
    }

    if (json_t *levels = json_object_get(s, "levels"); levels && json_is_array(levels)) {
        // Looks at the first 8 elements at most, one for each of the levels 0 to 7. A skipped
        // element still uses up its place.
        const size_t count = qMin<size_t>(8, json_array_size(levels));
        for (size_t i = 0; i < count; ++i) {
            json_t *element = json_array_get(levels, i);
            if (!element || json_is_null(element)) {
                qCDebug(lcSetup, "Error: array element %d for object %s not found.", int(i), "levels");
                continue;
            }
            const long long level = getNumberValue(element, "level", 0);
            // A missing level reads as 0, so its label goes to level 0. An impossible one is
            // dropped with a repair message, and that message alone makes a validating load return
            // false.
            if (level < 0 || level > 7) {
                recovery.append(tr("Definition for impossible validation level '%1' has been discarded.").arg(level));
                continue;
            }
            levelLabels.insert(unsigned(level), getStringValue(element, "label", 20));
        }
    }

    json_t *styleArray = json_object_get(s, "styles");
    if (styleArray && json_is_array(styleArray)) {
        // Names invented during this loop. A later style may bear one of them by right, so the
        // list is consulted for each clash and reported only when the loop is done.
        QStringList generated;
        const size_t count = json_array_size(styleArray);
        for (size_t i = 0; i < count; ++i) {
            json_t *element = json_array_get(styleArray, i);
            if (!element || json_is_null(element)) {
                qCDebug(lcSetup, "Error: style element %d not found", int(i));
                continue;
            }
            QString styleName = getStringValue(element, "styleName", 15);
            // Names are compared after the cut to 15 characters, so two longer names that differ
            // only beyond that count as duplicates.
            if (styleName.isEmpty() || getStyle(styleName)) {
                const QString fresh = generateStyleName(styleName);
                // Suppose a blank style was given the name S1 and a later element is really called
                // S1: the earlier style moves to a fresh name and this one keeps S1. When S1 was a
                // real name already, the later style takes the fresh name instead.
                if (!styleName.isEmpty() && generated.contains(styleName)) {
                    // An earlier style was renamed to this very name: it gives
                    // the name up to the style that really bears it.
                    renameStyle(styleName, fresh);
                    generated.removeAll(styleName);
                } else {
                    styleName = fresh;
                }
                // In both cases fresh is the invented name now in use, whichever of the two styles
                // carries it.
                generated.append(fresh);
            }
            Field *style = new Field(this, styleName, false);
            // The id is the position in the array counted from 1, so a skipped null leaves a gap:
            // after one style and a null, the next style gets 3.
            style->setID(unsigned(i + 1));
            if (!style->loadJSON(element, true)) {
                // The study has to let go of the style before the delete, or it could keep a
                // pointer to freed memory.
                removeStyle(styleName);
                delete style;
                return false;
            }
        }
        for (const QString &g : std::as_const(generated))
            recovery.append(tr("Style: %1: Duplicate/Blank style name has been renamed.").arg(g));
    } else {
        qCDebug(lcSetup, "Error: study object %s not found", "styles");
    }

    // Runs after the document's own styles, and also when it has no style array.
    addDefaultStyles();

    json_t *moduleArray = json_object_get(s, "modules");
    if (moduleArray && json_is_array(moduleArray)) {
        const size_t count = json_array_size(moduleArray);
        for (size_t i = 0; i < count; ++i) {
            json_t *element = json_array_get(moduleArray, i);
            if (!element || json_is_null(element)) {
                qCDebug(lcSetup, "Error: module element %d not found", int(i));
                continue;
            }
            // The writer's system module (id 0) describes the record keys only.
            if (getNumberValue(element, "id", 0) <= 0)
                continue;
            Module *module = new Module(this, false, true);
            if (!module->loadJSON(element)) {
                deleteModule(module);
                return false;
            }
        }
        // Reported after the loop because a later module can still rename an earlier one; only now
        // are the names final.
        for (const Module *m : std::as_const(modules))
            if (m->recovered())
                recovery.append(tr("Module: %1: Duplicate/Blank module name has been renamed.").arg(m->name));
    } else {
        qCDebug(lcSetup, "Error: study object %s not found", "modules");
    }

    json_t *plateArray = json_object_get(s, "plates");
    if (plateArray && json_is_array(plateArray)) {
        const size_t count = json_array_size(plateArray);
        for (size_t j = 0; j < count; ++j) {
            json_t *element = json_array_get(plateArray, j);
            if (!element || json_is_null(element)) {
                qCDebug(lcSetup, "Error: plate element %d not found", int(j));
                continue;
            }
            const long long plateNumber = getNumberValue(element, "number", 0);
            // Unlike a null element, which is skipped, a number outside 1 to 511 ends the load. A
            // missing number reads as 0 and does so too.
            if (plateNumber < 1 || plateNumber > 511) {
                qCDebug(lcSetup, "Error: Invalid plate number '%lld'", plateNumber);
                return false;
            }
            Plate *plate = new Plate(this);
            plate->setupOrder = unsigned(j + 1);
            if (!plate->loadJSON(element)) {
                // The plate list must not keep it, whatever number it took.
                removePlate(plate);
                delete plate;
                return false;
            }
        }
    } else {
        qCDebug(lcSetup, "Error: study object %s not found", "plates");
    }

    // From here on s and the arrays and elements taken from it point to freed memory and must not
    // be used.
    document.reset();
    // Reached only when all parts were read. After an earlier failure the repairs made so far are
    // found in recoveryErrors() alone.
    recoveryMessages += recovery;

    // A validating load fails on any repair, even if isValidSetup() accepts the result. Without
    // validation the same repaired study loads with true, and the model stays filled in both
    // cases.
    if (validate) {
        QString discarded;
        const bool valid = isValidSetup(discarded, &setupRefusals);
        if (!valid || !recovery.isEmpty())
            return false;
    }
    return true;
}

// Settles the module's name first, then adds its fields, giving each a name that is unique within
// the module. A renamed field is reported from here, but a renamed module is only flagged, because
// its name may change again while later modules load.
bool Module::loadJSON(json_t *object)
{
    if (!object)
        return false;
    QStringList &recovery = recoveryErrors();

    setID(unsigned(getNumberValue(object, "id", 0)));

    const QString given = getStringValue(object, "name", 15);
    if (given.isEmpty()) {
        name = study->generateModuleName(given);
        recoveredFlag = true;
    } else if (Module *holder = study->getModule(given); !holder || holder == this) {
        name = given;
    } else if (holder->recovered()) {
        // The earlier module only carried this name as a replacement.
        holder->name = study->generateModuleName(given);
        // The earlier holder keeps its recovered flag, so Study::loadJSON() reports it under its
        // newest name.
        name = given;
    } else {
        name = study->generateModuleName(given);
        recoveredFlag = true;
    }
    description = getStringValue(object, "description", 80);

    json_t *fields = json_object_get(object, "fields");
    // A module without a field array is accepted and simply gets no fields from here.
    if (!fields || !json_is_array(fields)) {
        qCDebug(lcSetup, "Error: module object %s not found", "fields");
        return true;
    }

    QStringList generated;
    const size_t count = json_array_size(fields);
    for (size_t i = 0; i < count; ++i) {
        json_t *element = json_array_get(fields, i);
        if (!element || json_is_null(element)) {
            qCDebug(lcSetup, "Error: field element %d not found", int(i));
            continue;
        }
        // The default of -1 keeps a field without an id from being taken for a copy of another; 0
        // counts as a real id.
        const long long fieldId = getNumberValue(element, "id", -1);
        const QString shortName = getStringValue(element, "name", 80);
        const QString alias = getStringValue(element, "alias", 80);

        Field *existing = shortName.isEmpty() ? nullptr : getField(shortName);
        QString decided = shortName;
        // The same name and the same id mean a repeated copy, which is dropped. If AGE with id 7
        // comes twice, the second goes; AGE with id 9 is a different field and is kept under a new
        // name below.
        if (existing && fieldId >= 0 && getFieldByID(unsigned(fieldId)) == existing) {
            recovery.append(
                Study::tr("Module: %1, Field: %2: CRITICAL: Discarded duplicate module field.").arg(name, shortName));
            continue;
        }
        if (shortName.isEmpty() || existing) {
            // The earlier field only borrowed this name, so it moves to a fresh one and the new
            // field keeps its own. existing is not null here, since a non-blank name enters this
            // branch only when a holder was found.
            if (!shortName.isEmpty() && generated.contains(shortName)) {
                const QString fresh = generateFieldShortName(shortName);
                existing->setShortName(fresh);
                generated.removeAll(shortName);
                generated.append(fresh);
            } else {
                // A free alias is preferred to an invented name: a blank name with the unused
                // alias WT becomes WT. Otherwise the new name is built from the short name, or
                // from the alias when the short name is blank.
                if (!alias.isEmpty() && !getField(alias))
                    decided = alias;
                else
                    decided = generateFieldShortName(shortName.isEmpty() ? alias : shortName);
                generated.append(decided);
            }
        }

        Field *field = new Field(this, false, false);
        // On failure the field is taken out of moduleFields before the delete, so the module does
        // not keep a dangling pointer.
        if (!field->loadJSON(element, false)) {
            moduleFields.removeOne(field);
            delete field;
            return false;
        }
        // Applied after loadJSON(), which receives the element with its original name and could
        // overwrite one set earlier.
        if (decided != shortName && generated.contains(decided))
            field->setShortName(decided);
    }
    for (const QString &g : std::as_const(generated))
        recovery.append(Study::tr("Module: %1, Field: %2: Duplicate/Blank field name has been renamed.").arg(name, g));
    return true;
}

// Reads the plate's settings and then creates one ModuleRef per usable entry of moduleRefs. The
// study's modules must be loaded by then. A plate without that array still succeeds, and after a
// false result the caller must remove the partly filled plate.
bool Plate::loadJSON(json_t *object)
{
    if (!object)
        return false;
    const long long plateNumber = getNumberValue(object, "number", 0);
    if (plateNumber < 1 || plateNumber > 511)
        return false;
    number = unsigned(plateNumber);
    description = getStringValue(object, "description", 100);
    // Only the label at index 1 turns this on; a missing or unknown text reads as off.
    sequenceCoded = getStringValue(object, "sequenceCoded") == QLatin1String(::sequenceCoded[1]);
    // Unknown text (-1) and the first label (0) both become ICR_NONE. Indexes 1 and 2 are cast
    // straight to the enum, so the label table must keep the enum's order.
    const int recognition = labelIndex(getStringValue(object, "icr"), ICR_Type_Str, 3);
    icr = recognition > 0 ? ICR_Type(recognition) : ICR_NONE;
    eligibleForSigning = getStringValue(object, "eligibleForSigning") == QLatin1String(EFS_Type_Str[1])
        ? EFS_FINAL_OR_INCOMPLETE
        : EFS_FINAL;
    termPlate = getBoolValue(object, "termPlate");
    arrivalTrigger = getStringValue(object, "arrivalTrigger");
    help = getStringValue(object, "help");

    json_t *refs = json_object_get(object, "moduleRefs");
    if (!refs || !json_is_array(refs))
        return true;
    const size_t count = json_array_size(refs);
    for (size_t i = 0; i < count; ++i) {
        json_t *element = json_array_get(refs, i);
        if (!element || json_is_null(element)) {
            qCDebug(lcSetup, "Error: module ref element %d not found", int(i));
            continue;
        }
        // The writer's system instance (module 0) describes the record keys only.
        const long long moduleId = getNumberValue(element, "moduleId", 0);
        if (moduleId <= 0)
            continue;
        // A reference to a module the study does not have ends the load, while null entries are
        // merely skipped.
        if (!study->getModuleByID(unsigned(moduleId))) {
            qCDebug(lcSetup, "Error: Root Module not found for ModuleRef %s[%d].",
                qUtf8Printable(getStringValue(element, "name")), int(getNumberValue(element, "instance", 0)));
            return false;
        }
        ModuleRef *ref = new ModuleRef(this);
        if (!ref->loadJSON(element)) {
            delete ref;
            return false;
        }
    }
    return true;
}

// Ties the instance to its root module and creates a field for each entry of fieldRefs, after
// checking that the root has a field with that id. An instance without fieldRefs is still valid.
bool ModuleRef::loadJSON(json_t *object)
{
    if (!object)
        return false;
    // The instance's own id and order are kept as read: they are not module
    // ids and must not move the study's next module id.
    id = unsigned(getNumberValue(object, "id", 0));
    orderNumber = unsigned(getNumberValue(object, "number", 0));
    description = getStringValue(object, "description", 80);

    const long long moduleId = getNumberValue(object, "moduleId", 0);
    Module *root = moduleId > 0 && study ? study->getModuleByID(unsigned(moduleId)) : nullptr;
    const long long instance = getNumberValue(object, "instance", 0);
    if (!root) {
        qCDebug(lcSetup, "Error: Root Module not found for ModuleRef %s[%d]",
            qUtf8Printable(getStringValue(object, "name")), int(instance));
        return false;
    }
    setRootModule(root);
    // Taken from the root and not from the document, so instances of a module renamed during this
    // load carry its new name.
    name = root->name;
    // A number outside 0 to 9999 becomes 1, so 12000 is read as instance 1; a missing number stays
    // 0.
    instanceNumber = instance >= 0 && instance <= 9999 ? unsigned(instance) : 1u;

    if (json_t *refs = json_object_get(object, "fieldRefs"); refs && json_is_array(refs)) {
        const size_t count = json_array_size(refs);
        for (size_t i = 0; i < count; ++i) {
            json_t *element = json_array_get(refs, i);
            if (!element || json_is_null(element)) {
                qCDebug(lcSetup, "Error: field ref element %d not found", int(i));
                continue;
            }
            const long long fieldId = getNumberValue(element, "fieldId", -1);
            // The sign is tested before the cast, because -1 as unsigned would turn into a huge
            // id. A missing fieldId takes this path and fails the load.
            if (fieldId < 0 || !root->getFieldByID(unsigned(fieldId))) {
                qCDebug(lcSetup, "Error: Root Module Field not found for Plate '%d' Field '%d'",
                    plate ? int(plate->number) : 0, int(getNumberValue(element, "number", 0)));
                return false;
            }
            Field *field = new Field(this, false);
            if (!field->loadJSON(element, false)) {
                // Detached from the instance's list before it is deleted, as in
                // Module::loadJSON().
                moduleFields.removeOne(field);
                delete field;
                return false;
            }
        }
    }

    // Done last, when the root is set and the document's own field references are in, and only in
    // the application with this name.
    if (QCoreApplication::applicationName() == QLatin1String("ZOvozav"))
        createModuleFieldsRefs();
    return true;
}
