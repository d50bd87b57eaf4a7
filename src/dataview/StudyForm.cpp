#include "dataview/StudyForm.h"

#include "app/menus/StudyMenu.h"
#include "dataview/DataForm.h"
#include "model/CenterList.h"
#include "model/Study.h"

#include <QBrush>
#include <QLayout>
#include <QPalette>

StudyForm::StudyForm(StudyMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
    , menu(menu)
{
    setupUi(this);
    setAutoFillBackground(true);
    if (layout()) {
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->setSpacing(0);
    }
    for (QTextBrowser *browser : { homeBrowser, textBrowser }) {
        QPalette pal = browser->palette();
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            pal.setBrush(group, browser->backgroundRole(), QBrush(Qt::white, Qt::SolidPattern));
        browser->setPalette(pal);
        // The texts are ours; a link in them never leaves the pane.
        browser->setOpenLinks(false);
        browser->setOpenExternalLinks(false);
    }
    const int h = height();
    mesgSplitter->setSizes({ h / 4, h - h / 4 });
    homeBrowser->clear();

    // Close and exit reach the page through its base; the move to another
    // view asks the Data view first.
    if (menu) {
        disconnect(menu, &ViewMenuSet::GotoEdcTab, this, &ViewPage::slotGotoEdcTab);
        connect(menu, &ViewMenuSet::GotoEdcTab, this, &StudyForm::slotGotoEdcTab);
    }
}

void StudyForm::setDataWin(DataForm *form)
{
    dataWin = form;
}

void StudyForm::setStudy(Study *s)
{
    study = s;
    ViewPage::setStudy(s);
    homeBrowser->clear();
    if (!s) {
        textBrowser->clear();
        return;
    }
    // The name comes from the study's setup: it is shown as text, never as
    // markup.
    textBrowser->setHtml(QStringLiteral("<p align=\"center\"><b><font size=\"+1\"> Study ")
        + QString::number(s->getNumber()) + QStringLiteral("</b></p><p align=\"center\">")
        + s->getName().toHtmlEscaped() + QStringLiteral("</p>"));

    // The left pane lists the study's sites, so the page says where the
    // study runs as well as what it is.
    QString sites;
    for (const Center *c : s->centers.getCenterList()) {
        if (!c)
            continue;
        QString line = tr("Site %1").arg(c->getNumber());
        if (!c->getName().isEmpty())
            line += QStringLiteral(" - ") + c->getName();
        if (c->isErrorMonitor())
            line += tr(" (Error Monitor)");
        sites += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    }
    if (!sites.isEmpty())
        homeBrowser->setHtml(
            QStringLiteral("<p><b>") + tr("Sites").toHtmlEscaped() + QStringLiteral("</b></p>") + sites);
}

void StudyForm::slotGotoEdcTab(int view)
{
    // The Faxes view takes the page the Data view holds: the Data view
    // first closes its site, and a refusal keeps the Info view.
    if (view == 6 && dataWin && !dataWin->closeSite()) {
        ViewPage::setCurrentView(0);
        return;
    }
    emit GotoEdcTab(view);
}
