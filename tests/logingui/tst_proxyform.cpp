#include "OstTest.h"

#include "login/gui/ProxyForm.h"

// The proxy dialog's history and the proxy setting text it keeps.
class ProxyFormTest : public QObject
{
    Q_OBJECT
private:
    void accept(
        ProxyForm &f, const QString &host, const QString &port, const QString &user = QString(), bool save = false)
    {
        f.proxyBox->setChecked(true);
        f.httpCk->setChecked(true);
        f.proxyVal->setEditText(host);
        f.portVal->setText(port);
        f.userVal->setText(user);
        f.passVal->setText(user.isEmpty() ? QString() : QStringLiteral("pw"));
        f.saveCk->setChecked(save);
        f.slotOk();
    }

private slots:
    void scrambling()
    {
        const QString a = simpleEncode(QStringLiteral("s3cret|x"));
        QVERIFY(!a.contains(QStringLiteral("s3cret")));
        QCOMPARE(simpleDecode(a), QStringLiteral("s3cret|x"));
        QCOMPARE(simpleEncode(QString()), QString());
        QCOMPARE(simpleDecode(QStringLiteral("not base64 zlib!")), QString());
    }

    void portOutsideRangeIsRefused_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("value");
        QTest::newRow("8080") << "8080" << 8080;
        QTest::newRow("65535") << "65535" << 65535;
        QTest::newRow("65537 is not wrapped") << "65537" << 0;
        QTest::newRow("-1") << "-1" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("letters") << "abc" << 0;
    }

    void portOutsideRangeIsRefused()
    {
        QFETCH(QString, port);
        QFETCH(int, value);
        ProxyForm f(nullptr);
        f.proxyBox->setChecked(true);
        f.proxyVal->setEditText(QStringLiteral("proxy1"));
        f.portVal->setText(port);
        QCOMPARE(int(f.getPort()), value);
        QCOMPARE(f.okBtn->isEnabled(), value != 0);
    }

    void settingText()
    {
        ProxyForm f(nullptr);
        accept(f, QStringLiteral("proxy1"), QStringLiteral("8080"));
        QVERIFY(f.getProxyInfo());
        QCOMPARE(f.getProxyList(), QStringLiteral("VXPROXY:proxy1 8080 3"));
        // Credentials not kept: no prefix and none in the first entry.
        accept(f, QStringLiteral("proxy1"), QStringLiteral("8080"), QStringLiteral("ann"));
        QCOMPARE(f.getProxyList(), QStringLiteral("proxy1 8080 3"));
        accept(f, QStringLiteral("proxy1"), QStringLiteral("8080"), QStringLiteral("ann"), true);
        const QString kept = f.getProxyList();
        QVERIFY(kept.startsWith(QStringLiteral("VXPROXY:proxy1 8080 3 ")));

        // Six proxies in turn keep the five most recent; choosing an older
        // one moves it to the front.
        for (int i = 2; i <= 6; ++i)
            accept(f, QStringLiteral("p%1").arg(i), QStringLiteral("3128"));
        accept(f, QStringLiteral("p4"), QStringLiteral("3128"));
        const QStringList entries = f.getProxyList().mid(8).split(QLatin1Char('|'));
        QCOMPARE(entries.size(), 5);
        QStringList hosts;
        for (const QString &e : entries)
            hosts << e.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(hosts, QStringList({ "p4", "p6", "p5", "p3", "p2" }));

        // Box unchecked: no proxy, no prefix, the history stays.
        f.proxyBox->setChecked(false);
        f.slotOk();
        QVERIFY(!f.getProxyInfo());
        QVERIFY(f.getProxyList().startsWith(QStringLiteral("p4 3128 3|")));

        // Reading back: the credentials restore; unreadable parts are dropped.
        ProxyForm g(nullptr);
        g.setProxyList(kept.mid(8) + QStringLiteral("|bad 0 3|hostonly 1|"), true);
        QCOMPARE(g.list.size(), 1);
        QCOMPARE(g.list.first()->user, QStringLiteral("ann"));
        QCOMPARE(g.list.first()->password, QStringLiteral("pw"));
        QVERIFY(g.proxyBox->isChecked() && g.getProxyInfo());
        g.setProxyList(QStringLiteral("bad 0 3"), true);
        QVERIFY(!g.proxyBox->isChecked() && !g.getProxyInfo());
    }
};

OST_TEST(ProxyFormTest)
#include "tst_proxyform.moc"
