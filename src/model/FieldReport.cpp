// The field and style detail reports: HTML table rows, one per property.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "util/TextFunctions.h"

#include <functional>

namespace {

// A row is three cells: label, spacer and value. This piece closes the label cell and leaves the
// value cell open, so whatever is appended after it has to finish with rowEnd.
const QString cellGap = QStringLiteral("</td><td>&nbsp;</td><td>");
const QString gap4 = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
const QString rowEnd = QStringLiteral("</td></tr>");

// Leaves the row unfinished so that a caller can put several values in one cell; the caller must
// add rowEnd.
QString open(const QString &label)
{
    return QStringLiteral("<tr><td align=right><i>") + label + QStringLiteral(":</i>") + cellGap;
}

// The value goes in as markup, unchanged, which lets constant() pass gaps and italics. Plain text
// has to be converted first, as text() does.
QString row(const QString &label, const QString &value)
{
    return open(label) + value + rowEnd;
}

// Unlike row(), this converts its text argument itself, so callers pass the code's label raw.
QString codeRow(const QString &label, int value, const QString &codeLabel)
{
    return QStringLiteral("<tr><td align=right>") + label + QStringLiteral(":") + cellGap + QString::number(value)
        + QStringLiteral("&nbsp;&nbsp;") + toHtmlString(codeLabel) + rowEnd;
}

// An index outside the range gives an empty string. The count is the sole bound and must not
// exceed the table's length; with 8, indexes 0 to 7 are read.
QString label(const char *const *table, int index, int count)
{
    return index >= 0 && index < count ? QString::fromLatin1(table[index]) : QString();
}

} // namespace

namespace {

// What both reports share; `shows` decides whether a property's row is
// written.
struct Report
{
    Field *f;
    std::function<bool(Field::PropertyType)> shows;
    // When true, the value row says essential whatever the field's own flags are.
    bool keyEssential;
    // Each method appends here, so the order of calls is the order of rows in the report.
    QString out;

    int codeCount() { return int(f->getCodings()->values.size()); }

    // Required and hidden share one row when both are shown. Hidden gets a row of its own when it
    // is the only one shown, and with neither nothing is written.
    void valueAndHidden()
    {
        const bool req = shows(Field::PROP_REQUIRED);
        const bool hid = shows(Field::PROP_HIDDEN);
        const QString hidden = label(EDC_FIELDHIDDEN, f->getHidden(), 3);
        if (req) {
            // Essential wins over required, so a field with both flags is reported as essential.
            const int need = keyEssential || f->isEssential() ? Field::VALUE_ESSENTIAL
                : f->isRequired()                             ? Field::VALUE_REQUIRED
                                                              : Field::VALUE_OPTIONAL;
            out += open(QStringLiteral("Value is")) + label(EDC_FIELDREQUIRED, need, 3) + gap4;
            if (hid)
                out += gap4 + QStringLiteral("<i>Hidden:</i> ") + hidden;
            out += rowEnd;
        } else if (hid) {
            out += row(QStringLiteral("Hidden"), hidden);
        }
    }

    // Writes its row without consulting shows(), so the caller has to test PROP_REASON_LEVEL
    // first. The non-blank setting is left out when the level is below 1.
    void reason()
    {
        out += QStringLiteral("<tr><td align=right><i>Reason:</i>") + cellGap + QStringLiteral(" ");
        if (f->getReasonLevel() < 1)
            out += QStringLiteral("None");
        else
            out += QStringLiteral("Level ") + QString::number(f->getReasonLevel()) + gap4
                + QStringLiteral("<i>Only when changing a non-blank value:</i> ")
                + label(boolYesNo, f->getReasonNonBlankOnly() ? 1 : 0, 2);
        out += rowEnd;
    }

    // Visibility alone decides: a shown property with a blank value still gets a row.
    void text(Field::PropertyType p, const QString &name, const QString &value)
    {
        if (shows(p))
            out += row(name, toHtmlString(value));
    }

    void constant()
    {
        if (shows(Field::PROP_CONSTANT))
            out += row(QStringLiteral("Constant"),
                label(boolYesNo, f->isConstant() ? 1 : 0, 2) + gap4 + QStringLiteral("<i>Value:</i> ")
                    + toHtmlString(f->getConstantValue()));
    }

    void use()
    {
        if (shows(Field::PROP_UTILITY))
            out += row(QStringLiteral("Use"), label(Utility_Type_Str, f->getUtility(), 5));
    }

    // Lists every code under the same label; callers test PROP_CODINGS beforehand.
    void codes()
    {
        for (int i = 0; i < codeCount(); ++i)
            out += codeRow(QStringLiteral("Code"), f->getValue(i), f->getLabel(i));
    }

    // Writes length, format and mapping rows, with the year and impute rows added for dates. The
    // display argument asks for the display length too.
    void stringAndDate(Field::Field_Type type, bool display)
    {
        if (display)
            out += open(QStringLiteral("Display")) + QString::number(f->getDisplayLen());
        // The display row is still open at this point. If the store length is shown it joins that
        // row and closes it, as in "Display: 10 Store: 8"; otherwise the branch below closes it.
        // Without display, the store length gets a complete row of its own.
        if (shows(Field::PROP_STORE_LEN)) {
            const QString store = QString::number(f->getStoreLen());
            out += display ? gap4 + QStringLiteral("<i>Store:</i> ") + store + rowEnd
                           : row(QStringLiteral("Store"), store);
        } else if (display) {
            out += rowEnd;
        }
        text(Field::PROP_FORMAT, QStringLiteral("Format"), f->getFormat());
        if (type == Field::TYPE_DATE) {
            if (shows(Field::PROP_CUTOFF_YEAR))
                out += row(QStringLiteral("Year"), QString::number(f->getCutoffYear()));
            if (shows(Field::PROP_ROUNDING))
                out += row(QStringLiteral("Impute"), label(EDC_DATEROUNDING, f->getRounding(), 4));
        }
        // Numbers also pass through this method but get no mapping row, even if the property is
        // shown.
        if (type != Field::TYPE_NUMBER && shows(Field::PROP_MAP_TYPE))
            out += row(QStringLiteral("Mapping"), label(EDC_FIELDMAPPING, f->getMapType(), 3));
    }

    void vas()
    {
        if (shows(Field::PROP_LEFT_VALUE))
            out += QStringLiteral("<tr><td align=right><i>Left Value") + QStringLiteral("</i>") + cellGap
                + QString::number(f->getLeftValue()) + rowEnd;
        if (shows(Field::PROP_RIGHT_VALUE))
            out += QStringLiteral("<tr><td align=right><i>Right Value") + QStringLiteral("</i>") + cellGap
                + QString::number(f->getRightValue()) + rowEnd;
        if (shows(Field::PROP_PRECISION))
            out += row(QStringLiteral("Precision"), QString::number(f->getPrecisionValue()));
    }

    // Code 0 means nothing chosen and takes the first label; later codes are numbered from 1. A
    // limit of 3 with the box labels gives No Box, Box 1 and Box 2. The limit must not exceed the
    // number of codes.
    void choices(int limit, const QString &none, const QString &each)
    {
        for (int i = 0; i < limit; ++i)
            out += codeRow(i == 0 ? none : each + QString::number(i), f->getValue(i), f->getLabel(i));
    }

    void check()
    {
        out += codeRow(QStringLiteral("Check Off"), f->getValue(0), f->getLabel(0));
        out += codeRow(QStringLiteral("Check On"), f->getValue(1), f->getLabel(1));
    }

    // Both reports end with these rows. The skip property covers the count and the condition
    // together.
    void tail()
    {
        if (shows(Field::PROP_SKIP))
            out += row(QStringLiteral("Skip"),
                QString::number(f->getSkipTo()) + QStringLiteral("&nbsp;fields if value equals&nbsp;")
                    + toHtmlString(f->getSkipCond()));
        text(Field::PROP_PAGE_BEGIN_PROC, QStringLiteral("Plate Enter"), f->getPageBeginProc());
        text(Field::PROP_PRE_PROC, QStringLiteral("Field Enter"), f->getPreProc());
        text(Field::PROP_POST_PROC, QStringLiteral("Field Exit"), f->getPostProc());
        text(Field::PROP_PAGE_END_PROC, QStringLiteral("Plate Exit"), f->getPageEndProc());
        text(Field::PROP_COMMENT, QStringLiteral("Comment"), f->getComment());
    }
};

} // namespace

// Reports a field that has a style; one without gives an empty string and is handled by
// printStyleDetails(), so at most one of the two returns rows for a given field.
QString Field::printFieldDetails(bool all)
{
    if (!style)
        return QString();
    Report r { this,
        [this, all](PropertyType p) {
            // Unless everything is requested, a property locked in the style or in the source is
            // left out. If the style locks units and the source does not, the units row is still
            // omitted.
            return all || !((style && style->isLocked(p)) || (sourceField && sourceField->isLocked(p)));
        },
        plate && (plate->sequenceCoded ? 1u : 0u) + number <= 2u, QString() };
    const Field_Type t = getType();

    r.out += QStringLiteral("<tr><td align=right><b>");
    // The number is printed one higher than stored, so 0 appears as 1, and only for a field with a
    // moduleRef and at least one box.
    if (moduleRef && !rects.isEmpty())
        r.out += QString::number(getNumber(true) + 1) + QStringLiteral("&nbsp;");
    r.out += QStringLiteral("</b>") + label(EDC_FIELDTYPES, t, 8) + cellGap;
    if (r.shows(PROP_SHORT_NAME))
        r.out += QStringLiteral("<b>") + toHtmlString(getDecodedShortName());
    if (r.shows(PROP_NAME))
        r.out += QStringLiteral("[") + toHtmlString(getDecodedName()) + QStringLiteral("]</b>");
    if (r.shows(PROP_DESC))
        r.out += gap4 + QStringLiteral("<i>") + toHtmlString(getDesc()) + QStringLiteral("</i>");
    r.out += rowEnd;

    if (moduleRef) {
        const Module *root = moduleRef->getRootModule();
        // A missing root module leaves the name blank, but the row and its instance number are
        // still written.
        r.out += row(QStringLiteral("Module"),
            (root ? root->name : QString()) + QStringLiteral(" [") + QString::number(moduleRef->getInstanceNumber())
                + QStringLiteral("]"));
    }
    r.out += row(QStringLiteral("Style"), toHtmlString(getStyle()));
    r.text(PROP_PROMPT, QStringLiteral("Prompt"), getPrompt());
    r.valueAndHidden();
    // A non-zero autoReason in the study suppresses this row even when all is true.
    if ((!study || study->autoReason == 0) && r.shows(PROP_REASON_LEVEL))
        r.reason();
    r.text(PROP_LEGAL, QStringLiteral("Legal"), getLegalString());
    r.text(PROP_HELP, QStringLiteral("Help"), getDecodedHelp());
    r.constant();
    r.text(PROP_UNITS, QStringLiteral("Units"), getUnits());
    r.use();

    switch (t) {
    case TYPE_NUMBER:
        // For numbers the codings test covers the length and format rows as well as the codes.
        if (r.shows(PROP_CODINGS)) {
            r.codes();
            r.stringAndDate(t, sourceField != nullptr);
        }
        break;
    case TYPE_STRING:
    case TYPE_DATE:
        // The display length is printed only for fields that have a source.
        r.stringAndDate(t, sourceField != nullptr);
        break;
    case TYPE_VAS:
        r.vas();
        break;
    case TYPE_CHOICE:
        if (r.shows(PROP_CODINGS)) {
            // With one box every code is listed as a choice. Otherwise each box takes one code,
            // plus code 0 for no box: 3 boxes and 6 codes list No Box and Box 1 to Box 3. The qMin
            // keeps the loop within the codes when there are fewer of them than that.
            const int boxes = int(rects.size());
            if (boxes == 1)
                r.choices(r.codeCount(), QStringLiteral("No Choice"), QStringLiteral("Choice "));
            else
                r.choices(qMin(r.codeCount(), boxes + 1), QStringLiteral("No Box"), QStringLiteral("Box "));
        }
        break;
    case TYPE_CHECK:
        if (r.shows(PROP_CODINGS))
            r.check();
        break;
    default:
        break;
    }
    r.tail();
    return r.out;
}

// Reports a field that has no style of its own, which is how a style itself is represented.
// Visibility follows its own lock bits, so unlocked properties are omitted, and there is no switch
// to show everything.
QString Field::printStyleDetails()
{
    if (style)
        return QString();
    Report r { this, [this](PropertyType p) { return isLocked(p); }, false, QString() };
    const Field_Type t = getType();

    r.out += QStringLiteral("<tr><td align=right>") + label(EDC_FIELDTYPES, t, 8) + cellGap + QStringLiteral("<b>")
        + toHtmlString(getStyle()) + QStringLiteral("</b>") + rowEnd;
    // Both names share one row, the full name in brackets after the short one; either may appear
    // alone.
    if (isLocked(PROP_SHORT_NAME) || isLocked(PROP_NAME)) {
        QString value;
        if (isLocked(PROP_SHORT_NAME))
            value += toHtmlString(getDecodedShortName());
        if (isLocked(PROP_NAME))
            value += QStringLiteral("[") + toHtmlString(getDecodedName()) + QStringLiteral("]");
        r.out += row(QStringLiteral("Name"), value);
    }
    r.text(PROP_DESC, QStringLiteral("Description"), getDesc());
    r.text(PROP_PROMPT, QStringLiteral("Prompt"), getPrompt());
    r.valueAndHidden();
    if (isLocked(PROP_REASON_LEVEL))
        r.reason();
    r.text(PROP_LEGAL, QStringLiteral("Legal"), getLegalString());
    r.text(PROP_HELP, QStringLiteral("Help"), getDecodedHelp());
    r.use();
    r.constant();
    r.text(PROP_UNITS, QStringLiteral("Units"), getUnits());

    switch (t) {
    case TYPE_NUMBER:
        if (isLocked(PROP_CODINGS)) {
            r.codes();
            r.stringAndDate(t, false);
        }
        break;
    case TYPE_STRING:
    case TYPE_DATE:
        // Passing false leaves the display length out of a style's report.
        r.stringAndDate(t, false);
        break;
    case TYPE_VAS:
        r.vas();
        break;
    case TYPE_CHOICE:
        // Box counts play no part here, so all codes are listed under the choice labels.
        if (isLocked(PROP_CODINGS))
            r.choices(r.codeCount(), QStringLiteral("No Choice"), QStringLiteral("Choice "));
        break;
    case TYPE_CHECK:
        if (isLocked(PROP_CODINGS) && r.codeCount() >= 1)
            r.check();
        break;
    default:
        break;
    }
    r.tail();
    return r.out;
}
