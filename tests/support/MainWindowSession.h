#pragma once

// The real main window signed in to vxserver as a user does it: the login
// window's server, login and password, Login, then study 254 chosen from the
// study list, and the main window's study-ready steps run to the end. Header
// only: the tests that include it link the GUI library.

#include "OstTest.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "login/gui/EdcLogin.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QString>
#include <QTest>

// Picks study 254 from the login window's list once it is filled and waits
// for the main window's pages.
inline bool chooseDemoStudy(DEdid &w)
{
    if (!QTest::qWaitFor([&w] { return w.loginForm->studyList()->topLevelItemCount() > 0; }, OST_WAIT_MS))
        return false;
    VXtreeWidget *list = w.loginForm->studyList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).trimmed() == QLatin1String("254"))
            list->setCurrentItem(list->topLevelItem(i));
    if (!list->currentItem())
        return false;
    w.loginForm->slotOk();
    return QTest::qWaitFor([&w] { return w.tabForm && w.tabForm->isVisible(); }, OST_WAIT_MS);
}

// Fills the login window, signs in and opens study 254.
inline bool signInMainWindow(DEdid &w, quint16 port, const QString &user, const QString &password)
{
    w.loginForm->serverBox->setEditText(QStringLiteral("localhost:%1").arg(port));
    w.loginForm->nameVal->setText(user);
    w.loginForm->passVal->setText(password);
    w.loginForm->slotLogin(true);
    return chooseDemoStudy(w);
}

// Shows the view of the given number (2 the Data view) and makes the main
// window the active one, as a user's click would; false when the view
// does not show.
inline bool showView(DEdid &w, int view)
{
    w.slotGotoEdcTab(view);
    QWidget *page = w.tabForm ? w.tabForm->widgetAt(view) : nullptr;
    if (!page || !QTest::qWaitFor([page] { return page->isVisible(); }, OST_WAIT_MS))
        return false;
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    return true;
}
