/*
 * Manages the stored jobs of a study: lists them, shows the text of one for editing, and saves,
 * adds, runs or deletes it through a SasJob that makes the requests. setStudy() creates that
 * SasJob and has to run before the form is shown, since show(), showNormal() and exec() fetch the
 * list. jobNode points to the current job and jobChanged marks possible edits; text loaded by the
 * form raises the mark too, so isJobChanged() compares the text with the SasJob's copy. SasSave
 * asks whether an edited job replaces the stored one or becomes a new one.
 */
#include "views/gui/SasForm.h"

#include "model/Study.h"
#include "views/gui/JobForm.h"
#include "views/gui/SasJob.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"
#include "widgets/VXtreeWidget.h"

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The current job: the tree item of the job shown (one window only).
QTreeWidgetItem *jobNode = nullptr;

// The job name for the next preset SasSave answer, consumed and cleared by SasSave::exec().
QString sasSaveName;

QString tr2(const char *text)
{
    return QCoreApplication::translate("SasForm", text);
}

} // namespace

void Ui::SasForm::setupUi(QDialog *form)
{
    form->setObjectName(QStringLiteral("SasForm"));
    form->resize(746, 571);
    form->setMinimumSize(650, 400);
    form->setWindowTitle(tr2("VUrev"));
    auto *top = new QVBoxLayout(form);
    sasSplitter = new QSplitter(Qt::Horizontal, form);
    sasSplitter->setObjectName(QStringLiteral("sasSplitter"));
    sasSplitter->setChildrenCollapsible(false);
    auto *left = new QWidget(sasSplitter);
    auto *leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    jobLbl = new QLabel(tr2("VUrev Jobs"), left);
    jobLbl->setObjectName(QStringLiteral("jobLbl"));
    jobLbl->setMinimumHeight(22);
    // Left empty here; the window's constructor puts the job tree into it.
    jobFm = new QFrame(left);
    jobFm->setObjectName(QStringLiteral("jobFm"));
    jobFm->setLineWidth(0);
    leftBox->addWidget(jobLbl);
    leftBox->addWidget(jobFm);
    jobTxt = new QTextEdit(sasSplitter);
    jobTxt->setObjectName(QStringLiteral("jobTxt"));
    jobTxt->setLineWrapMode(QTextEdit::NoWrap);
    jobTxt->setContextMenuPolicy(Qt::CustomContextMenu);
    sasSplitter->addWidget(left);
    sasSplitter->addWidget(jobTxt);
    top->addWidget(sasSplitter);
    line = new QFrame(form);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    top->addWidget(line);
    auto *row = new QHBoxLayout;
    // Auto default is off for these buttons, so pressing Enter in the window does not trigger
    // them.
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(tr2(text), form);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(120);
        b->setAutoDefault(false);
        return b;
    };
    addBtn = button("addBtn", "&Add");
    delBtn = button("delBtn", "&Delete");
    runBtn = button("runBtn", "&Run");
    saveBtn = button("saveBtn", "&Save");
    cancelBtn = button("cancelBtn", "&Cancel");
    row->addWidget(addBtn);
    row->addSpacing(6);
    row->addWidget(delBtn);
    row->addStretch();
    row->addWidget(runBtn);
    row->addWidget(saveBtn);
    row->addSpacing(20);
    row->addWidget(cancelBtn);
    top->addLayout(row);
    QWidget::setTabOrder(jobTxt, addBtn);
    QWidget::setTabOrder(addBtn, delBtn);
    QWidget::setTabOrder(delBtn, runBtn);
    QWidget::setTabOrder(runBtn, saveBtn);
    QWidget::setTabOrder(saveBtn, cancelBtn);
}

void Ui::SasSave::setupUi(QDialog *form)
{
    form->setObjectName(QStringLiteral("SasSave"));
    form->resize(400, 200);
    form->setMinimumSize(400, 200);
    form->setWindowTitle(QCoreApplication::translate("SasSave", "Ostrella - Save Job"));
    auto *top = new QVBoxLayout(form);
    saveBox = new QGroupBox(QCoreApplication::translate("SasSave", "Options"), form);
    saveBox->setObjectName(QStringLiteral("saveBox"));
    QGroupBox *box = saveBox;
    auto *grid = new QGridLayout(box);
    // Both radio buttons share this parent, which makes them exclusive: checking one unchecks the
    // other.
    rplCk = new QRadioButton(QCoreApplication::translate("SasSave", "replace existing job"), box);
    rplCk->setObjectName(QStringLiteral("rplCk"));
    crtCk = new QRadioButton(QCoreApplication::translate("SasSave", "save as new job"), box);
    crtCk->setObjectName(QStringLiteral("crtCk"));
    jobVal = new QLineEdit(box);
    jobVal->setObjectName(QStringLiteral("jobVal"));
    jobVal->setMaxLength(128);
    jobVal->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(rplCk, 0, 0);
    grid->setColumnStretch(1, 1);
    grid->addWidget(crtCk, 1, 0);
    grid->addWidget(jobVal, 1, 1);
    top->addWidget(box);
    mesgLbl = new QLabel(form);
    mesgLbl->setObjectName(QStringLiteral("mesgLbl"));
    mesgLbl->setWordWrap(true);
    top->addWidget(mesgLbl);
    auto *sep = new QFrame(form);
    sep->setObjectName(QStringLiteral("line"));
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Sunken);
    top->addWidget(sep);
    auto *row = new QHBoxLayout;
    okBtn = new QPushButton(QCoreApplication::translate("SasSave", "&OK"), form);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okBtn->setMinimumWidth(120);
    okBtn->setAutoDefault(false);
    cancelBtn = new QPushButton(QCoreApplication::translate("SasSave", "&Cancel"), form);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setMinimumWidth(120);
    row->addStretch();
    row->addWidget(okBtn);
    row->addWidget(cancelBtn);
    top->addLayout(row);
}

// ---- the window ------------------------------------------------------------------

SasForm::SasForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - VUrev"));
    const int third = height() / 3;
    // The numbers act as proportions. A height of 571 gives 190 and 380, so about a third of the
    // width goes to the jobs and the rest to the text.
    sasSplitter->setSizes({ third, 2 * third });

    // One edit menu is shared with the creation dialog, so eventFilter() attaches the job text
    // again whenever it gets the focus.
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(jobTxt);
    creation = new JobForm(this);
    creation->setEditMenu(editMenu);
    creation->setMinimumWidth(creation->sizeHint().width());

    connect(addBtn, &QPushButton::clicked, this, &SasForm::slotAdd);
    connect(delBtn, &QPushButton::clicked, this, &SasForm::slotDelete);
    connect(runBtn, &QPushButton::clicked, this, &SasForm::slotRun);
    connect(saveBtn, &QPushButton::clicked, this, &SasForm::slotSave);
    connect(cancelBtn, &QPushButton::clicked, this, &SasForm::slotCancel);

    connect(jobTxt, &QTextEdit::customContextMenuRequested, this, &SasForm::slotCustomContextMenuRequested);
    connect(jobTxt, &QTextEdit::textChanged, this, &SasForm::slotJobChanged);
    QFont font(QStringLiteral("Courier"));
    // At most 12 points: a font of 10 stays 10, 14 becomes 12, and a font sized in pixels, which
    // reports -1, gets 12.
    font.setPointSize(qMin(jobTxt->font().pointSize() > 0 ? jobTxt->font().pointSize() : 12, 12));
    jobTxt->setFont(font);
    jobTxt->installEventFilter(this);
    jobLbl->hide();

    tree = new VXtreeWidget(jobFm);
    auto *box = new QVBoxLayout(jobFm);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(2);
    box->addWidget(tree);
    tree->setItemMinHeight(18);
    tree->setColumnCount(1);
    tree->setHeaderLabels({ tr("VUrev Jobs") });
    tree->setRootIsDecorated(false);
    tree->setSortingEnabled(true);
    tree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tree->header()->setStretchLastSection(true);
    tree->header()->setSectionsMovable(false);
    tree->header()->setSortIndicatorShown(false);
    tree->setFocusPolicy(Qt::ClickFocus);
    // The slot moves the selection itself, after unsaved edits have been dealt with.
    connect(tree, &VXtreeWidget::AboutToChange, this, &SasForm::slotAboutToChange);
    tree->installEventFilter(this);

    runBtn->setEnabled(false);
    delBtn->setEnabled(false);
    saveBtn->setEnabled(false);
}

void SasForm::setStudy(Study *s)
{
    study = s;
    jobNode = nullptr;
    jobChanged = false;
    // Shared with the creation dialog, so both work on the same job list and text.
    job = new SasJob(s, this);
    creation->setSasJob(s, job);
}

QTreeWidgetItem *SasForm::currentJob() const
{
    return jobNode;
}

// QWidget::show() is not virtual: called through a base class pointer, the form appears without a
// fresh list.
void SasForm::show()
{
    getJobList();
    QDialog::show();
}

void SasForm::showNormal()
{
    getJobList();
    QDialog::showNormal();
}

int SasForm::exec()
{
    getJobList();
    return QDialog::exec();
}

bool SasForm::getJobList()
{
    // Cleared first: tree->clear() deletes the items, and without a current job slotJobChanged()
    // ignores the text changes made here.
    jobNode = nullptr;
    jobTxt->clear();
    tree->clear();
    tree->setCurrentItem(nullptr);
    tree->setFocus();
    int count = 0;
    // Without a SasJob, or after a failed request, the tree stays empty and the total reads 0.
    if (job && job->reqJobList()) {
        for (const QString &name : job->getJobList()) {
            auto *item = new VXtreeWidgetItem(tree);
            item->setLeafLevel(true);
            item->setText(0, name);
            ++count;
        }
    }
    // The summary takes the place of a job's text and cannot be saved, as no job is current.
    jobTxt->setHtml(
        QStringLiteral("<p align=\"left\"><font size=\"+1\">&nbsp;&nbsp;Total: <b>%1</b> Jobs</font></p>").arg(count));
    runBtn->setEnabled(false);
    delBtn->setEnabled(false);
    saveBtn->setEnabled(false);
    return count > 0;
}

// Loads one job into the text field. On failure the text stays empty, the buttons stay off and
// false is returned.
bool SasForm::getJob(const QString &name)
{
    jobTxt->clear();
    runBtn->setEnabled(false);
    delBtn->setEnabled(false);
    saveBtn->setEnabled(false);
    if (!job || !job->reqGetJob(name))
        return false;
    jobTxt->setPlainText(job->getJobText());
    runBtn->setEnabled(true);
    delBtn->setEnabled(true);
    // Filling the text can run slotJobChanged(), which turns Save on, so it is turned off again
    // last.
    saveBtn->setEnabled(false);
    return true;
}

void SasForm::slotJobChanged()
{
    if (!jobNode)
        return;
    jobChanged = true;
    saveBtn->setEnabled(true);
}

bool SasForm::isJobChanged() const
{
    if (!jobNode || !jobChanged || !job)
        return false;
    // Since loading raises the mark too, the text decides: edits typed and taken back count as no
    // change, and so does an emptied field.
    const QString text = jobTxt->toPlainText();
    return !text.isEmpty() && text != job->getJobText();
}

// Asks whether the edits of the current job are saved; false when the
// caller must stay on the current job.
bool SasForm::askSaveChanges()
{
    AskForm ask(this);
    ask.setWindowTitle(windowTitle());
    ask.setMesg(windowTitle(), tr("Current job has been modified."), tr("Save changes to this job?"), true);
    ask.setDefaultButton(1);
    ask.setButtonLabel(tr("Yes"), tr("No"));
    ask.setMinimumSize(ask.sizeHint());
    // 1 is Yes. A job saved under a new name is not selected, because the caller is about to move
    // on. No lets the edits go and returns true.
    if (ask.exec() == 1)
        return isSaved(false);
    return true;
}

// Makes an entry the current job and loads its text. The entry must not be null and must be a
// VXtreeWidgetItem, as the casts rely on it.
void SasForm::selectItem(QTreeWidgetItem *item)
{
    if (auto *old = static_cast<VXtreeWidgetItem *>(jobNode))
        old->setFocusItem(false);
    tree->setItemSelected(item, true);
    tree->setCurrentItem(item);
    jobNode = item;
    static_cast<VXtreeWidgetItem *>(item)->setFocusItem(true);
    getJob(item->text(0));
}

void SasForm::slotAboutToChange(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // A cancelled or failed save leaves the current job and its edits in place.
    if (isJobChanged() && !askSaveChanges())
        return;
    selectItem(item);
}

void SasForm::showMessage(const QString &text, int extraWidth, int extraHeight)
{
    MesgForm box(this);
    box.setWindowTitle(windowTitle());
    box.setMesg(text, false);
    box.setMinimumSize(box.sizeHint() + QSize(extraWidth, extraHeight));
    box.exec();
}

// Stores the edits, asking first how. True means the caller may go on, also when there was nothing
// to store; false means the question was cancelled or the store failed. With select set, a job
// saved under a new name becomes the current one.
bool SasForm::isSaved(bool select)
{
    if (!jobNode || !jobChanged || !job)
        return true;
    QString name = jobNode->text(0);
    const QString text = jobTxt->toPlainText();
    if (text.isEmpty() || text == job->getJobText())
        return true;
    SasSave save(job, this);
    if (save.exec() != QDialog::Accepted)
        return false;
    const bool newName = !save.isReplace();
    if (newName)
        name = save.getJobName();
    QString notes;
    QString message;
    bool result = false;
    // The notes are shown as warnings after a success and as the reason after a failure.
    if (job->reqPutJob(name, text, notes)) {
        // Shows the text as the SasJob now holds it, since that is what later edits are compared
        // with. The refill can raise jobChanged again, which is why the mark is cleared only at
        // the end.
        jobTxt->setPlainText(job->getJobText());
        if (!notes.isEmpty())
            message = tr("Job has been saved successfully with warning:<br><br>%1").arg(notes);
        if (newName) {
            // Saving as new leaves the old entry in the tree beside the new one.
            auto *item = new VXtreeWidgetItem(tree);
            item->setLeafLevel(true);
            item->setText(0, name);
            if (select)
                selectItem(item);
        }
        result = true;
    } else {
        message = tr("Unable to save job:<br><br>%1").arg(notes);
    }
    if (!message.isEmpty())
        showMessage(message, 20, 10);
    // A failed store keeps the change mark and Save, so no edit is dropped
    // unasked.
    if (result) {
        jobChanged = false;
        saveBtn->setEnabled(false);
    }
    return result;
}

void SasForm::slotSave()
{
    isSaved(true);
}

void SasForm::slotAdd()
{
    if (isJobChanged() && !askSaveChanges())
        return;
    jobChanged = false;
    if (creation->exec() == QDialog::Accepted) {
        const QString name = creation->getJobName();
        QTreeWidgetItem *found = nullptr;
        // The name may already be in the tree; its entry is then reused instead of being listed
        // twice.
        for (int i = 0; i < tree->topLevelItemCount() && !found; ++i) {
            if (tree->topLevelItem(i)->text(0) == name)
                found = tree->topLevelItem(i);
        }
        if (!found) {
            auto *item = new VXtreeWidgetItem(tree);
            item->setLeafLevel(true);
            item->setText(0, name);
            found = item;
        }
        // Fetches the text of the added job, replacing whatever was shown.
        selectItem(found);
        if (job)
            job->showAddDetail();
    }
    // Loading the text raised the mark through slotJobChanged(), though nothing has been edited
    // yet.
    jobChanged = false;
}

void SasForm::slotDelete()
{
    if (!jobNode || !job)
        return;
    const QString name = jobNode->text(0);
    AskForm ask(this);
    ask.setWindowTitle(windowTitle());
    ask.setMesg(windowTitle(),
        tr("Your are about to delete job <b>%1.</b><br>This operation can not be undone.").arg(name.toHtmlEscaped()),
        tr("Are you sure you want to delete this job?"), false);
    ask.setButtonLabel(tr("Yes, Delete it"), tr("No, Do not delete"));
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 2));
    if (ask.exec() != 1)
        return;
    activateWindow();
    if (!job->reqDelJob(name))
        return;
    // Deleting the item also takes it out of the tree. jobNode is nulled before the text is
    // cleared, so no dead pointer is kept and slotJobChanged() does not take the clearing for an
    // edit.
    delete jobNode;
    jobNode = nullptr;
    jobTxt->clear();
    jobChanged = false;
    tree->setCurrentItem(nullptr);
    tree->setFocus();
    delBtn->setEnabled(false);
    runBtn->setEnabled(false);
    saveBtn->setEnabled(false);
}

void SasForm::slotRun()
{
    // Only the name goes into the run request, so unsaved edits would not be part of the run.
    if (isJobChanged()) {
        showMessage(tr("Job has been modified. Changes must<br>be saved before running this job."), 0, 0);
        return;
    }
    if (jobNode && job)
        job->reqRunJob(jobNode->text(0));
}

void SasForm::slotCancel()
{
    reject();
}

void SasForm::slotCustomContextMenuRequested()
{
    if (editMenu)
        editMenu->menu()->exec(QCursor::pos());
}

bool SasForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tree && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Each move fetches a job from the server: one job per key press.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->isAutoRepeat())
            return true;
    }
    if (watched == jobTxt && event->type() == QEvent::FocusIn && editMenu)
        editMenu->attachWidget(jobTxt);
    return QDialog::eventFilter(watched, event);
}

// ---- the save question -----------------------------------------------------------

SasSave::SasSave(SasJob *j, QWidget *parent)
    : QDialog(parent)
    , sasJob(j)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    mesgLbl->clear();
    // Set before the signals are connected, so slotEnableOk() does not run during the setup.
    rplCk->setChecked(true);
    okBtn->setEnabled(true);
    jobVal->setEnabled(false);
    jobVal->clear();
    connect(okBtn, &QPushButton::clicked, this, &SasSave::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &SasSave::slotCancel);
    connect(jobVal, &QLineEdit::textChanged, this, &SasSave::slotEnableOk);
    connect(rplCk, &QRadioButton::toggled, this, &SasSave::slotEnableOk);
    connect(crtCk, &QRadioButton::toggled, this, &SasSave::slotEnableOk);
}

bool SasSave::isReplace() const
{
    return rplCk->isChecked();
}

QString SasSave::getJobName() const
{
    return jobVal->text().trimmed();
}

// Presets one answer for the next exec(). A non-empty name picks saving as a new job, an empty one
// leaves replacing checked.
void SasSave::setNextAnswer(int answer, const QString &newName)
{
    sasSaveName = newName;
    ModalSeam::setNextAnswer(QStringLiteral("SasSave"), answer);
}

int SasSave::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("SasSave"), &answer)) {
        if (answer == QDialog::Accepted) {
            // slotOk() may refuse the name without closing, and then this Rejected remains as the
            // result.
            setResult(QDialog::Rejected);
            if (!sasSaveName.isEmpty()) {
                crtCk->setChecked(true);
                jobVal->setText(sasSaveName);
            }
            slotOk();
            answer = result();
        }
        // Read after slotOk(), so a refusal shown in the label is recorded.
        ModalSeam::noteShown(QStringLiteral("SasSave"), windowTitle(), mesgLbl->text());
        sasSaveName.clear();
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

// Runs on each toggle and each edit of the name, so OK turned off by a refusal comes back once
// another name is typed.
void SasSave::slotEnableOk()
{
    if (rplCk->isChecked()) {
        okBtn->setEnabled(true);
        jobVal->setEnabled(false);
        // Clearing a filled field runs this slot once more; the second pass finds it empty and no
        // further signal follows.
        jobVal->clear();
    } else if (crtCk->isChecked()) {
        jobVal->setEnabled(true);
        jobVal->setFocus();
    }
    if (!rplCk->isChecked())
        okBtn->setEnabled(!getJobName().isEmpty());
}

// Replacing needs no check of the name. A new one must not be in the job list and may hold
// letters, digits and underscores: ae_2 passes, ae-2 is refused at the hyphen. A refusal keeps the
// dialog open.
void SasSave::slotOk()
{
    if (rplCk->isChecked()) {
        accept();
        return;
    }
    const QString name = getJobName();
    QString refusal;
    if (sasJob && sasJob->getJobList().contains(name))
        refusal = tr("The specified job already exists - try anothor one!");
    else {
        for (const QChar c : name) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('_')) {
                refusal = tr("Invalid job specified!");
                break;
            }
        }
    }
    if (!refusal.isEmpty()) {
        mesgLbl->setText(refusal);
        okBtn->setEnabled(false);
        jobVal->setFocus();
        return;
    }
    accept();
}

void SasSave::slotCancel()
{
    reject();
}
