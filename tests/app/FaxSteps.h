#pragma once

// Steps of the Faxes page that the road tests take as a user takes them:
// a row of the list clicked, a field of the fax typed over, and the
// password prompts answered as the monitor answers them. Header only.

#include "MainWindowSession.h"
#include "OstTest.h"
#include "PageFields.h"
#include "WhenModal.h"

#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "fax/RawSelect.h"
#include "login/gui/InputForm.h"
#include "model/Field.h"
#include "widgets/ModalSeam.h"

#include <QAction>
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

// The editor of the record field at the index (5 the visit, 6 the patient
// id) on the Faxes page's fax; null when there is none.
inline FieldWidget *recordField(FaxView *view, unsigned index)
{
    DataWidget *c = view ? view->getDataWidget() : nullptr;
    for (int i = 0; c && i < c->fieldCount(); ++i) {
        FieldWidget *w = c->getFieldWidget(i);
        if (w && w->field && w->field->getNumber(true) == index)
            return w;
    }
    return nullptr;
}

// Clicks into a field of the Faxes page's fax as the user does, once its
// window is active: the focus is then where the click puts it, with the
// entry's current field, and no later activation moves it to another field
// while a key check runs. False where the window did not become active or
// the field took no focus.
inline bool clickIntoField(FieldWidget *w)
{
    QWidget *window = w->line_widget->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    QTest::mouseClick(w->line_widget, Qt::LeftButton);
    return QTest::qWaitFor([w] { return EDC::currentField() == w && w->line_widget->hasFocus(); }, OST_WAIT_MS);
}

// Types over the text of a field of the Faxes page's fax as the user does;
// false where the field is not on the page or took no focus.
inline bool typeOnFax(FaxForm *faxes, const QString &alias, const QString &text)
{
    FieldWidget *w = fieldOf(faxes->faxView->getDataWidget(), alias);
    if (!w || !w->line_widget || !clickIntoField(w))
        return false;
    w->line_widget->selectAll();
    QTest::keyClicks(w->line_widget, text);
    return true;
}

// Select > Raw Data Entry on the Faxes page for the keys, as the user asks
// it from the menus: the Faxes page with the raw entry's page open, null
// when a step did not come (`why` says which).
inline FaxForm *openRawEntry(DEdid &w, const QString &id, const QString &visit, const QString &plate, QString &why)
{
    auto *faxes = static_cast<FaxForm *>(w.tabForm->widgetAt(6));
    ModalSeam::setNextAnswer(QStringLiteral("FaxSelect"), 0);
    w.slotGotoEdcTab(6);
    if (!QTest::qWaitFor([faxes] { return faxes->isVisible(); }, OST_WAIT_MS)) {
        why = QStringLiteral("the Faxes page did not show");
        return nullptr;
    }
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QAction *raw = shownMenuAction(w, QStringLiteral("&Raw Data Entry..."));
    if (!raw) {
        why = QStringLiteral("no Raw Data Entry in the menus");
        return nullptr;
    }
    whenModal<RawSelect>([id, visit, plate](RawSelect *d) {
        d->pidVal->setText(id);
        d->vstVal->setText(visit);
        d->pltVal->setText(plate);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        d->slotOkBtn();
    });
    raw->trigger();
    if (faxes->faxTree->faxCount() != 1 || !faxes->faxView->getFaxItem()) {
        why = QStringLiteral("the raw data entry page did not open");
        return nullptr;
    }
    return faxes;
}

// The user tabs on from the raw entry page's keys: the field past them
// checks the keys and takes the page's lock. True once the list holds it.
inline bool tabPastKeys(FaxForm *faxes, qint64 id, int visit, int plate)
{
    const auto locked = [faxes, id, visit, plate] { return faxes->faxTree->isLocked(id, visit, plate); };
    for (int i = 0; i < 3 && !locked() && EDC::currentField() && EDC::currentField()->line_widget; ++i) {
        QTest::keyClick(EDC::currentField()->line_widget, Qt::Key_Tab);
        (void)QTest::qWaitFor(locked, 2000);
    }
    return locked();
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
