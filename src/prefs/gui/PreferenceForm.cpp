/*
 * Lets the user edit the preference masks through check boxes and radio buttons, and lets edit
 * checks override single preferences. populate spreads the masks over the controls;
 * updatePreference gathers the controls back into the mask fields, optionally with the
 * record-scope texts in ecPref laid on top. setEcPref and clearEcPref take an effective snapshot
 * before and after their change and emit signals for the parts that differ. The background types
 * and the maximum timeout should be set before populate, because it looks the type up in the list
 * and its minutes are clamped to the maximum. The rest keeps radio rows exclusive, checks typed
 * minutes and fits the collapsible groups to the screen.
 */
#include "prefs/gui/PreferenceForm.h"

#include "model/Study.h"
#include "widgets/ModalSeam.h"
#include "widgets/ScreenFit.h"
#include "widgets/images/arrow_down_blue.xpm.h"
#include "widgets/images/arrow_right_blue.xpm.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <cmath>
#include <tuple>

namespace {

// Equality that ignores case, for texts that may come from edit checks in any spelling.
bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

PreferenceForm::PreferenceForm(QWidget *parent)
    : QDialog(parent)
    , ecPref(new ECPref)
{
    setupUi(this);
    groupsArea->measureAgain();
    // Closing this dialog must not end the application, even if it happens to be the last visible
    // window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    checkDataEntryFont();
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Preferences"));

    // The starting choices are checked before the toggled signals are connected, so none of the
    // slots below runs for them.
    vBothChk->setChecked(true);
    pBothChk->setChecked(true);
    sBothChk->setChecked(true);
    dvTreeCk->setChecked(true);
    blackChk->setChecked(true);
    okBtn->setEnabled(false);
    serifCk->setEnabled(entryFonts.size() >= 2);

    // The radio columns line up across the rows.
    const auto atLeast
        = [](QWidget *w, QWidget *like) { w->setMinimumWidth(qMax(w->minimumWidth(), like->sizeHint().width())); };
    atLeast(codeCk, dateSCk);
    atLeast(gnameCk, dateSCk);
    atLeast(unameCk, dateCCk);
    atLeast(vBothChk, sBothChk);
    atLeast(pBothChk, sBothChk);
    atLeast(dvTreeCk, sBothChk);

    connect(okBtn, &QPushButton::clicked, this, &PreferenceForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &PreferenceForm::slotCancel);
    connect(crfChk, &QRadioButton::toggled, this, &PreferenceForm::slotToggleImage);
    connect(stickyChk, &QRadioButton::toggled, this, &PreferenceForm::slotStickyToggle);
    connect(splitHchk, &QRadioButton::toggled, this, &PreferenceForm::slotSplitHorizontal);
    connect(splitHRchk, &QRadioButton::toggled, this, &PreferenceForm::slotSplitHorizontal);
    connect(splitVchk, &QRadioButton::toggled, this, &PreferenceForm::slotSplitVertical);
    connect(splitVBchk, &QRadioButton::toggled, this, &PreferenceForm::slotSplitVertical);
    connect(dateSCk, &QRadioButton::toggled, this, &PreferenceForm::slotDefaultDate);
    // Each radio has its own slot, since the slot must know which radio changed and which others
    // share its row.
    const std::pair<QRadioButton *, void (PreferenceForm::*)(bool)> exclusive[] = {
        { vBothChk, &PreferenceForm::slotVisitBoth },
        { vNumChk, &PreferenceForm::slotVisitNumber },
        { vLblChk, &PreferenceForm::slotVisitLabel },
        { pBothChk, &PreferenceForm::slotPageBoth },
        { pNumChk, &PreferenceForm::slotPageNumber },
        { pLblChk, &PreferenceForm::slotPageLabel },
        { sBothChk, &PreferenceForm::slotSiteBoth },
        { sNumChk, &PreferenceForm::slotSiteNumber },
        { sLblChk, &PreferenceForm::slotSiteLabel },
        { blackChk, &PreferenceForm::slotBgBlack },
        { whiteChk, &PreferenceForm::slotBgWhite },
        { colorChk, &PreferenceForm::slotBgColor },
        { qcExtChk, &PreferenceForm::slotQcExternal },
        { qcIntChk, &PreferenceForm::slotQcInternal },
        { qcQaChk, &PreferenceForm::slotQcQA },
        { qcRfxChk, &PreferenceForm::slotQcRefax },
        { dvTreeCk, &PreferenceForm::slotDVtree },
        { dvListCk, &PreferenceForm::slotDVlist },
    };
    for (const auto &e : exclusive)
        connect(e.first, &QRadioButton::toggled, this, e.second);

    const QIcon showIcon { QPixmap(arrow_right_blue_xpm) };
    const QIcon hideIcon { QPixmap(arrow_down_blue_xpm) };
    // One row per collapsible group: the button that opens it, the button that closes it, then the
    // slots for each.
    const std::tuple<QToolButton *, QToolButton *, void (PreferenceForm::*)(), void (PreferenceForm::*)()> headers[] = {
        { datS, datH, &PreferenceForm::slotShowData, &PreferenceForm::slotHideData },
        { imgS, imgH, &PreferenceForm::slotShowImage, &PreferenceForm::slotHideImage },
        { recS, recH, &PreferenceForm::slotShowRecord, &PreferenceForm::slotHideRecord },
        { qcS, qcH, &PreferenceForm::slotShowQc, &PreferenceForm::slotHideQc },
        { lvS, lvH, &PreferenceForm::slotShowListView, &PreferenceForm::slotHideListView },
        { fvS, fvH, &PreferenceForm::slotShowFaxView, &PreferenceForm::slotHideFaxView },
        { scrS, scrH, &PreferenceForm::slotShowScreen, &PreferenceForm::slotHideScreen },
        { autoS, autoH, &PreferenceForm::slotShowLogout, &PreferenceForm::slotHideLogout },
    };
    for (const auto &[showBtn, hideBtn, showSlot, hideSlot] : headers) {
        showBtn->setText(QString());
        hideBtn->setText(QString());
        showBtn->setIcon(showIcon);
        hideBtn->setIcon(hideIcon);
        showBtn->setIconSize(QSize(16, 16));
        hideBtn->setIconSize(QSize(16, 16));
        // The groups start open, so at first only the closing buttons are visible; showGroup swaps
        // each pair afterwards.
        showBtn->hide();
        connect(showBtn, &QToolButton::clicked, this, showSlot);
        connect(hideBtn, &QToolButton::clicked, this, hideSlot);
    }

    // The filter sees a key before the spin box does, which lets refuseMinutesAboveMaximum swallow
    // a digit before it reaches the text.
    timeoutBox->installEventFilter(this);
    // Pasted values change the text without a key of their own.
    connect(timeoutBox, &QSpinBox::textChanged, this, &PreferenceForm::updateOkButton);
    maxLbl->hide();

    // Entry 0 stands for the default type: getBkgdType returns an empty string for it. The box
    // therefore needs this entry even before setBkgdTypes supplies a list.
    typeBox->addItem(tr("Default"));
    typeBox->setCurrentIndex(0);

    // This limit also caps later resizes, so fitOpenGroups raises the maximum width when it needs
    // room for a scroll bar.
    setMaximumSize(sizeHint() + QSize(20, 20));
}

// ecPref is a plain struct without a QObject parent, so nothing but this destructor frees it.
PreferenceForm::~PreferenceForm()
{
    delete ecPref;
}

// ---- the data-entry font ----

void PreferenceForm::checkDataEntryFont()
{
    // The lookup may answer with another family than Courier. If that one is not fixed pitch, the
    // system's fixed font takes over, since data entry relies on a fixed pitch here.
    QFont base(QStringLiteral("Courier"));
    base.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(base).fixedPitch())
        base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Measure with the family the lookup found, not the one asked for.
    const QString family = QFontInfo(base).family();
    QFont kept;
    // Sizes are tried downwards and the first whose height is below 22 pixels wins. If 15 points
    // measured 23 pixels and 14 points measured 21, the loop would stop with 14.
    for (int size = 18; size >= 6; --size) {
        QFont f(family, size, QFont::Normal, false);
        // Assigned before the height test, so the size that ends the loop is the one kept, and 6
        // points remain if no size is low enough.
        kept = f;
        if (QFontMetrics(f).height() < 22)
            break;
    }
    entryFonts.append(kept);
}

// The second font is used only while the serif box is both enabled and checked; otherwise the
// first one is. An empty list gives the default QFont.
QFont PreferenceForm::dataEntryFont() const
{
    if (serifCk->isEnabled() && serifCk->isChecked() && entryFonts.size() >= 2)
        return entryFonts.at(1);
    return entryFonts.isEmpty() ? QFont() : entryFonts.at(0);
}

// ---- filling the window ----

void PreferenceForm::setStudy(Study *s)
{
    // The pointer is kept without ownership. Null is allowed: backgroundEntry then compares the
    // given value directly with the entries of the box.
    study = s;
}

// Replaces the whole list and goes back to entry 0, so a type chosen earlier is lost. Run it
// before populate, which can only select a type that is already listed.
void PreferenceForm::setBkgdTypes(const QStringList &types)
{
    typeBox->clear();
    if (types.isEmpty())
        typeBox->addItem(tr("Default"));
    else
        typeBox->addItems(types);
    typeBox->setCurrentIndex(0);
}

// The spin box lowers its current value if it lies above the new maximum, and raising the maximum
// later does not bring the old value back. populate should therefore come afterwards.
void PreferenceForm::setMaxTimeout(int minutes)
{
    timeoutBox->setMaximum(minutes);
    maxLbl->hide();
}

void PreferenceForm::populate(
    const QString &studyName, const QString &user, int prefer, int lock, int timeout, int days, const QString &bkgdType)
{
    // A second mask of 0 means no review options and no dashboard, but the serif font allowed,
    // because that bit is stored inverted.
    populate(studyName, user, prefer, 0, lock, timeout, days, bkgdType);
}

void PreferenceForm::populate(const QString &studyName, const QString &user, int prefer, int prefer2, int lock,
    int timeout, int days, const QString &bkgdType)
{
    preferMask = prefer;
    prefer2Mask = prefer2;
    lockMask = lock;
    timeoutMinutes = timeout;
    sessionDayCount = days;
    userLbl->setText(tr("User: %1   Study: %2").arg(user, studyName));

    // The masks are tested as unsigned because PREF_RECORD_LIST_NAV is bit 31, the sign bit of the
    // int that carries it.
    const unsigned p = unsigned(prefer);
    const unsigned p2 = unsigned(prefer2);
    // The first bit found decides, so a mask with several display bits still selects one radio,
    // and a mask with none, such as 0, falls back to crfChk.
    QRadioButton *display = (p & PREF_SPLIT_DATA_LEFT) ? splitHchk
        : (p & PREF_SPLIT_IMAGE_LEFT)                  ? splitHRchk
        : (p & PREF_SPLIT_DATA_TOP)                    ? splitVchk
        : (p & PREF_SPLIT_IMAGE_TOP)                   ? splitVBchk
        : (p & PREF_STICKY_TOGGLE)                     ? stickyChk
                                                       : crfChk;
    display->setChecked(true);
    display->setFocus();
    const bool oneView = crfChk->isChecked() || stickyChk->isChecked();
    // Written after the display radio, because slotToggleImage clears this box when a method
    // showing one view at a time is selected.
    autoCrfChk->setChecked((p & PREF_AUTO_OPEN_IMAGE) && !oneView);
    autoCrfChk->setEnabled(!oneView);

    ((p & PREF_BG_WHITE) ? whiteChk : (p & PREF_BG_BLACK) ? blackChk : colorChk)->setChecked(true);
    expandVstCk->setChecked(p & PREF_EXPAND_VISITS);
    pageCk->setChecked(p & PREF_OPEN_FIRST_PAGE);
    warnCk->setChecked(p & PREF_WARN_TRAVERSE);
    taskCk->setChecked(p & PREF_OPEN_TASK_PAGE);
    advChk->setChecked(p & PREF_ADVANCE_FIELD);
    scrollCk->setChecked(p & PREF_RETAIN_POSITION);
    // PREF2_NO_SERIF is the one inverted bit: set means unchecked. A mask that never carried it
    // therefore leaves the serif font on, provided there are two fonts to choose from.
    serifCk->setChecked(!(p2 & PREF2_NO_SERIF) && entryFonts.size() >= 2);
    serifCk->setEnabled(entryFonts.size() >= 2);
    dashCk->setChecked(p2 & PREF2_OPEN_DASHBOARD);

    ((p & PREF_QC_INTERNAL) ? qcIntChk : qcExtChk)->setChecked(true);
    ((p & PREF_QC_CORRECTION) ? qcRfxChk : qcQaChk)->setChecked(true);
    ((p & PREF_FIELD_ALIAS) ? unameCk : gnameCk)->setChecked(true);
    ((p & PREF_CODED_LABEL) ? labelCk : codeCk)->setChecked(true);
    // Calendar wins if both date bits are set, and neither bit means the default display, where
    // imputation has no effect and its box is disabled.
    if (p & PREF_DATE_CALENDAR) {
        dateCCk->setChecked(true);
        imputeCk->setEnabled(true);
    } else if (p & PREF_DATE_JULIAN) {
        dateJCk->setChecked(true);
        imputeCk->setEnabled(true);
    } else {
        dateSCk->setChecked(true);
        imputeCk->setEnabled(false);
    }
    // This must follow the date radios: slotDefaultDate clears the box whenever the default choice
    // is toggled, which would lose the stored bit.
    imputeCk->setChecked(p & PREF_DATE_IMPUTE);
    numNameCk->setChecked(p & PREF_FIELD_NUMBER);
    colorCk->setChecked(p & PREF_FIELD_COLOR);
    expandCk->setChecked(p & PREF_EXPAND_TEXT);
    fvLoadCk->setChecked(p2 & PREF2_REVIEW_ON_LOADED);
    fvSaveCk->setChecked(p2 & PREF2_REVIEW_ON_SAVED);
    ((p & PREF_RECORD_LIST_NAV) ? dvListCk : dvTreeCk)->setChecked(true);
    ((p & PREF_VISIT_NUMBER) ? vNumChk : (p & PREF_VISIT_LABEL) ? vLblChk : vBothChk)->setChecked(true);
    ((p & PREF_PAGE_NUMBER) ? pNumChk : (p & PREF_PAGE_LABEL) ? pLblChk : pBothChk)->setChecked(true);
    ((p & PREF_SITE_NUMBER) ? sNumChk : (p & PREF_SITE_LABEL) ? sLblChk : sBothChk)->setChecked(true);

    // A timeout of 0 is shown as 10 minutes. timeoutMinutes still holds 0 at this point, and the
    // next updatePreference replaces it with the value in the box.
    timeoutBox->setValue(timeout == 0 ? 10 : timeout);
    maxLbl->hide();
    if (bkgdType.isEmpty()) {
        typeBox->setCurrentIndex(0);
    } else {
        // The match is exact, case included. A type that is not in the list leaves the current
        // entry selected.
        const int entry = typeBox->findText(bkgdType, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (entry >= 0)
            typeBox->setCurrentIndex(entry);
    }
    okBtn->setEnabled(true);
    expandVstCk->setFocus();

    // Covers the lock bits 0 to 24. Every group is explicitly enabled or disabled, so locks from
    // an earlier populate do not linger.
    for (int bit = 0; bit <= 24; ++bit)
        setLockGroupEnabled(bit, !(unsigned(lock) & (1u << bit)));
    // The loop has just enabled whole groups, including boxes that depend on another choice. With
    // a lock mask of 0 and crfChk selected, for example, the loop enables autoCrfChk and this line
    // disables it again.
    autoCrfChk->setEnabled(!(unsigned(lock) & PLOCK_AUTO_OPEN_IMAGE) && !oneView);
    imputeCk->setEnabled(!(unsigned(lock) & PLOCK_SHOW_DATE_FIELD) && !dateSCk->isChecked());
}

// ---- the masks ----

QList<QWidget *> PreferenceForm::lockGroup(int bit) const
{
    // The argument is a bit number, not a mask: 6 becomes 1u << 6, which is PLOCK_SCREEN_SPLIT,
    // and yields the six display radios. It must stay below 32, as a wider shift is undefined.
    switch (1u << bit) {
    case PLOCK_OPEN_FIRST_PAGE:
        return { pageCk };
    case PLOCK_ADVANCE_FIELD:
        return { advChk };
    case PLOCK_OPEN_TASK_PAGE:
        return { taskCk };
    case PLOCK_WARN_TRAVERSE:
        return { warnCk };
    case PLOCK_RETAIN_POSITION:
        return { scrollCk };
    case PLOCK_AUTO_OPEN_IMAGE:
        return { autoCrfChk };
    case PLOCK_SCREEN_SPLIT:
        return { crfChk, stickyChk, splitHchk, splitHRchk, splitVchk, splitVBchk };
    case PLOCK_SHOW_VISIT:
        return { vBothChk, vNumChk, vLblChk };
    case PLOCK_SHOW_PLATE:
        return { pBothChk, pNumChk, pLblChk };
    case PLOCK_SHOW_SITE:
        return { sBothChk, sNumChk, sLblChk };
    case PLOCK_QUERY_USAGE:
        return { qcExtChk, qcIntChk };
    case PLOCK_QUERY_TYPE:
        return { qcRfxChk, qcQaChk };
    case PLOCK_SHOW_FIELD_NAME:
        return { gnameCk, unameCk, numNameCk };
    case PLOCK_SHOW_CODED_FIELD:
        return { codeCk, labelCk };
    case PLOCK_SHOW_DATE_FIELD:
        // The imputation box belongs to the group, so a lock on the date display disables it
        // together with the radios.
        return { dateCCk, dateJCk, dateSCk, imputeCk };
    case PLOCK_SHOW_FIELD_COLOR:
        return { colorCk };
    case PLOCK_EXPAND_TEXT:
        return { expandCk };
    case PLOCK_BACKGROUND_COLOR:
        return { blackChk, whiteChk, colorChk };
    case PLOCK_BACKGROUND_TYPE:
        return { typeBox };
    case PLOCK_EXPAND_VISITS:
        return { expandVstCk };
    case PLOCK_REVIEW_ON_LOADED:
        return { fvLoadCk };
    case PLOCK_REVIEW_ON_SAVED:
        return { fvSaveCk };
    case PLOCK_RECORD_LIST_NAV:
        return { dvTreeCk, dvListCk };
    case PLOCK_AUTO_LOGOUT:
        return { timeoutBox };
    case PLOCK_OPEN_DASHBOARD:
        return { dashCk };
    // Numbers without a group give an empty list, so setLockGroupEnabled does nothing for them and
    // representative returns null.
    default:
        return {};
    }
}

// Names the one control whose enabled state is read back as the group's lock bit. Groups with
// several controls have their entry here; those with a single control use the default branch.
QWidget *PreferenceForm::representative(int bit) const
{
    switch (1u << bit) {
    case PLOCK_SCREEN_SPLIT:
        return splitHchk;
    case PLOCK_SHOW_VISIT:
        return vNumChk;
    case PLOCK_SHOW_PLATE:
        return pNumChk;
    case PLOCK_SHOW_SITE:
        return sNumChk;
    case PLOCK_QUERY_USAGE:
        return qcExtChk;
    case PLOCK_QUERY_TYPE:
        return qcRfxChk;
    case PLOCK_SHOW_FIELD_NAME:
        return gnameCk;
    case PLOCK_SHOW_CODED_FIELD:
        return codeCk;
    case PLOCK_SHOW_DATE_FIELD:
        // Not imputeCk, which is also disabled whenever the default display is chosen and so says
        // nothing certain about the lock.
        return dateSCk;
    case PLOCK_BACKGROUND_COLOR:
        return blackChk;
    case PLOCK_RECORD_LIST_NAV:
        return dvListCk;
    default: {
        const QList<QWidget *> group = lockGroup(bit);
        return group.isEmpty() ? nullptr : group.first();
    }
    }
}

// Treats all members alike, including those that depend on another choice. populate and
// enableGroup apply those conditions again after calling it.
void PreferenceForm::setLockGroupEnabled(int bit, bool enabled)
{
    for (QWidget *w : lockGroup(bit))
        w->setEnabled(enabled);
}

// Rebuilds the masks and minutes from the controls and overwrites the fields. With useEc the
// record-scope texts are laid over the result, while the controls themselves stay untouched.
void PreferenceForm::updatePreference(bool useEc)
{
    timeoutMinutes = timeoutBox->value();
    unsigned p = 0;
    unsigned p2 = 0;

    // The chain always yields one bit, with PREF_TOGGLE_VIEW as the last resort, which keeps the
    // rule that exactly one display-method bit is set.
    p |= splitHchk->isChecked()   ? PREF_SPLIT_DATA_LEFT
        : splitHRchk->isChecked() ? PREF_SPLIT_IMAGE_LEFT
        : splitVchk->isChecked()  ? PREF_SPLIT_DATA_TOP
        : splitVBchk->isChecked() ? PREF_SPLIT_IMAGE_TOP
        : stickyChk->isChecked()  ? PREF_STICKY_TOGGLE
                                  : PREF_TOGGLE_VIEW;
    const auto bit = [&p](bool on, unsigned b) {
        if (on)
            p |= b;
    };
    bit(scrollCk->isChecked(), PREF_RETAIN_POSITION);
    // Colour has no bit of its own: it is the absence of both background bits. The rows for date,
    // visit, plate and site store their default choice in the same way.
    p |= blackChk->isChecked() ? PREF_BG_BLACK : whiteChk->isChecked() ? PREF_BG_WHITE : 0;
    bit(expandVstCk->isChecked(), PREF_EXPAND_VISITS);
    bit(pageCk->isChecked(), PREF_OPEN_FIRST_PAGE);
    bit(taskCk->isChecked(), PREF_OPEN_TASK_PAGE);
    bit(warnCk->isChecked(), PREF_WARN_TRAVERSE);
    bit(qcIntChk->isChecked(), PREF_QC_INTERNAL);
    bit(qcRfxChk->isChecked(), PREF_QC_CORRECTION);
    bit(unameCk->isChecked(), PREF_FIELD_ALIAS);
    bit(numNameCk->isChecked(), PREF_FIELD_NUMBER);
    bit(labelCk->isChecked(), PREF_CODED_LABEL);
    p |= dateCCk->isChecked() ? PREF_DATE_CALENDAR : dateJCk->isChecked() ? PREF_DATE_JULIAN : 0;
    // Kept while disabled: an imputation stored with no date display stays.
    bit(imputeCk->isChecked(), PREF_DATE_IMPUTE);
    bit(colorCk->isChecked(), PREF_FIELD_COLOR);
    bit(expandCk->isChecked(), PREF_EXPAND_TEXT);
    bit(advChk->isChecked(), PREF_ADVANCE_FIELD);
    p |= vNumChk->isChecked() ? PREF_VISIT_NUMBER : vLblChk->isChecked() ? PREF_VISIT_LABEL : 0;
    p |= pNumChk->isChecked() ? PREF_PAGE_NUMBER : pLblChk->isChecked() ? PREF_PAGE_LABEL : 0;
    p |= sNumChk->isChecked() ? PREF_SITE_NUMBER : sLblChk->isChecked() ? PREF_SITE_LABEL : 0;
    bit(dvListCk->isChecked(), PREF_RECORD_LIST_NAV);
    if (fvLoadCk->isChecked())
        p2 |= PREF2_REVIEW_ON_LOADED;
    if (fvSaveCk->isChecked())
        p2 |= PREF2_REVIEW_ON_SAVED;
    if (!serifCk->isChecked())
        p2 |= PREF2_NO_SERIF;
    if (dashCk->isChecked())
        p2 |= PREF2_OPEN_DASHBOARD;

    // Held back from the mask until the end, because a record-scope ScreenSplit may still change
    // the display method that decides whether the bit is allowed.
    bool autoOpen = autoCrfChk->isChecked();
    if (useEc) {
        for (int i = 0; i < EcPrefCount; ++i)
            EcPrefs::overlay(EcPrefAttr(i), ecPref->text[i], p, p2);
        const QString &kept = (*ecPref)[EcPrefAttr::AutoOpenImage];
        if (!kept.isEmpty())
            autoOpen = same(kept, QStringLiteral("Yes"));
        const QString &minutes = (*ecPref)[EcPrefAttr::AutoLogout];
        if (!minutes.isEmpty()) {
            // The stored minutes are capped again because the maximum may have dropped since: a
            // stored 60 with a maximum of 30 gives 30. Text that is not an integer gives 0.
            bool ok = false;
            const int m = minutes.toInt(&ok);
            timeoutMinutes = ok ? qMin(m, timeoutBox->maximum()) : 0;
        }
    }
    // Must come after the overlays, so that it judges the display method finally in force and not
    // the one in the controls.
    p = EcPrefs::withAutoOpen(p, autoOpen);

    // The lock mask is read from the widgets, not carried over from populate, so a group that
    // enableGroup has just disabled shows up here. The range must match the loop in populate.
    unsigned lock = 0;
    for (int b = 0; b <= 24; ++b) {
        QWidget *w = representative(b);
        if (w && !w->isEnabled())
            lock |= 1u << b;
    }
    preferMask = int(p);
    prefer2Mask = int(p2);
    lockMask = int(lock);
}

// An empty result means the default type. With useEc a stored record-scope type comes first, and
// if it equals the text of entry 0 it is also reported as empty, so both ways of choosing the
// default compare equal in emitChanges.
QString PreferenceForm::getBkgdType(bool useEc) const
{
    const QString &kept = (*ecPref)[EcPrefAttr::BackgroundType];
    if (useEc && !kept.isEmpty())
        return typeBox->count() > 0 && kept == typeBox->itemText(0) ? QString() : kept;
    // Covers both entry 0 and -1, the index of a box without a selection.
    if (typeBox->currentIndex() <= 0)
        return QString();
    return typeBox->currentText();
}

// ---- edit-check preferences ----

PreferenceForm::Effective PreferenceForm::effective(bool useEc)
{
    // The snapshot below reads the fields this call refreshes, so it has to run first. Taking a
    // snapshot therefore changes the form's masks as a side effect.
    updatePreference(useEc);
    return { lockMask, preferMask, prefer2Mask, getBkgdType(useEc), timeoutMinutes };
}

// Compares part by part, so a change to the first mask alone emits only PreferChanged. flag
// travels with the background type and saveMinutes with the minutes.
void PreferenceForm::emitChanges(const Effective &before, const Effective &after, bool flag, bool saveMinutes)
{
    if (after.lock != before.lock)
        emit PreferLockChanged(after.lock);
    if (after.prefer != before.prefer)
        emit PreferChanged(after.prefer);
    if (after.prefer2 != before.prefer2)
        emit Prefer2Changed(after.prefer2);
    if (after.bkgd != before.bkgd)
        emit PreferBkgdChanged(after.bkgd, flag);
    if (after.minutes != before.minutes)
        emit AutoLogoutChanged(after.minutes, saveMinutes);
}

int PreferenceForm::backgroundEntry(const QString &value) const
{
    // Handled before the study lookup, so " default " gives entry 0 whatever text that entry
    // shows.
    if (same(value.trimmed(), QStringLiteral("Default")))
        return typeBox->count() > 0 ? 0 : -1;
    // An edit check may give a value that the study maps to a label, and the box lists labels.
    // Without a study or a label, the value itself is compared.
    QString label = study ? study->crfTypeMap.getLabel(value) : QString();
    if (label.isEmpty())
        label = value;
    for (int i = 0; i < typeBox->count(); ++i)
        if (same(typeBox->itemText(i), label))
            return i;
    return -1;
}

// Scope 0 keeps the value in ecPref and leaves the controls alone. Scope 1 writes it to the
// controls and enables the group, and scope 2 writes it and disables the group. On false,
// errorText holds the reason.
bool PreferenceForm::setEcPref(const QString &attribute, const QString &value, int scope)
{
    if (attribute.isEmpty() || value.isEmpty()) {
        errorText = tr("Preference attribute and value are required.");
        return false;
    }
    if (scope < 0 || scope > 2) {
        errorText = tr("Invalid preference scope specified.");
        return false;
    }
    errorText.clear();
    // Taken with the record-scope texts included, since those are part of what is in force before
    // the change.
    const Effective before = effective(true);

    EcPrefAttr attr;
    if (!EcPrefs::findAttribute(attribute.trimmed(), &attr)) {
        errorText = tr("Invalid preference attribute: %1").arg(attribute);
        return false;
    }
    QString canonical;
    int typeIndex = -1;
    int minutes = 0;
    if (attr == EcPrefAttr::BackgroundType) {
        typeIndex = backgroundEntry(value);
        if (typeIndex >= 0)
            canonical = typeBox->itemText(typeIndex);
    } else if (attr == EcPrefAttr::AutoLogout) {
        bool ok = false;
        // Read as a double so that fractions are accepted and cut off: "45.7" gives 45 under a
        // maximum of 60, and 30 under a maximum of 30.
        const double number = value.trimmed().toDouble(&ok);
        if (ok && std::isfinite(number) && number >= 1) {
            // Never past the maximum the user's role allows.
            const double whole = std::trunc(qMin(number, double(timeoutBox->maximum())));
            minutes = int(whole);
            canonical = QString::number(minutes);
        }
    } else {
        canonical = EcPrefs::canonicalValue(attr, value);
    }
    // An empty text is the common sign of refusal from all three branches. No control and no
    // stored text has been changed up to here.
    if (canonical.isEmpty()) {
        errorText = tr("Invalid preference %1: %2").arg(attribute, value);
        return false;
    }

    (*ecPref)[attr].clear();
    // The attribute's earlier record-scope text has just been cleared. Left in place, it would go
    // on overriding the value that scopes 1 and 2 write to the controls.
    if (scope == 0) {
        (*ecPref)[attr] = canonical;
    } else {
        // The controls come first, because enableGroup looks at the radios to decide whether a
        // dependent box may be enabled.
        writeControls(attr, canonical, typeIndex, minutes);
        enableGroup(attr, scope == 1);
    }
    const Effective after = effective(true);
    // Puts the fields back to what the controls alone say, before any signal goes out. The
    // record-scope values reach the listeners through the snapshot, not through the fields.
    updatePreference(false);
    emitChanges(before, after, true, attr == EcPrefAttr::AutoLogout && scope > 0);
    return true;
}

// Expects a text that setEcPref has already made canonical. typeIndex matters only for
// BackgroundType and minutes only for AutoLogout.
void PreferenceForm::writeControls(EcPrefAttr attr, const QString &v, int typeIndex, int minutes)
{
    const bool yes = v == QLatin1String("Yes");
    // Pairs values and buttons by position: the second canonical value checks the second button.
    // Each button list below must therefore keep the order of canonicalValues; a text not found
    // checks nothing.
    const auto pick = [&v](const QStringList &values, std::initializer_list<QAbstractButton *> buttons) {
        const int i = values.indexOf(v);
        if (i >= 0 && i < int(buttons.size()))
            buttons.begin()[i]->setChecked(true);
    };
    switch (attr) {
    case EcPrefAttr::ExpandVisits:
        expandVstCk->setChecked(yes);
        break;
    case EcPrefAttr::OpenFirstPage:
        pageCk->setChecked(yes);
        break;
    case EcPrefAttr::AdvanceField:
        advChk->setChecked(yes);
        break;
    case EcPrefAttr::OpenTaskPage:
        taskCk->setChecked(yes);
        break;
    case EcPrefAttr::WarnTraverse:
        warnCk->setChecked(yes);
        break;
    case EcPrefAttr::RetainPosition:
        scrollCk->setChecked(yes);
        break;
    case EcPrefAttr::OpenDashboard:
        dashCk->setChecked(yes);
        break;
    case EcPrefAttr::AutoOpenImage:
        // The box may end up checked under a method that shows one view at a time; withAutoOpen
        // then leaves the bit out of the mask.
        autoCrfChk->setChecked(yes);
        break;
    case EcPrefAttr::ShowFieldColor:
        colorCk->setChecked(yes);
        break;
    case EcPrefAttr::ExpandText:
        expandCk->setChecked(yes);
        break;
    case EcPrefAttr::ReviewOnLoaded:
        fvLoadCk->setChecked(yes);
        break;
    case EcPrefAttr::ReviewOnSaved:
        fvSaveCk->setChecked(yes);
        break;
    case EcPrefAttr::RecordListNavigation:
        (yes ? dvListCk : dvTreeCk)->setChecked(true);
        break;
    case EcPrefAttr::ScreenSplit:
        pick(EcPrefs::canonicalValues(attr), { crfChk, stickyChk, splitHchk, splitHRchk, splitVchk, splitVBchk });
        break;
    case EcPrefAttr::ShowVisit:
        pick(EcPrefs::canonicalValues(attr), { vBothChk, vNumChk, vLblChk });
        break;
    case EcPrefAttr::ShowPlate:
        pick(EcPrefs::canonicalValues(attr), { pBothChk, pNumChk, pLblChk });
        break;
    case EcPrefAttr::ShowSite:
        pick(EcPrefs::canonicalValues(attr), { sBothChk, sNumChk, sLblChk });
        break;
    case EcPrefAttr::QueryUsage:
        pick(EcPrefs::canonicalValues(attr), { qcExtChk, qcIntChk });
        break;
    case EcPrefAttr::QueryType:
        // The order follows the canonical values. lockGroup lists the same two radios the other
        // way round, where order does not matter.
        pick(EcPrefs::canonicalValues(attr), { qcQaChk, qcRfxChk });
        break;
    case EcPrefAttr::ShowFieldName:
        (v.endsWith(QLatin1String("Unique")) ? unameCk : gnameCk)->setChecked(true);
        // The prefix and the suffix are read separately, so one text sets both the name radio and
        // the number box.
        numNameCk->setChecked(v.startsWith(QLatin1String("Number")));
        break;
    case EcPrefAttr::ShowCodedField:
        pick(EcPrefs::canonicalValues(attr), { codeCk, labelCk });
        break;
    case EcPrefAttr::ShowDateField:
        // The radio first: leaving "default" unchecks the imputation.
        if (v == QLatin1String("Default")) {
            dateSCk->setChecked(true);
        } else {
            (v.startsWith(QLatin1String("Julian")) ? dateJCk : dateCCk)->setChecked(true);
            imputeCk->setChecked(v.endsWith(QLatin1String("Impute")));
        }
        break;
    case EcPrefAttr::BackgroundColor:
        pick(EcPrefs::canonicalValues(attr), { blackChk, whiteChk, colorChk });
        break;
    case EcPrefAttr::BackgroundType:
        typeBox->setCurrentIndex(typeIndex);
        break;
    case EcPrefAttr::AutoLogout:
        timeoutBox->setValue(minutes);
        break;
    }
}

void PreferenceForm::enableGroup(EcPrefAttr attr, bool enabled)
{
    // Turns the lock mask back into a bit number: 1u << 6 stops the loop at 6. Without a match it
    // ends at 25, for which lockGroup returns an empty list.
    int bit = 0;
    while (bit < 25 && (1u << bit) != EcPrefs::lockBit(attr))
        ++bit;
    setLockGroupEnabled(bit, enabled);
    // A disabled group needs nothing more, since its dependent boxes have to stay disabled
    // whatever the radios say.
    if (!enabled)
        return;
    if (attr == EcPrefAttr::AutoOpenImage)
        autoCrfChk->setEnabled(!crfChk->isChecked() && !stickyChk->isChecked());
    else if (attr == EcPrefAttr::ShowDateField)
        imputeCk->setEnabled(!dateSCk->isChecked());
}

QString PreferenceForm::getEcPref(const QString &attribute) const
{
    EcPrefAttr attr;
    if (attribute.isEmpty() || !EcPrefs::findAttribute(attribute.trimmed(), &attr))
        return QString();
    // A record-scope text wins over the controls and is returned as stored.
    const QString &kept = (*ecPref)[attr];
    if (!kept.isEmpty())
        return kept;
    if (attr == EcPrefAttr::BackgroundType) {
        const QString type = getBkgdType(true);
        return type.isEmpty() ? QStringLiteral("Default") : type;
    }
    if (attr == EcPrefAttr::AutoLogout)
        return QString::number(timeoutMinutes);
    // Answers from the masks as last computed. The radio and check box slots do not rebuild them,
    // so clicks made since then are not reflected.
    return EcPrefs::describe(attr, unsigned(preferMask), unsigned(prefer2Mask));
}

// Drops all record-scope texts and announces what that changes. Values that scopes 1 and 2 wrote
// to the controls remain, as do their locks.
void PreferenceForm::clearEcPref()
{
    const Effective before = effective(true);
    errorText.clear();
    ecPref->reset();
    const Effective after = effective(false);
    emitChanges(before, after, false, false);
}

// ---- the dialog ----

bool PreferenceForm::refuseMinutesAboveMaximum(QKeyEvent *key)
{
    const QString typed = key->text();
    // Only single digits can be refused here; editing keys, shortcuts and other characters go on
    // to the spin box.
    if (typed.size() != 1 || !typed.at(0).isDigit())
        return false;
    auto *edit = timeoutBox->findChild<QLineEdit *>();
    if (!edit)
        return false;
    // Works out the text the key would produce before the box sees it. With "12" and the cursor at
    // the end, typing 5 gives "125"; with all of it selected, it gives "5".
    QString text = edit->text();
    int at = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        // The cursor may stand at either end of a selection, but the replacement begins at its
        // start.
        at = edit->selectionStart();
        text.remove(at, edit->selectedText().size());
    }
    text.insert(at, typed);
    bool ok = false;
    // Parsed as 64 bits so that a number too long for an int still compares as too large. Text
    // that cannot be parsed is left to the spin box to judge.
    const qint64 wanted = text.trimmed().toLongLong(&ok);
    if (!ok || wanted <= timeoutBox->maximum()) {
        maxLbl->hide();
        return false;
    }
    // Say so, rather than leaving the shorter number as if it were chosen.
    timeoutBox->setValue(timeoutBox->maximum());
    // With the maximum selected, the next digit replaces it instead of being appended and refused
    // again.
    timeoutBox->selectAll();
    maxLbl->setText(tr("%1 minutes is more than your role allows: the most is %2 minutes.")
                        .arg(QString::number(wanted), QString::number(timeoutBox->maximum())));
    maxLbl->show();
    return true;
}

// Judged by the visible text, so an emptied field disables OK, as do 0 and anything that is not a
// whole number.
void PreferenceForm::updateOkButton()
{
    bool ok = false;
    const int minutes = timeoutBox->cleanText().trimmed().toInt(&ok);
    okBtn->setEnabled(ok && minutes > 0);
}

bool PreferenceForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only what the user types counts: OK stays disabled until the first
    // populate however often the box is shown or painted.
    if (watched == timeoutBox && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const bool refused
            = event->type() == QEvent::KeyPress && refuseMinutesAboveMaximum(static_cast<QKeyEvent *>(event));
        // On a key press the box has not handled the key yet, so this still sees the old text,
        // except after a refusal. The release and the textChanged signal bring the button up to
        // date.
        updateOkButton();
        if (refused)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

int PreferenceForm::exec()
{
    // Runs once, so groups the user opens or closes later keep their state at the next call. The
    // data, image and screen groups are left open.
    if (firstExec) {
        firstExec = false;
        slotHideRecord();
        slotHideQc();
        slotHideListView();
        slotHideFaxView();
        slotHideLogout();
        fitOpenGroups();
    }
    int answer = 0;
    // An answer supplied in advance goes through the same slots as the buttons, so the masks are
    // updated just as for a real click, but no event loop is started.
    if (ModalSeam::takeNextAnswer(QStringLiteral("PreferenceForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("PreferenceForm"), windowTitle(), userLbl->text());
        if (answer == QDialog::Accepted)
            slotOk();
        else
            slotCancel();
        return answer;
    }
    return QDialog::exec();
}

void PreferenceForm::slotOk()
{
    errorText.clear();
    // The record-scope texts go before the masks are rebuilt, so what the user accepts is exactly
    // what the controls show. None of the change signals is emitted here.
    ecPref->reset();
    updatePreference(false);
    accept();
}

void PreferenceForm::slotCancel()
{
    reject();
}

// ---- exclusive choices ----

void PreferenceForm::keepOneChecked(QRadioButton *radio, bool on, std::initializer_list<QRadioButton *> others)
{
    // Unchecking another radio runs that radio's own slot with on false. It finds this one checked
    // and returns, which ends the recursion: vNumChk on, vBothChk off, slotVisitBoth(false) sees
    // vNumChk and stops.
    if (on) {
        for (QRadioButton *o : others)
            o->setChecked(false);
        return;
    }
    // Reached when the radio was unchecked. If another is on, the row is in order; if none is, the
    // radio is checked again, so a row cannot be left without a choice.
    for (QRadioButton *o : others)
        if (o->isChecked())
            return;
    radio->setChecked(true);
}

// The list must name every other radio in the row. If one were left out, both could stay checked
// at the same time.
void PreferenceForm::slotVisitBoth(bool on)
{
    keepOneChecked(vBothChk, on, { vNumChk, vLblChk });
}

void PreferenceForm::slotVisitNumber(bool on)
{
    keepOneChecked(vNumChk, on, { vLblChk, vBothChk });
}

void PreferenceForm::slotVisitLabel(bool on)
{
    keepOneChecked(vLblChk, on, { vNumChk, vBothChk });
}

void PreferenceForm::slotPageBoth(bool on)
{
    keepOneChecked(pBothChk, on, { pNumChk, pLblChk });
}

void PreferenceForm::slotPageNumber(bool on)
{
    keepOneChecked(pNumChk, on, { pLblChk, pBothChk });
}

void PreferenceForm::slotPageLabel(bool on)
{
    keepOneChecked(pLblChk, on, { pNumChk, pBothChk });
}

void PreferenceForm::slotSiteBoth(bool on)
{
    keepOneChecked(sBothChk, on, { sNumChk, sLblChk });
}

void PreferenceForm::slotSiteNumber(bool on)
{
    keepOneChecked(sNumChk, on, { sLblChk, sBothChk });
}

void PreferenceForm::slotSiteLabel(bool on)
{
    keepOneChecked(sLblChk, on, { sNumChk, sBothChk });
}

void PreferenceForm::slotBgBlack(bool on)
{
    keepOneChecked(blackChk, on, { whiteChk, colorChk });
}

void PreferenceForm::slotBgWhite(bool on)
{
    keepOneChecked(whiteChk, on, { colorChk, blackChk });
}

void PreferenceForm::slotBgColor(bool on)
{
    keepOneChecked(colorChk, on, { whiteChk, blackChk });
}

// With a single alternative the radio can only go off when the other comes on; unchecking it alone
// switches it straight back.
void PreferenceForm::slotQcExternal(bool on)
{
    keepOneChecked(qcExtChk, on, { qcIntChk });
}

void PreferenceForm::slotQcInternal(bool on)
{
    keepOneChecked(qcIntChk, on, { qcExtChk });
}

void PreferenceForm::slotQcQA(bool on)
{
    keepOneChecked(qcQaChk, on, { qcRfxChk });
}

void PreferenceForm::slotQcRefax(bool on)
{
    keepOneChecked(qcRfxChk, on, { qcQaChk });
}

void PreferenceForm::slotDVtree(bool on)
{
    keepOneChecked(dvTreeCk, on, { dvListCk });
}

void PreferenceForm::slotDVlist(bool on)
{
    keepOneChecked(dvListCk, on, { dvTreeCk });
}

// ---- display method and date display ----

void PreferenceForm::slotToggleImage(bool)
{
    // Reads both radios instead of the argument, because the signal also comes from a radio being
    // switched off and the other one may now be on.
    if (crfChk->isChecked() || stickyChk->isChecked()) {
        autoCrfChk->setChecked(false);
        autoCrfChk->setEnabled(false);
    } else {
        autoCrfChk->setEnabled(true);
    }
}

void PreferenceForm::slotStickyToggle(bool on)
{
    slotToggleImage(on);
}

void PreferenceForm::slotSplitHorizontal(bool)
{
    // This also runs when a split radio goes off. The test keeps it from enabling the box when
    // neither of its two radios is on any more.
    if (splitHchk->isChecked() || splitHRchk->isChecked())
        autoCrfChk->setEnabled(true);
}

void PreferenceForm::slotSplitVertical(bool)
{
    if (splitVchk->isChecked() || splitVBchk->isChecked())
        autoCrfChk->setEnabled(true);
}

void PreferenceForm::slotDefaultDate(bool)
{
    // Connected to the default radio alone, so switching between calendar and Julian dates keeps
    // the imputation, while entering or leaving the default clears it.
    imputeCk->setEnabled(!dateSCk->isChecked());
    imputeCk->setChecked(false);
}

// ---- collapsible groups ----

void PreferenceForm::showGroup(QGroupBox *group, QToolButton *hideBtn, QToolButton *showBtn, bool show)
{
    // The same size hint is added on opening and taken off on closing: from a total of 900,
    // closing a group of 120 leaves 780, and opening it again restores 900.
    const int h = group->sizeHint().height();
    // A minimum height other than the one last held to the screen was set
    // from outside (the main window sets the first): the groups grow from it.
    if (minimumHeight() != heldHeight)
        groupsHeight = minimumHeight();
    groupsHeight = qMax(0, groupsHeight + (show ? h : -h));
    hideBtn->setVisible(show);
    showBtn->setVisible(!show);
    group->setVisible(show);
    fitOpenGroups();
    // Grown low on the screen, it moves up as far as it must.
    if (isVisible())
        ScreenFit::fitWindow(this);
}

void PreferenceForm::fitOpenGroups()
{
    const QSize room = ScreenFit::availableSize(this);
    // groupsHeight keeps the full height the open groups want, even beyond the screen. With 1000
    // wanted and room for 800 the window is held at 800 and scrolls; closing 300 leaves 700 and no
    // scrolling.
    const bool scrolls = groupsHeight > room.height();
    heldHeight = scrolls ? room.height() : groupsHeight;
    // Kept in heldHeight as well, so that showGroup can tell this minimum from one set by other
    // code.
    setMinimumHeight(heldHeight);
    // The scroll bar takes its width beside the groups, not from them.
    int width = minimumWidth();
    if (scrolls) {
        width += groupsArea->verticalScrollBar()->sizeHint().width();
        setMaximumWidth(qMax(maximumWidth(), width));
    }
    // Leaves 20 pixels of slack where the screen allows it: with room for 800, a held height of
    // 700 opens at 720, but 790 opens at 800.
    resize(width, qMin(heldHeight + 20, room.height()));
}

void PreferenceForm::slotHideData()
{
    // The closing button goes before the opening one in the call. Swapped, the button left visible
    // would be the one for the state the group is already in.
    showGroup(datBox, datH, datS, false);
}

void PreferenceForm::slotShowData()
{
    showGroup(datBox, datH, datS, true);
}

void PreferenceForm::slotHideImage()
{
    showGroup(imgBox, imgH, imgS, false);
}

void PreferenceForm::slotShowImage()
{
    showGroup(imgBox, imgH, imgS, true);
}

// Besides the button, exec calls this on its first run, as it does the hide slots of the query,
// list view, fax view and logout groups.
void PreferenceForm::slotHideRecord()
{
    showGroup(recBox, recH, recS, false);
}

void PreferenceForm::slotShowRecord()
{
    showGroup(recBox, recH, recS, true);
}

void PreferenceForm::slotHideQc()
{
    showGroup(qcBox, qcH, qcS, false);
}

void PreferenceForm::slotShowQc()
{
    showGroup(qcBox, qcH, qcS, true);
}

void PreferenceForm::slotHideListView()
{
    showGroup(lvBox, lvH, lvS, false);
}

void PreferenceForm::slotShowListView()
{
    showGroup(lvBox, lvH, lvS, true);
}

void PreferenceForm::slotHideFaxView()
{
    showGroup(fvBox, fvH, fvS, false);
}

void PreferenceForm::slotShowFaxView()
{
    showGroup(fvBox, fvH, fvS, true);
}

void PreferenceForm::slotHideScreen()
{
    showGroup(scrBox, scrH, scrS, false);
}

void PreferenceForm::slotShowScreen()
{
    showGroup(scrBox, scrH, scrS, true);
}

void PreferenceForm::slotHideLogout()
{
    // Only the visibility changes: timeoutBox keeps its value while hidden, and updatePreference
    // still reads it.
    showGroup(autoBox, autoH, autoS, false);
}

void PreferenceForm::slotShowLogout()
{
    showGroup(autoBox, autoH, autoS, true);
}
