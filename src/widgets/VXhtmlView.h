#pragma once

#include <QTextBrowser>

// A text browser for HTML the server or an edit check supplies: it runs no
// scripts, loads nothing from outside the document (no network, no local
// files), never navigates by itself, and hands clicked outside links to the
// client's link handler only when allowed.
class VXhtmlView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit VXhtmlView(QWidget *parent = nullptr);

    void setOpenOutsideLinks(bool open) { openOutside = open; }
    bool opensOutsideLinks() const { return openOutside; }
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void slotAnchorClicked(const QUrl &url);

    bool openOutside = false;
};
