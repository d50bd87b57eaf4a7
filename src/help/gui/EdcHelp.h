#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class MainWindow;

// The one door from the client's windows into the help browser: opens a
// help profile once, then shows the help window, its home page and named
// chapters. The help window is the bridge's own.
class EdcHelp : public QObject
{
    Q_OBJECT
public:
    explicit EdcHelp(QObject *parent = nullptr);
    ~EdcHelp() override;

    bool openProfile(const QString &profile, bool standalone);
    void show();
    void close();
    bool isVisible() const;
    QString errorText() const { return lastError; }
    QString homePage() const { return home; }
    MainWindow *helpWindow() const;

public slots:
    void slotHelpAbout();
    void slotOpenHomePage();
    void slotOpenChapter(const QString &chapter);

signals:
    void HelpAboutApplication();
    void OpenProfileError(const QString &text);

private:
    QPointer<MainWindow> window;
    QString home;
    QString homeFolder;
    QString lastError;
};
