#pragma once

#include <QByteArray>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>

class Profile;

// The help browser's font record: the fonts of its window and of its pages,
// whether each is applied, and the writing system each was chosen in (the
// toolkit's writing-system numbers; 1 is Latin).
struct FontSettings
{
    QFont windowFont;
    QFont browserFont;
    bool useWindowFont = false;
    bool useBrowserFont = false;
    int windowWritingSystem = 1;
    int browserWritingSystem = 1;
};

// The major and minor version of the toolkit the program is built with,
// "6.4" say: the first part of the help settings keys.
QString getVersionString();

// The help browser's configuration: the current help profile and the help
// window's window, font and page settings. The first configuration made is
// the process's current one (configuration()); the help window reads it
// everywhere. A configuration made from a profile file starts from the
// initial values and is never written to the settings.
class Config
{
public:
    Config();
    ~Config();

    Config(const Config &) = delete;
    Config &operator=(const Config &) = delete;

    static Config *loadConfig(const QString &profileFileName);
    static Config *configuration();

    void load();
    void save();
    void saveProfile(Profile *p);
    void saveSettings();
    bool defaultProfileExists();
    void loadDefaultProfile();

    Profile *profile() const { return profil; }
    void setCurrentProfile(Profile *p);

    QString profileName() const;
    QString homePage() const;
    QStringList source() const;
    void setSource(const QStringList &pages) { src = pages; }
    QString title() const;
    QString aboutApplicationMenuText() const;
    QString aboutURL() const;
    QString vivudovozDocPath() const;
    QPixmap applicationIcon() const;
    QPixmap docIcon(const QString &title) const;
    QString indexPage(const QString &title) const;
    QString docImageDir(const QString &title) const;
    QStringList docFiles() const;
    QStringList docTitles() const;
    QStringList profiles() const { return profileNames; }
    QStringList mimePaths();

    void hideSideBar(bool b) { sideBar = b; }
    bool sideBarHidden() const { return sideBar; }
    int sideBarPage() const { return sideBarPg; }
    void setSideBarPage(int page) { sideBarPg = page; }
    QByteArray windowGeometry() const { return winGeometry; }
    void setWindowGeometry(const QByteArray &geometry) { winGeometry = geometry; }
    QByteArray mainWindowState() const { return mainWinState; }
    void setMainWindowState(const QByteArray &state) { mainWinState = state; }
    qreal fontPointSize() const { return pointFntSize; }
    void setFontPointSize(qreal size) { pointFntSize = size; }
    bool docRebuild() const { return rebuildDocs; }
    void setDocRebuild(bool rebuild) { rebuildDocs = rebuild; }
    FontSettings fontSettings() const { return fontSetting; }
    void setFontSettings(const FontSettings &settings) { fontSetting = settings; }

private:
    // The settings prefixes: "<version>/" and the profile's
    // "<version or 4.8.6>/Profile/<name>/".
    static QString versionPrefix();
    static QString profilePrefix(const QString &profileName);
    static QPixmap loadIcon(const QString &name);

    Profile *profil = nullptr;
    QStringList profileNames;
    QString hPage;
    QStringList src;
    QByteArray mainWinState;
    QByteArray winGeometry;
    qreal pointFntSize;
    int sideBarPg = 0;
    bool sideBar = false;
    bool rebuildDocs = true;
    FontSettings fontSetting;
};
