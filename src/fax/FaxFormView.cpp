// The Faxes page's image and layout controls: the media pane and its
// button, full screen, the resolution switch, the image review openers, the
// page and field properties, the scroll shortcuts and the focus cycle
// through the fields and the save buttons.
#include "fax/FaxForm.h"

#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include "app/FaxMenu.h"
#include "dataview/CrfView.h"
#include "fax/FaxTree.h"
#include "fax/FaxView.h"
#include "fax/ReviewForm.h"
#include "media/gui/MediaStack.h"

void FaxForm::makeReviewForm()
{
    reviewForm = new ReviewForm(mediaManager, this);
    reviewForm->setStudy(study);
    connect(reviewForm, &ReviewForm::ImageReviewed, this, &FaxForm::slotImageReviewed);
    connect(reviewForm, &ReviewForm::ImagesDeleted, this, &FaxForm::slotImagesDeleted);
    connect(reviewForm, &ReviewForm::ImageKeyChanged, this, &FaxForm::slotImageKeyChanged);
}

void FaxForm::setResolution(bool) { }

bool FaxForm::scrollFaxImage(bool)
{
    return false;
}

void FaxForm::moveFocusFrom(QObject *, bool) { }

void FaxForm::slotFullScreen() { }

void FaxForm::slotEnterFullScreen() { }

void FaxForm::slotExitFullScreen() { }

void FaxForm::slotSwitchResolution() { }

void FaxForm::slotChangeHDIcon(bool) { }

void FaxForm::slotRefreshCRF(const QString &) { }

void FaxForm::slotChangeImageIcon(bool) { }

void FaxForm::slotImgBtn() { }

void FaxForm::slotShowReviewNewFax() { }

void FaxForm::slotPageReview() { }

void FaxForm::slotReviewOnLoaded() { }

void FaxForm::slotOpenNewPageOnKeyChange(FaxTreeItem *, const QString &) { }

void FaxForm::slotImageKeyChanged(const QString &, qint64, int, int, bool) { }

void FaxForm::slotImagesDeleted(const QStringList &) { }

void FaxForm::slotPageProperty() { }

void FaxForm::slotFieldProperty() { }

void FaxForm::slotFocusNextSetButton() { }

void FaxForm::slotFocusPrevSetButton() { }

void FaxForm::slotFocusOutFirstField() { }

void FaxForm::slotFocusOutLastField() { }

bool FaxForm::eventFilter(QObject *watched, QEvent *e)
{
    return ViewPage::eventFilter(watched, e);
}
