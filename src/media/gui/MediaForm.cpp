/*
 * Previews a local document and uploads it once the password is accepted, with the Attach button
 * as the gate. addMediaFile shuts the button and opens it again when the stack has something to
 * show; for audio and video the player may open it later through slotAvAvailable. slotAttach shuts
 * it before sending and then runs the upload, the receipt and the report in that order. The record
 * has to be set before the click, because both the password prompt and the stack use it. Cancel,
 * Escape and the window's own close pass through clear(), which leaves the dialog empty for its
 * next use.
 */
#include "media/gui/MediaForm.h"

#include "entry/EDC.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaPlay.h"
#include "media/gui/MediaStack.h"
#include "media/gui/MediaView.h"
#include "model/Record.h"
#include "model/Study.h"
#include "widgets/MesgForm.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

MediaForm::MediaForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MediaForm"));
    setWindowTitle(tr("Ostrella - Attach Patient Document"));
    resize(662, 498);
    setMinimumSize(500, 400);
    // The record tree keeps one dialog for every attachment.
    setAttribute(Qt::WA_DeleteOnClose, false);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(6, 6, 6, 6);
    mediaFm = new QFrame(this);
    mediaFm->setObjectName(QStringLiteral("mediaFm"));
    mediaFm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mediaFm->setFrameShape(QFrame::NoFrame);
    mediaFm->setFrameShadow(QFrame::Raised);
    verticalLayout->addWidget(mediaFm);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(4);
    msgLbl = new QLabel(this);
    msgLbl->setObjectName(QStringLiteral("msgLbl"));
    msgLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    msgLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A file name is shown as it is, never read as markup.
    msgLbl->setTextFormat(Qt::PlainText);
    horizontalLayout->addWidget(msgLbl);
    sendBar = new QProgressBar(this);
    sendBar->setObjectName(QStringLiteral("sendBar"));
    sendBar->setMaximumWidth(160);
    sendBar->hide();
    horizontalLayout->addWidget(sendBar);
    attachBtn = new QPushButton(tr("Attach"), this);
    attachBtn->setObjectName(QStringLiteral("attachBtn"));
    attachBtn->setMinimumWidth(86);
    attachBtn->setFocusPolicy(Qt::StrongFocus);
    horizontalLayout->addWidget(attachBtn);
    horizontalLayout->addItem(new QSpacerItem(26, 16, QSizePolicy::Fixed, QSizePolicy::Minimum));
    cancelBtn = new QPushButton(tr("Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setMinimumWidth(86);
    cancelBtn->setFocusPolicy(Qt::StrongFocus);
    horizontalLayout->addWidget(cancelBtn);
    verticalLayout->addLayout(horizontalLayout);

    attachBtn->setEnabled(false);
    // The manager comes first because the stack takes it in its constructor. The view is borrowed
    // from the stack, so its signals can be connected below.
    mediaManager = new MediaManager(this);
    mediaStack = new MediaStack(mediaManager, mediaFm);
    mediaView = mediaStack->imageView();
    mediaStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *frameLayout = new QHBoxLayout(mediaFm);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(mediaStack);
    mediaStack->resize(mediaFm->sizeHint());

    connect(mediaStack, &MediaStack::UploadProgress, this, &MediaForm::slotUploadProgress);
    connect(attachBtn, &QPushButton::clicked, this, &MediaForm::slotAttach);
    connect(cancelBtn, &QPushButton::clicked, this, &MediaForm::slotCancel);
    connect(mediaView, qOverload<const QString &>(&MediaView::NowPlaying), this, &MediaForm::slotNowPlaying);
    // The player arrives by signal, and mediaPlay stays null until then. That is why
    // addMediaFile() and clear() test it before use.
    connect(mediaStack, &MediaStack::PlayerMade, this, [this](MediaPlay *player) {
        mediaPlay = player;
        connect(player, qOverload<const QString &>(&MediaPlay::NowPlaying), this, &MediaForm::slotNowPlaying);
        connect(player, &MediaPlay::AvAvailable, this, &MediaForm::slotAvAvailable);
    });
}

void MediaForm::setStudy(Study *study)
{
    mediaStack->setStudy(study);
}

void MediaForm::setRecord(Record *record, int level)
{
    // The text carries markup because slotAttach places it inside the rich text of the password
    // prompt. Without a record it is emptied, so the details of an earlier record cannot show up
    // there.
    if (record)
        recordInfo = tr("Attach document to this record:<br>Patient ID %1, Assessment %2, Page %3.")
                         .arg(record->getPatientID())
                         .arg(record->getVisitNumber())
                         .arg(record->getPlateNumber());
    else
        recordInfo.clear();
    mediaStack->setRecord(record, level);
}

void MediaForm::addMediaFile(const QString &name, const QString &file)
{
    // Shut before loading, so a document that fails to load leaves nothing to send.
    attachBtn->setEnabled(false);
    const bool shown = mediaStack->addMediaFile(name, file);
    // Players load in the background: a sound file may have neither audio nor video to report at
    // this point, and slotAvAvailable then opens the button.
    if (shown && (mediaView->hasImage() || (mediaPlay && (mediaPlay->hasAudio() || mediaPlay->hasVideo()))))
        attachBtn->setEnabled(true);
    msgLbl->setText(file);
}

// The order matters: the player lets go of its file first, since a file still held open may refuse
// to be removed when the manager clears.
void MediaForm::clear()
{
    if (mediaPlay)
        mediaPlay->clear();
    mediaView->clear();
    // The private manager removes the temporary files it wrote.
    mediaManager->clear();
    msgLbl->clear();
}

void MediaForm::slotAvAvailable(bool available)
{
    attachBtn->setEnabled(available);
}

void MediaForm::slotNowPlaying(const QString &text)
{
    msgLbl->setText(text);
}

// A large document takes a while on a slow link: the bar and the label say
// how far it has gone.
void MediaForm::slotUploadProgress(qint64 sent, qint64 total)
{
    // An unknown or empty total would divide by zero below.
    if (total <= 0)
        return;
    const QLocale locale;
    // The bar counts in thousandths, as byte counts can exceed the int range of a progress bar.
    // With 3,000,000 of 12,000,000 bytes sent the value is 250.
    sendBar->setRange(0, 1000);
    sendBar->setValue(int(sent * 1000 / total));
    sendBar->show();
    msgLbl->setText(tr("Sending %1 of %2").arg(locale.formattedDataSize(sent), locale.formattedDataSize(total)));
}

void MediaForm::slotCancel()
{
    reject();
}

// Cancel and QDialog's own handling of Escape both end here. One closing can run clear() more than
// once.
void MediaForm::reject()
{
    clear();
    QDialog::reject();
}

void MediaForm::closeEvent(QCloseEvent *e)
{
    clear();
    QDialog::closeEvent(e);
}

bool MediaForm::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
        clear();
    return QDialog::event(e);
}

void MediaForm::slotAttach()
{
    const QString prompt = QStringLiteral("<p align=\"center\">") + recordInfo + QStringLiteral("</p>")
        + tr("<p align=\"center\"><b><font color=\"red\" size=\"+1\">The attach patient document action cannot be "
             "undone!</font></b></p><p align=\"center\"><b>Please enter password:</b></p>");
    // A refused password leaves the button open and the preview in place, so the user can try
    // again.
    if (!EDC::verifyPassword(prompt, false, false, true))
        return;
    // The document goes once: a second click, during the upload or after
    // it, sends nothing until a document is loaded anew, or the server
    // refused it.
    attachBtn->setEnabled(false);
    // This signal and its partner with false enclose the upload, and no return stands between
    // them; a new early exit here would leave the listeners in the long-job state.
    emit RunLongJob(true);
    // slotUploadProgress writes over the label while the document goes, so the text is kept here
    // and put back afterwards.
    const QString shownName = msgLbl->text();
    bool newPage = false;
    const bool ok = mediaStack->reqPutRecord(newPage);
    // The receipt follows an accepted document only.
    if (ok)
        mediaStack->reqNotifyReceipt();
    emit RunLongJob(false);
    sendBar->hide();
    msgLbl->setText(shownName);
    if (ok) {
        emit DocAttached(newPage);
        return;
    }
    // A document the server refused is not stored: it may go again, by
    // another road or once the server takes it.
    attachBtn->setEnabled(mediaStack->uploadRefused);
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella - Attach Patient Document"));
    box.setIcon(QMessageBox::Critical);
    // The message is escaped so that a character such as < in it appears as text in the box.
    box.setMesg(mediaStack->errorMesg.toHtmlEscaped(), false);
    box.setMinimumSize(box.sizeHint() + QSize(40, 10));
    box.exec();
}
