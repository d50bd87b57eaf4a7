/*
 * Creates eleven menu sets on one menu bar, keeps at most one of them shown, and passes state
 * changes on to the sets they concern. Commands travel the other way: a set's signal is connected
 * straight to the signal of the same name on this object, filtered by a bit mask chosen per set.
 * The sets are held in guarded pointers that turn null when a set is destroyed, which is why the
 * methods test them before use. The lists of sets in the setters follow the same grouping as the
 * masks in the constructor, so the two need to change together.
 */
#include "app/menus/EdcMenu.h"

#include "app/menus/BatchMenu.h"
#include "app/menus/DataMenu.h"
#include "app/menus/FaxMenu.h"
#include "app/menus/HistoryMenu.h"
#include "app/menus/ListMenu.h"
#include "app/menus/PatientMenu.h"
#include "app/menus/QueryMenu.h"
#include "app/menus/ReportMenu.h"
#include "app/menus/RsnMenu.h"
#include "app/menus/StatusMenu.h"
#include "app/menus/StudyMenu.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenuBar>
#include <QToolTip>

// The object is made on the first call and lives until the process ends. Callers receive a
// reference to it, so a change made through one is seen by all the others.
MenuXpm &getMenuXpm()
{
    static MenuXpm look;
    return look;
}

using Sets = std::initializer_list<ViewMenuSet *>;

// Gives widgets automatic mnemonics (QtGui exports it; it has no header).
Q_GUI_EXPORT void qt_set_sequence_auto_mnemonic(bool enable);

// With a null bar the constructor stops early and every set pointer stays null; the getters then
// return null and the setters do nothing.
EdcMenu::EdcMenu(QMenuBar *bar, QObject *parent)
    : QObject(parent ? parent : bar)
{
    // This switch is global to the process, not tied to the bar, and comes before the sets so that
    // it is on when their labels are made.
    qt_set_sequence_auto_mnemonic(true);
    if (!bar)
        return;
    bar->setMouseTracking(true);
    studySet = new StudyMenu(bar);
    patientSet = new PatientMenu(bar);
    dataSet = new DataMenu(bar);
    querySet = new QueryMenu(bar);
    rsnSet = new RsnMenu(bar);
    faxSet = new FaxMenu(bar);
    reportSet = new ReportMenu(bar);
    statusSet = new StatusMenu(bar);
    listSet = new ListMenu(bar);
    historySet = new HistoryMenu(bar);
    batchSet = new BatchMenu(bar);

    // Bits 0 to 12 are all set here, giving 8191. Taking out plate (2048) and field (4096) leaves
    // 2047 for noPageHelp. A signal whose bit is missing from a set's mask is simply not relayed.
    const unsigned all = FwdSaveTask | FwdPrintTask | FwdPreference | FwdPassword | FwdNewLogin | FwdColor | FwdContent
        | FwdAbout | FwdTask | FwdRole | FwdStudy | FwdPlate | FwdField;
    const unsigned noPageHelp = all & ~(FwdPlate | FwdField);
    const unsigned study = FwdPreference | FwdPassword | FwdColor | FwdContent | FwdAbout | FwdTask | FwdRole;
    forward(dataSet, all);
    forward(listSet, all);
    for (ViewMenuSet *set : Sets { querySet, rsnSet, reportSet, statusSet })
        forward(set, noPageHelp);
    // The fax set gets everything but the two task file commands and the task help.
    forward(faxSet,
        FwdPreference | FwdPassword | FwdNewLogin | FwdColor | FwdContent | FwdAbout | FwdRole | FwdStudy | FwdPlate
            | FwdField);
    for (ViewMenuSet *set : Sets { studySet, patientSet, historySet })
        forward(set, study);
    forward(batchSet, study | FwdStudy);
}

EdcMenu::~EdcMenu()
{
    // The sets are children of the bar; delete them while this object still
    // knows them.
    for (ViewMenuSet *set : Sets { studySet, statusSet, patientSet, dataSet, querySet, rsnSet, reportSet, faxSet,
             historySet, listSet, batchSet })
        delete set;
}

// Needs to run once per set, as the constructor does: a second call with the same bits would
// connect again, and each command would then arrive twice.
void EdcMenu::forward(ViewMenuSet *set, unsigned which)
{
    if (!set)
        return;
    using Signal = void (ViewMenuSet::*)();
    using Own = void (EdcMenu::*)();
    struct Pair
    {
        unsigned bit;
        Signal from;
        Own to;
    };
    // A new command needs a row here, a bit in Forward, a signal in both classes and a place in
    // the masks. The order of the rows does not matter.
    static const Pair pairs[] = {
        { FwdSaveTask, &ViewMenuSet::FileSaveTask, &EdcMenu::FileSaveTask },
        { FwdPrintTask, &ViewMenuSet::FilePrintTask, &EdcMenu::FilePrintTask },
        { FwdPreference, &ViewMenuSet::FilePreference, &EdcMenu::FilePreference },
        { FwdPassword, &ViewMenuSet::ChangePassword, &EdcMenu::ChangePassword },
        { FwdNewLogin, &ViewMenuSet::NewLogin, &EdcMenu::NewLogin },
        { FwdColor, &ViewMenuSet::HelpColor, &EdcMenu::HelpColor },
        { FwdContent, &ViewMenuSet::HelpContent, &EdcMenu::HelpContent },
        { FwdAbout, &ViewMenuSet::HelpAbout, &EdcMenu::HelpAbout },
        { FwdTask, &ViewMenuSet::HelpTask, &EdcMenu::HelpTask },
        { FwdRole, &ViewMenuSet::HelpRole, &EdcMenu::HelpRole },
        { FwdStudy, &ViewMenuSet::HelpStudy, &EdcMenu::HelpStudy },
        { FwdPlate, &ViewMenuSet::HelpPlate, &EdcMenu::HelpPlate },
        { FwdField, &ViewMenuSet::HelpField, &EdcMenu::HelpField },
    };
    // Connects signal to signal, so no slot stands between. With a mask of 2047, for instance, the
    // plate bit 2048 gives 0 and its row is skipped.
    for (const Pair &p : pairs)
        if (which & p.bit)
            connect(set, p.from, this, p.to);
}

// The order is not that of the view indexes: position 5 here is the fax set, while menuSet(5) is
// the history set. Entries can be null, so callers test each one.
QList<ViewMenuSet *> EdcMenu::allSets() const
{
    return { studySet, patientSet, dataSet, querySet, rsnSet, faxSet, reportSet, statusSet, listSet, historySet,
        batchSet };
}

StudyMenu *EdcMenu::studyMenu() const
{
    return studySet;
}

PatientMenu *EdcMenu::patientMenu() const
{
    return patientSet;
}

DataMenu *EdcMenu::dataMenu() const
{
    return dataSet;
}

QueryMenu *EdcMenu::queryMenu() const
{
    return querySet;
}

RsnMenu *EdcMenu::rsnMenu() const
{
    return rsnSet;
}

FaxMenu *EdcMenu::faxMenu() const
{
    return faxSet;
}

ReportMenu *EdcMenu::reportMenu() const
{
    return reportSet;
}

StatusMenu *EdcMenu::statusMenu() const
{
    return statusSet;
}

ListMenu *EdcMenu::listMenu() const
{
    return listSet;
}

HistoryMenu *EdcMenu::historyMenu() const
{
    return historySet;
}

BatchMenu *EdcMenu::batchMenu() const
{
    return batchSet;
}

// This switch fixes which number stands for which view. The ranges tested in setMenuVisible use
// the same numbers and must follow a change here.
ViewMenuSet *EdcMenu::menuSet(int viewIndex) const
{
    switch (viewIndex) {
    case 0:
        return studySet;
    case 1:
        return patientSet;
    case 2:
        return dataSet;
    case 3:
        return querySet;
    case 4:
        return rsnSet;
    case 5:
        return historySet;
    case 6:
        return faxSet;
    case 7:
        return reportSet;
    case 8:
        return statusSet;
    case 9:
        return listSet;
    case 10:
        return batchSet;
    default:
        return nullptr;
    }
}

void EdcMenu::setMenuVisible(int viewIndex)
{
    if (!studySet || !patientSet || !dataSet || !querySet || !rsnSet || !statusSet || !listSet || !historySet
        || !batchSet)
        return;
    // Hide first, so that the view shortcuts are free when the shown set
    // takes them.
    ViewMenuSet *shown = menuSet(viewIndex);
    // For index 2 the ten sets other than dataSet are hidden and dataSet is shown last. Nothing
    // remembers the previous index, so a repeated call runs through all the sets again.
    for (ViewMenuSet *set : allSets())
        if (set && set != shown)
            set->setMenuVisible(false);
    if (shown)
        shown->setMenuVisible(true);
    if (dbModeAction)
        dbModeAction->setVisible((viewIndex >= 0 && viewIndex <= 5) || viewIndex == 10);
}

// The study, patient and history sets hold on to no study through this path; they only lose their
// task instructions. The task state is cleared last, after the sets have let go of the study.
void EdcMenu::resetStudy()
{
    if (dataSet)
        dataSet->setStudy(nullptr);
    if (faxSet)
        faxSet->setStudy(nullptr);
    if (listSet)
        listSet->setStudy(nullptr);
    for (ViewMenuSet *set : Sets { querySet, rsnSet, reportSet, statusSet, batchSet })
        if (set)
            set->dropStudy();
    setEnableTaskInstruction(false);
    setTaskAvailable(false);
}

// This agrees with the masks, where the fax set is the only one without FwdTask.
void EdcMenu::setEnableTaskInstruction(bool on)
{
    // The fax view's task instructions follow its own fax tasks.
    for (ViewMenuSet *set : allSets())
        if (set && set != faxSet)
            set->setEnableTaskInstruction(on);
}

// Reaches the six sets whose mask includes the task save and print commands.
void EdcMenu::setTaskAvailable(bool on)
{
    if (dataSet)
        dataSet->setTaskAvailable(on);
    for (ViewMenuSet *set : Sets { querySet, rsnSet, reportSet, statusSet, listSet })
        if (set)
            set->setTaskAvailable(on);
}

// These eight sets are the ones that relay HelpStudy; the study, patient and history sets do not.
void EdcMenu::setEnableStudyHelp(bool on)
{
    for (ViewMenuSet *set : Sets { dataSet, querySet, rsnSet, faxSet, reportSet, statusSet, listSet, batchSet })
        if (set)
            set->setEnableStudyHelp(on);
}

// Plate and field help go to the same three sets, those with FwdPlate and FwdField in their masks.
void EdcMenu::setEnablePlateHelp(bool on)
{
    for (ViewMenuSet *set : Sets { dataSet, faxSet, listSet })
        if (set)
            set->setEnablePlateHelp(on);
}

void EdcMenu::setEnableFieldHelp(bool on)
{
    for (ViewMenuSet *set : Sets { dataSet, faxSet, listSet })
        if (set)
            set->setEnableFieldHelp(on);
}

void EdcMenu::setDBMode(const QString &text, const QIcon &icon)
{
    if (!dbModeAction)
        return;
    dbModeAction->setIcon(icon);
    dbModeAction->setToolTip(text);
}

// Shows at the mouse pointer the text that setDBMode stored as the action's tool tip.
void EdcMenu::slotShowDBMode()
{
    if (dbModeAction)
        QToolTip::showText(QCursor::pos(), dbModeAction->toolTip());
}
