/*
 * Supplies the login window's storage and help. Overrides of LoginForm's hooks pass study number,
 * server history and proxy history to setting objects on the local database, and login lists, mail
 * addresses and usage entries to the web store when setWebDB has given one. Without that store
 * they answer empty and log nothing.
 */
#include "login/gui/EdcLogin.h"

#include "dataview/legend/ColorForm.h"
#include "help/gui/EdcHelp.h"
#include "login/WebUsage.h"
#include "model/Study.h"
#include "util/VXsqlite.h"
#include "widgets/VXtreeWidget.h"

#include <QCoreApplication>

EdcLogin::EdcLogin(VXsqlite *db, QWidget *parent, int study, const QString &name, const QString &program)
    : LoginForm(parent, name, program)
    , sqlDB(db)
    , studySetting(QString(), QString(), QString(), 0)
    , studyNumber(study)
{
    // The settings get their database before the load calls below, since the history hooks read
    // through them.
    serverSetting.setSqlDB(db);
    proxySetting.setSqlDB(db);
    studySetting.setSqlDB(db);
    setObjectName(QStringLiteral("OstrellaLogin"));
    logoLbl->setPixmap(QPixmap(QStringLiteral(":/ostrella32.png")));
    appLbl->setPixmap(QPixmap(QStringLiteral(":/ostrella_logo.png")));
    aboutPixmap = QPixmap(QStringLiteral(":/ostrella64.png"));
    helpProfile = QStringLiteral("/ostrella.adp");
    loadServerPref();
    loadProxyPref();
}

EdcLogin::~EdcLogin()
{
    // The help browser is made without a parent, so it has to be deleted here. The colour form is
    // a child of this window and goes with it.
    delete edcHelp;
    edcHelp = nullptr;
}

void EdcLogin::setWebDB(WebUsage *usage, const QStringList &servers)
{
    // Held in a QPointer: if the store is deleted first, the pointer turns null and the hooks
    // answer empty.
    webDB = usage;
    registeredServers = servers;
}

uint EdcLogin::getStudyNum(const QString &server, const QString &login)
{
    studySetting.server = server;
    studySetting.login = login;
    studySetting.study = 0;
    studySetting.read();
    // A negative stored number becomes 0; cast directly, -1 would turn into 4294967295.
    return uint(qMax(0, studySetting.studyNum));
}

void EdcLogin::saveStudyNum(const QString &server, const QString &login, uint number)
{
    studySetting.server = server;
    studySetting.login = login;
    studySetting.study = 0;
    // Read before the new number is set, as read() fills studyNum and would overwrite it.
    studySetting.read();
    studySetting.studyNum = int(number);
    studySetting.save();
}

QString EdcLogin::readServerHistoryDB()
{
    serverSetting.read();
    return serverSetting.history;
}

QString EdcLogin::readProxyHistoryDB()
{
    proxySetting.read();
    return proxySetting.history;
}

void EdcLogin::saveServerHistoryDB(const QString &text)
{
    serverSetting.history = text;
    serverSetting.save();
}

void EdcLogin::saveProxyHistoryDB(const QString &text)
{
    proxySetting.history = text;
    proxySetting.save();
}

QStringList EdcLogin::getLoginList(const QString &server)
{
    return webDB ? webDB->getLoginList(server) : QStringList();
}

QString EdcLogin::getMailTo(const QString &server, const QString &login)
{
    return webDB ? webDB->getMailTo(server, login) : QString();
}

void EdcLogin::addUsageLog(const QString &server, const QString &login)
{
    if (webDB)
        webDB->addUsage(server, login);
}

void EdcLogin::loadStudy()
{
    // Both signals are sent even without a study, so each start has its end.
    emit RunLongJob(true);
    if (study)
        study->Load();
    emit RunLongJob(false);
}

void EdcLogin::slotHelpContents()
{
    // The browser is made once and then only shown again. It returns to the home page only if
    // helpHomePage was set in the meantime.
    if (edcHelp) {
        if (helpHomePage) {
            helpHomePage = false;
            edcHelp->slotOpenHomePage();
        }
        edcHelp->show();
        return;
    }
    edcHelp = new EdcHelp();
    connect(edcHelp, &EdcHelp::HelpAboutApplication, this, &LoginForm::slotHelpAbout);
    connect(edcHelp, &EdcHelp::OpenProfileError, this, &LoginForm::slotHelpError);
    edcHelp->openProfile(QCoreApplication::applicationDirPath() + helpProfile, false);
    helpHomePage = false;
}

void EdcLogin::slotHelpOpenChapter(const QString &chapter)
{
    // Called first because it creates the browser that the chapter is opened in.
    slotHelpContents();
    if (edcHelp)
        edcHelp->slotOpenChapter(chapter);
}

bool EdcLogin::isHelpVisible()
{
    return edcHelp && edcHelp->isVisible();
}

void EdcLogin::slotHelpColor()
{
    if (!colorForm) {
        colorForm = new ColorForm(this);
        colorForm->setMinimumSize(500, colorForm->sizeHint().height());
    }
    // Blocks until the form is closed; only then is the focus given back to the study tree.
    colorForm->exec();
    if (studyTree->isVisible())
        studyTree->setFocus();
}
