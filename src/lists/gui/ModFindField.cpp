// The search criteria dialog of the listing by module: its criteria and
// their checks, the lookups that help fill them, Find, Filter and the task
// set, and the criteria kept in saved module views.

#include "lists/gui/ModFindField.h"

#include "entry/FieldData.h"
#include "lists/ModData.h"
#include "lists/ModExprEval.h"
#include "lists/gui/FindFieldShared.h"
#include "lists/gui/ModExprForm.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/SearchLookups.h"
#include "lists/gui/SearchShared.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/ModRecord.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "status/select/ListSelect.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SubjectForm.h"
#include "util/Beep.h"
#include "util/KeyFilters.h"
#include "views/core/ViewDataList.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QMenu>
#include <QTableWidget>

using namespace fieldsearch;
using namespace searchshared;

// ---- construction -------------------------------------------------------------------

ModFindField::ModFindField(QWidget *parent, bool searchMode, QWidget *subParent)
    : FieldSearchForm(parent)
{
    startForm(!searchMode, parent, subParent);

    dlCk->hide();
    dlCk->setChecked(false);
    dataFm->setTitle(tr("Module Records"));
    criteriaLbl->setPixmap(criteriaPicture());

    subjectForm = new SubjectForm(dialogParent, searchMode);
    exprForm = new ModExprForm(dialogParent);
    exprEval = new ModExprEval();
    taskDialog = new ListSelect(dialogParent, LIST_SEARCH);

    dpCk->setSizePolicy(QSizePolicy::Expanding, dpCk->sizePolicy().verticalPolicy());

    connect(fieldLookup, &LookForm::ValueSelected, this, &ModFindField::slotFieldSelected);
    wireForm(false);
    slotEnableFindValue();
    fitForm(definitionMode);
}

ModFindField::~ModFindField()
{
    delete exprEval;
    if (ownsSubDialogs) {
        delete siteLookup;
        delete visitLookup;
        delete levelLookup;
        delete plateLookup;
        delete exprForm;
        delete taskDialog;
    }
}

void ModFindField::setTable(Study *s, ModTable *t)
{
    takeStudy(s);
    table = t;
    perm = s ? s->getUserPerm() : nullptr;
    exprForm->setStudy(s);
    exprForm->setTable(t);
    exprEval->setTable(t);
    exprEval->setCutoffYear(s ? s->getStartYear() : 1900);
}

void ModFindField::setPreference(int word)
{
    preference = word;
    exprForm->setPreference(word);
}

void ModFindField::setModData(ModData *data, int prefer)
{
    modData = data;
    preference = prefer;
    exprForm->setModData(data, prefer);
    exprEval->setModData(data, prefer);
}

// ---- criterion texts and membership ---------------------------------------------------------

QString ModFindField::getFldList() const
{
    return criterion(listVal);
}

QString ModFindField::getPltList() const
{
    return criterion(pltVal);
}

QString ModFindField::getStaList() const
{
    QStringList codes;
    if (dfCk->isChecked())
        codes.append(QStringLiteral("1"));
    if (diCk->isChecked())
        codes.append(QStringLiteral("2"));
    if (dpCk->isChecked())
        codes.append(QStringLiteral("3"));
    return codes.isEmpty() ? QStringLiteral("1,2,3") : codes.join(QLatin1Char(','));
}

bool ModFindField::isFldInList(int displayColumn) const
{
    ModData *d = table ? table->dataSource() : nullptr;
    return d && fldRanges.isInRange(unsigned(d->getFieldNumber(displayColumn) + 1));
}

// ---- lookups ----------------------------------------------------------------------------

void ModFindField::runLookup(LookForm *look, QLineEdit *box)
{
    SearchLookups::show(look, box);
}

void ModFindField::slotFieldLookup()
{
    QStringList numbers;
    QStringList headers;
    QStringList descs;
    if (definitionMode) {
        if (!modData)
            return;
        headers = modData->getAllHeaders((preference & 0x40000) != 0);
        for (int i = 0; i < headers.size(); ++i) {
            numbers.append(QString::number(i + 1));
            descs.append(modData->getColumnDescs().value(i));
        }
    } else {
        ModData *d = table ? table->dataSource() : nullptr;
        if (!d)
            return;
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->isColumnHidden(c))
                continue;
            numbers.append(QString::number(d->getFieldNumber(c) + 1));
            headers.append(table->columnHeader(c));
            descs.append(d->getFieldDesc(c));
        }
    }
    int w = 10;
    for (const QString &h : std::as_const(headers))
        w = qMax(w, int(h.size()));
    w += 6;
    QStringList rows;
    for (int i = 0; i < headers.size(); ++i) {
        const QString head = QStringLiteral("%1 - %2").arg(numbers.at(i), 3).arg(headers.at(i));
        rows.append(head.leftJustified(w, QLatin1Char(' ')) + QStringLiteral("  ") + descs.at(i));
    }
    fieldLookup->clear();
    fieldLookup->addValueList(rows, false);
    runLookup(fieldLookup, listVal);
}

void ModFindField::slotSiteLookup()
{
    if (!study)
        return;
    if (!siteLookup) {
        siteLookup = new LookForm(dialogParent, true);
        siteLookup->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Sites..."));
        siteLookup->addValueList(SearchLookups::values(SearchLookups::Site, study), false);
        connect(siteLookup, &LookForm::ValueSelected, this, &ModFindField::slotSiteSelected);
    }
    runLookup(siteLookup, sidVal);
}

void ModFindField::slotVisitLookup()
{
    if (!study)
        return;
    if (!visitLookup) {
        visitLookup = new LookForm(dialogParent, true);
        visitLookup->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Assessments..."));
        visitLookup->addValueList(SearchLookups::values(SearchLookups::Visit, study), false);
        connect(visitLookup, &LookForm::ValueSelected, this, &ModFindField::slotVisitSelected);
    }
    runLookup(visitLookup, vstVal);
}

void ModFindField::slotPlateLookup()
{
    if (!study)
        return;
    if (!plateLookup) {
        plateLookup = new LookForm(dialogParent, true);
        plateLookup->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Pages..."));
        plateLookup->addValueList(SearchLookups::values(SearchLookups::Plate, study), false);
        connect(plateLookup, &LookForm::ValueSelected, this, &ModFindField::slotPlateSelected);
    }
    runLookup(plateLookup, pltVal);
}

void ModFindField::slotLevelLookup()
{
    if (!study)
        return;
    if (!levelLookup) {
        levelLookup = new LookForm(dialogParent, true);
        levelLookup->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Levels..."));
        levelLookup->addValueList(SearchLookups::values(SearchLookups::Level, study), false);
        connect(levelLookup, &LookForm::ValueSelected, this, &ModFindField::slotLevelSelected);
    }
    runLookup(levelLookup, lvlVal);
}

void ModFindField::slotExpressionEditor()
{
    editExpression(exprForm, expVal);
}

// ---- reacting to edits --------------------------------------------------------------------

void ModFindField::slotSetSearchAlg()
{
    searchAlg = 0;
    startCriteriaChange();
    const ValueTests tests = readValueTests(*this, getFldList());
    searchAlg = tests.bits;
    findText = tests.findValue;
    rsnText = tests.rsnText;
    qcText = tests.qcText;
    fieldSpec = tests.spec;
    criteriaTaken(searchRecAlg);
}

void ModFindField::slotSetSearchRecAlg()
{
    needVerify = true;
    searchRecAlg = 0;
    startCriteriaChange();
    const int checked = int(dfCk->isChecked()) + int(diCk->isChecked()) + int(dpCk->isChecked());
    if (checked == 1 || checked == 2)
        searchRecAlg |= 0x1;
    searchRecAlg |= recordCriteriaBits();
    criteriaTaken(searchRecAlg);
}

void ModFindField::slotEnableFindValue()
{
    const bool on = fldCk->isChecked() || anyCk->isChecked();
    findVal->setEnabled(on);
    if (on)
        findVal->setFocus();
    QPalette pal = listVal->palette();
    pal.setColor(QPalette::Disabled, QPalette::Base, palette().color(QPalette::Window));
    findVal->setPalette(pal);
}

// ---- verification ----------------------------------------------------------------------------

bool ModFindField::verifySpec(bool showError)
{
    CheckRules rules;
    rules.translateAll = false;
    rules.top32 = 2147483647u;
    rules.top64 = 281474976710655ull;
    if (table && table->dataSource())
        rules.sourceLine = tr("    module=") + QString::number(table->dataSource()->getModID()) + QLatin1Char('\n');
    rules.fieldListResets = true;
    rules.statusAlways = true;
    rules.dateLeadDigit = false;
    return checkCriteria(rules, showError);
}

QString ModFindField::expressionError(const QString &text)
{
    return exprEval->checkSyntax(text) ? QString() : exprEval->errorString;
}

// ---- showing, closing, clearing -----------------------------------------------------------------

void ModFindField::prepare()
{
    recordSpec.clear();
    fieldSpec.clear();
    newTaskBtn->setEnabled(false);
    addTaskBtn->setEnabled(false);
    if (table) {
        newTaskBtn->setEnabled(true);
        setEnableMergeTask();
        needVerify = true;
        newSearch = true;
    }
    if (!filterCk->isChecked() && progBox->isCheckable() && progBox->isChecked())
        progBox->setChecked(false);
}

void ModFindField::clearSpec()
{
    const bool blocked = blockSignals(true);
    searchRecAlg = 0;
    clearFormCriteria();
    clearPatientCriteria();
    blockSignals(blocked);
}

// ---- matching ------------------------------------------------------------------------------------

bool ModFindField::searchData(MOD_record *r)
{
    return meetsRecordCriteria(r, searchRecAlg);
}

bool ModFindField::searchData(int row)
{
    return table && row >= 0 && row < table->rowCount()
        && rowMeets(table->getModRecord(row), exprEval, row, searchRecAlg);
}

bool ModFindField::searchData(int row, int column)
{
    MOD_record *r = table ? table->getModRecord(row) : nullptr;
    FieldData *fd = table ? table->getFieldData(row, column) : nullptr;
    if (!perm || !r || !fd)
        return false;
    if (fd->field && int(fd->field->getHidden()) == 1
        && !perm->accessBlinded(r->getPatientID(), r->getVisitNumber(), r->getPlateNumber()))
        return false;
    // A masked value the user may not see is never tested either.
    if (fd->isMasked() && !perm->accessBlinded(r->getPatientID(), r->getVisitNumber(), r->getPlateNumber()))
        return false;
    if (valueTextMatches(searchAlg, table->text(row, column), findText,
            caseChk->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive))
        return true;
    if ((searchAlg & 0x4) && fd->isIllegalValue(r))
        return true;
    if ((searchAlg & 0x8) && fd->isMissingValue(r))
        return true;
    if ((searchAlg & 0x10) && fd->isBlankRequired(r))
        return true;
    return false;
}

bool ModFindField::searchMeta(int row, int column)
{
    MOD_record *r = table ? table->getModRecord(row) : nullptr;
    FieldData *fd = table ? table->getFieldData(row, column) : nullptr;
    ModData *d = table ? table->dataSource() : nullptr;
    if (!fd || !r || !d || !perm)
        return false;
    const bool mayShow = perm->accessBlinded(r->getPatientID(), r->getVisitNumber(), r->getPlateNumber());
    if (((fd->field && int(fd->field->getHidden()) == 1) || fd->isMasked()) && !mayShow)
        return false;
    const int f = d->getFieldNumber(column);
    if (f < 0)
        return false;
    const Qt::CaseSensitivity cs = caseChk->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (searchAlg & QueryBits)
        for (const QC_record *q : r->getQcList(unsigned(f)))
            if (queryMatches(searchAlg, q, qcText, cs))
                return true;
    if (searchAlg & ReasonBits)
        return reasonMatches(searchAlg, r->getRSN(unsigned(f)), rsnText, cs);
    return false;
}

// ---- walking the table ----------------------------------------------------------------------------

VXgridView *ModFindField::searchTable() const
{
    return table;
}

void ModFindField::noMatch(bool revert)
{
    ModData *d = table ? table->dataSource() : nullptr;
    if (revert && d)
        d->revertFilter();
    if (revert)
        findBtn->setEnabled(false);
    mesgLbl->setText(tr("No records match the search criteria."));
    if (byView) {
        emit ViewCancelled();
        showViewCancelled(tr("Ostrella - Select By View"),
            tr("No records match the criteria of this view:<br><b>%1</b><br><br>View cancelled - show all "
               "fields and all records.")
                .arg(viewTitle.toHtmlEscaped()));
    } else {
        systemBeep();
    }
}

void ModFindField::doSearch()
{
    const bool fresh = newSearch;
    int row = -1;
    int column = -1;
    bool have = currCell(&row, &column);
    if (fresh)
        recFound = false;
    int evaluatedRow = -1;
    while (have) {
        if (row != evaluatedRow) {
            recFound = searchData(row);
            evaluatedRow = row;
        }
        if (recFound) {
            if (!hasCellCriteria()) {
                recFound = false;
                break;
            }
            if (cellMatches(row, column))
                break;
        }
        have = nextCell(row, column, &row, &column);
    }
    if (!have) {
        endWalk(fresh);
        return;
    }
    MOD_record *r = table->getModRecord(row);
    showHit(row, column, r->getField(6), r->getField(5), r->getField(4),
        hasCellCriteria() ? table->columnHeader(column) : QString());
}

bool ModFindField::rowPass(QStringList *keys, int *count)
{
    ModData *d = table ? table->dataSource() : nullptr;
    if (!d)
        return false;
    const QString program = getProgName();
    bool keysInUse = false;
    if (!program.isEmpty()) {
        if (!d->requestProgram(program))
            return false;
        keysInUse = true;
    }
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    newSearch = true;
    *count = 0;
    const int rows = table->rowCount();
    for (int i = 0; i < rows; ++i) {
        const int row = isUp() ? rows - 1 - i : i;
        MOD_record *r = table->getModRecord(row);
        if (!r)
            continue;
        bool match;
        if (keysInUse && !d->findProgKey(r->getPatientID(), r->getVisitNumber(), r->getPlateNumber())) {
            match = false;
        } else {
            match = searchRecAlg > 0 ? searchData(row) : keysInUse;
            if ((match || searchRecAlg <= 0) && hasCellCriteria()) {
                match = false;
                const int cols = table->columnCount();
                for (int k = 0; k < cols && !match; ++k)
                    match = cellMatches(row, isUp() ? cols - 1 - k : k);
            }
        }
        r->matched = match;
        if (match) {
            countMatch(r, keys, count);
        }
    }
    QGuiApplication::restoreOverrideCursor();
    return true;
}

bool ModFindField::doFilter()
{
    ModData *d = table ? table->dataSource() : nullptr;
    if (!d)
        return false;
    d->resetFilter();
    int count = 0;
    if (!rowPass(nullptr, &count))
        return false;
    if (count == 0) {
        noMatch(true);
        return false;
    }
    if (byView) {
        emit ApplyFilter();
    } else {
        if (!confirmFilter(count)) {
            d->revertFilter();
            return false;
        }
        emit ApplyFilter();
    }
    accept();
    return true;
}

bool ModFindField::doTask(bool merge)
{
    if (!task)
        return false;
    QStringList keys;
    int count = 0;
    if (!rowPass(&keys, &count))
        return false;
    if (count == 0) {
        noMatch(false);
        return false;
    }
    const int before = task->taskCount();
    const TaskMode viewMode { viewWorkMode, viewLevel, viewDoEc };
    bool newSet = false;
    if (!beginTaskSet(task, taskDialog, "FindField", count, merge, byView ? &viewMode : nullptr, &newSet))
        return true;
    for (const QString &key : std::as_const(keys)) {
        const QStringList k = key.split(QLatin1Char('|'));
        task->addTaskRecord(k.at(0).toLongLong(), k.at(1).toInt(), k.at(2).toInt(), false, false);
    }
    const int after = task->taskCount();
    if (newSet || after != before) {
        QString spec = taskSpecHeading(task, newSet, byView, viewTitle, fieldSpec);
        spec += tr("   data records:\n") + recordSpec;
        task->addListSpec(spec);
        addTaskBtn->setEnabled(true);
        mesgLbl->setText(newSet ? tr("New task set created with %1 records").arg(after)
                                : tr("Merged to task set, now task set contains %1 records").arg(after));
        emit TaskCreated(byView);
    }
    return true;
}

// ---- saved views ------------------------------------------------------------------------------------

bool ModFindField::updateViewData(ViewData *v)
{
    if (!v)
        return true;
    storeValueTests(*this, searchAlg, v);
    v->fields[14] = getStaList();
    v->fields[15] = sidVal->text().simplified();
    // Patients from criteria are kept by the criteria alone, as the
    // comparison reads the field: the box then only says so.
    v->fields[16] = useCriteriaPidsFlag ? QString() : pidVal->text().simplified();
    v->fields[17] = vstVal->text().simplified();
    v->setPltList(pltVal->text().simplified());
    v->fields[18] = lvlVal->text().simplified();
    v->fields[19] = crtVal->text().simplified();
    v->fields[20] = mdfVal->text().simplified();
    v->fields[28] = expVal->text().trimmed();
    v->fields[13] = getProgName();
    v->criteria = useCriteriaPidsFlag ? viewCriteria(pidCriteria) : QString();
    return true;
}

bool ModFindField::isViewDataChanged(ViewData *v) const
{
    if (!v)
        return false;
    const QStringList &f = v->fields;
    if (valueTestsDiffer(*this, searchAlg, v))
        return true;
    if (getStaList() != f.at(14))
        return true;
    if (sidVal->text().simplified() != f.at(15))
        return true;
    if ((useCriteriaPidsFlag ? QString() : pidVal->text().simplified()) != f.at(16))
        return true;
    if (viewCriteria(v->criteria) != viewCriteria(pidCriteria))
        return true;
    if (vstVal->text().simplified() != f.at(17) || pltVal->text().simplified() != v->getPltList()
        || lvlVal->text().simplified() != f.at(18) || crtVal->text().simplified() != f.at(19)
        || mdfVal->text().simplified() != f.at(20))
        return true;
    if (expVal->text().trimmed() != f.at(28))
        return true;
    return getProgName() != f.at(13);
}

bool ModFindField::populateViewData(ViewData *v)
{
    clearSpec();
    if (!v)
        return false;
    const QSignalBlocker blocker(this);
    const QStringList &f = v->fields;
    filterCk->setChecked(true);
    loadValueTests(*this, v, 0xffff);
    const QString status = f.at(14);
    if (!status.isEmpty() && status != QLatin1String("1,2,3") && status != QLatin1String("*")) {
        dfCk->setChecked(status.contains(QLatin1Char('1')));
        diCk->setChecked(status.contains(QLatin1Char('2')));
        dpCk->setChecked(status.contains(QLatin1Char('3')));
    }
    loadViewTexts(*this, v, true);
    // Kept as the criteria dialog writes it, so that the patient lookup
    // finds the dialog holding these very criteria.
    pidCriteria = viewCriteria(v->criteria);
    announcedCriteria = pidCriteria;
    return takeViewPatients(subjectForm, definitionMode, dialogParent, QStringLiteral("Ostrella") + tr(" - Error"),
               pidCriteria, pidCriteriaSpec, criteriaPidList, useCriteriaPidsFlag, pidVal, criteriaLbl)
        != ViewPatients::Refused;
}

bool ModFindField::checkPidCriteria(ViewData *v)
{
    if (!v || v->criteria.isEmpty())
        return true;
    return populateViewData(v);
}

bool ModFindField::filterByView(ViewData *v)
{
    if (!v || !v->isModViewData())
        return false;
    byView = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset { byView };
    if (v->criteria.isEmpty() && !populateViewData(v))
        return false;
    if (!verifySpec(true))
        return false;
    needVerify = false;
    const QStringList &f = v->fields;
    viewTitle = searchshared::viewTitle(f);
    const int n = f.at(12).toInt();
    if (n <= 0)
        return doFilter();
    const TaskMode asked = decodeViewTaskMode(n, perm);
    viewLevel = asked.signLevel;
    viewWorkMode = asked.workMode;
    viewDoEc = asked.doEc;
    return doTask(false);
}
