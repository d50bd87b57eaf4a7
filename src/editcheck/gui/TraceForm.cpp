/*
 * Runs the dialog that picks an edit-check trace level and its destination. Every change of level,
 * destination or file name ends in slotEnableOk, which decides whether OK can be pressed, and
 * slotOk tests the file before it accepts. After exec returns 1, the caller reads the choice
 * through getTraceLevel and getTraceOutput. The nameTyped flag links the file slots: it tells
 * slotOk whether an existing file still needs a replace question.
 */
#include "editcheck/gui/TraceForm.h"

#include "editcheck/gui/DialogSeam.h"
#include "entry/EDC.h"
#include "util/ClientModes.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/ChosenNameField.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QFileInfo>

TraceForm::TraceForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Trace Edit Check Execution"));
    // The defaults are set before the signals are connected, so no slot runs here; exec brings the
    // enabled states up to date.
    lvl0->setChecked(true);
    winCk->setChecked(true);
    okBtn->setEnabled(true);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(fileVal);
    fileVal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fileVal, &QWidget::customContextMenuRequested, this, &TraceForm::slotCustomContextMenuRequested);
    connect(okBtn, &QPushButton::clicked, this, &TraceForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &TraceForm::slotCancel);
    connect(fileBtn, &QToolButton::clicked, this, &TraceForm::slotSelectFile);
    connect(fileVal, &QLineEdit::textChanged, this, &TraceForm::slotFileChanged);
    for (QRadioButton *b : { winCk, writeCk, appendCk })
        connect(b, &QRadioButton::toggled, this, &TraceForm::slotEnableOk);
    // Watching level 0 alone is enough, since a move between levels 1 and 5 changes no enabled
    // state.
    connect(lvl0, &QRadioButton::toggled, this, &TraceForm::slotTraceChanged);
}

int TraceForm::getTraceLevel() const
{
    const QRadioButton *levels[] = { lvl0, lvl1, lvl2, lvl3, lvl4, lvl5 };
    for (int i = 0; i < 6; ++i)
        if (levels[i]->isChecked())
            return i;
    return 0;
}

QString TraceForm::getTraceOutput(bool &overwrite) const
{
    // Set before the early return, so the caller's flag is written even when the returned name is
    // empty.
    overwrite = writeCk->isChecked();
    if (lvl0->isChecked() || winCk->isChecked())
        return QString();
    return ChosenName::of(fileVal);
}

int TraceForm::exec()
{
    // Batch edit mode may have changed since the last opening, so the states are worked out again
    // each time.
    slotTraceChanged();
    int answer = 0;
    if (pressQueuedAnswer(this, QStringLiteral("TraceForm"), mesgLbl->text(), answer))
        return answer;
    return QDialog::exec();
}

void TraceForm::slotTraceChanged()
{
    outBox->setEnabled(!lvl0->isChecked() && !isWebClient());
    if (outBox->isEnabled())
        winCk->setEnabled(!EDC::isBatchEditMode());
    slotEnableOk();
}

void TraceForm::slotEnableOk()
{
    // With level 2, "write" chosen and a blank name, OK stays off until a name is entered.
    okBtn->setEnabled(lvl0->isChecked() || winCk->isChecked() || !ChosenName::of(fileVal).isEmpty());
    // The batch page has no log window to trace into.
    if (EDC::isBatchEditMode() && winCk->isChecked())
        okBtn->setEnabled(false);
}

void TraceForm::slotFileChanged()
{
    nameTyped = true;
    slotEnableOk();
    mesgLbl->clear();
}

void TraceForm::slotSelectFile()
{
    const QString name
        = getSaveFileName(this, tr("Ostrella - Select File"), QString(), tr("Text File (*.txt *.dat)"), nullptr);
    if (!putChosenName(this, fileVal, name))
        return;
    // Must follow putChosenName: a text change sets the flag through slotFileChanged. Cleared
    // here, a picked name skips the replace question in slotOk.
    nameTyped = false;
}

void TraceForm::slotOk()
{
    // No trace, or a trace into the log window: there is no file to check.
    if (lvl0->isChecked() || winCk->isChecked()) {
        nameTyped = false;
        accept();
        return;
    }
    const QString name = ChosenName::of(fileVal);
    QString error;
    if (!isFileWritable(name, error, true)) {
        mesgLbl->setText(tr("Error: ") + error);
        fileVal->setFocus();
        // OK comes back through slotEnableOk, once the name or a connected button changes.
        okBtn->setEnabled(false);
        return;
    }
    if (nameTyped && QFileInfo::exists(name)) {
        AskForm ask(this);
        ask.setMesg(windowTitle(), QStringLiteral("'") + name + tr("' already exists."),
            tr("Do you want to replace it?"), true);
        ask.setButtonLabel(tr("&Yes"), tr("&No"));
        ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
        // A refusal leaves the dialog open with nameTyped still set, so the next OK asks again.
        if (ask.exec() != 1)
            return;
    }
    // The same name confirmed at a later opening is not questioned again unless its text changes.
    nameTyped = false;
    accept();
}

void TraceForm::slotCancel()
{
    reject();
}

void TraceForm::slotCustomContextMenuRequested()
{
    editMenu->menu()->popup(QCursor::pos());
}
