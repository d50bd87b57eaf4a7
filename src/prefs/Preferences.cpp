/*
 * Translates preferences between two forms: text, one string per attribute in ECPref, and bits in
 * the two words mask and mask2. Input passes through findAttribute and canonicalValue to become
 * known names and spellings; overlay then writes a text into the masks, and describe reads it
 * back. Yes/no settings are driven by yesNoBit, those with several words by the table in
 * settingWords. An empty text means that nothing is set, and overlay leaves the masks alone for
 * it.
 */
#include "prefs/Preferences.h"

#include <QStringList>

#include <vector>

void ECPref::reset()
{
    for (QString &t : text)
        t.clear();
}

bool ECPref::isEmpty() const
{
    for (const QString &t : text)
        if (!t.isEmpty())
            return false;
    return true;
}

namespace EcPrefs {
namespace {

// Indexed by the number of the EcPrefAttr, so the names must stand in the same order as the enum's
// values.
const char *const names[EcPrefCount]
    = { "ExpandVisits", "OpenFirstPage", "AdvanceField", "OpenTaskPage", "WarnTraverse", "RetainPosition",
          "OpenDashboard", "AutoOpenImage", "ScreenSplit", "ShowVisit", "ShowPlate", "ShowSite", "RecordListNavigation",
          "QueryUsage", "QueryType", "ShowFieldName", "ShowCodedField", "ShowDateField", "ShowFieldColor", "ExpandText",
          "ReviewOnLoaded", "ReviewOnSaved", "BackgroundColor", "BackgroundType", "AutoLogout" };

// One accepted value and the canonical text it stands for.
struct Choice
{
    const char *accepted;
    const char *canonical;
};

// The accepted values of the attributes with a fixed list, in the order
// they are tried.
QList<Choice> choices(EcPrefAttr attr)
{
    // Yes/no attributes are recognised by their bit, so they need no case in the switch.
    if (isYesNo(attr))
        return { { "Yes", "Yes" }, { "No", "No" } };
    switch (attr) {
    case EcPrefAttr::ScreenSplit:
        return { { "Toggle", "Toggle" }, { "StickyToggle", "StickyToggle" }, { "DataLeft", "DataLeft" },
            { "DataRight", "DataRight" }, { "DataTop", "DataTop" }, { "DataBottom", "DataBottom" } };
    case EcPrefAttr::ShowVisit:
    case EcPrefAttr::ShowPlate:
    case EcPrefAttr::ShowSite:
        return { { "NumberLabel", "NumberLabel" }, { "Number", "Number" }, { "Label", "Label" } };
    case EcPrefAttr::QueryUsage:
        return { { "External", "External" }, { "Internal", "Internal" } };
    case EcPrefAttr::QueryType:
        return { { "Clarification", "Clarification" }, { "Correction", "Correction" } };
    case EcPrefAttr::ShowFieldName:
        // Eight accepted words lead to four canonical ones: "Alias" is stored as "Unique", and
        // "NumberName" as "NumberGeneric".
        return { { "Name", "Generic" }, { "Generic", "Generic" }, { "Alias", "Unique" }, { "Unique", "Unique" },
            { "NumberName", "NumberGeneric" }, { "NumberGeneric", "NumberGeneric" }, { "NumberAlias", "NumberUnique" },
            { "NumberUnique", "NumberUnique" } };
    case EcPrefAttr::ShowCodedField:
        return { { "Code", "Code" }, { "Label", "Label" } };
    case EcPrefAttr::ShowDateField:
        return { { "CalendarImpute", "CalendarImpute" }, { "JulianImpute", "JulianImpute" }, { "Julian", "Julian" },
            { "Calendar", "Calendar" }, { "Default", "Default" } };
    case EcPrefAttr::BackgroundColor:
        return { { "Black", "Black" }, { "White", "White" }, { "Color", "Color" } };
    // BackgroundType and AutoLogout end here. With no choices, canonicalValue gives an empty
    // string for whatever is passed.
    default:
        return {};
    }
}

// Ignores case but not spaces, so a caller must trim first, as canonicalValue does.
bool is(const QString &text, const char *value)
{
    return text.compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
}

// Number, label or both, for the three label groups.
void labelBits(EcPrefAttr attr, unsigned *number, unsigned *label)
{
    switch (attr) {
    case EcPrefAttr::ShowVisit:
        *number = PREF_VISIT_NUMBER;
        *label = PREF_VISIT_LABEL;
        break;
    case EcPrefAttr::ShowPlate:
        *number = PREF_PAGE_NUMBER;
        *label = PREF_PAGE_LABEL;
        break;
    // Stands for ShowSite; settingWords calls this for the three label groups only.
    default:
        *number = PREF_SITE_NUMBER;
        *label = PREF_SITE_LABEL;
        break;
    }
}

// The words of a setting of several values and the bits each word sets,
// in the order a word is read from its bits; the word of none of them. The
// setting's bits go off before a word sets its own. Empty for the yes/no
// settings and those kept apart.
struct SettingWords
{
    unsigned clear = 0;
    std::vector<std::pair<const char *, unsigned>> words;
    const char *otherwise = "";
    unsigned otherwiseBits = 0;
};

SettingWords settingWords(EcPrefAttr attr)
{
    switch (attr) {
    case EcPrefAttr::ScreenSplit:
        // "Toggle" is the one fallback word here that sets a bit of its own; the other settings
        // express theirs by leaving their bits off.
        return { PREF_DISPLAY_METHOD,
            { { "DataLeft", PREF_SPLIT_DATA_LEFT }, { "DataRight", PREF_SPLIT_IMAGE_LEFT },
                { "DataTop", PREF_SPLIT_DATA_TOP }, { "DataBottom", PREF_SPLIT_IMAGE_TOP },
                { "StickyToggle", PREF_STICKY_TOGGLE } },
            "Toggle", PREF_TOGGLE_VIEW };
    case EcPrefAttr::ShowVisit:
    case EcPrefAttr::ShowPlate:
    case EcPrefAttr::ShowSite: {
        unsigned number = 0, label = 0;
        labelBits(attr, &number, &label);
        // Showing both is stored as neither bit set. "Number" clears the pair and sets the number
        // bit, while "NumberLabel" matches no word and leaves both off.
        return { number | label, { { "Number", number }, { "Label", label } }, "NumberLabel" };
    }
    case EcPrefAttr::QueryUsage:
        return { PREF_QC_INTERNAL, { { "Internal", PREF_QC_INTERNAL } }, "External" };
    case EcPrefAttr::QueryType:
        return { PREF_QC_CORRECTION, { { "Correction", PREF_QC_CORRECTION } }, "Clarification" };
    case EcPrefAttr::ShowFieldName:
        // The word with two bits must come first. describe takes the first word whose bits are all
        // set, so with "Unique" in front, a mask holding both bits would be read as "Unique" and
        // lose the number.
        return { PREF_FIELD_ALIAS | PREF_FIELD_NUMBER,
            { { "NumberUnique", PREF_FIELD_ALIAS | PREF_FIELD_NUMBER }, { "NumberGeneric", PREF_FIELD_NUMBER },
                { "Unique", PREF_FIELD_ALIAS } },
            "Generic" };
    case EcPrefAttr::ShowCodedField:
        return { PREF_CODED_LABEL, { { "Label", PREF_CODED_LABEL } }, "Code" };
    case EcPrefAttr::ShowDateField:
        // The Impute words precede the plain ones for the same reason: a mask with the calendar
        // and impute bits also satisfies "Calendar".
        return { PREF_DATE_CALENDAR | PREF_DATE_JULIAN | PREF_DATE_IMPUTE,
            { { "CalendarImpute", PREF_DATE_CALENDAR | PREF_DATE_IMPUTE },
                { "JulianImpute", PREF_DATE_JULIAN | PREF_DATE_IMPUTE }, { "Calendar", PREF_DATE_CALENDAR },
                { "Julian", PREF_DATE_JULIAN } },
            "Default" };
    case EcPrefAttr::BackgroundColor:
        return { PREF_BG_BLACK | PREF_BG_WHITE, { { "Black", PREF_BG_BLACK }, { "White", PREF_BG_WHITE } }, "Color" };
    default:
        return {};
    }
}

} // namespace

// Leaves attr untouched when the name is unknown, so it may be read only after a true result.
bool findAttribute(const QString &name, EcPrefAttr *attr)
{
    for (int i = 0; i < EcPrefCount; ++i)
        if (is(name, names[i])) {
            *attr = EcPrefAttr(i);
            return true;
        }
    return false;
}

QString attributeName(EcPrefAttr attr)
{
    // The attribute is used as an index unchecked and must be one of the real values.
    return QString::fromLatin1(names[int(attr)]);
}

bool isYesNo(EcPrefAttr attr)
{
    bool second = false;
    return yesNoBit(attr, &second) != 0;
}

// Gives the attribute's bit and tells through second which word it belongs to: false for mask,
// true for mask2. A bit tested against the wrong word would read or change an unrelated setting.
unsigned yesNoBit(EcPrefAttr attr, bool *second)
{
    *second = false;
    switch (attr) {
    case EcPrefAttr::ExpandVisits:
        return PREF_EXPAND_VISITS;
    case EcPrefAttr::OpenFirstPage:
        return PREF_OPEN_FIRST_PAGE;
    case EcPrefAttr::AdvanceField:
        return PREF_ADVANCE_FIELD;
    case EcPrefAttr::OpenTaskPage:
        return PREF_OPEN_TASK_PAGE;
    case EcPrefAttr::WarnTraverse:
        return PREF_WARN_TRAVERSE;
    case EcPrefAttr::RetainPosition:
        return PREF_RETAIN_POSITION;
    case EcPrefAttr::AutoOpenImage:
        return PREF_AUTO_OPEN_IMAGE;
    case EcPrefAttr::ShowFieldColor:
        return PREF_FIELD_COLOR;
    case EcPrefAttr::ExpandText:
        return PREF_EXPAND_TEXT;
    case EcPrefAttr::RecordListNavigation:
        return PREF_RECORD_LIST_NAV;
    case EcPrefAttr::OpenDashboard:
        *second = true;
        return PREF2_OPEN_DASHBOARD;
    case EcPrefAttr::ReviewOnLoaded:
        *second = true;
        return PREF2_REVIEW_ON_LOADED;
    case EcPrefAttr::ReviewOnSaved:
        *second = true;
        return PREF2_REVIEW_ON_SAVED;
    // Zero marks an attribute that is not yes/no, and isYesNo tests just that. A case added above
    // is enough for choices, overlay and describe to treat the attribute as yes/no.
    default:
        return 0;
    }
}

unsigned lockBit(EcPrefAttr attr)
{
    // The switch has no default, so a compiler can warn when an enum value lacks a case.
    switch (attr) {
    case EcPrefAttr::ExpandVisits:
        return PLOCK_EXPAND_VISITS;
    case EcPrefAttr::OpenFirstPage:
        return PLOCK_OPEN_FIRST_PAGE;
    case EcPrefAttr::AdvanceField:
        return PLOCK_ADVANCE_FIELD;
    case EcPrefAttr::OpenTaskPage:
        return PLOCK_OPEN_TASK_PAGE;
    case EcPrefAttr::WarnTraverse:
        return PLOCK_WARN_TRAVERSE;
    case EcPrefAttr::RetainPosition:
        return PLOCK_RETAIN_POSITION;
    case EcPrefAttr::OpenDashboard:
        return PLOCK_OPEN_DASHBOARD;
    case EcPrefAttr::AutoOpenImage:
        return PLOCK_AUTO_OPEN_IMAGE;
    case EcPrefAttr::ScreenSplit:
        return PLOCK_SCREEN_SPLIT;
    case EcPrefAttr::ShowVisit:
        return PLOCK_SHOW_VISIT;
    case EcPrefAttr::ShowPlate:
        return PLOCK_SHOW_PLATE;
    case EcPrefAttr::ShowSite:
        return PLOCK_SHOW_SITE;
    case EcPrefAttr::RecordListNavigation:
        return PLOCK_RECORD_LIST_NAV;
    case EcPrefAttr::QueryUsage:
        return PLOCK_QUERY_USAGE;
    case EcPrefAttr::QueryType:
        return PLOCK_QUERY_TYPE;
    case EcPrefAttr::ShowFieldName:
        return PLOCK_SHOW_FIELD_NAME;
    case EcPrefAttr::ShowCodedField:
        return PLOCK_SHOW_CODED_FIELD;
    case EcPrefAttr::ShowDateField:
        return PLOCK_SHOW_DATE_FIELD;
    case EcPrefAttr::ShowFieldColor:
        return PLOCK_SHOW_FIELD_COLOR;
    case EcPrefAttr::ExpandText:
        return PLOCK_EXPAND_TEXT;
    case EcPrefAttr::ReviewOnLoaded:
        return PLOCK_REVIEW_ON_LOADED;
    case EcPrefAttr::ReviewOnSaved:
        return PLOCK_REVIEW_ON_SAVED;
    case EcPrefAttr::BackgroundColor:
        return PLOCK_BACKGROUND_COLOR;
    case EcPrefAttr::BackgroundType:
        return PLOCK_BACKGROUND_TYPE;
    case EcPrefAttr::AutoLogout:
        return PLOCK_AUTO_LOGOUT;
    }
    return 0;
}

// Trims the value and takes the first match, so " alias " for ShowFieldName gives "Unique". An
// unknown value gives an empty string, which overlay takes as not set.
QString canonicalValue(EcPrefAttr attr, const QString &value)
{
    const QString v = value.trimmed();
    for (const Choice &c : choices(attr))
        if (is(v, c.accepted))
            return QString::fromLatin1(c.canonical);
    return QString();
}

QStringList canonicalValues(EcPrefAttr attr)
{
    QStringList out;
    for (const Choice &c : choices(attr)) {
        const QString t = QString::fromLatin1(c.canonical);
        // Several accepted words can share one canonical text; it is listed once, at its first
        // place.
        if (!out.contains(t))
            out << t;
    }
    return out;
}

// Applies one setting on top of the masks and changes no bits but that setting's own, so calls can
// be stacked and the last non-empty text wins. AutoOpenImage is passed over, since its bit also
// depends on the screen split; withAutoOpen sets it.
void overlay(EcPrefAttr attr, const QString &text, unsigned &mask, unsigned &mask2)
{
    if (text.isEmpty() || attr == EcPrefAttr::AutoOpenImage)
        return;
    if (isYesNo(attr)) {
        bool second = false;
        const unsigned bit = yesNoBit(attr, &second);
        unsigned &m = second ? mask2 : mask;
        // Any text other than "Yes" turns the bit off.
        m = is(text, "Yes") ? (m | bit) : (m & ~bit);
        return;
    }
    const SettingWords setting = settingWords(attr);
    if (setting.words.empty())
        return;
    // The old value's bits go first, or "Julian" laid over "Calendar" would leave both set.
    mask &= ~setting.clear;
    for (const auto &[word, bits] : setting.words) {
        if (is(text, word)) {
            mask |= bits;
            return;
        }
    }
    // Reached by the fallback word and equally by a text that matches none of the listed words.
    mask |= setting.otherwiseBits;
}

// Reads the toggle bits, so it must run after ScreenSplit has been overlaid. If either toggle bit
// is set, the result has auto open off even when it is wanted.
unsigned withAutoOpen(unsigned mask, bool wanted)
{
    mask &= ~PREF_AUTO_OPEN_IMAGE;
    if (wanted && !(mask & (PREF_TOGGLE_VIEW | PREF_STICKY_TOGGLE)))
        mask |= PREF_AUTO_OPEN_IMAGE;
    return mask;
}

QString describe(EcPrefAttr attr, unsigned mask, unsigned mask2)
{
    if (isYesNo(attr)) {
        bool second = false;
        const unsigned bit = yesNoBit(attr, &second);
        return QString::fromLatin1(((second ? mask2 : mask) & bit) ? "Yes" : "No");
    }
    const SettingWords setting = settingWords(attr);
    // A word fits only if all its bits are set. The zero test matters because a word without bits
    // would fit every mask.
    for (const auto &[word, bits] : setting.words)
        if (bits != 0 && (mask & bits) == bits)
            return QString::fromLatin1(word);
    // Also gives an empty string for attributes that settingWords has no entry for, such as
    // AutoLogout.
    return QString::fromLatin1(setting.otherwise);
}

} // namespace EcPrefs
