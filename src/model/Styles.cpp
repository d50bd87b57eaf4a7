// The study's field styles: the style table, the default styles every study
// has, style numbering, and the replacement names for blank or repeated
// style, module and field names.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <algorithm>

#include <QChar>
#include <QDebug>

namespace {

// Base cut to the kept length and "_", or "Recovered_" for an empty base;
// then the first counter whose name no existing name takes.
QString generateName(const QString &base, int keep, const QStringList &existing)
{
    // The cut applies to the base alone, and the counter comes on top: "VeryLongStyleName" with
    // keep 11 gives "VeryLongSty_1".
    const QString prefix = base.isEmpty() ? QStringLiteral("Recovered_") : base.left(keep) + QLatin1Char('_');
    QString candidate = prefix + QLatin1Char('1');
    int counter = 2;
    // The names are walked once, so those with the prefix that were passed under another candidate
    // are remembered here and checked when the candidate moves on.
    QStringList earlier;
    for (const QString &existingName : existing) {
        if (existingName == candidate) {
            // With "Visit_3" and then "Visit_1" taken, "Visit_3" is remembered, "Visit_1" meets
            // the candidate, counter 3 is found among the remembered names, and the result is
            // "Visit_4". Counters only rise, so a passed number is not tried again, and the
            // numbers given need not be consecutive.
            do {
                ++counter;
                candidate = prefix + QString::number(counter);
            } while (earlier.removeAll(candidate) > 0);
            ++counter;
        } else if (existingName.startsWith(prefix)) {
            earlier.append(existingName);
        }
    }
    return candidate;
}

} // namespace

// Gives null for an unknown name; addDefaultStyles() and addESignatureModule() rely on this to
// find out what is absent.
Field *Study::getStyle(const QString &styleName) const
{
    return styles.value(styleName, nullptr);
}

void Study::addStyle(QString styleName, Field *style)
{
    styles.insert(styleName, style);
}

// Takes out the table entry only. The Field is not deleted here, and the return value is 0 if the
// name was not found.
int Study::removeStyle(QString styleName)
{
    return int(styles.remove(styleName));
}

// Changes the table key and the name inside the Field together, so that the two stay equal. An
// unknown old name changes nothing.
void Study::renameStyle(QString oldName, QString newName)
{
    const auto it = styles.find(oldName);
    if (it == styles.end())
        return;
    // The pointer is read first because erase() makes the iterator invalid.
    Field *style = it.value();
    styles.erase(it);
    style->setStyle(newName);
    styles.insert(newName, style);
}

// The style table is a hash, whose order changes from one process to the
// next; the names come sorted so that style numbering and written setups are
// the same in every run.
QStringList Study::styleNames() const
{
    QStringList names = styles.keys();
    std::sort(names.begin(), names.end());
    return names;
}

// These styles sit in a table of their own, which styleNames() does not list.
Field *Study::getMappedNumberStyle(const QString &styleName) const
{
    return mappedNumberStyles.value(styleName, nullptr);
}

void Study::addMappedNumberStyle(QString styleName, Field *numberStyle)
{
    mappedNumberStyles.insert(styleName, numberStyle);
}

// Creates only the default styles that are absent; one the study already has keeps its own
// settings. It has to run before addESignatureModule(), which looks up three of these styles.
void Study::addDefaultStyles()
{
    struct DefaultStyle
    {
        const char *name;
        Field::Field_Type type;
    };
    static const DefaultStyle defaults[8] = {
        { "SimpleCheck", Field::TYPE_CHECK },
        { "SimpleChoice", Field::TYPE_CHOICE },
        { "SimpleDate", Field::TYPE_DATE },
        { "SimpleDateYYYY", Field::TYPE_DATE },
        { "SimpleNumber", Field::TYPE_NUMBER },
        { "SimpleString", Field::TYPE_STRING },
        { "SimpleTime", Field::TYPE_TIME },
        { "SimpleVAS", Field::TYPE_VAS },
    };
    for (const DefaultStyle &d : defaults) {
        const QString styleName = QString::fromLatin1(d.name);
        if (getStyle(styleName))
            continue;
        Field *style = new Field(this, styleName, true);
        style->setType(d.type);
        style->setOverrideDefaults();
        if (styleName == QLatin1String("SimpleCheck")) {
            style->setValue(0, 0);
            style->setLabel(0, QStringLiteral("Unchecked"));
            style->setValue(1, 1);
            style->setLabel(1, QStringLiteral("Checked"));
        } else if (styleName == QLatin1String("SimpleDate")) {
            // The lengths match the format: "yy/mm/dd" has 8 characters, and "yyyy/mm/dd" below
            // has 10.
            style->setStoreLen(8);
            style->setDisplayLen(8);
            style->setFormat(QStringLiteral("yy/mm/dd"));
        } else if (styleName == QLatin1String("SimpleDateYYYY")) {
            style->setStoreLen(10);
            style->setDisplayLen(10);
            style->setFormat(QStringLiteral("yyyy/mm/dd"));
        } else if (styleName == QLatin1String("SimpleTime")) {
            style->setFormat(QStringLiteral("hh:mm:ss"));
        }
        // Reached only for a style just created, so a setup with all eight adds no messages.
        recoveryMessages.append(
            tr("Style: %1: This default style was not found in the study setup and has been recovered.")
                .arg(style->getStyle()));
    }
}

// Numbers the styles from 1 in name order, then marks the plates whose visit number is fixed by
// their format. A new style shifts the IDs after it: with A and C numbered 1 and 2, adding B makes
// C 3. The numbering therefore belongs after the last change to the style table.
void Study::applyFieldStyle()
{
    const QStringList names = styleNames();
    for (int i = 0; i < names.size(); ++i)
        if (Field *style = getStyle(names.at(i)))
            style->setID(unsigned(i + 1));

    for (Plate *plate : std::as_const(plates)) {
        if (plate->sequenceCoded)
            continue;
        // The visit number is read from field 5, and only a number field can fix it.
        Field *visit = plate->getField(5);
        if (!visit || visit->getType() != Field::TYPE_NUMBER)
            continue;
        const QString fmt = visit->getFormat();
        if (fmt.isEmpty())
            continue;
        // A format made of digits alone is itself the visit number: "12" fixes visit 12, while
        // "nnn" fixes none. The test also keeps out signs and spaces, which toInt() would accept,
        // as in "-3".
        bool digitsOnly = true;
        for (const QChar c : fmt) {
            const QChar::Category cat = c.category();
            if (cat != QChar::Number_DecimalDigit && cat != QChar::Number_Letter && cat != QChar::Number_Other) {
                digitsOnly = false;
                break;
            }
        }
        if (!digitsOnly)
            continue;
        // Still needed after the digit test, which lets through characters such as "²" and numbers
        // too large for an int.
        bool ok = false;
        const int fixed = fmt.toInt(&ok, 10);
        if (!ok)
            continue;
        // Plates skipped above keep the values they had, since nothing here resets them.
        plate->fixVisit = true;
        plate->fixVisitNumber = fixed;
    }
}

// Prints in the hash's own order, which can differ between runs, unlike styleNames().
void Study::dumpStyles() const
{
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        const Field *s = it.value();
        // The temporary byte array lives until the end of the whole statement, so the pointer
        // stays valid during the call.
        qDebug("style: %s", it.key().toLocal8Bit().constData());
        qDebug("  mapping=%d", int(s->getMapType()));
        qDebug("  format=%s", s->getFormat().toLocal8Bit().constData());
        qDebug("  cutoff=%d", int(s->getCutoffYear()));
        qDebug("  round=%d", int(s->getRounding()));
        qDebug("  legal=%s", s->getLegalString().toLocal8Bit().constData());
        qDebug("  blind=%s", s->getHidden() == 1 ? "true" : "false");
        qDebug("  essential=%s", s->isEssential() ? "true" : "false");
    }
}

// Adds the module with its name, date and time fields unless a module of that name exists. The
// three styles named in the table below must be defined before the call.
void Study::addESignatureModule()
{
    if (getModule(QStringLiteral("eSignature")))
        return;
    Module *module = new Module(this, true, true);
    module->setName(QStringLiteral("eSignature"));
    module->setDescription(QStringLiteral("Module for eSignature"));

    struct SigField
    {
        const char *style;
        const char *name;
        const char *description;
        UtilityType use;
    };
    static const SigField sigFields[3] = {
        { "SimpleString", "SigName", "eSignature Name", UTILITY_ESIG_NAME },
        { "SimpleDateYYYY", "SigDate", "eSignature Date", UTILITY_ESIG_DATE },
        { "SimpleTime", "SigTime", "eSignature Time", UTILITY_ESIG_TIME },
    };
    for (const SigField &s : sigFields) {
        Field *style = getStyle(QString::fromLatin1(s.style));
        if (!style) {
            qDebug("Error: %s style is not defined", s.style);
            return;
        }
        Field *f = new Field(module, true, true);
        f->setStylePtr(style, false);
        // Name, short name, description and utility are the field's own, so each stops being
        // inherited before its value is set.
        f->setInherited(Field::PROP_NAME, false);
        f->setInherited(Field::PROP_SHORT_NAME, false);
        f->setInherited(Field::PROP_DESC, false);
        f->setName(QString::fromLatin1(s.name));
        f->setShortName(QString::fromLatin1(s.name));
        f->setDesc(QString::fromLatin1(s.description));
        f->setInherited(Field::PROP_UTILITY, false);
        f->setLocked(Field::PROP_UTILITY, true);
        f->setUtility(s.use);
    }
}

// The name is not reserved: until it is added to the style table, another call with the same base
// can return it again.
QString Study::generateStyleName(const QString &base) const
{
    return generateName(base, 11, styles.keys());
}

QString Study::generateModuleName(const QString &base) const
{
    QStringList names;
    for (const Module *m : modules)
        names.append(m->name);
    return generateName(base, 11, names);
}

// Compares with the short names of this module alone, so fields in different modules may get the
// same one. Up to 76 characters of the base are kept, against 11 for styles and modules.
QString Module::generateFieldShortName(const QString &base) const
{
    QStringList names;
    for (const Field *f : moduleFields)
        names.append(f->getShortName());
    return generateName(base, 76, names);
}
