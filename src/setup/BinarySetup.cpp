// The older tagged binary setup: a 20-byte text header naming the format
// version, then records that each start with a 16-bit tag. The study load
// only detects it (such a study needs migrating); the full reader fills the
// same model as the JSON setup does.
//
// Records carry no length of their own, so a tag this reader does not know
// cannot be stepped over: the read stops there with a message rather than
// reading what follows out of step.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"

#include "setup/SetupLog.h"
#include <QDataStream>

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr char kMagic[] = "<ZOvozav v";
// The length of kMagic without its terminating zero. It serves twice, as the count compared in
// isBinarySetup and as the offset of the version text in the header, so it must change with the
// mark.
constexpr int kMagicLength = 10;
constexpr int kHeaderLength = 20;

bool good(const QDataStream &in)
{
    return in.status() == QDataStream::Ok;
}

// The next tag; false at the end of the stream.
bool readTag(QDataStream &in, quint16 &tag)
{
    if (in.atEnd())
        return false;
    in >> tag;
    return good(in);
}

// A list of signed integers of the given width; the value taken is the last
// one. An empty list gives no value and leaves `value` as it was.
bool readList(QDataStream &in, int bits, qint64 &value)
{
    quint16 count = 0;
    in >> count;
    // The status test ends the loop at the first failed read, so a damaged count of 65535 does not
    // spin on an exhausted stream. A list of 5, 7 and 9 leaves 9.
    for (quint16 i = 0; i < count && good(in); ++i) {
        if (bits == 8) {
            qint8 v;
            in >> v;
            value = v;
        } else if (bits == 16) {
            qint16 v;
            in >> v;
            value = v;
        } else {
            qint32 v;
            in >> v;
            value = v;
        }
    }
    return good(in);
}

bool skipList(QDataStream &in, int bits)
{
    qint64 ignored = 0;
    return readList(in, bits, ignored);
}

// An unused count, then exactly one signed integer.
bool readSingle(QDataStream &in, int bits, qint64 &value)
{
    quint16 unused = 0;
    in >> unused;
    if (bits == 16) {
        qint16 v = 0;
        in >> v;
        value = v;
    } else {
        qint32 v = 0;
        in >> v;
        value = v;
    }
    return good(in);
}

bool readBytes(QDataStream &in, QByteArray &bytes)
{
    quint16 length = 0;
    in >> length;
    // Checked before the resize: a length that could not be read says nothing about the text.
    if (!good(in))
        return false;
    bytes.resize(length);
    if (length == 0)
        return true;
    // A text cut short by the end of the stream is not used.
    return in.readRawData(bytes.data(), length) == length;
}

// U-text: UTF-8 bytes.
bool readUQString(QDataStream &in, QString &text)
{
    QByteArray bytes;
    if (!readBytes(in, bytes))
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

// L-text: Latin-1 bytes up to the first zero byte.
bool readQString(QDataStream &in, QString &text)
{
    QByteArray bytes;
    if (!readBytes(in, bytes))
        return false;
    // The whole counted length is already consumed, whatever follows the zero: the bytes A, B, 0,
    // C give AB, and the stream stands after C.
    const qsizetype zero = bytes.indexOf('\0');
    text = QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
    return true;
}

// The result is always false, so a reader can return it straight on as its own. Without a study
// the message goes to the debug log alone.
bool unknownTag(Study *study, const char *level, quint16 tag)
{
    const QString message = QStringLiteral("Error: unknown %1 tag %2 in the older study setup; the read stops there.")
                                .arg(QLatin1String(level))
                                .arg(tag);
    qCDebug(lcSetup, "%s", qUtf8Printable(message));
    if (study)
        study->loadError = message;
    return false;
}

// What one record's handler made of it.
enum class Step { Read, Failed, Unknown };

Step stepOf(bool ok)
{
    return ok ? Step::Read : Step::Failed;
}

// The shapes a record's value takes after its tag.
enum class Shape { Marker, List8, List16, List32, Single16, Single32, UText, LText };

// At most one of the two is filled, depending on the shape. An empty list leaves number at 0 and
// the rule's function still runs, so for tag 22 it sets snap to false.
struct Value
{
    qint64 number = 0;
    QString text;
};

bool readShape(QDataStream &in, Shape shape, Value &value)
{
    switch (shape) {
    case Shape::Marker:
        return true;
    case Shape::List8:
        return readList(in, 8, value.number);
    case Shape::List16:
        return readList(in, 16, value.number);
    case Shape::List32:
        return readList(in, 32, value.number);
    case Shape::Single16:
        return readSingle(in, 16, value.number);
    case Shape::Single32:
        return readSingle(in, 32, value.number);
    case Shape::UText:
        return readUQString(in, value.text);
    case Shape::LText:
        return readQString(in, value.text);
    }
    return false;
}

// A record an object reads as a plain value: the tags that carry it, its
// shape and where the value goes (none: the value is read and dropped).
template <typename T> struct TagRule
{
    std::vector<quint16> tags;
    Shape shape;
    // A plain function pointer: the functions capture nothing and get the object as an argument,
    // which lets the rule tables be static and shared by all objects of a type.
    void (*apply)(T &, const Value &) = nullptr;
};

// Reads one object's records up to its end tag: true there, false at the end
// of the stream or a failed record. A tag no rule names goes to `other`;
// one that neither knows stops the read with the object's `level` named.
template <typename T, typename Other>
bool readObject(QDataStream &in, Study *study, const char *level, quint16 endTag, T &target,
    const std::vector<TagRule<T>> &rules, Other &&other)
{
    quint16 tag = 0;
    while (readTag(in, tag)) {
        if (tag == endTag)
            return true;
        // The first rule naming the tag decides; other is asked only when no rule did. A rule
        // whose value could not be read gives Failed, not Unknown, so its tag is not offered a
        // second time.
        Step step = Step::Unknown;
        for (const TagRule<T> &rule : rules) {
            if (std::find(rule.tags.begin(), rule.tags.end(), tag) == rule.tags.end())
                continue;
            Value value;
            step = stepOf(readShape(in, rule.shape, value));
            if (step == Step::Read && rule.apply)
                rule.apply(target, value);
            break;
        }
        if (step == Step::Unknown)
            step = other(tag);
        if (step == Step::Unknown)
            return unknownTag(study, level, tag);
        // A nested object that met an unknown tag has already stored its message. Returning
        // without a new one keeps that innermost message instead of naming the outer level.
        if (step == Step::Failed)
            return false;
    }
    // Running out of stream before the end tag is a failure, though what was applied so far stays
    // in target.
    return false;
}

// An object with no plain-value records.
template <typename T, typename Other>
bool readObject(QDataStream &in, Study *study, const char *level, quint16 endTag, T &target, Other &&other)
{
    static const std::vector<TagRule<T>> none;
    return readObject(in, study, level, endTag, target, none, std::forward<Other>(other));
}

// length counts the bytes read, up to 20, while text ends at the first zero byte. A header that
// starts with a zero byte thus has an empty text but does not count as an empty setup.
struct Header
{
    qint64 length = 0;
    QByteArray text;
    double version = 0;
};

Header readHeader(QDataStream &in)
{
    Header h;
    char raw[kHeaderLength];
    h.length = in.readRawData(raw, kHeaderLength);
    if (h.length <= 0) {
        h.length = 0;
        return h;
    }
    h.text = QByteArray(raw, int(h.length));
    const qsizetype zero = h.text.indexOf('\0');
    if (zero >= 0)
        h.text.truncate(zero);
    bool ok = false;
    // The three characters after the mark hold the version, such as 4.0. Text that is not a number
    // gives 0, which setFormatFlags then treats as older than 3.8.
    h.version = h.text.mid(kMagicLength, 3).toDouble(&ok);
    if (!ok)
        h.version = 0;
    return h;
}

// The flags overlap: 3.7 sets the first two, 3.8 only the second, 4.0 only the third, and 4.4 or
// later none. LoadV3Catalog chooses its conversions by them, so they must be set before any record
// is read.
void setFormatFlags(Study *study, double v)
{
    study->binarySetupBefore38 = v < 3.8;
    study->binarySetupUpTo38 = v <= 3.8;
    study->binarySetup38to44 = v > 3.8 && v < 4.4;
}

// Clears the study's version flags and reads the header; false, with the
// no-setup flag set, when the stream holds no bytes at all.
bool startSetup(Study *study, QDataStream &in, Header &h)
{
    study->setupEmpty = false;
    study->setupVersionCurrent = false;
    study->setupVersionNewer = false;
    h = readHeader(in);
    study->setupEmpty = h.length == 0;
    return !study->setupEmpty;
}

// A code outside 2 to 8 clears ok, which lets the field reader stop instead of keeping a field of
// unknown type.
Field::Field_Type fieldTypeOf(qint64 code, bool &ok)
{
    ok = true;
    switch (code) {
    case 2:
        return Field::TYPE_NUMBER;
    case 3:
        return Field::TYPE_DATE;
    case 4:
        return Field::TYPE_STRING;
    case 5:
        return Field::TYPE_CHOICE;
    case 6:
        return Field::TYPE_CHECK;
    case 7:
        return Field::TYPE_VAS;
    case 8:
        return Field::TYPE_TIME;
    default:
        ok = false;
        return Field::TYPE_UNKNOWN;
    }
}

void useStyleOfName(Field *field, Study *study)
{
    if (!study)
        return;
    // A name the study has no style for is passed over, so a style must be read before the fields
    // that name it. The second test keeps a field from becoming its own style.
    if (Field *style = study->getStyle(field->getStyle()); style && style != field)
        field->setStylePtr(style, false);
}

// A field of a module or of a module instance reads its own records, then
// takes the study's style of the name it gave.
bool readModuleField(QDataStream &in, Field *field, Study *study)
{
    if (!field->LoadV3(in))
        return false;
    useStyleOfName(field, study);
    return true;
}

} // namespace

// Consumes the 20 header bytes, and LoadV3 reads the header itself, so the stream has to be put
// back to its start between the two. The empty and version flags are reset even when the answer is
// false; the format flags change only for a setup that carries the mark.
bool Study::isBinarySetup(QDataStream &stream)
{
    Header h;
    if (!startSetup(this, stream, h))
        return false;
    if (h.length < kMagicLength || std::memcmp(h.text.constData(), kMagic, kMagicLength) != 0)
        return false;
    setFormatFlags(this, h.version);
    return true;
}

bool Study::LoadV3(QDataStream &stream)
{
    Header h;
    if (!startSetup(this, stream, h))
        return false;
    setFormatFlags(this, h.version);
    if (h.version < 3.8)
        qCDebug(lcSetup, "OLD SETUP FILE %s", h.text.left(16).constData());
    // Cleared so that a stream without tags 35 and 36 does not leave the values of an earlier
    // load.
    createVersion.clear();
    modifyVersion.clear();

    using V = const Value &;
    // Rules without a function still read their value, which keeps the stream in step. The study
    // name is taken only while it is empty, so a name set beforehand wins. Flags compared with 1
    // are false for any other number; those masked with 3 look at the low two bits, so tag 80
    // turns autoHelp on for 2 but not for 4.
    static const std::vector<TagRule<Study>> rules = {
        { { 10 }, Shape::Marker },
        { { 12 }, Shape::UText, [](Study &s, V v) { s.name = s.name.isEmpty() ? v.text : s.name; } },
        { { 13, 14, 16, 17, 18, 26, 60, 61, 62, 63, 66, 67, 68 }, Shape::List8 },
        { { 11, 19, 20, 21, 27, 28, 29, 64, 65, 83, 90 }, Shape::List32 },
        { { 22 }, Shape::List32, [](Study &s, V v) { s.snap = v.number == 1; } },
        { { 30 }, Shape::List32, [](Study &s, V v) { s.productionStudy = int(v.number); } },
        { { 31 }, Shape::List32, [](Study &s, V v) { s.developmentStudy = int(v.number); } },
        { { 32 }, Shape::List32, [](Study &s, V v) { s.pidCount = int(v.number); } },
        { { 33 }, Shape::List8, [](Study &s, V v) { s.addPidEnabled = v.number == 1; } },
        { { 34 }, Shape::List8, [](Study &s, V v) { s.viewModeEc = v.number == 1; } },
        { { 35 }, Shape::LText, [](Study &s, V v) { s.createVersion = v.text; } },
        { { 36 }, Shape::LText, [](Study &s, V v) { s.modifyVersion = v.text; } },
        { { 37 }, Shape::UText, [](Study &s, V v) { s.studyHelp = v.text; } },
        { { 38 }, Shape::List32, [](Study &s, V v) { s.nextFieldID = unsigned(v.number); } },
        { { 39 }, Shape::List32, [](Study &s, V v) { s.nextModuleID = unsigned(v.number); } },
        { { 80 }, Shape::List32, [](Study &s, V v) { s.autoHelp = (v.number & 3) != 0; } },
        { { 81 }, Shape::List32, [](Study &s, V v) { s.autoGenerateName = int(v.number & 3); } },
        { { 82 }, Shape::List32, [](Study &s, V v) { s.useAliasCharacters = int(v.number); } },
        { { 84 }, Shape::List32, [](Study &s, V v) { s.autoGenerateAlias = (v.number & 3) != 0 ? 1 : 0; } },
        { { 85 }, Shape::List32, [](Study &s, V v) { s.yearCutoff = int(v.number); } },
        { { 86 }, Shape::List32, [](Study &s, V v) { s.startYear = int(v.number); } },
        { { 87 }, Shape::List32, [](Study &s, V v) { s.dateRounding = int(v.number & 3); } },
        { { 88 }, Shape::List32, [](Study &s, V v) { s.autoReason = int(v.number); } },
        { { 89 }, Shape::List32, [](Study &s, V v) { s.descriptionLen40 = v.number == 1; } },
        { { 91 }, Shape::List32, [](Study &s, V v) { s.crfGuides = v.number == 1; } },
        { { 92 }, Shape::List32, [](Study &s, V v) { s.varGuides = v.number == 1; } },
        { { 93 }, Shape::List32, [](Study &s, V v) { s.boxHeight = int(v.number); } },
        { { 94 }, Shape::List8, [](Study &s, V v) { s.reasonIfNonBlank = v.number == 1; } },
        { { 95 }, Shape::List32, [](Study &s, V v) { s.reasonLevel = int(v.number); } },
        { { 990 }, Shape::List32, [](Study &s, V v) { s.fileVersion = int(v.number); } },
        { { 991 }, Shape::LText, [](Study &s, V v) { s.creator = v.text; } },
    };

    // Slots 2 and 3 of each channel are the variables and foreground colours.
    int red[4] = { 0, 0, variablesColor.red(), foregroundColor.red() };
    int green[4] = { 0, 0, variablesColor.green(), foregroundColor.green() };
    int blue[4] = { 0, 0, variablesColor.blue(), foregroundColor.blue() };
    // Each colour record replaces values in one channel. Starting from the current colours lets
    // the three records come in any order, or not at all.
    auto readColour = [&](int *channel) {
        quint16 count = 0;
        stream >> count;
        for (int i = 0; i < count && good(stream); ++i) {
            qint8 v = 0;
            stream >> v;
            // Aligned to the end of the list: of 4 values the last two land in slots 2 and 3, a
            // single value changes only the foreground, and of 5 the first falls on slot -1 and is
            // dropped. The cast below turns a byte read as -1 into 255.
            const int slot = 4 - int(count) + i;
            if (slot >= 0)
                channel[slot] = quint8(v);
        }
        variablesColor = QColor(red[2], green[2], blue[2]);
        foregroundColor = QColor(red[3], green[3], blue[3]);
        return stepOf(good(stream));
    };

    // Nested objects read up to their own end tag and return, so the study's loop goes on with the
    // tag after them.
    return readObject(stream, this, "study", 99, *this, rules, [&](quint16 tag) {
        switch (tag) {
        case 23:
            return readColour(red);
        case 24:
            return readColour(green);
        case 25:
            return readColour(blue);
        case 45:
            return stepOf(LoadV3ValidationLevelLabels(stream));
        case 50:
            return stepOf(LoadV3Catalog(stream));
        case 100:
            return stepOf((new Plate(this))->LoadV3(stream));
        case 725:
            return stepOf((new Module(this, false, true))->LoadV3(stream));
        default:
            qCDebug(lcSetup, "Unknown Study-Level TAG %d encounted", int(tag));
            return Step::Unknown;
        }
    });
}

bool Study::LoadV3ValidationLevelLabels(QDataStream &stream)
{
    // Carried from tag 46 to the label records after it: level 3 and then a text labels level 3. A
    // text with no level before it goes to level 0.
    qint64 current = 0;
    return readObject(stream, this, "validation level", 48, *this, [&](quint16 tag) {
        switch (tag) {
        case 46:
            return stepOf(readList(stream, 32, current));
        case 47: {
            // The text is consumed whatever the level, so the read stays in step.
            QString label;
            if (!readUQString(stream, label))
                return Step::Failed;
            // Only levels 0 to 7 take a label. For another level the text is dropped, and an entry
            // under that number, if there is one, is removed.
            if (current >= 0 && current <= 7)
                levelLabels.insert(unsigned(current), label);
            else
                levelLabels.remove(unsigned(current));
            return Step::Read;
        }
        default:
            return Step::Unknown;
        }
    });
}

bool Study::LoadV3Catalog(QDataStream &stream)
{
    // The name from tag 54 waits here for the style record, tag 200, that follows it.
    QString pending;
    unsigned int counter = 1;
    return readObject(stream, this, "style catalog", 59, *this, [&](quint16 tag) {
        switch (tag) {
        case 54:
            return stepOf(readQString(stream, pending));
        case 55:
            return stepOf(skipList(stream, 32));
        case 200:
            break;
        default:
            return Step::Unknown;
        }
        // A repeated name would leave the earlier style unowned.
        const QString styleName = getStyle(pending) ? generateStyleName(pending) : pending;
        Field *style = new Field(this, styleName, true);
        if (!style->LoadV3(stream))
            return Step::Failed;
        // Tested after the style's own records, since tag 223 sets the id there. Of ids read as 0,
        // 0 and 7, the first two are set to 1 and 2 and the last stays 7.
        if (style->id <= counter) {
            style->setID(counter);
            ++counter;
        }
        // Everything below 3.8 is taken here, so binarySetupUpTo38 in the next branch means 3.8
        // itself. Setups from 4.4 on skip both branches.
        if (binarySetupBefore38) {
            if (style->isCutoffInherit())
                style->setInherited(Field::PROP_CUTOFF_YEAR, true);
            if (style->isRoundingInherit())
                style->setInherited(Field::PROP_ROUNDING, true);
            style->setOverrideDefaults();
            style->convertUseNumeralsToNumber();
        } else if (binarySetupUpTo38 || binarySetup38to44) {
            // From 3.8 to below 4.4 the lock marks are read in the opposite sense, so each of the
            // properties 0 to 27 is flipped: one read as locked becomes unlocked. This must run
            // just once per style, as a second pass would undo it.
            for (int p = 0; p <= 27; ++p)
                style->setLocked(Field::PropertyType(p), !style->isLocked(Field::PropertyType(p)));
            if (style->isCutoffInherit())
                style->setInherited(Field::PROP_CUTOFF_YEAR, true);
            if (style->isRoundingInherit())
                style->setInherited(Field::PROP_ROUNDING, true);
        }
        // Comes after the flip above, which would otherwise turn this unlock back into a lock.
        if (style->shortName.contains(QLatin1String("$(")))
            style->setLocked(Field::PROP_SHORT_NAME, false);
        style->fixStoreDisplayValues();
        return Step::Read;
    });
}

bool Module::LoadV3(QDataStream &stream)
{
    using V = const Value &;
    // Tags 727 and 730 are dropped here, while a module instance uses the same two for its root
    // module and its order.
    static const std::vector<TagRule<Module>> rules = {
        { { 726 }, Shape::List32, [](Module &m, V v) { m.setID(unsigned(v.number)); } },
        { { 727, 730 }, Shape::List32 },
        { { 728 }, Shape::LText, [](Module &m, V v) { m.name = v.text; } },
        { { 729 }, Shape::UText, [](Module &m, V v) { m.description = v.text; } },
    };
    return readObject(stream, study, "module", 750, *this, rules, [&](quint16 tag) {
        if (tag != 200)
            return Step::Unknown;
        return stepOf(readModuleField(stream, new Field(this, false, false), study));
    });
}

bool ModuleRef::LoadV3(QDataStream &stream)
{
    using V = const Value &;
    // The name record, tag 728, is dropped because the name comes from the root module that tag
    // 727 finds. Tag 727 has to come before the instance's fields, whose tag 236 looks up its
    // source in that root.
    static const std::vector<TagRule<ModuleRef>> rules = {
        { { 726 }, Shape::List32, [](ModuleRef &r, V v) { r.setID(unsigned(v.number)); } },
        { { 728 }, Shape::LText },
        { { 729 }, Shape::UText, [](ModuleRef &r, V v) { r.description = v.text; } },
        { { 730 }, Shape::List32, [](ModuleRef &r, V v) { r.orderNumber = unsigned(v.number); } },
        { { 731 }, Shape::List32, [](ModuleRef &r, V v) { r.instanceNumber = unsigned(v.number); } },
        // An instance of a module no earlier record defined stays without a
        // root module rather than joining one that does not exist.
        { { 727 }, Shape::List32,
            [](ModuleRef &r, V v) {
                if (Module *root = r.study ? r.study->getModuleByID(unsigned(v.number)) : nullptr) {
                    r.setRootModule(root);
                    r.name = root->name;
                }
            } },
    };
    return readObject(stream, study, "module instance", 750, *this, rules, [&](quint16 tag) {
        if (tag != 200)
            return Step::Unknown;
        return stepOf(readModuleField(stream, new Field(this, false), study));
    });
}

bool Plate::LoadV3(QDataStream &stream)
{
    using V = const Value &;
    // Some numbers are tested by exclusion: sequenceCoded is off only for 2, and termPlate only
    // for 0 and 2. For icr, 3 is merge, 1 is standard and any other number is none.
    static const std::vector<TagRule<Plate>> rules = {
        { { 101 }, Shape::Single32 },
        { { 102 }, Shape::Single32, [](Plate &p, V v) { p.number = unsigned(v.number); } },
        { { 103 }, Shape::UText, [](Plate &p, V v) { p.description = v.text; } },
        { { 104, 110, 112, 114 }, Shape::List8 },
        { { 105, 108, 115, 116 }, Shape::List32 },
        { { 106, 107 }, Shape::Marker },
        { { 109 }, Shape::List32, [](Plate &p, V v) { p.sequenceCoded = v.number != 2; } },
        { { 111, 113 }, Shape::LText },
        { { 117 }, Shape::List8,
            [](Plate &p, V v) { p.icr = v.number == 3 ? ICR_MERGE
                                    : v.number == 1   ? ICR_STANDARD
                                                      : ICR_NONE; } },
        { { 118 }, Shape::List32, [](Plate &p, V v) { p.termPlate = v.number != 0 && v.number != 2; } },
        { { 119 }, Shape::LText, [](Plate &p, V v) { p.arrivalTrigger = v.text; } },
        { { 120 }, Shape::UText, [](Plate &p, V v) { p.help = v.text; } },
    };
    return readObject(stream, study, "plate", 199, *this, rules, [&](quint16 tag) {
        // A field ends at tag 299 and a module instance at 750, after which the plate goes on to
        // its own 199. A plate's own field is not given the study's style here, unlike the fields
        // of modules and their instances.
        switch (tag) {
        case 200:
            return stepOf((new Field(this, false))->LoadV3(stream));
        case 725:
            return stepOf((new ModuleRef(this))->LoadV3(stream));
        default:
            return Step::Unknown;
        }
    });
}

namespace {

// The code a code-table tag stands for, by the field kind's range: the
// numeric codes 0 to 20 in the 300s, those of a choice in the 600s (code 0
// apart at 610 and 643), the two of a check box in the 900s.
int codeOfValueTag(quint16 tag)
{
    // Tag 305 is code 0 and tag 325 is code 20.
    if (tag >= 305 && tag <= 325)
        return tag - 305;
    if (tag >= 601 && tag <= 609)
        return tag - 600;
    if (tag == 610)
        return 0;
    // Codes 10 to 20, after a gap that the labels of codes 1 to 9 fill: 623 is code 12.
    if (tag >= 621 && tag <= 631)
        return tag - 611;
    if (tag == 901 || tag == 902)
        return tag - 901;
    return -1;
}

// The counterpart of codeOfValueTag. Both give the same code for a matching pair, which ties a
// label to its value: 634 is code 12 here, as 623 is there.
int codeOfLabelTag(quint16 tag)
{
    if (tag >= 326 && tag <= 346)
        return tag - 326;
    if (tag >= 611 && tag <= 619)
        return tag - 610;
    if (tag >= 632 && tag <= 642)
        return tag - 622;
    if (tag == 643)
        return 0;
    if (tag == 903 || tag == 904)
        return tag - 903;
    return -1;
}

} // namespace

bool Field::LoadV3(QDataStream &stream)
{
    using V = const Value &;
    static const std::vector<TagRule<Field>> rules = {
        { { 201 }, Shape::Single32, [](Field &f, V v) { f.number = unsigned(v.number); } },
        { { 203 }, Shape::UText, [](Field &f, V v) { f.skipCond = v.text; } },
        { { 205 }, Shape::LText, [](Field &f, V v) { f.name = v.text; } },
        { { 206 }, Shape::UText, [](Field &f, V v) { f.desc = v.text; } },
        { { 207 }, Shape::UText, [](Field &f, V v) { f.legal = v.text; } },
        { { 208 }, Shape::List8 },
        { { 209 }, Shape::UText, [](Field &f, V v) { f.help = v.text; } },
        { { 210 }, Shape::LText,
            [](Field &f, V v) {
                bool isNumber = false;
                f.skipTo = v.text.toInt(&isNumber, 10);
                if (!isNumber)
                    f.skipTo = 0;
            } },
        { { 211 }, Shape::LText, [](Field &f, V v) { f.preProc = v.text; } },
        { { 213 }, Shape::LText, [](Field &f, V v) { f.postProc = v.text; } },
        { { 215 }, Shape::LText, [](Field &f, V v) { f.styleName = v.text; } },
        { { 216 }, Shape::Marker,
            [](Field &f, V) {
                // The field owns its rectangles, so a new list starts by deleting the old ones.
                qDeleteAll(f.rects);
                f.rects.clear();
            } },
        { { 218 }, Shape::Marker,
            [](Field &f, V) {
                // The flag from tag 234 may come before or after the rectangles, so that rule and
                // this one both make the check, and whichever comes last applies the first
                // rectangle.
                if (f.hasCrfRect && !f.rects.isEmpty())
                    f.setCrfRect(*f.rects.first());
            } },
        { { 219 }, Shape::LText, [](Field &f, V v) { f.shortName = v.text; } },
        { { 220 }, Shape::Single32,
            [](Field &f, V v) {
                // 1 is optional, 2 is required, 3 is required and essential.
                f.required = v.number != 1;
                f.essential = v.number == 3;
            } },
        { { 221 }, Shape::List32, [](Field &f, V v) { f.reasonLevel = int(v.number); } },
        { { 222 }, Shape::List32,
            [](Field &f, V v) { f.hidden = v.number == 3 ? HIDDEN_MASKED
                                    : v.number == 1      ? HIDDEN_YES
                                                         : HIDDEN_NO; } },
        { { 223 }, Shape::List32, [](Field &f, V v) { f.setID(unsigned(v.number)); } },
        { { 230 }, Shape::LText, [](Field &f, V v) { f.pageBeginProc = v.text; } },
        { { 231 }, Shape::LText, [](Field &f, V v) { f.pageEndProc = v.text; } },
        { { 232 }, Shape::List32, [](Field &f, V v) { f.lockedBitmap = quint32(v.number); } },
        { { 233 }, Shape::List32 },
        { { 234 }, Shape::List16,
            [](Field &f, V v) {
                f.hasCrfRect = v.number == 1;
                if (f.hasCrfRect && !f.rects.isEmpty())
                    f.setCrfRect(*f.rects.first());
            } },
        { { 235 }, Shape::List8, [](Field &f, V v) { f.reasonNonBlankOnly = v.number == 1; } },
        { { 236 }, Shape::List32,
            [](Field &f, V v) {
                // Needs the root module that tag 727 gave the instance; a field outside an
                // instance, or in one without a root, keeps its sourceField as it was.
                if (Module *root = f.moduleRef ? f.moduleRef->getRootModule() : nullptr)
                    f.sourceField = root->getFieldByID(unsigned(v.number));
            } },
        { { 237 }, Shape::List32, [](Field &f, V v) { f.constant = v.number == 1; } },
        { { 238 }, Shape::UText, [](Field &f, V v) { f.constantValue = v.text; } },
        { { 239 }, Shape::List32, [](Field &f, V v) { f.inheritedBitmap = quint32(v.number); } },
        { { 240 }, Shape::UText, [](Field &f, V v) { f.prompt = v.text; } },
        { { 301, 401, 501 }, Shape::Single16, [](Field &f, V v) { f.displayLen = quint16(v.number); } },
        { { 302, 402, 502 }, Shape::Single16, [](Field &f, V v) { f.storeLen = quint16(v.number); } },
        { { 303, 403, 503 }, Shape::LText, [](Field &f, V v) { f.format = v.text; } },
        { { 405 }, Shape::List32,
            [](Field &f, V v) {
                // Two values packed in one number: the year in the low 16 bits, the inherit mark
                // in bit 16. 67436 is 65536 + 1900, so the year is 1900 and the mark is set.
                f.cutoffYear = unsigned(v.number & 0xffff);
                f.cutoffInherit = (v.number >> 16) & 1;
            } },
        { { 406 }, Shape::List32,
            [](Field &f, V v) {
                // The rounding sits in the low two bits and the inherit mark in bit 4: 18 is
                // rounding 2 with the mark set.
                f.rounding = EDC_Date_Imputation(v.number & 3);
                f.roundingInherit = (v.number >> 4) & 1;
            } },
        { { 505 }, Shape::List8, [](Field &f, V v) { f.useType = quint8(v.number); } },
        // A mapping this client does not know maps nothing.
        { { 506 }, Shape::List8,
            [](Field &f, V v) {
                // Compared as an unsigned byte: a byte read as -1 becomes 255, where a negative
                // number would pass the upper limit.
                f.mapType = quint8(v.number) <= MAP_TO_LOWER ? MapType(quint8(v.number)) : MAP_NONE;
            } },
        { { 644 }, Shape::List8, [](Field &f, V v) { f.labelDigits = quint8(v.number); } },
        { { 701 }, Shape::List16 },
        { { 702 }, Shape::List16, [](Field &f, V v) { f.leftValue = qint16(v.number); } },
        { { 703 }, Shape::List16, [](Field &f, V v) { f.rightValue = qint16(v.number); } },
        { { 705 }, Shape::List16, [](Field &f, V v) { f.precision = quint16(v.number); } },
    };

    // Tags the table does not express come here: those whose own number stands for a code, ranges
    // to skip, and records with a layout of their own.
    const bool ended = readObject(stream, study, "field", 299, *this, rules, [&](quint16 tag) {
        Value value;
        if (const int code = codeOfValueTag(tag); code >= 0) {
            if (!readList(stream, 16, value.number))
                return Step::Failed;
            // The list gives signed numbers; the cast brings a stored 40000, read as -25536, back
            // to 40000.
            codings.values.insert(code, static_cast<unsigned short>(value.number));
            return Step::Read;
        }
        if (const int code = codeOfLabelTag(tag); code >= 0) {
            if (!readUQString(stream, value.text))
                return Step::Failed;
            codings.labels.insert(code, value.text);
            return Step::Read;
        }
        // Read and dropped by width, 16-bit lists up to 527 and 8-bit lists from 528, to stay in
        // step.
        if (tag >= 507 && tag <= 527)
            return stepOf(skipList(stream, 16));
        if (tag >= 528 && tag <= 549)
            return stepOf(skipList(stream, 8));
        switch (tag) {
        case 202: {
            if (!readSingle(stream, 32, value.number))
                return Step::Failed;
            bool known = false;
            const Field_Type t = fieldTypeOf(value.number, known);
            // Failed and not Unknown, since the tag is known and only its value is not; the type
            // stays as it was.
            if (!known) {
                qCDebug(lcSetup, "Unknown Field type %d encountered", int(value.number));
                return Step::Failed;
            }
            type = t;
            return Step::Read;
        }
        case 212:
        case 214: {
            quint16 count = 0;
            stream >> count;
            for (quint16 i = 0; i < count && good(stream); ++i) {
                qint32 a, b;
                stream >> a >> b;
            }
            return stepOf(good(stream));
        }
        case 217: {
            quint16 count = 0;
            stream >> count;
            for (quint16 i = 0; i < count && good(stream); ++i) {
                quint16 top, left, height, width;
                stream >> top >> left >> height >> width;
                // The stream gives top before left and height before width, and 35 comes off each
                // coordinate. Top 135, left 235, height 20 and width 40 give the corners (200,
                // 100) and (240, 120), both of which belong to the QRect. A rectangle cut short by
                // the end of the stream is not added.
                if (good(stream))
                    addRect(QRect(QPoint(int(left) - 35, int(top) - 35),
                        QPoint(int(left) + int(width) - 35, int(top) + int(height) - 35)));
            }
            return stepOf(good(stream));
        }
        default:
            return Step::Unknown;
        }
    });
    if (!ended)
        return false;
    // Left to the end because the type and the codes may come in any order, and done only for a
    // field read whole.
    if (type == TYPE_NUMBER)
        codings.removeBlanks(false);
    return true;
}
