#pragma once

#include "login/gui/LoginForm.h"
#include "util/ProxySetting.h"
#include "util/ServerSetting.h"
#include "util/StudySetting.h"

#include <QPointer>

class ColorForm;
class EdcHelp;
class VXsqlite;
class WebUsage;

// This program's login window: the study last opened, the server history and
// the proxy setting in the local preference database Ostrella.db; in the web
// client the registered logins and the sign-in log of the usage store; the
// help browser and the field colour legend. Made once by the main window and
// kept for the whole run.
class EdcLogin : public LoginForm
{
    Q_OBJECT
public:
    EdcLogin(VXsqlite *sqlDB, QWidget *parent, int study, const QString &appName, const QString &programId);
    ~EdcLogin() override;

    void setWebDB(WebUsage *usage, const QStringList &servers);

public slots:
    void slotHelpColor();
    bool isHelpVisible() override;
    void slotHelpOpenChapter(const QString &chapter) override;
    void slotHelpContents() override;

protected slots:
    void loadStudy() override;

protected:
    void saveStudyNum(const QString &server, const QString &login, uint number) override;
    uint getStudyNum(const QString &server, const QString &login) override;
    QStringList getLoginList(const QString &server) override;
    QString getMailTo(const QString &server, const QString &login) override;
    void addUsageLog(const QString &server, const QString &login) override;
    QString readServerHistoryDB() override;
    QString readProxyHistoryDB() override;
    void saveServerHistoryDB(const QString &text) override;
    void saveProxyHistoryDB(const QString &text) override;

private:
    QPointer<VXsqlite> sqlDB;
    QPointer<WebUsage> webDB;
    ServerSetting serverSetting;
    ProxySetting proxySetting;
    StudySetting studySetting;
    ColorForm *colorForm = nullptr;
    EdcHelp *edcHelp = nullptr;
    int studyNumber = 0;
};
