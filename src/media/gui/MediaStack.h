#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class CrfView;
class MediaManager;
class Record;
class Study;

// The stack of media views beside a page. Until the audio, video and
// document viewers exist it holds only the page-image view and shows a
// record's image there.
class MediaStack : public QWidget
{
    Q_OBJECT
public:
    MediaStack(MediaManager *manager, QWidget *parent = nullptr);

    void setStudy(Study *s);
    CrfView *crfView() const { return crf; }
    // A null record shows nothing.
    void viewMedia(Record *record, QList<QRect> *blinded);
    void viewMedia(const QString &image, QList<QRect> *blinded);
    void stopPlayer() { }
    // Lets go of the documents shown; the viewers that hold them come later.
    void deleteMedia() { }

    // What the pages asked to show, latest last: a name (empty for a
    // record) and the blinded rectangles given with it (null for none).
    struct Asked
    {
        QString name;
        const QList<QRect> *blinded = nullptr;
        bool record = false;
    };
    QList<Asked> asked;

signals:
    void MediaIsAvailable(bool available);
    void FullScreen();
    // Sent once a page image is drawn, with its name and display type.
    void UpdateMediaType(const QString &name, const QString &type);

private:
    void note(const QString &name, const QList<QRect> *blinded, bool record);

    QPointer<MediaManager> manager;
    QPointer<Study> study;
    CrfView *crf = nullptr;
};
