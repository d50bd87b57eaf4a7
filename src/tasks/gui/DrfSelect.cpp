/*
 * Lets the user choose a retrieval file on this computer or on the study server and has the task
 * load its pages in a chosen work mode and level. A local file is checked and its description read
 * once its path is entered or picked; a server file comes from the list the task requests. Either
 * way the name ends in selectedFile, which OK hands to the task. Editing the path or switching the
 * source empties the labels and disables OK. The study and the task are to be set before exec(),
 * which applies their preferences.
 */
#include "tasks/gui/DrfSelect.h"

#include "entry/EdcWork.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SelectModes.h"
#include "tasks/gui/ServerDrf.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "widgets/MesgForm.h"
#include "widgets/VXcomboBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextStream>

using namespace SelectModes;

namespace {

// Shared by every instance: false until the first opening after a study
// change has applied the preferences.
bool is_1st_open = false;

} // namespace

DrfSelect::DrfSelect(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Select by Data Retrieval File"));
    refreshServerList = true;
    // The flag is shared, so building a new dialog makes the next opening of any instance count as
    // the first again.
    is_1st_open = false;
    serverDrf = new ServerDrf(this);
    modeBox = makeEmptyBoxes(modeBoxFm, levelBox, ecChk);
    // Names and descriptions come from files and the server: never markup.
    fileVal->setTextFormat(Qt::PlainText);
    descVal->setTextFormat(Qt::PlainText);
    okBtn->setEnabled(false);
    connect(okBtn, &QPushButton::clicked, this, &DrfSelect::slotOkBtn);
    connect(clearBtn, &QPushButton::clicked, this, &DrfSelect::slotClearBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &DrfSelect::slotCancelBtn);
    connect(modeBox, &QComboBox::currentTextChanged, this, &DrfSelect::slotSetLevelEnabled);
    connect(localCk, &QRadioButton::toggled, this, &DrfSelect::slotSelectMode);
    connect(selectBtn, &QToolButton::clicked, this, &DrfSelect::slotChooseFile);
    connect(selectFile, &QLineEdit::textChanged, this, &DrfSelect::slotEnterFile);
    selectFile->installEventFilter(this);
    setWidgetOrder();
    resize(450, 400);
    // Called after the connections, so that a change of localCk made here reaches slotSelectMode
    // and sets the state of the path field.
    setSource();
}

void DrfSelect::setWidgetOrder()
{
    setTabOrder(levelBox, localCk);
    setTabOrder(localCk, serverCk);
    setTabOrder(serverCk, selectFile);
    setTabOrder(selectFile, selectBtn);
    setTabOrder(selectBtn, okBtn);
    setTabOrder(okBtn, clearBtn);
    setTabOrder(clearBtn, cancelBtn);
}

void DrfSelect::setSource()
{
    if (isWebClient()) {
        // serverCk is checked first because Qt does not let the checked button of an exclusive
        // group be unchecked directly. A web client is left with the server as its only source.
        serverCk->setChecked(true);
        localCk->setChecked(false);
        localCk->setEnabled(false);
    } else {
        localCk->setEnabled(true);
        localCk->setChecked(true);
    }
}

void DrfSelect::setStudy(Study *s, const QString &folder)
{
    study = s;
    lastPath = folder;
    is_1st_open = false;
    fillForStudy(study, modeBox, levelBox, ecChk);
    if (!levelBox->count()) {
        fillModeBox(modeBox, true);
    } else {
        levelBox->setCurrentIndex(0);
        fillModeBox(modeBox, false);
    }
    // The position in modeBox serves as the work mode number, here and in slotOkBtn, so the
    // entries must keep the order of the EDC_WORK values.
    modeBox->setCurrentIndex(EDC_WORK_VIEW);
    // Set here as well because slotSetLevelEnabled runs only when the text of the mode box really
    // changes.
    ecChk->setChecked(!study || viewModeEc(study));
}

void DrfSelect::setEdcTask(EdcTask *task)
{
    edcTask = task;
}

void DrfSelect::clear()
{
    fileVal->clear();
    descVal->clear();
    selectFile->clear();
    okBtn->setEnabled(false);
    setSource();
}

int DrfSelect::exec()
{
    // The server list is requested at most once per opening with success; later uses of the
    // chooser show the list already received.
    refreshServerList = true;
    if (study && edcTask)
        applyPreferences(study, edcTask, modeBox, levelBox, ecChk, !is_1st_open);
    is_1st_open = true;
    return QDialog::exec();
}

void DrfSelect::slotSetLevelEnabled(const QString &mode)
{
    // The signal carries the label, so the mode is recognised by its text. Viewing needs no level
    // and takes the check setting from the study; other modes switch checks on and free the level
    // unless the preferences lock it.
    if (mode == workModeLabel(EDC_WORK_VIEW)) {
        ecChk->setChecked(!study || viewModeEc(study));
        levelBox->setEnabled(false);
    } else {
        ecChk->setChecked(true);
        levelBox->setEnabled(!(edcTask && edcTask->isPrefSaveLevelLocked()));
    }
}

void DrfSelect::slotClearBtn()
{
    resetToPreferences(study, edcTask, modeBox, levelBox, ecChk);
    setSource();
    okBtn->setEnabled(false);
    fileVal->clear();
    descVal->clear();
    selectFile->clear();
    selectFile->setFocus();
}

void DrfSelect::slotCancelBtn()
{
    reject();
}

// What the labels show belongs to the path as it was, so each edit withdraws them and OK until
// getFileDesc has accepted the new text.
void DrfSelect::slotEnterFile()
{
    fileVal->clear();
    descVal->clear();
    okBtn->setEnabled(false);
}

void DrfSelect::slotSelectMode()
{
    fileVal->clear();
    descVal->clear();
    selectFile->clear();
    okBtn->setEnabled(false);
    // A name chosen from one source must not be sent to the other, so it is dropped with the
    // labels. Typing a path is possible only for local files.
    selectedFile.clear();
    selectFile->setEnabled(localCk->isChecked());
}

bool DrfSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == selectFile && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // These keys mean that the user has finished typing. The key is not consumed: the check
        // runs first and the event then takes its normal way.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter)
            getFileDesc();
    }
    return QDialog::eventFilter(watched, event);
}

void DrfSelect::slotChooseFile()
{
    if (localCk->isChecked()) {
        if (lastPath.isEmpty())
            lastPath = firstFolder();
        const QString path = getOpenFileName(this, windowTitle(), lastPath, tr("DRF File (*.drf)\nAll Files (*)"));
        if (path.isEmpty())
            return;
        // The order matters: setText runs slotEnterFile, which empties the labels and disables OK,
        // and getFileDesc then fills them for the new path.
        selectFile->setText(path);
        getFileDesc();
        return;
    }
    if (!edcTask)
        return;
    if (refreshServerList) {
        if (!edcTask->requestServerDrfList())
            return;
        // Reached only when the request succeeded, so a failed one is tried again at the next
        // click.
        refreshServerList = false;
    }
    serverDrf->populate(edcTask->getServerDrfList());
    // A cancelled chooser keeps the file chosen before, with its labels.
    if (serverDrf->exec() != QDialog::Accepted)
        return;
    selectedFile = serverDrf->drfName;
    fileVal->setText(selectedFile);
    descVal->setText(serverDrf->drfDesc);
    okBtn->setEnabled(!selectedFile.isEmpty());
}

// Returns false only when the file cannot be opened; `valid` says separately whether it looks like
// a retrieval file. Reading stops at the first line without "#", so a long file costs no more than
// a short one.
bool DrfSelect::readDrfDescription(const QString &path, QString &description, bool &valid)
{
    description.clear();
    valid = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QStringList lines;
    int comments = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#'))) {
            // The first five comment lines make up the description, and later ones are skipped. In
            // the first line the bar becomes a line break, which puts the text after it on a line
            // of its own.
            if (comments < 5) {
                QString text = line.mid(1).simplified();
                if (comments == 0)
                    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
                lines << text;
            }
            ++comments;
            continue;
        }
        // Two bars mean at least three fields: "1001|1|5" is accepted and "1001|1" is not. A file
        // of comments alone never gets here and stays invalid.
        valid = line.count(QLatin1Char('|')) >= 2;
        break;
    }
    description = lines.join(QLatin1Char('\n'));
    return true;
}

void DrfSelect::showError(const QString &text)
{
    MesgForm box(this);
    box.setWindowTitle(windowTitle());
    box.setIcon(QMessageBox::Warning);
    box.setMesg(text, true);
    // Set after setMesg so that a file name holding tags is shown as written; callers here pass
    // names without escaping them.
    box.mesgLbl->setTextFormat(Qt::PlainText);
    box.resize(box.sizeHint() + QSize(20, 10));
    box.exec();
}

void DrfSelect::getFileDesc()
{
    fileVal->clear();
    descVal->clear();
    selectedFile = selectFile->text().simplified();
    if (selectedFile.isEmpty())
        return;
    QString error;
    const QFileInfo info(selectedFile);
    if (!info.exists() || !info.isFile()) {
        error = tr("File '%1' does not exist.").arg(selectedFile);
    } else {
        // The next file chooser starts in this folder, even if the file turns out not to be
        // usable.
        lastPath = info.absolutePath();
        fileVal->setText(info.fileName());
        QString description;
        bool valid = false;
        if (!readDrfDescription(selectedFile, description, valid)) {
            error = tr("Unable to open file '%1'").arg(info.fileName());
        } else {
            // The description is shown for an invalid file too, so the user can see what was
            // picked; the error then returns before OK is enabled.
            descVal->setText(description);
            if (!valid)
                error = tr("'%1' is not a valid Data Retrieval File.").arg(info.fileName());
        }
    }
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    okBtn->setEnabled(true);
    okBtn->setFocus();
}

void DrfSelect::slotOkBtn()
{
    if (!edcTask) {
        accept();
        return;
    }
    QString d = descVal->text();
    // Indents each line of the description below the file name: "A" and "B" on two lines become
    // "\n   A\n   B". An empty description is written as "(none)".
    d.replace(QLatin1Char('\n'), QStringLiteral("\n   "));
    d = d.isEmpty() ? tr("(none)") : QStringLiteral("\n   ") + d;
    const bool local = localCk->isChecked();
    edcTask->addTaskSpec(
        selectedFile + (local ? tr(" (my computer)|") : tr(" (study server)|")) + d + QLatin1Char('\n'));
    const bool ok = local ? edcTask->requestTaskByDrf(selectedFile) : edcTask->requestServerDrf(selectedFile);
    // The dialog stays open when the request fails, and the mode, level and check setting of the
    // task are left alone.
    if (!ok)
        return;
    edcTask->setSelectMode(EDC_SELECT_DRF);
    edcTask->taskChanged();
    // An empty mode box has index -1, which is passed on as mode 0.
    edcTask->setWorkMode(modeBox->currentIndex() < 0 ? 0 : modeBox->currentIndex());
    edcTask->signLevel = currentLevel(levelBox);
    edcTask->doEc = ecChk->isChecked();
    accept();
}
