// The List tab's page image pane: opening and closing it, the display
// preferences that arrange table and image, the image resolution, full
// screen, the pane control of small screens and scrolling to the field.

#include "lists/gui/ListForm.h"

#include "dataview/canvas/CrfView.h"
#include "entry/FieldData.h"
#include "entry/gui/EdcColor.h"
#include "import/gui/ImpForm.h"
#include "lists/gui/FindField.h"
#include "lists/gui/FindMeta.h"
#include "lists/gui/ListFormState.h"
#include "lists/gui/ModFindField.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/common/VXtableView.h"
#include "login/BlindedFields.h"
#include "media/gui/MediaStack.h"
#include "model/ModRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/TextFunctions.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace listform;

namespace {

// Arranges the data side (imgFm) and the page image (crfFm) inside imgSplitter as the bits of one
// preference word direct. setPreference keeps that word in curr_prefer, and the button and
// availability slots read it later to decide whether the image replaces the data, shares the
// splitter with it or closes. showPageImage and showRecordMedia look up the blinded rectangles
// before handing an image to the media pane. Apart from this, auto_state drives the first pane of
// mainSplitter where big_screen is false: windowSplit applies the state, and event() closes the
// pane once the mouse has left auto_rect.
constexpr int ToggleMethod = 0x1;
constexpr int SplitLeftRight = 0x2;
constexpr int SplitTopBottom = 0x4;
constexpr int ColourWhite = 0x8;
constexpr int ColourBlack = 0x10;
constexpr int AutoOpen = 0x20;
constexpr int StickyToggle = 0x10000;
constexpr int AliasNames = 0x20000;
constexpr int NumberedNames = 0x40000;
constexpr int ImageLeft = 0x4000000;
constexpr int ImageTop = 0x8000000;

QPixmap picture(const char *name)
{
    return QPixmap(QStringLiteral(":/listform/") + QLatin1String(name));
}

// Either bit makes the image take the place of the data instead of sharing the splitter with it.
bool isToggle(int word)
{
    return (word & (ToggleMethod | StickyToggle)) != 0;
}

// ImageTop counts as well as SplitTopBottom, since an image above the data needs a vertical
// splitter too.
bool isVerticalSplit(int word)
{
    return (word & (SplitTopBottom | ImageTop)) != 0;
}

} // namespace

void ListForm::slotImgBtn()
{
    if (imgBtn->isChecked()) {
        if (isToggle(curr_prefer)) {
            crfFm->show();
            imgFm->hide();
            imgSplitter->setSizes({ 0, 100 });
        } else {
            // Splitter sizes act as relative weights, so two equal halves share the space evenly:
            // widths of 600 and 400 give { 500, 500 }.
            if (imgSplitSizes.isEmpty()) {
                const int half = (imgFm->width() + crfFm->width()) / 2;
                imgSplitSizes = { half, half };
            }
            imgSplitter->setSizes(imgSplitSizes);
            imgFm->show();
            crfFm->show();
        }
        if (!moduleMode && pltNode) {
            const int plate = itemNumber(pltNode);
            // For these three plates, or without a current record, the pane opens but no image is
            // requested for it.
            if (plate != 510 && plate != 511 && plate != 999 && currRecord)
                showPageImage(currRecord->getImageName(), plate);
        } else if (moduleMode && modNode && currMod) {
            showPageImage(currMod->getImageName(), int(currMod->getPlateNumber()));
        }
        scrollTimer.start(200);
        return;
    }
    // Handle 1 sits between the two panes; handle() gives null when the splitter has fewer
    // widgets.
    if (QSplitterHandle *handle = imgSplitter->handle(1))
        handle->hide();
    imgFm->show();
    crfFm->hide();
    imgSplitter->setSizes({ 100, 0 });
}

void ListForm::slotChangeImageIcon(bool available)
{
    // With ToggleMethod the image has replaced the data, so it closes at once. Otherwise hideTimer
    // waits 200 ms, and an image that arrives within that time stops it below, which spares the
    // pane a close and reopen between rows.
    if (!available) {
        if (curr_prefer & ToggleMethod)
            slotHideCrfWindow();
        else
            hideTimer.start(200);
        return;
    }
    hideTimer.stop();
    imgBtn->setIcon(picture("image_xpm"));
    if ((curr_prefer & AutoOpen) && !imgBtn->isChecked())
        imgBtn->setChecked(true);
    // Opens the pane only if it is still hidden, and brings back the handle that slotImgBtn hides
    // on closing.
    if (imgBtn->isChecked() && crfFm->isHidden()) {
        if (QSplitterHandle *handle = imgSplitter->handle(1))
            handle->show();
        crfFm->show();
    }
}

void ListForm::slotHideCrfWindow()
{
    imgBtn->setIcon(picture("none_xpm"));
    // In a plain split the pane stays open without an image and only the icon changes; closing is
    // for the modes that replace the data or open by themselves.
    if (!(curr_prefer & (ToggleMethod | AutoOpen)))
        return;
    if (imgFm->isHidden())
        imgFm->show();
    imgBtn->setChecked(false);
    if (!crfFm->isHidden())
        crfFm->hide();
}

void ListForm::slotChangeHDIcon(bool available)
{
    // Remembered even while the button is off, because slotSwitchResolution reads it when it sets
    // the final icon.
    is_hd300_available = available;
    if (hdBtn->isChecked())
        hdBtn->setIcon(picture(available ? "HD18_xpm" : "HD18_xpm2"));
}

void ListForm::slotSwitchResolution()
{
    const bool high = hdBtn->isChecked();
    hdBtn->setIcon(picture(high ? "HD18_xpm2" : "SD18_xpm"));
    // The choice is stored and announced before the study is checked, so it holds with no study
    // open.
    highRes = high;
    emit ResolutionChanged(high);
    Study *s = study();
    if (!s)
        return;
    QString image;
    int imagePlate = 0;
    // A hidden pane has no image to redraw, but the study is still told of the new resolution
    // below.
    if (!crfFm->isHidden()) {
        if (moduleMode && currMod && currMod->count() > 0) {
            image = currMod->getImageName();
            imagePlate = int(currMod->getPlateNumber());
        } else if (!moduleMode && pltNode && currRecord && currRecord->count() > 0) {
            const int plate = itemNumber(pltNode);
            if (plate != 510 && plate != 511 && plate != 999) {
                image = currRecord->getImageName();
                imagePlate = int(currRecord->getPlateNumber());
            }
        }
        if (!isFaxImage(image))
            image.clear();
    }
    if (s->switchResolution(high, image) && isFaxImage(image))
        showPageImage(image, imagePlate);
    // Done last, so that the icon shows the availability as it stands after the switch and redraw.
    if (hdBtn->isChecked())
        hdBtn->setIcon(picture(is_hd300_available ? "HD18_xpm" : "HD18_xpm2"));
}

void ListForm::setResolution(bool high)
{
    highRes = high;
    // Signals are blocked so that setting the button from outside does not act like a click; the
    // previous blocking state is put back afterwards.
    const bool blocked = hdBtn->blockSignals(true);
    hdBtn->setChecked(high);
    hdBtn->setIcon(picture(high ? "HD18_xpm2" : "SD18_xpm"));
    hdBtn->blockSignals(blocked);
}

// Returns false when there is nothing to scroll, either because the view is not visible or because
// its vertical bar is not. True does not mean the position changed: the bar may already have been
// at that end.
bool ListForm::scrollFaxImage(bool top)
{
    if (!crfView || !crfView->isVisible())
        return false;
    QScrollBar *bar = crfView->verticalScrollBar();
    if (!bar || !bar->isVisible())
        return false;
    bar->setValue(top ? bar->minimum() : bar->maximum());
    return true;
}

void ListForm::slotFullScreen()
{
    if (window()->isFullScreen())
        slotExitFullScreen();
    else
        slotEnterFullScreen();
}

void ListForm::slotEnterFullScreen()
{
    if (window()->isFullScreen()) {
        slotExitFullScreen();
        return;
    }
    btnFm->hide();
    recQryRsnSplitter->hide();
    // Noted before hiding so that leaving full screen restores the data side only if it was open.
    // isHidden() reports an explicit hide, whatever the state of the parent widgets.
    is_imgFm_visible = !imgFm->isHidden();
    if (is_imgFm_visible)
        imgFm->hide();
    if (crfFm->layout())
        crfFm->layout()->setContentsMargins(0, 0, 0, 0);
    emit EnterFullScreen();
}

void ListForm::slotExitFullScreen()
{
    if (!window()->isFullScreen())
        return;
    // The window state is not changed here; the signal leaves that to its receiver, while this
    // method restores the panes and the one-pixel margins.
    emit ExitFullScreen();
    recQryRsnSplitter->show();
    btnFm->show();
    if (is_imgFm_visible)
        imgFm->show();
    if (crfFm->layout())
        crfFm->layout()->setContentsMargins(1, 1, 1, 1);
}

void ListForm::slotAutoShow()
{
    // Steps 0, 1, 2 and back to 0: held open, held closed, and open until the mouse leaves.
    auto_state = auto_state >= 2 ? 0 : auto_state + 1;
    // Forced, because auto_rect still belongs to the previous state and must not decide state 2
    // here. The area is taken again only after the split.
    windowSplit(true);
    switch (auto_state) {
    case 0:
        ctlBtn->setArrowType(Qt::RightArrow);
        auto_rect = hotArea();
        break;
    case 1:
        ctlBtn->setArrowType(Qt::LeftArrow);
        // This rectangle has zero width and height, so it contains no point.
        auto_rect = QRect(QPoint(0, 0), QPoint(-1, -1));
        break;
    default:
        ctlBtn->setArrowType(Qt::DownArrow);
        auto_rect = hotArea();
        break;
    }
}

int ListForm::getBinderState() const
{
    return auto_state;
}

void ListForm::setBinderState(int state)
{
    // Stores one less than the wanted state because slotAutoShow advances it: 2 is stored as 1 and
    // becomes 2 again. An out-of-range value such as 7 is stored as -1 and ends as 0.
    auto_state = (state >= 0 && state <= 2) ? state - 1 : -1;
    slotAutoShow();
}

void ListForm::windowSplit(bool force)
{
    if (big_screen)
        return;
    // Collapsing is allowed only while the sizes are set, since a size of 0 would otherwise stop
    // at the pane's minimum. Switching it off again keeps the user from dragging a pane shut.
    mainSplitter->setChildrenCollapsible(true);
    const int h = height();
    QList<int> sizes;
    // A height of 800 gives { 200, 600 }.
    const QList<int> open = { h / 4, h * 75 / 100 };
    const QList<int> closed = { 0, 100 };
    if (auto_state == 0) {
        sizes = open;
        // Despite its name, state_open is false while the first pane is open and true once it is
        // closed; event() relies on this.
        state_open = false;
    } else if (auto_state == 1) {
        sizes = closed;
        state_open = true;
    } else if (!force && !auto_rect.contains(QCursor::pos())) {
        sizes = closed;
        state_open = true;
    } else {
        sizes = open;
        state_open = false;
    }
    mainSplitter->setSizes(sizes);
    mainSplitter->setChildrenCollapsible(false);
}

bool ListForm::event(QEvent *e)
{
    // Only closes the pane, never opens it. The call sets state_open, so later events do not
    // repeat the split, and paint events are left out so that no layout change starts during
    // painting. QCursor::pos() is in screen coordinates, so auto_rect must be too.
    if (e->type() != QEvent::Paint && !state_open && auto_state == 2 && !big_screen
        && !auto_rect.contains(QCursor::pos()))
        windowSplit(false);
    return ViewPage::event(e);
}

void ListForm::setPreference(int word)
{
    pref = word;
    const int old = curr_prefer;
    // An old word of 0 counts as changed, so a first call with 0 still sets up the colours and
    // panes.
    const bool changed = word != old || old == 0;
    // A switch between ways of naming fields drops the search expressions and closes the searches,
    // which were made under the former naming.
    if ((word & NumberedNames) != (old & NumberedNames) || (word & AliasNames) != (old & AliasNames)) {
        clearSearchExpressions();
        closeSearches();
    }
    impForm->setPreference(word);
    dataTable->setPreference(word);
    modTable->setPreference(word);
    modFind->setPreference(word);
    if (word == curr_prefer && !changed)
        return;
    curr_prefer = word;

    EdcColor &colours = fieldColor();
    // Black wins when both colour bits are set: 0x18 gives mode 0, 0x8 alone gives 1 and neither
    // gives 2.
    if (word & ColourBlack) {
        colours.background_mode = 0;
        colours.black_background = true;
    } else {
        colours.background_mode = (word & ColourWhite) ? 1 : 2;
        colours.black_background = false;
    }
    if (changed && crfView)
        crfView->switchBackground();

    // Before first_open is set, or in a toggle mode, the layout starts from the data alone with
    // the image closed. Otherwise the panes that were showing are kept and only rearranged.
    if (!first_open || isToggle(word)) {
        if (isVerticalSplit(word))
            imgSplitter->setOrientation(Qt::Vertical);
        else if (word & (SplitLeftRight | ImageLeft))
            imgSplitter->setOrientation(Qt::Horizontal);
        imgBtn->setChecked(false);
        crfFm->hide();
        imgFm->show();
    } else {
        const bool dataShown = !imgFm->isHidden();
        const bool imageShown = !crfFm->isHidden();
        if (imgSplitSizes.isEmpty()) {
            const int half = isVerticalSplit(word) ? (imgFm->width() + crfFm->width()) / 2
                                                   : (imgFm->height() + crfFm->height()) / 2;
            imgSplitSizes = { half, half };
        }
        imgSplitter->setOrientation(isVerticalSplit(word) ? Qt::Vertical : Qt::Horizontal);
        if (dataShown)
            imgFm->show();
        if (imageShown) {
            crfFm->show();
            imgBtn->setChecked(true);
            imgSplitter->setSizes(imgSplitSizes);
        }
    }
    // Position in the splitter decides the side: index 0 is left or top. insertWidget moves a pane
    // already in the splitter, so 0x8000000 puts the image above the data, and a word without
    // either bit puts the data first again.
    if (word & (ImageLeft | ImageTop)) {
        if (imgSplitter->indexOf(crfFm) != 0)
            imgSplitter->insertWidget(0, crfFm);
    } else if (imgSplitter->indexOf(imgFm) != 0) {
        imgSplitter->insertWidget(0, imgFm);
    }
}

void ListForm::slotScrollToField()
{
    // Does nothing until a field is selected and the image view exists.
    if (currField && crfView)
        crfView->slotEnsureRectVisible(currField->box);
}

// A page image shown by itself keeps the plate's blinded fields covered for
// a user without the right to them.
void ListForm::showPageImage(const QString &image, int plate)
{
    // Fills the member list, not a local one, because the media pane keeps drawing from it after
    // this call. A null pointer means nothing is covered.
    const bool mayAccess = blindedFieldRects(study(), plate, imageBlinded);
    mediaStack->viewMedia(image, mayAccess ? nullptr : &imageBlinded);
}

void ListForm::showRecordMedia(Record *record)
{
    // A null record looks up plate 0 and is still passed on to the media pane.
    const bool mayAccess = blindedFieldRects(study(), record ? int(record->getPlateNumber()) : 0, imageBlinded);
    mediaStack->viewMedia(record, mayAccess ? nullptr : &imageBlinded);
}
