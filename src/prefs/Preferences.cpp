#include "prefs/Preferences.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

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
    default:
        return {};
    }
}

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
    default:
        *number = PREF_SITE_NUMBER;
        *label = PREF_SITE_LABEL;
        break;
    }
}

} // namespace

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
    return QString::fromLatin1(names[int(attr)]);
}

bool isYesNo(EcPrefAttr attr)
{
    bool second = false;
    return yesNoBit(attr, &second) != 0;
}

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
    default:
        return 0;
    }
}

unsigned lockBit(EcPrefAttr attr)
{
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
        if (!out.contains(t))
            out << t;
    }
    return out;
}

namespace {

// The bits of a setting's word: the setting's bits go off, then those of
// the first word the text is take their place (otherwise, where none is).
unsigned pickBits(unsigned mask, unsigned clear, const QString &text,
    std::initializer_list<std::pair<const char *, unsigned>> words, unsigned otherwise = 0)
{
    mask &= ~clear;
    for (const auto &[word, bits] : words)
        if (is(text, word))
            return mask | bits;
    return mask | otherwise;
}

} // namespace

void overlay(EcPrefAttr attr, const QString &text, unsigned &mask, unsigned &mask2)
{
    if (text.isEmpty() || attr == EcPrefAttr::AutoOpenImage)
        return;
    if (isYesNo(attr)) {
        bool second = false;
        const unsigned bit = yesNoBit(attr, &second);
        unsigned &m = second ? mask2 : mask;
        m = is(text, "Yes") ? (m | bit) : (m & ~bit);
        return;
    }
    switch (attr) {
    case EcPrefAttr::ScreenSplit:
        mask = pickBits(mask, PREF_DISPLAY_METHOD, text,
            { { "DataLeft", PREF_SPLIT_DATA_LEFT }, { "DataRight", PREF_SPLIT_IMAGE_LEFT },
                { "DataTop", PREF_SPLIT_DATA_TOP }, { "DataBottom", PREF_SPLIT_IMAGE_TOP },
                { "StickyToggle", PREF_STICKY_TOGGLE } },
            PREF_TOGGLE_VIEW);
        break;
    case EcPrefAttr::ShowVisit:
    case EcPrefAttr::ShowPlate:
    case EcPrefAttr::ShowSite: {
        unsigned number = 0, label = 0;
        labelBits(attr, &number, &label);
        mask = pickBits(mask, number | label, text, { { "Number", number }, { "Label", label } });
        break;
    }
    case EcPrefAttr::QueryUsage:
        mask = pickBits(mask, PREF_QC_INTERNAL, text, { { "Internal", PREF_QC_INTERNAL } });
        break;
    case EcPrefAttr::QueryType:
        mask = pickBits(mask, PREF_QC_CORRECTION, text, { { "Correction", PREF_QC_CORRECTION } });
        break;
    case EcPrefAttr::ShowFieldName:
        mask = pickBits(mask, PREF_FIELD_ALIAS | PREF_FIELD_NUMBER, text,
            { { "NumberUnique", PREF_FIELD_ALIAS | PREF_FIELD_NUMBER }, { "NumberGeneric", PREF_FIELD_NUMBER },
                { "Unique", PREF_FIELD_ALIAS } });
        break;
    case EcPrefAttr::ShowCodedField:
        mask = pickBits(mask, PREF_CODED_LABEL, text, { { "Label", PREF_CODED_LABEL } });
        break;
    case EcPrefAttr::ShowDateField:
        mask = pickBits(mask, PREF_DATE_CALENDAR | PREF_DATE_JULIAN | PREF_DATE_IMPUTE, text,
            { { "CalendarImpute", PREF_DATE_CALENDAR | PREF_DATE_IMPUTE },
                { "JulianImpute", PREF_DATE_JULIAN | PREF_DATE_IMPUTE }, { "Calendar", PREF_DATE_CALENDAR },
                { "Julian", PREF_DATE_JULIAN } });
        break;
    case EcPrefAttr::BackgroundColor:
        mask = pickBits(mask, PREF_BG_BLACK | PREF_BG_WHITE, text, { { "Black", PREF_BG_BLACK }, { "White", PREF_BG_WHITE } });
        break;
    default:
        break;
    }
}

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
    const char *t = "";
    switch (attr) {
    case EcPrefAttr::ScreenSplit:
        t = (mask & PREF_SPLIT_DATA_LEFT)    ? "DataLeft"
            : (mask & PREF_SPLIT_IMAGE_LEFT) ? "DataRight"
            : (mask & PREF_SPLIT_DATA_TOP)   ? "DataTop"
            : (mask & PREF_SPLIT_IMAGE_TOP)  ? "DataBottom"
            : (mask & PREF_STICKY_TOGGLE)    ? "StickyToggle"
                                             : "Toggle";
        break;
    case EcPrefAttr::ShowVisit:
    case EcPrefAttr::ShowPlate:
    case EcPrefAttr::ShowSite: {
        unsigned number = 0, label = 0;
        labelBits(attr, &number, &label);
        t = (mask & number) ? "Number" : (mask & label) ? "Label" : "NumberLabel";
        break;
    }
    case EcPrefAttr::QueryUsage:
        t = (mask & PREF_QC_INTERNAL) ? "Internal" : "External";
        break;
    case EcPrefAttr::QueryType:
        t = (mask & PREF_QC_CORRECTION) ? "Correction" : "Clarification";
        break;
    case EcPrefAttr::ShowFieldName: {
        const bool alias = mask & PREF_FIELD_ALIAS;
        const bool number = mask & PREF_FIELD_NUMBER;
        t = alias && number ? "NumberUnique" : number ? "NumberGeneric" : alias ? "Unique" : "Generic";
        break;
    }
    case EcPrefAttr::ShowCodedField:
        t = (mask & PREF_CODED_LABEL) ? "Label" : "Code";
        break;
    case EcPrefAttr::ShowDateField: {
        const bool impute = mask & PREF_DATE_IMPUTE;
        const bool calendar = mask & PREF_DATE_CALENDAR;
        const bool julian = mask & PREF_DATE_JULIAN;
        t = calendar && impute ? "CalendarImpute"
            : julian && impute ? "JulianImpute"
            : calendar         ? "Calendar"
            : julian           ? "Julian"
                               : "Default";
        break;
    }
    case EcPrefAttr::BackgroundColor:
        t = (mask & PREF_BG_BLACK) ? "Black" : (mask & PREF_BG_WHITE) ? "White" : "Color";
        break;
    default:
        break;
    }
    return QString::fromLatin1(t);
}

} // namespace EcPrefs
