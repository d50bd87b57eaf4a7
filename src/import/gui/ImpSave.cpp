/*
 * Asks how checked records are to be written: add, replace or merge, which queries, reasons and
 * task sets to create, the work mode and sign-off level, and where to log. The owner calls
 * setStudy, setEdcTask and setImpPlate, then exec, and reads the choices back through getImpMode,
 * getImpOpt, getModeLevel and getLogFile. The user's permissions decide which levels and modes are
 * offered, and the task set's preferences then preselect or lock them. OK closes the dialog only
 * after the log file has been checked and the password accepted.
 */
#include "import/gui/ImpSave.h"

#include "entry/EDC.h"
#include "import/gui/ImpDialogs.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ChosenNameField.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>

namespace {

// The context must be the same as in the QT_TRANSLATE_NOOP entries below, or the lookup falls back
// to the English text.
QString workModeName(const char *name)
{
    return QCoreApplication::translate("QCoreApplication", name);
}

struct WorkMode
{
    const char *name;
    const char *tip;
};

// The order is a contract: the position in this table becomes the index in modeBox, and
// getModeLevel casts that index to EDC_Work. View must stay first, since setStudy and
// slotSetLevelEnabled take entry 0 for it.
const WorkMode workModes[] = {
    { QT_TRANSLATE_NOOP("QCoreApplication", "View"),
        QT_TRANSLATE_NOOP("QCoreApplication", "Browse data and/or meta data but not modify them.") },
    { QT_TRANSLATE_NOOP("QCoreApplication", "Edit"),
        QT_TRANSLATE_NOOP("QCoreApplication",
            "Edit data and/or meta data without changing\nthe level of the existing data or meta data.") },
    { QT_TRANSLATE_NOOP("QCoreApplication", "Modify"),
        QT_TRANSLATE_NOOP("QCoreApplication",
            "Edit data and/or meta data and change their levels to the\nspecified sign off level only if data or meta "
            "data changed.") },
    { QT_TRANSLATE_NOOP("QCoreApplication", "Validate"),
        QT_TRANSLATE_NOOP("QCoreApplication",
            "Edit data and/or meta data and change the level of\ndata and meta data to the specified sign off "
            "level.") },
    { QT_TRANSLATE_NOOP("QCoreApplication", "DDE"),
        QT_TRANSLATE_NOOP("QCoreApplication",
            "Double Data Entry: edit data and/or meta data and change the\nlevel of data and meta data to the "
            "specified sign off level.") },
};

// A missing study or permission object gives an empty list, which setStudy treats as a user who
// may only view.
QList<int> signOffLevelsOf(Study *study)
{
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    return perm ? perm->signOffLevels() : QList<int>();
}

} // namespace

ImpSave::ImpSave(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // Closing this dialog must not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Import Records to Vessaro Database"));

    auto *modeLayout = new QGridLayout(modeBoxFm);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    modeBoxFm->setLineWidth(0);
    modeBox = new VXcomboBox(modeBoxFm);
    modeBox->setObjectName(QStringLiteral("modeBox"));
    modeBox->setFocusPolicy(Qt::StrongFocus);
    modeLayout->addWidget(modeBox, 0, 0);
    // modeBox is created after setupUi, so it has to be threaded into the tab order between
    // taskProbCk and levelBox by hand.
    QWidget::setTabOrder(taskProbCk, modeBox);
    QWidget::setTabOrder(modeBox, levelBox);

    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(fileVal);

    // The start values are set before the signals are connected further down, so none of the slots
    // runs on a half-prepared dialog.
    levelBox->clear();
    levelBox->setEnabled(false);
    ecChk->setChecked(true);
    ecChk->setEnabled(false);
    taskBox->setChecked(true);
    mesgLbl->clear();
    fileFm->setEnabled(false);
    logwCk->setChecked(true);
    logBox->hide();
    // Measured after logBox has been hidden, so that the hint is taken without it.
    setMinimumHeight(sizeHint().height());
    resize(sizeHint());

    connect(okBtn, &QPushButton::clicked, this, &ImpSave::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &ImpSave::slotCancel);
    // The slot works with the mode's text, so the index is translated here. For index -1, which
    // clearing the box produces, the text is empty.
    connect(modeBox, &QComboBox::currentIndexChanged, this,
        [this](int index) { slotSetLevelEnabled(modeBox->itemText(index)); });
    connect(fileBtn, &QToolButton::clicked, this, &ImpSave::slotSelectFile);
    connect(logfCk, &QRadioButton::toggled, this, &ImpSave::slotEnableFile);
    connect(fileVal, &QLineEdit::textChanged, this, &ImpSave::slotFileChanged);
    connect(fileVal, &QWidget::customContextMenuRequested, this, &ImpSave::slotCustomContextMenuRequested);
    // A switch can fire the slot twice, for the button going off and for the one going on. That
    // does no harm, as the slot reads addCk afresh each time.
    for (QRadioButton *mode : { addCk, replaceCk, mergeCk })
        connect(mode, &QRadioButton::toggled, this, &ImpSave::slotModeChanged);
    connect(taskBox, &QGroupBox::toggled, this, &ImpSave::slotTaskToggled);
}

ImpSave::~ImpSave() = default;

bool ImpSave::userMayDisableEc() const
{
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    return perm && perm->hasDisableEcPerm();
}

// Starts over for a new study: fills the levels and modes the user may use and drops what was
// chosen before. Null is allowed and leaves View as the only mode.
void ImpSave::setStudy(Study *s)
{
    study = s;
    metaPlate = false;
    askOverwrite = true;
    // Clearing a filled box moves its index to -1 and runs slotSetLevelEnabled with an empty text,
    // which takes the branch for modes other than View. That is why the state of ecChk and
    // levelBox is set explicitly again after the boxes are filled.
    modeBox->clear();
    levelBox->clear();
    ecChk->setChecked(true);
    ecChk->setEnabled(false);
    logwCk->setChecked(true);

    if (study) {
        const QList<int> levels = signOffLevelsOf(study);
        for (int level = 1; level <= 7; ++level) {
            if (levels.contains(level))
                levelBox->addItem(QString::number(level));
        }
        // Level 0 is offered only to a user who has no higher one: levels 0, 2 and 3 give "2" and
        // "3", while 0 alone gives "0".
        if (levelBox->count() == 0 && levels.contains(0))
            levelBox->addItem(QStringLiteral("0"));
        if (userMayDisableEc())
            ecChk->setEnabled(true);
    }

    // Without any level the user can't sign off data, so View is the only mode, and the edit
    // checks follow the study's setting for viewing.
    if (levelBox->count() == 0) {
        levelBox->setEnabled(false);
        modeBox->addItem(workModeName(workModes[0].name));
        modeBox->setToolTips({ workModeName(workModes[0].tip) });
        modeBox->setCurrentIndex(0);
        ecChk->setChecked(!study || study->viewModeEc);
    } else {
        levelBox->setEnabled(true);
        levelBox->setCurrentIndex(0);
        QStringList tips;
        for (const WorkMode &mode : workModes) {
            modeBox->addItem(workModeName(mode.name));
            tips.append(workModeName(mode.tip));
        }
        modeBox->setToolTips(tips);
        // The enum value serves as the box index, which works because workModes is in the order of
        // EDC_Work.
        modeBox->setCurrentIndex(EDC_WORK_MODIFY);
        ecChk->setChecked(true);
    }
    // If the box was checked, this runs slotTaskToggled, which disables mode, level and edit
    // checks. It comes last so that the enabling above does not undo it.
    taskBox->setChecked(false);
}

void ImpSave::setEdcTask(EdcTask *task)
{
    edcTask = task;
}

// Fits the texts and the visible boxes to the plate. Plates 510 and 511 hold reasons and QCs, not
// data records, and have no use for the query and reason options.
void ImpSave::setImpPlate(int plate, const QString &info)
{
    infoLbl->setText(info);
    const bool toMeta = plate == 510 || plate == 511;
    if (plate == 510) {
        addCk->setText(tr("New - add reasons to the reasons database"));
        replaceCk->setText(tr("Replace - replace existing reasons"));
        mergeCk->setText(tr("Merge - add reasons to the reasons database, or replace existing reasons"));
        taskAllCk->setText(tr("Create a new task set containing all imported reasons"));
        taskProbCk->setText(tr("Create a new task set containing imported reasons with Pending/Rejected status"));
    } else if (plate == 511) {
        addCk->setText(tr("New - add QCs to the QCs database"));
        replaceCk->setText(tr("Replace - replace existing QCs"));
        mergeCk->setText(tr("Merge - add QCs to the QCs database, or replace existing QCs"));
        taskAllCk->setText(tr("Create a new task set containing all imported QCs"));
        taskProbCk->setText(tr("Create a new task set containing imported missing/illegal value type QCs"));
    } else {
        addCk->setText(tr("New - add data records to the database"));
        replaceCk->setText(tr("Replace - replace existing data records"));
        mergeCk->setText(tr("Merge - add data records to the database, or replace existing data records"));
        taskAllCk->setText(tr("Create a new task set containing all imported records"));
        taskProbCk->setText(tr("Create a new task set containing imported records with illegal/missing values"));
    }

    // metaPlate still tells the kind of the previous plate here, so the height changes only when
    // the kind does: going from 510 to 511 replaces the texts alone. The boxes are shown before
    // the size hint is read, so that the hint includes them.
    if (metaPlate && !toMeta) {
        qcBox->show();
        rsnBox->show();
        const int height = sizeHint().height();
        setMinimumHeight(height);
        resize(width(), height);
    } else if (!metaPlate && toMeta) {
        // The height is worked out while the two boxes still count in the size hint, and their own
        // hints are taken off it. Hiding them first would subtract them twice.
        const int height = sizeHint().height() - qcBox->sizeHint().height() - rsnBox->sizeHint().height();
        qcBox->hide();
        rsnBox->hide();
        setMinimumHeight(height);
        resize(width(), height);
    }
    metaPlate = toMeta;

    // No task set is offered for plate 501. The box is unchecked as well as disabled, because
    // getImpOpt looks only at the check mark.
    if (plate == 501) {
        taskBox->setChecked(false);
        taskBox->setEnabled(false);
    } else {
        taskBox->setEnabled(true);
    }
}

// Brings the boxes in line with the current task set before opening, since its preferences may
// differ from what setStudy selected. Without a study or task set the boxes stay as they are.
int ImpSave::exec()
{
    askOverwrite = logfCk->isChecked();
    slotModeChanged();
    if (study && edcTask) {
        const QList<int> levels = signOffLevelsOf(study);
        const int prefMode = edcTask->getPrefWorkMode();
        const int prefLevel = edcTask->getPrefSaveLevel();
        const bool modeLocked = edcTask->isPrefWorkModeLocked();
        const bool levelLockedByTask = edcTask->isPrefSaveLevelLocked();
        // The task set's preferred level is offered only where the user may
        // sign off at it.
        levelBox->clear();
        for (int level = 1; level <= 7; ++level) {
            if (levels.contains(level))
                levelBox->addItem(QString::number(level));
        }
        // The lambda on modeBox may run here and switch levelBox and ecChk by mode alone. The
        // locks and permissions are therefore applied after it, further down.
        modeBox->setCurrentIndex(prefMode);
        const int mode = modeBox->currentIndex();
        // If the preferred level is not among the user's levels, findText gives -1 and the first
        // entry stays selected: with levels 2 and 4 and a preference of 3, the box keeps "2".
        const int at = levelBox->findText(QString::number(prefLevel));
        if (at >= 0)
            levelBox->setCurrentIndex(at);
        // Viewing signs nothing off, so the level is locked in that mode whatever the task set
        // says. slotTaskToggled repeats these rules when the user toggles the box; a change here
        // belongs there too.
        const bool levelLocked = levelLockedByTask || mode == EDC_WORK_VIEW;
        const bool taskOn = taskBox->isEnabled() && taskBox->isChecked();
        modeBox->setEnabled(!modeLocked && taskOn);
        levelBox->setEnabled(!levelLocked && taskOn);
        ecChk->setChecked(study->viewModeEc || mode > EDC_WORK_VIEW);
        ecChk->setEnabled(userMayDisableEc() && taskOn);
    }
    int answer = 0;
    // An answer supplied here becomes the result without the dialog opening. It is asked for after
    // the setup above, so the getters see the same prepared boxes as in an opened dialog.
    if (ModalSeam::takeNextAnswer(QStringLiteral("ImpSave"), &answer)) {
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

// Returns 0 for New, 1 for Replace and 2 for Merge; Merge is the fallback when neither of the
// others is checked.
int ImpSave::getImpMode() const
{
    if (addCk->isChecked())
        return 0;
    return replaceCk->isChecked() ? 1 : 2;
}

// Packs the check boxes into one bit set. Replace with rsvMissCk, crtIllgCk and a task set of all
// records gives 0x01 + 0x08 + 0x20 = 0x29.
int ImpSave::getImpOpt() const
{
    const bool notNew = !addCk->isChecked();
    int options = 0;
    if (taskBox->isChecked() && taskAllCk->isChecked())
        options |= 0x20;
    if (taskBox->isChecked() && taskProbCk->isChecked())
        options |= 0x40;
    // For reasons and QCs only the task set bits count. The boxes behind the other bits are hidden
    // then but may still be checked from an earlier plate.
    if (metaPlate)
        return options;
    // Switching to New only disables these boxes and leaves their check marks, so the mode has to
    // be tested as well.
    if (notNew && rsvMissCk->isChecked())
        options |= 0x01;
    if (notNew && rsvIllgCk->isChecked())
        options |= 0x02;
    if (crtMissCk->isChecked())
        options |= 0x04;
    if (crtIllgCk->isChecked())
        options |= 0x08;
    if (notNew && rsnBox->isEnabled() && rsnBox->isChecked()) {
        // Approval of reasons (0x80) is read only where reasons are created at all, so that bit
        // never appears without 0x10.
        options |= 0x10;
        if (aprvRsnCk->isChecked())
            options |= 0x80;
    }
    return options;
}

void ImpSave::getModeLevel(EDC_Work &mode, int &level, bool &editChecks) const
{
    // An empty box has index -1, which is raised to 0 and so reads as View. An empty level text
    // likewise becomes level 0.
    mode = EDC_Work(qMax(0, modeBox->currentIndex()));
    level = levelBox->currentText().toInt();
    editChecks = ecChk->isChecked();
}

// An empty result stands for both no log to a file and no name entered; slotOK tells them apart by
// testing logfCk first.
QString ImpSave::getLogFile() const
{
    return logfCk->isChecked() ? ChosenName::of(fileVal) : QString();
}

void ImpSave::slotSetLevelEnabled(const QString &mode)
{
    // Both sides go through workModeName, so the comparison holds in any language.
    if (mode == workModeName(workModes[0].name)) {
        ecChk->setChecked(!study || study->viewModeEc);
        levelBox->setEnabled(false);
    } else {
        ecChk->setChecked(true);
        levelBox->setEnabled(true);
    }
}

// Resolving queries and writing reasons concern records that exist already, so these options are
// closed while New is chosen.
void ImpSave::slotModeChanged()
{
    const bool notNew = !addCk->isChecked();
    rsvMissCk->setEnabled(notNew);
    rsvIllgCk->setEnabled(notNew);
    rsnBox->setEnabled(notNew);
}

// Mode, level and edit checks can be chosen only while a task set is to be created, and only with
// both a study and a task set at hand; otherwise all three are disabled.
void ImpSave::slotTaskToggled(bool on)
{
    if (on && study && edcTask) {
        const bool taskEnabled = taskBox->isEnabled();
        modeBox->setEnabled(!edcTask->isPrefWorkModeLocked() && taskEnabled);
        levelBox->setEnabled(
            !edcTask->isPrefSaveLevelLocked() && modeBox->currentIndex() != EDC_WORK_VIEW && taskEnabled);
        ecChk->setEnabled(userMayDisableEc() && taskEnabled);
    } else {
        modeBox->setEnabled(false);
        levelBox->setEnabled(false);
        ecChk->setEnabled(false);
    }
}

void ImpSave::slotEnableFile()
{
    fileFm->setEnabled(logfCk->isChecked());
}

// Consent to replace a file holds for one name only, so any change of the text makes slotOK ask
// again.
void ImpSave::slotFileChanged()
{
    askOverwrite = true;
}

void ImpSave::slotSelectFile()
{
    const QString name = getSaveFileName(
        QApplication::activeWindow(), tr("Ostrella - Select File"), QString(), tr("Text File (*.txt)\nAll Files (*)"));
    // The name has to be put in before the flag is cleared: a change of fileVal runs
    // slotFileChanged, which sets askOverwrite again. If no name is taken over, the flag keeps its
    // value.
    if (!putChosenName(this, fileVal, name))
        return;
    // The file dialog has asked about replacing already.
    askOverwrite = false;
}

void ImpSave::slotCustomContextMenuRequested()
{
    editMenu->menu()->popup(QCursor::pos());
}

void ImpSave::slotCancel()
{
    reject();
}

// Builds the rich text of the password prompt from the bits of getImpOpt. For 0x14 it has the
// warning on missing values, the one on reasons and the closing lines, which are there for any
// options.
QString ImpSave::confirmText(int options)
{
    QString text;
    const bool missing = options & 0x04;
    const bool illegal = options & 0x08;
    // The case with both bits is tested first; otherwise the first single case would match and the
    // other kind would go unmentioned.
    if (missing && illegal)
        text += tr("<p align=\"left\">WARNING:<br>New queries will be created for any missing and illegal values "
                   "that are imported, but only if you have permission to create queries on the imported records. "
                   "Existing queries will not be replaced.</p>");
    else if (missing)
        text += tr("<p align=\"left\">WARNING:<br>New queries will be created for any missing values that are "
                   "imported, but only if you have permission to create queries on the imported records. Existing "
                   "queries will not be replaced.</p>");
    else if (illegal)
        text += tr("<p align=\"left\">WARNING:<br>New queries will be created for any illegal values that are "
                   "imported, but only if you have permission to create queries on the imported records. Existing "
                   "queries will not be replaced.</p>");
    if (options & 0x10)
        text += tr("<p align=\"left\">WARNING:<br>Reasons will be created if import changes a data field, but only "
                   "if you have permission to create reasons on the imported records. Existing reasons will be "
                   "modified if the data value is changed.</p>");
    text += tr("<p align=\"center\"><b><font color=\"red\" size=\"+1\">The import data action cannot be "
               "undone!</font></b></p><p align=\"center\"><b>Please enter password:</b></p>");
    return text;
}

// Each failed check returns with the dialog still open and the entries kept. The order matters:
// the log file is settled before the password is asked for, so nobody types it in vain.
void ImpSave::slotOK()
{
    if (logfCk->isChecked()) {
        const QString name = getLogFile();
        // Starts as the message for an empty name and is cleared only when there is a name and it
        // is writable, so whatever text remains is the reason for stopping.
        QString problem = tr("Please select log file.");
        if (!name.isEmpty() && isFileWritable(name, problem, true))
            problem.clear();
        if (!problem.isEmpty()) {
            // The message contains markup, so the file name is escaped; a name with "<" or "&"
            // would otherwise be read as part of it.
            ImpDialogs::message(
                this, windowTitle(), QMessageBox::Critical, problem + QStringLiteral("<br>") + name.toHtmlEscaped());
            return;
        }
        if (askOverwrite && QFileInfo::exists(name) && !ImpDialogs::confirmReplace(this, name))
            return;
    }
    // Asked every time: the import is never written without the password.
    if (EDC::verifyPassword(confirmText(getImpOpt()), false, false, true))
        accept();
}
