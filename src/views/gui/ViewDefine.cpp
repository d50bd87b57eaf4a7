#include "views/gui/ViewDefine.h"

#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/ModData.h"
#include "login/EdcUserPerm.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "net/DB.h"
#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "views/core/ReportData.h"
#include "views/core/ViewDataList.h"
#include "views/gui/DefineIcons.h"
#include "views/gui/ViewSelect.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextEdit>

#include <algorithm>

namespace {

QString newViewText()
{
    return QCoreApplication::translate("QCoreApplication", "New View");
}

constexpr int AliasBit = 0x20000;
constexpr int NumberBit = 0x40000;
constexpr int LabelBit = 0x80000;
constexpr int CalendarBit = 0x800000;
constexpr int JulianBit = 0x1000000;
constexpr int ImputeBit = 0x2000000;

} // namespace

// ---- construction and set-up ------------------------------------------------------

ViewDefine::ViewDefine(QWidget *parent, bool isEmbedded)
    : DefineDialog(parent, isEmbedded,
        { &EdcTask::requestLockViews, &EdcTask::requestUnlockViews, &EdcTask::requestViewData,
            &EdcTask::requestSaveViews })
{
    setupUi(this);
    bindForm({ viewVal, viewMdf, okBtn, doneBtn, descVal, userRole, userLogin, ownerRole, ownerLogin, urBtn, orBtn,
        tr(" - Views Lock"), tr("Display views in view mode?"), tr("Select a view"), tr("Enter view name") });
    setWindowTitle(tr("Ostrella - Define Views"));
    hideWhenEmbedded({ okBtn, doneBtn, clearBtn, cancelBtn, msgLbl, btmLine });
    if (embedded) {
        viewBtn->setEnabled(false);
        setMinimumWidth(530);
    }

    plateBox = new QComboBox(mpStack);
    plateBox->setFocusPolicy(Qt::StrongFocus);
    moduleBox = new QComboBox(mpStack);
    moduleBox->setFocusPolicy(Qt::StrongFocus);
    mpStack->addWidget(plateBox);
    mpStack->addWidget(moduleBox);
    mpStack->setCurrentIndex(0);
    mpBox->addItems({ tr("Plate"), tr("Module") });
    mpBox->setCurrentIndex(0);
    mpBox->setEditable(true);
    mpBox->lineEdit()->setReadOnly(true);
    mpBox->lineEdit()->setAlignment(Qt::AlignRight);

    taskCk->setChecked(false);
    modBox->setEnabled(false);
    lvlBox->setEnabled(false);
    imputeCk->setEnabled(false);
    ecCk->setChecked(true);
    ecCk->setEnabled(false);
    fldVal->setToolTip(tr("Enter fields (format: #,#~#) to display in view"));
    viewS->setIcon(defineicons::blueIcon(defineicons::Right, 16));
    viewH->setIcon(defineicons::blueIcon(defineicons::Down, 16));
    critS->setIcon(defineicons::blueIcon(defineicons::Right, 16));
    for (QToolButton *b : { viewS, viewH, critS, critH }) {
        b->setText(QString());
        b->setIconSize(QSize(16, 16));
    }
    viewS->hide();
    critS->hide();
    critH->setEnabled(false);
    // Room the dialog gains, as when its top part collapses, goes to the
    // criteria area, not to the spacer above the buttons.
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    outerGrid->getItemPosition(outerGrid->indexOf(scrollArea), &row, &column, &rows, &columns);
    outerGrid->setRowStretch(row, 1);
    orLbl->setMinimumWidth(viewLbl->sizeHint().width() + 22);
    critLbl->setMinimumWidth(viewLbl->sizeHint().width());
    gnameCk->setMinimumWidth(dftDateCk->sizeHint().width());
    codeCk->setMinimumWidth(dftDateCk->sizeHint().width());
    unameCk->setMinimumWidth(calDateCk->sizeHint().width());
    viewVal->setMinimumHeight(descVal->sizeHint().height());

    viewSelect = new ViewSelect(dlgParent);
    makePages();

    for (QLineEdit *field : { viewVal, descVal, fldVal, userRole, userLogin, ownerRole, ownerLogin })
        watchField(field);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(viewVal);

    connect(okBtn, &QPushButton::clicked, this, &ViewDefine::slotSave);
    connect(doneBtn, &QPushButton::clicked, this, &ViewDefine::slotDone);
    connect(clearBtn, &QPushButton::clicked, this, &ViewDefine::slotClear);
    connect(cancelBtn, &QPushButton::clicked, this, &ViewDefine::slotCancel);
    connect(viewS, &QToolButton::clicked, this, &ViewDefine::slotShowView);
    connect(viewH, &QToolButton::clicked, this, &ViewDefine::slotHideView);
    connect(viewBtn, &QToolButton::clicked, this, &ViewDefine::slotSelectView);
    connect(fldBtn, &QToolButton::clicked, this, &ViewDefine::slotFieldLookup);
    connect(urBtn, &QToolButton::clicked, this, &ViewDefine::slotUserRoleLookup);
    connect(orBtn, &QToolButton::clicked, this, &ViewDefine::slotOwnerRoleLookup);
    connect(mpBox, &QComboBox::currentIndexChanged, this, &ViewDefine::slotToggleModulePlate);
    connect(plateBox, &QComboBox::currentIndexChanged, this, &ViewDefine::slotPlateChanged);
    connect(moduleBox, &QComboBox::currentIndexChanged, this, &ViewDefine::slotModuleChanged);
    // An entry the user picks replaces an imported view's unknown plate or
    // module.
    for (QComboBox *box : { mpBox, plateBox, moduleBox })
        connect(box, &QComboBox::activated, this, [this] { unknownEntry.clear(); });
    connect(viewSelect, &ViewSelect::ViewSelected, this, &ViewDefine::slotViewSelected);
    connect(viewSelect, &ViewSelect::ViewDeleted, this, &ViewDefine::slotViewDeleted);
    connect(viewVal, &QLineEdit::textChanged, this, &ViewDefine::slotViewNameChanged);
    for (QLineEdit *field : { descVal, fldVal, userRole, userLogin, ownerRole, ownerLogin })
        connect(field, &QLineEdit::textChanged, this, &ViewDefine::slotEnableSave);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *> { gnameCk, unameCk, nnameCk, codeCk, lblCk,
             dftDateCk, calDateCk, julDateCk, imputeCk, caseCk, taskCk, ecCk })
        connect(b, &QAbstractButton::toggled, this, &ViewDefine::slotEnableSave);
    connect(modBox, &QComboBox::currentIndexChanged, this, &ViewDefine::slotEnableSave);
    connect(lvlBox, &QComboBox::currentIndexChanged, this, &ViewDefine::slotEnableSave);
    connect(dftDateCk, &QAbstractButton::toggled, this, &ViewDefine::slotEnableImpute);
    connect(taskCk, &QAbstractButton::toggled, this, &ViewDefine::slotEnableTask);
    connect(modBox, &QComboBox::currentIndexChanged, this, &ViewDefine::slotEnableLevel);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *> { gnameCk, unameCk, codeCk, lblCk })
        connect(b, &QAbstractButton::toggled, this, qOverload<bool>(&ViewDefine::slotPreferChanged));
    connect(nnameCk, &QAbstractButton::toggled, this, qOverload<>(&ViewDefine::slotPreferChanged));

    okBtn->setEnabled(false);
    setNameReadOnly(true);
    descFm->setEnabled(false);
    critStack->setEnabled(false);
}

ViewDefine::~ViewDefine()
{
    releaseBeforeDestruction();
}

void ViewDefine::setStudy(Study *s)
{
    study = s;
    loaded = false;
    editMode = false;
    changed = false;
    {
        const QSignalBlocker b1(plateBox);
        const QSignalBlocker b2(moduleBox);
        const QSignalBlocker b3(modBox);
        const QSignalBlocker b4(lvlBox);
        plateBox->clear();
        moduleBox->clear();
        modBox->clear();
        lvlBox->clear();
    }
    viewSelect->setStudy(s, ViewSelect::DefineViews);
    pagesSetStudy();
    if (s) {
        const EdcUserPerm *perm = s->getUserPerm();
        QStringList plates;
        for (const Plate *plate : s->getPlateListByValue(false)) {
            const unsigned number = plate->getNumber();
            if (number == 510 || number == 511 || number == 999 || !perm || !perm->isPlateVisible(number))
                continue;
            plates << QString::asprintf("%03u - ", number)
                    + (number == 501 ? tr("metadata - QC Reports") : plate->description);
        }
        plates << QStringLiteral("510 - ") + tr("metadata - Reasons")
               << QStringLiteral("511 - ") + tr("metadata - Queries")
               << QStringLiteral("999") + QStringLiteral(" - ") + tr("metadata - Lost");
        std::sort(plates.begin(), plates.end());
        QStringList modules;
        for (const Module *module : s->getModuleListByValue(false))
            modules
                << QStringLiteral("%1 - %2: %3").arg(module->getID()).arg(module->getName(), module->getDescription());
        QStringList levels;
        for (unsigned level = 1; level <= 7; ++level) {
            const QString label = s->levelLabels.value(level);
            levels << (label.isEmpty() ? QString::number(level) : QStringLiteral("%1 - %2").arg(level).arg(label));
        }
        const QSignalBlocker b1(plateBox);
        const QSignalBlocker b2(moduleBox);
        const QSignalBlocker b3(modBox);
        const QSignalBlocker b4(lvlBox);
        plateBox->addItems(plates);
        plateBox->setCurrentIndex(0);
        moduleBox->addItems(modules);
        moduleBox->setCurrentIndex(modules.isEmpty() ? -1 : 0);
        for (const char *mode : { "View", "Edit", "Modify", "Validate", "DDE" })
            modBox->addItem(QCoreApplication::translate("QCoreApplication", mode));
        modBox->setCurrentIndex(0);
        lvlBox->addItems(levels);
        lvlBox->setCurrentIndex(0);
    }
    slotClear();
}

void ViewDefine::setEdcTask(EdcTask *task)
{
    edcTask = task;
    viewList = task ? task->getViewData() : nullptr;
    pagesSetEdcTask(task);
}

void ViewDefine::setListDataMap(ListDataMap *map)
{
    listDataMap = map;
    slotPlateChanged();
}

void ViewDefine::setModDataMap(ModDataMap *map)
{
    modDataMap = map;
    slotModuleChanged();
}

int ViewDefine::entryNumber(const QString &entry)
{
    const qsizetype at = entry.indexOf(QLatin1String(" -"));
    return (at >= 0 ? entry.left(at) : entry).trimmed().toInt();
}

bool ViewDefine::selectEntry(QComboBox *box, int number, bool byFirstWord)
{
    for (int i = 0; i < box->count(); ++i) {
        const QString text = box->itemText(i);
        const int n = byFirstWord ? text.section(QLatin1Char(' '), 0, 0).toInt() : entryNumber(text);
        if (n == number) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    if (box->count() > 0)
        box->setCurrentIndex(0);
    return false;
}

// Shows the entry for the number, else the first entry (no number: 0 or less).
void ViewDefine::selectCurrent(QComboBox *box, int number)
{
    if (box->count() == 0)
        return;
    if (number <= 0 || !selectEntry(box, number, true))
        box->setCurrentIndex(0);
}

void ViewDefine::setCurrentPlate(int plate)
{
    selectCurrent(plateBox, plate);
}

void ViewDefine::setCurrentModule(int id)
{
    selectCurrent(moduleBox, id);
}

// ---- accessors ---------------------------------------------------------------------

QString ViewDefine::getName() const
{
    return viewVal->text().trimmed();
}

QString ViewDefine::getDesc() const
{
    return descVal->text().trimmed();
}

QString ViewDefine::getViewFields() const
{
    return fldVal->text().simplified();
}

void ViewDefine::setName(const QString &text)
{
    viewVal->setText(text);
}

void ViewDefine::setDesc(const QString &text)
{
    descVal->setText(text);
}

void ViewDefine::setViewFields(const QString &text)
{
    fldVal->setText(text);
}

bool ViewDefine::getCase() const
{
    return caseCk->isChecked();
}

void ViewDefine::setCase(bool on)
{
    caseCk->setChecked(on);
}

int ViewDefine::getPrefer() const
{
    int bits = 0;
    if (unameCk->isChecked())
        bits |= AliasBit;
    if (nnameCk->isChecked())
        bits |= NumberBit;
    if (lblCk->isChecked())
        bits |= LabelBit;
    if (calDateCk->isChecked())
        bits |= CalendarBit;
    if (julDateCk->isChecked())
        bits |= JulianBit;
    if (imputeCk->isChecked() && !dftDateCk->isChecked())
        bits |= ImputeBit;
    return bits;
}

void ViewDefine::setPrefer(int bits)
{
    (bits & AliasBit ? unameCk : gnameCk)->setChecked(true);
    nnameCk->setChecked(bits & NumberBit);
    (bits & LabelBit ? lblCk : codeCk)->setChecked(true);
    (bits & CalendarBit ? calDateCk : bits & JulianBit ? julDateCk : dftDateCk)->setChecked(true);
    imputeCk->setChecked((bits & ImputeBit) && !dftDateCk->isChecked());
}

int ViewDefine::getTask() const
{
    if (!taskCk->isChecked())
        return 0;
    const int level = entryNumber(lvlBox->currentText());
    return level * 100 + qMax(0, modBox->currentIndex()) * 10 + (ecCk->isChecked() ? 1 : 0);
}

void ViewDefine::setTask(int code)
{
    if (code <= 0) {
        taskCk->setChecked(false);
        return;
    }
    taskCk->setChecked(true);
    if (code < 100) {
        lvlBox->setCurrentIndex(lvlBox->count() > 0 ? 0 : -1);
        modBox->setCurrentIndex(modBox->count() > 0 ? 0 : -1);
        ecCk->setChecked(false);
        return;
    }
    for (int i = 0; i < lvlBox->count(); ++i)
        if (entryNumber(lvlBox->itemText(i)) == code / 100) {
            lvlBox->setCurrentIndex(i);
            break;
        }
    const int mode = (code % 100) / 10;
    if (mode < modBox->count())
        modBox->setCurrentIndex(mode);
    ecCk->setChecked(code % 2 == 1);
}

int ViewDefine::getPlate() const
{
    return entryNumber(plateBox->currentText());
}

// Shows the entry for the number; where there is none, undefined is the error.
bool ViewDefine::selectDefined(QComboBox *box, int number, const QString &undefined)
{
    errMesg.clear();
    if (selectEntry(box, number, false))
        return true;
    errMesg = undefined;
    return false;
}

bool ViewDefine::setPlate(int plate)
{
    return selectDefined(plateBox, plate, tr("Undefined plate number %1").arg(plate));
}

int ViewDefine::getModID() const
{
    return entryNumber(moduleBox->currentText());
}

bool ViewDefine::setModID(int id)
{
    return selectDefined(moduleBox, id, tr("Undefined module ID %1").arg(id));
}

bool ViewDefine::isModuleView() const
{
    return mpBox->currentIndex() == 1;
}

int ViewDefine::kindPage() const
{
    if (isModuleView())
        return 3;
    const int plate = getPlate();
    return plate == 511 ? 1 : plate == 510 ? 2 : 0;
}

// ---- opening and closing -------------------------------------------------------------

int ViewDefine::exec()
{
    return openList() ? QDialog::exec() : 0;
}

void ViewDefine::slotClear()
{
    loaded = false;
    okBtn->setEnabled(false);
    clearView();
    {
        const QSignalBlocker block(this);
        viewVal->clear();
        descVal->clear();
        fldVal->clear();
    }
    setNameReadOnly(true);
    descFm->setEnabled(false);
    critStack->setEnabled(false);
}

void ViewDefine::clearView()
{
    vd_ptr = nullptr;
    unknownEntry.clear();
    viewName.clear();
    loaded = false;
    fldVal->clear();
    gnameCk->setChecked(true);
    codeCk->setChecked(true);
    dftDateCk->setChecked(true);
    nnameCk->setChecked(false);
    imputeCk->setChecked(false);
    for (QLineEdit *field : { userRole, userLogin, ownerRole, ownerLogin })
        field->clear();
    viewCrt->clear();
    viewMdf->clear();
    pagesClearSpec();
    okBtn->setEnabled(false);
    changed = false;
}

// ---- plate or module ----------------------------------------------------------------

void ViewDefine::slotToggleModulePlate(int index)
{
    if (index < 0 || index >= mpStack->count())
        return;
    mpStack->setCurrentIndex(index);
    if (index == 1) {
        unameCk->setEnabled(false);
        gnameCk->setChecked(true);
        critStack->setCurrentIndex(3);
        slotModuleChanged();
        moduleBox->setFocus();
    } else {
        unameCk->setEnabled(true);
        slotPlateChanged();
        plateBox->setFocus();
    }
    viewVal->deselect();
}

ListData *ViewDefine::plateData(int plate) const
{
    if (!listDataMap)
        return nullptr;
    if (!listDataMap->getListData(plate))
        listDataMap->addListData(new ListData(plate));
    return listDataMap->getListData(plate);
}

ModData *ViewDefine::moduleData(int id) const
{
    if (!modDataMap)
        return nullptr;
    if (!modDataMap->getModData(id))
        modDataMap->addModData(new ModData(id));
    return modDataMap->getModData(id);
}

void ViewDefine::slotPlateChanged()
{
    if (isModuleView())
        return;
    const int page = kindPage();
    pageSetListData(page, plateData(getPlate()), getPrefer());
    critStack->setCurrentIndex(page);
    if (plateBox->isVisible())
        slotEnableSave();
}

void ViewDefine::slotModuleChanged()
{
    if (!isModuleView())
        return;
    pageSetModData(moduleData(getModID()), getPrefer());
    if (moduleBox->isVisible())
        slotEnableSave();
}

void ViewDefine::slotPreferChanged(bool on)
{
    if (on)
        slotPreferChanged();
}

void ViewDefine::slotPreferChanged()
{
    if (isModuleView())
        slotModuleChanged();
    else
        slotPlateChanged();
}

// ---- choosing and showing a view -------------------------------------------------------

void ViewDefine::slotSelectView()
{
    viewSelect->setViewDataList(viewList, editMode, 0);
    viewSelect->move(viewVal->mapToGlobal(QPoint(viewVal->width(), 0)));
    viewSelect->exec();
}

void ViewDefine::slotViewSelected(const QString &text)
{
    if (text == newViewText()) {
        clearView();
        viewVal->setFocus();
        viewVal->setText(text + QStringLiteral(" 1"));
        viewVal->selectAll();
        const DB *db = study ? study->getDB() : nullptr;
        const QString login = db ? db->signedInUser() : QString();
        userLogin->setText(login);
        ownerLogin->setText(login);
        vd_ptr = nullptr;
        loaded = true;
        changed = true;
        okBtn->setEnabled(true);
    } else {
        okBtn->setFocus();
        populateView(text);
    }
    setNameReadOnly(false);
}

void ViewDefine::populateView(const QString &text)
{
    ViewDataList *list = embedded ? importList : viewList;
    const QString name = savedNameOfRow(text, [list](const QString &n) { return list && list->getViewData(n); });
    if (embedded)
        editMode = true;
    populateView(list ? list->getViewData(name) : nullptr);
}

bool ViewDefine::populateView(ViewData *view)
{
    vd_ptr = view;
    loaded = false;
    unknownEntry.clear();
    bool ok = true;
    if (view) {
        if (embedded)
            setNameReadOnly(false);
        if (view->isModViewData()) {
            if (!isModuleView())
                mpBox->setCurrentIndex(1);
            ok = setModID(view->getModID());
        } else {
            if (isModuleView())
                mpBox->setCurrentIndex(0);
            ok = setPlate(view->fields.value(2).toInt());
        }
        // An imported view is never moved to the first entry unasked: its
        // verification fails until a plate or module is chosen.
        if (!ok && embedded)
            unknownEntry = errMesg;
        viewName = view->fields.value(0);
        viewVal->setText(view->fields.value(0));
        descVal->setText(view->fields.value(1));
        fldVal->setText(view->fields.value(3));
        setPrefer(view->fields.value(4).toInt());
        userRole->setText(view->fields.value(5));
        userLogin->setText(view->fields.value(6));
        ownerRole->setText(view->fields.value(7));
        ownerLogin->setText(view->fields.value(8));
        showStamps(view);
        caseCk->setChecked(view->fields.value(11).toInt() > 0);
        setTask(view->fields.value(12).toInt());
        pagePopulate(kindPage(), view);
    }
    loaded = true;
    return ok;
}

// ---- change tracking --------------------------------------------------------------------

bool ViewDefine::isViewChanged() const
{
    const QString name = getName();
    if (!editMode || name.isEmpty() || name == newViewText())
        return false;
    if (!vd_ptr)
        return true;
    const QStringList &f = vd_ptr->fields;
    if (f.value(0) != name || f.value(1) != getDesc())
        return true;
    if (isModuleView() ? vd_ptr->getModID() != getModID() : f.value(2).toInt() != getPlate())
        return true;
    if (f.value(3) != getViewFields() || f.value(4).toInt() != getPrefer())
        return true;
    if (f.value(5) != userRole->text().simplified() || f.value(6) != userLogin->text().simplified()
        || f.value(7) != ownerRole->text().simplified() || f.value(8) != ownerLogin->text().simplified())
        return true;
    if (f.value(12).toInt() != getTask() || (f.value(11).toInt() > 0) != caseCk->isChecked())
        return true;
    return pageChanged(kindPage(), vd_ptr);
}

void ViewDefine::slotEnableSave()
{
    showSaveState();
}

// ---- the field list ------------------------------------------------------------------------

bool ViewDefine::verifyViewFields()
{
    const QString fields = getViewFields();
    if (fields.isEmpty())
        return true;
    bool ok = true;
    Q_UINT32RangeList ranges;
    unsigned int pos = 0;
    if (!ranges.updateList(fields, pos)) {
        ok = false;
    } else {
        int count = 0;
        if (isModuleView()) {
            const ModData *data = modDataMap ? modDataMap->getModData(getModID()) : nullptr;
            count = data ? int(data->getAllHeaders(false).size()) : 0;
        } else {
            const ListData *data = listDataMap ? listDataMap->getListData(getPlate()) : nullptr;
            count = data ? int(data->getAllFieldData().size()) : 0;
        }
        if (count == 0)
            ok = false;
        for (const Q_UINT32Range *r : ranges.ranges)
            if (r->low < 1 || r->high < 1 || r->low > unsigned(count) || r->high > unsigned(count) || r->low > r->high)
                ok = false;
    }
    if (!ok) {
        if (!errMesg.isEmpty())
            errMesg += QStringLiteral("<br>");
        errMesg += tr("Invalid field list specified.");
    }
    return ok;
}

void ViewDefine::slotFieldLookup()
{
    const bool module = isModuleView();
    ListData *list = module ? nullptr : plateData(getPlate());
    ModData *mod = module ? moduleData(getModID()) : nullptr;
    if (!list && !mod)
        return;
    QString fields = getViewFields();
    const QString kept = errMesg;
    if (!verifyViewFields()) {
        MesgForm box(dlgParent);
        box.setWindowTitle(windowTitle());
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("Invalid fields specified, and will be ignored:<br>") + fields.toHtmlEscaped(), false);
        box.setMinimumSize(box.sizeHint() + QSize(20, 20));
        box.exec();
        fields.clear();
    }
    errMesg = kept;
    QString chosen;
    if (runFieldChooser(module, list, mod, fields, chosen))
        fldVal->setText(chosen);
}

// ---- display and task options -----------------------------------------------------------------

void ViewDefine::slotEnableImpute()
{
    imputeCk->setEnabled(!dftDateCk->isChecked());
}

void ViewDefine::slotEnableTask()
{
    modBox->setEnabled(taskCk->isChecked());
    ecCk->setEnabled(taskCk->isChecked() && study && study->getUserPerm() && study->getUserPerm()->hasDisableEcPerm());
    slotEnableLevel();
}

void ViewDefine::slotEnableLevel()
{
    lvlBox->setEnabled(modBox->isEnabled() && modBox->currentIndex() > 0);
    if (modBox->currentIndex() > 0)
        ecCk->setChecked(true);
    else
        ecCk->setChecked(!study || study->viewModeEc);
}

// ---- saving -----------------------------------------------------------------------------------

bool ViewDefine::saveViewData()
{
    const int plate = getPlate();
    const int moduleId = getModID();
    const QString name = getName();
    ViewDataList *list = embedded ? importList : viewList;
    ViewData *view = list ? list->getViewData(name) : nullptr;

    const bool clash = (view && name != viewName) || (embedded && viewList && viewList->getViewData(name));
    errMesg.clear();
    if (clash) {
        MesgForm box(dlgParent);
        box.setWindowTitle(embedded ? tr("Ostrella - Import Views") : windowTitle());
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("A view with name <b>%1</b> already exsits.").arg(name.toHtmlEscaped())
                + QStringLiteral("<br><br>") + tr("Enter a different name and try again."),
            false);
        box.setMinimumSize(box.sizeHint() + QSize(20, 20));
        box.exec();
        viewVal->setFocus();
        viewVal->selectAll();
        return false;
    }
    if (embedded && name != viewName) {
        emit NameChanged(name);
        viewName = name;
        view = list ? list->getViewData(name) : nullptr;
    }
    if (!verifyViewFields() && !embedded) {
        MesgForm box(dlgParent);
        box.setWindowTitle(windowTitle());
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("Invalid field list specified:<br>") + getViewFields().toHtmlEscaped(), false);
        box.setMinimumSize(box.sizeHint() + QSize(20, 20));
        box.exec();
        fldVal->setFocus();
        fldVal->selectAll();
        return false;
    }
    const int page = kindPage();
    QString pageError;
    if (!pageValidate(page, !embedded, pageError)) {
        if (!errMesg.isEmpty())
            errMesg += QStringLiteral("<br>");
        errMesg += pageError;
        if (!embedded)
            return false;
    }

    if (embedded && !unknownEntry.isEmpty()) {
        if (!errMesg.isEmpty())
            errMesg += QStringLiteral("<br>");
        errMesg += unknownEntry;
    }

    const bool isNew = !view;
    if (isNew)
        view = new ViewData();
    QStringList &f = view->fields;
    f[0] = name;
    f[1] = getDesc();
    if (!embedded || unknownEntry.isEmpty()) {
        if (isModuleView())
            view->setModID(moduleId);
        else
            view->setPlate(plate);
    }
    f[3] = getViewFields();
    view->setPrefer(getPrefer());
    f[5] = userRole->text().simplified();
    f[6] = userLogin->text().simplified();
    f[7] = ownerRole->text().simplified();
    f[8] = ownerLogin->text().simplified();
    const QString stamp = study ? study->getQueryTimestamp() : QString();
    if (isNew || embedded) {
        f[9] = stamp;
        f[10] = stamp;
    } else {
        f[10] = stamp;
        if (f[9].isEmpty())
            f[9] = f[10];
    }
    f[11] = caseCk->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    view->setTask(getTask());
    pageUpdate(page, view);
    if (isNew && (!list || !list->addViewData(view))) {
        delete view;
        view = nullptr;
    }

    const QString kept = errMesg;
    errMesg.clear();
    if (populateView(view) || errMesg.isEmpty() || kept.contains(errMesg))
        errMesg = kept;
    else if (!kept.isEmpty())
        errMesg = kept + QStringLiteral("<br>") + errMesg;
    return !embedded || errMesg.isEmpty();
}

SavedListEntry ViewDefine::entryOfShownDefinition() const
{
    return entryOf(getName());
}

SavedListEntry ViewDefine::entryOf(const QString &name) const
{
    const ViewDataList *list = embedded ? importList : viewList;
    return savedListEntry(name, [list](const QString &n) { return list ? list->getViewData(n) : nullptr; });
}

void ViewDefine::putEntryBack(const SavedListEntry &entry)
{
    ViewDataList *list = embedded ? importList : viewList;
    if (!list)
        return;
    vd_ptr = putSavedListEntryBack<ViewData>(
        entry, [list](const QString &name) { return list->getViewData(name); },
        [list](const QString &name) { list->deleteViewData(name); },
        [list](ViewData *view) { return list->addViewData(view); });
    showStamps(vd_ptr);
}

void ViewDefine::showStamps(const ViewData *view)
{
    const auto stamp = [this, view](int at) {
        if (!view)
            return QString();
        const QString text = view->fields.value(at);
        return study ? study->toLocalString(text, VXdateTime::DT_UserStamp) : text;
    };
    viewCrt->setText(stamp(9));
    viewMdf->setText(stamp(10));
}

// ---- deleting ----------------------------------------------------------------------------------

void ViewDefine::slotViewDeleted(const QString &text)
{
    const QString name
        = savedNameOfRow(text, [this](const QString &n) { return viewList && viewList->getViewData(n); });
    if (name.isEmpty())
        return;
    if (viewList && viewList->getViewData(name)) {
        if (vd_ptr == viewList->getViewData(name))
            vd_ptr = nullptr;
        deleteEntry(name, [this, &name] { return viewList->deleteViewData(name); });
    }
    viewSelect->setViewDataList(viewList, editMode, 0);
    {
        const QSignalBlocker block(this);
        const QSignalBlocker blockName(viewVal);
        viewVal->clear();
        clearView();
    }
    setNameReadOnly(true);
}

// ---- the name field ------------------------------------------------------------------------------

bool ViewDefine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewVal && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->text() == QLatin1String("-")) {
        systemBeep();
        return true;
    }
    if (event->type() == QEvent::FocusIn && editMenu
        && (qobject_cast<QLineEdit *>(watched) || qobject_cast<QTextEdit *>(watched)))
        editMenu->attachWidget(static_cast<QWidget *>(watched));
    return QDialog::eventFilter(watched, event);
}

void ViewDefine::slotViewNameChanged()
{
    if (viewVal->text().contains(QLatin1Char('-'))) {
        viewVal->undo();
        systemBeep();
    }
    const bool named = !viewVal->text().isEmpty();
    descFm->setEnabled(named);
    critStack->setEnabled(named);
    slotEnableSave();
}

// ---- collapsing ------------------------------------------------------------------------------------

void ViewDefine::slotHideView()
{
    viewH->hide();
    descFm->hide();
    viewS->show();
}

void ViewDefine::slotShowView()
{
    viewS->hide();
    viewH->show();
    descFm->show();
}

void ViewDefine::slotHideSelect()
{
    if (descFm->isHidden()) {
        do_resize = true;
        slotShowView();
        do_resize = false;
    }
    setMinimumHeight(minimumHeight() - (critStack->sizeHint().height() - 20));
    critH->hide();
    critStack->hide();
    critS->show();
    resize(width(), minimumHeight());
}

void ViewDefine::slotShowSelect()
{
    setMinimumHeight(minimumHeight() + critStack->sizeHint().height() - 20);
    critS->hide();
    critH->show();
    critStack->show();
    if (!do_resize)
        resize(width(), minimumHeight());
}
