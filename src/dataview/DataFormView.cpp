// The Data page's view controls: the user's display preferences, the page
// image window beside the data-entry view, full screen, image resolution,
// the record pane that hides itself on small screens, and the switch
// between the record tree and the key lists.
#include "dataview/DataForm.h"

#include "app/menus/DataMenu.h"
#include "dataview/ImgView.h"
#include "dataview/KeyView.h"
#include "dataview/PageFormShared.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/CrfView.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/Record.h"
#include "model/Study.h"
#include "qc/gui/QcForm.h"
#include "util/ClientModes.h"
#include "util/TextFunctions.h"

#include <QCursor>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitterHandle>
#include <QToolButton>

// Decides which panes of the Data page are visible, how they share the space and which icons say
// so. setPreference stores the layout bits in curr_prefer, and the image window slots read them
// later to choose between one frame and two. crfFm holds the page image and imgFm the data-entry
// view. The record pane follows auto_state, while setShowKeyView switches between tree and lists
// and leaves at most one of its two flags true. Much of the drawing and layout is passed to
// PageFormShared together with this form's widgets. The flag here is shared by all DataForm
// objects and is lent by address to the full screen helper.
bool DataForm::img_fm_visible = true;

namespace {

// Preference bits of the page layout.
constexpr int PrefResetLayout = 0x1 | 0x10000;
// This is the top bit, which makes a preference negative as an int; it is therefore tested on an
// unsigned copy.
constexpr quint32 PrefKeyLists = 0x80000000u;

// A small picture of a word, for the tool buttons.
QIcon wordIcon(const QString &word, const QColor &ink, QSize size)
{
    // An empty word leaves a transparent picture of the full size, so a button without a picture
    // keeps its shape. For a height of 16 the letters are 12 pixels high.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    if (!word.isEmpty()) {
        QPainter p(&pm);
        QFont f = p.font();
        f.setPixelSize(size.height() - 4);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(pm.rect(), Qt::AlignCenter, word);
    }
    return QIcon(pm);
}

// Rows of lines: the key list; a folder of rows: the patient binder.
QIcon listIcon(bool binder)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 120));
    if (binder) {
        p.drawRect(1, 2, 13, 12);
        p.fillRect(1, 2, 5, 2, QColor(40, 40, 120));
    }
    // The binder gets rows at 6, 9 and 12, below its tab; the plain list starts higher, with rows
    // at 3, 6, 9 and 12.
    for (int y = binder ? 6 : 3; y < 14; y += 3)
        p.drawLine(binder ? 4 : 2, y, 13, y);
    return QIcon(pm);
}

} // namespace

QIcon DataForm::viewIcon(ViewIcon which)
{
    switch (which) {
    case IconImage: {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QColor(40, 40, 40));
        p.setBrush(Qt::white);
        p.drawRect(2, 1, 11, 13);
        for (int y = 4; y < 13; y += 3)
            p.drawLine(4, y, 11, y);
        return QIcon(pm);
    }
    case IconNone:
        return wordIcon(QString(), Qt::transparent, QSize(16, 16));
    case IconHighRes:
        return wordIcon(QStringLiteral("HD"), QColor(0, 90, 200), QSize(18, 16));
    case IconHighResUnavailable:
        return wordIcon(QStringLiteral("HD"), QColor(150, 150, 150), QSize(18, 16));
    case IconStandardRes:
        return wordIcon(QStringLiteral("SD"), QColor(60, 60, 60), QSize(18, 16));
    case IconBinderView:
        return listIcon(true);
    case IconKeyView:
        return listIcon(false);
    }
    return QIcon();
}

void DataForm::setPreference(int preference)
{
    note(QStringLiteral("setPreference"));
    pref = preference;
    PageFormShared::applyEntryPreference(preference, qcForm);
    // The same preference again stops here, so panes the user has moved are not laid out anew. The
    // entry preference above is applied even then.
    if (preference == curr_prefer && preference != 0)
        return;

    curr_prefer = preference;
    if (tree)
        tree->setPreference(preference);

    // The field colours start black on black until a preference says how
    // the page is drawn. Past the test above the preference is new or 0:
    // both views redraw.
    PageFormShared::applyFieldColours(preference);
    imgView->switchBackground();
    crfViewPtr->switchBackground();
    // Either bit of PrefResetLayout is enough for the reset argument: 0x10000 alone sets it, even
    // while first_open is true.
    PageFormShared::layOutPanes(
        preference, !first_open || (preference & PrefResetLayout), imgSplitter, imgFm, crfFm, imgBtn, imgSplitterSizes);

    // Either list counts as shown, so the switch is made only when the bit and the present view
    // differ.
    const bool keyLists = quint32(preference) & PrefKeyLists;
    if (keyLists && !keyViewShown && !taskKeyViewShown)
        setShowKeyView(true);
    else if (!keyLists && (keyViewShown || taskKeyViewShown))
        setShowKeyView(false);
}

// Two equal halves of the frames' extent.
void DataForm::fillImgSplitterSizes(int preference)
{
    imgSplitterSizes = PageFormShared::equalHalves(preference, imgSplitter, imgFm, crfFm);
}

// ---- the page image window ----

void DataForm::slotImgBtn()
{
    if (imgBtn->isChecked()) {
        // Focus moves to the tree before the entry frame is hidden, so that it does not stay in a
        // field nobody can see.
        if (curr_prefer & PrefResetLayout) {
            // One frame at a time: the image takes the data-entry view's place.
            tree->setFocus();
            crfFm->show();
            imgFm->hide();
            imgSplitter->setSizes({ 0, 100 });
        } else {
            // Halves are worked out only when no sizes are kept; otherwise the stored split is
            // used again.
            if (imgSplitterSizes.isEmpty())
                fillImgSplitterSizes(curr_prefer);
            imgSplitter->setSizes(imgSplitterSizes);
            imgFm->show();
            crfFm->show();
        }
        if (curItem)
            mediaStackPtr->viewMedia(curItem->getRecord(), imgView->blindList());
        return;
    }
    // With a single frame left there is nothing to drag, so the handles go too.
    for (int i = 0; i < imgSplitter->count(); ++i)
        imgSplitter->handle(i)->hide();
    imgFm->show();
    crfFm->hide();
    imgSplitter->setSizes({ 100, 0 });
    // The entry frame is in view again, so typing can go on in the current field.
    if (FieldWidget *f = EDC::currentField())
        if (QWidget *editor = f->widget())
            editor->setFocus(Qt::OtherFocusReason);
}

void DataForm::slotChangeImageIcon(bool available)
{
    if (!available) {
        // Media that come back at once (the next page's) keep the window.
        if (curr_prefer & 0x1)
            slotHideCrfWindow();
        else
            hideTimer.start(200);
        return;
    }
    // Cancels a hide still waiting from the 200 ms timer, which would otherwise close the window
    // on the media that just arrived.
    hideTimer.stop();
    imgBtn->setIcon(viewIcon(IconImage));
    if ((curr_prefer & pagepref::FollowMedia) && !imgBtn->isChecked())
        imgBtn->setChecked(true);
    if (imgBtn->isChecked() && crfFm->isHidden())
        crfFm->show();
}

void DataForm::slotHideCrfWindow()
{
    imgBtn->setIcon(viewIcon(IconNone));
    // With neither bit set only the icon changes, and the window stays as the user left it.
    if (!(curr_prefer & 0x1) && !(curr_prefer & pagepref::FollowMedia))
        return;
    // The entry frame is shown before the image frame goes, so the page is not left with both
    // hidden.
    if (imgFm->isHidden())
        imgFm->show();
    imgBtn->setChecked(false);
    if (!crfFm->isHidden())
        crfFm->hide();
}

// ---- full screen ----

void DataForm::slotFullScreen()
{
    fullScreen(true, false);
}

void DataForm::slotEnterFullScreen()
{
    fullScreen(false, true);
}

void DataForm::slotExitFullScreen()
{
    fullScreen(false, false);
}

void DataForm::fullScreen(bool toggle, bool enter)
{
    PageFormShared::fullScreen(this, toggle, enter, { btnFm, recQryRsnSplitter, imgFm, crfFm, &img_fm_visible },
        &DataForm::EnterFullScreen, &DataForm::ExitFullScreen);
}

// ---- image resolution ----

void DataForm::slotSwitchResolution()
{
    // The signal goes out before the page is fetched again, so directly connected listeners know
    // the new resolution first. With no page open the record passed is null.
    PageFormShared::switchResolution(resolutionButton(), [this](bool high) {
        emit ResolutionChanged(high);
        // The page fetched again keeps its blinded fields covered.
        PageFormShared::refetchAtResolution(study(), high, curItem ? curItem->getRecord() : nullptr, !crfFm->isHidden(),
            mediaStackPtr, imgView->blindList());
    });
}

void DataForm::setResolution(bool high)
{
    // Takes over a resolution set elsewhere: unlike slotSwitchResolution, this emits no
    // ResolutionChanged and asks for no new fetch.
    highRes = high;
    PageFormShared::showResolution(resolutionButton(), high);
}

void DataForm::slotChangeHDIcon(bool available)
{
    is_hd300_available = available;
    PageFormShared::showHighAvailable(resolutionButton());
}

// ---- the record pane of small screens ----

void DataForm::slotAutoShow()
{
    // Steps through 0, 1, 2 and back to 0: pane open, pane folded, and pane folded unless the
    // pointer is over its area.
    auto_state = (auto_state + 1) % 3;
    showAutoState();
}

void DataForm::setBinderState(int state)
{
    // A value outside 0 to 2, such as 3 or -1, becomes 0, because the state indexes the three
    // arrows in showAutoState.
    auto_state = state >= 0 && state <= 2 ? state : 0;
    binderState = auto_state;
    showAutoState();
}

void DataForm::showAutoState()
{
    binderState = auto_state;
    windowSplit(true);
    static const Qt::ArrowType arrows[] = { Qt::RightArrow, Qt::LeftArrow, Qt::DownArrow };
    ctlBtn->setArrowType(arrows[auto_state]);
    // The area is in global coordinates because windowSplit compares it with the cursor position.
    // It reaches from the button down past the pane: a button 20 high and a splitter 500 high give
    // 530. State 1 ignores the pointer and needs no area.
    if (auto_state == 1)
        auto_rect = QRect();
    else
        auto_rect = QRect(ctlBtn->mapToGlobal(QPoint(0, 0)),
            QSize(ctlBtn->width(), ctlBtn->height() + recQryRsnSplitter->height() + 10));
}

void DataForm::windowSplit(bool show)
{
    // Big screens keep their split, and state_open is left untouched as well.
    if (big_screen)
        return;
    const int h = height();
    // A height of 800 gives 200 for the first pane and 600 for the second. When the pane is folded
    // instead, state_open becomes true.
    QList<int> sizes { h / 4, h * 75 / 100 };
    state_open = false;
    if (auto_state == 1 || (auto_state == 2 && !show && !auto_rect.contains(QCursor::pos()))) {
        sizes = { 0, 100 };
        state_open = true;
    }
    // A size of 0 takes effect only while children may collapse; otherwise the splitter keeps the
    // pane at its minimum. It is turned off again so that dragging can not fold the pane.
    mainSplitter->setChildrenCollapsible(true);
    mainSplitter->setSizes(sizes);
    mainSplitter->setChildrenCollapsible(false);
}

// ---- the record tree or the key lists ----

void DataForm::setShowKeyView(bool show)
{
    // The task set decides which list is shown. Calling this again with show true after a task set
    // starts or ends swaps one list for the other.
    const bool taskActive = edcTask && edcTask->getSelectMode() != 0;
    if (show) {
        tree->hide();
        binderBtn->hide();
        if (taskActive) {
            keyViewPtr->hide();
            taskKeyViewPtr->show();
            if (dataMenu)
                dataMenu->setKeyViewMode(true, false);
            keyViewShown = false;
            taskKeyViewShown = true;
            tree->setKeyViewMode(false);
        } else {
            taskKeyViewPtr->hide();
            keyViewPtr->show();
            if (dataMenu)
                dataMenu->setKeyViewMode(false, isVisible());
            keyViewShown = true;
            taskKeyViewShown = false;
            tree->setKeyViewMode(true);
            tree->buildKeyView();
        }
        // Icon and tooltip name the view the next click brings, not the one on screen.
        keyViewBtn->setIcon(viewIcon(IconBinderView));
        keyViewBtn->setToolTip(tr("Show patient binder"));
        return;
    }
    keyViewPtr->hide();
    taskKeyViewPtr->hide();
    tree->show();
    keyViewBtn->setIcon(viewIcon(IconKeyView));
    keyViewBtn->setToolTip(tr("Show records list"));
    if (dataMenu)
        dataMenu->setKeyViewMode(false, isVisible());
    keyViewShown = false;
    taskKeyViewShown = false;
    tree->setKeyViewMode(false);
    // In the tree view the binder button is offered only during an active task set.
    binderBtn->setVisible(taskActive);
}

void DataForm::slotSwitchKeyRecView()
{
    setShowKeyView(!keyViewShown && !taskKeyViewShown);
}

void DataForm::setEnableKeyView(bool on)
{
    keyViewEnabled = on;
    keyViewBtn->setEnabled(on);
}

// ---- setters ----

void DataForm::slotMissingBtn()
{
    if (!dataMenu || !EDC::currentField())
        return;
    // The menu may be null. popup expects global coordinates, hence the mapping from the button's
    // corner.
    if (QMenu *menu = dataMenu->missingPopupMenu())
        menu->popup(missingBtn->mapToGlobal(missingBtn->rect().topRight()));
}

void DataForm::slotSetRetainPosition(bool on)
{
    // The current position is handed to the image view whether the setting goes on or off, so both
    // views start from the same place.
    imgView->keepImagePosition = on;
    int x = 0;
    int y = 0;
    imgView->getImagePosition(x, y);
    crfViewPtr->setCrfPosition(x, y);
}

void DataForm::slotSetEcMode(bool)
{
    // The argument is ignored: the handler itself is asked, and without a handler the mode is off.
    EdcEC *ec = EDC::getEcHandler();
    ecMode = ec && ec->isEcEnabled();
    if (dataMenu)
        dataMenu->setReloadMode(ecMode ? EDC_DataReloadEc : EDC_DataReloadLut);
}

bool DataForm::scrollFaxImage(bool top)
{
    return PageFormShared::scrollImage(crfViewPtr, top);
}

// The way back to the Fax view is offered only to users of that view.
bool DataForm::mayReturnToFaxView() const
{
    // Without a study or a permission object the answer is no, so the button stays hidden.
    EdcUserPerm *perm = study() ? study()->getUserPerm() : nullptr;
    return perm && perm->fax_tab && !isDEdavorClient();
}

void DataForm::setFaxPageInUse(qint64 id, int visit, int plate)
{
    faxPageInUse = { id, visit, plate };
    faxReturnBtn->setVisible(mayReturnToFaxView());
}

void DataForm::setSwitchFaxViewBtnVisible(bool on)
{
    // Asking for the button is not enough; the user's permission is tested here as well.
    faxReturnBtn->setVisible(on && mayReturnToFaxView());
}

void DataForm::slotPageSaveEnabled(bool final, bool incomplete, bool pending)
{
    enableSaveButtons(final, incomplete, pending);
}

void DataForm::slotMarkMissingEnabled(bool on)
{
    missingBtn->setEnabled(on);
}

void DataForm::updateDrfPath(const QString &path)
{
    // The path is kept even while there is no tree to pass it to.
    drfPath = path;
    if (tree)
        tree->setDrfFolder(path);
}
