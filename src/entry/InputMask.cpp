/*
 * Turns a field's definition into the settings of its editor without touching any widget.
 * planInputMask takes a copy of the format, rewrites it in steps and passes it by reference to the
 * one planner that fits the type, so the format stored in the plan is the rewritten one. Each
 * planner turns format characters into Qt mask characters and escapes most literals that Qt would
 * read as mask characters. Text fields get a prefix and template instead of a mask, and a plan
 * without an editor flag leaves nothing to install.
 */
#include "entry/InputMask.h"

#include <QCoreApplication>

namespace {

const QChar noBreakSpace(0x00A0);

QString mapped(const QString &text, int mapType)
{
    if (mapType == 1)
        return text.toUpper();
    if (mapType == 2)
        return text.toLower();
    return text;
}

// Qt applies a case switch to the characters after it, so the prefix has to lead the mask. It
// converts what the user types, while mapped() converts the literals of the format.
QString casePrefix(int mapType)
{
    if (mapType == 1)
        return QStringLiteral(">");
    if (mapType == 2)
        return QStringLiteral("<");
    return QString();
}

// A key field without a format gets one made of its length, so a store length of 3 gives "nnn" and
// the mask "999". Other fields without a format leave early with the validator and no mask.
void planNumber(const InputMaskSource &src, QString &F, InputMaskPlan &plan)
{
    int L = 0;
    if (F.isEmpty()) {
        L = src.storeLen ? src.storeLen : src.displayLen;
        if (L > 0 && src.keyField)
            F = QString(L, QLatin1Char('n'));
    } else {
        // A key takes no sign: "snn" becomes "nnn" here, before the sign test below could turn the
        // first character into "#".
        if (src.keyField) {
            F.replace(QLatin1Char('s'), QLatin1Char('n'));
            F.replace(QLatin1Char('S'), QLatin1Char('n'));
        }
        L = src.storeLen;
    }

    if (F.isEmpty()) {
        plan.validator = true;
        if (L > 0)
            plan.maxLength = L;
        return;
    }

    // R marks a format that mixes digit places with literals other than digits and points, and P
    // is its first digit place. Literals before P stay fixed, those after it become typed
    // characters. "nnn-nn" gives R true and P 0, hence the mask "999X99".
    QString M;
    bool R = false;
    int P = 0;
    int start = 0;
    // "#" accepts a digit or a sign and may stay empty, so "snn" becomes "#99".
    if (F.startsWith(QLatin1Char('s')) || F.startsWith(QLatin1Char('S'))) {
        M = QStringLiteral("#");
        start = 1;
    } else if (F.contains(QLatin1Char('n')) && F.count(QLatin1Char('n')) != F.size()) {
        for (QChar c : F) {
            if (!c.isNumber() && c != QLatin1Char('n') && c != QLatin1Char('.')) {
                R = true;
                P = int(F.indexOf(QLatin1Char('n')));
                break;
            }
        }
    }

    for (int j = start; j < F.size(); ++j) {
        const QChar c = F.at(j);
        const bool late = R && j > P;
        if (c == QLatin1Char('n')) {
            M += QLatin1Char('9');
        } else if (c == QLatin1Char('.')) {
            M += late ? QLatin1Char('X') : QLatin1Char('.');
        } else if (c.isNumber()) {
            if (late) {
                M += QLatin1Char('9');
            } else {
                // 9 and 0 are mask characters themselves and must be escaped to stay literal; the
                // digits 1 to 8 need no escape. "0nn" becomes "\099".
                if (c == QLatin1Char('9') || c == QLatin1Char('0'))
                    M += QLatin1Char('\\');
                M += c;
                plan.maskRestore = true;
            }
        } else if (late) {
            M += QLatin1Char('X');
        } else {
            if (isMaskMetaCharacter(c)) {
                M += QLatin1Char('\\');
                plan.maskRestore = true;
            }
            M += c;
        }
    }

    // Qt takes the character after the semicolon as the blank for unfilled places. As separators
    // are now typed like any character, the value is no longer a plain number and the type turns
    // to string; a time keeps its type.
    if (R) {
        M += QLatin1Char(';');
        M += noBreakSpace;
        plan.setHasMask = true;
        plan.maskBlank = QLatin1Char('n');
        if (plan.type != EDC_TYPE_TIME)
            plan.type = EDC_TYPE_STRING;
        plan.maskRestore = true;
    }

    // A visit number fixed by the plate gets no mask, only the tool tip that names the value.
    if (src.fixVisit)
        plan.toolTip = QCoreApplication::translate("FieldWidget", "Value must be %1").arg(src.fixVisitNumber);
    else
        plan.mask = M;
    plan.centre = true;
}

// A caret is a place to type in, any other character a literal. Format "AB^" with store length 5
// and upper case is padded to "AB^^^" and gives the mask ">\A\Bxxx" plus the blank suffix.
void planString(const InputMaskSource &src, QString &F, InputMaskPlan &plan)
{
    F = mapped(F, src.mapType);
    const QChar caret = QLatin1Char('^');
    // Only the literals before the first caret stay fixed. Later ones become places to type in, so
    // "A^-^" turns into "A^^^", and the caret is then handed on as the blank of the line editor.
    if (!F.isEmpty() && F.count(caret) != F.size() && F.contains(caret)) {
        const int first = int(F.indexOf(caret));
        for (int i = first + 1; i < F.size(); ++i) {
            if (F.at(i) != caret) {
                F[i] = caret;
                if (!plan.setHasMask) {
                    plan.setHasMask = true;
                    plan.maskBlank = caret;
                }
            }
        }
    }
    if (F.isEmpty()) {
        if (src.storeLen > 0)
            plan.maxLength = src.storeLen;
        return;
    }
    // A single caret at the end stands for the rest of the field. leftJustified does not cut, so a
    // format longer than the store length keeps its size.
    if (F.count(caret) == 1 && F.endsWith(caret) && F.size() != src.storeLen)
        F = F.leftJustified(src.storeLen, caret);
    QString M;
    for (QChar c : F) {
        if (c == caret) {
            M += QLatin1Char('x');
            plan.maskRestore = true;
            continue;
        }
        if (isMaskMetaCharacter(c)) {
            M += QLatin1Char('\\');
            plan.maskRestore = true;
        }
        M += c;
    }
    M = casePrefix(src.mapType) + M + QLatin1Char(';') + noBreakSpace;
    plan.mask = M;
    plan.centre = true;
}

// "dd-mmm-yyyy" becomes "99-NNN-9999": digits for day and year, letters or digits for a month
// name. Separators are copied as they are. An empty format leaves the field without a mask.
void planDate(const InputMaskSource &src, QString &F, InputMaskPlan &plan)
{
    if (src.new501Date)
        F = QStringLiteral("yymmdd");
    if (F.isEmpty())
        return;
    QString M;
    int i = 0;
    while (i < F.size()) {
        const QChar c = F.at(i);
        if (c == QLatin1Char('y') || c == QLatin1Char('Y') || c == QLatin1Char('d') || c == QLatin1Char('D')) {
            M += QLatin1Char('9');
            ++i;
        } else if (c == QLatin1Char('m') || c == QLatin1Char('M')) {
            // Three letters in a row are a month name, two its number.
            if (i + 2 < F.size() && F.at(i + 2) == c) {
                M += QStringLiteral("NNN");
                i += 3;
            } else {
                M += QStringLiteral("99");
                i += 2;
            }
        } else {
            M += c;
            ++i;
        }
    }
    plan.mask = casePrefix(src.mapType) + M;
    plan.centre = true;
}

} // namespace

// The space counts as a metacharacter here, so a space in a number or string format is escaped
// too.
bool isMaskMetaCharacter(QChar c)
{
    static const QString meta = QStringLiteral(" AaNnXx90Dd#HhBb><!");
    return meta.contains(c);
}

QString numberValidatorPattern()
{
    // A "|" must never enter a value, so the sign class holds the two signs
    // only.
    return QStringLiteral("[+-]?[0-9]*[.]?[0-9]*");
}

InputMaskPlan planInputMask(const InputMaskSource &src)
{
    InputMaskPlan plan;
    plan.type = src.type;
    QString F = src.format;

    // Time places become digit places so that planNumber can handle them: "hh:mm" turns into
    // "nn:nn" and then into the mask "99X99".
    if (src.type == EDC_TYPE_TIME) {
        F.replace(QStringLiteral("hh"), QStringLiteral("nn"), Qt::CaseInsensitive);
        F.replace(QStringLiteral("mm"), QStringLiteral("nn"), Qt::CaseInsensitive);
        F.replace(QStringLiteral("ss"), QStringLiteral("nn"), Qt::CaseInsensitive);
    }

    if (src.type == EDC_TYPE_TEXT) {
        if (!src.hasTextEditor || src.storeLen <= 0)
            return plan;
        plan.textEditor = true;
        plan.maxLength = src.storeLen;
        // The text before the first caret is the fixed start. "Note: ^" with store length 10 gives
        // the blank text "Note: " and the template "Note: ^^^^"; without a caret the whole format
        // is the start.
        if (!F.isEmpty() && !F.startsWith(QLatin1Char('^'))) {
            F = mapped(F, src.mapType);
            const int caret = int(F.indexOf(QLatin1Char('^')));
            plan.setBlankText = true;
            plan.blankText = caret < 0 ? F : F.left(caret);
            plan.textTemplate = F.leftJustified(src.storeLen, QLatin1Char('^'));
        }
        plan.format = F;
        return plan;
    }

    if (!src.hasLineEditor)
        return plan;
    switch (src.type) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_TIME:
    case EDC_TYPE_STRING:
    case EDC_TYPE_DATE:
        break;
    default:
        return plan;
    }
    plan.lineEditor = true;
    // This must come before the planners: "nnn-nnn" becomes "nnnnnn", so planNumber finds no
    // separator and keeps the field a number.
    if (src.recordPos == 6)
        F.remove(QLatin1Char('-'));
    if (src.type == EDC_TYPE_NUMBER || src.type == EDC_TYPE_TIME)
        planNumber(src, F, plan);
    else if (src.type == EDC_TYPE_STRING)
        planString(src, F, plan);
    else
        planDate(src, F, plan);
    plan.format = F;
    return plan;
}
