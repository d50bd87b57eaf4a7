#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DB;
class QEvent;
class QTextStream;
class Study;
class VXeventLoop;

// One new page of the manual selection list: its image name and keys as the
// server sent them, the four-digit-year sort key, and whether this user has
// claimed it (lock and fetch) or another session holds it.
class FaxData
{
public:
    enum LockState { Free = 0, Selected = 1, HeldElsewhere = 2 };

    FaxData(const QString &raster, const QString &patient, const QString &visit, const QString &plate,
        const QString &raster4);

    QString getRaster() const { return raster; }
    QString getPatient() const { return patient; }
    QString getVisit() const { return visit; }
    QString getPlate() const { return plate; }
    QString getRaster4() const { return raster4; }

    // 0 free, 1 claimed by this user (checked), 2 held by another session
    // (padlock). Read and set by the list, the table and the dialog.
    int lockState = Free;
    // The page's whole line from the lock-and-fetch reply, once claimed: the
    // selection dialog builds its fax page rows from it.
    QString lockLine;

private:
    QString raster;
    QString patient;
    QString visit;
    QString plate;
    QString raster4;
};

// Inserts a page into a list kept in ascending image-name order (a page
// whose name equals an entry's goes before it), so that the lock reply can
// be matched by binary search.
void insertAsc(QList<FaxData *> *list, FaxData *page);

// The new pages matching a plate and visit choice, one entry per page,
// kept in four-digit-year order while the server's reply is read, sortable
// by any column, and the requests that claim pages (lock and fetch) and give
// them back (unlock). It owns its pages; it never releases claimed pages by
// itself (the table does). Every request waits in the list's own loop.
class FaxDataList : public QObject
{
    Q_OBJECT
public:
    enum Column { ColLock = 0, ColName = 1, ColId = 2, ColVisit = 3, ColPlate = 4, ColName4 = 5 };

    FaxDataList();
    ~FaxDataList() override;

    void setStudy(Study *s);
    Study *getStudy() const { return study; }

    // Fetches the matching pages into the list (the caller clears it first);
    // true on 200 or 404, and when nothing could be sent.
    bool reqFaxList(const QString &plates, const QString &visits, bool ascending);
    // Claims the pages; true on 200. The pages granted leave the list given
    // and are marked selected; those left are the ones not granted.
    bool reqFaxLockList(QList<FaxData *> *pages);
    // Gives the pages back; true on 200.
    bool reqFaxUnlockList(QList<FaxData *> *pages);

    int numRows() const { return int(rows.size()); }
    int numCols() const { return int(headers.size()); }
    FaxData *getRecord(int row) const;
    QString getHeader(int column) const;
    QString cell(int row, int column) const;

    void sort(int column, Qt::SortOrder order);
    void sort(int column, int column2, Qt::SortOrder order);
    void sortAny(int key, int first, int last);
    void sortAny(int key, int key2, int first, int last);

    int compare(int row, int column, const QString &value) const;
    int compare(int row, int column, const QString &value, int column2, const QString &value2) const;
    int compare(int row, int row2, int column) const;
    int compare(int row, int row2, int column, int column2) const;
    static int compString(const QString &a, const QString &b);
    static int compNumber(const QString &a, const QString &b);

    void swapRecord(int row, int row2);
    // Ordered insertion on the four-digit-year key; the new row, or -1 when
    // a page with the same key is listed already (the page is not taken).
    int addInOrder(FaxData *page);
    void clear();

    bool event(QEvent *e) override;
    void buildFaxList(QTextStream &reply);
    void buildFaxLockList(QTextStream &reply);

    bool isAscending() const { return ascending; }
    // The quiet receiver, kept by the connection, of releases nobody waits
    // for.
    static QObject *releaseSink(DB *db);
    int getStartYear() const { return startYear; }

public slots:
    void slotRequestError(const QString &text);

signals:
    void RequestProcessed(int status);
    void RequestError(const QString &text);

private:
    bool connectionReady() const;
    static QString cellOf(const FaxData *page, int column);
    int compareCells(const QString &cellText, int column, const QString &value) const;
    int comparePages(const FaxData *a, const FaxData *b, int key, int key2) const;
    static QByteArray rasterBody(const QList<FaxData *> *pages);
    int waitFor(quint16 id, int op);
    void releaseLate(const QByteArray &reply);

    QPointer<Study> study;
    VXeventLoop *eventLoop = nullptr;
    QList<FaxData *> rows;
    QList<FaxData *> *pendingLock = nullptr;
    QStringList headers;
    bool ascending = true;
    int startYear = 1990;
    int operation = 1;
    // The request that waits, and whether its reply has come.
    quint16 waitingId = 0;
    bool answered = false;
    // Requests whose wait ended without their reply, with their operation.
    QHash<quint16, int> staleRequests;
};
