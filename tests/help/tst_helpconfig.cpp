// The help configuration made from a profile file, its refusals, and the
// built-in profile it keeps in the settings.

#include "HelpFixture.h"
#include "OstTest.h"

#include "help/Config.h"
#include "help/DocuParser.h"
#include "help/Profile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace helpfixture;

// Loads profile files from a temporary folder, and the built-in profile, through
// Config::loadConfig and compares what the resulting configuration answers. Besides the folder,
// the tests share the pointer behind Config::configuration() and the stored settings. A
// configuration is therefore held in a unique_ptr, whose destruction has to clear that pointer
// before the next test starts. Tests that check the settings remove the "4.8.6" group beforehand,
// so entries from an earlier run cannot decide the result.
class HelpConfigTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Qt Test runs this before every test function and data row. A configuration that outlived its
    // test fails here, and the test function about to start is then not run.
    void init() { QVERIFY(!Config::configuration()); }

    void profileFileGivesTheConfiguration()
    {
        const QString path = write(dir.filePath(QStringLiteral("set/ostrella.adp")), profile());
        const std::unique_ptr<Config> c(Config::loadConfig(path));
        QVERIFY(c);
        QCOMPARE(Config::configuration(), c.get());
        // Relative references are expected as links below the profile's own folder: index.html of
        // a profile in /tmp/x/set becomes file:/tmp/x/set/index.html.
        const QString base = QLatin1String("file:") + QFileInfo(path).absolutePath() + QLatin1Char('/');

        QCOMPARE(c->profileName(), QStringLiteral("ostrella"));
        QCOMPARE(c->homePage(), base + QLatin1String("index.html"));
        // Until setSource is called, the source list holds just the home page.
        QCOMPARE(c->source(), QStringList() << base + QLatin1String("index.html"));
        QCOMPARE(c->title(), QStringLiteral("Ostrella Help"));
        QCOMPARE(c->aboutApplicationMenuText(), QStringLiteral("About Ostrella Client"));
        QCOMPARE(c->aboutURL(), base + QLatin1String("about.html"));
        QCOMPARE(c->docTitles(), QStringList() << QStringLiteral("Ostrella"));
        QCOMPARE(c->indexPage(QStringLiteral("Ostrella")), base + QLatin1String("index.html"));
        // The profile file itself is the documentation file, since its contents section is
        // embedded in it.
        QCOMPARE(c->docFiles(), QStringList() << QFileInfo(path).absoluteFilePath());
        QCOMPARE(c->profile()->profileType(), Profile::UserProfile);
        QVERIFY(c->profile()->docuParser());
        QVERIFY(c->docRebuild());
        QCOMPARE(c->sideBarPage(), 0);
        // A profile read from a file is never written to the settings.
        QSettings().remove(QStringLiteral("4.8.6"));
        // The group was removed on the line above, so anything found by the next check could only
        // come from this call.
        c->saveProfile(c->profile());
        QVERIFY(!c->defaultProfileExists());

        const QStringList paths = c->mimePaths();
        // value(0) gives an empty string for an empty list, so a missing path shows up as a failed
        // comparison and not as an assertion in at().
        QCOMPARE(paths.value(0), QFileInfo(path).absolutePath());
        QCOMPARE(paths.size(), 2);

        c->setSource(QStringList() << QStringLiteral("file:/x.html"));
        QCOMPARE(c->source(), QStringList() << QStringLiteral("file:/x.html"));
    }

    void valuesWithoutTheirProperties()
    {
        const QString path = write(dir.filePath(QStringLiteral("bare.adp")),
            "<vivudovozconfig version=\"3.2.0\"><profile>"
            "<property name=\"name\">bare</property>"
            "<property name=\"aboutmenutext\">Aboutness of it</property>"
            "</profile></vivudovozconfig>");
        const std::unique_ptr<Config> c(Config::loadConfig(path));
        QVERIFY(c);
        QVERIFY(c->homePage().isEmpty());
        // Without a start page the source is a list with one empty string, not an empty list.
        QCOMPARE(c->source(), QStringList() << QString());
        QVERIFY(!c->title().isEmpty());
        // The text starts with "About" but goes on as another word; it has to come back whole.
        QCOMPARE(c->aboutApplicationMenuText(), QStringLiteral("Aboutness of it"));
    }

    // A missing file, one that cannot be read, and a 3.1 file (or one with no
    // declaration) give no configuration, each with its warning.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("warning");
        QTest::newRow("missing") << QStringLiteral("missing.adp") << QByteArray()
                                 << QStringLiteral("File does not exist: ");
        // Has no bytes, like the missing file; refusals() goes by the name and makes a folder
        // here, which exists but cannot be read as a file.
        QTest::newRow("unreadable") << QStringLiteral("folder.adp") << QByteArray()
                                    << QStringLiteral("Failed to create parser for file: ");
        QTest::newRow("3.1") << QStringLiteral("old.adp") << QByteArray("<vivudovozconfig version=\"3.1.0\"/>")
                             << QStringLiteral("File does not contain profile information");
        QTest::newRow("no declaration") << QStringLiteral("plain.adp") << QByteArray("<DCF/>")
                                        << QStringLiteral("File does not contain profile information");
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, warning);
        const QString path = dir.filePath(name);
        // A row with empty bytes and any other name creates nothing, so an empty file cannot be
        // tested by adding a row alone.
        if (name == QLatin1String("folder.adp"))
            QDir().mkpath(path);
        else if (!bytes.isEmpty())
            write(path, bytes);
        // A warning ending in ": " is completed with the path; the others are compared as they
        // stand.
        const QString expected = warning.endsWith(QLatin1String(": ")) ? warning + path : warning;
        // Has to precede the load. The text must match exactly, and the test also fails if the
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(expected));
        QVERIFY(!Config::loadConfig(path));
        QVERIFY(!Config::configuration());
    }

    void partlyReadProfileStillConfigures()
    {
        // The blank title stops the reading: the name before it is kept, while the start page
        // after it is never reached, so homePage() stays empty.
        const QString path = write(dir.filePath(QStringLiteral("partly.adp")),
            "<vivudovozconfig version=\"3.2.0\"><profile>"
            "<property name=\"name\">partly</property>"
            "<property name=\"title\"> </property>"
            "<property name=\"startpage\">never.html</property>"
            "</profile></vivudovozconfig>");
        const std::unique_ptr<Config> c(Config::loadConfig(path));
        QVERIFY(c);
        QCOMPARE(c->profileName(), QStringLiteral("partly"));
        QVERIFY(c->homePage().isEmpty());
        QVERIFY(!c->profile()->docuParser()->errorProtocol().isEmpty());
    }

    void secondConfigurationStaysBehindTheFirst()
    {
        const QString path = write(dir.filePath(QStringLiteral("set/ostrella.adp")), profile());
        const std::unique_ptr<Config> first(Config::loadConfig(path));
        QTest::ignoreMessage(QtWarningMsg, "Multiple configurations not allowed!");
        // Declared after first and so destroyed before it; the first configuration stays
        // registered throughout.
        const std::unique_ptr<Config> second(Config::loadConfig(path));
        QCOMPARE(Config::configuration(), first.get());
    }

    void builtInProfileIsStoredAndReadBack()
    {
        QSettings().remove(QStringLiteral("4.8.6"));
        // An empty file name selects the built-in profile, which is also written to the settings.
        const std::unique_ptr<Config> c(Config::loadConfig(QString()));
        QVERIFY(c);
        QCOMPARE(c->profileName(), QStringLiteral("default"));
        QVERIFY(c->defaultProfileExists());
        QSettings settings;
        const QStringList stored = settings.value(QStringLiteral("4.8.6/Profile/default/DocFiles")).toStringList();
        QCOMPARE(stored.size(), 5);
        // The stored form has a marker where the documentation folder was; docFiles() below
        // returns the same entries with the real folder put back.
        QVERIFY(stored.at(0).startsWith(QLatin1String("$DOCPATH$")));
        QCOMPARE(c->docFiles().size(), 5);
        QVERIFY(c->docFiles().at(0).startsWith(Profile::documentationPath()));
        QCOMPARE(c->homePage(), Profile::documentationPath() + QLatin1String("/html/index.html"));
        // Reached only when all checks passed, because a failing one returns early; the removal at
        // the top covers that case.
        QSettings().remove(QStringLiteral("4.8.6"));
    }

    void versionString()
    {
        // Major and minor number only: a build with Qt 5.15.2 expects "5.15".
        QCOMPARE(getVersionString(), QStringLiteral("%1.%2").arg(QT_VERSION_MAJOR).arg(QT_VERSION_MINOR));
    }
};

OST_TEST(HelpConfigTest)
#include "tst_helpconfig.moc"
