#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class G_Record;
class VXsqlite;

// The web client's local store Rovizu.db, shared by everybody who uses the
// program on the machine: OSTSERVER registers which login names may use
// which servers (key "login@server", with a mail-to address), OSTUSAGE logs
// every successful sign-in. In desktop mode it is never opened and every
// query answers empty.
class WebUsage : public QObject
{
    Q_OBJECT
public:
    WebUsage();
    ~WebUsage() override;

    // Rovizu.db beside the system-wide settings of organisation "Vessaro".
    bool openDB();
    bool openDB(const QString &path, const QString &dbName);
    bool isOpen() const { return usageDB != nullptr; }

    QStringList getServerList(const QString &login);
    QStringList getLoginList(const QString &server);
    QString getMailTo(const QString &server, const QString &login);
    bool addUsage(const QString &server, const QString &login);

    bool createSvrTable();
    bool createUseTable();

    // Upkeep of the registry and the log.
    bool addLogin(const QString &server, const QString &login, const QString &mailTo);
    bool remLogin(const QString &server, const QString &login);
    bool remUsage(const QString &server, const QString &login, const QString &dates);
    int expSvrLogin(QByteArray &out, const QString &server, const QString &login);
    int expUsage(QByteArray &out, const QString &server, const QString &login, const QString &dates);
    // The OSTUSAGE row filter: its condition (empty for none) and the values
    // bound to it, in ":v1", ":v2" ... order.
    static QString whereClause(const QString &server, const QString &login, const QString &dates, G_Record &values);

    // A text matched literally inside a LIKE pattern whose escape is "\".
    static QString likeLiteral(const QString &text);

    VXsqlite *usageDB = nullptr;
    QString errMsg;

private:
    bool createTable(const QString &table, const QString &create);
    bool query(const QString &sql, const G_Record &values, QList<G_Record *> &rows);
    bool run(const QString &sql, const G_Record &values);
    // The "login@server" keys of the server table, of the server or the
    // login where one is given.
    QStringList serverKeys(const QString &server, const QString &login);
    static QString svrWhere(const QString &server, const QString &login, G_Record &values);
};
