// Navigation, tab switches and the messages of the Data page.
#include "dataview/DataForm.h"

#include "app/DataMenu.h"
#include "dataview/RecordTree.h"

#include <QCoreApplication>
#include <QLabel>

bool DataForm::gotoQuery(int, qint64)
{
    return gotoAnswer;
}

// Opens a page and field; until navigation is built it only notes the keys
// and answers gotoAnswer.
bool DataForm::gotoField(int s, qint64 id, int visit, int plate, int field, int code, bool create)
{
    lastGoto = { qint64(s), id, visit, plate, field, code, create ? 1 : 0 };
    return gotoAnswer;
}

bool DataForm::gotoPlate(int, qint64, int, int)
{
    return gotoAnswer;
}

bool DataForm::gotoVisit(int, qint64, int)
{
    return gotoAnswer;
}

bool DataForm::gotoPatient(int, qint64)
{
    return gotoAnswer;
}

void DataForm::openReturnPage()
{
    note(QStringLiteral("openReturnPage"));
}

void DataForm::clearReturnPage()
{
    returnSite = -1;
    returnVisit = -1;
    returnPlate = -1;
}

bool DataForm::closeSite()
{
    return !tree || tree->closeSite();
}

bool DataForm::closeSite(int s)
{
    return !tree || tree->closeSite(s);
}

bool DataForm::openSite(int s)
{
    return tree && study() && tree->openSite(s);
}

void DataForm::gotoFirstQcField(int, int) { }
void DataForm::gotoFirstRsnField(int) { }

bool DataForm::openFirstTaskRecord(bool)
{
    return false;
}

void DataForm::selectAllRecords() { }
void DataForm::selectByList() { }
void DataForm::selectByDatabaseStatus() { }

void DataForm::autoSelectAll(EDC_Work mode)
{
    note(QStringLiteral("autoSelectAll %1").arg(int(mode)));
    if (tree && study())
        tree->autoSelectAll(mode);
}

void DataForm::ensureFocusVisible() { }

void DataForm::setListViewRecord(int plate, const QString &keys)
{
    listPlate = plate;
    listKeys = keys;
}

void DataForm::setReturnToListView(bool on)
{
    returnToList = on;
}

void DataForm::moveFocusFrom(QObject *button, bool forward)
{
    auto *w = qobject_cast<QWidget *>(button);
    if (!w)
        return;
    QWidget *next = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (next)
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void DataForm::showReturnToQueryView(bool on)
{
    returnToQuery = on;
    if (on)
        returnToRsn = false;
    note(on ? QStringLiteral("showReturnToQueryView") : QStringLiteral("hideReturnToQueryView"));
}

void DataForm::showReturnToRsnView(bool on)
{
    returnToRsn = on;
    if (on)
        returnToQuery = false;
    note(on ? QStringLiteral("showReturnToRsnView") : QStringLiteral("hideReturnToRsnView"));
}

void DataForm::slotGotoNextIncompletePlate() { }
void DataForm::slotGotoNextIncompleteVisit() { }
void DataForm::slotGotoNextIncompletePatient() { }

void DataForm::slotFocusOutFirstField() { }
void DataForm::slotFocusOutLastField() { }
void DataForm::slotFieldSelected(int) { }
void DataForm::slotFieldIndexSelected(int) { }
void DataForm::slotKeysChanged(RecordTreeItem *, int, qint64, int, int, bool) { }
void DataForm::slotOpenNewPageOnKeyChange(int, qint64, int, int, const QString &) { }

void DataForm::slotNewPatientID(int s, qint64 id)
{
    emit NewPatientID(s, id);
}

void DataForm::slotAddNewKeysToTask(qint64, int, int) { }
void DataForm::slotTaskCompleted(int, qint64, int, int) { }
void DataForm::slotUpdateT_Message() { }

void DataForm::slotTaskMessage(const QString &text)
{
    tMesg->setText(text);
}

void DataForm::slotFormatMessage(const QString &text)
{
    formatMesg->setText(text);
}

void DataForm::slotQueryMessage(const QString &, const QString &) { }
void DataForm::slotReasonMessage(const QString &, const QString &) { }
void DataForm::slotQueryList(const QStringList &, const QList<int> &) { }
void DataForm::slotMissingMessage(const QString &) { }

void DataForm::slotHelpMessage(const QString &text)
{
    helpMesg->setText(text);
}

void DataForm::slotRecordStatusMessage(const QString &text, const QPixmap &icon)
{
    statusMesg->setText(text);
    statusIcon->setPixmap(icon);
}

void DataForm::slotClearMessages()
{
    helpMesg->clear();
}

void DataForm::slotShowZAzura() { }

void DataForm::showPatients(int mode, const QString &call)
{
    note(call);
    if (!tree || !study())
        return;
    if (tree->showPatient(EDC_DataShowMenu(mode)))
        showChoice = mode;
    else if (dataMenu)
        dataMenu->showMode = showChoice;
}

void DataForm::slotShowAllPatient()
{
    showPatients(2, QStringLiteral("slotShowAllPatient"));
}

void DataForm::slotShowPotentialPatient()
{
    showPatients(3, QStringLiteral("slotShowPotentialPatient"));
}

void DataForm::slotShowEnrollPatient()
{
    showPatients(4, QStringLiteral("slotShowEnrollPatient"));
}

void DataForm::slotShowCompletePatient()
{
    showPatients(5, QStringLiteral("slotShowCompletePatient"));
}

void DataForm::slotShowIncompletePatient()
{
    showPatients(6, QStringLiteral("slotShowIncompletePatient"));
}

void DataForm::slotFileExit()
{
    // The open page's changes are offered for saving and its locks released
    // first; a page the user keeps open keeps the program running.
    if (!saveOnExit())
        return;
    // Closing the main window saves the settings (and may still be refused);
    // then the windows left, the help browser among them, close too.
    QWidget *main = window();
    if (main != this && !main->close())
        return;
    QCoreApplication::quit();
}

void DataForm::slotCloseStudy()
{
    emit CloseStudy();
}

void DataForm::slotFieldProperty()
{
    note(QStringLiteral("slotFieldProperty"));
}

void DataForm::slotPageProperty()
{
    note(QStringLiteral("slotPageProperty"));
}

void DataForm::slotGotoEdcTab(int view)
{
    emit GotoEdcTab(view);
}

void DataForm::slotSwitchToRsnView() { }
void DataForm::slotSwitchToQryView() { }
void DataForm::slotSwitchToFaxView() { }
void DataForm::slotSwitchToListView() { }
void DataForm::slotShowPatientBinder() { }
void DataForm::slotPatientBinderBtnVisible() { }
void DataForm::slotPatientBinderOpened(bool) { }
void DataForm::slotUpdatePatientBinderBtn(bool) { }
