// The Faxes page's image and layout controls: the media pane and its
// button, full screen, the resolution switch, the image review openers, the
// page and field properties, the scroll shortcuts and the focus cycle
// through the fields and the save buttons.
#include "fax/FaxForm.h"

#include "app/menus/FaxMenu.h"
#include "dataview/PageFormShared.h"
#include "dataview/canvas/CrfView.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "fax/review/ReviewForm.h"
#include "media/gui/MediaStack.h"
#include "model/Field.h"
#include "model/Record.h"
#include "util/TextFunctions.h"
#include "widgets/FocusKeys.h"

#include <QKeyEvent>
#include <QLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitterHandle>

namespace {

// Preference bits of the page layout.
// The second mask's bit: review the images of a page once it has loaded.
constexpr int Pref2ReviewOnLoad = 0x1;

bool isTabKey(const QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(e)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

void FaxForm::makeReviewForm()
{
    reviewForm = new ReviewForm(mediaManager, this);
    reviewForm->setStudy(study);
    connect(reviewForm, &ReviewForm::ImageReviewed, this, &FaxForm::slotImageReviewed);
    connect(reviewForm, &ReviewForm::ImagesDeleted, this, &FaxForm::slotImagesDeleted);
    connect(reviewForm, &ReviewForm::ImageKeyChanged, this, &FaxForm::slotImageKeyChanged);
}

// ---- scrolling and full screen ----

bool FaxForm::scrollFaxImage(bool top)
{
    return PageFormShared::scrollImage(crfView, top);
}

void FaxForm::slotFullScreen()
{
    fullScreen(true, false);
}

void FaxForm::slotEnterFullScreen()
{
    fullScreen(false, true);
}

void FaxForm::slotExitFullScreen()
{
    fullScreen(false, false);
}

void FaxForm::fullScreen(bool toggle, bool enter)
{
    PageFormShared::fullScreen(this, toggle, enter, { btnFm, recQryRsnSplitter, imgFm, crfFm, &is_imgFm_visible },
        &FaxForm::EnterFullScreen, &FaxForm::ExitFullScreen);
}

// ---- resolution ----

void FaxForm::slotSwitchResolution()
{
    PageFormShared::switchResolution(resolutionButton(), [this](bool high) {
        emit ResolutionChanged(high);
        // The page fetched again keeps its blinded fields covered.
        PageFormShared::refetchAtResolution(study, high, currentItem ? currentItem->getRecord() : nullptr,
            !crfFm->isHidden(), mediaStack, faxView->blindList());
    });
}

void FaxForm::slotChangeHDIcon(bool available)
{
    is_hd300_available = available;
    PageFormShared::showHighAvailable(resolutionButton());
}

void FaxForm::setResolution(bool hd)
{
    PageFormShared::showResolution(resolutionButton(), hd);
}

// A page the fax view changed is shown again, its blinded fields covered.
void FaxForm::slotRefreshCRF(const QString &name)
{
    if (crfView)
        viewPageImage(name);
}

// ---- the media pane ----

QString FaxForm::shownFaxImage() const
{
    return currentItem ? currentItem->text(FaxTreeItem::ColName) : QString();
}

void FaxForm::fillImgSplitterSizes()
{
    imgSplitterSizes = PageFormShared::equalHalves(curr_prefer, imgSplitter, imgFm, crfFm);
}

void FaxForm::slotChangeImageIcon(bool available)
{
    // Checking the button here is no click: the pane follows below.
    if (available) {
        imgBtn->setIcon(faxIcon(IconImage));
        if ((curr_prefer & pagepref::FollowMedia) && !imgBtn->isChecked())
            imgBtn->setChecked(true);
        if (imgBtn->isChecked() && crfFm->isHidden())
            crfFm->show();
        return;
    }
    imgBtn->setIcon(faxIcon(IconNone));
    if ((curr_prefer & (pagepref::Toggle | pagepref::FollowMedia)) && imgFm->isHidden())
        imgFm->show();
    if (curr_prefer & pagepref::Toggle) {
        imgBtn->setChecked(false);
        if (!crfFm->isHidden())
            crfFm->hide();
    }
    if (!crfFm->isHidden()) {
        if (curr_prefer & pagepref::FollowMedia) {
            imgBtn->setChecked(false);
            crfFm->hide();
        } else if (!imgBtn->isChecked()) {
            imgBtn->setChecked(true);
        }
    }
}

void FaxForm::slotImgBtn()
{
    if (imgBtn->isChecked()) {
        if (curr_prefer & (pagepref::Toggle | pagepref::StickyToggle)) {
            // One pane at a time: the image takes the page canvas's place.
            faxTree->setFocus(Qt::OtherFocusReason);
            crfFm->show();
            imgFm->hide();
            imgSplitter->setSizes({ 0, 100 });
        } else {
            if (imgSplitterSizes.isEmpty())
                fillImgSplitterSizes();
            imgSplitter->setSizes(imgSplitterSizes);
            imgFm->show();
            crfFm->show();
        }
        if (currentItem)
            viewPageImage(shownFaxImage());
        return;
    }
    if (imgSplitter->count() > 1)
        if (QSplitterHandle *handle = imgSplitter->handle(1))
            handle->hide();
    imgFm->show();
    crfFm->hide();
    imgSplitter->setSizes({ 100, 0 });
    if (FieldWidget *f = EDC::currentField())
        if (QWidget *editor = f->widget())
            editor->setFocus(Qt::OtherFocusReason);
}

// ---- reviewing the page's images ----

void FaxForm::slotShowReviewNewFax()
{
    rvwBtn->hide();
    if (faxMenu)
        faxMenu->setEnablePageReview(false);
    if (!currentItem || !reviewForm || currentItem->reviewImage.isEmpty())
        return;
    rvwBtn->setText(QString::number(currentItem->reviewImages.size() + 1));
    rvwBtn->show();
    if (faxMenu)
        faxMenu->setEnablePageReview(true);
}

void FaxForm::slotPageReview()
{
    if (!reviewForm || !currentItem || rvwBtn->isHidden())
        return;
    mediaStack->stopPlayer();
    if (currentItem->getFaxStatus() != FAX_NEW) {
        reviewForm->setRecord(currentItem->getRecord(), EDC_WORK_EDIT, 1);
        // Every write the review makes of the page names the page as the
        // list read it under its lock.
        reviewForm->setOpenedCopy(faxView->openedCopy());
        // A save files the row's own image as the primary, so a new primary
        // now would turn the row into a view-only secondary image and drop
        // what was typed, or be undone by the next save; an image moved to
        // other keys or another study takes the page from under the typed
        // values as well. The page view and the list each hold a change of
        // their own.
        const bool unsaved = faxView->isValueChanged() || faxTree->isValueChanged();
        reviewForm->setChangesHeld(unsaved ? tr("This page has changes that are not saved.<br>Save or revert the "
                                                "page first, then change its images.<br>Nothing was changed.")
                                           : QString());
        reviewForm->exec();
        reviewForm->setChangesHeld(QString());
    } else if (!currentItem->reviewImage.isEmpty()) {
        const QString page = currentItem->rawEntry ? QString() : currentItem->text(FaxTreeItem::ColName);
        reviewForm->setImageAction(false, false);
        reviewForm->setImagePlate(currentItem->text(FaxTreeItem::ColPlate).toInt());
        reviewForm->setImageList(page, currentItem->reviewImage, currentItem->reviewImages, currentItem->reviewTexts);
        reviewForm->exec();
    }
    crfView->updateViewport();
}

void FaxForm::slotReviewOnLoaded()
{
    reviewOnLoaded = true;
    if (curr_prefer2 & Pref2ReviewOnLoad)
        slotPageReview();
}

void FaxForm::slotReopenPageAsStored()
{
    FaxTreeItem *item = currentItem;
    if (!item)
        return;
    if (item->getFaxStatus() == FAX_NEW) {
        faxTree->unlock(FaxTree::getPidNum(item), FaxTree::getVstNum(item), FaxTree::getPltNum(item));
        faxView->verifyKeys = true;
        faxView->verifyAndLockNewKeys();
        return;
    }
    faxTree->setValueChanged(false);
    reopenCurrentPage();
}

void FaxForm::slotOpenNewPageOnKeyChange(FaxTreeItem *item, const QString &imageName)
{
    if (!item || !faxTree->openFaxPage(item->text(FaxTreeItem::ColName)))
        return;
    if (!reviewForm || !currentItem || !isFaxImage(imageName))
        return;
    reviewForm->setRecord(currentItem->getRecord(), EDC_WORK_EDIT, 1);
    reviewForm->setOpenedCopy(faxView->openedCopy());
    reviewForm->setReview(imageName);
    reviewForm->exec();
}

void FaxForm::slotImageKeyChanged(const QString &imageName, qint64 pid, int visit, int plate, bool primary)
{
    if (currentItem)
        faxTree->updateFaxStatus(imageName, pid, visit, plate, primary);
}

void FaxForm::slotImagesDeleted(const QStringList &names)
{
    if (currentItem)
        faxTree->updateFaxStatus(names, FAX_DONE);
}

// ---- properties ----

void FaxForm::slotPageProperty()
{
    if (!currentItem)
        return;
    const QString id = currentItem->text(FaxTreeItem::ColId);
    const QString visit = currentItem->text(FaxTreeItem::ColVisit);
    const QString plate = currentItem->text(FaxTreeItem::ColPlate);
    // A new page whose keys are not all read yet has no properties.
    if (id.isEmpty() || visit.isEmpty() || plate.isEmpty())
        return;
    emit PageProperty(id.toLongLong(), visit.toInt(), plate.toInt());
}

void FaxForm::slotFieldProperty()
{
    if (!currentItem)
        return;
    const QString plate = currentItem->text(FaxTreeItem::ColPlate);
    FieldWidget *w = EDC::currentField();
    if (plate.isEmpty() || !w || !w->getField())
        return;
    emit FieldProperty(plate.toInt(), int(w->getField()->getNumber(true)));
}

// ---- the focus between the fields and the save buttons ----

namespace {

QPushButton *firstEnabled(std::initializer_list<QPushButton *> buttons)
{
    for (QPushButton *b : buttons)
        if (b->isEnabled())
            return b;
    return nullptr;
}

} // namespace

QPushButton *FaxForm::saveFocusTarget() const
{
    return firstEnabled({ finalBtn, incompleteBtn, pendingBtn });
}

void FaxForm::slotFocusNextSetButton()
{
    if (!faxSetFm->isHidden())
        nextSetBtn->setFocus(Qt::OtherFocusReason);
}

void FaxForm::slotFocusPrevSetButton()
{
    if (!faxSetFm->isHidden())
        prevSetBtn->setFocus(Qt::OtherFocusReason);
}

void FaxForm::slotFocusOutFirstField()
{
    if (!PageFormShared::focusOutFirstField([this] { return saveFocusTarget(); }))
        emit FocusInLastField();
}

void FaxForm::slotFocusOutLastField()
{
    if (!PageFormShared::focusOutLastField([this] { return saveFocusTarget(); }, faxView))
        emit FocusInFirstField();
}

void FaxForm::moveFocusFrom(QObject *button, bool forward)
{
    // Off the buttons: on to the first field, or back to the last.
    if (!PageFormShared::leaveSaveButton(button, forward, finalBtn, incompleteBtn, pendingBtn))
        return;
    if (forward)
        emit FocusInFirstField();
    else
        emit FocusInLastField();
}

// Return or Enter on a save button moves the focus on; a button is pressed
// by a click, Space, its mnemonic or the Page menu.
bool FaxForm::eventFilter(QObject *watched, QEvent *e)
{
    for (int i = 0; i < 2 && i < imgSplitter->count(); ++i) {
        if (watched == imgSplitter->handle(i)) {
            if (e->type() == QEvent::MouseButtonRelease)
                imgSplitterSizes = imgSplitter->sizes();
            return false;
        }
    }
    const bool isSaveButton = watched == finalBtn || watched == incompleteBtn || watched == pendingBtn;
    if (watched == statusMesg && statusMesg->text().contains(tr("click here"))) {
        // "Fix keys or click here to load existing record".
        if (e->type() == QEvent::MouseButtonPress)
            faxView->doAutoDupResolve();
        return false;
    }
    if (watched == nextSetBtn || watched == prevSetBtn) {
        if (isTabKey(e)) {
            faxTree->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    if (watched == faxTree) {
        if (!isTabKey(e))
            return false;
        if (faxView->isVisible()) {
            if (FieldWidget *f = EDC::currentField()) {
                // A choice field gives up its focus first.
                if (int(f->getType()) == 5)
                    f->clearFocus();
                if (QWidget *editor = f->widget())
                    editor->setFocus(Qt::TabFocusReason);
            } else {
                faxView->slotFocusInFirstField();
            }
        }
        return true;
    }
    if (isSaveButton && e->type() == QEvent::KeyPress) {
        if (const int step = focusStep(static_cast<QKeyEvent *>(e))) {
            moveFocusFrom(watched, step > 0);
            return true;
        }
    }
    if ((isSaveButton || watched == statusMesg) && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        drawSaveButtonIcon();
    return ViewPage::eventFilter(watched, e);
}
