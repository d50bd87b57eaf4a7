#pragma once

#include "import/VXImage.h"
#include "net/DBhandler.h"

#include <QIcon>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class EmailForm;

// One routable page: its name (the row's text) and its state.
class RouterListWidgetItem : public QListWidgetItem
{
public:
    RouterListWidgetItem(QListWidget *list, const QString &name);

    // 0 gone, 1 available, 2 its fax locked by this user, 3 busy (locked by
    // somebody else).
    int status = 1;
    QString name;
};

// One line of the lock state: a fax and whether the lock is this user's.
class RouterRecord
{
public:
    RouterRecord(const QString &name, unsigned flag)
        : name(name)
        , flag(flag)
    { }
    QString name;
    unsigned flag;
};

// The list of routable pages in the router window's dock. It follows the
// server's page list and fax locks by generation, locks the fax of every
// page the user selects and unlocks those no longer selected, so that two
// router users never work the same fax, hands the selected page's image to
// the page view, and discards, prints, exports and mails pages.
class RouterList : public QListWidget
{
    Q_OBJECT
public:
    RouterList(DBhandler *broker, QWidget *parent = nullptr);
    ~RouterList() override;

    void setEmailWin(EmailForm *form);
    int recordCount() const { return totalRows; }
    QStringList selectedLockedRecords() const;
    RouterListWidgetItem *find(const QString &name) const;
    RouterListWidgetItem *pageAt(int r) const;

    // The faxes this client holds locked, with the selected rows of each in
    // the last selection pass.
    const QMap<QString, int> &lockTable() const { return locks; }
    int selectedCount() const { return selected; }
    unsigned recordGeneration() const { return recordGen; }
    unsigned lockGeneration() const { return lockGen; }
    const VXImage &pageImage() const { return image; }
    QString receipt() const { return receiptLine; }
    // The counts of the last lock state read: rows present and rows busy.
    int presentCount() const { return present; }
    int busyCount() const { return busyRows; }

    static QString faxOf(const QString &pageName) { return pageName.left(9); }

signals:
    void routerImage(VXImage image);
    void routerImageName(QString name);
    void recordsSelected(int count);
    void noMoreRecords();
    void recordCounts(int present, int busy);

public slots:
    void releaseLocks();
    void recordSelectionChangedWithUpdate();
    void recordSelectionChanged();
    void resetImage();
    void updateRecords();
    void slotPopulateRecords(DBEvent *event);
    void updateRecordStatus();
    void slotUpdateRecordStatus(DBEvent *event);
    bool moveToFirstAvail();
    bool moveToNextAvail();
    bool moveToPrevAvail();
    bool confirmDeleteAndMoveToNext();
    void deleteSelectedRecords(bool localOnly = false);
    bool printSelectedRecords(const QString &fileName = QString());
    void emailSelectedRecords();
    void exportPDFSelectedRecords();
    void recordContext();
    void imageProcessed(bool localOnly = false);
    void slotResponseSuccess(DB_REQ code, DBEvent *event);

private:
    void setStatus(RouterListWidgetItem *item, int status);
    bool sendAndWait(DB_REQ code, const QString &first, const QString &second = QString());
    void keepOnlyCurrent();
    QList<RouterListWidgetItem *> selectedRows() const;

    QPointer<EmailForm> emailWin;
    VXImage image;
    QIcon unknownIcon;
    QIcon mineIcon;
    QIcon lockedIcon;
    QIcon deletedIcon;
    QMap<QString, int> locks;
    int selected = 0;
    int totalRows = 0;
    unsigned lockGen = 0;
    unsigned recordGen = 0;
    DBhandler *db;
    QString receiptLine;
    bool busy = false;
    int present = 0;
    int busyRows = 0;
};
