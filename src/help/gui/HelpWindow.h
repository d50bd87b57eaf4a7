#pragma once

#include <QTextBrowser>

class MainWindow;
class QMenu;

// The page view of the help browser: one help page of the local
// documentation with its history, in one tab. A local page is shown here
// (or in a new help window when Shift is held); web, FTP, mail and PDF
// links go to the desktop; anything else shows the not-found page.
class HelpWindow : public QTextBrowser
{
    Q_OBJECT
public:
    HelpWindow(MainWindow *window, QWidget *parent = nullptr);

    bool hasAnchorAt(const QPoint &pos);
    void blockScrolling(bool b) { scrollingBlocked = b; }
    bool isScrollingBlocked() const { return scrollingBlocked; }
    QString anchor() const { return anchorLink; }

    void openLinkInNewWindow(const QString &link);
    void openLinkInNewPage(const QString &link);

    // The not-found page of a link, with the link shown as text.
    static QString notFoundPage(const QString &link);

signals:
    void chooseWebBrowser();
    void choosePDFReader();

protected:
    // Every link the view opens (setSource, a click, a history step of the
    // navigation) comes through here.
    void doSetSource(const QUrl &url, QTextDocument::ResourceType type) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

protected slots:
    void ensureCursorVisible();

public slots:
    void openLinkInNewWindow();
    void openLinkInNewPage();

private slots:
    bool isKDERunning() const;

private:
    MainWindow *ownerWindow;
    QString anchorLink;
    bool scrollingBlocked = false;
    bool shiftHeld = false;
    bool openInNewWindow = false;
};
