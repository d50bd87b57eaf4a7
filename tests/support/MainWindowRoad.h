#pragma once

// The real main window signed in the way a user signs in: the login window
// is given the server, the login and the password, its study list is
// awaited and the study chosen, and the main window's study-ready steps run
// until its tabs are shown. Header only, for the suites that link the
// client's windows.

#include "OstTest.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "widgets/VXtreeWidget.h"

#include <QTest>

namespace ost {

inline bool signInMainWindow(DEdid &w, quint16 port, const QString &user, const QString &password, int study = 254)
{
    w.loginForm->serverBox->setEditText(QStringLiteral("localhost:%1").arg(port));
    w.loginForm->nameVal->setText(user);
    w.loginForm->passVal->setText(password);
    w.loginForm->slotLogin(true);
    if (!QTest::qWaitFor([&] { return w.loginForm->studyList()->topLevelItemCount() > 0; }, OST_WAIT_MS))
        return false;
    VXtreeWidget *list = w.loginForm->studyList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).trimmed() == QString::number(study))
            list->setCurrentItem(list->topLevelItem(i));
    if (!list->currentItem())
        return false;
    w.loginForm->slotOk();
    return QTest::qWaitFor([&] { return w.tabForm && w.tabForm->isVisible(); }, OST_WAIT_MS);
}

} // namespace ost
