/*
 * Common part of the dialogs that search a record table: it reads the criteria boxes, checks them
 * and steps through the table to matching cells or rows. Edits to the boxes reach slots that
 * restart the search and switch the Find button. Before an action, prepareAction has the criteria
 * validated, and checkCriteria parses them into range lists plus a readable text, which the
 * membership tests then consult. The flag specDirty tells whether parsing is due, and newSearch
 * whether the walk starts at the table's edge or goes on from the current cell. startForm has to
 * run before the other methods, as it creates the widgets they use.
 */
#include "lists/gui/FieldSearchForm.h"

#include "lists/gui/FindFieldShared.h"
#include "lists/gui/SearchLookups.h"
#include "lists/gui/SearchShared.h"
#include "lists/gui/common/TodayText.h"
#include "lists/gui/common/VXgridView.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "status/select/ListSelect.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SubjectForm.h"
#include "util/Beep.h"
#include "util/KeyFilters.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

using namespace fieldsearch;
using namespace searchshared;

FieldSearchForm::FieldSearchForm(QWidget *parent)
    : SearchDialog(parent)
{ }

// With a parent set, Qt deletes the sub-dialogs along with that parent, possibly before this
// destructor runs, so deleting them here as well could free them twice.
FieldSearchForm::~FieldSearchForm()
{
    if (ownsSubDialogs) {
        delete subjectForm;
        delete resetAsk;
        delete fieldLook;
    }
}

// setupUi comes first because layOutForm and the button texts need the widgets. For the
// sub-dialogs' parent, subParent wins, then an embedded form takes itself, and a free-standing one
// takes its own parent, which may be null.
void FieldSearchForm::startForm(bool embeddedForm, QWidget *parent, QWidget *subParent)
{
    setupUi(this);
    setWindowTitle(trForm("Ostrella - Search"));
    layOutForm();

    embedded = embeddedForm;
    dlgParent = subParent ? subParent : (embedded ? this : parent);
    // Without a dialog parent the sub-dialogs are top-level windows, and
    // this dialog deletes them.
    ownsSubDialogs = dlgParent == nullptr;

    findBtn->setText(trForm("&Find"));

    fieldLook = new LookForm(dlgParent, true);
    fieldLook->lookList->setFont(lookupFont());
    fieldLook->setWindowTitle(QStringLiteral("Ostrella") + trForm(" - Fields..."));
}

// Patients picked by criteria belong to the previous study, so that choice is dropped. The two
// sub-dialogs may not exist yet when the study arrives, hence the tests.
void FieldSearchForm::takeStudy(Study *s)
{
    use_criteria_pids = false;
    study = s;
    mesgLbl->clear();
    slotSetFindLabel();
    if (subjectForm)
        subjectForm->setStudy(s);
    if (listSelect)
        listSelect->setStudy(s);
}

void FieldSearchForm::layOutForm()
{
    setModal(false);
    // Closing this window must not count as closing the last one, which could end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAllowPipe(expVal, true);
    mesgLbl->clear();
    addTaskBtn->setEnabled(false);
    findBtn->setEnabled(false);
    criteriaLbl->hide();

    // Equal minimum widths keep the labels and check boxes of neighbouring rows in line whatever
    // the translated texts measure.
    numLbl->setMinimumWidth(mdfLbl->sizeHint().width());
    for (QCheckBox *box : { fldCk, viCk, qpCk, rpCk, dfCk })
        box->setMinimumWidth(qeCk->sizeHint().width());
    for (QCheckBox *box : { vmCk, rrCk, diCk })
        box->setMinimumWidth(qoCk->sizeHint().width());

    for (QLineEdit *box :
        { listVal, findVal, rsnVal, qcVal, sidVal, pidVal, vstVal, pltVal, lvlVal, crtVal, mdfVal, expVal, progVal }) {
        // The custom policy replaces Qt's own edit menu with a signal, which
        // slotCustomContextMenuRequested answers.
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, &FieldSearchForm::slotCustomContextMenuRequested);
    }
    setLookupBoxes(sidVal, vstVal, pltVal, lvlVal);
    expEditMenu = new VXeditMenu(this, false, false);
    expEditMenu->attachWidget(expVal);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(listVal);
}

void FieldSearchForm::wireForm(bool lostStatus)
{
    connect(newTaskBtn, &QPushButton::clicked, this, &FieldSearchForm::slotNewTask);
    connect(addTaskBtn, &QPushButton::clicked, this, &FieldSearchForm::slotAddTask);
    connect(findBtn, &QPushButton::clicked, this, &FieldSearchForm::slotFind);
    connect(resetBtn, &QPushButton::clicked, this, &FieldSearchForm::slotReset);
    connect(cancelBtn, &QPushButton::clicked, this, &FieldSearchForm::slotCancel);
    connect(listBtn, &QToolButton::clicked, this, &FieldSearchForm::slotFieldLookup);
    for (QLineEdit *box : { findVal, rsnVal, qcVal })
        connect(box, &QLineEdit::textChanged, this, &FieldSearchForm::slotSetSearchAlg);
    connect(listVal, &QLineEdit::textChanged, this, &FieldSearchForm::slotFieldListChanged);
    // Qt calls slots in the order they were connected, so for these two boxes slotEnableFindValue
    // has run before slotSetSearchAlg, connected further down, looks at the form.
    for (QCheckBox *box : { fldCk, anyCk })
        connect(box, &QCheckBox::toggled, this, &FieldSearchForm::slotEnableFindValue);
    connect(sidBtn, &QToolButton::clicked, this, &FieldSearchForm::slotSiteLookup);
    connect(pidBtn, &QToolButton::clicked, this, &FieldSearchForm::slotPatientLookup);
    connect(vstBtn, &QToolButton::clicked, this, &FieldSearchForm::slotVisitLookup);
    connect(pltBtn, &QToolButton::clicked, this, &FieldSearchForm::slotPlateLookup);
    connect(lvlBtn, &QToolButton::clicked, this, &FieldSearchForm::slotLevelLookup);
    connect(expBtn, &QToolButton::clicked, this, &FieldSearchForm::slotExpressionEditor);
    for (QLineEdit *box : { sidVal, pidVal, vstVal, pltVal, lvlVal, crtVal, mdfVal, expVal, progVal })
        connect(box, &QLineEdit::textChanged, this, &FieldSearchForm::slotSetSearchRecAlg);
    for (QCheckBox *box : { fldCk, anyCk, viCk, vmCk, vbCk, qpCk, qoCk, qrCk, qiCk, qeCk, rpCk, rrCk, raCk })
        connect(box, &QCheckBox::toggled, this, &FieldSearchForm::slotSetSearchAlg);
    for (QCheckBox *box : { dfCk, diCk, dpCk })
        connect(box, &QCheckBox::toggled, this, &FieldSearchForm::slotSetSearchRecAlg);
    if (lostStatus)
        connect(dlCk, &QCheckBox::toggled, this, &FieldSearchForm::slotSetSearchRecAlg);
    connect(filterCk, &QCheckBox::toggled, this, &FieldSearchForm::slotSetFindLabel);
    connect(filterCk, &QCheckBox::toggled, this, &FieldSearchForm::slotToggleFilter);
    connect(progBox, &QGroupBox::toggled, this, &FieldSearchForm::slotToggleProgram);
}

// Gives the form its smallest size. An embedded form loses its misc and button frames, so its
// minimum height is the sum of the field, data and program parts plus 10 pixels.
void FieldSearchForm::fitForm(bool embedded)
{
    setMinimumSize(sizeHint());
    if (!embedded)
        return;
    progBox->setMaximumHeight(progBox->sizeHint().height());
    progBox->setCheckable(false);
    miscFm->hide();
    btnFm->hide();
    setMinimumHeight(fieldFm->sizeHint().height() + dataFm->sizeHint().height() + progBox->sizeHint().height() + 10);
    setMinimumWidth(490);
    resize(minimumSize());
}

// ---- criteria texts ---------------------------------------------------------------------------

QString FieldSearchForm::getSidList() const
{
    return criterion(sidVal);
}

QString FieldSearchForm::getVstList() const
{
    return criterion(vstVal);
}

QString FieldSearchForm::getLvlList() const
{
    return criterion(lvlVal);
}

QString FieldSearchForm::getCrtList() const
{
    return criterion(crtVal);
}

QString FieldSearchForm::getMdfList() const
{
    return criterion(mdfVal);
}

QString FieldSearchForm::getExpList() const
{
    return expressionCriterion(expVal);
}

// Without patient criteria this is the typed text with its white space tidied, or "*" when the box
// is empty. With criteria, a free-standing dialog gives the patient IDs found.
QString FieldSearchForm::getPidList() const
{
    // Patients taken from criteria that matched nobody read as the empty
    // list, which no record meets.
    if (use_criteria_pids && !embedded)
        return pidCriteriaIds;
    QString text = pidVal->text().simplified();
    // An embedded form hands on the criteria text instead of patient numbers, which is why
    // checkCriteria does not parse it as ranges.
    if (use_criteria_pids)
        text = viewPidCriteria;
    return text.isEmpty() ? QStringLiteral("*") : text;
}

void FieldSearchForm::slotPatientLookup()
{
    if (runPatientLookup(subjectForm, embedded, pidCriteria, pidCriteriaSpec, pidCriteriaIds, viewPidCriteria,
            use_criteria_pids, pidVal, criteriaLbl))
        emit SpecChanged();
}

void FieldSearchForm::clearPatientCriteria()
{
    use_criteria_pids = false;
    pidCriteriaSpec.clear();
    pidCriteria.clear();
    viewPidCriteria.clear();
    // This must be "*" and not empty: an empty ID list means that no patient matched.
    pidCriteriaIds = QStringLiteral("*");
    if (subjectForm)
        subjectForm->clear();
    criteriaLbl->hide();
}

QString FieldSearchForm::getProgName() const
{
    return programCriterion(embedded, progBox, progVal);
}

// First half of a criteria change: Find goes off and the next walk starts afresh. criteriaTaken is
// the second half and switches Find on again if something is left to search for.
void FieldSearchForm::startCriteriaChange()
{
    newSearch = true;
    mesgLbl->clear();
    slotSetFindLabel();
    findBtn->setEnabled(false);
}

void FieldSearchForm::criteriaTaken(int otherBits)
{
    // One kind of criterion is enough: a field search, a record criterion in otherBits, or a
    // program name.
    findBtn->setEnabled(searchAlg > 0 || otherBits > 0 || !getProgName().isEmpty());
    if (embedded)
        emit SpecChanged();
}

// A field list just narrows where to look, so it makes the criteria due for parsing but leaves the
// Find button as it is.
void FieldSearchForm::slotFieldListChanged()
{
    specDirty = true;
    if (embedded)
        emit SpecChanged();
}

// Also takes back the "Find Next" and "OK" texts that showHit and endWalk put on the button.
void FieldSearchForm::slotSetFindLabel()
{
    findBtn->setText(filterCk->isChecked() ? trForm("&Filter") : trForm("&Find"));
}

// A program works together with the filter, so switching it on ticks filterCk. The record criteria
// are refreshed by a direct call because the filter box's own signals do not lead there.
void FieldSearchForm::slotToggleProgram()
{
    if (progBox->isChecked())
        filterCk->setChecked(true);
    slotSetSearchRecAlg();
}

// Tells which record criteria are filled in, where "*" stands for no limit. The bits are those
// checkCriteria puts into recordAlg: site and visit together give 0x002 | 0x008 = 0x00a. Texts are
// not parsed here, so an invalid one sets its bit too.
int FieldSearchForm::recordCriteriaBits() const
{
    const QString star = QStringLiteral("*");
    int bits = 0;
    if (getSidList() != star)
        bits |= 0x002;
    if (getPidList() != star)
        bits |= 0x004;
    if (getVstList() != star)
        bits |= 0x008;
    if (getPltList() != star)
        bits |= 0x100;
    if (getLvlList() != star)
        bits |= 0x010;
    if (getCrtList() != star)
        bits |= 0x020;
    if (getMdfList() != star)
        bits |= 0x040;
    if (getExpList() != star)
        bits |= 0x080;
    return bits;
}

// ---- membership -------------------------------------------------------------------------------

bool FieldSearchForm::isSidInList(long long patientId) const
{
    // The site is found from the patient ID through the study's centers, so without a study no
    // patient passes.
    return study && sidList.isInRange(study->centers.FindCenter(quint64(patientId)));
}

bool FieldSearchForm::isPidInList(long long patientId) const
{
    return pidList.isInRange(quint64(patientId));
}

bool FieldSearchForm::isVstInList(int visit) const
{
    // A negative visit turns into a very large number here: -1 becomes 4294967295, far above the
    // 65535 that the criteria accept.
    return vstList.isInRange(unsigned(visit));
}

bool FieldSearchForm::isPltInList(int plate) const
{
    return pltList.isInRange(unsigned(plate));
}

bool FieldSearchForm::isLvlInList(int level) const
{
    return lvlList.isInRange(unsigned(level));
}

bool FieldSearchForm::isStaInList(int status) const
{
    return staList.isInRange(unsigned(status));
}

bool FieldSearchForm::stampInList(const QString &stamp, const Q_UINT64RangeList &list) const
{
    // The list holds day numbers, so the stamp is turned into one before comparing. A result of 0
    // or less fails whatever the list contains.
    const int day = recordStampDay(stamp, study ? study->getStartYear() : 0);
    return day > 0 && list.isInRange(quint64(day));
}

bool FieldSearchForm::isCrtInList(const QString &stamp) const
{
    return stampInList(stamp, crtList);
}

bool FieldSearchForm::isMdfInList(const QString &stamp) const
{
    return stampInList(stamp, mdfList);
}

// ---- lookups and edit menus -------------------------------------------------------------------

void FieldSearchForm::slotFieldSelected(const QString &value)
{
    // An empty value leaves the field list already typed untouched.
    if (!value.isEmpty())
        listVal->setText(value);
}

// The editor is found by keyboard focus, not by the signal's sender. The expression box has its
// own menu; if none of the other boxes has the focus, the shared menu stays attached to the editor
// it served last.
void FieldSearchForm::slotCustomContextMenuRequested()
{
    QWidget *focus = focusWidget();
    if (focus == expVal) {
        if (expEditMenu)
            expEditMenu->menu()->exec(QCursor::pos());
        return;
    }
    if (!editMenu)
        return;
    // Cut, copy and paste act on the editor the user clicked, the program
    // name's too.
    for (QLineEdit *box :
        { listVal, findVal, rsnVal, qcVal, sidVal, pidVal, vstVal, pltVal, lvlVal, crtVal, mdfVal, progVal }) {
        if (focus == box) {
            editMenu->attachWidget(box);
            break;
        }
    }
    editMenu->menu()->exec(QCursor::pos());
}

bool FieldSearchForm::confirmFilter(int count)
{
    return askApplyFilter(this, "FindField", windowTitle(), trForm("<b>%1</b> records found.").arg(count));
}

// Gate before searching, filtering and making tasks. A missing value or invalid criteria are
// reported to the user, while a missing or empty table just stops the action without a message.
bool FieldSearchForm::prepareAction()
{
    mesgLbl->clear();
    // Bit 0x2 stands for a search that needs a value to compare with, so blank text is refused
    // here before the criteria are parsed.
    if ((searchAlg & 0x2) && findVal->text().trimmed().isEmpty()) {
        mesgLbl->setText(trForm("Please specify field value to search."));
        findVal->setFocus(Qt::OtherFocusReason);
        findBtn->setEnabled(false);
        return false;
    }
    if (!validateSpec(true))
        return false;
    const VXgridView *table = searchTable();
    return table && table->rowCount() > 0;
}

// Boxes that change here emit their signals and run the connected slots, but one that is already
// empty or unticked emits nothing. The state is therefore reset explicitly instead of relying on
// those slots.
void FieldSearchForm::clearFormCriteria()
{
    searchAlg = 0;
    newSearch = true;
    specDirty = true;
    mesgLbl->clear();
    slotSetFindLabel();
    findBtn->setEnabled(false);
    pidVal->setEnabled(true);
    for (QCheckBox *box :
        { fldCk, anyCk, viCk, vmCk, vbCk, qpCk, qoCk, qrCk, qiCk, qeCk, dfCk, diCk, dpCk, dlCk, rpCk, raCk, rrCk })
        box->setChecked(false);
    for (QLineEdit *box :
        { listVal, findVal, rsnVal, qcVal, sidVal, pidVal, vstVal, pltVal, lvlVal, crtVal, mdfVal, expVal })
        box->clear();
}

void FieldSearchForm::slotReset()
{
    // The question is built once and kept, so a tick on "Do not show this message again" is
    // remembered and later resets skip it.
    if (!resetAsk) {
        resetAsk = new AskForm(dlgParent);
        resetAsk->setOptionVisible(true, trForm("Do not show this message again"));
        resetAsk->setMesg(windowTitle(),
            trForm("OK to reset the data table to show all records<br>and clear the search criteria?"), QString(),
            false);
        resetAsk->setMinimumSize(resetAsk->sizeHint());
    }
    if (!resetAsk->isOptionSelected() && resetAsk->exec() != 1)
        return;
    // The criteria are cleared before the signal goes out, so its receivers find the form already
    // empty.
    clearSpec();
    emit ShowAllRecord();
}

void FieldSearchForm::slotCancel()
{
    mesgLbl->clear();
    slotSetFindLabel();
    reject();
}

void FieldSearchForm::slotNewTask()
{
    if (prepareAction())
        doTask(false);
}

void FieldSearchForm::slotFind()
{
    if (!prepareAction() || !hasFindCriteria())
        return;
    if (filterCk->isChecked())
        doFilter();
    else
        doSearch();
}

void FieldSearchForm::slotAddTask()
{
    if (prepareAction())
        doTask(true);
}

// listSelect and subjectForm must both exist by now; unlike takeStudy, this does not test for
// them.
void FieldSearchForm::setEdcTask(EdcTask *task)
{
    edcTask = task;
    listSelect->setEdcTask(task);
    subjectForm->setEdcTask(task);
}

void FieldSearchForm::setEnableMergeTask()
{
    addTaskBtn->setEnabled(edcTask && int(edcTask->getSelectMode()) != 0);
}

// QWidget::show is not virtual, so a call through a base class pointer would bypass this method
// and prepare() with it.
void FieldSearchForm::show()
{
    prepare();
    QDialog::setVisible(true);
}

int FieldSearchForm::exec()
{
    prepare();
    return QDialog::exec();
}

// Counterpart of slotToggleProgram: switching the filter off also switches the program off. The
// exchange ends there, since slotToggleProgram ticks the filter just for a checked program box.
void FieldSearchForm::slotToggleFilter()
{
    if (!filterCk->isChecked() && progBox->isCheckable() && progBox->isChecked())
        progBox->setChecked(false);
}

// ---- walking the table ------------------------------------------------------------------------

bool FieldSearchForm::isUp() const
{
    return upChk->isChecked();
}

bool FieldSearchForm::isRowVisible(int row) const
{
    const VXgridView *table = searchTable();
    return table && row >= 0 && row < table->rowCount() && !table->isRowHidden(row);
}

bool FieldSearchForm::isColumnVisible(int col) const
{
    const VXgridView *table = searchTable();
    return table && col >= 0 && col < table->columnCount() && !table->isColumnHidden(col);
}

// Hidden columns and fields outside the field list cannot match. The cell's value is tried first,
// and its queries and reasons are looked at just when the value did not match.
bool FieldSearchForm::cellMatches(int row, int col)
{
    if (!isColumnVisible(col) || !isFldInList(col))
        return false;
    if ((searchAlg & ValueBits) && searchData(row, col))
        return true;
    return (searchAlg & (QueryBits | ReasonBits)) && searchMeta(row, col);
}

// Parsing is skipped while nothing has changed since the last success. A failed check leaves
// specDirty set, so the next attempt parses and reports again.
bool FieldSearchForm::validateSpec(bool showErrors)
{
    if (!specDirty)
        return true;
    if (!verifySpec(showErrors))
        return false;
    specDirty = false;
    return true;
}

// errorText is kept even when showErrors is off, so the reason for a failure can still be read
// afterwards.
bool FieldSearchForm::endCheck(const QString &errors, QWidget *focus, bool showErrors, QWidget *boxParent)
{
    if (errors.isEmpty())
        return true;
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    errorText = trForm("Error found in the selection criteria: %1").arg(errors);
    if (showErrors)
        showCriteriaError(boxParent, errorText);
    return false;
}

// Parses the criteria and builds the readable text line by line in the same order. Errors are
// gathered instead of stopping at the first, so the user sees them together.
bool FieldSearchForm::checkCriteria(const CheckRules &rules, bool showErrors)
{
    recordSpec.clear();
    errorText.clear();
    recordAlg = 0;
    QString errors;
    QWidget *focus = nullptr;
    // An empty text means success, which lets the result of takeRanges be passed straight in. The
    // focus goes to the first box that failed.
    auto fail = [&](const QString &text, QWidget *box) {
        if (text.isEmpty())
            return;
        errors += text;
        if (!focus)
            focus = box;
    };
    auto words = [&](const char *text) { return rules.translateAll ? trForm(text) : QString::fromLatin1(text); };
    const QString star = QStringLiteral("*");

    if (getSidList() != star && getPidList() != star) {
        recordAlg |= 0x002;
        fail(words("<br>- specify at most one of 'Site' or 'Patient ID'"), sidVal);
    } else if (getSidList() != star) {
        // The limit passed is one above the highest value named in the message, here 21461 for
        // 0~21460. The visit, page and level checks below follow the same pattern.
        fail(takeRanges(getSidList(), 0x002, sidList, 21461ull, rules.top64, false, trForm("    sites="),
                 words("<br>- invalid site specified"),
                 trForm("<br>- site is out of range; valid range is %1").arg(QStringLiteral("0~21460"))),
            sidVal);
    } else if (getPidList() != star) {
        recordAlg |= 0x004;
        // In a free-standing dialog the IDs found by criteria are parsed like typed ones, but the
        // text shows the criteria in place of the ID list.
        if ((embedded && use_criteria_pids) || parseRanges(pidList, getPidList()))
            recordSpec
                += trForm("    patients=") + (use_criteria_pids ? pidCriteriaSpec : getPidList()) + QLatin1Char('\n');
        else
            fail(words("<br>- invalid patient specified"), pidVal);
    }
    fail(takeRanges(getVstList(), 0x008, vstList, 65536u, rules.top32, false, trForm("    visits="),
             words("<br>- invalid assessment specified"),
             trForm("<br>- assessment is out of range; valid range is %1").arg(QStringLiteral("0~65535"))),
        vstVal);
    fail(takeRanges(getPltList(), 0x100, pltList, 502u, rules.top32, true, trForm("    plates="),
             words("<br>- invalid page specified"),
             trForm("<br>- page is out of range; valid range is %1").arg(QStringLiteral("1~501"))),
        pltVal);
    recordSpec += rules.sourceLine;
    if (!parseRanges(fldList, getFldList())) {
        // Under this rule a bad field list replaces the errors gathered so far; those from the
        // checks further down are still added.
        if (rules.fieldListResets) {
            errors.clear();
            focus = nullptr;
        }
        fail(words("<br>- invalid field list specified"), listVal);
    }
    fail(takeRanges(getLvlList(), 0x010, lvlList, 8u, rules.top32, false, trForm("    levels="),
             words("<br>- invalid level specified"),
             trForm("<br>- level is out of range; valid range is %1~%2").arg(0).arg(7)),
        lvlVal);
    // With statusAlways the status bit and line are written even when the list is "*".
    if (rules.statusAlways || getStaList() != star) {
        recordAlg |= 0x001;
        parseRanges(staList, getStaList());
        recordSpec += trForm("    status=") + recStatusToLabels(getStaList()) + QLatin1Char('\n');
    }
    if (!takeDates(getCrtList(), 0x020, crtList, trForm("    creation="), rules.dateLeadDigit))
        fail(words("<br>- invalid creation specified"), crtVal);
    if (!takeDates(getMdfList(), 0x040, mdfList, trForm("    modification="), rules.dateLeadDigit))
        fail(words("<br>- invalid modification specified"), mdfVal);
    if (getExpList() != star) {
        recordAlg |= 0x080;
        // The messages are joined as rich text, so the error is escaped; a "<" in it would
        // otherwise be read as markup.
        const QString error = expressionError(getExpList());
        if (error.isEmpty())
            recordSpec += trForm("    expression=") + getExpList() + QLatin1Char('\n');
        else
            fail(trForm("<br>- Expression: ") + error.toHtmlEscaped(), expVal);
    }
    if (!getProgName().isEmpty())
        recordSpec += trForm("    program=") + getProgName() + QLatin1Char('\n');
    // Under clearBare the text is emptied when neither a record criterion nor a program was given,
    // which also drops the source line.
    if (rules.clearBare && recordAlg == 0 && getProgName().isEmpty())
        recordSpec.clear();

    return endCheck(errors, focus, showErrors, dlgParent);
}

// Parses one date criterion into day numbers, the form stampInList compares. "*" succeeds without
// setting the bit or adding a line.
bool FieldSearchForm::takeDates(
    const QString &text, int bit, Q_UINT64RangeList &days, const QString &line, bool leadDigit)
{
    if (text == QLatin1String("*"))
        return true;
    recordAlg |= bit;
    QString shown = text;
    // The word is replaced before parsing, so the readable text names the actual date.
    shown.replace(QLatin1String("today"), todayText());
    // A full YY/MM/DD date has eight characters: "24/05/01" passes this test, while "24/5/1" with
    // six is refused.
    if (leadDigit && (shown.size() < 8 || !shown.at(0).isDigit()))
        return false;
    VXdateTime dt;
    dt.setStartYear(study ? study->getStartYear() : 0);
    QString julian;
    if (!dt.isValidRange(shown, julian, QStringLiteral("YY/MM/DD")) || !parseRanges(days, julian))
        return false;
    recordSpec += line + shown + QLatin1Char('\n');
    return true;
}

// Builds the opening lines of a task's description and also updates the view name in the task.
// Adding to a task leaves the name it already has.
QString FieldSearchForm::taskSpecHeading(
    EdcTask *task, bool fresh, bool byView, const QString &view, const QString &valueSpec) const
{
    QString spec;
    if (fresh && byView) {
        spec = trForm("  by view: ") + view + QLatin1Char('\n');
        // The part before the first " - " is stored, so "V1 - Baseline" gives "V1".
        task->setTaskViewName(view.section(QStringLiteral(" - "), 0, 0));
    } else if (fresh) {
        spec = trForm("  by data list:\n");
        task->setTaskViewName(QString());
    } else {
        spec = trForm(" +by data list:\n");
    }
    if (!valueSpec.isEmpty())
        spec += trForm("   data fields:\n") + valueSpec;
    return spec;
}

// metaObject() is virtual, so texts are looked up under the class name of the actual dialog; tr()
// would use this class's name.
QString FieldSearchForm::trForm(const char *text) const
{
    return QCoreApplication::translate(metaObject()->className(), text);
}

// A fresh walk covered the whole table, so repeating it is pointless and Find stays off until the
// criteria change. A walk that began at an earlier hit offers to start over, which newSearch
// arranges.
void FieldSearchForm::endWalk(bool fresh)
{
    if (fresh) {
        findBtn->setEnabled(false);
        mesgLbl->setText(trForm("No records match the search criteria."));
        newSearch = false;
    } else {
        findBtn->setText(trForm("&OK"));
        mesgLbl->setText(trForm("Finished searching. OK to search from the beginning?"));
        newSearch = true;
    }
    systemBeep();
}

void FieldSearchForm::showHit(
    int row, int col, const QString &patient, const QString &visit, const QString &plate, const QString &field)
{
    // A null field means that the record as a whole matched; an empty but non-null name still
    // counts as a field.
    if (!field.isNull())
        mesgLbl->setText(trForm("Found record [%1,%2,%3] at field: %4").arg(patient, visit, plate, field));
    else
        mesgLbl->setText(trForm("Found record [%1,%2,%3]").arg(patient, visit, plate));
    findBtn->setText(trForm("&Find Next"));
    VXgridView *table = searchTable();
    // Auto scroll is off while the current cell moves, so that the view's own scrolling does not
    // interfere with doScrollTo.
    table->setAutoScroll(false);
    table->slotAboutToChange(row, col);
    table->setAutoScroll(true);
    table->doScrollTo(table->currentRow());
    newSearch = false;
}

bool FieldSearchForm::nextCell(int row, int col, int *nextRow, int *nextCol)
{
    const VXgridView *table = searchTable();
    if (!table)
        return false;
    return nextShownCell(
        row, col, isUp() ? -1 : 1, table->rowCount(), table->columnCount(), walksByCell(),
        [this](int r) { return isRowVisible(r); }, [this](int c) { return isColumnVisible(c); }, nextRow, nextCol);
}

// Gives the cell where the next step of the search begins and returns false when there is none.
// After a hit the walk goes on from the table's current cell, so moving the cursor moves the
// starting point.
bool FieldSearchForm::currCell(int *row, int *col)
{
    const VXgridView *table = searchTable();
    if (!table)
        return false;
    if (!newSearch)
        return nextCell(table->currentRow(), table->currentColumn(), row, col);
    const int rows = table->rowCount();
    const int step = isUp() ? -1 : 1;
    int r = isUp() ? rows - 1 : 0;
    // Skips hidden rows from the starting edge: going up through five rows with 4 and 3 hidden,
    // the walk starts at row 2.
    while (r >= 0 && r < rows && !isRowVisible(r))
        r += step;
    if (r < 0 || r >= rows)
        return false;
    // A search without field criteria keeps the user's column, since the cells themselves are not
    // compared. With no current cell the column is -1 and is raised to 0 below.
    int c = table->currentColumn();
    if (searchAlg > 0)
        c = isUp() ? table->columnCount() - 1 : 0;
    if (c < 0)
        c = 0;
    // A walk by rows tests the row's record, not a cell: a hidden column
    // must not pass over the first shown row.
    if (isColumnVisible(c) || !walksByCell()) {
        *row = r;
        *col = c;
        return true;
    }
    return nextCell(r, c, row, col);
}
