#pragma once

#include <QDialog>
#include <QString>

class MediaManager;
class MediaPlay;
class MediaStack;
class MediaView;
class QFrame;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Record;
class Study;

// The dialog that attaches a local document (image, PDF, DICOM, audio or
// video) to the record chosen in the record tree. It previews the document
// in a media stack of its own, over a private media manager whose
// temporary files go when the dialog closes, asks for the user's password
// because an attachment cannot be undone, and uploads it: as the record's
// page image when it has none, else as a secondary image, with the receipt
// line after it.
class MediaForm : public QDialog
{
    Q_OBJECT
public:
    explicit MediaForm(QWidget *parent = nullptr);

    void setStudy(Study *study);
    void setRecord(Record *record, int level);
    void addMediaFile(const QString &name, const QString &file);
    void clear();

    MediaManager *mediaManager = nullptr;
    MediaStack *mediaStack = nullptr;
    MediaView *mediaView = nullptr;
    MediaPlay *mediaPlay = nullptr;
    QString recordInfo;

    QVBoxLayout *verticalLayout = nullptr;
    QFrame *mediaFm = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *msgLbl = nullptr;
    QPushButton *attachBtn = nullptr;
    QPushButton *cancelBtn = nullptr;
    // How much of the document the server has taken, shown while it goes.
    QProgressBar *sendBar = nullptr;

signals:
    void RunLongJob(bool on);
    void DocAttached(bool newPage);

public slots:
    void reject() override;
    void slotAttach();
    void slotCancel();
    void slotAvAvailable(bool available);
    void slotNowPlaying(const QString &text);
    void slotUploadProgress(qint64 sent, qint64 total);

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
};
