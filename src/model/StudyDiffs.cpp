// The setup comparison report: one row of seven texts (plate, module, field,
// label, old value, new value, change) per difference between this setup
// and an older one.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "util/TextFunctions.h"

#include <functional>

// The position in this table is the number held in autoReason: 0 reads "per field", 1 "never" and
// 2 "always". getDiffsLog() passes the count as a plain 3 to entry(), so a text added here must be
// counted there too. The macro just marks the texts for translation; the report shows them
// untranslated.
const char *const EDC_ReasonRequired[3] = {
    QT_TRANSLATE_NOOP("Study", "per field"),
    QT_TRANSLATE_NOOP("Study", "never"),
    QT_TRANSLATE_NOOP("Study", "always"),
};

namespace {

// Tells compare() which kind of definition it is given. Style puts the style's name into the
// change text, Plate adds the display property, and Style and Module add the inheritance bits.
enum class Level { Style, Module, Plate };

QString trueFalse(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Gives "#rrggbb" from the three channels alone, so pure red reads "#ff0000" whatever its alpha.
// This fits the rgb() tests at the callers, which ignore alpha as well.
QString colour(const QColor &c)
{
    return QColor(c.red(), c.green(), c.blue()).name();
}

// Looks up a table text and gives an empty string for an index outside 0 to count - 1, so an
// unexpected number leaves an empty cell instead of reading past the table.
QString entry(const char *const *table, int index, int count)
{
    return index >= 0 && index < count ? QString::fromLatin1(table[index]) : QString();
}

// Shows one coding as its value, a blank and its label, such as "1 Yes". A position missing from
// values would read as 0, because value() falls back to a default; compare() therefore calls this
// only after contains() has found the position.
QString coding(const FieldCodings &codings, int position)
{
    bool found = false;
    return QString::number(codings.values.value(position)) + QLatin1Char(' ') + codings.getLabel(position, found);
}

} // namespace

// Lays out the seven columns of a row in their fixed order. A null plate, module or field leaves
// its column empty, as in the rows for study settings.
QStringList Study::buildLog(
    Plate *plate, Module *module, Field *field, QString label, QString oldValue, QString newValue, QString change)
{
    QString moduleText;
    if (module) {
        // A module with a root shows the root's name and its own instance number, for example
        // "Vitals[2]"; one without a root shows its own name.
        if (Module *root = module->getRootModule())
            moduleText
                = root->name + QLatin1Char('[') + QString::number(module->getInstanceNumber()) + QLatin1Char(']');
        else
            moduleText = module->name;
    }
    QString fieldText;
    // A field with no style object behind it shows its style name in place of a short name.
    if (field)
        fieldText = field->style ? field->getDecodedShortName() : field->getStyle();
    return { plate ? QString::number(plate->number) : QString(), moduleText, fieldText, label, oldValue, newValue,
        change };
}

// Appends the report to rows, with other as the older setup and this one as the newer; rows
// already in the list stay. Passes 2 to 4 walk this setup's items and then the older setup's, to
// find those that are gone. A null other is allowed and means a new study: its styles, modules and
// plates are then all reported as created.
void Study::getDiffsLog(Study *other, QList<QStringList> &rows)
{
    auto add
        = [&rows](Plate *p, Module *m, Field *f, const QString &label, const QString &oldValue, const QString &newValue,
              const QString &change) { rows.append(buildLog(p, m, f, label, oldValue, newValue, change)); };

    // Compares two definitions of one field; rows name rowPlate, rowModule
    // and rowField.
    auto compare = [&](Level level, Field *oldF, Field *newF, Plate *rowPlate, Module *rowModule, Field *rowField,
                       const QString &styleName) {
        const bool atStyle = level == Level::Style;
        // The change text: at the style level it names the style.
        auto change = [&](const QString &styled, const QString &plain) { return atStyle ? styled : plain; };
        // The two prefixes differ by a colon: codings use the first, the other properties and the
        // bit states use the second. For a style named YesNo the texts read "STYLE YesNo CODING
        // CHANGED" and "STYLE: YesNo LOCKED STATE CHANGED". At the other levels styleName is empty
        // and change() picks the plain text.
        const QString stylePrefix = QStringLiteral("STYLE ") + styleName + QLatin1Char(' ');
        const QString styleColon = QStringLiteral("STYLE: ") + styleName + QLatin1Char(' ');
        // The counter serves both as the enum value and as the index into the label table, so the
        // two must keep the same order. FP_COMMENT is the last property compared; one placed after
        // it in the enum would not be reported.
        for (int j = 0; j <= FP_COMMENT; ++j) {
            if (j == FP_DISPLAY && level != Level::Plate)
                continue;
            const QString label = QString::fromLatin1(Field_Property_Str[j]);
            // Codings get a row per position instead of one row for the whole property, which
            // shows the very code that differs.
            if (j == FP_CODING) {
                const FieldCodings &o = *oldF->getCodings();
                const FieldCodings &n = *newF->getCodings();
                if (n.isSame(o))
                    continue;
                // Positions run from 0 to 20 inclusive. Say the old field holds "1 No" at 1 and "2
                // Yes" at 2, and the new one "0 No" at 1 and "9 Unknown" at 3: position 1 is
                // CHANGED, 2 is DELETED, 3 is DEFINED, and the other 18 give no row.
                for (int pos = 0; pos <= 20; ++pos) {
                    const bool inOld = o.values.contains(pos);
                    const bool inNew = n.values.contains(pos);
                    QString what;
                    if (inOld && inNew) {
                        if (o.values.value(pos) != n.values.value(pos) || o.labels.value(pos) != n.labels.value(pos))
                            what = QStringLiteral("CODING CHANGED");
                    } else if (inNew) {
                        what = QStringLiteral("CODING DEFINED");
                    } else if (inOld) {
                        what = QStringLiteral("CODING DELETED");
                    }
                    // The text is still empty when the position is equal on both sides or absent
                    // from both. A side that lacks the position gets an empty cell, since coding()
                    // would show a value of 0 for it.
                    if (!what.isEmpty())
                        add(rowPlate, rowModule, rowField, label, inOld ? coding(o, pos) : QString(),
                            inNew ? coding(n, pos) : QString(), change(stylePrefix + what, what));
                }
                continue;
            }
            // The raw texts decide whether there is a row; toSimpleString() only shapes what the
            // row shows.
            const QString oldText = oldF->getPropValue(Field_Property(j));
            const QString newText = newF->getPropValue(Field_Property(j));
            if (oldText != newText) {
                const QString what = label + QStringLiteral(" CHANGED");
                add(rowPlate, rowModule, rowField, label, toSimpleString(oldText), toSimpleString(newText),
                    change(styleColon + what, what));
            }
        }
        // Rows for the bit states have no old and new value, because the test tells no more than
        // that the bits differ. Plates are left out of this test but not out of the lock test
        // below.
        if (level != Level::Plate && newF->isInheritedBitsDifferent(oldF)) {
            const QString what = QStringLiteral("INHERITANCE STATE CHANGED");
            add(rowPlate, rowModule, rowField, tr("INHERIT STATUS"), QString(), QString(),
                change(styleColon + what, what));
        }
        if (newF->isLockedBitsDifferent(oldF)) {
            const QString what = QStringLiteral("LOCKED STATE CHANGED");
            add(rowPlate, rowModule, rowField, tr("LOCK STATUS"), QString(), QString(),
                change(styleColon + what, what));
        }
    };

    // Pass 1: study settings.
    if (!other) {
        // With no older setup there is nothing to compare the settings with, so this single row
        // stands for all of them.
        add(nullptr, nullptr, nullptr, QString(), QString(), QString(), QStringLiteral("NEW STUDY CREATED"));
    } else {
        // Compares the shown texts, not the values behind them. If autoGenerateAlias goes from 1
        // to 2, for instance, both sides read "true" and there is no row.
        auto setting = [&](const QString &label, const QString &oldValue, const QString &newValue) {
            if (oldValue != newValue)
                add(nullptr, nullptr, nullptr, label, oldValue, newValue, QStringLiteral("GLOBAL SETTING CHANGED"));
        };
        const Study &o = *other;
        setting(QStringLiteral("Study Help"), o.studyHelp, studyHelp);
        setting(QStringLiteral("Auto Generate Alias"), trueFalse(o.autoGenerateAlias > 0),
            trueFalse(autoGenerateAlias > 0));
        setting(
            QStringLiteral("Auto Generate Name"), trueFalse(o.autoGenerateName > 0), trueFalse(autoGenerateName > 0));
        setting(QStringLiteral("Auto Generate Help"), trueFalse(o.autoHelp), trueFalse(autoHelp));
        // A change from 0 to 2 gives a row from "per field" to "always".
        if (o.autoReason != autoReason)
            setting(QStringLiteral("Reason for Data Change Required"), entry(EDC_ReasonRequired, o.autoReason, 3),
                entry(EDC_ReasonRequired, autoReason, 3));
        setting(QStringLiteral("Reason Level"), QString::number(o.reasonLevel), QString::number(reasonLevel));
        setting(QStringLiteral("Request reason only when changing a non-blank value"), trueFalse(o.reasonIfNonBlank),
            trueFalse(reasonIfNonBlank));
        setting(QStringLiteral("Use Alias Characters"), QString::number(unsigned(o.useAliasCharacters)),
            QString::number(unsigned(useAliasCharacters)));
        if (o.dateRounding != dateRounding)
            setting(QStringLiteral("Imputation"), entry(EDC_DATEROUNDING, o.dateRounding, 4),
                entry(EDC_DATEROUNDING, dateRounding, 4));
        setting(QStringLiteral("Start year"), QString::number(unsigned(o.yearCutoff)),
            QString::number(unsigned(yearCutoff)));
        setting(QStringLiteral("Field Description Length"),
            o.descriptionLen40 ? QStringLiteral("40") : QStringLiteral("25"),
            descriptionLen40 ? QStringLiteral("40") : QStringLiteral("25"));
        setting(QStringLiteral("Field Names must be unique across all module definitions"),
            trueFalse(o.uniqueFieldNames), trueFalse(uniqueFieldNames));
        setting(QStringLiteral("Snap"), trueFalse(o.snap), trueFalse(snap));
        setting(QStringLiteral("Box Height"), QString::number(o.boxHeight), QString::number(boxHeight));
        setting(QStringLiteral("Display CRF"), trueFalse(o.crfGuides), trueFalse(crfGuides));
        setting(QStringLiteral("Display Fields"), trueFalse(o.varGuides), trueFalse(varGuides));
        if (o.variablesColor.rgb() != variablesColor.rgb())
            setting(QStringLiteral("Fields Color"), colour(o.variablesColor), colour(variablesColor));
        if (o.foregroundColor.rgb() != foregroundColor.rgb())
            setting(QStringLiteral("Foreground Color"), colour(o.foregroundColor), colour(foregroundColor));
        setting(QStringLiteral("Study Launch Year"), QString::number(unsigned(o.startYear)),
            QString::number(unsigned(startYear)));
        setting(QStringLiteral("Ostrella - New Patient Count"), QString::number(o.pidCount), QString::number(pidCount));
        setting(QStringLiteral("Ostrella - Add Patient Enabled"), trueFalse(o.addPidEnabled), trueFalse(addPidEnabled));
        setting(
            QStringLiteral("Ostrella - Run Edit Checks in View mode"), trueFalse(o.viewModeEc), trueFalse(viewModeEc));
        setting(QStringLiteral("Allow multiple QC notes per field"), trueFalse(o.multipleQC), trueFalse(multipleQC));
        // A level without a label reads as empty, so a label added or removed shows as a change
        // from or to an empty text.
        for (unsigned int n = 0; n <= 7; ++n)
            setting(QStringLiteral("Workflow Label for Level ") + QString::number(n), o.levelLabels.value(n),
                levelLabels.value(n));
    }

    // Pass 2: styles.
    for (auto it = styles.constBegin(); it != styles.constEnd(); ++it) {
        // Styles are matched by name, so a renamed style shows as one created here and one deleted
        // in the next loop.
        const QString &styleName = it.key();
        Field *mine = it.value();
        Field *theirs = other ? other->styles.value(styleName, nullptr) : nullptr;
        if (!theirs) {
            add(nullptr, nullptr, mine, QString(), QString(), QString(), QStringLiteral("STYLE CREATED ") + styleName);
        } else if (theirs->getType() != mine->getType()) {
            // A change of type gets this one row and ends the work on the style; compare() runs
            // only when the type is the same on both sides.
            add(nullptr, nullptr, theirs, QStringLiteral("Type"), toSimpleString(theirs->getPropValue(FP_TYPE)),
                toSimpleString(mine->getPropValue(FP_TYPE)),
                QStringLiteral("STYLE ") + styleName + QStringLiteral(" TYPE CHANGED"));
        } else {
            // The older field goes first: compare() fills the old-value column from its first
            // field and the new-value column from its second.
            compare(Level::Style, theirs, mine, nullptr, nullptr, theirs, styleName);
        }
    }
    if (other) {
        for (auto it = other->styles.constBegin(); it != other->styles.constEnd(); ++it)
            if (!styles.contains(it.key()))
                add(nullptr, nullptr, it.value(), QString(), QString(), QString(),
                    QStringLiteral("STYLE DELETED ") + it.key());
    }

    // Pass 3: modules.
    for (Module *m : std::as_const(modules)) {
        // Modules are matched by id, so a new name counts as a change to the same module and not
        // as one deleted and one created.
        Module *o = other ? other->getModuleByID(m->id) : nullptr;
        if (!o) {
            // A new module gets one row for itself and one for each of its fields. The comparisons
            // below need an older module, hence the continue.
            add(nullptr, m, nullptr, QString(), QString(), QString(), QStringLiteral("MODULE CREATED ") + m->name);
            for (Field *h : std::as_const(m->moduleFields))
                add(nullptr, m, h, QString(), QString(), QString(), QStringLiteral("FIELD CREATED"));
            continue;
        }
        // This row and the next take the module column from the older module, while the change
        // text carries the newer name.
        if (o->name != m->name)
            add(nullptr, o, nullptr, QStringLiteral("Name"), o->name, m->name,
                QStringLiteral("MODULE ") + m->name + QStringLiteral(" NAME CHANGED"));
        if (o->description != m->description)
            add(nullptr, o, nullptr, QStringLiteral("Description"), o->description, m->description,
                QStringLiteral("MODULE ") + m->name + QStringLiteral(" DESCRIPTION CHANGED"));
        // Walking the older fields finds the deleted and the changed ones. A field given another
        // style gets a row for that alone; its properties are compared only when the style name is
        // equal on both sides.
        for (Field *f : std::as_const(o->moduleFields)) {
            Field *g = m->getFieldByID(f->id);
            if (!g)
                add(nullptr, o, f, QString(), QString(), QString(), QStringLiteral("FIELD DELETED"));
            else if (f->getStyle() != g->getStyle())
                add(nullptr, m, g, QStringLiteral("Style"), f->getStyle(), g->getStyle(),
                    QStringLiteral("FIELD STYLE CHANGED"));
            else
                compare(Level::Module, f, g, nullptr, m, g, QString());
        }
        // Fields that only the newer module has are missed by the walk above and are picked up
        // here.
        for (Field *h : std::as_const(m->moduleFields))
            if (!o->getFieldByID(h->id))
                add(nullptr, m, h, QString(), QString(), QString(), QStringLiteral("FIELD CREATED"));
    }
    if (other) {
        for (Module *d : std::as_const(other->modules))
            if (!getModuleByID(d->id))
                add(nullptr, d, nullptr, QString(), QString(), QString(), QStringLiteral("MODULE DELETED"));
    }

    // Pass 4: plates.
    for (Plate *p : std::as_const(plates)) {
        Plate *o = nullptr;
        if (other) {
            // Plates are matched by number, so a renumbered plate appears as one created and one
            // deleted.
            for (Plate *q : std::as_const(other->plates))
                if (q->number == p->number) {
                    o = q;
                    break;
                }
        }
        const QList<Field *> mineFields = p->getFieldList(false);
        if (!o) {
            add(p, nullptr, nullptr, QString(), QString(), QString(),
                QStringLiteral("PLATE CREATED ") + QString::number(p->number));
            // Each field of a new plate is listed after the module instances and names the
            // instance it belongs to.
            for (ModuleRef *r : std::as_const(p->moduleRefs))
                add(p, r, nullptr, QString(), QString(), QString(), QStringLiteral("MODULE INSTANCE CREATED"));
            for (Field *h : mineFields)
                add(p, h->moduleRef, h, QString(), QString(), QString(), QStringLiteral("FIELD CREATED"));
            continue;
        }
        auto plateSetting
            = [&](const QString &label, const QString &oldValue, const QString &newValue, const QString &change) {
                  if (oldValue != newValue)
                      add(p, nullptr, nullptr, label, oldValue, newValue, change);
              };
        plateSetting(QStringLiteral("Description"), o->description, p->description,
            QStringLiteral("PLATE - DESCRIPTION CHANGED"));
        plateSetting(QStringLiteral("Plate Arrival Trigger"), o->arrivalTrigger, p->arrivalTrigger,
            QStringLiteral("PLATE - PLATE ARRIVAL TRIGGER CHANGED"));
        plateSetting(QStringLiteral("Sequence In Barcode"), yesNo(o->sequenceCoded), yesNo(p->sequenceCoded),
            QStringLiteral("PLATE - SEQUENCE IN BARCODE CHANGED"));
        if (o->icr != p->icr)
            plateSetting(QStringLiteral("ICR Option"), entry(ICR_Type_Str, o->icr, 3), entry(ICR_Type_Str, p->icr, 3),
                QStringLiteral("PLATE - ICR OPTION CHANGED"));
        if (o->eligibleForSigning != p->eligibleForSigning)
            plateSetting(QStringLiteral("Eligible for Signing"), entry(EFS_Type_Str, o->eligibleForSigning, 2),
                entry(EFS_Type_Str, p->eligibleForSigning, 2),
                QStringLiteral("PLATE - Eligible for Singing OPTION CHANGED"));
        plateSetting(QStringLiteral("Early Termination"), yesNo(o->termPlate), yesNo(p->termPlate),
            QStringLiteral("PLATE - EARLY TERMINATION CHANGED"));
        plateSetting(QStringLiteral("Help"), o->help, p->help, QStringLiteral("PLATE - HELP CHANGED"));

        // An instance gives at most one row: the chain tests presence, description, instance
        // number and order, in that sequence, and stops at the first difference.
        for (ModuleRef *r : std::as_const(p->moduleRefs)) {
            Module *e = o->getModuleByID(r->id);
            if (!e) {
                add(p, r, nullptr, QString(), QString(), QString(), QStringLiteral("MODULE INSTANCE CREATED"));
            } else if (e->description != r->description) {
                add(nullptr, e, nullptr, QStringLiteral("Description"), e->description, r->description,
                    QStringLiteral("MODULE INSTANCE DESCRIPTION CHANGED"));
            } else if (e->getInstanceNumber() != r->getInstanceNumber()) {
                add(nullptr, e, nullptr, QStringLiteral("Instance No."), QString::number(e->getInstanceNumber()),
                    QString::number(r->getInstanceNumber()), QStringLiteral("MODULE INSTANCE NUMBER CHANGED"));
            } else if (e->getOrderNumber() != r->getOrderNumber()) {
                add(nullptr, e, nullptr, QStringLiteral("Order"), QString::number(e->getOrderNumber()),
                    QString::number(r->getOrderNumber()), QStringLiteral("MODULE ORDER CHANGED"));
            }
        }

        const QList<Field *> theirFields = o->getFieldList(false);
        for (Field *f : theirFields) {
            Field *g = p->getFieldByID(f->id);
            // A field the newer plate still knows but that has no boxes left counts as deleted
            // too, and the comparisons below are skipped for it.
            if (!g || g->rects.isEmpty()) {
                add(p, f->moduleRef, f, QString(), QString(), QString(), QStringLiteral("FIELD DELETED"));
                continue;
            }
            // Numbers count from 0 inside and from 1 in the report: a field moved from 4 to 6
            // reads as 5 to 7.
            if (f->getNumber(true) != g->getNumber(true))
                add(p, g->moduleRef, g, QStringLiteral("Number"), QString::number(f->getNumber(true) + 1),
                    QString::number(g->getNumber(true) + 1), QStringLiteral("FIELD NUMBER CHANGED"));
            if (f->getStyle() != g->getStyle())
                add(p, g->moduleRef, g, QStringLiteral("Style"), f->getStyle(), g->getStyle(),
                    QStringLiteral("FIELD STYLE CHANGED"));
            else
                compare(Level::Plate, f, g, p, g->moduleRef, g, QString());
            // The counts are tested first because the loop below uses one index for both lists and
            // would run past the shorter one if they differed.
            if (f->rects.size() != g->rects.size()) {
                add(p, g->moduleRef, g, QStringLiteral("Layout"), QString::number(f->rects.size()) + " boxes",
                    QString::number(g->rects.size()) + " boxes", QStringLiteral("LAYOUT CHANGED"));
            } else {
                // The boxes are compared by value, not by pointer, in list order. The first
                // difference gives the field its one layout row, however many boxes moved.
                for (qsizetype i = 0; i < f->rects.size(); ++i)
                    if (*f->rects.at(i) != *g->rects.at(i)) {
                        add(p, g->moduleRef, g, QStringLiteral("Layout"), QString(), QString(),
                            QStringLiteral("LAYOUT CHANGED: Size or Position"));
                        break;
                    }
            }
        }
        for (Field *h : mineFields)
            if (!o->getFieldByID(h->id))
                add(p, h->moduleRef, h, QString(), QString(), QString(), QStringLiteral("FIELD CREATED"));
        for (ModuleRef *r : std::as_const(o->moduleRefs))
            if (!p->getModuleByID(r->id))
                add(p, r, nullptr, QString(), QString(), QString(), QStringLiteral("MODULE Instance DELETED"));
    }
    if (other) {
        // The row names the older plate, since this setup has none with that number.
        for (Plate *q : std::as_const(other->plates))
            if (!getPlate(q->number))
                add(q, nullptr, nullptr, QString(), QString(), QString(), QStringLiteral("PLATE DELETED"));
    }
}
