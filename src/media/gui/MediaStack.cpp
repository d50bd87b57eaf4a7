#include "media/gui/MediaStack.h"

#include "dataview/canvas/CrfView.h"
#include "login/EdcUserPerm.h"
#include "media/gui/BusyForm.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaPlay.h"
#include "media/gui/MediaView.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"
#include "util/TextFunctions.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QLayout>
#include <QScopeGuard>
#include <QTextDocumentFragment>

bool MediaStack::req_timer_started = false;
bool MediaStack::do_rec_loading = false;

MediaStack::MediaStack(MediaManager *manager, QWidget *parent)
    : QStackedWidget(parent)
    , mediaManager(manager)
{
    busyForm = new BusyForm(nullptr, {});
    crf = new CrfView(this);
    mediaView = new MediaView(manager, this);
    insertWidget(0, crf);
    insertWidget(1, mediaView);
    for (QWidget *page : { static_cast<QWidget *>(crf), static_cast<QWidget *>(mediaView) })
        if (page->layout())
            page->layout()->setContentsMargins(0, 0, 0, 0);
    if (manager)
        manager->addMediaStack(this);
    setCurrentIndex(0);

    connect(crf, &CrfView::FullScreen, this, &MediaStack::FullScreen);
    connect(mediaView, &MediaView::FullScreen, this, &MediaStack::FullScreen);
    if (manager)
        connect(manager, &MediaManager::MediaRemoved, this, &MediaStack::slotMediaRemoved);
    mediaTimer.setSingleShot(true);
    connect(&mediaTimer, &QTimer::timeout, this, &MediaStack::slotMediaTimeout);
}

MediaStack::~MediaStack()
{
    mediaTimer.stop();
    delete busyForm;
    delete edcRequest;
    delete waitLoop;
}

void MediaStack::setStudy(Study *s)
{
    if (study) {
        disconnect(study, &Study::ImageAvailable, busyForm, nullptr);
        disconnect(study, &Study::ImageAvailable, this, nullptr);
    }
    study = s;
    crf->setStudy(s);
    blankShown = false;
    if (!s)
        return;
    DB *db = s->getDB();
    // Local documents larger than the server takes are refused up front.
    if (db && mediaManager)
        mediaManager->maxFileSize = qint32(qMin<unsigned>(db->maxMediaSize, INT_MAX));

    delete edcRequest;
    delete waitLoop;
    edcRequest = new EdcRequest(db, this);
    waitLoop = new VXeventLoop(this);
    // Documents may be large: the wait dialog comes only after ten minutes.
    waitLoop->setTimerInterval(600000);
    waitLoop->setDB(db);

    connect(s, &Study::ImageAvailable, busyForm, qOverload<QString>(&BusyForm::slotClose));
    connect(s, &Study::ImageAvailable, this, &MediaStack::slotMediaAvailable);
    connect(this, &MediaStack::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
    // Saving a page image or a document's picture is the right to print and
    // save images: without it no view of the stack offers its snapshot.
    if (const EdcUserPerm *perm = s->getUserPerm()) {
        saveImageAllowed = perm->print_image;
        crf->setSaveImagePerm(saveImageAllowed);
        mediaView->setSaveImagePerm(saveImageAllowed);
        if (mediaPlay)
            mediaPlay->setSaveImagePerm(saveImageAllowed);
    }
}

void MediaStack::setRecord(Record *r, int level)
{
    record = r;
    recLevel = level;
}

QString MediaStack::displayType(const QString &name) const
{
    return study ? study->getMediaType(name) : QString();
}

void MediaStack::note(const QString &name, const QList<QRect> *rects, bool byRecord)
{
    // Only the latest requests matter; a long session keeps no history.
    if (asked.size() >= 50)
        asked.removeFirst();
    asked.append({ name, rects, byRecord });
}

void MediaStack::drawPage(const QString &name, QList<QRect> *rects, Record *byRecord)
{
    blankShown = false;
    setCurrentIndex(0);
    if (byRecord)
        crf->drawCRF(byRecord, rects);
    else
        crf->drawCRF(name, rects);
}

void MediaStack::showError()
{
    if (!mediaManager || mediaManager->errorMesg.isEmpty())
        return;
    MesgForm box(QApplication::activeWindow());
    box.setWindowTitle(tr("Ostrella - Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(mediaManager->errorMesg.toHtmlEscaped(), true);
    box.setMinimumSize(box.sizeHint() + QSize(10, 10));
    box.exec();
}

MediaPlay *MediaStack::makePlayer()
{
    // The player starts the platform's audio and video stack, whose threads
    // outlive any page that never plays a document: it is made for the
    // first audio or video document only.
    if (mediaPlay)
        return mediaPlay;
    mediaPlay = new MediaPlay(mediaManager, this);
    insertWidget(2, mediaPlay);
    if (mediaPlay->layout())
        mediaPlay->layout()->setContentsMargins(0, 0, 0, 0);
    connect(mediaPlay, &MediaPlay::FullScreen, this, &MediaStack::FullScreen);
    if (!saveImageAllowed)
        mediaPlay->setSaveImagePerm(false);
    emit PlayerMade(mediaPlay);
    return mediaPlay;
}

bool MediaStack::processMedia(const QString &name, const QString &file)
{
    const int kind = mediaManager ? mediaManager->getMediaType(name) : MediaManager::MEDIA_NONE;
    blankShown = false;
    emit UpdateMediaType(name, displayType(name));
    if (kind == MediaManager::MEDIA_AV) {
        makePlayer()->playMedia(name, file);
        setCurrentIndex(indexOf(mediaPlay));
        return true;
    }
    if (kind == MediaManager::MEDIA_IMAGE || kind == MediaManager::MEDIA_PDF || kind == MediaManager::MEDIA_DICOM) {
        mediaView->playMedia(name, file);
        setCurrentIndex(1);
        return true;
    }
    setCurrentIndex(0);
    crf->drawCRF(name, nullptr);
    return false;
}

void MediaStack::viewMedia(const QString &name, QList<QRect> *rects)
{
    note(name, rects, false);
    rectList = rects;
    mediaName = name;
    if (!isFaxImage(name)) {
        emit MediaIsAvailable(false);
        drawPage(name, rects, nullptr);
        if (mediaManager)
            mediaManager->setCurrentMedia(name);
        return;
    }
    emit MediaIsAvailable(true);
    if (!ownerShown())
        return;
    showFetched(name, rects, nullptr);
}

void MediaStack::viewMedia(Record *r, QList<QRect> *rects)
{
    if (record && r == record && !do_rec_loading)
        return;
    note(QString(), rects, true);
    rectList = rects;
    record = r;
    const QString name = r ? r->getImageName() : QString();
    mediaName = name;
    if (!r || !isFaxImage(name)) {
        emit MediaIsAvailable(false);
        // No record on a page-image view that shows none already is left
        // as it stands: drawing it blank again would only paint it again.
        if (r || !blankShown || currentIndex() != 0) {
            setCurrentIndex(0);
            crf->drawCRF(r, rects);
        }
        blankShown = !r;
        if (mediaManager)
            mediaManager->setCurrentMedia(name);
        return;
    }
    emit MediaIsAvailable(true);
    if (!ownerShown()) {
        do_rec_loading = true;
        return;
    }
    do_rec_loading = false;
    showFetched(name, rects, r);
}

void MediaStack::showFetched(const QString &name, QList<QRect> *rects, Record *byRecord)
{
    if (!study) {
        // Without a study nothing can be fetched: the page-image view shows
        // what it can.
        drawPage(name, rects, byRecord);
        return;
    }
    QString format;
    // Starts the fetch before the kind is looked at.
    study->getMediaData(name, format);
    // Without a manager no document is known or registered: page images
    // are still drawn.
    int kind = mediaManager ? mediaManager->getMediaType(name) : MediaManager::MEDIA_NONE;
    QString file;
    if (kind != MediaManager::MEDIA_NONE) {
        file = mediaManager->getMediaFile(name);
    } else {
        mediaTimer.start(2000);
        req_timer_started = true;
        const QByteArray *bytes = study->getMediaData(name, format);
        // A failed fetch leaves an empty entry: nothing to register.
        const bool present = bytes && !bytes->isEmpty();
        if (present && format != QLatin1String("png")) {
            mediaTimer.stop();
            req_timer_started = false;
            if (mediaManager) {
                file = mediaManager->addMediaData(name, format, *bytes);
                kind = mediaManager->getMediaType(name);
            }
        } else {
            if (bytes) {
                mediaTimer.stop();
                req_timer_started = false;
            }
            drawPage(name, rects, byRecord);
            if (bytes)
                emit UpdateMediaType(name, displayType(name));
            if (mediaManager)
                mediaManager->setCurrentMedia(name);
            return;
        }
    }
    if (kind == MediaManager::MEDIA_IMAGE && format == QLatin1String("png")) {
        drawPage(name, rects, byRecord);
        emit UpdateMediaType(name, displayType(name));
    } else {
        processMedia(name, file);
    }
    if (file.isEmpty())
        showError();
}

void MediaStack::slotMediaAvailable(QString name)
{
    if (name != mediaName)
        return;
    mediaTimer.stop();
    busyForm->close();
    QString format;
    const QByteArray *bytes = study ? study->getMediaData(name, format) : nullptr;
    mediaTimer.stop();
    req_timer_started = false;
    const bool present = bytes && !bytes->isEmpty();
    emit MediaIsAvailable(present);
    // A failed fetch is announced like an arrival, with nothing to show.
    if (!present || format == QLatin1String("png")) {
        drawPage(name, rectList, nullptr);
        if (bytes)
            emit UpdateMediaType(name, displayType(name));
        return;
    }
    const QString file = mediaManager ? mediaManager->addMediaData(name, format, *bytes) : QString();
    processMedia(name, file);
    if (file.isEmpty())
        showError();
}

void MediaStack::slotMediaTimeout()
{
    if (!req_timer_started || mediaName.isEmpty() || !mediaName.at(0).isDigit())
        return;
    mediaTimer.stop();
    busyForm->setKey(mediaName);
    req_timer_started = false;
    QWidget *anchor = parentWidget();
    if (anchor && anchor->isHidden())
        anchor = anchor->parentWidget();
    if (anchor && anchor->isVisible()) {
        const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
        busyForm->move(topLeft.x() + (anchor->width() - busyForm->width()) / 2,
            topLeft.y() + (anchor->height() - busyForm->height()) / 2);
    }
    busyForm->activateWindow();
    busyForm->raise();
    busyForm->exec();
}

bool MediaStack::addMediaFile(const QString &name, const QString &file)
{
    const QString path = mediaManager ? mediaManager->addMediaFile(name, file) : QString();
    mediaName = name;
    if (!path.isEmpty())
        return processMedia(name, path);
    setCurrentIndex(1);
    mediaView->setMesg(mediaManager ? mediaManager->errorMesg : QString());
    return false;
}

void MediaStack::slotMediaRemoved(const QString &name)
{
    if (mediaView->removeMedia(name)) {
        mediaName.clear();
        record = nullptr;
    }
}

void MediaStack::stopPlayer()
{
    if (mediaPlay)
        mediaPlay->slotStop();
}

void MediaStack::deleteMedia()
{
    if (mediaPlay)
        mediaPlay->deleteMedia();
}

bool MediaStack::ownerShown() const
{
    // The owner's pane counts as shown when it would be seen with its
    // window: a pane switched off, or on a page not in front, waits.
    const QWidget *owner = parentWidget();
    return !owner || owner->isVisibleTo(owner->window());
}

bool MediaStack::connectedDB() const
{
    return study && study->getDB() && study->getDB()->connected;
}

int MediaStack::waitReply()
{
    if (!waitLoop)
        return 602;
    const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    // A wait ended by the connection's loss may leave the reply that says
    // why still posted ("Not sent: ..."): the message is its text.
    if (status == 602)
        QCoreApplication::sendPostedEvents(this, DBEvent::EventType);
    return status;
}

bool MediaStack::reqRasterID(QString &name)
{
    name = study->getSequence();
    if (name == QLatin1String("0000")) {
        if (!edcRequest || !edcRequest->reqSequence()) {
            errorMesg = edcRequest ? edcRequest->message : tr("Error: not connected.");
            return false;
        }
        study->setSeqPrefix(edcRequest->sequence);
        name = study->getSequence();
    }
    if (name.size() < 5)
        name = name.leftJustified(5, QLatin1Char(' '));
    name[4] = QLatin1Char('/');
    return true;
}

bool MediaStack::reqPutRecord(bool &newPage)
{
    errorMesg = tr("Error: not connected.");
    receiptId.clear();
    uploadRefused = false;
    if (!connectedDB() || !record || !waitLoop)
        return false;
    DB *db = study->getDB();
    const quint64 pid = record->getPatientID();
    const unsigned visit = record->getVisitNumber();
    const unsigned plate = record->getPlateNumber();
    QString imageName = record->getImageName();
    newPage = !isFaxImage(imageName);
    if (newPage && pageWriteRefusal) {
        const QString refusal = pageWriteRefusal();
        if (!refusal.isEmpty()) {
            errorMesg = attachRefusal(refusal);
            // Nothing was sent: the document may go once the page may be
            // written.
            uploadRefused = true;
            return false;
        }
    }

    QByteArray bytes;
    QString suffix;
    if (!mediaManager || !mediaManager->getData(mediaName, bytes, suffix)) {
        errorMesg = mediaManager ? mediaManager->errorMesg : errorMesg;
        return false;
    }
    // Every upload asks the server for a new prefix.
    study->seqCount = 999;
    if (!reqRasterID(imageName))
        return false;

    // The document's own request reports how far it has gone, and whether
    // all of it left for the server.
    quint16 upload = 0;
    bool uploadLeft = false;
    const QMetaObject::Connection progress
        = connect(db, &DB::uploadProgress, this, [this, &upload](quint16 id, qint64 sent, qint64 total) {
              if (id == upload)
                  emit UploadProgress(sent, total);
          });
    const QMetaObject::Connection left = connect(db, &DB::requestSent, this, [&upload, &uploadLeft](quint16 id) {
        if (id == upload)
            uploadLeft = true;
    });
    const auto uploaded = qScopeGuard([progress, left] {
        QObject::disconnect(progress);
        QObject::disconnect(left);
    });
    // The server stored none of the document when it answered its request
    // with a status of its own, and when the connection failed before the
    // whole request had left (a request the session set up anew never
    // sent: "Not sent"). After a connection lost once it had left, the
    // document may be stored.
    const auto refused = [&uploadLeft](int status) { return status != 200 && (status < 600 || !uploadLeft); };
    const PageCopy from = openedCopy ? openedCopy() : PageCopy();
    if (newPage) {
        upload = db->saveImage(this, imageName, suffix, bytes);
        const int status = waitReply();
        if (status != 200) {
            uploadRefused = refused(status);
            return false;
        }
        db->putRecord(this, pid, plate, visit, recordLine(imageName), from);
    } else {
        upload = db->attachSecondary(this, imageName, suffix, pid, plate, visit, bytes, from);
    }
    receiptId = imageName.left(9);
    const int status = waitReply();
    if (!newPage)
        uploadRefused = refused(status);
    return status == 200;
}

QString MediaStack::recordLine(const QString &imageName) const
{
    if (!record)
        return QString();
    Record copy(LocalLine::ofPage(*record));
    // A deleted, missing or hidden page becomes a pending page at level 0
    // and an incomplete one above.
    if (copy.getStatus() >= 4)
        copy.setField(0, QString::fromLatin1(recLevel == 0 ? "3" : "2"));
    copy.setField(1, recLevel);
    copy.setField(2, imageName);
    copy.wildcardTimestamp(record);
    if (!record->isNew && copy.count() >= 3)
        copy.setField(unsigned(copy.count() - 3), copy.getField(0));
    return QStringLiteral("d|") + copy.getRecordString() + QStringLiteral("|\r\n");
}

bool MediaStack::reqNotifyReceipt()
{
    if (!connectedDB() || receiptId.isEmpty() || !waitLoop)
        return false;
    // The login goes into a "|" line: a "|" or a line break in it must not
    // split the line.
    QString login = study->getDB()->signedInUser();
    login.replace(QLatin1Char('|'), QLatin1Char('?'));
    login.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    login.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    login.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    const QString line = receiptId + QStringLiteral("|\"Ostrella Attach DOC:") + login + QStringLiteral("\"|*|1|28");
    study->getDB()->notifyReceipt(this, line.toUtf8());
    return waitReply() == 200;
}

// The gate words a refusal as the save of a page: a head that says what was
// not stored, the cause, and on a line of its own what became of what was
// typed. An attach typed nothing: its words take the place of the head and
// of that line, and the cause stays as the gate gave it.
QString MediaStack::attachRefusal(const QString &refusal)
{
    const qsizetype head = refusal.indexOf(QStringLiteral(": "));
    QString cause = head < 0 ? refusal : refusal.mid(head + 2);
    const qsizetype typed = cause.indexOf(QLatin1Char('\n'));
    if (typed >= 0)
        cause.truncate(typed);
    cause = cause.trimmed();
    if (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    return tr("The document was not attached to the page: %1.\nNothing of it is on the page: open the page again, "
              "then attach the document again.")
        .arg(cause);
}

bool MediaStack::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QStackedWidget::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    const QString &kind = reply->contentType;
    const bool handled = (kind.isEmpty() && reply->status != 200) || kind == QLatin1String("vessaro/recordsaved")
        || kind.startsWith(QLatin1String("putimage")) || kind == QLatin1String("vessaro/attachsecondary")
        || kind == QLatin1String("vessaro/notifyreceipt");
    if (!handled)
        return false;
    if (reply->status == DB::pageWriteRefused)
        errorMesg = attachRefusal(QTextDocumentFragment::fromHtml(reply->message).toPlainText());
    else if (reply->status != 200)
        errorMesg = reply->message;
    emit RequestProcessed(reply->status);
    return true;
}
