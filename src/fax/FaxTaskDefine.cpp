#include "fax/FaxTaskDefine.h"

#include "fax/FaxLevelItems.h"
#include "fax/core/FaxTaskList.h"
#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "model/WireText.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskApply.h"
#include "tasks/TaskCriteria.h"
#include "tasks/gui/TaskSelect.h"
#include "util/Beep.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString newTaskText()
{
    return FaxTaskDefine::tr("New Task");
}

QToolButton *lookupButton(QWidget *parent, const char *name, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(tip);
    return b;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &tip)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(tip);
    return e;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QFrame *frame(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

QFrame *hline(QWidget *parent, const char *name)
{
    QFrame *f = frame(parent, name);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

bool validRange(const QString &text)
{
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    return list.updateList(text, pos);
}

void showMessage(QWidget *parent, const QString &title, const QString &text)
{
    MesgForm m(parent);
    m.setWindowTitle(title);
    m.setIcon(QMessageBox::Critical);
    m.setMesg(text, true);
    m.setMinimumSize(m.sizeHint() + QSize(20, 20));
    m.exec();
}

} // namespace

FaxTaskDefine::FaxTaskDefine(QWidget *parent, bool import)
    : TaskListDialog(parent, import)
{
    buildForm();
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella - Define Fax Tasks"));
    msg_parent = is_import && parent ? parent : this;
    task_select = new TaskSelect(msg_parent, true);
    if (is_import) {
        for (QWidget *w : { static_cast<QWidget *>(taskBtn), static_cast<QWidget *>(okBtn),
                 static_cast<QWidget *>(doneBtn), static_cast<QWidget *>(clearBtn), static_cast<QWidget *>(cancelBtn),
                 static_cast<QWidget *>(msgLbl), static_cast<QWidget *>(btmLine) })
            w->hide();
        layout()->setContentsMargins(0, 0, 0, 0);
    }
    amountVal->setMaximum(999);

    const QList<QWidget *> filtered { taskVal, taskDesc, taskInst, userRole, userLogin, ownerRole, ownerLogin, plateVal,
        visitVal, amountVal };
    for (QWidget *w : filtered) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        w->installEventFilter(this);
    }
    setListControls(taskVal, okBtn, doneBtn, new VXeditMenu(this, true, false));
    editMenu->attachWidget(taskVal);
    for (QWidget *w : filtered)
        if (w != amountVal)
            connect(w, &QWidget::customContextMenuRequested, this, &FaxTaskDefine::slotCustomContextMenuRequested);

    connect(okBtn, &QPushButton::clicked, this, &FaxTaskDefine::slotOkBtn);
    connect(doneBtn, &QPushButton::clicked, this, &FaxTaskDefine::slotDoneBtn);
    connect(clearBtn, &QPushButton::clicked, this, &FaxTaskDefine::slotClearBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &FaxTaskDefine::slotCancelBtn);
    connect(plateBtn, &QToolButton::clicked, this, &FaxTaskDefine::slotPlateLookup);
    connect(visitBtn, &QToolButton::clicked, this, &FaxTaskDefine::slotVisitLookup);
    connect(urBtn, &QToolButton::clicked, this, &FaxTaskDefine::slotUserRoleLookup);
    connect(orBtn, &QToolButton::clicked, this, &FaxTaskDefine::slotOwnerRoleLookup);
    connect(taskBtn, &QToolButton::clicked, this, &FaxTaskDefine::slotSelectTask);
    connect(task_select, &TaskSelect::TaskSelected, this, &FaxTaskDefine::slotTaskSelected);
    connect(task_select, &TaskSelect::TaskDeleted, this, &FaxTaskDefine::slotTaskDeleted);
    connect(taskVal, &QLineEdit::textChanged, this, &FaxTaskDefine::slotTaskNameChanged);
    for (QLineEdit *e : { taskDesc, userRole, userLogin, ownerRole, ownerLogin, plateVal, visitVal })
        connect(e, &QLineEdit::textChanged, this, &FaxTaskDefine::slotEnableSave);
    connect(taskInst, &QTextEdit::textChanged, this, &FaxTaskDefine::slotEnableSave);
    connect(amountVal, &QSpinBox::valueChanged, this, &FaxTaskDefine::slotEnableSave);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *> { newCk, rptCk, ecCk })
        connect(b, &QAbstractButton::toggled, this, &FaxTaskDefine::slotEnableSave);
    connect(levelBox, &QComboBox::currentIndexChanged, this, &FaxTaskDefine::slotEnableSave);
    for (QRadioButton *b : { faxCk, recCk, pltCk })
        connect(b, &QRadioButton::toggled, this, &FaxTaskDefine::slotUpdateLabel);
    slotClearBtn();
}

void FaxTaskDefine::buildForm()
{
    setObjectName(QStringLiteral("FaxTaskDefine"));
    resize(530, 623);
    setMinimumSize(500, 600);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(4);
    int row = 0;

    QLabel *taskLbl = label(this, "taskLbl", tr("Task"));
    grid->addWidget(taskLbl, row, 0);
    taskVal = lineEdit(this, "taskVal", tr("Select a task"));
    grid->addWidget(taskVal, row, 1);
    taskBtn = lookupButton(this, "taskBtn", tr("Select a task"));
    grid->addWidget(taskBtn, row++, 2);
    grid->addWidget(label(this, "descLbl", tr("Description")), row, 0);
    taskDesc = lineEdit(this, "taskDesc", tr("Task description"));
    taskDesc->setMaxLength(64);
    grid->addWidget(taskDesc, row++, 1);
    grid->addWidget(label(this, "taskLbl_3", tr("Instructions")), row, 0, Qt::AlignTop);
    taskInst = new QTextEdit(this);
    taskInst->setObjectName(QStringLiteral("taskInst"));
    taskInst->setToolTip(tr("Task instructions"));
    taskInst->setMinimumHeight(156);
    taskInst->setMaximumHeight(160);
    taskInst->setTabChangesFocus(true);
    taskInst->setAcceptRichText(false);
    grid->addWidget(taskInst, row++, 1);
    grid->addWidget(label(this, "taskLbl_4", tr("User Roles")), row, 0);
    userRole = lineEdit(this, "userRole", tr("Format: role1, role2, ..."));
    grid->addWidget(userRole, row, 1);
    urBtn = lookupButton(this, "urBtn", tr("Roles lookup"));
    grid->addWidget(urBtn, row++, 2);
    grid->addWidget(label(this, "taskLbl_5", tr("Logins")), row, 0);
    userLogin = lineEdit(this, "userLogin", tr("Format: login1, login2, ..."));
    grid->addWidget(userLogin, row++, 1);
    grid->addWidget(label(this, "taskLbl_6", tr("Owner Roles")), row, 0);
    ownerRole = lineEdit(this, "ownerRole", tr("Format: role1, role2, ..."));
    grid->addWidget(ownerRole, row, 1);
    orBtn = lookupButton(this, "orBtn", tr("Roles lookup"));
    grid->addWidget(orBtn, row++, 2);
    grid->addWidget(label(this, "taskLbl_7", tr("Logins")), row, 0);
    ownerLogin = lineEdit(this, "ownerLogin", tr("Format: login1, login2, ..."));
    grid->addWidget(ownerLogin, row++, 1);
    grid->addWidget(label(this, "taskLbl_8", tr("Created")), row, 0);
    taskCrt = label(this, "taskCrt", QString());
    taskCrt->setFrameShape(QFrame::Box);
    taskCrt->setFrameShadow(QFrame::Sunken);
    grid->addWidget(taskCrt, row++, 1);
    grid->addWidget(label(this, "taskLbl_9", tr("Modified")), row, 0);
    taskMdf = label(this, "taskMdf", QString());
    taskMdf->setFrameShape(QFrame::Box);
    taskMdf->setFrameShadow(QFrame::Sunken);
    grid->addWidget(taskMdf, row++, 1);
    grid->addWidget(hline(this, "line"), row++, 0, 1, 3);

    QLabel *lvlLbl = label(this, "lvlLbl", tr("Sign off Level:"));
    grid->addWidget(lvlLbl, row, 0);
    auto *levelRow = new QHBoxLayout;
    levelBox = new QComboBox(this);
    levelBox->setObjectName(QStringLiteral("levelBox"));
    levelBox->setMaxCount(8);
    levelRow->addWidget(levelBox, 1);
    ecCk = new QCheckBox(tr("Enable Edit Checks"), this);
    ecCk->setObjectName(QStringLiteral("ecCk"));
    ecCk->setChecked(true);
    levelRow->addSpacing(12);
    levelRow->addWidget(ecCk);
    grid->addLayout(levelRow, row++, 1);

    QLabel *plateLbl = label(this, "plateLbl", tr("Select:"));
    grid->addWidget(plateLbl, row, 0);
    selFm = frame(this, "selFm");
    auto *sel = new QHBoxLayout(selFm);
    sel->setContentsMargins(0, 0, 0, 0);
    faxCk = new QRadioButton(tr("Faxes"), selFm);
    faxCk->setObjectName(QStringLiteral("faxCk"));
    recCk = new QRadioButton(tr("Pages "), selFm);
    recCk->setObjectName(QStringLiteral("recCk"));
    pltCk = new QRadioButton(tr("Plates/Visits"), selFm);
    pltCk->setObjectName(QStringLiteral("pltCk"));
    faxCk->setChecked(true);
    sel->addWidget(faxCk);
    sel->addWidget(recCk);
    sel->addWidget(pltCk);
    sel->addStretch();
    grid->addWidget(selFm, row++, 1);
    grid->addWidget(label(this, "keyLbl", QString()), row, 0);
    keyFm = frame(this, "keyFm");
    auto *keys = new QGridLayout(keyFm);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(4);
    keys->addWidget(label(keyFm, "pLbl", tr("Plates:")), 0, 0);
    plateVal = lineEdit(keyFm, "plateVal", tr("Format: #, #~#"));
    keys->addWidget(plateVal, 0, 1);
    plateBtn = lookupButton(keyFm, "plateBtn", tr("Plates lookup"));
    keys->addWidget(plateBtn, 0, 2);
    keys->addWidget(label(keyFm, "vLbl", tr("Visits:")), 1, 0);
    visitVal = lineEdit(keyFm, "visitVal", tr("Format: #, #~#"));
    keys->addWidget(visitVal, 1, 1);
    visitBtn = lookupButton(keyFm, "visitBtn", tr("Visits lookup"));
    keys->addWidget(visitBtn, 1, 2);
    grid->addWidget(keyFm, row++, 1);
    grid->addWidget(label(this, "ageLbl", tr("By Age:")), row, 0);
    byFm = frame(this, "byFm");
    auto *by = new QHBoxLayout(byFm);
    by->setContentsMargins(0, 0, 0, 0);
    oldCk = new QRadioButton(tr("Oldest"), byFm);
    oldCk->setObjectName(QStringLiteral("oldCk"));
    newCk = new QRadioButton(tr("Newest"), byFm);
    newCk->setObjectName(QStringLiteral("newCk"));
    oldCk->setChecked(true);
    by->addWidget(oldCk);
    by->addWidget(newCk);
    by->addStretch();
    grid->addWidget(byFm, row++, 1);
    grid->addWidget(label(this, "qtyLbl", tr("Quantity:")), row, 0);
    qtyFm = frame(this, "qtyFm");
    auto *qty = new QHBoxLayout(qtyFm);
    qty->setContentsMargins(0, 0, 0, 0);
    amountVal = new QSpinBox(qtyFm);
    amountVal->setObjectName(QStringLiteral("amountVal"));
    amountVal->setRange(1, 999);
    amountVal->setValue(1);
    amountVal->setButtonSymbols(QAbstractSpinBox::PlusMinus);
    amountLbl = label(qtyFm, "amountLbl", tr("Faxes"));
    qty->addWidget(amountVal);
    qty->addWidget(amountLbl);
    qty->addStretch();
    grid->addWidget(qtyFm, row++, 1);
    grid->addWidget(label(this, "rptLbl", QString()), row, 0);
    rptFm = frame(this, "rptFm");
    auto *rpt = new QHBoxLayout(rptFm);
    rpt->setContentsMargins(0, 0, 0, 0);
    rptCk = new QCheckBox(tr("Repeat"), rptFm);
    rptCk->setObjectName(QStringLiteral("rptCk"));
    rptCk->setChecked(true);
    rpt->addWidget(rptCk);
    rpt->addStretch();
    grid->addWidget(rptFm, row++, 1);
    grid->setRowStretch(row++, 1);
    grid->addWidget(hline(this, "line_2"), row++, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    okBtn = new QPushButton(tr("&Save"), this);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okBtn->setToolTip(tr("Save current task and leave this window open"));
    doneBtn = new QPushButton(tr("&Done"), this);
    doneBtn->setObjectName(QStringLiteral("doneBtn"));
    doneBtn->setToolTip(tr("Save changes to current task and close this window"));
    msgLbl = label(this, "msgLbl", QString());
    clearBtn = new QPushButton(tr("C&lear"), this);
    clearBtn->setObjectName(QStringLiteral("clearBtn"));
    clearBtn->setToolTip(tr("Clear specifications"));
    cancelBtn = new QPushButton(tr("&Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    for (QPushButton *b : { okBtn, doneBtn, clearBtn, cancelBtn })
        b->setAutoDefault(false);
    buttons->addWidget(okBtn);
    buttons->addWidget(doneBtn);
    buttons->addWidget(msgLbl, 1);
    buttons->addWidget(clearBtn);
    buttons->addWidget(cancelBtn);
    btmLine = hline(this, "btmLine");
    grid->addWidget(btmLine, row++, 0, 1, 3);
    grid->addLayout(buttons, row++, 0, 1, 3);

    const int first = lvlLbl->sizeHint().width();
    taskLbl->setMinimumWidth(first);
    plateLbl->setMinimumWidth(first);
    faxCk->setMinimumWidth(oldCk->sizeHint().width());
    amountVal->setMinimumWidth(oldCk->sizeHint().width() + 18);
}

void FaxTaskDefine::setStudy(Study *s)
{
    study = s;
    fax_tasks_locked = false;
    task_changed = false;
    levelBox->clear();
    slotTaskNameChanged();
    ecCk->setChecked(true);
    ecCk->setEnabled(false);
    if (study) {
        levelBox->addItems(faxSignOffItems(study));
        const EdcUserPerm *perm = study->getUserPerm();
        if (perm && perm->hasDisableEcPerm())
            ecCk->setEnabled(true);
    }
    task_select->setStudy(study, TaskSelect::DEFINE_MODE);
    slotClearBtn();
    levelBox->setEnabled(levelBox->count() > 0);
    ecCk->setChecked(!study || study->viewModeEc);
}

void FaxTaskDefine::setEdcTask(EdcTask *task)
{
    taskSet = task;
    if (task)
        study_tasks = task->getFaxTaskData();
    task_select->setEdcTask(task);
}

void FaxTaskDefine::setImportList(FaxTaskList *list)
{
    imported_tasks = list;
}

FaxTaskList *FaxTaskDefine::currentList() const
{
    return is_import ? imported_tasks : study_tasks;
}

int FaxTaskDefine::signOffLevel() const
{
    return levelBox->count() > 0 ? faxLevelOfItem(levelBox->currentText()) : 0;
}

QString FaxTaskDefine::getPlates() const
{
    return plateVal->text().simplified();
}

QString FaxTaskDefine::getVisits() const
{
    return visitVal->text().simplified();
}

int FaxTaskDefine::selectUnit() const
{
    return pltCk->isChecked() ? 2 : recCk->isChecked() ? 1 : 0;
}

// ---- showing a task --------------------------------------------------------------

void FaxTaskDefine::slotSelectTask()
{
    task_select->setFaxTaskList(study_tasks, fax_tasks_locked);
    task_select->move(taskVal->mapToGlobal(QPoint(taskVal->width(), 0)));
    task_select->exec();
}

void FaxTaskDefine::slotTaskSelected(const QString &entry)
{
    if (entry == newTaskText()) {
        clearTask();
        taskVal->setFocus();
        taskVal->setText(entry + QLatin1String(" 1"));
        taskVal->selectAll();
        const QString login = study ? study->getUserName() : QString();
        userLogin->setText(login);
        ownerLogin->setText(login);
        td_ptr = nullptr;
        chk_task = true;
        task_changed = true;
        okBtn->setEnabled(true);
    } else {
        populateTask(entry);
        taskVal->setFocus();
    }
    setTaskNameReadOnly(false);
}

void FaxTaskDefine::populateTask(const QString &entry)
{
    FaxTaskList *list = currentList();
    // A picker entry reads "name - description"; the name is looked up whole.
    const QString name = faxTaskNameOfRow(list, entry).trimmed();
    if (is_import)
        fax_tasks_locked = true;
    populateTask(list ? list->getTaskData(name) : nullptr);
}

void FaxTaskDefine::populateTask(FaxTaskData *task)
{
    td_ptr = task;
    chk_task = false;
    if (task) {
        if (is_import)
            setTaskNameReadOnly(false);
        taskVal->setText(task->field(FaxTaskData::Name));
        taskDesc->setText(task->field(FaxTaskData::Description));
        taskInst->setPlainText(WireText::unescape(task->field(FaxTaskData::Instructions)));
        userRole->setText(task->field(FaxTaskData::UserRoles));
        userLogin->setText(task->field(FaxTaskData::UserLogins));
        ownerRole->setText(task->field(FaxTaskData::OwnerRoles));
        ownerLogin->setText(task->field(FaxTaskData::OwnerLogins));
        showStamps(task);
        if (levelBox->count() > 0) {
            levelBox->setCurrentIndex(0);
            for (int i = 0; i < levelBox->count(); ++i)
                if (faxLevelOfItem(levelBox->itemText(i)) == task->number(FaxTaskData::SignOff)) {
                    levelBox->setCurrentIndex(i);
                    break;
                }
        }
        ecCk->setChecked(task->number(FaxTaskData::EditChecks) > 0);
        rptCk->setChecked(task->number(FaxTaskData::Repeat) > 0);
        const int quantity = task->number(FaxTaskData::Quantity);
        amountVal->setValue(quantity <= 0 ? 1 : quantity >= 1000 ? 999 : quantity);
        (task->number(FaxTaskData::NewestFirst) > 0 ? newCk : oldCk)->setChecked(true);
        const int unit = task->number(FaxTaskData::SelectUnit);
        (unit == 1 ? recCk : unit == 2 ? pltCk : faxCk)->setChecked(true);
        plateVal->setText(task->field(FaxTaskData::Plates));
        visitVal->setText(task->field(FaxTaskData::Visits));
        edit_task = task->field(FaxTaskData::Name);
    }
    chk_task = true;
    slotUpdateLabel();
}

void FaxTaskDefine::setTaskNameReadOnly(bool readOnly)
{
    taskVal->setReadOnly(readOnly);
    QPalette pal = taskVal->palette();
    pal.setBrush(QPalette::Base, readOnly ? palette().window() : QApplication::palette(taskVal).base());
    taskVal->setPalette(pal);
    taskVal->setToolTip(readOnly ? tr("Select a task") : tr("Enter task name"));
}

// ---- field rules -----------------------------------------------------------------

void FaxTaskDefine::slotTaskNameChanged()
{
    if (taskVal->text().simplified().contains(QLatin1Char('-'))) {
        taskVal->undo();
        systemBeep();
    }
    slotEnableSave();
    const bool named = !taskVal->text().simplified().isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *> {
             taskDesc, userRole, userLogin, ownerRole, ownerLogin, urBtn, orBtn, selFm, byFm, qtyFm, rptFm })
        w->setEnabled(named);
    taskInst->setReadOnly(!named);
    keyFm->setEnabled(named && pltCk->isChecked());
}

void FaxTaskDefine::slotUpdateLabel()
{
    if (pltCk->isChecked()) {
        amountLbl->setText(tr("pages"));
        keyFm->setEnabled(true);
        if (!is_import)
            plateVal->setFocus();
    } else {
        amountLbl->setText(recCk->isChecked() ? tr("pages") : tr("faxes"));
        keyFm->setEnabled(false);
    }
    slotEnableSave();
}

bool FaxTaskDefine::isTaskChanged() const
{
    const QString name = taskVal->text().simplified();
    if (!fax_tasks_locked || name.isEmpty() || name == newTaskText())
        return false;
    if (!td_ptr)
        return true;
    const FaxTaskData &t = *td_ptr;
    return t.field(FaxTaskData::Name) != name || t.field(FaxTaskData::Description) != taskDesc->text().simplified()
        || t.field(FaxTaskData::Instructions) != TaskCriteria::storedInstructions(taskInst->toPlainText())
        || t.field(FaxTaskData::UserRoles) != userRole->text().simplified()
        || t.field(FaxTaskData::UserLogins) != userLogin->text().simplified()
        || t.field(FaxTaskData::OwnerRoles) != ownerRole->text().simplified()
        || t.field(FaxTaskData::OwnerLogins) != ownerLogin->text().simplified()
        || t.number(FaxTaskData::SignOff) != signOffLevel()
        || (t.number(FaxTaskData::EditChecks) > 0) != ecCk->isChecked()
        || (t.number(FaxTaskData::Repeat) > 0) != rptCk->isChecked()
        || t.number(FaxTaskData::Quantity) != amountVal->value()
        || (t.number(FaxTaskData::NewestFirst) > 0) != newCk->isChecked()
        || t.number(FaxTaskData::SelectUnit) != selectUnit() || t.field(FaxTaskData::Plates) != getPlates()
        || t.field(FaxTaskData::Visits) != getVisits();
}

// ---- storing ---------------------------------------------------------------------

bool FaxTaskDefine::saveTaskData()
{
    const QString plates = getPlates();
    const QString visits = getVisits();
    const QString name = taskVal->text().simplified();
    FaxTaskList *list = currentList();
    FaxTaskData *task = list ? list->getTaskData(name) : nullptr;
    verify_message.clear();

    const bool taken = (task && name != edit_task) || (is_import && study_tasks && study_tasks->getTaskData(name));
    if (taken) {
        showMessage(msg_parent, is_import ? QStringLiteral("Ostrella - Import Fax Tasks") : windowTitle(),
            tr("A task with name <b>%1</b> already exsits.").arg(name.toHtmlEscaped()) + QLatin1String("<br><br>")
                + tr("Enter a different name and try again."));
        taskVal->setFocus();
        taskVal->selectAll();
        return false;
    }
    if (is_import && name != edit_task) {
        emit NameChanged(name);
        edit_task = name;
        task = list ? list->getTaskData(name) : nullptr;
    }
    if (!plates.isEmpty() && !validRange(plates)) {
        verify_message = tr("Invalid plate list specified.");
        if (keyFm->isEnabled())
            plateVal->setFocus();
    }
    if (!visits.isEmpty() && !validRange(visits)) {
        if (!verify_message.isEmpty())
            verify_message += QLatin1String("<br>");
        verify_message += tr("Invalid visit list specified.");
        if (keyFm->isEnabled())
            visitVal->setFocus();
    }
    if (pltCk->isChecked() && plates.isEmpty() && visits.isEmpty()) {
        if (!verify_message.isEmpty())
            verify_message += QLatin1String("<br><br>");
        verify_message += tr("Please specifiy plate and/or visit list.");
        plateVal->setFocus();
    }
    if (!is_import && !verify_message.isEmpty()) {
        showMessage(this, windowTitle(), verify_message);
        return false;
    }
    if (!list)
        return false;

    const bool isNew = !task;
    if (isNew)
        task = new FaxTaskData;
    task->fields[FaxTaskData::Name] = name;
    task->fields[FaxTaskData::Description] = taskDesc->text().simplified();
    task->fields[FaxTaskData::Instructions] = TaskCriteria::storedInstructions(taskInst->toPlainText());
    task->fields[FaxTaskData::UserRoles] = userRole->text().simplified();
    task->fields[FaxTaskData::UserLogins] = userLogin->text().simplified();
    task->fields[FaxTaskData::OwnerRoles] = ownerRole->text().simplified();
    task->fields[FaxTaskData::OwnerLogins] = ownerLogin->text().simplified();
    task->fields[FaxTaskData::EditChecks] = ecCk->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    task->fields[FaxTaskData::Repeat] = rptCk->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    task->fields[FaxTaskData::NewestFirst] = newCk->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    task->fields[FaxTaskData::Plates] = plates;
    task->fields[FaxTaskData::Visits] = visits;
    task->setSignOff(signOffLevel());
    task->setSelectBy(selectUnit());
    task->setQuantity(amountVal->value());
    const QString stamp = study ? study->getQueryTimestamp() : QString();
    if (!isNew && !is_import) {
        task->fields[FaxTaskData::Modified] = stamp;
        if (task->fields.at(FaxTaskData::Created).isEmpty())
            task->fields[FaxTaskData::Created] = stamp;
    } else {
        task->fields[FaxTaskData::Created] = stamp;
        task->fields[FaxTaskData::Modified] = stamp;
    }
    if (isNew && !list->addTaskData(task)) {
        delete task;
        return false;
    }
    populateTask(task);
    return !is_import || verify_message.isEmpty();
}

// ---- lookups ---------------------------------------------------------------------

void FaxTaskDefine::slotPlateLookup()
{
    if (!study)
        return;
    runFaxLookup(msg_parent, plateVal, faxPlateLookupRows(study), tr(" - Pages..."), this,
        &FaxTaskDefine::slotPlateValueSelected);
}

void FaxTaskDefine::slotVisitLookup()
{
    if (!study)
        return;
    runFaxLookup(msg_parent, visitVal, study->visitMap.getRangeLabels(), tr(" - Visits..."), this,
        &FaxTaskDefine::slotVisitValueSelected);
}

void FaxTaskDefine::roleLookup(QLineEdit *field, bool owner)
{
    if (!study || !taskSet)
        return;
    QStringList roles = taskSet->getStudyRoles();
    roles.sort();
    LookForm look(msg_parent, true);
    look.addValueList(roles, true);
    look.resize(320, 320);
    look.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Roles..."));
    look.move(field->mapToGlobal(QPoint(field->width(), 0)));
    connect(&look, &LookForm::ValueSelected, this,
        owner ? &FaxTaskDefine::slotOwnerRoleSelected : &FaxTaskDefine::slotUserRoleSelected);
    look.exec();
}

void FaxTaskDefine::slotUserRoleLookup()
{
    roleLookup(userRole, false);
}

void FaxTaskDefine::slotOwnerRoleLookup()
{
    roleLookup(ownerRole, true);
}

void FaxTaskDefine::slotPlateValueSelected(const QString &value)
{
    if (!value.isEmpty())
        plateVal->setText(value);
}

void FaxTaskDefine::slotVisitValueSelected(const QString &value)
{
    if (!value.isEmpty())
        visitVal->setText(value);
}

void FaxTaskDefine::slotUserRoleSelected(const QString &value)
{
    mergeRoles(userRole, value);
}

void FaxTaskDefine::slotOwnerRoleSelected(const QString &value)
{
    mergeRoles(ownerRole, value);
}

void FaxTaskDefine::slotCustomContextMenuRequested()
{
    editMenu->menu()->exec(QCursor::pos());
}

// ---- clearing --------------------------------------------------------------------

void FaxTaskDefine::clearTask()
{
    td_ptr = nullptr;
    edit_task.clear();
    clearTaskBoxes({ taskDesc, userRole, userLogin, ownerRole, ownerLogin }, taskInst, taskCrt, taskMdf, okBtn);
}

void FaxTaskDefine::slotClearBtn()
{
    chk_task = false;
    ecCk->setChecked(!study || study->viewModeEc);
    if (levelBox->count() > 0)
        levelBox->setCurrentIndex(0);
    faxCk->setChecked(true);
    oldCk->setChecked(true);
    rptCk->setChecked(true);
    plateVal->clear();
    visitVal->clear();
    amountVal->setValue(1);
    clearTask();
    taskVal->clear();
    setTaskNameReadOnly(true);
}

// ---- define mode: lock, save, done, cancel -----------------------------------------

int FaxTaskDefine::exec()
{
    if (!openTaskList(true))
        return 0;
    taskDesc->setFocus();
    slotUpdateLabel();
    return QDialog::exec();
}

bool FaxTaskDefine::lockTasks()
{
    return taskSet->requestLockFaxTasks();
}

void FaxTaskDefine::unlockTasks()
{
    taskSet->requestUnlockFaxTasks();
}

bool FaxTaskDefine::loadTasks()
{
    return taskSet->requestFaxTaskData();
}

bool FaxTaskDefine::sendTasks()
{
    return taskSet->requestSaveFaxTasks();
}

void FaxTaskDefine::slotOkBtn()
{
    if (storeAndSend(true))
        doneBtn->setFocus();
}

SavedListEntry FaxTaskDefine::entryOfShownTask() const
{
    return entryOf(taskVal->text().simplified());
}

SavedListEntry FaxTaskDefine::entryOf(const QString &name) const
{
    const FaxTaskList *list = currentList();
    return savedListEntry(name, [list](const QString &n) { return list ? list->getTaskData(n) : nullptr; });
}

void FaxTaskDefine::putEntryBack(const SavedListEntry &entry)
{
    FaxTaskList *list = currentList();
    if (!list)
        return;
    td_ptr = putSavedListEntryBack<FaxTaskData>(
        entry, [list](const QString &name) { return list->getTaskData(name); },
        [list](const QString &name) { list->deleteTaskData(name); },
        [list](FaxTaskData *task) { return list->addTaskData(task); });
    showStamps(td_ptr);
}

void FaxTaskDefine::showStamps(const FaxTaskData *task)
{
    const auto stamp = [this, task](int at) {
        if (!task)
            return QString();
        const QString text = task->field(at);
        return study ? study->toLocalString(text, VXdateTime::DT_Type(1)) : text;
    };
    taskCrt->setText(stamp(FaxTaskData::Created));
    taskMdf->setText(stamp(FaxTaskData::Modified));
}

void FaxTaskDefine::slotTaskDeleted(const QString &entry)
{
    const QString name = faxTaskNameOfRow(study_tasks, entry).simplified();
    if (name.isEmpty())
        return;
    if (study_tasks && study_tasks->getTaskData(name))
        deleteEntry(name, [this, &name] { return study_tasks->deleteTaskData(name); });
    task_select->setFaxTaskList(study_tasks, fax_tasks_locked);
    {
        const QSignalBlocker block(this);
        const QSignalBlocker blockName(taskVal);
        taskVal->clear();
        clearTask();
    }
    setTaskNameReadOnly(true);
}
