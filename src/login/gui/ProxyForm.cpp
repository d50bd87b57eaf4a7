/*
 * Keeps a history of proxies in list and converts it to and from one line of text. setProxyList
 * parses the line, fills the combo box and shows the first entry; slotOk puts the chosen host at
 * the front, where getProxyInfo and getProxyList expect the current proxy. The form owns the
 * entries, so a pointer from getProxyInfo must not be used after clear(), setProxyList or the
 * form's destruction.
 */
#include "login/gui/ProxyForm.h"

#include <QDateTime>

namespace {

const char scrambleSet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";

// Fields are separated by single spaces: an HTTP proxy "gate" on port 8080 gives "gate 8080 3".
// The encoded user and password are Base64, which contains neither the space nor the "|" that
// separates entries. A password without a user is left out.
QString entryText(const ProxyInfo *p, bool withCredentials)
{
    QString s
        = p->host + QLatin1Char(' ') + QString::number(p->port) + QLatin1Char(' ') + QString::number(int(p->type));
    if (withCredentials && !p->user.isEmpty()) {
        s += QLatin1Char(' ') + simpleEncode(p->user);
        if (!p->password.isEmpty())
            s += QLatin1Char(' ') + simpleEncode(p->password);
    }
    return s;
}

} // namespace

ProxyInfo::ProxyInfo(QNetworkProxy::ProxyType type, const QString &host, unsigned short port, const QString &user,
    const QString &password)
    : type(type)
    , host(host)
    , port(port)
    , user(user)
    , password(password)
{ }

QString simpleEncode(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // The clock picks one of the 64 characters, so the same text can encode differently each time:
    // at 130 ms the index is 130 % 64 = 2, the letter "c". simpleDecode drops this character
    // again.
    const QChar lead = QLatin1Char(scrambleSet[QTime::currentTime().msec() % 64]);
    const QByteArray packed = qCompress((lead + text).toUtf8());
    // qCompress puts a four-byte length in front of the zlib stream.
    return QString::fromLatin1(packed.mid(4).toBase64());
}

QString simpleDecode(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QByteArray stream = QByteArray::fromBase64(text.toLatin1());
    if (stream.isEmpty())
        return QString();
    // Any length that is large enough serves qUncompress as a size hint.
    QByteArray withLength(4, '\0');
    // The prefix becomes 00 00 01 00, which qUncompress reads with the high byte first as 256.
    withLength[2] = char(0x01);
    const QByteArray plain = qUncompress(withLength + stream);
    const QString s = QString::fromUtf8(plain);
    // Data that does not decompress gives an empty text here, and so a null string.
    return s.isEmpty() ? QString() : s.mid(1);
}

ProxyForm::ProxyForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    okBtn->setEnabled(true);
    proxyBox->setChecked(false);
    proxyVal->setInsertPolicy(QComboBox::InsertAtTop);
    proxyVal->setDuplicatesEnabled(false);
    connect(okBtn, &QPushButton::clicked, this, &ProxyForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &ProxyForm::slotCancel);
    connect(proxyBox, &QGroupBox::toggled, this, &ProxyForm::slotEnableOk);
    // Connected before slotEnableOk, so that the fields are filled from the history entry before
    // the button's state is worked out from them.
    connect(proxyVal, &QComboBox::currentIndexChanged, this, &ProxyForm::slotProxyServerChanged);
    connect(proxyVal, &QComboBox::currentIndexChanged, this, &ProxyForm::slotEnableOk);
    connect(proxyVal, &QComboBox::editTextChanged, this, &ProxyForm::slotEnableOk);
    connect(userVal, &QLineEdit::textChanged, this, &ProxyForm::slotEnableOk);
    connect(passVal, &QLineEdit::textChanged, this, &ProxyForm::slotEnableOk);
    connect(portVal, &QLineEdit::textChanged, this, &ProxyForm::slotEnableOk);
}

ProxyForm::~ProxyForm()
{
    clear();
}

void ProxyForm::clear()
{
    qDeleteAll(list);
    // qDeleteAll frees the entries but leaves their pointers in the list; they must go too, or a
    // later call would use or delete them again.
    list.clear();
}

QString ProxyForm::getServerName() const
{
    return proxyVal->currentText().trimmed();
}

QString ProxyForm::getUserName() const
{
    return userVal->text().trimmed();
}

QString ProxyForm::getPassword() const
{
    return passVal->text().trimmed();
}

unsigned short ProxyForm::getPort() const
{
    bool ok = false;
    const int port = portVal->text().trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return 0;
    return static_cast<unsigned short>(port);
}

QNetworkProxy::ProxyType ProxyForm::getType() const
{
    return httpCk->isChecked() ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy;
}

int ProxyForm::exec()
{
    // The constructor enables OK without looking at the fields, so the state is brought up to date
    // before the dialog shows.
    slotEnableOk();
    return QDialog::exec();
}

void ProxyForm::slotEnableOk()
{
    // Switching the proxy off needs no host or port, so OK is then available whatever the fields
    // hold.
    okBtn->setEnabled(!proxyBox->isChecked() || (!getServerName().isEmpty() && getPort() != 0));
}

void ProxyForm::slotOk()
{
    // Stays false when the box is unchecked; the history itself is kept.
    useProxy = false;
    if (proxyBox->isChecked()) {
        const QNetworkProxy::ProxyType type = getType();
        const QString host = getServerName();
        const unsigned short port = getPort();
        if (!host.isEmpty() && port != 0) {
            // Entries are matched by host alone, so a new port or user updates the old entry
            // instead of adding a second one. With hosts a, b, c, choosing c gives at = 2 and the
            // order c, a, b; choosing a gives 0 and moves nothing.
            int at = -1;
            for (int i = 0; i < list.size() && at < 0; ++i)
                if (list.at(i)->host == host)
                    at = i;
            if (at < 0)
                list.prepend(new ProxyInfo(type, host, port, getUserName(), getPassword()));
            else if (at > 0)
                list.move(at, 0);
            // The chosen host is now first in every case; writing the fields again matters for an
            // entry that was already in the history.
            ProxyInfo *p = list.first();
            p->type = type;
            p->host = host;
            p->port = port;
            p->user = getUserName();
            p->password = getPassword();
            useProxy = true;
        }
    }
    accept();
}

void ProxyForm::slotCancel()
{
    reject();
}

void ProxyForm::slotProxyServerChanged()
{
    // A host that is not in the history leaves the other fields as they are.
    const QString host = getServerName();
    for (const ProxyInfo *p : std::as_const(list)) {
        if (p->host != host)
            continue;
        portVal->setText(QString::number(p->port));
        userVal->setText(p->user);
        passVal->setText(p->password);
        saveCk->setChecked(!p->user.isEmpty());
        if (p->type == QNetworkProxy::Socks5Proxy)
            sock5Ck->setChecked(true);
        else
            httpCk->setChecked(true);
        return;
    }
}

ProxyInfo *ProxyForm::getProxyInfo() const
{
    return useProxy && !list.isEmpty() ? list.first() : nullptr;
}

QString ProxyForm::getProxyList() const
{
    if (list.isEmpty())
        return QString();
    QString s = entryText(list.first(), saveCk->isChecked());
    // At most five entries are written, the first and those at 1 to 4. The save box decides only
    // about the first one's credentials.
    for (int i = 1; i < list.size() && i < 5; ++i)
        s += QLatin1Char('|') + entryText(list.at(i), true);
    // The prefix is left out when a user name is entered but not to be saved, since the written
    // entry then lacks credentials.
    if (proxyBox->isChecked() && !(!saveCk->isChecked() && !userVal->text().isEmpty()))
        s.prepend(QStringLiteral("VXPROXY:"));
    return s;
}

void ProxyForm::setProxyList(const QString &text, bool use)
{
    // Emptied before the combo box: clearing that can signal an index change, and
    // slotProxyServerChanged must then find no deleted entries.
    clear();
    proxyVal->clear();
    proxyBox->setChecked(false);
    useProxy = false;
    if (text.isEmpty())
        return;
    for (const QString &part : text.split(QLatin1Char('|'), Qt::KeepEmptyParts)) {
        // Host, port and type need two spaces; a shorter or empty part is skipped, and the
        // remaining parts are still read.
        const int spaces = int(part.count(QLatin1Char(' ')));
        if (spaces < 2)
            continue;
        const QStringList f = part.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        bool ok = false;
        const uint port = f.value(1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            continue;
        QString user = spaces >= 3 ? f.value(3) : QString();
        QString password = spaces >= 4 ? f.value(4) : QString();
        if (!user.isEmpty()) {
            user = simpleDecode(user);
            if (!password.isEmpty())
                password = simpleDecode(password);
        }
        list.append(new ProxyInfo(QNetworkProxy::ProxyType(f.value(2).toInt()), f.value(0),
            static_cast<unsigned short>(port), user, password));
    }
    // The list must be complete by now, because the first item added becomes current and triggers
    // slotProxyServerChanged.
    for (const ProxyInfo *p : std::as_const(list))
        proxyVal->addItem(p->host);
    if (proxyVal->count() > 0) {
        useProxy = use;
        proxyVal->setCurrentIndex(0);
        // Index 0 is already current after the first addItem, so setCurrentIndex emits nothing and
        // the fields are filled by this direct call.
        slotProxyServerChanged();
        proxyBox->setChecked(use);
    }
}
