/*
 * Builds the table through which edit checks find a study's fields by name or by position. Each
 * field becomes a definition under its symbol and, where its position fits, an entry in
 * plate_fields_defn for its plate. Plates that share a field name share the symbol, and
 * resolveField in EcStudyData.cpp later picks the definition by plate and module. The positions
 * double as indexes into the "|"-separated record text, so the order of the rows here must match
 * the order of the record's fields. Reasons and queries are entered as plates 510 and 511.
 */
#include "editcheck/EcSchema.h"

#include "editcheck/EcCompile.h"
#include "editcheck/EcTree.h"
#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

enum { STD_FLAGS = DEFN_FIELD | DEFN_STANDARD | 0x20 }; // 162: a kept standard field
static_assert(STD_FLAGS == 162, "standard field flags");

const char *const kRecordModule = "DOVOROZU";
const char *const kReasonModule = "VXRSNPLTMOD";
const char *const kQueryModule = "VXQCPLTMOD";

// A null or empty QString gives an empty C string here, never a null pointer. Texts that may
// really be absent go through dupOrNull, and readers such as varInfo turn that null into an empty
// text.
char *dup(const QString &text)
{
    return ec_strdup(text.toUtf8().constData());
}

char *dupOrNull(const char *text)
{
    return text ? ec_strdup(text) : nullptr;
}

using Codes = std::vector<std::pair<int, QString>>;

// Leaves d->codes null for an empty list, which varInfo tests for. Slots that are not filled hold
// code 0 and a null label from calloc; a search from slot 0 upwards therefore meets a real code 0
// first. Pairs beyond DEFN_CODES are dropped.
void setCodes(defn_s *d, const Codes &codes)
{
    if (codes.empty())
        return;
    d->codes = static_cast<defn_codes_s *>(std::calloc(1, sizeof(defn_codes_s)));
    if (!d->codes)
        outmem();
    for (size_t k = 0; k < codes.size() && k < size_t(DEFN_CODES); ++k) {
        d->codes->code[k] = codes[k].first;
        d->codes->label[k] = dup(codes[k].second);
    }
}

struct StdField
{
    const char *symbol;
    int type;
    const char *desc;
    const char *name;
    const char *legal;
};

// Enters one standard field for one plate. The strings are copied, so the StdField row may be a
// local of the caller. blankCode is the stored code that ec_read_field takes as blank for choice
// and check fields; other store types do not look at it.
defn_s *addStandard(
    int plate, int position, const char *module, const StdField &f, int blankCode = 0, const Codes &codes = Codes())
{
    symbol_s *s = vxlookup(f.symbol, SYM_FIELD, 1);
    defn_s *d = add_defn(s, STD_FLAGS, 0);
    d->plate = plate;
    d->field = position;
    d->type = f.type;
    d->store_type = f.type;
    d->desc = dupOrNull(f.desc);
    d->longname = dupOrNull(f.name);
    d->legal = dupOrNull(f.legal);
    d->module = ec_strdup(module);
    d->instance = 1;
    d->code0 = blankCode;
    setCodes(d, codes);
    // The definition exists under its symbol even when the plate has no table or the position lies
    // outside it; in that case a look-up by position does not find it.
    if (plate_fields_defn[plate].defs && position < plate_fields_defn[plate].count)
        plate_fields_defn[plate].defs[position] = d;
    return d;
}

// INT when the format, after one optional leading "S", holds only digits,
// "." and "n" (an empty format too); STRING otherwise.
int typeFromFormat(const QString &format)
{
    // "S" and "Snn.n" pass as numbers, since the leading letter is skipped; "nn-nn" stops at the
    // hyphen and is a string.
    int i = (format.startsWith(QLatin1Char('S')) || format.startsWith(QLatin1Char('s'))) ? 1 : 0;
    for (; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('n'))
            return T_STRING;
    }
    return T_INT;
}

// Splits a field's type in two: type is what an expression sees, declType how ec_read_field
// decodes the stored text. A choice with format "n" gets T_INT and T_CHOICE: its blank code is
// still recognised on reading, and other codes then count as numbers. One with format "AA" gets
// T_STRING and T_CHOICE.
void types(const Field *f, int &type, int &declType)
{
    switch (f->getType()) {
    case Field::TYPE_STRING:
        type = declType = T_STRING;
        return;
    case Field::TYPE_DATE:
        type = declType = T_DATE;
        return;
    case Field::TYPE_TIME:
        type = declType = T_TIME;
        return;
    case Field::TYPE_CHOICE:
        type = typeFromFormat(f->getFormat());
        declType = T_CHOICE;
        return;
    case Field::TYPE_CHECK:
        type = typeFromFormat(f->getFormat());
        declType = T_CHECK;
        return;
    default: // number, VAS and unknown fields
        type = declType = typeFromFormat(f->getFormat());
        return;
    }
}

void addPlateField(Plate *plate, Field *f)
{
    const int position = int(f->getNumber(true));
    plate_fields_s &entry = plate_fields_defn[plate->getNumber()];
    // Field numbers run 1..n without gaps; one outside the table is left out.
    if (position < 0 || position >= entry.count)
        return;
    // Checks name a field by its short name; the full name stands in when there is none.
    QString name = f->getDecodedShortName();
    if (name.isEmpty())
        name = f->getDecodedName();
    symbol_s *s = vxlookup(name.toUtf8().constData(), SYM_FIELD, 1);
    int flags = DEFN_FIELD;
    if (f->isRequired())
        flags |= DEFN_REQUIRED;
    if (f->isEssential())
        flags |= DEFN_ESSENTIAL;
    defn_s *d = add_defn(s, flags, 0);
    d->plate = int(plate->getNumber());
    d->field = position;
    ModuleRef *ref = f->getModuleRef();
    // The module name comes from the root module, else from the reference itself, else it is
    // empty. It must equal the name a check writes before the field, because resolveField compares
    // the two texts exactly.
    const Module *root = ref ? ref->getRootModule() : nullptr;
    d->module = dup(root ? root->getName() : ref ? ref->getName() : QString());
    d->instance = ref ? int(ref->getInstanceNumber()) : 0;
    d->longname = dup(f->getDecodedName());
    d->format = dup(f->getFormat());
    d->desc = dup(f->getDesc());
    d->help = dup(f->getDecodedHelp());
    d->legal = dup(f->decodeLegalRange());
    d->prompt = dup(f->getPrompt());
    d->units = dup(f->getUnits());
    d->comment = dup(f->getComment());
    const int hidden = int(f->getHidden());
    d->visibility = ec_strdup(hidden == 1 ? "hidden" : hidden == 2 ? "masked" : "normal");
    types(f, d->type, d->store_type);
    if (f->getType() == Field::TYPE_DATE) {
        d->cutoff_year = int(f->getCutoffYear());
        const int rounding = int(f->getRounding());
        // A rounding outside 0 to 3 is stored as 0 before it reaches VXjulian.
        d->rounding = (rounding >= 0 && rounding <= 3) ? rounding : 0;
    }
    Codes codes;
    // Slots 0 to 20 are taken whether used or not, the same range varInfo searches. The cast keeps
    // the low 16 bits, so a value of -1 would be stored as 65535.
    for (int k = 0; k <= 20; ++k)
        codes.emplace_back(int(quint16(f->getValue(k))), f->getLabel(k));
    setCodes(d, codes);
    // Slot 0 is the field's blank code. The pointer is set at this point because the list above
    // holds 21 pairs, and setCodes returns early for an empty list alone.
    d->code0 = d->codes->code[0];
    entry.defs[position] = d;
}

const StdField kStatus = { "VXSTATUS", T_CHOICE, "Vessaro Record Status", "VXstatus", nullptr };
const StdField kValid = { "VXVALID", T_INT, "Vessaro Validation Level", "VXvalid", "1~7" };
const StdField kRaster = { "VXRASTER", T_STRING, "Vessaro Raster Name", "VXraster", nullptr };
const StdField kStudy = { "VXSTUDY", T_INT, "Vessaro Study Number", "VXstudy", nullptr };
const StdField kPlate = { "VXPLATE", T_INT, "Vessaro Plate Number", "VXplate", nullptr };
const StdField kSeq = { "VXSEQ", T_INT, "Vessaro Sequence Number", "VXseq", nullptr };
const StdField kScreen = { "VXSCREEN", T_CHOICE, "Vessaro Screen Status", "VXscreen", "1~3" };
const StdField kCreate = { "VXCREATE", T_STRING, "Vessaro Create Stamp", "VXcreate", nullptr };
const StdField kModify = { "VXMODIFY", T_STRING, "Vessaro Modify Stamp", "VXmodify", nullptr };

// Lays a plate out as five leading standard fields, a sequence field if the plate is sequence
// coded, the plate's own fields, then three closing standard fields. A plate without fields gets
// no entries at all.
void buildPlate(Study *study, Plate *plate)
{
    QList<Field *> fields = plate->getFieldList(false);
    if (fields.isEmpty())
        return;
    const int number = int(plate->getNumber());
    const int b = plate->sequenceCoded ? 1 : 0;
    const int n = int(fields.size());
    // The 8 counts the five leading and three closing fields. Ten fields without a coded sequence
    // give 18 slots: 0 to 4, then 5 to 14 for the plate's own, then 15 to 17. A coded sequence
    // takes slot 5, moves the rest up by one and makes 19.
    if (!set_plate_fields(number, n + 8 + b, plate->description.toUtf8().constData(), 2 - b))
        return;
    Codes status = { { 0, "lost" }, { 1, "clean" }, { 2, "dirty" }, { 3, "error" }, { 4, "CLEAN" }, { 5, "DIRTY" },
        { 6, "ERROR" } };
    Codes levels;
    for (int k = 0; k <= 7; ++k)
        levels.emplace_back(k, study->levelLabels.value(unsigned(k)));
    // Code 0 is a real status here ("lost"), so the blank code is 99, which is not in the list.
    // With 0 as blank code, ec_read_field would hand a lost status back as blank.
    addStandard(number, 0, kRecordModule, kStatus, 99, status);
    addStandard(number, 1, kRecordModule, kValid, 99, levels);
    addStandard(number, 2, kRecordModule, kRaster);
    addStandard(number, 3, kRecordModule, kStudy);
    addStandard(number, 4, kRecordModule, kPlate);
    if (b)
        addStandard(number, 5, kRecordModule, kSeq);
    // The closing fields follow the highest position seen rather than the last field in the list,
    // so the list need not be sorted.
    int last = -1;
    for (Field *f : fields) {
        addPlateField(plate, f);
        last = qMax(last, int(f->getNumber(true)));
    }
    const int p = last + 1;
    auto moduleAt = [number](int position) {
        if (position > 5 && number == 510)
            return kReasonModule;
        if (position > 5 && number == 511)
            return kQueryModule;
        return kRecordModule;
    };
    addStandard(number, p, moduleAt(p), kScreen, 0, { { 0, "blank" }, { 1, "clean" }, { 2, "dirty" }, { 3, "error" } });
    addStandard(number, p + 1, moduleAt(p + 1), kCreate);
    addStandard(number, p + 2, moduleAt(p + 2), kModify);
}

// Row i describes field i of a reason line, the same numbering N_REASONINFO uses to cut one out.
// Adding or moving a row would shift what checks read. The first six rows stay in the common
// record module and the rest belong to the reason module.
void buildReasons()
{
    const int P = 510;
    set_plate_fields(P, 12, "Data Change Reasons", 1);
    const StdField rows[12] = {
        { "VXSTATUS", T_CHOICE, "Reason Status", "VXstatus", "1~3" },
        { "VXVALID", T_INT, "Reason Validation Level", "VXvalid", "1~7" },
        { "VXRASTER", T_STRING, "Reason Raster Name", "VXraster", nullptr },
        { "VXSTUDY", T_INT, "Reason Study Number", "VXstudy", nullptr },
        { "VXPLATE", T_INT, "Reason Plate Number", "VXplate", "1~501" },
        { "VXSEQ", T_INT, "Reason Sequence Number", "VXseq", nullptr },
        { "VXPID", T_INT, "Reason Patient Number", "VXpid", nullptr },
        { "VXRSNFLD", T_INT, "Reason Field Number", "VXreason_field", nullptr },
        { "VXRSNCDE", T_STRING, "Reason Code", "VXreason_code", nullptr },
        { "VXRSNTXT", T_STRING, nullptr, "VXreason_text", nullptr },
        { "VXRSNCRT", T_STRING, "Reason Creator & Date", "VXreason_create", nullptr },
        { "VXRSNMDF", T_STRING, "Reason Modifier & Date", "VXreason_modify", nullptr },
    };
    for (int i = 0; i < 12; ++i) {
        Codes codes;
        if (i == 0)
            codes = { { 0, "blank" }, { 1, "approved" }, { 2, "rejected" }, { 3, "pending" } };
        addStandard(P, i, i > 5 ? kReasonModule : kRecordModule, rows[i], 0, codes);
    }
}

void buildQueries(const QcProbMap &problems)
{
    const int P = 511;
    set_plate_fields(P, 22, "Quality Control Notes", 1);
    // Kept in a local because the VXQCPROB row points into its bytes; it has to outlive the loop
    // in which addStandard copies them.
    const QByteArray problemRange = problems.getCodeRange(true).toUtf8();
    const StdField rows[22] = {
        { "VXSTATUS", T_CHOICE, "QC Status", "VXstatus", "0~6" },
        { "VXVALID", T_INT, "QC Validation Level", "VXvalid", "1~7" },
        { "VXRASTER", T_STRING, "QC Raster Name", "VXraster", nullptr },
        { "VXSTUDY", T_INT, "QC Study Number", "VXstudy", nullptr },
        { "VXPLATE", T_INT, "QC Plate Number", "VXplate", "1~501" },
        { "VXSEQ", T_INT, "QC Sequence Number", "VXseq", nullptr },
        { "VXPID", T_INT, "QC Patient Number", "VXpid", nullptr },
        { "VXQCFLD", T_INT, "QC Field Number", "VXqc_field", nullptr },
        { "VXQCCTR", T_INT, "QC Center Number", "VXqc_center", nullptr },
        { "VXQCRPT", T_INT, "QC Report Number", "VXqc_report", nullptr },
        { "VXQCPAGE", T_INT, "QC Report Page Number", "VXqc_page", nullptr },
        { "VXQCREPLY", T_STRING, "QC Reply Text", "VXqc_reply", nullptr },
        { "VXQCNAME", T_STRING, "QC Field Description", "VXqc_name", nullptr },
        { "VXQCVAL", T_STRING, "QC Field Value", "VXqc_value", nullptr },
        { "VXQCPROB", T_CHOICE, nullptr, "VXqc_problem", problemRange.constData() },
        { "VXQCRFAX", T_CHOICE, "QC Refax Code", "VXqc_refax", "1~2" },
        { "VXQCQRY", T_STRING, "QC Query", "VXqc_query", nullptr },
        { "VXQCNOTE", T_STRING, "QC Node", "VXqc_note", nullptr },
        { "VXQCCRT", T_STRING, "QC Creator & Date Stamp", "VXqc_create", nullptr },
        { "VXQCMDFY", T_STRING, "QC Modifier & Date Stamp", "VXqc_modify", nullptr },
        { "VXQCRSLV", T_STRING, "QC Resolver & Date Stamp", "VXqc_resolve", nullptr },
        { "VXQCUSE", T_CHOICE, "QC Usage", "VXqc_usage", "1~2" },
    };
    for (int i = 0; i < 22; ++i) {
        Codes codes;
        if (i == 0)
            codes = { { 0, "blank" }, { 1, "new" }, { 2, "in_report" }, { 3, "resolved_na" },
                { 4, "resolved_irrelevant" }, { 5, "resolved_corrected" }, { 6, "in_sent_report" } };
        else if (i == 14) {
            // The problem codes come from the study's map, after a blank entry for code 0. A list
            // longer than the code table loses the labels at its end, while the legal range in the
            // row still names the whole range.
            codes = { { 0, "blank" } };
            for (int code : problems.getCodeList(true))
                codes.emplace_back(code, problems.getLabel(code));
        } else if (i == 15)
            codes = { { 0, "blank" }, { 1, "no" }, { 2, "yes" } };
        else if (i == 21)
            codes = { { 0, "blank" }, { 1, "send_to_center" }, { 2, "internal" } };
        addStandard(P, i, i > 5 ? kQueryModule : kRecordModule, rows[i], 0, codes);
    }
}

} // namespace

int buildECschema(Study *study)
{
    // Has to precede the first vxlookup, since the names below go into the table it sets up.
    syminit();
    for (const char *name : { kRecordModule, kReasonModule, kQueryModule })
        vxlookup(name, SYM_MODULE, 1);
    // Without a study the reason and query fields are still defined, with an empty problem map, so
    // that checks on them can be compiled.
    if (!study) {
        buildReasons();
        buildQueries(QcProbMap());
        return 1;
    }
    for (const Module *m : std::as_const(study->modules))
        vxlookup(m->getName().toUtf8().constData(), SYM_MODULE, 1);
    for (Plate *plate : std::as_const(study->plates))
        buildPlate(study, plate);
    // These come after the study's plates, so plates 510 and 511 are laid out last by the fixed
    // rows, even if the study has plates with those numbers.
    buildReasons();
    buildQueries(study->qcProbMap);
    return 1;
}
