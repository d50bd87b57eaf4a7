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

#include <cstring>

namespace {

constexpr char kMagic[] = "<ZOvozav v";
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
    const qsizetype zero = bytes.indexOf('\0');
    text = QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
    return true;
}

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
    h.version = h.text.mid(kMagicLength, 3).toDouble(&ok);
    if (!ok)
        h.version = 0;
    return h;
}

void setFormatFlags(Study *study, double v)
{
    study->binarySetupBefore38 = v < 3.8;
    study->binarySetupUpTo38 = v <= 3.8;
    study->binarySetup38to44 = v > 3.8 && v < 4.4;
}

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
    if (Field *style = study->getStyle(field->getStyle()); style && style != field)
        field->setStylePtr(style, false);
}

} // namespace

bool Study::isBinarySetup(QDataStream &stream)
{
    setupEmpty = false;
    setupVersionCurrent = false;
    setupVersionNewer = false;
    const Header h = readHeader(stream);
    if (h.length == 0) {
        setupEmpty = true;
        return false;
    }
    if (h.length < kMagicLength || std::memcmp(h.text.constData(), kMagic, kMagicLength) != 0)
        return false;
    setFormatFlags(this, h.version);
    return true;
}

bool Study::LoadV3(QDataStream &stream)
{
    setupEmpty = false;
    setupVersionCurrent = false;
    setupVersionNewer = false;
    const Header h = readHeader(stream);
    if (h.length == 0) {
        setupEmpty = true;
        return false;
    }
    setFormatFlags(this, h.version);
    if (h.version < 3.8)
        qCDebug(lcSetup, "OLD SETUP FILE %s", h.text.left(16).constData());
    createVersion.clear();
    modifyVersion.clear();

    // Slots 2 and 3 of each channel are the variables and foreground colours.
    int red[4] = { 0, 0, variablesColor.red(), foregroundColor.red() };
    int green[4] = { 0, 0, variablesColor.green(), foregroundColor.green() };
    int blue[4] = { 0, 0, variablesColor.blue(), foregroundColor.blue() };
    auto readColour = [&](int *channel) {
        quint16 count = 0;
        stream >> count;
        for (int i = 0; i < count && good(stream); ++i) {
            qint8 v = 0;
            stream >> v;
            const int slot = 4 - int(count) + i;
            if (slot >= 0)
                channel[slot] = quint8(v);
        }
        variablesColor = QColor(red[2], green[2], blue[2]);
        foregroundColor = QColor(red[3], green[3], blue[3]);
        return good(stream);
    };

    quint16 tag = 0;
    while (readTag(stream, tag)) {
        qint64 v = 0;
        QString text;
        bool ok = true;
        switch (tag) {
        case 10:
            break;
        case 12:
            ok = readUQString(stream, text);
            if (ok && name.isEmpty())
                name = text;
            break;
        case 13:
        case 14:
        case 16:
        case 17:
        case 18:
        case 26:
        case 60:
        case 61:
        case 62:
        case 63:
        case 66:
        case 67:
        case 68:
            ok = skipList(stream, 8);
            break;
        case 11:
        case 19:
        case 20:
        case 21:
        case 27:
        case 28:
        case 29:
        case 64:
        case 65:
        case 83:
        case 90:
            ok = skipList(stream, 32);
            break;
        case 22:
            ok = readList(stream, 32, v);
            snap = v == 1;
            break;
        case 23:
            ok = readColour(red);
            break;
        case 24:
            ok = readColour(green);
            break;
        case 25:
            ok = readColour(blue);
            break;
        case 30:
            ok = readList(stream, 32, v);
            productionStudy = int(v);
            break;
        case 31:
            ok = readList(stream, 32, v);
            developmentStudy = int(v);
            break;
        case 32:
            ok = readList(stream, 32, v);
            pidCount = int(v);
            break;
        case 33:
            ok = readList(stream, 8, v);
            addPidEnabled = v == 1;
            break;
        case 34:
            ok = readList(stream, 8, v);
            viewModeEc = v == 1;
            break;
        case 35:
            ok = readQString(stream, createVersion);
            break;
        case 36:
            ok = readQString(stream, modifyVersion);
            break;
        case 37:
            ok = readUQString(stream, studyHelp);
            break;
        case 38:
            ok = readList(stream, 32, v);
            nextFieldID = unsigned(v);
            break;
        case 39:
            ok = readList(stream, 32, v);
            nextModuleID = unsigned(v);
            break;
        case 45:
            ok = LoadV3ValidationLevelLabels(stream);
            break;
        case 50:
            ok = LoadV3Catalog(stream);
            break;
        case 80:
            ok = readList(stream, 32, v);
            autoHelp = (v & 3) != 0;
            break;
        case 81:
            ok = readList(stream, 32, v);
            autoGenerateName = int(v & 3);
            break;
        case 82:
            ok = readList(stream, 32, v);
            useAliasCharacters = int(v);
            break;
        case 84:
            ok = readList(stream, 32, v);
            autoGenerateAlias = (v & 3) != 0 ? 1 : 0;
            break;
        case 85:
            ok = readList(stream, 32, v);
            yearCutoff = int(v);
            break;
        case 86:
            ok = readList(stream, 32, v);
            startYear = int(v);
            break;
        case 87:
            ok = readList(stream, 32, v);
            dateRounding = int(v & 3);
            break;
        case 88:
            ok = readList(stream, 32, v);
            autoReason = int(v);
            break;
        case 89:
            ok = readList(stream, 32, v);
            descriptionLen40 = v == 1;
            break;
        case 91:
            ok = readList(stream, 32, v);
            crfGuides = v == 1;
            break;
        case 92:
            ok = readList(stream, 32, v);
            varGuides = v == 1;
            break;
        case 93:
            ok = readList(stream, 32, v);
            boxHeight = int(v);
            break;
        case 94:
            ok = readList(stream, 8, v);
            reasonIfNonBlank = v == 1;
            break;
        case 95:
            ok = readList(stream, 32, v);
            reasonLevel = int(v);
            break;
        case 99:
            return true;
        case 100: {
            Plate *plate = new Plate(this);
            ok = plate->LoadV3(stream);
            break;
        }
        case 725: {
            Module *module = new Module(this, false, true);
            ok = module->LoadV3(stream);
            break;
        }
        case 990:
            ok = readList(stream, 32, v);
            fileVersion = int(v);
            break;
        case 991:
            ok = readQString(stream, creator);
            break;
        default:
            qCDebug(lcSetup, "Unknown Study-Level TAG %d encounted", int(tag));
            return unknownTag(this, "study", tag);
        }
        if (!ok)
            return false;
    }
    return false;
}

bool Study::LoadV3ValidationLevelLabels(QDataStream &stream)
{
    qint64 current = 0;
    quint16 tag = 0;
    while (readTag(stream, tag)) {
        switch (tag) {
        case 46:
            if (!readList(stream, 32, current))
                return false;
            break;
        case 47: {
            // The text is consumed whatever the level, so the read stays in step.
            QString label;
            if (!readUQString(stream, label))
                return false;
            if (current >= 0 && current <= 7)
                levelLabels.insert(unsigned(current), label);
            else
                levelLabels.remove(unsigned(current));
            break;
        }
        case 48:
            return true;
        default:
            return unknownTag(this, "validation level", tag);
        }
    }
    return false;
}

bool Study::LoadV3Catalog(QDataStream &stream)
{
    QString pending;
    unsigned int counter = 1;
    quint16 tag = 0;
    while (readTag(stream, tag)) {
        switch (tag) {
        case 54:
            if (!readQString(stream, pending))
                return false;
            break;
        case 55:
            if (!skipList(stream, 32))
                return false;
            break;
        case 59:
            return true;
        case 200: {
            // A repeated name would leave the earlier style unowned.
            const QString styleName = getStyle(pending) ? generateStyleName(pending) : pending;
            Field *style = new Field(this, styleName, true);
            if (!style->LoadV3(stream))
                return false;
            if (style->id <= counter) {
                style->setID(counter);
                ++counter;
            }
            if (binarySetupBefore38) {
                if (style->isCutoffInherit())
                    style->setInherited(Field::PROP_CUTOFF_YEAR, true);
                if (style->isRoundingInherit())
                    style->setInherited(Field::PROP_ROUNDING, true);
                style->setOverrideDefaults();
                style->convertUseNumeralsToNumber();
            } else if (binarySetupUpTo38 || binarySetup38to44) {
                for (int p = 0; p <= 27; ++p)
                    style->setLocked(Field::PropertyType(p), !style->isLocked(Field::PropertyType(p)));
                if (style->isCutoffInherit())
                    style->setInherited(Field::PROP_CUTOFF_YEAR, true);
                if (style->isRoundingInherit())
                    style->setInherited(Field::PROP_ROUNDING, true);
            }
            if (style->shortName.contains(QLatin1String("$(")))
                style->setLocked(Field::PROP_SHORT_NAME, false);
            style->fixStoreDisplayValues();
            break;
        }
        default:
            return unknownTag(this, "style catalog", tag);
        }
    }
    return false;
}

bool Module::LoadV3(QDataStream &stream)
{
    quint16 tag = 0;
    while (readTag(stream, tag)) {
        qint64 v = 0;
        bool ok = true;
        switch (tag) {
        case 200: {
            Field *field = new Field(this, false, false);
            ok = field->LoadV3(stream);
            if (ok)
                useStyleOfName(field, study);
            break;
        }
        case 726:
            ok = readList(stream, 32, v);
            setID(unsigned(v));
            break;
        case 727:
        case 730:
            ok = skipList(stream, 32);
            break;
        case 728:
            ok = readQString(stream, name);
            break;
        case 729:
            ok = readUQString(stream, description);
            break;
        case 750:
            return true;
        default:
            return unknownTag(study, "module", tag);
        }
        if (!ok)
            return false;
    }
    return false;
}

bool ModuleRef::LoadV3(QDataStream &stream)
{
    quint16 tag = 0;
    while (readTag(stream, tag)) {
        qint64 v = 0;
        QString ignored;
        bool ok = true;
        switch (tag) {
        case 200: {
            Field *field = new Field(this, false);
            ok = field->LoadV3(stream);
            if (ok)
                useStyleOfName(field, study);
            break;
        }
        case 726:
            ok = readList(stream, 32, v);
            setID(unsigned(v));
            break;
        case 727:
            ok = readList(stream, 32, v);
            // An instance of a module no earlier record defined stays without
            // a root module rather than joining one that does not exist.
            if (ok && study)
                if (Module *root = study->getModuleByID(unsigned(v))) {
                    setRootModule(root);
                    name = root->name;
                }
            break;
        case 728:
            ok = readQString(stream, ignored);
            break;
        case 729:
            ok = readUQString(stream, description);
            break;
        case 730:
            ok = readList(stream, 32, v);
            orderNumber = unsigned(v);
            break;
        case 731:
            ok = readList(stream, 32, v);
            instanceNumber = unsigned(v);
            break;
        case 750:
            return true;
        default:
            return unknownTag(study, "module instance", tag);
        }
        if (!ok)
            return false;
    }
    return false;
}

bool Plate::LoadV3(QDataStream &stream)
{
    quint16 tag = 0;
    while (readTag(stream, tag)) {
        qint64 v = 0;
        QString ignored;
        bool ok = true;
        switch (tag) {
        case 101:
            ok = readSingle(stream, 32, v);
            break;
        case 102:
            ok = readSingle(stream, 32, v);
            number = unsigned(v);
            break;
        case 103:
            ok = readUQString(stream, description);
            break;
        case 104:
        case 110:
        case 112:
        case 114:
            ok = skipList(stream, 8);
            break;
        case 105:
        case 108:
        case 115:
        case 116:
            ok = skipList(stream, 32);
            break;
        case 106:
        case 107:
            break;
        case 109:
            ok = readList(stream, 32, v);
            sequenceCoded = v != 2;
            break;
        case 111:
        case 113:
            ok = readQString(stream, ignored);
            break;
        case 117:
            ok = readList(stream, 8, v);
            icr = v == 3 ? ICR_MERGE : v == 1 ? ICR_STANDARD : ICR_NONE;
            break;
        case 118:
            ok = readList(stream, 32, v);
            termPlate = v != 0 && v != 2;
            break;
        case 119:
            ok = readQString(stream, arrivalTrigger);
            break;
        case 120:
            ok = readUQString(stream, help);
            break;
        case 199:
            return true;
        case 200: {
            Field *field = new Field(this, false);
            ok = field->LoadV3(stream);
            break;
        }
        case 725: {
            ModuleRef *ref = new ModuleRef(this);
            ok = ref->LoadV3(stream);
            break;
        }
        default:
            return unknownTag(study, "plate", tag);
        }
        if (!ok)
            return false;
    }
    return false;
}

bool Field::LoadV3(QDataStream &stream)
{
    quint16 tag = 0;
    while (readTag(stream, tag)) {
        qint64 v = 0;
        QString text;
        bool ok = true;
        if (tag >= 305 && tag <= 325) {
            if ((ok = readList(stream, 16, v)))
                codings.values.insert(tag - 305, static_cast<unsigned short>(v));
        } else if (tag >= 326 && tag <= 346) {
            if ((ok = readUQString(stream, text)))
                codings.labels.insert(tag - 326, text);
        } else if (tag >= 507 && tag <= 527) {
            ok = skipList(stream, 16);
        } else if (tag >= 528 && tag <= 549) {
            ok = skipList(stream, 8);
        } else if ((tag >= 601 && tag <= 609) || tag == 610 || (tag >= 621 && tag <= 631)) {
            const int code = tag == 610 ? 0 : tag <= 609 ? tag - 600 : tag - 611;
            if ((ok = readList(stream, 16, v)))
                codings.values.insert(code, static_cast<unsigned short>(v));
        } else if ((tag >= 611 && tag <= 619) || (tag >= 632 && tag <= 642) || tag == 643) {
            const int code = tag == 643 ? 0 : tag <= 619 ? tag - 610 : tag - 622;
            if ((ok = readUQString(stream, text)))
                codings.labels.insert(code, text);
        } else if (tag == 901 || tag == 902) {
            if ((ok = readList(stream, 16, v)))
                codings.values.insert(tag - 901, static_cast<unsigned short>(v));
        } else if (tag == 903 || tag == 904) {
            if ((ok = readUQString(stream, text)))
                codings.labels.insert(tag - 903, text);
        } else {
            switch (tag) {
            case 201:
                ok = readSingle(stream, 32, v);
                number = unsigned(v);
                break;
            case 202: {
                ok = readSingle(stream, 32, v);
                if (!ok)
                    break;
                bool known = false;
                const Field_Type t = fieldTypeOf(v, known);
                if (!known) {
                    qCDebug(lcSetup, "Unknown Field type %d encountered", int(v));
                    return false;
                }
                type = t;
                break;
            }
            case 203:
                ok = readUQString(stream, skipCond);
                break;
            case 205:
                ok = readQString(stream, name);
                break;
            case 206:
                ok = readUQString(stream, desc);
                break;
            case 207:
                ok = readUQString(stream, legal);
                break;
            case 208:
                ok = skipList(stream, 8);
                break;
            case 209:
                ok = readUQString(stream, help);
                break;
            case 210:
                if ((ok = readQString(stream, text))) {
                    bool isNumber = false;
                    skipTo = text.toInt(&isNumber, 10);
                    if (!isNumber)
                        skipTo = 0;
                }
                break;
            case 211:
                ok = readQString(stream, preProc);
                break;
            case 212:
            case 214: {
                quint16 count = 0;
                stream >> count;
                for (quint16 i = 0; i < count && good(stream); ++i) {
                    qint32 a, b;
                    stream >> a >> b;
                }
                ok = good(stream);
                break;
            }
            case 213:
                ok = readQString(stream, postProc);
                break;
            case 215:
                ok = readQString(stream, styleName);
                break;
            case 216:
                qDeleteAll(rects);
                rects.clear();
                break;
            case 217: {
                quint16 count = 0;
                stream >> count;
                for (quint16 i = 0; i < count && good(stream); ++i) {
                    quint16 top, left, height, width;
                    stream >> top >> left >> height >> width;
                    if (good(stream))
                        addRect(QRect(QPoint(int(left) - 35, int(top) - 35),
                            QPoint(int(left) + int(width) - 35, int(top) + int(height) - 35)));
                }
                ok = good(stream);
                break;
            }
            case 218:
                if (hasCrfRect && !rects.isEmpty())
                    setCrfRect(*rects.first());
                break;
            case 219:
                ok = readQString(stream, shortName);
                break;
            case 220:
                ok = readSingle(stream, 32, v);
                required = v != 1;
                essential = v == 3;
                break;
            case 221:
                ok = readList(stream, 32, v);
                reasonLevel = int(v);
                break;
            case 222:
                ok = readList(stream, 32, v);
                hidden = v == 3 ? HIDDEN_MASKED : v == 1 ? HIDDEN_YES : HIDDEN_NO;
                break;
            case 223:
                if ((ok = readList(stream, 32, v)))
                    setID(unsigned(v));
                break;
            case 230:
                ok = readQString(stream, pageBeginProc);
                break;
            case 231:
                ok = readQString(stream, pageEndProc);
                break;
            case 232:
                ok = readList(stream, 32, v);
                lockedBitmap = quint32(v);
                break;
            case 233:
                ok = skipList(stream, 32);
                break;
            case 234:
                ok = readList(stream, 16, v);
                hasCrfRect = v == 1;
                if (hasCrfRect && !rects.isEmpty())
                    setCrfRect(*rects.first());
                break;
            case 235:
                ok = readList(stream, 8, v);
                reasonNonBlankOnly = v == 1;
                break;
            case 236:
                if ((ok = readList(stream, 32, v)) && moduleRef)
                    if (Module *root = moduleRef->getRootModule())
                        sourceField = root->getFieldByID(unsigned(v));
                break;
            case 237:
                ok = readList(stream, 32, v);
                constant = v == 1;
                break;
            case 238:
                ok = readUQString(stream, constantValue);
                break;
            case 239:
                ok = readList(stream, 32, v);
                inheritedBitmap = quint32(v);
                break;
            case 240:
                ok = readUQString(stream, prompt);
                break;
            case 299:
                if (type == TYPE_NUMBER)
                    codings.removeBlanks(false);
                return true;
            case 301:
            case 401:
            case 501:
                ok = readSingle(stream, 16, v);
                displayLen = quint16(v);
                break;
            case 302:
            case 402:
            case 502:
                ok = readSingle(stream, 16, v);
                storeLen = quint16(v);
                break;
            case 303:
            case 403:
            case 503:
                ok = readQString(stream, format);
                break;
            case 405:
                ok = readList(stream, 32, v);
                cutoffYear = unsigned(v & 0xffff);
                cutoffInherit = (v >> 16) & 1;
                break;
            case 406:
                ok = readList(stream, 32, v);
                rounding = EDC_Date_Imputation(v & 3);
                roundingInherit = (v >> 4) & 1;
                break;
            case 505:
                ok = readList(stream, 8, v);
                useType = quint8(v);
                break;
            case 506:
                ok = readList(stream, 8, v);
                // A mapping this client does not know maps nothing.
                mapType = quint8(v) <= MAP_TO_LOWER ? MapType(quint8(v)) : MAP_NONE;
                break;
            case 644:
                ok = readList(stream, 8, v);
                labelDigits = quint8(v);
                break;
            case 701:
                ok = skipList(stream, 16);
                break;
            case 702:
                ok = readList(stream, 16, v);
                leftValue = qint16(v);
                break;
            case 703:
                ok = readList(stream, 16, v);
                rightValue = qint16(v);
                break;
            case 705:
                ok = readList(stream, 16, v);
                precision = quint16(v);
                break;
            default:
                return unknownTag(study, "field", tag);
            }
        }
        if (!ok)
            return false;
    }
    return false;
}
