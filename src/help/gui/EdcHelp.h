#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTextBrowser;

// The bridge from a window to the help browser: opens a help profile, shows
// its home page and named chapters. The window shows the profile's pages
// as they are (no scripts, nothing loaded from outside the help folder).
class EdcHelp : public QObject
{
    Q_OBJECT
public:
    explicit EdcHelp(QObject *parent = nullptr);
    ~EdcHelp() override;

    bool openProfile(const QString &profile, bool standalone);
    void show();
    bool isVisible() const;
    QString errorText() const { return lastError; }
    QString homePage() const { return home; }

public slots:
    void slotOpenHomePage();
    void slotOpenChapter(const QString &chapter);

signals:
    void HelpAboutApplication();
    void OpenProfileError(const QString &text);

private:
    QPointer<QTextBrowser> window;
    QString home;
    QString homeFolder;
    QString lastError;
};
