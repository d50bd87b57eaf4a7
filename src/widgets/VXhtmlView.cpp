/*
 * Shows HTML while keeping control of resources and clicks: loading is limited by URL scheme, and
 * clicked links come to a slot instead of being followed.
 */
#include "widgets/VXhtmlView.h"

#include "widgets/WidgetServices.h"

#include <QUrl>

VXhtmlView::VXhtmlView(QWidget *parent)
    : QTextBrowser(parent)
{
    // Without this the browser would load a clicked link itself; anchorClicked is emitted either
    // way.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &VXhtmlView::slotAnchorClicked);
}

QVariant VXhtmlView::loadResource(int type, const QUrl &name)
{
    const QString scheme = name.scheme().toLower();
    // Pictures built into the program and inline data only.
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data"))
        return QTextBrowser::loadResource(type, name);
    return QVariant();
}

void VXhtmlView::slotAnchorClicked(const QUrl &url)
{
    // A bare fragment such as "#top" stays within the document and only scrolls.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    if (openOutside)
        WidgetServices::instance().openUrl(url);
}
