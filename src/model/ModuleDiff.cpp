// The module and field difference table: HTML rows of five cells (module,
// field, property, this value, the other value).

#include "model/Field.h"
#include "model/Module.h"

#include <algorithm>

namespace {

QString cell(const QString &text)
{
    return QStringLiteral("<td>") + text + QStringLiteral("</td>");
}

QString codeList(FieldCodings *codings)
{
    // Sorting the positions gives the text a fixed order. Positions 0 and 1 with values 0 and 1
    // and labels No and Yes give "[0=No] [1=Yes] ", trailing space included.
    QList<int> positions = codings->values.keys();
    std::sort(positions.begin(), positions.end());
    QString out;
    for (int position : positions)
        out += QStringLiteral("[") + QString::number(codings->values.value(position)) + QStringLiteral("=")
            + codings->labels.value(position) + QStringLiteral("] ");
    return out;
}

} // namespace

bool Module::isDifferent(Module *other, QString &html)
{
    if (!other) {
        html += QStringLiteral("<tr><td colspan=5>Module not exist!</td></tr>");
        return true;
    }
    // Holds the first two of the five cells, the field cell left empty because these rows concern
    // the module itself; each row below adds the other three.
    const QString begin = QStringLiteral("<tr><td>") + name + QStringLiteral("</td><td></td>");
    bool differs = false;
    if (name != other->name) {
        html += begin + cell(QStringLiteral("Name")) + cell(name) + cell(other->name) + QStringLiteral("</tr>");
        differs = true;
    }
    if (description != other->description) {
        html += begin + cell(QStringLiteral("Description")) + cell(description) + cell(other->description)
            + QStringLiteral("</tr>");
        differs = true;
    }
    // The field loop below uses one index for both lists, so it may only run when the sizes are
    // equal.
    if (moduleFields.size() != other->moduleFields.size()) {
        html += begin + cell(QStringLiteral("Number of fields")) + cell(QString::number(moduleFields.size()))
            + cell(QString::number(other->moduleFields.size())) + QStringLiteral("</tr>");
        return true;
    }
    // A changed name or description ends the comparison here: field differences are listed only
    // for modules that agree on both.
    if (differs)
        return true;
    // Fields are paired by position, not by name or ID, so the lists A, B and B, A compare A with
    // B and then B with A. The loop goes on after a difference so that the rows of all fields are
    // collected.
    for (qsizetype i = 0; i < moduleFields.size(); ++i)
        if (moduleFields.at(i)->isDifferent(other->moduleFields.at(i), html))
            differs = true;
    return differs;
}

bool Field::isDifferent(Field *other, QString &html)
{
    const Module *owner = getModule();
    // A field without a module still gets its first cell, only empty, which keeps the columns
    // aligned.
    const QString begin = QStringLiteral("<tr><td>") + (owner ? owner->name : QString()) + QStringLiteral("</td>");
    if (!other) {
        html += begin + tr("<td colspan=4>does not exist in other study</td></tr>");
        return true;
    }
    const QString fieldText = style ? getShortName() : getStyle();
    // Fields of different styles get this single row, and their other properties, codings and lock
    // bits are not compared.
    if (getStyle() != other->getStyle()) {
        html += begin + cell(fieldText) + cell(QStringLiteral("Style")) + cell(getPropValue(FP_STYLE))
            + cell(other->getPropValue(FP_STYLE)) + QStringLiteral("</tr>");
        return true;
    }
    bool differs = false;
    // Property 0 is left out and FP_COMMENT is included. The same number picks the property's
    // value and its title in Field_Property_Str, so enum and table must stay in step.
    for (int i = 1; i <= FP_COMMENT; ++i) {
        // The display property counts only when this field has a source field; the other field's
        // source is not looked at.
        if (i == FP_DISPLAY && !sourceField)
            continue;
        const QString mine = getPropValue(Field_Property(i));
        const QString theirs = other->getPropValue(Field_Property(i));
        if (mine != theirs) {
            html += begin + cell(fieldText) + cell(QString::fromLatin1(Field_Property_Str[i])) + cell(mine)
                + cell(theirs) + QStringLiteral("</tr>");
            differs = true;
        }
    }
    // Both fields must have a codings object here, since the pointers are used without a check.
    if (!getCodings()->isSame(*other->getCodings())) {
        html += begin + cell(fieldText) + QStringLiteral("<td>") + QStringLiteral("Coding")
            + QStringLiteral("</td><td>") + codeList(getCodings()) + QStringLiteral("</td><td>")
            + codeList(other->getCodings()) + QStringLiteral("</td></tr>");
        differs = true;
    }
    // A field with both a style and a different source field is judged by its inherited bits
    // alone, and a difference there is reported as lock state. Other fields have lock bits and
    // inheritance checked separately, which can add two rows.
    if (style && sourceField && style != sourceField) {
        if (inheritedBitmap != other->inheritedBitmap) {
            html += begin + cell(fieldText) + QStringLiteral("<td colspan=3>LOCK STATE DIFFERENT</td></tr>");
            differs = true;
        }
    } else {
        if (isLockedBitsDifferent(other)) {
            html += begin + cell(fieldText) + QStringLiteral("<td colspan=3>LOCK STATE DIFFERENT</td></tr>");
            differs = true;
        }
        if (inheritedBitmap != other->inheritedBitmap) {
            html += begin + cell(fieldText) + QStringLiteral("<td colspan=3>INHERITANCE STATE DIFFERENT</td></tr>");
            differs = true;
        }
    }
    return differs;
}
