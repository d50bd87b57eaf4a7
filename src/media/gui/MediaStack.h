#pragma once

#include "model/PageCopy.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStackedWidget>
#include <QString>
#include <QTimer>

#include <functional>

class BusyForm;
class CrfView;
class EdcRequest;
class MediaManager;
class MediaPlay;
class MediaView;
class Record;
class Study;
class VXeventLoop;

// The pane beside a record or a fax page. It shows a record's page image in
// the page-image view, a still image, PDF or DICOM document in the media
// image view, and audio or video in the player; it fetches documents through
// the study's image cache (with a busy dialog when a fetch is slow), and for
// the attach dialog uploads a document as a record's page image or as a
// secondary image, with its receipt line.
class MediaStack : public QStackedWidget
{
    Q_OBJECT
public:
    MediaStack(MediaManager *manager, QWidget *parent = nullptr);
    ~MediaStack() override;

    void setStudy(Study *s);
    void setRecord(Record *r, int level);
    CrfView *crfView() const { return crf; }
    MediaView *imageView() const { return mediaView; }
    // The player, made for the first audio or video document (null before).
    MediaPlay *player() const { return mediaPlay; }
    // A null record shows nothing.
    void viewMedia(Record *record, QList<QRect> *rects);
    // The page as the window showing it opened it, which a document
    // attached to the page names (none where it is not set or the page was
    // not read): the window fills it in.
    std::function<PageCopy()> openedCopy;
    void viewMedia(const QString &name, QList<QRect> *rects);
    bool addMediaFile(const QString &name, const QString &file);
    bool processMedia(const QString &name, const QString &file);
    bool reqPutRecord(bool &newPage);
    // Asked before a document becomes the page's own image, which stores
    // the page's line anew, given by the page's owner: the words (plain
    // text) of why the page may not be written now (a lock the session lost
    // and could not take again, a page another session changed meanwhile),
    // empty where it may. Nothing is sent when there are words.
    std::function<QString()> pageWriteRefusal;
    bool reqNotifyReceipt();
    bool reqRasterID(QString &name);
    // The putrecord line that gives the record its new page image.
    QString recordLine(const QString &imageName) const;
    void stopPlayer();
    // Lets go of the documents the player holds.
    void deleteMedia();

    // What the pages asked to show, latest last: a name (empty for a
    // record) and the masked rectangles given with it (null for none).
    struct Asked
    {
        QString name;
        const QList<QRect> *blinded = nullptr;
        bool record = false;
    };
    QList<Asked> asked;

    VXeventLoop *waitLoop = nullptr;
    EdcRequest *edcRequest = nullptr;
    Record *record = nullptr;
    BusyForm *busyForm = nullptr;
    QTimer mediaTimer;
    int recLevel = 0;
    QList<QRect> *rectList = nullptr;
    QPointer<Study> study;
    // The page-image view shows no page: it was drawn for no record, and
    // nothing was drawn on the stack since.
    bool blankShown = false;
    QPointer<MediaManager> mediaManager;
    MediaPlay *mediaPlay = nullptr;
    MediaView *mediaView = nullptr;
    CrfView *crf = nullptr;
    // The user's right to save images, handed to a player made later.
    bool saveImageAllowed = true;
    QString mediaName;
    QString errorMesg;
    QString receiptId;
    // The last upload ended with the server's refusal of the document
    // itself, or failed before all of its request left: nothing of it was
    // stored, so it may be sent again.
    bool uploadRefused = false;

    // Shared by every stack of the process: a fetch is being timed, and the
    // last record view waited for its hidden owner.
    static bool req_timer_started;
    static bool do_rec_loading;

signals:
    void UpdateMediaType(const QString &name, const QString &displayType);
    // The player was made, just before it takes its first document.
    void PlayerMade(MediaPlay *player);
    void RequestProcessed(int status);
    // How much of the document being attached the server has taken.
    void UploadProgress(qint64 sent, qint64 total);
    void MediaIsAvailable(bool available);
    void FullScreen();

public slots:
    void slotMediaAvailable(QString name);
    void slotMediaTimeout();
    void slotMediaRemoved(const QString &name);

protected:
    bool event(QEvent *e) override;

private:
    void note(const QString &name, const QList<QRect> *rects, bool byRecord);
    MediaPlay *makePlayer();
    // Steps 5 to 10 of a view: the fetch, the kind and the page.
    void showFetched(const QString &name, QList<QRect> *rects, Record *byRecord);
    void drawPage(const QString &name, QList<QRect> *rects, Record *byRecord);
    QString displayType(const QString &name) const;
    void showError();
    bool ownerShown() const;
    bool connectedDB() const;
    int waitReply();
    // The write gate's refusal of the attach's write (plain text), worded
    // for the attach.
    static QString attachRefusal(const QString &refusal);
};
