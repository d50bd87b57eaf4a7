#pragma once

#include "entry/EdcWork.h"
#include "model/PageCopy.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class MediaManager;
class MediaStack;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QTreeWidgetItem;
class Record;
class Study;
class VXeventLoop;
class VXtreeWidget;
class VXtreeWidgetItem;

// The review of all page images filed under one record: its primary image
// and its secondary images, listed in a table and shown in one or two panes
// side by side. From the table the user makes a secondary image primary,
// marks images for deletion (both applied together by Apply), fixes the
// keys of one image or sends it back to the router as belonging to another
// study (both sent at once). The opening page hears of the outcome through
// ImageReviewed, ImagesDeleted and ImageKeyChanged. Applying the changes
// (fax/ReviewFormApply.cpp) is written with the Faxes page, a floor above,
// since the fix-keys dialog is built there.
class ReviewForm : public QDialog
{
    Q_OBJECT
public:
    ReviewForm(MediaManager *manager, QWidget *parent = nullptr);
    ~ReviewForm() override;

    void setStudy(Study *s);
    // Whether the user may modify and may delete the record's data; both
    // false is view mode. Takes effect at the next row selection.
    void setImageAction(bool mayModify, bool mayDelete);
    void setRecord(Record *r, EDC_Work mode, int level);
    // The plate of the images a table of names alone shows, whose blinded
    // fields stay covered for a user without the right to them; set before
    // setImageList.
    void setImagePlate(int plate) { imagePlate = plate; }
    // Fills the table from names alone (a new page not yet saved, a module
    // listing row): no record is changed.
    void setImageList(const QString &newImage, const QString &primary, const QList<QString> &secondaries,
        const QStringList &mediaKinds);
    // While `why` is not empty the review moves no image: Apply changes no
    // primary image, and fixing an image's keys or moving it to another
    // study does not begin; each shows `why` and leaves the record, the
    // server and the marks as they are. The Faxes page holds it while its
    // typed values are unsaved, since its save files the page's own image as
    // the primary again and a moved image takes the page from under them.
    void setChangesHeld(const QString &why) { changesHeld = why; }
    // The page as the window that opens the review opened it: every write
    // the review makes of the page names it, and a key change's target
    // page is named by the copy its key dialog read (none: not read).
    void setOpenedCopy(const PageCopy &copy) { openedFrom = copy; }
    void setTargetCopy(const PageCopy &copy) { targetFrom = copy; }
    // Selects the row of an image as if the user had chosen it.
    void setReview(const QString &image);

    // The next new image name: the study's sequence, asking the server for
    // a new prefix when the study has none left. False when none comes.
    bool getSequence(QString &name);
    // Sends record lines with putrecord under the keys given.
    bool requestSaveReview(unsigned long long pid, unsigned int plate, unsigned int visit, QByteArray &body);
    bool requestFixKey(unsigned long long pid, unsigned int visit, unsigned int plate, const QString &image,
        const QString &reason, const QString &qcSite, const QString &qcDate, bool keyExists);
    bool requestFixStudy(int study, const QString &image);
    // The record line of a key change (without the line end); empty for a
    // plate the study does not have.
    static QString keyChangeLine(Study *study, const Record *record, unsigned long long pid, unsigned int visit,
        unsigned int plate, const QString &image, const QString &qcSite, const QString &qcDate, bool keyExists);
    bool sendToRouter(long long pid, int visit, int plate, const QString &image);
    void setEnableOk();
    // A queued ModalSeam answer ("ReviewForm") returns at once.
    int exec() override;

    // The sort key of an image name: its century before the name.
    static QString sortKey(const QString &name, int startYear);
    // The state texts of a row.
    static bool isPrimaryState(const QString &state);
    static bool isSecondaryState(const QString &state);
    static bool isDeleteState(const QString &state);

    // Read by the opening pages and tests.
    Record *currentRecord() const { return record; }
    bool isViewMode() const { return viewMode; }
    QString errorText() const { return errText; }
    QString initialPrimary() const { return initPrimary; }
    QString newPrimary() const { return newPrim; }
    VXtreeWidget *imageTable() const { return rasTree; }
    QTreeWidgetItem *currentRow() const;
    MediaStack *firstPane() const { return pane1; }
    MediaStack *secondPane() const { return pane2; }

    // What the openers used to read of the review; kept in step.
    QPointer<Study> study;
    EDC_Work workMode = EDC_WORK_VIEW;
    int signLevel = 0;
    bool modifyAllowed = false;
    bool deleteAllowed = false;
    QString reviewImage;

    QFrame *tblFm = nullptr;
    QFrame *rasFm = nullptr;
    QPushButton *prmBtn = nullptr;
    QPushButton *fixBtn = nullptr;
    QPushButton *delBtn = nullptr;
    QPushButton *rstBtn = nullptr;
    QSplitter *splitter = nullptr;
    QFrame *crfFm = nullptr;
    QFrame *crfF2 = nullptr;
    QLabel *iconLbl = nullptr;
    QLabel *msgLbl = nullptr;
    QComboBox *splitBox = nullptr;
    QPushButton *okBtn = nullptr;
    QPushButton *cancelBtn = nullptr;

public slots:
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotSwapImage(QTreeWidgetItem *item);
    void slotSetCrfPosition(bool available);
    void slotUpdateMediaType(const QString &name, const QString &kind);
    void slotImageAvailable(const QString &name);
    void slotSplitModeChanged();
    void slotPrimary();
    void slotDelete();
    void slotReset();
    void slotFixKey();
    void slotOk();
    void slotCancel();
    void slotRequestError(const QString &text);

signals:
    void ImageReviewed(bool primaryChanged);
    void ImagesDeleted(const QStringList &images);
    void ImageKeyChanged(const QString &image, qint64 pid, int visit, int plate, bool newRecord);
    void RequestProcessed(int status);
    void RequestError(const QString &text);

protected:
    bool event(QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildForm();
    void prepareTable();
    VXtreeWidgetItem *addRow(const QString &name, bool primary, const QString &kind);
    void finishTable(const QList<int> &columns);
    void requestKinds();
    void requestReceived();
    void readReceipt(const QString &image, const QByteArray &body);
    void clearTable();
    void placeRow(QTreeWidgetItem *row, bool image);
    void showInPane(MediaStack *pane, QTreeWidgetItem *row);
    void setColumn0();
    void setRowState(QTreeWidgetItem *row, const QString &state);
    QString firstPaneText() const;
    QString secondPaneText() const;
    void showUnavailable();
    void selectRow(QTreeWidgetItem *row);
    bool waitFor(quint16 id);
    bool connected() const;
    // A copy of the record read back from its line, with the changes given.
    Record *copyRecord() const;
    QByteArray deletionLine(const QString &image, bool applyLevel) const;
    void fileSecondary(const QString &image);
    void dropSecondary(const QString &image);
    // Whether the page may be written before a move out of the study sends
    // its image to the router (DB::mayWrite where a lock covering it was
    // lost); errText says why not.
    bool mayMoveOut(qint64 pid, int visit, int plate);

    QPointer<MediaManager> manager;
    Record *record = nullptr;
    PageCopy openedFrom;
    PageCopy targetFrom;
    int imagePlate = 0;
    bool viewMode = true;
    bool passwordRequired = false;
    QString initPrimary;
    QString newPrim;
    QString errText;
    // The page as the server stored it, from the last save's reply.
    QByteArray savedLines;
    QString sequenceText;
    QString changesHeld;
    int savedV = -1;
    int savedH = -1;
    bool receivedRunning = false;
    bool busy = false;
    QHash<QString, QString> receivedCache;
    QMap<quint16, QString> pendingReceipts;
    QTreeWidgetItem *pane1Row = nullptr;
    QTreeWidgetItem *pane2Row = nullptr;
    VXeventLoop *loop = nullptr;
    MediaStack *pane1 = nullptr;
    MediaStack *pane2 = nullptr;
    VXtreeWidget *rasTree = nullptr;
    int lastStatus = 0;
    quint16 awaitedId = 0;
    bool awaitedReply = false;
};
