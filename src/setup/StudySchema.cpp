// The setup as schema text (one "%x value" line per item, blocks separated
// by empty lines), the style schema and the plate file map: the texts the
// server keeps as the study files "schema", "schema.stl" and "filemap".

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"

#include "setup/SetupLog.h"
#include "util/ProgramVersion.h"

#include <QDebug>
#include <QTextStream>

namespace {

// Indexed by the Field_Type value, from TYPE_UNKNOWN up to TYPE_TIME, so the order must follow
// that enum. Two entries read "int"; the style name after it on the "%T" line gives the rest.
const char *const EDC_SCHEMA_FIELDTYPES[8] = { "unknown", "int", "string", "date", "int", "choice", "check", "time" };
const char *const EDC_SCHEMA_FIELDREQUIRED[3] = { "optional", "required", "essential" };

void line(QTextStream &out, const char *keyword, const QString &value)
{
    out << keyword << value << '\n';
}

void line(QTextStream &out, const char *keyword, long long value)
{
    out << keyword << value << '\n';
}

struct Code
{
    int value;
    const char *label;
};

// A fixed field of the record: the key fields every plate opens and closes
// with, and the fields of the reason and query plates.
struct SystemField
{
    int position;
    int id;
    QString name;
    const char *shortName;
    const char *description;
    const char *type;
    const char *style;
    const char *module;
    const char *moduleDescription;
    const char *need;
    int width;
    QString legal;
    // Code 0 on its own "%c " line; the others on "%C " lines.
    bool firstApart;
    QList<std::pair<int, QString>> codes;
};

// Writes one block, closed by an empty line. The instance in "%r" is fixed at 1, and one width
// serves both "%W" and "%w", where Field::saveSchema works out two lengths.
void writeSystemField(QTextStream &out, const SystemField &f)
{
    line(out, "%I ", f.position);
    line(out, "%i ", f.id);
    line(out, "%V ", f.name);
    line(out, "%v ", QString::fromLatin1(f.shortName));
    line(out, "%D ", QString::fromLatin1(f.description));
    line(out, "%T ", QString::fromLatin1(f.type) + QLatin1Char(' ') + QLatin1String(f.style));
    line(out, "%r ", QString::fromLatin1(f.module) + QLatin1String(" 1 ") + QString::fromLatin1(f.moduleDescription));
    line(out, "%A ", QString::fromLatin1(f.need));
    line(out, "%W ", f.width);
    line(out, "%w ", f.width);
    if (!f.legal.isEmpty())
        line(out, "%L ", f.legal);
    for (const auto &code : f.codes) {
        // Goes by code value, not by place: with firstApart, code 0 gives "%c 0 blank" and code 1
        // "%C 1 final"; without it, code 0 gives "%C 0 lost".
        const char *keyword = f.firstApart && code.first == 0 ? "%c " : "%C ";
        line(out, keyword, QString::number(code.first) + QLatin1Char(' ') + code.second);
    }
    out << '\n';
}

QList<std::pair<int, QString>> codeList(std::initializer_list<Code> codes)
{
    QList<std::pair<int, QString>> list;
    for (const Code &c : codes)
        list.append({ c.value, QString::fromLatin1(c.label) });
    return list;
}

} // namespace

// Takes the longer of the two limits as text, minus sign included, and adds the decimals. Limits 0
// and 100 with precision 1 give 3 + 1 = 4 places, "nnnn", then "nnn.n". With precision 0, limits
// -5 and 10 give "sn", and -20 and -5 give "Snn": the capital marks a range that is wholly
// negative.
QString Field::getVASFormat(int min, int max, int precision)
{
    const int digits = qMax(QString::number(min).size(), QString::number(max).size());
    const int width = digits + qMax(precision, 0);
    QString text(width, QLatin1Char('n'));
    if (width > 0) {
        if (max < 0)
            text[0] = QLatin1Char('S');
        else if (min < 0)
            text[0] = QLatin1Char('s');
    }
    if (precision >= 1)
        text.insert(text.size() - precision, QLatin1Char('.'));
    return text;
}

// An ordinal of 0 or less means a field on a plate, which supplies its own position and id and has
// its names, legal range and help decoded. From 1 up it means a style: the ordinal is the
// position, no id is written, and those texts come from the plain getters.
bool Field::saveSchema(QTextStream &out, int ordinal)
{
    out.setEncoding(QStringConverter::Utf8);
    const bool plateMode = ordinal <= 0;
    if (plateMode) {
        line(out, "%I ", getNumber(true) + 1);
        line(out, "%i ", id);
    } else {
        line(out, "%I ", ordinal);
    }
    const QString fieldName = plateMode ? getDecodedName() : getName();
    const QString fieldShort = plateMode ? getDecodedShortName() : getShortName();
    if (!fieldName.isEmpty())
        line(out, "%V ", fieldName);
    // The full name stands in for a missing short name, so "%v" is absent only when both are
    // empty.
    if (!fieldShort.isEmpty())
        line(out, "%v ", fieldShort);
    else if (!fieldName.isEmpty())
        line(out, "%v ", fieldName);
    const QString description = getDesc();
    if (!description.isEmpty())
        line(out, "%D ", description);

    const Field_Type t = getType();
    QString typeLine = QLatin1String(EDC_SCHEMA_FIELDTYPES[t >= TYPE_UNKNOWN && t <= TYPE_TIME ? t : 0])
        + QLatin1Char(' ') + getStyle();
    // A date has three more values after the style: cutoff year 1950, rounding 0 and no visit date
    // append " 1950 0 NonSched".
    if (t == TYPE_DATE)
        typeLine += QStringLiteral(" %1 %2 %3")
                        .arg(getCutoffYear())
                        .arg(int(getRounding()))
                        .arg(isVisitDate() ? QStringLiteral("VisitDate") : QStringLiteral("NonSched"));
    line(out, "%T ", typeLine);

    if (moduleRef) {
        const Module *root = moduleRef->getRootModule();
        line(out, "%r ",
            (root ? root->name : QString()) + QLatin1Char(' ') + QString::number(moduleRef->getInstanceNumber())
                + QLatin1Char(' ') + moduleRef->description);
    }
    const Value_Required need = getValueRequired();
    line(out, "%A ", QString::fromLatin1(EDC_SCHEMA_FIELDREQUIRED[need >= 0 && need <= 2 ? need : 0]));
    if (getReasonLevel() != 0)
        line(out, "%g ", QStringLiteral("%1 %2").arg(getReasonLevel()).arg(reasonNonBlankOnly ? 1 : 0));
    if (getHidden() != HIDDEN_NO)
        line(out, "%h ", int(getHidden()));
    if (isConstant())
        line(out, "%X ", QStringLiteral("1 ") + getConstantValue());
    // "%W" is the store length and "%w" the display length, from the same two calls that give a
    // placed field its "store" and "display" in the JSON.
    line(out, "%W ", evaluateFieldLength(false));
    line(out, "%w ", evaluateFieldLength(true));

    if (t == TYPE_NUMBER || t == TYPE_STRING || t == TYPE_DATE || t == TYPE_TIME) {
        const QString fmt = getFormat();
        if (!fmt.isEmpty())
            line(out, "%F ", fmt);
    } else if (t == TYPE_VAS) {
        line(out, "%F ", getVASFormat(getMinValue(), getMaxValue(), int(getPrecisionValue())));
    }

    const QString legalText = plateMode ? decodeLegalRange() : getLegalString();
    if (!legalText.trimmed().isEmpty())
        line(out, "%L ", legalText);
    const QString helpText = plateMode ? getDecodedHelp() : getHelp();
    if (!helpText.trimmed().isEmpty())
        line(out, "%H ", helpText);
    // These match the JSON keys fieldEnter, fieldExit, plateEnter and plateExit, in that order:
    // capitals for the field, small letters for the plate.
    const std::pair<const char *, QString> checks[4] = {
        { "%J ", getPreProc() },
        { "%K ", getPostProc() },
        { "%j ", getPageBeginProc() },
        { "%k ", getPageEndProc() },
    };
    for (const auto &check : checks)
        if (!check.second.trimmed().isEmpty())
            line(out, check.first, check.second);
    const QString condition = getSkipCond();
    // A target without a condition, or a condition without a target, writes nothing. The tab parts
    // the two, so the condition may contain blanks.
    if (getSkipTo() > 0 && !condition.trimmed().isEmpty())
        line(out, "%s ", QString::number(getSkipTo()) + QLatin1Char('\t') + condition);

    // Returns the text of one code and says through write whether to use it. On a plate an
    // unlabelled code repeats its value, so 3 becomes "3 3"; for a style it is left out. The cast
    // brings values into 0 to 65535, so -1 reads 65535.
    auto codeText = [&](int c, bool &write) -> QString {
        const QString label = getLabel(c);
        const QString value = QString::number(static_cast<unsigned short>(getValue(c)));
        write = true;
        if (!label.isEmpty())
            return value + QLatin1Char(' ') + label;
        if (!plateMode) {
            write = false;
            return QString();
        }
        return value + QLatin1Char(' ') + value;
    };
    if (t == TYPE_NUMBER) {
        const int count = int(getCodings()->values.size());
        // Positions 0 to 20 at most are written. Unlabelled codes are passed over for plates and
        // styles alike, which is why codeText is not used.
        for (int c = 0; c < count && c < 21; ++c) {
            const QString label = getLabel(c);
            if (!label.isEmpty())
                line(out, "%C ", QString::number(static_cast<unsigned short>(getValue(c))) + QLatin1Char(' ') + label);
        }
    } else if (t == TYPE_CHOICE) {
        const int boxes = int(rects.size());
        // A plate choice with 4 boxes has 5 codes, position 0 and one per box, whatever the size
        // of the table. With a single box, or for a style, the table's size decides, capped at 21.
        const int k = plateMode && boxes != 1 ? boxes + 1 : qMin(int(getCodings()->values.size()), 21);
        line(out, "%l ", getLabelDigits());
        for (int c = 0; c < k; ++c) {
            bool write = false;
            const QString text = codeText(c, write);
            // Here the position decides, not the code value: position 0 goes on "%c" even if its
            // value is not 0. writeSystemField tests the value.
            if (write)
                line(out, c == 0 ? "%c " : "%C ", text);
        }
    } else if (t == TYPE_CHECK) {
        for (int c = 0; c < 2; ++c) {
            bool write = false;
            const QString text = codeText(c, write);
            if (write)
                line(out, "%C ", text);
        }
    }
    out << '\n';
    return true;
}

// Writes header, opening keys, own fields and closing keys, in that order. With fewer than 1 own
// field when sequence coded, or fewer than 2 otherwise, the plate gives no text at all and the
// call still returns true.
bool Plate::saveSchema(QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    const QList<Field *> fields = getFieldList(true);
    const int f = int(fields.size());
    if (f < (sequenceCoded ? 1 : 2))
        return true;
    const unsigned int p = number;
    line(out, "%P ", p);
    line(out, "%p ", description);
    // Five opening and three closing keys make the 8: 20 own fields give 28, or 29 with the
    // sequence key.
    line(out, "%n ", f + 8 + (sequenceCoded ? 1 : 0));
    line(out, "%t ", termPlate ? QStringLiteral("term") : QStringLiteral("simple"));
    line(out, "%E ", sequenceCoded ? 1 : 2);
    if (!arrivalTrigger.isEmpty())
        line(out, "%R ", arrivalTrigger);
    out << '\n';

    const QString pn = QString::number(p);
    // Fills in what a plate's key fields have in common. The plate number is added to the name, so
    // "VXstatus" on plate 7 becomes "VXstatus7", like the alias in the JSON.
    auto key = [&](int position, int id, const char *stem, const char *shortName, const char *description,
                   const char *type, const char *style, int width, const QString &legal, bool firstApart,
                   const QList<std::pair<int, QString>> &codes) {
        writeSystemField(out,
            SystemField { position, id, QString::fromLatin1(stem) + pn, shortName, description, type, style, "DOVOROZU",
                "DOVOROZU", "required", width, legal, firstApart, codes });
    };

    QList<std::pair<int, QString>> levels;
    if (study)
        for (unsigned int level = 0; level <= 7; ++level) {
            const QString label = study->levelLabels.value(level);
            if (!label.isEmpty())
                levels.append({ int(level), label });
        }
    // Each plate uses at most nine ids from ten times its number, so neighbours do not overlap:
    // plate 7 ends at 78 and plate 8 begins at 80.
    const int base = int(10 * p);
    key(1, base, "VXstatus", "VXSTATUS", "Vessaro Record Status", "choice", "SimpleChoice", 1, QStringLiteral("0~6"),
        false,
        codeList({ { 0, "lost" }, { 1, "final" }, { 2, "incomplete" }, { 3, "pending" }, { 4, "secondary" },
            { 5, "secondary" }, { 6, "secondary" } }));
    key(2, base + 1, "VXvalid", "VXVALID", "Vessaro Validation Level", "int", "SimpleNumber", 1, QStringLiteral("0~7"),
        false, levels);
    key(3, base + 2, "VXraster", "VXRASTER", "Vessaro Raster Name", "string", "SimpleString", 12, QString(), false, {});
    key(4, base + 3, "VXstudy", "VXSTUDY", "Vessaro Study Number", "int", "SimpleNumber", 3,
        QString::number(study ? study->number : 0), false, {});
    key(5, base + 4, "VXplate", "VXPLATE", "Vessaro Plate Number", "int", "SimpleNumber", 3, pn, false, {});
    if (sequenceCoded)
        key(6, base + 5, "VXseq", "VXSEQ", "Vessaro Sequence Number", "int", "SimpleNumber", 5, QString(), false, {});

    // The 0 selects plate mode. Positions come from the fields themselves, not from this loop.
    for (Field *field : fields)
        field->saveSchema(out, 0);

    // q is the position of the last own field, last the id of the last opening key. On plate 7
    // with 20 fields and no sequence key, q = 25 and last = 74, so the closing keys get positions
    // 26 to 28 and ids 75 to 77.
    const int q = f + 5 + (sequenceCoded ? 1 : 0);
    const int last = base + 4 + (sequenceCoded ? 1 : 0);
    key(q + 1, last + 1, "VXscreenstat", "VXSCREEN", "Vessaro Screen Status", "choice", "SimpleChoice", 1,
        QStringLiteral("1~3"), true,
        codeList({ { 0, "blank" }, { 1, "final" }, { 2, "incomplete" }, { 3, "pending" } }));
    key(q + 2, last + 2, "VXcreate", "VXCREATE", "Vessaro Create Stamp", "string", "SimpleString", 17, QString(), false,
        {});
    key(q + 3, last + 3, "VXmodify", "VXMODIFY", "Vessaro Modify Stamp", "string", "SimpleString", 17, QString(), false,
        {});
    return true;
}

// Ordinals start at 1, since 0 would switch Field::saveSchema to plate mode. A name without a
// style uses up no ordinal, whereas in Study::saveJSON it leaves a gap.
bool Study::saveStyleSchema(QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    const QStringList names = styleNames();
    line(out, "%S ", number);
    line(out, "%Q ", multipleQC ? 1 : 0);
    line(out, "%N ", names.size());
    out << '\n';
    int ordinal = 0;
    for (const QString &styleName : names)
        if (Field *style = getStyle(styleName))
            style->saveSchema(out, ++ordinal);
    return true;
}

// Writes the study header, its plates, then two fixed plates, 510 and 511. The version texts are
// set on the study after the id check, so a failed check writes no text and leaves both as they
// were.
bool Study::saveSchema(QTextStream &out, bool verify)
{
    out.setEncoding(QStringConverter::Utf8);
    if (verify) {
        QString text;
        if (!verifyUniqueIds(text)) {
            qCDebug(lcSetup, "%s", qUtf8Printable(text));
            return false;
        }
    }
    if (setupEmpty)
        createVersion = programVersionText();
    if (createVersion.isEmpty())
        createVersion = QStringLiteral("PRE.4.2");
    modifyVersion = programVersionText();

    line(out, "%S ", number);
    line(out, "%U ", createVersion);
    line(out, "%u ", modifyVersion);
    // Both numbers must be set, while the JSON goes by the partner's number alone. Study 5 with
    // productionStudy 205 and developmentStudy 0 has the pair in the JSON but not here.
    if (productionStudy != 0 && developmentStudy != 0) {
        line(out, "%a ", productionStudy);
        line(out, "%b ", developmentStudy);
    }
    line(out, "%Q ", multipleQC ? 1 : 0);
    line(out, "%N ", plates.size());
    line(out, "%B ", startYear);
    // Mode 2 adds the non-blank flag and the level, as in "%Y 2 1 3"; other modes stand alone.
    if (autoReason == 2)
        line(out, "%Y ", QStringLiteral("2 %1 %2").arg(reasonIfNonBlank ? 1 : 0).arg(reasonLevel));
    else
        line(out, "%Y ", autoReason);
    line(out, "%Z ", descriptionLen40 ? 40 : 25);
    line(out, "%M ", pidCount);
    line(out, "%m ", addPidEnabled ? 1 : 0);
    line(out, "%e ", viewModeEc ? 1 : 0);
    out << '\n';

    for (Plate *plate : std::as_const(plates))
        plate->saveSchema(out);

    const QString studyNumber = QString::number(number);
    // One row of a fixed plate. Position, id, style and module are missing because writePlate
    // derives them from the row's index and type. A legal text of "$study" is replaced by the
    // study number.
    struct Fixed
    {
        const char *name;
        const char *shortName;
        const char *description;
        const char *type;
        const char *need;
        int width;
        const char *legal;
        QList<std::pair<int, QString>> codes;
    };
    // Row order matters: positions count from 1, ids from firstId, and the first six rows are
    // written as key fields of the system module, the rest under the module passed in.
    auto writePlate = [&](int plateNumber, const char *title, const char *module, const char *moduleDescription,
                          int firstId, const QList<Fixed> &fields) {
        line(out, "%P ", plateNumber);
        line(out, "%p ", QString::fromLatin1(title));
        line(out, "%n ", fields.size());
        line(out, "%t ", QStringLiteral("simple"));
        line(out, "%E ", 1);
        out << '\n';
        for (int i = 0; i < fields.size(); ++i) {
            const Fixed &f = fields.at(i);
            const bool keyPart = i < 6;
            QString legal = QString::fromLatin1(f.legal);
            if (legal == QLatin1String("$study"))
                legal = studyNumber;
            // Compares the characters, as equal literals need not share an address. A type other
            // than "choice" or "int" gets SimpleString.
            const bool choice = qstrcmp(f.type, "choice") == 0;
            writeSystemField(out,
                SystemField { i + 1, firstId + i, QString::fromLatin1(f.name), f.shortName, f.description, f.type,
                    choice                            ? "SimpleChoice"
                        : qstrcmp(f.type, "int") == 0 ? "SimpleNumber"
                                                      : "SimpleString",
                    keyPart ? "DOVOROZU" : module, keyPart ? "DOVOROZU" : moduleDescription, f.need, f.width, legal,
                    true, f.codes });
        }
    };

    // Puts code 0 ahead of the given codes. As writePlate sets firstApart, it comes out as "%c 0
    // blank".
    const auto blank = [](std::initializer_list<Code> rest) {
        QList<std::pair<int, QString>> list { { 0, QStringLiteral("blank") } };
        for (const Code &c : rest)
            list.append({ c.value, QString::fromLatin1(c.label) });
        return list;
    };
    // These twelve rows take ids 6000 to 6011 and the next plate starts at 6012, so a row added
    // here means moving that start as well.
    writePlate(510, "Data Change Reasons", "VXRSNPLTMOD", "Reasons Plate System Module", 6000,
        {
            { "VXstatus510", "VXSTATUS", "Reason Status", "choice", "required", 1, "1-3",
                blank({ { 1, "approved" }, { 2, "rejected" }, { 3, "pending" } }) },
            { "VXvalid510", "VXVALID", "Reason Validation Level", "int", "required", 1, "0~7", {} },
            { "VXraster510", "VXRASTER", "Reason Raster Name", "string", "required", 12, "", {} },
            { "VXstudy510", "VXSTUDY", "Reason Study Number", "int", "required", 3, "$study", {} },
            { "VXplate510", "VXPLATE", "Reason Plate Number", "int", "required", 5, "1~501", {} },
            { "VXseq510", "VXSEQ", "Reason Sequence Number", "int", "required", 5, "", {} },
            { "VXpid", "VXPID", "Reason Patient Number", "int", "required", 15, "", {} },
            { "VXreason_field", "VXRSNFLD", "Reason Field Number", "int", "required", 3, "", {} },
            { "VXreason_code", "VXRSNCDE", "Reason Code", "string", "optional", 500, "", {} },
            { "VXreason_text", "VXRSNTXT", "Reason Text", "string", "required", 500, "", {} },
            { "VXreason_create", "VXRSNCRT", "Reason Creator & Date", "string", "required", 34, "", {} },
            { "VXreason_modify", "VXRSNMDF", "Reason Modifier & Date", "string", "required", 34, "", {} },
        });
    // The 22 rows take ids 6012 to 6033. The status row uses codeList because its code 0 has a
    // label of its own, "pending"; it still goes on a "%c" line.
    writePlate(511, "Quality Control Notes", "VXQCPLTMOD", "QC Plate System Module", 6012,
        {
            { "VXstatus511", "VXSTATUS", "QC Status", "choice", "required", 1, "0~6",
                codeList({ { 0, "pending" }, { 1, "new" }, { 2, "in_report" }, { 3, "resolved_na" },
                    { 4, "resolved_irrelevant" }, { 5, "resolved_corrected" }, { 6, "in_sent_report" } }) },
            { "VXvalid511", "VXVALID", "QC Validation Level", "int", "required", 1, "0~7", {} },
            { "VXraster511", "VXRASTER", "QC Raster Name", "string", "required", 12, "", {} },
            { "VXstudy511", "VXSTUDY", "QC Study Number", "int", "required", 3, "$study", {} },
            { "VXplate511", "VXPLATE", "QC Plate Number", "int", "required", 5, "1~501", {} },
            { "VXseq511", "VXSEQ", "QC Sequence Number", "int", "required", 5, "", {} },
            { "VXpid", "VXPID", "QC Patient Number", "int", "required", 15, "", {} },
            { "VXqc_field", "VXQCFLD", "QC Field Number", "int", "required", 3, "", {} },
            { "VXqc_center", "VXQCCTR", "QC Center Number", "int", "optional", 5, "", {} },
            { "VXqc_report", "VXQCRPT", "QC Report Number", "int", "optional", 6, "", {} },
            { "VXqc_page", "VXQCPAGE", "QC Report Page Number", "int", "optional", 3, "", {} },
            { "VXqc_reply", "VXQCREPLY", "QC Reply", "string", "optional", 500, "", {} },
            { "VXqc_name", "VXQCNAME", "QC Field Description", "string", "optional", 150, "", {} },
            { "VXqc_value", "VXQCVAL", "QC Field Value", "string", "optional", 150, "", {} },
            { "VXqc_problem", "VXQCPROB", "QC Problem Code", "choice", "required", 2, "1~6,21~23",
                blank(
                    { { 1, "Missing" }, { 2, "Illegal" }, { 3, "Inconsistent" }, { 4, "Illegible" }, { 5, "Fax Noise" },
                        { 6, "Other" }, { 21, "Missing Page" }, { 22, "Overdue Visit" }, { 23, "EC Missing Page" } }) },
            { "VXqc_refax", "VXQCRFAX", "QC Refax Code", "choice", "required", 1, "1~2",
                blank({ { 1, "no" }, { 2, "yes" } }) },
            { "VXqc_query", "VXQCQRY", "QC Query", "string", "optional", 500, "", {} },
            { "VXqc_note", "VXQCNOTE", "QC Note", "string", "optional", 500, "", {} },
            { "VXqc_create", "VXQCCRT", "QC Creator & Date Stamp", "string", "required", 34, "", {} },
            { "VXqc_modify", "VXQCMDFY", "QC Modifier & Date Stamp", "string", "required", 34, "", {} },
            { "VXqc_resolve", "VXQCRSLV", "QC Resolver & Date Stamp", "string", "optional", 34, "", {} },
            { "VXqc_usage", "VXQCUSE", "QC Usage", "choice", "required", 1, "1~2",
                blank({ { 1, "send_to_center" }, { 2, "internal" } }) },
        });
    return true;
}

// Writes a line for each plate, also for those Plate::saveSchema passes over. The two flags read 1
// for yes and 2 for no: plate 7 without description, sequence coding or termPlate gives
// "007|NoName|2|2".
bool Study::saveFileMap(QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    for (const Plate *plate : std::as_const(plates)) {
        out << QString::asprintf("%03u", plate->number) << '|'
            << (plate->description.isEmpty() ? QStringLiteral("NoName") : plate->description) << '|'
            << (plate->sequenceCoded ? 1 : 2) << '|' << (plate->termPlate ? 1 : 2) << '\n';
    }
    return true;
}
