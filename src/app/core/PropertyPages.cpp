/*
 * Turns the setup of a plate and its fields into HTML pages. Both page builders fill a heading
 * table from a Header, collect table rows as text and let frame close the document. Setup texts
 * are escaped where they enter a row, because the row helpers insert what they get as markup. The
 * small name functions map setting codes to words, and both pages share needName and the type
 * names.
 */
#include "app/core/PropertyPages.h"

#include "app/core/ReportHtml.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"

#include <QCoreApplication>

using ReportHtml::esc;

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("DEdid", text);
}

QString yesNo(bool yes)
{
    return yes ? tr("Yes") : tr("No");
}

// Collects the two-column rows of the field page in call order. `add` inserts label and value as
// HTML, so a caller with a setup text must use addText or escape the value itself.
class Rows
{
public:
    void add(const QString &label, const QString &value)
    {
        text += QStringLiteral("<tr><td align=right><b>%1</b>&nbsp;&nbsp;</td><td>%2&nbsp;</td></tr>\n")
                    .arg(label, value);
    }
    // A setup text, escaped.
    void addText(const QString &label, const QString &value) { add(label, esc(value)); }
    QString text;
};

// The tests run in order and the first match wins; a field with none of these marks is "Standard".
// The names are not translated.
QString useName(const Field *f)
{
    if (f->isVisitDate())
        return QStringLiteral("Visit Date");
    if (f->isESigDate())
        return QStringLiteral("eSignature Date");
    if (f->isESigTime())
        return QStringLiteral("eSignature Time");
    if (f->isESigName())
        return QStringLiteral("eSignature Name");
    return QStringLiteral("Standard");
}

// A code other than 1 and 2 gives an empty cell, unlike imputeName and hiddenName, which answer
// "No".
QString mappingName(const Field *f)
{
    switch (int(f->getMapType())) {
    case 1:
        return tr("to upper case");
    case 2:
        return tr("to lower case");
    default:
        return QString();
    }
}

QString imputeName(const Field *f)
{
    switch (int(f->getRounding())) {
    case 1:
        return tr("Beginning");
    case 2:
        return tr("Middle");
    case 3:
        return tr("End");
    default:
        return tr("No");
    }
}

// Code 1 is the one that platePage leaves out for users without blinded access; code 2, masked,
// does not hide the row there.
QString hiddenName(const Field *f)
{
    switch (int(f->getHidden())) {
    case 1:
        return tr("Yes");
    case 2:
        return tr("Masked");
    default:
        return tr("No");
    }
}

// Writes one row per code, with the label in the first row only so that the codes read as one
// group.
void codeRows(Rows &rows, Field *f, const QString &firstLabel)
{
    const int boxes = int(f->rects.size());
    // Index 0 has a row besides the boxes: a field with three boxes gets four rows, 0 to 3.
    int count = boxes + 1;
    // A choice field with fewer than two boxes cannot be counted by them, so the number of its
    // coded values decides. A check field keeps the box count: one box gives two rows.
    if (f->getType() == Field::TYPE_CHOICE && boxes < 2) {
        const FieldCodings *codes = f->getCodings();
        count = int(codes->values.size());
    }
    for (int i = 0; i < count; ++i) {
        QString label = f->getLabel(i);
        if (label.isEmpty())
            label = tr("(none)");
        rows.add(i == 0 ? firstLabel : QString(), QString::number(f->getValue(i)) + QLatin1Char('\t') + esc(label));
    }
}

// `header` and `rows` go in as they are, so both must be finished, escaped HTML, and the rows must
// be complete table rows.
QString frame(const QString &header, const QString &rows)
{
    return ReportHtml::opening() + header + QStringLiteral("\n<table border=0>\n") + rows
        + QStringLiteral("</table><hr>\n</body></html>");
}
} // namespace

PropertyPages::Header PropertyPages::headerOf(const Study *study)
{
    Header h;
    // Without a study every header value stays empty; without a database connection only login and
    // host do.
    if (!study)
        return h;
    h.studyName = study->getName();
    h.date = study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Stamp);
    if (const DB *db = study->getDB()) {
        h.login = db->userName;
        h.host = db->host;
    }
    return h;
}

// Code 2 has no case of its own and falls to "String", as does a code outside 1 to 7.
QString PropertyPages::fieldTypeName(int type)
{
    switch (type) {
    case 1:
        return tr("Number");
    case 3:
        return tr("Date");
    case 4:
        return tr("VAS");
    case 5:
        return tr("Choice");
    case 6:
        return tr("Check");
    case 7:
        return tr("Time");
    default:
        return tr("String");
    }
}

QString PropertyPages::tableTypeName(int type)
{
    // The range check comes first because fieldTypeName would call an unknown code "String": 2
    // gives "String" here, but 0 and 8 give "Unknown".
    if (type >= 1 && type <= 7)
        return fieldTypeName(type);
    return QStringLiteral("Unknown");
}

QString PropertyPages::needName(const Field *field)
{
    // Essential is tested before required, so a field that answers yes to both shows as
    // "Essential".
    if (field->isEssential())
        return tr("Essential");
    if (field->isRequired())
        return tr("Required");
    return tr("Optional");
}

// Lists common settings first, then those that suit the field's type, then units, skip and edit
// check names. `plate` serves only the heading, and the position is shown counted from 1, so 0
// reads as field 1.
QString PropertyPages::fieldPage(const Header &h, Plate *plate, Field *f, int fieldPosition)
{
    // The markup is part of the translated text, so a translation must keep the tags and the
    // places %1 to %8. They are filled in one pass, so a "%2" in a description stays as written.
    const QString header = tr("<table border=0>\n"
                              "<tr><td>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                              "Properties for field %1:&nbsp;</td><td>%2</td></tr>\n"
                              "<tr><td align=right>Plate %3:&nbsp;</td><td>%4</td></tr>\n"
                              "<tr><td align=right>Study:&nbsp;</td><td>%5</td></tr>\n"
                              "<tr><td align=right>Date:&nbsp;</td><td>%6</td></tr>\n"
                              "<tr><td align=right>by:&nbsp;</td><td>%7@%8</td></tr>\n"
                              "</table><hr>")
                               .arg(QString::number(fieldPosition + 1), esc(f->getDecodedShortName()),
                                   QString::number(plate->getNumber()), esc(plate->description), esc(h.studyName),
                                   esc(h.date), esc(h.login), esc(h.host));

    Rows rows;
    const int type = int(f->getType());
    const int reasonLevel = f->getReasonLevel();
    rows.add(tr("Field Number"), QString::number(fieldPosition + 1));
    rows.addText(tr("Style"), f->getStyle());
    rows.add(tr("Type"), fieldTypeName(type));
    rows.addText(tr("Name"), f->getDecodedShortName());
    rows.addText(tr("Alias"), f->getDecodedName());
    rows.addText(tr("Description"), f->getDesc());
    rows.addText(tr("Prompt"), f->getPrompt());
    rows.addText(tr("Legal"), f->decodeLegalRange());
    rows.addText(tr("Help"), f->getDecodedHelp());
    // This cell mixes fixed words with a setup text, so it uses `add` and escapes only the
    // constant's value.
    rows.add(tr("Constant"),
        f->isConstant() ? tr("%1, Value: %2").arg(QStringLiteral("Yes"), esc(f->getConstantValue())) : tr("No"));
    rows.add(tr("Need"), needName(f));
    // A level below 1 leaves this cell and the next one blank, so the non-blank rule is shown only
    // where a reason level applies.
    rows.add(tr("Reason Level"), reasonLevel >= 1 ? QString::number(reasonLevel) : QString());
    rows.add(tr("Only if changing non-blank value"), reasonLevel >= 1 ? yesNo(f->getReasonNonBlankOnly()) : QString());
    rows.add(tr("Hidden"), hiddenName(f));

    switch (type) {
    case Field::TYPE_NUMBER:
        rows.add(tr("Length"), QString::number(f->getStoreLen()));
        rows.addText(tr("Format"), f->getFormat());
        break;
    case Field::TYPE_DATE: {
        const unsigned cutoff = f->getCutoffYear();
        rows.add(tr("Length"), QString::number(f->getStoreLen()));
        // The range covers one hundred years from the cutoff: 1950 shows as "1950-2049".
        rows.add(tr("Year"), QStringLiteral("%1-%2").arg(cutoff).arg(cutoff + 99));
        rows.addText(tr("Format"), f->getFormat());
        rows.add(tr("Use"), useName(f));
        rows.add(tr("Mapping"), mappingName(f));
        rows.add(tr("Impute"), imputeName(f));
        break;
    }
    case Field::TYPE_TIME:
        rows.addText(tr("Format"), f->getFormat());
        rows.add(tr("Use"), useName(f));
        break;
    case Field::TYPE_VAS:
        rows.add(tr("Precision"), QString::number(f->getPrecisionValue()));
        rows.add(tr("Left Value"), QString::number(f->getLeftValue()));
        rows.add(tr("Right Value"), QString::number(f->getRightValue()));
        break;
    case Field::TYPE_CHOICE:
        // Labels are inserted as HTML, so the ampersand has to be written as an entity here and in
        // the check field's label.
        codeRows(rows, f, tr("Code &amp; Label"));
        break;
    case Field::TYPE_CHECK:
        codeRows(rows, f, tr("Codes &amp; Labels"));
        break;
    // String fields land here, and so does a type code without a case above.
    default:
        rows.add(tr("Display Length"), QString::number(f->getDisplayLen()));
        rows.add(tr("Store Length"), QString::number(f->getStoreLen()));
        rows.addText(tr("Format"), f->getFormat());
        rows.add(tr("Use"), useName(f));
        rows.add(tr("Mapping"), mappingName(f));
        break;
    }

    rows.addText(tr("Units"), f->getUnits());
    // A skip of 3 on condition 2 reads "3 fields if value = 2"; without a skip the cell stays
    // blank.
    rows.add(tr("Skip"),
        f->isSkipDefined() ? QString::number(f->getSkipTo()) + tr(" fields if value = ") + esc(f->getSkipCond())
                           : QString());
    rows.addText(tr("Plate Enter EC"), f->getPageBeginProc());
    rows.addText(tr("Field Enter EC"), f->getPreProc());
    rows.addText(tr("Field Exit EC"), f->getPostProc());
    rows.addText(tr("Plate Exit EC"), f->getPageEndProc());
    rows.addText(tr("Comment"), f->getComment());
    return frame(header, rows.text);
}

QString PropertyPages::platePage(const Header &h, Plate *plate, bool blindedAccess)
{
    const QString header = tr("<table border=0>\n"
                              "<tr><td>Properties for plate %1:&nbsp;</td><td>%2</td></tr>\n"
                              "<tr><td align=right>Study:&nbsp;</td><td>%3</td></tr>\n"
                              "<tr><td align=right>Date:&nbsp;</td><td>%4</td></tr>\n"
                              "<tr><td align=right>by:&nbsp;</td><td>%5@%6</td></tr>\n"
                              "</table><hr>")
                               .arg(QString::number(plate->getNumber()), esc(plate->description), esc(h.studyName),
                                   esc(h.date), esc(h.login), esc(h.host));

    // Fills the row's attribute and eight cells in one pass; a cell missing from the list comes
    // out empty. Cells are taken as HTML, which lets the heading row pass bold tags and obliges
    // the field rows to escape their texts.
    const auto row = [](const QString &attribute, const QStringList &cells) {
        QString text = QStringLiteral("<tr %1><td>%2&nbsp;</td>\n<td>%3&nbsp;&nbsp;</td>\n<td>%4&nbsp;&nbsp;</td>\n"
                                      "<td>%5&nbsp;&nbsp;</td>\n<td>%6&nbsp;&nbsp;</td>\n<td>%7&nbsp;&nbsp;</td>\n"
                                      "<td>%8&nbsp;&nbsp;</td>\n<td>%9&nbsp;</td></tr>\n");
        return text.arg(attribute, cells.value(0), cells.value(1), cells.value(2), cells.value(3), cells.value(4),
            cells.value(5), cells.value(6), cells.value(7));
    };

    QString rows = row(QString(),
        { tr("<b>No.</b>"), tr("<b>Name</b>"), tr("<b>Description</b>"), tr("<b>Style</b>"), tr("<b>Need</b>"),
            tr("<b>Type</b>"), tr("<b>Format</b>"), tr("<b>Legal</b>") });
    const QList<Field *> fields = plate->getFieldList(false);
    for (int i = 0; i < fields.size(); ++i) {
        Field *f = fields.at(i);
        // Only code 1 is left out; a masked field, code 2, is listed for everyone.
        if (int(f->getHidden()) == 1 && !blindedAccess)
            continue;
        // The shade follows the position in the plate's list, not the rows
        // written, so a left-out field can leave two neighbours alike.
        rows += row(i % 2 == 0 ? ReportHtml::evenRowShade() : QString(),
            { QString::number(f->getNumber(true) + 1), esc(f->getDecodedShortName()), esc(f->getDesc()),
                esc(f->getStyle()), needName(f), tableTypeName(int(f->getType())), esc(f->getFormat()),
                esc(f->decodeLegalRange()) });
    }
    return frame(header, rows);
}
