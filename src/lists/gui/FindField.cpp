// The field search of a plate listing: construction, its two modes, the
// widgets' wiring, the criteria and their check, and the button slots.
// Find, filter and task are in FindFieldSearch.cpp, saved views in
// FindFieldView.cpp.

#include "lists/gui/FindField.h"

#include "entry/FieldData.h"
#include "expr/ExprEval.h"
#include "expr/ExprSources.h"
#include "expr/gui/ExprForm.h"
#include "lists/ListData.h"
#include "lists/gui/FindFieldShared.h"
#include "lists/gui/SearchLookups.h"
#include "lists/gui/SearchShared.h"
#include "lists/gui/common/VXtableView.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "model/Study.h"
#include "status/select/ListSelect.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SubjectForm.h"
#include "util/KeyFilters.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTableWidget>

using namespace fieldsearch;
using namespace searchshared;

// ---- construction ---------------------------------------------------------------------

FindField::FindField(QWidget *parent, bool standalone, QWidget *dialogParent)
    : FieldSearchForm(parent)
{
    // Comes first because it sets what the rest of the constructor reads: dlgParent, the parent of
    // every dialog created below, and fieldLook, which is connected further down.
    startForm(!standalone, parent, dialogParent);

    lookupSet = new SearchLookups(dlgParent);

    criteriaLbl->setPixmap(criteriaPicture());

    subjectForm = new SubjectForm(dlgParent, standalone);
    exprForm = new ExprForm(dlgParent);
    exprEval = new ExprEval();
    listSelect = new ListSelect(dlgParent, LIST_SEARCH);

    connect(fieldLook, &LookForm::ValueSelected, this, &FindField::slotFieldSelected);
    wireForm(true);
    slotEnableFindValue();
    fitForm(embedded);
}

FindField::~FindField()
{
    // The evaluator is deleted in either mode, while the expression form and the task set dialog
    // are deleted here only when they have no parent; otherwise the parent deletes them, and
    // deleting them here as well would be wrong.
    delete exprEval;
    // The cached pickers go with their parent, or with the lookup set when
    // they have none.
    delete lookupSet;
    if (ownsSubDialogs) {
        delete exprForm;
        delete listSelect;
    }
}

void FindField::setTable(Study *s, VXtableView *t)
{
    takeStudy(s);
    table = t;
    if (s)
        userPerm = s->getUserPerm();
    // The assignment destroys the previous source, so the form and the evaluator must be given the
    // new pointer before either reads the table again.
    tableSource = std::make_unique<TableSource>(t);
    exprForm->setStudy(s);
    exprForm->setTable(tableSource.get());
    exprEval->setTable(tableSource.get());
    // Without a study the cutoff year falls back to 1900, and userPerm keeps its earlier value.
    exprEval->setCutoffYear(s ? s->getStartYear() : 1900);
}

void FindField::setListData(ListData *data, int prefs)
{
    listData = data;
    listPrefs = prefs;
    exprForm->setListData(data, prefs);
    exprEval->setListData(data, prefs);
    // Plate number 999 marks the listing of lost records; null data counts as an ordinary listing.
    slotShowLost(data && data->getPlateNumber() == 999);
}

void FindField::slotUpdate() { }

// ---- showing and the two record modes ---------------------------------------------------------------

void FindField::prepare()
{
    recordSpec.clear();
    valueSpec.clear();
    newTaskBtn->setEnabled(false);
    addTaskBtn->setEnabled(false);
    // Embedded, the plate comes from the view's list data; otherwise the table's own data source
    // decides below. The fallback of -1 there matches neither 999 nor 501.
    bool lost = embedded && listData && listData->getPlateNumber() == 999;
    if (table) {
        ListData *data = table->dataSource();
        const int plate = data ? data->getPlateNumber() : -1;
        if (!embedded && plate == 999)
            lost = true;
        const bool siteless = plate == 501;
        sidLbl->setVisible(!siteless);
        sidVal->setVisible(!siteless);
        sidBtn->setVisible(!siteless);
        if (siteless) {
            // The pages of plate 501 belong to no site.
            if (!sidVal->text().isEmpty()) {
                // The site editor is about to be hidden, and text left in it would go on narrowing
                // the search. Its signals are held while it is emptied, so the criteria bits are
                // recomputed by the explicit call that follows. On this plate both task buttons
                // stay disabled.
                const QSignalBlocker quiet(sidVal);
                sidVal->clear();
                slotSetSearchRecAlg();
            }
        } else {
            newTaskBtn->setEnabled(true);
            setEnableMergeTask();
        }
        newSearch = true;
        // Forces the next validateSpec to check again even if no editor was touched, since the
        // table may have changed since the last showing.
        specDirty = true;
    }
    // A program tick does not outlive a showing without the filter. In a view definition the group
    // has no tick, so it is left alone.
    if (!filterCk->isChecked() && progBox->isCheckable() && progBox->isChecked())
        progBox->setChecked(false);
    // Also refills valueSpec, cleared at the top, through takeValueTests; recordSpec stays empty
    // until the next check.
    slotShowLost(lost);
}

void FindField::slotShowLost(bool lost)
{
    // Set before takeValueTests runs at the end, because both that method and getFldList choose
    // their result by it.
    lostMode = lost;
    fieldFm->setVisible(!lost);
    statusLbl->setVisible(!lost);
    for (QCheckBox *box : { dfCk, diCk, dpCk, dlCk })
        box->setVisible(!lost);
    dataFm->setTitle(lost ? tr("Lost Records") : tr("Data Records"));
    pltLbl->setVisible(lost);
    pltVal->setVisible(lost);
    pltBtn->setVisible(lost);
    takeValueTests();
}

// ---- reacting to edits ------------------------------------------------------------------------

void FindField::slotSetSearchAlg()
{
    if (lostMode)
        return;
    searchAlg = 0;
    startCriteriaChange();
    takeValueTests();
    criteriaTaken(recAlg);
}

void FindField::takeValueTests()
{
    ValueTests tests;
    // The lost-records listing has no field tests: what the hidden field
    // group still holds must not narrow it.
    if (!lostMode)
        tests = readValueTests(*this, getFldList());
    searchAlg = tests.bits;
    findValue = tests.findValue;
    qcText = tests.qcText;
    rsnText = tests.rsnText;
    valueSpec = tests.spec;
}

void FindField::slotSetSearchRecAlg()
{
    specDirty = true;
    // recAlg follows the editors as they change, whereas recordAlg in the base class holds the
    // bits of the last check.
    recAlg = 0;
    startCriteriaChange();
    if (!lostMode) {
        // No box ticked and all four ticked both mean any status, so the bit is set only for one
        // to three ticks, in step with getStaList returning "*" otherwise. With one status box
        // ticked and texts for sites and visits, recAlg becomes 0x1 | 0x2 | 0x8 = 0xb.
        const bool all = dfCk->isChecked() && diCk->isChecked() && dpCk->isChecked() && dlCk->isChecked();
        if (!all && (dfCk->isChecked() || diCk->isChecked() || dpCk->isChecked() || dlCk->isChecked()))
            recAlg |= 0x001;
    }
    recAlg |= recordCriteriaBits();
    criteriaTaken(recAlg);
}

void FindField::slotEnableFindValue()
{
    // Copied from listVal rather than findVal, whose own base colour may have been greyed by an
    // earlier call.
    QPalette pal = listVal->palette();
    if (!fldCk->isChecked() && !anyCk->isChecked()) {
        pal.setBrush(QPalette::All, QPalette::Base, palette().brush(QPalette::Window));
        findVal->setPalette(pal);
        findVal->setEnabled(false);
    } else {
        findVal->setPalette(pal);
        findVal->setEnabled(true);
        findVal->setFocus();
    }
}

// ---- the buttons ------------------------------------------------------------------------------------

bool FindField::hasFindCriteria() const
{
    // A program alone is enough for Find, even with no value test or record criterion.
    return searchAlg != 0 || recAlg != 0 || !getProgName().isEmpty();
}

void FindField::slotExpressionEditor()
{
    editExpression(exprForm, expVal);
}

// ---- lookups ------------------------------------------------------------------------------------

// The field picker is rebuilt at each use: in the view definition from the
// view's list data with the view's header style, otherwise from the shown
// columns of the table.
void FindField::slotFieldLookup()
{
    if (!study)
        return;
    EdcUserPerm *perm = study->getUserPerm();
    QStringList values;
    if (embedded) {
        if (!listData)
            return;
        values = SearchLookups::listFieldValues(listData, listPrefs, perm);
    } else {
        if (!table)
            return;
        values = SearchLookups::tableFieldValues(table, perm);
    }
    fieldLook->clear();
    fieldLook->addValueList(values, true);
    SearchLookups::show(fieldLook, listVal);
}

// ---- criteria texts ---------------------------------------------------------------------------------

QString FindField::getPltList() const
{
    // The plate editor is hidden outside lost mode, so whatever text it still holds is ignored.
    return lostMode ? criterion(pltVal) : QStringLiteral("*");
}

QString FindField::getFldList() const
{
    return lostMode ? QStringLiteral("*") : criterion(listVal);
}

QString FindField::getStaList() const
{
    if (lostMode)
        return QStringLiteral("*");
    // The codes are appended in ascending order, which the comparison with "0,1,2,3" below relies
    // on. Ticking dfCk and dpCk gives "1,3"; ticking none or all gives "*".
    QStringList codes;
    if (dlCk->isChecked())
        codes.append(QStringLiteral("0"));
    if (dfCk->isChecked())
        codes.append(QStringLiteral("1"));
    if (diCk->isChecked())
        codes.append(QStringLiteral("2"));
    if (dpCk->isChecked())
        codes.append(QStringLiteral("3"));
    const QString text = codes.join(QLatin1Char(','));
    return text.isEmpty() || text == QLatin1String("0,1,2,3") ? QStringLiteral("*") : text;
}

// ---- membership -------------------------------------------------------------------------------------

bool FindField::isFldInList(int column) const
{
    FieldData *fd = table ? table->getFieldData(column) : nullptr;
    // Field criteria count from 1 and fd->column from 0, so column 4 is matched by 5 in the list.
    // A column without field data never matches.
    return fd && fldList.isInRange(unsigned(fd->column + 1));
}

// ---- the check ---------------------------------------------------------------------------------------

bool FindField::verifySpec(bool showErrors)
{
    // For a table of plate 12 the source line reads "    plate=12"; lost records get none, as
    // their plate is a criterion of its own.
    CheckRules rules;
    if (table && table->dataSource() && table->dataSource()->getPlateNumber() != 999)
        rules.sourceLine
            = tr("    plate=") + QString::number(table->dataSource()->getPlateNumber()) + QLatin1Char('\n');
    // A listing plate line alone describes no criterion.
    rules.clearBare = true;
    return checkCriteria(rules, showErrors);
}

QString FindField::expressionError(const QString &text)
{
    return exprEval->checkSyntax(text) ? QString() : exprEval->errorText;
}

void FindField::clearSpec()
{
    // Holds the dialog's own signals, such as SpecChanged, but not those of its child editors. The
    // earlier state is restored at the end, so a caller that had already blocked them stays
    // blocked.
    const bool blocked = blockSignals(true);
    recAlg = 0;
    clearFormCriteria();
    clearPatientCriteria();
    blockSignals(blocked);
}
