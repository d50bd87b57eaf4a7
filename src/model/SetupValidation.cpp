// Checks of a loaded setup: the whole-setup pass, the key fields of a plate,
// one placed field against the rules of its type, one style, and the unique
// field ids the setup writers need.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "util/DateFunctions.h"
#include "util/LegalValues.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

namespace {

constexpr unsigned long long kMaxPatientId = 281474976710655ull;

// A patient-id legal range: readable as 64-bit ranges, every end at most
// 2^48 - 1.
bool rangeListIsPatientIds(const QString &text)
{
    // One unreadable part or one end above the limit rejects the whole text. Callers use this
    // where a value may need more than 32 bits, which the numeric range check with its 2147483647
    // bound does not cover.
    Q_UINT64RangeList list;
    unsigned int pos = 0;
    if (!list.updateList(text, pos))
        return false;
    for (const Q_UINT64Range *r : std::as_const(list.ranges))
        if (r->low > kMaxPatientId || r->high > kMaxPatientId)
            return false;
    return true;
}

// Turns "DD/mm/YYYY" into "dd/MM/yyyy". QDate::toString knows the day and year letters in lower
// case and the month in upper case, so a format typed in another case would otherwise come out as
// plain letters.
QString normaliseDateFormat(QString format)
{
    format.replace(QLatin1Char('D'), QLatin1Char('d'));
    format.replace(QLatin1Char('m'), QLatin1Char('M'));
    format.replace(QLatin1Char('Y'), QLatin1Char('y'));
    return format;
}

bool isValidRangeFormat(const QString &text, const QString &format, int startYear)
{
    VXdateTime dates;
    dates.setStartYear(startYear);
    return dates.isValidRangeFormat(text, format);
}

} // namespace

// ------------------------------------------------------------- key fields

bool Plate::isKeyFieldValid(Field *field, long low, long high, unsigned int maxStore, QString rangeText, QString label,
    QString &message, bool *error)
{
    if (!field)
        return true;
    auto fail = [&](const QString &text) {
        if (error)
            *error = true;
        message = text;
        return false;
    };
    const Field::Field_Type t = field->getType();
    const QString fmt = field->getFormat();
    static const QRegularExpression notDigit(QStringLiteral("[^n0-9]"));
    // The limit matches the widest key value: 65535 has five digits, and the highest patient ID
    // has fifteen.
    if (t == Field::TYPE_NUMBER && field->getStoreLen() > maxStore)
        return fail(tr("%1 field has invalid store length (Max: %2).").arg(label).arg(maxStore));
    if (t == Field::TYPE_VAS && field->getPrecisionValue() > 0)
        return fail(tr("%1 field with precision greater than zero (Decimals not allowed).").arg(label));
    // Key values are whole and unsigned, so a sign letter or a decimal point in the format is
    // refused: "nnnnn" passes, "snnnn" and "nnn.n" do not.
    if (!fmt.isEmpty() && fmt.contains(notDigit))
        return fail(tr("%1 field with invalid format (Only positive integers allowed).").arg(label));
    const QString legalText = field->getLegalString();
    // No legal range means no limit to check. A text starting with "$" is accepted unread, since
    // it is not a literal range that could be compared here.
    if (legalText.isEmpty() || legalText.startsWith(QLatin1Char('$')))
        return true;
    // Number 6 marks the patient ID, whose values can go past 32 bits. This branch returns in both
    // cases, so low and high have no effect on it and Plate::isValid can pass 0 and -1 for the ID.
    if (field->getNumber(true) == 6) {
        if (rangeListIsPatientIds(legalText))
            return true;
        return fail(tr("%1 field has invalid legal range (Patient ID Range limits: %2).").arg(label, rangeText));
    }
    QString stripped = legalText;
    stripped.remove(QLatin1Char(' '));
    double lowest = 0, highest = 0;
    // The order matters: isValidNumRange fills lowest and highest, and the bounds are compared
    // afterwards. With limits 0 to 65535, a range ending at 65535 passes and one ending at 65536
    // is refused. The digit check gets the copy without blanks, the range check the text as
    // entered.
    const bool ok = isValidNum(stripped, qint32(low), qint32(high), int(maxStore))
        && isValidNumRange(legalText, lowest, highest) && static_cast<long long>(lowest) >= static_cast<long long>(low)
        && static_cast<long long>(highest) <= static_cast<long long>(high);
    if (!ok)
        return fail(tr("%1 field has invalid legal range (Range limits: %2).").arg(label, rangeText));
    return true;
}

// Checks that the plate has its key fields and that they can hold key values. The first problem
// ends the check, so message holds one finding at most. *critical tells whether that finding must
// refuse the setup; it is false again on success.
bool Plate::isValid(QString &message, bool *critical)
{
    message.clear();
    if (critical)
        *critical = false;
    auto fail = [&](const QString &text, bool isCritical) {
        message = text;
        if (critical)
            *critical = isCritical;
        return false;
    };
    const QList<Field *> &list = getFieldList(false);
    // A plate with no fields at all is reported but not critical, so an unfinished empty plate
    // does not refuse the setup. Once a first field exists, a missing ID is critical.
    if (list.isEmpty())
        return fail(
            sequenceCoded ? tr("ID field is not defined.") : tr("Sequence and ID fields are not defined."), false);
    if (list.size() == 1 && !sequenceCoded)
        return fail(tr("ID field is not defined."), true);
    // With sequenceCoded set, the list starts with the ID and there is one key to check. Otherwise
    // the sequence comes first and the ID second. The size checks above guarantee that both
    // indexes exist.
    const int keyCount = sequenceCoded ? 1 : 2;
    for (int i = 0; i < keyCount; ++i)
        if (!list.at(i))
            return fail(tr("Key field is not defined."), true);
    for (int i = 0; i < keyCount; ++i) {
        const Field::Field_Type t = list.at(i)->getType();
        if (t == Field::TYPE_UNKNOWN || t == Field::TYPE_STRING || t == Field::TYPE_DATE)
            return fail(tr("Key field with non-numeric type."), true);
    }
    QString text;
    bool error = false;
    const QString idRange = QStringLiteral("0~281474976710655");
    if (sequenceCoded) {
        if (!isKeyFieldValid(list.at(0), 0, -1, 15, idRange, QStringLiteral("ID"), text, &error))
            return fail(text, true);
        return true;
    }
    if (!isKeyFieldValid(list.at(0), 0, 65535, 5, QStringLiteral("0~65535"), QStringLiteral("Sequence"), text, &error))
        return fail(text, true);
    if (!isKeyFieldValid(list.at(1), 0, -1, 15, idRange, QStringLiteral("ID"), text, &error))
        return fail(text, true);
    return true;
}

// ------------------------------------------------------------------ styles

bool Field::isValidStyle(QStringList &messages, bool *critical)
{
    if (critical)
        *critical = false;
    bool ok = true;
    if (getShortName().contains(QLatin1String("$("))) {
        messages.append(tr("Meta-words cannot be used in the definition of Name!"));
        ok = false;
    }
    const Field_Type t = getType();
    if ((t == TYPE_CHECK || t == TYPE_CHOICE || t == TYPE_NUMBER) && !getCodings()->hasUniqueCoding()) {
        messages.append(tr("Duplicate codes defined."));
        ok = false;
    }
    return ok;
}

// ------------------------------------------------------------- one field

bool Field::isValid(QStringList &messages, bool *critical)
{
    if (critical)
        *critical = true;
    bool ok = true;
    auto warn = [&](const QString &text) {
        messages.append(text);
        ok = false;
        if (critical)
            *critical = false;
    };
    auto fail = [&](const QString &text) {
        messages.append(tr("CRITICAL Error: ") + text);
        if (critical)
            *critical = true;
        // Sets *critical again because an earlier warning may have cleared it. Warnings already
        // collected stay in front of this entry.
        return false;
    };

    // 1. Names.
    if (getName().isEmpty() || getShortName().isEmpty())
        return fail(tr("Field name and alias must be specified!"));

    const Field_Type t = getType();
    const unsigned int store = getStoreLen();
    const QString fmt = getFormat();
    const bool isPid = getNumber(true) == 6;

    // 2. Store and display.
    if (t == TYPE_NUMBER || t == TYPE_STRING || t == TYPE_DATE) {
        if (store == 0)
            return fail(tr("Store must be greater than zero."));
        // The display length is compared only for a field with a sourceField. Others are checked
        // for a store above zero alone.
        if (sourceField && store < getDisplayLen())
            warn(tr("Display must not exceed Store!"));
        if (sourceField && getDisplayLen() == 0)
            warn(tr("Display must be greater than zero."));
    }

    // 3. Dates.
    if (t == TYPE_DATE) {
        if (fmt.isEmpty())
            return fail(tr("Format must be specified for date fields!"));
        const QString legalText = getLegalString();
        if (!legalText.isEmpty()) {
            const int startYear = int(getCutoffYear());
            const QString range = legalText.trimmed();
            const QString dateFormat = fmt.trimmed();
            // The range is first tried as written. If it fails and names "today", it is tried
            // again with a later date, to tell a range that merely fails on the current day from
            // one that can't work at all. The first is a warning, the second is critical.
            if (!isValidRangeFormat(range, dateFormat, startYear)) {
                bool passesInWindow = false;
                if (legalText.contains(QLatin1String("today"))) {
                    const QDate today = localToday();
                    // Moves today into the last year of the hundred-year span that begins at the
                    // cutoff year. With cutoff 1950 and a today in 2030, 1950 + 99 - 2030 gives 19
                    // years, so the date lands in 2049. For 29 February, addYears falls back to
                    // the 28th when the target year has none.
                    const QDate windowEnd = today.addYears(startYear + 99 - today.year());
                    QString moved = range;
                    // The date goes in as a quoted literal, written in the field's own format,
                    // since the same format is used to read the range again.
                    moved.replace(QLatin1String("today"),
                        QLatin1Char('"') + windowEnd.toString(normaliseDateFormat(dateFormat)) + QLatin1Char('"'));
                    passesInWindow = isValidRangeFormat(moved, dateFormat, startYear);
                }
                if (!passesInWindow)
                    return fail(tr("Legal, Format and Year specifications are incompatible!"));
                warn(tr("Legal range ") + legalText + tr(" evaluates to be invalid."));
            }
        }
    }

    // 4. Times.
    if (t == TYPE_TIME && fmt != QLatin1String("hh:mm:ss") && fmt != QLatin1String("hh:mm"))
        warn(tr("A value for the Format property of Time fields/styles must be specified."));

    // 5. Choices and checks.
    if (t == TYPE_CHOICE || t == TYPE_CHECK) {
        FieldCodings *c = getCodings();
        const qsizetype boxes = rects.size();
        const qsizetype codes = c->values.size();
        // Without codes a stored value can be neither shown nor kept: the
        // editor would save the first code of an empty list.
        if (codes < 1)
            return fail(tr("At least one choice code must be specified."));
        // More than one box needs at least one code more than there are boxes: three boxes with
        // three codes draw the warning, three with four do not.
        if (boxes > 1 && codes <= boxes)
            warn(tr("Field boxes are not assigned valid codes"));
        if (t == TYPE_CHOICE && boxes == 1 && c->hasBlanks(true))
            warn(tr("Drop-down choice fields cannot have blank labels."));
        // Two equal codes make a stored value ambiguous, so this is critical here, while the same
        // finding on a style or a number field is a warning.
        if (!c->hasUniqueCoding())
            return fail(tr("Choices must be assigned a unique code."));
        if (t == TYPE_CHECK && boxes >= 2)
            warn(tr("Check fields should be assigned one box only."));
        // The codings count as locked when either the style or the source field locks them. Both
        // pointers may be null, so each is tested before use.
        const bool codingsLocked
            = (style && style->isLocked(PROP_CODINGS)) || (sourceField && sourceField->isLocked(PROP_CODINGS));
        if (!c->hasUniqueLabels(codingsLocked))
            warn(tr("Choices must be assigned unique labels."));
    }

    // 6. Numbers.
    if (t == TYPE_NUMBER) {
        const qsizetype dot = fmt.indexOf(QLatin1Char('.'));
        const bool isSigned = !fmt.isEmpty() && fmt.at(0).toLower() == QLatin1Char('s');
        const bool upperSigned = fmt.startsWith(QLatin1Char('S'));
        // The limit counts characters, not digits. A leading "S" takes one place, so "Snnnnnnnnnn"
        // has eleven characters but ten digits and is still within the limit. A lower-case "s", a
        // patient ID or a field without a sourceField keeps 10.
        const qsizetype limit = (store > 9 && sourceField && !isPid && upperSigned) ? 11 : 10;
        // The anchors make the whole format match. An optional sign, digits or "n" and one
        // optional point are allowed, and at least one digit or "n" has to end it: "snn.nn"
        // matches, "nn." and "nn-n" do not.
        static const QRegularExpression formatPattern(
            QRegularExpression::anchoredPattern(QStringLiteral("(s|S){0,1}\\d*(n*)(\\.)?(?:(\\d+|n+))\\d*(n*)")));
        FieldCodings *c = getCodings();
        if (!c->hasUniqueCoding())
            warn(tr("Duplicate codes defined."));
        if (!c->hasUniqueLabels(true))
            warn(tr("Duplicate coding label defined."));
        if (!fmt.isEmpty() && !formatPattern.match(fmt).hasMatch())
            warn(tr("Format contains invalid characters for numeric field."));
        // Sign and point count towards the store length, so "Snn.nn" needs a store of 6.
        if (!fmt.isEmpty() && unsigned(fmt.length()) != store)
            warn(tr("Store value does not match length of Format specification."));
        // The highest patient ID has fifteen digits itself. Fourteen digits stay below it whatever
        // they are, so the warning starts at 15.
        if (store > 9 && sourceField && isPid && store >= 15)
            warn(tr("Maximum allowable value is %1.").arg(QStringLiteral("281474976710655")));
        if (store > 9 && sourceField && !isPid) {
            // With a decimal point, its index equals the number of characters before it, so the
            // integer part is what gets measured. For "nnnnnnnnnn.nn" the index is 10, which
            // equals the limit. Without a point the whole store length is used.
            const bool tooLong = dot >= 0 ? dot > limit : qsizetype(store) > limit;
            const bool exact = dot >= 0 ? dot == limit : qsizetype(store) == limit;
            if (tooLong) {
                if (dot >= 0)
                    warn(tr("The integer part of the format must not exceed %1 digits.").arg(10));
                else
                    warn(tr("Invalid store length for numeric field (Max: %1).").arg(10));
            } else if (exact) {
                if (upperSigned)
                    warn(tr("Allowable range of possible values is %1-%2")
                             .arg(QStringLiteral("-2147483648"), QStringLiteral("2147483647")));
                else
                    warn(tr("Maximum allowable value is %1.").arg(QStringLiteral("2147483647")));
            }
        }

        const QString legalText = getLegalString().trimmed();
        if (!legalText.isEmpty() && !legalText.startsWith(QLatin1Char('$'))) {
            // Long unsigned numbers are read as 64-bit ranges, as for a patient ID. Inside a
            // module reference this holds for the ID alone: another field there with store 12 goes
            // to the ordinary numeric check. A signed format of eleven characters counts as long
            // only if the store is 11 or more.
            const bool pidReading = (store >= 11 || (fmt.length() > 10 && !isSigned)) && (!moduleRef || isPid);
            if (pidReading) {
                if (!rangeListIsPatientIds(legalText))
                    return fail(tr("Patient ID Legal range '%1' evaluates to be invalid.").arg(legalText));
            } else {
                double lowest = 0, highest = 0;
                // A failed range is sorted by cause, and the order decides the message: a format
                // that is too long comes first, then a ten-digit range reaching past 2147483647,
                // then anything else. The middle case gets a second reading as 64-bit ranges and
                // is reported only if that fails too.
                if (!isValidNumRange(legalText, lowest, highest)) {
                    const bool integerTooLong = dot >= 0 ? dot > limit : fmt.length() > limit;
                    if (integerTooLong)
                        warn(tr("Invalid legal range specified. Legal ranges exceeding ten (10) digits are only "
                                "supported for Patient ID fields."));
                    else if (highest > 2147483647.0 && (store == 10 || fmt.length() == 10)) {
                        if (!rangeListIsPatientIds(legalText))
                            warn(tr("Invalid Patient ID legal range specified. Please enter a valid legal range."));
                    } else {
                        warn(tr("Invalid legal range specified. Please enter a valid legal range."));
                    }
                }
                // A negative end is critical on the patient ID of a module reference because that
                // value is a key. On other fields it is a warning, and only if a format is given
                // that has no sign letter.
                if (lowest < 0 && moduleRef && isPid)
                    return fail(tr("Negative values must not be allowed in the key fields."));
                if (lowest < 0 && !fmt.isEmpty() && !isSigned)
                    warn(tr("The legal range and format are incompatible."));
            }
        }
    }

    // 7. Constant value.
    const QString value = getConstantValue();
    if (isConstant() && !value.isEmpty()) {
        const QString legalText = getLegalString();
        switch (t) {
        case TYPE_NUMBER: {
            if (!fmt.isEmpty() && !matchNumFormat(value, fmt))
                warn(tr("Constant value does not match the format specification."));
            // A point in either the format or the value selects the decimal reading. Whole numbers
            // are read as 64-bit integers, since a patient ID can exceed 32 bits.
            if (fmt.contains(QLatin1Char('.')) || value.contains(QLatin1Char('.'))) {
                bool isNumber = false;
                const double v = value.toDouble(&isNumber);
                if (!isNumber)
                    warn(tr("Constant value must be a valid number."));
                if (!legalText.isEmpty() && !isNumValid(legalText, v))
                    warn(tr("Constant value is not compatible with Legal specification!"));
            } else {
                bool isNumber = false;
                const long long v = value.toLongLong(&isNumber, 10);
                if (!isNumber)
                    warn(isPid ? tr("Constant value contains invalid Patient ID.")
                               : tr("Constant value must be a valid number."));
                // An unreadable value has become 0 by now, so "abc" is tested against the legal
                // range as 0 and can add a second warning.
                if (!legalText.isEmpty() && !isNumValid(legalText, v))
                    warn(tr("Constant value is not compatible with Legal specification!"));
            }
            break;
        }
        case TYPE_TIME:
            if (!legalText.isEmpty() && !isTimeValid(value, legalText, fmt))
                warn(tr("Constant value is not compatible with Legal and Format specifications!"));
            if (!QTime::fromString(value, fmt).isValid())
                warn(tr("Constant value is not compatible with Format or is an invalid time!"));
            break;
        case TYPE_VAS: {
            bool isNumber = false;
            // Precision 0 asks for a whole number. A value of "4.5" then draws the number warning,
            // yet is still compared with the scale ends as 4.5. Both ends are allowed values.
            if (getPrecisionValue() < 1) {
                value.toInt(&isNumber, 10);
                if (!isNumber)
                    warn(tr("Constant value must be a valid number."));
            } else {
                value.toDouble(&isNumber);
                if (!isNumber)
                    warn(tr("Constant value must be a valid decimal number."));
            }
            const double v = value.toDouble();
            if (v < getMinValue() || v > getMaxValue())
                warn(tr("Constant value must be within left and right values."));
            break;
        }
        case TYPE_CHOICE:
        case TYPE_CHECK: {
            bool isNumber = false;
            const int v = value.toInt(&isNumber, 10);
            if (!isNumber)
                warn(tr("Constant value must be a valid number."));
            if (!legalText.isEmpty() && !legalText.startsWith(QLatin1String("$(")) && !isNumValid(legalText, v))
                warn(tr("Constant value is not compatible with Legal specification!"));
            FieldCodings *c = getCodings();
            // An empty codings table skips the lookup. A value that is not a number is looked up
            // as 0.
            if (!c->values.isEmpty() && !c->contains(static_cast<unsigned short>(isNumber ? v : 0)))
                warn(tr("Constant value does not exist in codings table."));
            break;
        }
        case TYPE_DATE:
            if (!isDateValid(value, legalText, fmt.trimmed(), int(getCutoffYear()), int(getRounding())))
                warn(tr("Constant value is not compatible with Legal, Format and Year specifications!"));
            break;
        default:
            break;
        }
    }

    // 8. Scale ends.
    if (t == TYPE_VAS && getLeftValue() == getRightValue())
        warn(tr("Left and Right values for VAS field cannot be same!"));

    // 9. Use and type.
    const UtilityType use = getUtility();
    // Uses not named below accept any type. A mismatch is critical even though it comes after all
    // the warnings.
    bool useFits = true;
    if (use == UTILITY_VISIT_DATE || use == UTILITY_ESIG_DATE)
        useFits = t == TYPE_DATE;
    else if (use == UTILITY_ESIG_TIME)
        useFits = t == TYPE_TIME;
    else if (use == UTILITY_ESIG_NAME)
        useFits = t == TYPE_STRING || t == TYPE_CHOICE;
    if (!useFits)
        return fail(tr("Field Use is not compatible with field Type!"));
    return ok;
}

// ---------------------------------------------------------- whole setup

bool Study::isValidSetup(QString &messages, QStringList *refusals)
{
    const auto refuse = [refusals](const QString &text) {
        if (refusals)
            refusals->append(text);
    };
    bool anyCritical = false;
    bool flag = false;
    const QString eol = QStringLiteral("\n");

    // 1. Level labels.
    QStringList labels;
    // Unnamed levels are left out, otherwise two empty labels would count as duplicates.
    for (const QString &label : std::as_const(levelLabels))
        if (!label.isEmpty())
            labels.append(label);
    if (labels.removeDuplicates() > 0)
        messages += tr("Workflow labels for Vessaro validation levels must be unique.") + eol;

    // 2. Styles.
    QStringList found;
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        found.clear();
        if (!it.value()->isValidStyle(found, &flag))
            for (const QString &m : std::as_const(found))
                messages += tr("Style: %1: ").arg(it.key()) + m + eol;
    }

    // 3. Module fields.
    QSet<QString> seen;
    QHash<QString, QString> firstModule;
    for (const Module *m : std::as_const(modules)) {
        // With uniqueFieldNames set, the names seen carry over from one module to the next, and
        // firstModule remembers where each was first met. Without it the set is emptied for each
        // module, so two modules may share a field name.
        if (!uniqueFieldNames)
            seen.clear();
        for (const Field *f : m->moduleFields) {
            const QString shortName = f->getShortName();
            if (f->getName().isEmpty() || shortName.isEmpty()) {
                const QString text
                    = tr("Module: %1, Field: %2: CRITICAL Error: Field name and alias must be specified!")
                          .arg(m->name, shortName);
                messages += text + eol;
                refuse(text);
                anyCritical = true;
            }
            if (seen.contains(shortName)) {
                const QString text = uniqueFieldNames
                    ? tr("Module: %1, Field: %2: CRITICAL Error: non-unique field name. Field name also "
                         "exists in Module: %3")
                          .arg(m->name, shortName, firstModule.value(shortName))
                    : tr("Module: %1, Field: %2: CRITICAL Error: duplicate field name. Field name already "
                         "exists in the module")
                          .arg(m->name, shortName);
                messages += text + eol;
                refuse(text);
                anyCritical = true;
            } else {
                seen.insert(shortName);
                if (uniqueFieldNames)
                    firstModule.insert(shortName, m->name);
            }
        }
    }
    seen.clear();

    // 4. Plates in ascending number.
    sortPlatesByNumber();
    const QList<Plate *> list = getPlateListByValue(true);
    // The first plate in the list with an ID field supplies the reference values; later plates are
    // compared with it, not with each other. refPlate 0 means no reference has been taken yet.
    QString refFormat, refLegal;
    unsigned int refStore = 0;
    unsigned int refPlate = 0;
    for (Plate *plate : list) {
        const unsigned int pn = plate->number;

        QHash<QString, QSet<unsigned int>> instances;
        for (const ModuleRef *ref : std::as_const(plate->moduleRefs)) {
            const unsigned int instance = ref->getInstanceNumber();
            const QString moduleName = ref->getRootModule() ? ref->getRootModule()->name : QString();
            // Instance numbers are kept per module name, so two different modules may both be
            // instance 1 on a plate. References without a root module share the empty name.
            QSet<unsigned int> &numbers = instances[moduleName];
            if (numbers.contains(instance))
                messages += tr("Plate: %1, ModuleRef: %2[%3]: duplicate instance number. Multiple module instances "
                               "on a plate must be unique\n")
                                .arg(QString::number(pn), moduleName, QString::number(instance));
            else
                numbers.insert(instance);
        }

        QString plateMessage;
        // Each check overwrites flag, so it has to be read before the next one runs.
        if (!plate->isValid(plateMessage, &flag)) {
            messages += tr("Plate %1: ").arg(pn);
            if (flag) {
                messages += tr("CRITICAL Error: ");
                refuse(tr("Plate %1: ").arg(pn) + tr("CRITICAL Error: ") + plateMessage);
                anyCritical = true;
            }
            messages += plateMessage + eol;
        }

        const QList<Field *> fields = plate->getFieldList(true);
        if (!fields.isEmpty() && pn != 501) {
            // The ID is first on a sequence-coded plate and second on others. A plate with too few
            // fields gives null and is left out of the comparison, as is plate 501.
            Field *pid = plate->sequenceCoded ? fields.at(0) : (fields.size() > 1 ? fields.at(1) : nullptr);
            if (pid) {
                if (refPlate != 0) {
                    const unsigned int idx = pid->getNumber(true) + 1;
                    if (pid->getFormat() != refFormat)
                        messages += tr("Plate %1 Field %2: Format is different on plate %3\n")
                                        .arg(pn)
                                        .arg(idx)
                                        .arg(refPlate);
                    if (pid->getLegalString() != refLegal)
                        messages
                            += tr("Plate %1 Field %2: Legal is different on plate %3\n").arg(pn).arg(idx).arg(refPlate);
                    if (pid->getStoreLen() != refStore)
                        messages
                            += tr("Plate %1 Field %2: Store is different on plate %3\n").arg(pn).arg(idx).arg(refPlate);
                } else {
                    refFormat = pid->getFormat();
                    refLegal = pid->getLegalString();
                    refStore = pid->getStoreLen();
                    refPlate = pn;
                }
            }
        }

        // Each description is resolved once and compared with those of the
        // fields before it.
        QStringList earlier;
        earlier.reserve(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            Field *f = fields.at(i);
            // Field numbers count from 0 and messages from 1, so the patient ID, number 6, is
            // shown as field 7.
            const unsigned int idx = f->getNumber(true) + 1;
            found.clear();
            if (!f->isValid(found, &flag)) {
                for (const QString &m : std::as_const(found))
                    messages += tr("Plate %1 Field %2: ").arg(pn).arg(idx) + m + eol;
                // A critical finding is the last one of the field.
                if (flag) {
                    refuse(tr("Plate %1 Field %2 (%3): ").arg(pn).arg(idx).arg(f->getShortName())
                        + found.value(found.size() - 1));
                    anyCritical = true;
                }
            }
            const QString desc = f->getDesc();
            // Descriptions are compared within one plate, as the list starts anew for each. Two
            // empty ones count as equal, and the later field is the one reported.
            if (earlier.contains(desc))
                messages += tr("Plate %1 Field %2: Description does not uniquely identify this field on QC reports\n")
                                .arg(pn)
                                .arg(idx);
            earlier.append(desc);
        }
    }
    return !anyCritical;
}

// Stops at the first bad ID and puts a bracketed code for it in code, which stays untouched on
// success. The parts are the ID, the plate and the field counted from 1: ID 10005 met again on
// plate 3 at number 6 gives "[DUP_UNQ_ID_10005_3_7]".
bool Study::verifyUniqueIds(QString &code) const
{
    QSet<unsigned int> seen;
    for (Plate *plate : plates) {
        if (plate->isNew501Plate())
            continue;
        for (const Field *f : plate->getFieldList(false)) {
            const unsigned int fieldId = f->id;
            const QString where = QString::number(fieldId) + QLatin1Char('_') + QString::number(plate->number)
                + QLatin1Char('_') + QString::number(f->getNumber(true) + 1) + QLatin1Char(']');
            // The lowest accepted ID is 10001. This test comes before the duplicate test, so
            // several fields still at 0 are reported as invalid, not as duplicates.
            if (fieldId <= 10000) {
                code = QStringLiteral("[INV_UNQ_ID_") + where;
                return false;
            }
            if (seen.contains(fieldId)) {
                code = QStringLiteral("[DUP_UNQ_ID_") + where;
                return false;
            }
            seen.insert(fieldId);
        }
    }
    // The next ID to hand out has to be in the same range, even when the plates hold no fields.
    // With 10000 the code is "[INV_NE_UNQ_ID_10000]".
    if (nextFieldID <= 10000) {
        code = QStringLiteral("[INV_NE_UNQ_ID_") + QString::number(nextFieldID) + QLatin1Char(']');
        return false;
    }
    return true;
}
