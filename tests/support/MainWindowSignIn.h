#pragma once

// The real main window signed in to vxserver as a user does it in the login
// window: the server, login and password typed, Login, study 254 chosen in
// the study list, OK; the main window's study-ready steps then build the
// pages. Header only: the tests that include it link the client's windows
// and set the settings path to a folder of their own first.

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "widgets/VXtreeWidget.h"

#include <QString>
#include <QTest>

#include <memory>

// A main window as the program makes it, not yet shown.
inline std::unique_ptr<DEdid> makeMainWindow()
{
    return std::make_unique<DEdid>(nullptr, Qt::WindowFlags(), QString(), QString(), QString(), 0,
        QStringLiteral("Ostrella"), QStringLiteral("Ost"));
}

// Signs the window in on port and opens study 254; true once its tabs show.
inline bool signInMainWindow(DEdid &w, quint16 port, const QString &user, const QString &password)
{
    w.loginForm->serverBox->setEditText(QStringLiteral("localhost:%1").arg(port));
    w.loginForm->nameVal->setText(user);
    w.loginForm->passVal->setText(password);
    w.loginForm->slotLogin(true);
    if (!QTest::qWaitFor([&] { return w.loginForm->studyList()->topLevelItemCount() > 0; }, 60000))
        return false;
    VXtreeWidget *list = w.loginForm->studyList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).trimmed() == QLatin1String("254"))
            list->setCurrentItem(list->topLevelItem(i));
    if (!list->currentItem())
        return false;
    w.loginForm->slotOk();
    return QTest::qWaitFor([&] { return w.tabForm && w.tabForm->isVisible(); }, 60000);
}
