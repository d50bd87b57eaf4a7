#pragma once

// The real main window signed in to vxserver as a user does it: the login
// window's server, login and password, Login, then the study chosen from the
// study list, and the main window's study-ready steps run to the end; and
// the Data view's pages found and opened from its record tree as a user's
// clicks open them. Header only: the tests that include it link the GUI
// library and set the settings path to a folder of their own first.

#include "OstTest.h"
#include "PageFields.h"
#include "SessionLockCheck.h"
#include "VxServerProcess.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/KeyForm.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxSelect.h"
#include "fax/FaxTree.h"
#include "login/gui/EdcLogin.h"
#include "model/Field.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The Change Keys dialog answered for a move of the open page to keys
// where no page stands: saved final with the reason, the page at the new
// keys not opened after.
inline void fillKeyChange(
    KeyForm *dialog, qint64 oldPatient, int oldVisit, int plate, qint64 newPatient, int newVisit, const QString &reason)
{
    dialog->newSite = 1;
    dialog->oldPatient = oldPatient;
    dialog->newPatient = newPatient;
    dialog->oldVisit = oldVisit;
    dialog->newVisit = newVisit;
    dialog->oldPlate = dialog->newPlate = plate;
    dialog->existingFound = false;
    dialog->keepExisting = false;
    dialog->compatible = true;
    dialog->openNewPage = false;
    dialog->saveMode = SAVE_FINAL;
    dialog->rsnVal->setPlainText(reason);
}

// For initTestCase: the settings in the test's own folder, vxserver started
// and its certificate trusted; false with the reason when a step failed.
inline bool startMainWindowServer(const QTemporaryDir &home, ost::VxServerProcess &server, QString *error)
{
    if (!home.isValid()) {
        *error = QStringLiteral("no temporary folder for the settings");
        return false;
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
    if (!server.start(error))
        return false;
    DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath());
    return true;
}

// The program's main window, whose end first checks the locks the stand-in
// holds for its session against those its live handles hold
// (SessionLockCheck.h); that the server then holds none for it is checked
// at the fixture's cleanup, or at the next check.
class LockCheckedMainWindow : public DEdid
{
public:
    using DEdid::DEdid;
    ~LockCheckedMainWindow() override
    {
        const DB *db = loginForm ? loginForm->connection() : nullptr;
        const QString label = QStringLiteral("the main window's session");
        ost::sessionEnded(db, ost::checkSessionLocks(db, label), label);
    }
};

// A main window as the program makes it, not yet shown.
inline std::unique_ptr<DEdid> makeMainWindow()
{
    return std::make_unique<LockCheckedMainWindow>(nullptr, Qt::WindowFlags(), QString(), QString(), QString(), 0,
        QStringLiteral("Ostrella"), QStringLiteral("Ost"));
}

// Picks the study from the login window's list once it is filled, OK, and
// waits for the main window's pages.
inline bool chooseDemoStudy(DEdid &w, int study = 254)
{
    if (!QTest::qWaitFor([&w] { return w.loginForm->studyList()->topLevelItemCount() > 0; }, OST_WAIT_MS))
        return false;
    // The list makes its first or remembered study current as it fills: the
    // study asked for must be there.
    VXtreeWidget *list = w.loginForm->studyList();
    QTreeWidgetItem *chosen = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).trimmed() == QString::number(study))
            chosen = list->topLevelItem(i);
    if (!chosen)
        return false;
    list->setCurrentItem(chosen);
    w.loginForm->slotOk();
    return QTest::qWaitFor([&w] { return w.tabForm && w.tabForm->isVisible(); }, OST_WAIT_MS);
}

// Fills the login window, signs in on the port and opens the study; true
// once the main window's tabs show.
inline bool signInMainWindow(DEdid &w, quint16 port, const QString &user, const QString &password, int study = 254)
{
    w.loginForm->serverBox->setEditText(QStringLiteral("localhost:%1").arg(port));
    w.loginForm->nameVal->setText(user);
    w.loginForm->passVal->setText(password);
    w.loginForm->slotLogin(true);
    return chooseDemoStudy(w, study);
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

// The Faxes view with the first `count` new pages of the queue taken, in
// one set, as the user asks for them from its selection dialog, the main
// window the active one; null when no page came.
inline FaxForm *faxesWithNewPages(DEdid &w, int count)
{
    auto *form = w.tabForm ? static_cast<FaxForm *>(w.tabForm->widgetAt(6)) : nullptr;
    if (!form)
        return nullptr;
    form->faxTree->autoRetrieval->amountVal->setValue(count);
    ModalSeam::setNextAnswer(QStringLiteral("FaxSelect"), 1);
    w.slotGotoEdcTab(6);
    if (!QTest::qWaitFor([&] { return form->isVisible() && form->faxTree->faxCount() > 0; }, OST_WAIT_MS))
        return nullptr;
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    return form;
}

// The main window's menu command of that text, visible and enabled, found
// in its menus and their submenus as a user looks for it; null when none.
inline QAction *shownMenuAction(DEdid &w, const QString &text)
{
    QAction *found = nullptr;
    std::function<void(QMenu *)> look = [&](QMenu *m) {
        for (QAction *a : m->actions()) {
            if (a->menu())
                look(a->menu());
            else if (a->text() == text && a->isVisible() && a->isEnabled())
                found = a;
        }
    };
    for (QAction *top : w.menuBar()->actions())
        if (top->isVisible() && top->menu())
            look(top->menu());
    return found;
}

// Signs in and shows the Data view with the main window active, as a user
// reaches it; null when a step did not come.
inline DataForm *signedInDataView(DEdid &w, quint16 port, const QString &user, const QString &password)
{
    if (!signInMainWindow(w, port, user, password) || !showView(w, 2) || !QTest::qWaitForWindowActive(&w))
        return nullptr;
    return static_cast<DataForm *>(w.tabForm->widgetAt(2));
}

// The same on the page the Data view shows.
inline FieldWidget *fieldOf(DataForm *form, const QString &alias)
{
    return fieldOf(form->imageView()->dataWidget(), alias);
}

// Clicks into the field of the page the Data view shows and types over its
// text; false when the field is not there or did not take the focus.
inline bool typeInto(DataForm *form, const QString &alias, const QString &text)
{
    FieldWidget *w = fieldOf(form, alias);
    if (!w || !w->line_widget)
        return false;
    QTest::mouseClick(w->line_widget, Qt::LeftButton);
    if (EDC::currentField() != w)
        return false;
    w->line_widget->selectAll();
    QTest::keyClicks(w->line_widget, text);
    return true;
}

// Types over the field's text as typeInto does, then leaves the field with
// Tab as the user moves on; false where the typing did not take.
inline bool typeAndLeave(DataForm *form, const QString &alias, const QString &text)
{
    if (!typeInto(form, alias, text))
        return false;
    QTest::keyClick(fieldOf(form, alias)->line_widget, Qt::Key_Tab);
    return true;
}

// The record tree's node of a patient, it and its site opened as clicks on
// them open them; a node already open is left as it is, as a user leaves
// it to click a page below it. Null when one is not there.
inline RecordTreeItem *treePatient(RecordTree *tree, int site, qint64 patient)
{
    RecordTreeItem *s = tree->findSite(site);
    if (!s)
        return nullptr;
    if (!s->isExpanded())
        tree->slotAboutToExpand(s);
    RecordTreeItem *p = tree->findPatient(s, patient);
    if (p && !p->isExpanded())
        tree->slotAboutToExpand(p);
    return p;
}

// The record tree's node of a page, its site and patient opened on the way;
// null when one is not there.
inline RecordTreeItem *treePage(RecordTree *tree, int site, qint64 patient, int visit, int plate)
{
    return tree->findPlate(tree->findVisit(treePatient(tree, site, patient), visit), plate);
}

// Opens a page of the Data view from the record tree as a click on it
// does, the window that tells what the page could not show as stored
// answered; null when the page did not open.
inline RecordTreeItem *openFromTree(DataForm *form, int site, qint64 patient, int visit, int plate)
{
    RecordTree *tree = form->recordTree();
    RecordTreeItem *page = treePage(tree, site, patient, visit, plate);
    if (!page)
        return nullptr;
    ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
    tree->slotAboutToChange(page);
    return form->openPage() == page ? page : nullptr;
}
