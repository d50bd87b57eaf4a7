#include "help/Config.h"

#include "help/DocuParser.h"
#include "help/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QtGlobal>

namespace {

Config *currentConfig = nullptr;

// Without a QGuiApplication (tools that only read profiles) there is no
// application font to ask.
QFont applicationFont()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::font();
    return QFont();
}

const char *const titlesKey = "Titles";
const char *const docFilesKey = "DocFiles";
const char *const indexPagesKey = "IndexPages";
const char *const docIconsKey = "DocIcons";
const char *const imageDirsKey = "ImageDirs";

} // namespace

QString getVersionString()
{
    return QStringLiteral("%1.%2").arg(QT_VERSION_MAJOR).arg(QT_VERSION_MINOR);
}

Config::Config()
    : pointFntSize(applicationFont().pointSizeF())
{
    if (!currentConfig)
        currentConfig = this;
    else
        qWarning("Multiple configurations not allowed!");
}

Config::~Config()
{
    if (currentConfig == this)
        currentConfig = nullptr;
    if (profil)
        delete profil->docuParser();
    delete profil;
}

Config *Config::configuration()
{
    return currentConfig;
}

void Config::setCurrentProfile(Profile *p)
{
    if (p == profil)
        return;
    if (profil)
        delete profil->docuParser();
    delete profil;
    profil = p;
}

Config *Config::loadConfig(const QString &profileFileName)
{
    auto *config = new Config;

    if (profileFileName.isEmpty()) {
        if (!config->defaultProfileExists()) {
            config->profil = Profile::createDefaultProfile();
            config->saveProfile(config->profil);
        } else {
            config->profil = new Profile;
        }
        config->loadDefaultProfile();
        config->load();
        return config;
    }

    QFile file(profileFileName);
    if (!file.exists()) {
        qWarning("File does not exist: %s", qPrintable(profileFileName));
        delete config;
        return nullptr;
    }
    DocuParser *parser = DocuParser::createParser(profileFileName);
    if (!parser) {
        qWarning("Failed to create parser for file: %s", qPrintable(profileFileName));
        delete config;
        return nullptr;
    }
    if (parser->parserVersion() < 1) {
        qWarning("File does not contain profile information");
        delete parser;
        delete config;
        return nullptr;
    }
    // A profile that fails part-way still gives what was read before it.
    parser->parse(&file);
    Profile *profile = static_cast<DocuParser320 *>(parser)->takeProfile();
    if (!profile) {
        qWarning("Config::loadConfig(), no profile in: %s", qPrintable(profileFileName));
        delete parser;
        delete config;
        return nullptr;
    }
    profile->setProfileType(Profile::UserProfile);
    profile->setDocuParser(parser);
    config->profil = profile;
    return config;
}

QString Config::versionPrefix()
{
    return getVersionString() + QLatin1Char('/');
}

QString Config::profilePrefix(const QString &profileName)
{
    const QString version = profileName == QLatin1String("default") ? QStringLiteral("4.8.6") : getVersionString();
    return version + QLatin1String("/Profile/") + profileName + QLatin1Char('/');
}

void Config::load()
{
    const QString key = versionPrefix();
    const QString pKey = profilePrefix(profileName());
    QSettings settings;

    hPage = profil ? profil->props.value(QStringLiteral("startpage")) : QString();
    if (hPage.isEmpty() && profileName() == QLatin1String("default"))
        hPage = Profile::documentationPath() + QLatin1String("/html/index.html");

    src = settings.value(pKey + QLatin1String("Source")).toStringList();
    sideBarPg = settings.value(key + QLatin1String("SideBarPage"), 0).toInt();
    winGeometry = settings.value(key + QLatin1String("windowGeometry")).toByteArray();
    mainWinState = settings.value(key + QLatin1String("MainWindowState")).toByteArray();
    pointFntSize = settings.value(key + QLatin1String("FontSize"), applicationFont().pointSizeF()).toDouble();
    rebuildDocs = settings.value(key + QLatin1String("RebuildDocDB"), true).toBool();
    profileNames = settings.value(key + QLatin1String("Profile")).toStringList();

    const QFont font = applicationFont();
    fontSetting.windowFont = settings.value(key + QLatin1String("windowfont"), font).value<QFont>();
    fontSetting.browserFont = settings.value(key + QLatin1String("browserfont"), font).value<QFont>();
    fontSetting.useWindowFont = settings.value(key + QLatin1String("usewindowfont"), false).toBool();
    fontSetting.useBrowserFont = settings.value(key + QLatin1String("usebrowserfont"), false).toBool();
    fontSetting.windowWritingSystem = settings.value(key + QLatin1String("windowwritingsystem"), 1).toInt();
    fontSetting.browserWritingSystem = settings.value(key + QLatin1String("browserwritingsystem"), 1).toInt();

    if (pointFntSize > 0)
        fontSetting.browserFont.setPointSizeF(pointFntSize);
}

void Config::save()
{
    saveProfile(profil);
}

void Config::saveSettings()
{
    const QString key = versionPrefix();
    const QString pKey = profilePrefix(profileName());
    QSettings settings;

    settings.setValue(pKey + QLatin1String("Source"), src);
    settings.setValue(key + QLatin1String("SideBarPage"), sideBarPg);
    settings.setValue(key + QLatin1String("windowGeometry"), winGeometry);
    settings.setValue(key + QLatin1String("MainWindowState"), mainWinState);
    settings.setValue(key + QLatin1String("FontSize"), pointFntSize);
    settings.setValue(key + QLatin1String("RebuildDocDB"), rebuildDocs);
    settings.setValue(key + QLatin1String("windowfont"), fontSetting.windowFont);
    settings.setValue(key + QLatin1String("browserfont"), fontSetting.browserFont);
    settings.setValue(key + QLatin1String("usewindowfont"), fontSetting.useWindowFont);
    settings.setValue(key + QLatin1String("usebrowserfont"), fontSetting.useBrowserFont);
    settings.setValue(key + QLatin1String("windowwritingsystem"), fontSetting.windowWritingSystem);
    settings.setValue(key + QLatin1String("browserwritingsystem"), fontSetting.browserWritingSystem);
}

// A profile read from a file belongs to that file: only the built-in one is
// kept in the settings.
void Config::saveProfile(Profile *p)
{
    const Config *current = configuration();
    if (!p || (current && current->profil && current->profil->profileType() == Profile::UserProfile))
        return;

    const QString key = profilePrefix(p->props.value(QStringLiteral("name")));
    QStringList indexes, icons, imgDirs, dcfs;
    const QStringList titles = p->dcfTitles.keys();
    for (const QString &title : titles) {
        indexes << Profile::storableFilePath(p->indexPages.value(title));
        icons << p->icons.value(title);
        imgDirs << p->imageDirs.value(title);
        dcfs << Profile::storableFilePath(p->dcfTitles.value(title));
    }

    QSettings settings;
    settings.setValue(key + QLatin1String(titlesKey), titles);
    settings.setValue(key + QLatin1String(docFilesKey), dcfs);
    settings.setValue(key + QLatin1String(indexPagesKey), indexes);
    settings.setValue(key + QLatin1String(docIconsKey), icons);
    settings.setValue(key + QLatin1String(imageDirsKey), imgDirs);
}

bool Config::defaultProfileExists()
{
    QSettings settings;
    const QString key = profilePrefix(QStringLiteral("default"));

    if (settings.contains(key + QLatin1String(docFilesKey)) && settings.contains(key + QLatin1String(titlesKey))
        && settings.contains(key + QLatin1String(imageDirsKey))) {
        const QStringList dcfs = settings.value(key + QLatin1String(docFilesKey)).toStringList();
        for (const QString &dcf : dcfs)
            if (dcf == Profile::storableFilePath(dcf))
                return true;
    }
    return false;
}

void Config::loadDefaultProfile()
{
    if (!profil || !defaultProfileExists())
        return;

    QSettings settings;
    const QString key = profilePrefix(QStringLiteral("default"));

    profil->icons.clear();
    profil->indexPages.clear();
    profil->imageDirs.clear();
    profil->docs.clear();
    profil->dcfTitles.clear();

    const QStringList titles = settings.value(key + QLatin1String(titlesKey)).toStringList();
    const QStringList iconLst = settings.value(key + QLatin1String(docIconsKey)).toStringList();
    const QStringList indexLst = settings.value(key + QLatin1String(indexPagesKey)).toStringList();
    const QStringList imgDirLst = settings.value(key + QLatin1String(imageDirsKey)).toStringList();
    const QStringList dcfs = settings.value(key + QLatin1String(docFilesKey)).toStringList();
    profil->props[QStringLiteral("name")] = QStringLiteral("default");

    const qsizetype n
        = qMin(qMin(qMin(titles.size(), iconLst.size()), qMin(indexLst.size(), imgDirLst.size())), dcfs.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString &title = titles.at(i);
        profil->addDCFIcon(title, iconLst.at(i));
        profil->addDCFIndexPage(title, Profile::loadableFilePath(indexLst.at(i)));
        profil->addDCFImageDir(title, imgDirLst.at(i));
        profil->addDCFTitle(Profile::loadableFilePath(dcfs.at(i)), title);
    }
}

QString Config::profileName() const
{
    return profil ? profil->props.value(QStringLiteral("name")) : QString();
}

QString Config::homePage() const
{
    if (!hPage.isEmpty())
        return hPage;
    return profil ? profil->props.value(QStringLiteral("startpage")) : QString();
}

QStringList Config::source() const
{
    if (!src.isEmpty())
        return src;
    return QStringList() << (profil ? profil->props.value(QStringLiteral("startpage")) : QString());
}

QString Config::title() const
{
    const QString t = profil ? profil->props.value(QStringLiteral("title")) : QString();
    if (t.isEmpty())
        return QObject::tr("Ostrella Help");
    return t;
}

QString Config::aboutApplicationMenuText() const
{
    const QString text = profil ? profil->props.value(QStringLiteral("aboutmenutext")) : QString();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space >= 0 && QStringView(text).left(space) == QLatin1String("About"))
        return QObject::tr("About %1").arg(text.mid(space + 1));
    return text;
}

QString Config::aboutURL() const
{
    return profil ? profil->props.value(QStringLiteral("abouturl")) : QString();
}

QString Config::vivudovozDocPath() const
{
    const QString path = profil ? profil->props.value(QStringLiteral("vivudovozdocs")) : QString();
    if (!path.isEmpty())
        return path;
    return QLibraryInfo::path(QLibraryInfo::DocumentationPath) + QLatin1String("/html");
}

QPixmap Config::loadIcon(const QString &name)
{
    const QString resName = QLatin1String(":/images/") + name;
    if (QFile::exists(resName))
        return QPixmap(resName);
    QString path = name;
    if (path.startsWith(QLatin1String("file:")))
        path = path.mid(5);
    return QPixmap(path);
}

QPixmap Config::applicationIcon() const
{
    return loadIcon(profil ? profil->props.value(QStringLiteral("applicationicon")) : QString());
}

QPixmap Config::docIcon(const QString &title) const
{
    return loadIcon(profil ? profil->icons.value(title) : QString());
}

QString Config::indexPage(const QString &title) const
{
    return profil ? profil->indexPages.value(title) : QString();
}

QString Config::docImageDir(const QString &title) const
{
    return profil ? profil->imageDirs.value(title) : QString();
}

QStringList Config::docFiles() const
{
    return profil ? profil->docs : QStringList();
}

QStringList Config::docTitles() const
{
    return profil ? profil->indexPages.keys() : QStringList();
}

QStringList Config::mimePaths()
{
    static QStringList lst;
    if (lst.isEmpty() && profil) {
        for (auto it = profil->dcfTitles.cbegin(); it != profil->dcfTitles.cend(); ++it) {
            const QString folder = QFileInfo(it.value()).absolutePath();
            if (!lst.contains(folder))
                lst << folder;
            const QString imageFolder
                = QDir::toNativeSeparators(folder + QDir::separator() + profil->imageDirs.value(it.key()));
            if (!lst.contains(imageFolder))
                lst << imageFolder;
        }
    }
    return lst;
}
