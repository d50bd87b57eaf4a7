#pragma once

#include <QString>
#include <QStringList>

// The user's preferences travel as three 32-bit bit sets held in plain ints:
// the first mask, the second mask and the lock mask. The bits are fixed
// because the main window stores the masks in the local preference table
// and the views read them.

// First mask, preference().
constexpr unsigned PREF_TOGGLE_VIEW = 1u << 0;
constexpr unsigned PREF_SPLIT_DATA_LEFT = 1u << 1;
constexpr unsigned PREF_SPLIT_DATA_TOP = 1u << 2;
constexpr unsigned PREF_BG_WHITE = 1u << 3;
constexpr unsigned PREF_BG_BLACK = 1u << 4;
constexpr unsigned PREF_AUTO_OPEN_IMAGE = 1u << 5;
constexpr unsigned PREF_OPEN_FIRST_PAGE = 1u << 6;
constexpr unsigned PREF_QC_INTERNAL = 1u << 7;
constexpr unsigned PREF_QC_CORRECTION = 1u << 8;
constexpr unsigned PREF_ADVANCE_FIELD = 1u << 9;
constexpr unsigned PREF_WARN_TRAVERSE = 1u << 10;
constexpr unsigned PREF_VISIT_NUMBER = 1u << 11;
constexpr unsigned PREF_VISIT_LABEL = 1u << 12;
constexpr unsigned PREF_PAGE_NUMBER = 1u << 13;
constexpr unsigned PREF_PAGE_LABEL = 1u << 14;
constexpr unsigned PREF_RETAIN_POSITION = 1u << 15;
constexpr unsigned PREF_STICKY_TOGGLE = 1u << 16;
constexpr unsigned PREF_FIELD_ALIAS = 1u << 17;
constexpr unsigned PREF_FIELD_NUMBER = 1u << 18;
constexpr unsigned PREF_CODED_LABEL = 1u << 19;
constexpr unsigned PREF_FIELD_COLOR = 1u << 20;
constexpr unsigned PREF_EXPAND_TEXT = 1u << 21;
constexpr unsigned PREF_OPEN_TASK_PAGE = 1u << 22;
constexpr unsigned PREF_DATE_CALENDAR = 1u << 23;
constexpr unsigned PREF_DATE_JULIAN = 1u << 24;
constexpr unsigned PREF_DATE_IMPUTE = 1u << 25;
constexpr unsigned PREF_SPLIT_IMAGE_LEFT = 1u << 26;
constexpr unsigned PREF_SPLIT_IMAGE_TOP = 1u << 27;
constexpr unsigned PREF_SITE_NUMBER = 1u << 28;
constexpr unsigned PREF_SITE_LABEL = 1u << 29;
constexpr unsigned PREF_EXPAND_VISITS = 1u << 30;
constexpr unsigned PREF_RECORD_LIST_NAV = 1u << 31;

// The display-method bits together: exactly one of them is set.
constexpr unsigned PREF_DISPLAY_METHOD = PREF_TOGGLE_VIEW | PREF_SPLIT_DATA_LEFT | PREF_SPLIT_DATA_TOP
    | PREF_STICKY_TOGGLE | PREF_SPLIT_IMAGE_LEFT | PREF_SPLIT_IMAGE_TOP;

// Second mask, preference2().
constexpr unsigned PREF2_REVIEW_ON_LOADED = 1u << 0;
constexpr unsigned PREF2_REVIEW_ON_SAVED = 1u << 1;
constexpr unsigned PREF2_NO_SERIF = 1u << 2;
constexpr unsigned PREF2_OPEN_DASHBOARD = 1u << 3;

// Lock mask, preferLock(): a set bit keeps the group's controls disabled.
constexpr unsigned PLOCK_OPEN_FIRST_PAGE = 1u << 0;
constexpr unsigned PLOCK_ADVANCE_FIELD = 1u << 1;
constexpr unsigned PLOCK_OPEN_TASK_PAGE = 1u << 2;
constexpr unsigned PLOCK_WARN_TRAVERSE = 1u << 3;
constexpr unsigned PLOCK_RETAIN_POSITION = 1u << 4;
constexpr unsigned PLOCK_AUTO_OPEN_IMAGE = 1u << 5;
constexpr unsigned PLOCK_SCREEN_SPLIT = 1u << 6;
constexpr unsigned PLOCK_SHOW_VISIT = 1u << 7;
constexpr unsigned PLOCK_SHOW_PLATE = 1u << 8;
constexpr unsigned PLOCK_SHOW_SITE = 1u << 9;
constexpr unsigned PLOCK_QUERY_USAGE = 1u << 10;
constexpr unsigned PLOCK_QUERY_TYPE = 1u << 11;
constexpr unsigned PLOCK_SHOW_FIELD_NAME = 1u << 12;
constexpr unsigned PLOCK_SHOW_CODED_FIELD = 1u << 13;
constexpr unsigned PLOCK_SHOW_DATE_FIELD = 1u << 14;
constexpr unsigned PLOCK_SHOW_FIELD_COLOR = 1u << 15;
constexpr unsigned PLOCK_EXPAND_TEXT = 1u << 16;
constexpr unsigned PLOCK_BACKGROUND_COLOR = 1u << 17;
constexpr unsigned PLOCK_BACKGROUND_TYPE = 1u << 18;
constexpr unsigned PLOCK_EXPAND_VISITS = 1u << 19;
constexpr unsigned PLOCK_REVIEW_ON_LOADED = 1u << 20;
constexpr unsigned PLOCK_REVIEW_ON_SAVED = 1u << 21;
constexpr unsigned PLOCK_RECORD_LIST_NAV = 1u << 22;
constexpr unsigned PLOCK_AUTO_LOGOUT = 1u << 23;
constexpr unsigned PLOCK_OPEN_DASHBOARD = 1u << 24;

// The preference attributes edit checks may set, in the order of their
// record-scope texts.
enum class EcPrefAttr {
    ExpandVisits,
    OpenFirstPage,
    AdvanceField,
    OpenTaskPage,
    WarnTraverse,
    RetainPosition,
    OpenDashboard,
    AutoOpenImage,
    ScreenSplit,
    ShowVisit,
    ShowPlate,
    ShowSite,
    RecordListNavigation,
    QueryUsage,
    QueryType,
    ShowFieldName,
    ShowCodedField,
    ShowDateField,
    ShowFieldColor,
    ExpandText,
    ReviewOnLoaded,
    ReviewOnSaved,
    BackgroundColor,
    BackgroundType,
    AutoLogout,
};
constexpr int EcPrefCount = 25;

// The record-scope values edit checks set, one canonical text per attribute;
// an empty text sets nothing.
struct ECPref
{
    QString text[EcPrefCount];

    QString &operator[](EcPrefAttr a) { return text[int(a)]; }
    const QString &operator[](EcPrefAttr a) const { return text[int(a)]; }
    void reset();
    bool isEmpty() const;
};

namespace EcPrefs {

// The attribute of that name, case ignored; false when there is none.
bool findAttribute(const QString &name, EcPrefAttr *attr);
QString attributeName(EcPrefAttr attr);
// Yes/No attributes: their bit, in the first mask or (second) in the second.
bool isYesNo(EcPrefAttr attr);
unsigned yesNoBit(EcPrefAttr attr, bool *second);
// The lock bit of the attribute's group.
unsigned lockBit(EcPrefAttr attr);

// The canonical spelling of a value the attribute accepts (case ignored),
// empty when it accepts none such. BackgroundType and AutoLogout depend on
// the study and the role and are matched by the window.
QString canonicalValue(EcPrefAttr attr, const QString &value);
// Every canonical value of an attribute with a fixed list, in list order.
QStringList canonicalValues(EcPrefAttr attr);

// Lays a canonical text over the group's bits of the masks. AutoOpenImage
// is left to withAutoOpen (it depends on the display method in force);
// BackgroundType and AutoLogout carry no bits.
void overlay(EcPrefAttr attr, const QString &text, unsigned &mask, unsigned &mask2);
// The first mask with PREF_AUTO_OPEN_IMAGE set exactly when wanted and the
// display method in force shows data and image together.
unsigned withAutoOpen(unsigned mask, bool wanted);
// The canonical text the masks give an attribute with bits.
QString describe(EcPrefAttr attr, unsigned mask, unsigned mask2);

} // namespace EcPrefs
