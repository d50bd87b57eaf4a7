#pragma once

#include "ui_ProxyForm.h"

#include <QDialog>
#include <QList>
#include <QNetworkProxy>
#include <QString>

// One proxy of the history.
class ProxyInfo
{
public:
    ProxyInfo(QNetworkProxy::ProxyType type, const QString &host, unsigned short port, const QString &user,
        const QString &password);

    QNetworkProxy::ProxyType type;
    QString host;
    unsigned short port;
    QString user;
    QString password;
};

// Scrambles one text for the proxy setting text (no key: it only keeps the
// text from being read at a glance), and restores it.
QString simpleEncode(const QString &text);
QString simpleDecode(const QString &text);

// Whether the client reaches the server through a proxy, and which one, with
// a short history of the proxies used, most recent first. The history turns
// into one line, the proxy setting text, that the login window keeps.
class ProxyForm : public QDialog, public Ui::ProxyForm
{
    Q_OBJECT
public:
    explicit ProxyForm(QWidget *parent);
    ~ProxyForm() override;

    // The text without its "VXPROXY:" prefix, and whether the prefix was there.
    void setProxyList(const QString &text, bool use);
    QString getProxyList() const;
    // The proxy in use, or null for none.
    ProxyInfo *getProxyInfo() const;
    void clear();

    QString getServerName() const;
    QString getUserName() const;
    QString getPassword() const;
    // 0 for an empty field, a text that is no number, or a port outside 1 to
    // 65535 (refused, never wrapped).
    unsigned short getPort() const;
    QNetworkProxy::ProxyType getType() const;

    QList<ProxyInfo *> list;
    bool useProxy = false;

public slots:
    int exec() override;
    void slotOk();
    void slotCancel();
    void slotEnableOk();
    void slotProxyServerChanged();
};
