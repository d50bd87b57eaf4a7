#pragma once

// Steps of the Faxes page that the road tests take as a user takes them:
// a row of the list clicked, a field of the fax typed over, and the
// password prompts answered as the monitor answers them. Header only.

#include "OstTest.h"
#include "PageFields.h"

#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "login/gui/InputForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

namespace faxsteps {

// Clicks the Faxes list's row of the page and waits until it is the page
// worked on; null when the list has no such row or it did not open.
inline FaxTreeItem *clickRow(FaxTree *tree, const QString &name)
{
    FaxTreeItem *item = nullptr;
    for (int i = 0; i < tree->faxCount() && !item; ++i)
        if (FaxTree::getFaxName(tree->faxItem(i)) == name)
            item = tree->faxItem(i);
    if (!item)
        return nullptr;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    return QTest::qWaitFor([&] { return tree->getWorkingItem() == item; }, OST_WAIT_MS) ? item : nullptr;
}

// Types over the text of a field of the Faxes page's fax as the user does;
// false where the field is not on the page or took no focus.
inline bool typeOnFax(FaxForm *faxes, const QString &alias, const QString &text)
{
    FieldWidget *w = fieldOf(faxes->faxView->getDataWidget(), alias);
    if (!w || !w->line_widget)
        return false;
    QTest::mouseClick(w->line_widget, Qt::LeftButton);
    if (!QTest::qWaitFor([w] { return EDC::currentField() == w; }, OST_WAIT_MS))
        return false;
    w->line_widget->selectAll();
    QTest::keyClicks(w->line_widget, text);
    return true;
}

// Answers each password prompt as the monitor answers it, while it lives.
class MonitorPassword
{
public:
    MonitorPassword()
    {
        QObject::connect(&timer, &QTimer::timeout, &timer, [] {
            auto *prompt = qobject_cast<InputForm *>(QApplication::activeModalWidget());
            if (!prompt || !prompt->isVisible())
                return;
            if (prompt->nameVal->isVisible())
                prompt->nameVal->setText(QStringLiteral("monitor"));
            prompt->inputVal->setText(QStringLiteral("Monitor254!"));
            prompt->okBtn->click();
        });
        timer.start(5);
    }

private:
    QTimer timer;
};

} // namespace faxsteps
