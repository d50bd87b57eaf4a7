/*
 * Runs a selection dialog that turns form entries into one request to the task set and remembers
 * what was last built. Edits set spec_changed; slotOkBtn has verifySpec check the entries and
 * write a readable description, sends the request and stores a snapshot in builtSpec. slotDoneBtn
 * builds again when isSpecChanged finds a difference from that snapshot, then accepts. exec saves
 * the task's modes beforehand, and reject puts them back if a build has happened since. The study
 * has to be set before lookups work, and a task before anything can be built.
 */
#include "tasks/gui/DataSelect.h"

#include "entry/FieldData.h"
#include "expr/ExprEval.h"
#include "expr/gui/ExprForm.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/gui/common/QcSpecForm.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SelectModes.h"
#include "tasks/gui/SubjectForm.h"
#include "tasks/gui/TaskLookupRows.h"
#include "util/Beep.h"
#include "util/KeyFilters.h"
#include "util/RangeLists.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXcomboBox.h"
#include "widgets/VXeditMenu.h"

#include <QKeyEvent>
#include <QTextEdit>

#include <cstdlib>

using namespace SelectModes;

// Tells that something was touched, not that it differs. A build does not reset it, which is why
// isSpecChanged goes on to compare the values.
bool DataSelect::spec_changed = false;
// True once a build has succeeded since the dialog was opened; exec resets it.
bool DataSelect::first_set = false;
// True from a successful build until Done or Cancel, the span in which reject has something to
// bring back.
bool DataSelect::undo_merge_on_cancel = false;
// While true, pidVal shows just a patient count, so the ids must be read from criteriaPids and not
// from the entry.
bool DataSelect::use_criteria_pids = false;
// Goes the other way from its name: false until exec has run, then true until setStudy or a new
// dialog resets it.
bool DataSelect::is_1st_open = false;
const QString DataSelect::LEVEL_ALL = QStringLiteral("*");

namespace {

// Gives the entry's text with outer blanks removed and inner runs reduced to one, so "  1   2 "
// becomes "1 2". A blank entry becomes "*", no restriction.
QString simplifiedOrAll(const QLineEdit *entry)
{
    const QString text = entry->text().simplified();
    return text.isEmpty() ? QStringLiteral("*") : text;
}

// Makes one indented line of the task description: line("plates", "1,5") gives "   plates=1,5" and
// a line break.
QString line(const char *key, const QString &value)
{
    return QStringLiteral("   ") + QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char('\n');
}

} // namespace

DataSelect::DataSelect(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // Keeps the closing of this dialog from counting as the last window closed, which could end
    // the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Select by Data Fields"));
    // The expression entry may hold '|'; the event filter refuses that key in the other entries.
    setAllowPipe(expVal, true);

    exprForm = new ExprForm(this);
    exprEval = new ExprEval;
    is_1st_open = false;
    use_criteria_pids = false;

    criteriaLbl->setPixmap(linkPicture(18));
    criteriaLbl->hide();

    subjectForm = new SubjectForm(this, true);
    qcSpecForm = new QcSpecForm(this);
    connect(qcSpecForm, &QcSpecForm::QcDetailChanged, this, &DataSelect::slotQcDetailChanged);

    // modeBox is assigned here and not by setupUi, so this has to come before the connection to
    // its signal and before modeBox is used.
    modeBox = makeEmptyBoxes(modeBoxFm, levelBox, ecChk);

    clearBtn->setToolTip(tr("Clear select specifications"));
    qcDetailBtn->setText(QString());
    qcDetailBtn->setIcon(QIcon(rightTriangle(18)));
    qcDetailBtn->setIconSize(QSize(18, 18));

    const int labelWidth = lvlLbl->sizeHint().width();
    // Brings the labels to at least the width of the level label so the entries line up; qMax
    // keeps a label that is already wider.
    for (QLabel *l : { sidLbl, taskLbl, descLbl, useLbl, progLbl })
        l->setMinimumWidth(qMax(l->minimumWidth(), labelWidth));

    for (QLineEdit *e : entries()) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, &DataSelect::slotCustomContextMenuRequested);
    }

    // The lookups open beside their entries, every list sorted.
    setLookupPlace({ this, true, false }, this);
    // Two menus are needed because this one stays with the expression entry, while editMenu is
    // moved by eventFilter to whichever entry has the focus.
    exprEditMenu = new VXeditMenu(this, false, false);
    exprEditMenu->attachWidget(expVal);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(ptnVal);
    qcSpecForm->setEditMenu(editMenu);

    connect(okBtn, &QPushButton::clicked, this, &DataSelect::slotOkBtn);
    connect(doneBtn, &QPushButton::clicked, this, &DataSelect::slotDoneBtn);
    connect(clearBtn, &QPushButton::clicked, this, &DataSelect::slotClearBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &DataSelect::slotCancelBtn);
    connect(qcDetailBtn, &QToolButton::clicked, this, &DataSelect::slotQcDetail);
    connect(siteBtn, &QToolButton::clicked, this, &DataSelect::slotSiteLookup);
    connect(visitBtn, &QToolButton::clicked, this, &DataSelect::slotVisitLookup);
    connect(plateBtn, &QToolButton::clicked, this, &DataSelect::slotPlateLookup);
    connect(fldBtn, &QToolButton::clicked, this, &DataSelect::slotFieldLookup);
    connect(lvlBtn, &QToolButton::clicked, this, &DataSelect::slotLevelLookup);
    connect(pidBtn, &QToolButton::clicked, this, &DataSelect::slotPatientLookup);
    connect(expBtn, &QToolButton::clicked, this, &DataSelect::slotExpressionEditor);
    connect(modeBox, &QComboBox::currentTextChanged, this, &DataSelect::slotSetLevelEnabled);
    // toggled comes from the button going off as well as from the one going on, so slotUseStatus
    // reads the buttons' state afresh and can run twice without harm.
    for (QRadioButton *r : { useRecCk, useQryCk, useRsnCk, useProgCk })
        connect(r, &QRadioButton::toggled, this, &DataSelect::slotUseStatus);
    // progVal is not in the list below because slotCheckProgram sets spec_changed itself.
    connect(progVal, &QLineEdit::textChanged, this, &DataSelect::slotCheckProgram);
    connect(pltVal, &QLineEdit::textChanged, this, &DataSelect::slotEnableExpression);
    for (QLineEdit *e :
        { sidVal, pidVal, vstVal, pltVal, fldVal, lvlVal, crtVal, mdfVal, resVal, crtBy, mdfBy, resBy, ptnVal, expVal })
        connect(e, &QLineEdit::textChanged, this, &DataSelect::slotSpecChanged);
    for (QLineEdit *e : entries()) {
        // expVal gets no filter, so '|' can be typed there and editMenu is never moved onto it.
        if (e != expVal)
            e->installEventFilter(this);
    }

    selS->hide();
    selH->hide();
    for (QWidget *w : std::initializer_list<QWidget *> { taskS, taskH, taskLbl, taskVal, taskBtn, taskFm, taskLine })
        w->hide();
    // Read before setMinimumHeight changes it, as both limits are worked out from the original
    // value.
    const int formMin = minimumHeight();
    const int taskHeight = taskFm->sizeHint().height();
    // Leaves 40 pixels of play in the height: a form minimum of 600 with a task part of 150 gives
    // a range of 410 to 450.
    setMinimumHeight(formMin - taskHeight - 40);
    setMaximumHeight(formMin - taskHeight);
    resize(minimumSize());

    // Brings labels and visibility in line with the initial choice, since no toggled signal has
    // called the slot yet.
    slotUseStatus();
    finalCk->setMinimumWidth(finalCk->minimumWidth() + 9);
    incompCk->setMinimumWidth(incompCk->minimumWidth() + 9);
    pendingCk->setMinimumWidth(pendingCk->minimumWidth() + 9);
}

DataSelect::~DataSelect()
{
    // Made without a parent, so it has to be deleted by hand.
    delete exprEval;
}

// The single list behind the context menus and the event filter. An entry added to the form has to
// be added here to get either.
QList<QLineEdit *> DataSelect::entries() const
{
    return { sidVal, pidVal, vstVal, pltVal, fldVal, lvlVal, crtVal, mdfVal, resVal, crtBy, mdfBy, resBy, ptnVal,
        expVal, progVal };
}

void DataSelect::setStudy(Study *s)
{
    // Patients found by criteria belong to the old study, so the flag goes down before anything
    // can read the patient list.
    use_criteria_pids = false;
    is_1st_open = false;
    study = s;
    // The kept lookups list the sites, visits and levels of the study they
    // were made for.
    dropKeptLookups();
    exprForm->setStudy(study);
    exprEval->setStudy(study);
    subjectForm->setStudy(study);
    fillForStudy(study, modeBox, levelBox, ecChk);
    if (study)
        qcSpecForm->setProbList(study->qcProbMap.getSortedCodeList(true), study->qcProbMap.getSortedLabelList(true));
    // Needs levelBox already filled by fillForStudy, because an empty level list changes which
    // modes are offered.
    fillModeBox(modeBox, !levelBox->count());
    // Comes after the boxes are filled, since it resets them to the preferences, and also empties
    // the criteria left from the previous study.
    slotClearBtn();
    modeBox->setFocus();
    // Done after slotClearBtn, which hands ecChk to the preference reset and could otherwise undo
    // this. With no study the box is checked too.
    if (!study || viewModeEc(study))
        ecChk->setChecked(true);
}

void DataSelect::setEdcTask(EdcTask *task)
{
    edcTask = task;
    subjectForm->setEdcTask(task);
    // Null without a task; the field lookup, the expression editor and the syntax check test for
    // that before they ask for plate data.
    listDataMap = task ? task->getDataMap() : nullptr;
}

// Starts a new session: the flags go down, the task's present modes are saved for reject, and the
// controls a build had locked are opened again.
int DataSelect::exec()
{
    first_set = false;
    spec_changed = false;
    undo_merge_on_cancel = false;
    if (edcTask) {
        // These four values are what reject writes back, so they must be taken before the first
        // build changes the task.
        savedWorkMode = EDC_Work(edcTask->getWorkMode());
        savedSelectMode = edcTask->getSelectMode();
        savedSignOffLevel = edcTask->signOffLevel();
        savedDoEc = edcTask->isDoEc();
    }
    okBtn->setText(tr("&Build Set"));
    modeBox->setEnabled(true);
    levelBox->setEnabled(modeBox->currentIndex() != EDC_WORK_VIEW);
    // The last argument is true on the first opening only, so later openings can be told apart
    // from it. is_1st_open is raised just after.
    if (study && edcTask)
        applyPreferences(study, edcTask, modeBox, levelBox, ecChk, !is_1st_open);
    is_1st_open = true;
    return QDialog::exec();
}

// Levels can be chosen in modes other than view, and only with a task whose preferences do not
// lock the level. In the remaining cases control falls through to the last line, which disables
// the box.
void DataSelect::slotSetLevelEnabled(const QString &mode)
{
    if (edcTask && !edcTask->isPrefSaveLevelLocked()) {
        if (mode != workModeLabel(EDC_WORK_VIEW)) {
            levelBox->setEnabled(true);
            ecChk->setChecked(true);
            return;
        }
        ecChk->setChecked(!study || viewModeEc(study));
    }
    levelBox->setEnabled(false);
}

// Adapts the form to the kind of selection. The buttons are read in the order data, queries,
// reasons, program and the first one checked wins, so at most one of the four flags is true.
void DataSelect::slotUseStatus()
{
    const bool data = useRecCk->isChecked();
    const bool queries = !data && useQryCk->isChecked();
    const bool reasons = !data && !queries && useRsnCk->isChecked();
    const bool program = !data && !queries && !reasons && useProgCk->isChecked();
    if (data) {
        // The same check boxes serve several kinds under other names, while their codes stay: the
        // first box gives "1" whether it reads Final or Approved.
        finalCk->setText(tr("Final"));
        incompCk->setText(tr("Incomplete"));
    } else if (queries) {
        finalCk->setText(tr("Resolved"));
        incompCk->setText(tr("Outstanding"));
    } else if (reasons) {
        finalCk->setText(tr("Approved"));
        incompCk->setText(tr("Rejected"));
    }
    if (!program) {
        // The lost box exists for data records only; getStatusList relies on this when it counts
        // four boxes for data and three for reasons.
        lostCk->setVisible(data);
        for (QWidget *w : std::initializer_list<QWidget *> { fldLbl, fldVal, fldBtn })
            w->setVisible(!data);
        fldLbl->setEnabled(!data);
        fldVal->setEnabled(!data);
        for (QWidget *w : std::initializer_list<QWidget *> { expLbl, expVal, expBtn }) {
            w->setVisible(data);
            w->setEnabled(data);
        }
    }
    recStaLbl->setVisible(!queries);
    statusFm->setVisible(!queries);
    for (QWidget *w :
        std::initializer_list<QWidget *> { crtByFm, mdfByFm, resLbl, resVal, resByFm, qcDetailLbl, qcDetailFm })
        w->setVisible(queries);
    for (QWidget *w : std::initializer_list<QWidget *> { recStaLbl, finalCk, incompCk, pendingCk, lostCk, selFm })
        w->setEnabled(!program);
    progLbl->setEnabled(program);
    progVal->setEnabled(program);
    if (program)
        progVal->setFocus();
    slotCheckProgram();
    // Has to run last: the lines above enable the expression entry for data whatever the plate,
    // and this disables it again unless one usable plate is entered.
    slotEnableExpression();
}

// Switches between the program entry and the selection frame. Build is blocked while a program is
// wanted but its entry is blank; Done is blocked as well if nothing has been built yet.
void DataSelect::slotCheckProgram()
{
    spec_changed = true;
    okBtn->setEnabled(true);
    doneBtn->setEnabled(true);
    if (useProgCk->isChecked()) {
        selFm->hide();
        progLbl->show();
        progVal->show();
        if (progVal->text().trimmed().isEmpty()) {
            okBtn->setEnabled(false);
            if (!first_set)
                doneBtn->setEnabled(false);
        }
    } else {
        progLbl->hide();
        progVal->hide();
        selFm->show();
    }
}

// Works out which single plate the expression and the field lookup refer to. Both numbers are zero
// when there is none, and other methods take zero as "not available".
void DataSelect::slotEnableExpression()
{
    exprPlate = 0;
    lookupPlate = 0;
    // Everything goes off first, so each early return below leaves the controls disabled and the
    // plate numbers at zero.
    for (QWidget *w : std::initializer_list<QWidget *> { expLbl, expVal, expBtn, fldBtn })
        w->setEnabled(false);
    if (!study)
        return;
    const QString text = pltVal->text().trimmed();
    bool ok = false;
    const unsigned number = text.toUInt(&ok);
    // One plain number of an existing plate is needed, since fields belong to a plate. With plate
    // 5 in the study "5" passes; "1-5" and "*" fail the conversion.
    if (!ok || text.isEmpty() || !study->getPlate(number))
        return;
    exprPlate = int(number);
    lookupPlate = int(number);
    if (useQryCk->isChecked() || useRsnCk->isChecked())
        fldBtn->setEnabled(true);
    if (useRecCk->isChecked()) {
        // Plate 501 takes no expression, so exprPlate goes back to zero, while lookupPlate keeps
        // 501.
        if (number == 501) {
            exprPlate = 0;
        } else {
            for (QWidget *w : std::initializer_list<QWidget *> { expLbl, expVal, expBtn })
                w->setEnabled(true);
        }
    }
}

void DataSelect::slotSpecChanged()
{
    spec_changed = true;
}

// Closes the dialog with a set in place, building one first if none exists or the entries differ
// from the last build.
void DataSelect::slotDoneBtn()
{
    if (!first_set || isSpecChanged())
        slotOkBtn();
    // Still false when the first build failed or was refused by the checks; the dialog then stays
    // open for a correction.
    if (!first_set)
        return;
    if (edcTask)
        edcTask->setMergeAccepted(true);
    // Lowered before accept, because the set is now kept and there is nothing left to undo.
    undo_merge_on_cancel = false;
    accept();
}

void DataSelect::slotCancelBtn()
{
    reject();
}

void DataSelect::reject()
{
    // Cancel, the window's close button and Escape all bring back the task
    // set from before the opening.
    if (edcTask && undo_merge_on_cancel) {
        edcTask->setMergeAccepted(false);
        edcTask->setSelectMode(savedSelectMode);
        edcTask->setWorkMode(savedWorkMode);
        edcTask->signLevel = savedSignOffLevel;
        edcTask->doEc = savedDoEc;
        edcTask->taskChanged();
    }
    // Keeps a second reject from writing the saved modes again.
    undo_merge_on_cancel = false;
    QDialog::reject();
}

void DataSelect::slotClearBtn()
{
    // The mode, level and check box go back to the preferences, not to empty.
    resetToPreferences(study, edcTask, modeBox, levelBox, ecChk);
    clearCriteriaEntries();
    exprPlate = 0;
    lookupPlate = 0;
    slotEnableExpression();
    slotUseStatus();
    slotQcDetailChanged(true);
    // Must follow the clearing above, as emptied entries and slotCheckProgram raise the flag. With
    // it down, Done after a build keeps that set and does not request one for the emptied form.
    spec_changed = false;
    use_criteria_pids = false;
    criteriaSpec.clear();
    criteriaString.clear();
    criteriaPids.clear();
    subjectForm->clear();
    criteriaLbl->hide();
}

// Tells whether Done has to build again. Values are compared with the snapshot, so changing plates
// from "1" to "12" and back counts as no change.
bool DataSelect::isSpecChanged() const
{
    // With nothing built there is no snapshot to compare with.
    if (!first_set)
        return true;
    if (!spec_changed)
        return false;
    const QString kind = getUseType();
    if (kind != builtSpec.kind)
        return true;
    // A program request uses no other entry, so the program text alone decides.
    if (kind == QLatin1String("program"))
        return getProgram() != builtSpec.program;
    // The field entry is hidden for data records, so its text is compared only for queries and
    // reasons.
    if ((kind == QLatin1String("qcs") || kind == QLatin1String("reasons")) && getFieldList() != builtSpec.fields)
        return true;
    if (getSiteList() != builtSpec.sites || getPatientList() != builtSpec.patients || getVisitList() != builtSpec.visits
        || getPlateList() != builtSpec.plates || getLevelList() != builtSpec.levels
        || getStatusList() != builtSpec.statuses || getCreateList() != builtSpec.creations
        || getModifyList() != builtSpec.modifications || getExpression() != builtSpec.expression
        || getPattern() != builtSpec.pattern)
        return true;
    // The resolution, the people and the query details are sent for queries alone or shown only
    // there, so they do not count for the other kinds.
    if (kind == QLatin1String("qcs")) {
        if (getResolveList() != builtSpec.resolutions || crtBy->text().simplified() != builtSpec.creator
            || mdfBy->text().simplified() != builtSpec.modifier || resBy->text().simplified() != builtSpec.resolver)
            return true;
        if (qcUsage != builtSpec.qcUsage || qcType != builtSpec.qcType || qcProblem != builtSpec.qcProblem
            || qcStatus != builtSpec.qcStatus || qcQuery != builtSpec.qcQuery || qcLastReport != builtSpec.qcLastReport
            || qcNote != builtSpec.qcNote || qcReply != builtSpec.qcReply)
            return true;
    }
    return false;
}

// Readers.

TaskControls DataSelect::controls() const
{
    // The base class fills in the controls the two dialogs share; the lines below add what only
    // this dialog knows.
    TaskControls c = DataSelectForm::controls();
    // currentIndex is -1 for an empty box; the first mode is reported then.
    c.modeIndex = qMax(0, modeBox->currentIndex());
    c.exprPlate = exprPlate;
    c.useCriteriaPids = use_criteria_pids;
    c.criteria = criteriaString;
    c.qcUsage = qcUsage;
    c.qcType = qcType;
    c.qcStatus = qcStatus;
    c.qcProblem = qcProblem;
    c.qcReport = qcLastReport;
    c.qcQuery = qcQuery;
    c.qcNote = qcNote;
    c.qcReply = qcReply;
    return c;
}

QString DataSelect::getPatientList() const
{
    if (use_criteria_pids)
        return criteriaPids;
    return simplifiedOrAll(pidVal);
}

// Returns status codes joined by commas: for data records, Final and Pending checked give "1,3".
// Queries take theirs from the detail form, since their check boxes are hidden.
QString DataSelect::getStatusList() const
{
    if (useQryCk->isChecked())
        return qcStatus.isEmpty() ? QStringLiteral("*") : qcStatus;
    QStringList codes;
    int boxes = 0;
    if (useRsnCk->isChecked()) {
        // The lost box is left out for reasons, so three checked boxes already mean all of them.
        boxes = 3;
    } else {
        boxes = 4;
        if (lostCk->isChecked())
            codes << QStringLiteral("0");
    }
    if (finalCk->isChecked())
        codes << QStringLiteral("1");
    if (incompCk->isChecked())
        codes << QStringLiteral("2");
    if (pendingCk->isChecked())
        codes << QStringLiteral("3");
    // No box and every box both mean no restriction, so both give "*".
    if (codes.isEmpty() || codes.size() == boxes || useProgCk->isChecked())
        return QStringLiteral("*");
    return codes.join(QLatin1Char(','));
}

// Gives the largest field count among the plates in plateRanges, and never less than 10.
// plateRanges is filled by verifySpec, so the result fits the entry only after its plate check has
// run.
int DataSelect::getMaxFieldNum() const
{
    if (!study)
        return 10;
    int limit = 10;
    for (Plate *p : study->plates) {
        if (!plateRanges.isInRange(p->getNumber()))
            continue;
        const int n = p->recordFieldCount();
        limit = qMax(limit, n);
    }
    return limit;
}

// Reads the form into the arguments, checks them and writes specText on the way. It does not stop
// at the first error: messages are gathered, shown together, and the focus goes to the first entry
// at fault. The range members keep the parsed lists afterwards.
bool DataSelect::verifySpec(QString &kind, QString &sites, QString &patients, QString &plates, QString &visits,
    QString &fields, QString &levels, QString &statuses, QString &creations, QString &modifications,
    QString &resolutions, QString &pattern, QString &creationDays, QString &modificationDays, QString &resolutionDays,
    QString &expression)
{
    specText.clear();
    VXdateTime dt;
    if (study)
        dt.setStartYear(study->getStartYear());
    kind = getUseType();
    sites = getSiteList();
    patients = getPatientList();
    plates = getPlateList();
    fields = getFieldList();
    visits = getVisitList();
    levels = getLevelList();
    statuses = getStatusList();
    creations = getCreateList();
    modifications = getModifyList();
    resolutions = getResolveList();
    pattern = getPattern();
    expression = getExpression();
    creationDays.clear();
    modificationDays.clear();
    resolutionDays.clear();
    // The readable sentence stands in for the ids here, as it is meant for the description;
    // slotOkBtn puts the ids back before the request.
    if (use_criteria_pids)
        patients = criteriaSpec;
    const QString today = dt.today(QStringLiteral("YY/MM/DD"));
    // The word "today" becomes the actual date before the ranges are parsed. This is done on
    // copies, so the entry and the snapshot keep the word.
    for (QString *d : { &creations, &modifications, &resolutions })
        d->replace(QLatin1String("today"), today);

    QString errors;
    QWidget *focus = nullptr;
    auto fail = [&](const QString &text, QWidget *entry) {
        errors += text;
        // Only the first failure sets the focus target; later ones just add their text.
        if (!focus)
            focus = entry;
    };
    const QString all = QStringLiteral("*");
    unsigned int pos = 0;

    // Two restrictions on the same patients are refused. Patients from criteria count here too,
    // since their sentence is not "*".
    if (sites != all && patients != all)
        fail(tr("<br>- specify at most one of 'Site' or 'Patient ID'"), sidVal);
    if (sites == all) {
        bool ok = true;
        // With criteria the text is a sentence and not a list of ids, so it must not reach the
        // range parser.
        if (!use_criteria_pids && !patientRanges.updateList(patients, pos)) {
            ok = false;
            fail(tr("<br>- invalid patient specified"), pidVal);
        }
        if (ok && patients != all)
            specText += line("patients", patients);
    } else if (!siteRanges.updateList(sites, pos)) {
        fail(tr("<br>- invalid site specified"), sidVal);
    } else if (siteRanges.getMax() > 21460) {
        fail(tr("<br>- site is out of range; valid range is %1").arg(QStringLiteral("0~21460")), sidVal);
    } else {
        specText += line("sites", sites);
    }

    if (!visitRanges.updateList(visits, pos)) {
        fail(tr("<br>- invalid assessment specified"), vstVal);
    } else if (visits != all) {
        if (visitRanges.getMax() > 65535)
            fail(tr("<br>- assessment is out of range; valid range is %1").arg(QStringLiteral("0~65535")), vstVal);
        else
            specText += line("visits", visits);
    }

    // Runs for "*" as well, so plateRanges follows the entry even without a restriction; the field
    // check further down reads it through getMaxFieldNum.
    if (!plateRanges.updateList(plates, pos)) {
        fail(tr("<br>- invalid page specified"), pltVal);
    } else if (plates != all) {
        if (plateRanges.getMin() == 0 || plateRanges.getMax() > 501)
            fail(tr("<br>- page is out of range; valid range is %1").arg(QStringLiteral("1~501")), pltVal);
        else
            specText += line("plates", plates);
    }

    if (kind == QLatin1String("data") && !expression.isEmpty() && exprPlate > 0 && listDataMap) {
        ListData *list = TaskLookupRows::plateData(listDataMap, exprPlate);
        if (list) {
            // The expression is checked against the fields of its one plate, so the list has to be
            // set before checkSyntax.
            exprEval->setListData(list, 0);
            // The message is shown as rich text, and an expression error can contain signs such as
            // '<', hence the escaping.
            if (!exprEval->checkSyntax(expression))
                fail(tr("<br>- Expression: ") + exprEval->errorText.toHtmlEscaped(), expVal);
        }
    }

    if (kind == QLatin1String("qcs") || kind == QLatin1String("reasons")) {
        if (!fieldRanges.updateList(fields, pos)) {
            fail(tr("<br>- invalid field specified"), fldVal);
        } else if (fields != all) {
            // The upper limit depends on the plates chosen: a largest count of 25 allows fields 2
            // to 23, and the floor of 10 allows 2 to 8.
            const int limit = getMaxFieldNum();
            if (fieldRanges.getMin() < 2 || fieldRanges.getMax() > unsigned(limit - 2))
                fail(tr("<br>- field is out of range; valid range is %1~%2").arg(2).arg(limit - 2), fldVal);
            else
                specText += line("fields", fields);
        }
    }
    // The request takes an empty text, not "*", for all fields. It has to come after the
    // comparisons with "*" above.
    if (fields == all)
        fields.clear();

    if (!levelRanges.updateList(levels, pos)) {
        fail(tr("<br>- invalid level specified"), lvlVal);
    } else if (levels != LEVEL_ALL) {
        if (levelRanges.getMax() > 7)
            fail(tr("<br>- level is out of range; valid range is %1~%2").arg(0).arg(7), lvlVal);
        else
            specText += line("levels", levels);
    }

    if (statuses != all) {
        // The same code reads differently by kind, "1" being Final for a record but Approved for a
        // reason, so each kind has its own translation.
        QString labels;
        if (kind == QLatin1String("qcs"))
            labels = qcStatusToLabels(statuses);
        else if (kind == QLatin1String("reasons"))
            labels = rsnStatusToLabels(statuses);
        else
            labels = recStatusToLabels(statuses);
        specText += line("status", labels);
    }

    if (creations != all) {
        specText += line("creation", creations);
        // isValidRange also fills the days text, and it is this converted form that goes into the
        // request, while the description keeps the dates as entered.
        if (!dt.isValidRange(creations, creationDays, QStringLiteral("YY/MM/DD")))
            fail(tr("<br>- invalid creation specified"), crtVal);
    }
    if (modifications != all) {
        specText += line("modification", modifications);
        if (!dt.isValidRange(modifications, modificationDays, QStringLiteral("YY/MM/DD")))
            fail(tr("<br>- invalid modification specified"), mdfVal);
    }
    if (kind == QLatin1String("qcs") && resolutions != all) {
        specText += line("resolution", resolutions);
        if (!dt.isValidRange(resolutions, resolutionDays, QStringLiteral("YY/MM/DD")))
            fail(tr("<br>- invalid resolution specified"), resVal);
    }

    if (errors.isEmpty())
        return true;
    if (focus)
        focus->setFocus();
    showError(errors);
    return false;
}

void DataSelect::showError(const QString &errors)
{
    MesgForm box(this);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(tr("<b>Error found in the selection criteria:</b>") + errors, true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
}

// Builds a set or adds to it. The checks, the description, the request and the snapshot follow in
// that order, and each failure returns before the snapshot, so builtSpec describes the last build
// that succeeded.
void DataSelect::slotOkBtn()
{
    requestValues.clear();
    const bool program = useProgCk->isChecked();
    QString kind, sites, patients, plates, visits, fields, levels, statuses, creations, modifications, resolutions,
        pattern, creationDays, modificationDays, resolutionDays, expression;
    // A program needs none of the field criteria, so their checks are skipped and the strings
    // above stay empty.
    if (!program
        && !verifySpec(kind, sites, patients, plates, visits, fields, levels, statuses, creations, modifications,
            resolutions, pattern, creationDays, modificationDays, resolutionDays, expression))
        return;
    if (!edcTask)
        return;
    bool ok = false;
    if (program) {
        specText = tr("by program: ") + getProgram() + QLatin1Char('\n');
        // The description is handed over before the request in both branches.
        edcTask->addTaskSpec(specText);
        ok = edcTask->requestTaskByProg(getProgram(), QString());
    } else {
        const QString creator = crtBy->text().simplified();
        const QString modifier = mdfBy->text().simplified();
        const QString resolver = resBy->text().simplified();
        QString lastReportDays;
        // The people and the query details restrict queries only, so they are described only
        // there.
        if (kind == QLatin1String("qcs")) {
            if (!creator.isEmpty())
                specText += line("creaters", creator);
            if (!modifier.isEmpty())
                specText += line("modifiers", modifier);
            if (!resolver.isEmpty())
                specText += line("resolvers", resolver);
            if (!qcUsage.isEmpty())
                specText += line("usage", qcUsageToLabels(qcUsage));
            if (!qcType.isEmpty())
                specText += line("types", qcTypeToLabels(qcType));
            if (!qcProblem.isEmpty())
                specText += line("problems", study ? study->qcProbMap.codesToLabels(qcProblem) : qcProblem);
            if (!qcLastReport.isEmpty()) {
                VXdateTime dt;
                if (study)
                    dt.setStartYear(study->getStartYear());
                QString report = qcLastReport;
                report.replace(QLatin1String("today"), dt.today(QStringLiteral("YY/MM/DD")));
                specText += line("last reports", report);
                dt.isValidRange(report, lastReportDays, QStringLiteral("YY/MM/DD"));
            }
            if (!qcQuery.isEmpty())
                specText += line("query", qcQuery);
            if (!qcNote.isEmpty())
                specText += line("note", qcNote);
            if (!qcReply.isEmpty())
                specText += line("reply", qcReply);
        }
        if (!pattern.isEmpty())
            specText += line("pattern", pattern);
        if (!expression.isEmpty())
            specText += line("expression", expression);
        const QString word = kind == QLatin1String("qcs") ? tr("queries")
            : kind == QLatin1String("reasons")            ? tr("reasons")
                                                          : tr("data records");
        // With no restriction at all the text reads "by queries: all queries"; otherwise the
        // heading goes in front of the lines gathered so far.
        if (specText.isEmpty())
            specText = tr("by %1: all %2").arg(word, word) + QLatin1Char('\n');
        else
            specText = tr("by %1:\n").arg(word) + specText;
        edcTask->addTaskSpec(specText);
        // verifySpec left the readable sentence in patients for the description; the request needs
        // the ids.
        if (use_criteria_pids)
            patients = criteriaPids;
        // The order is that of the parameters of requestTaskByIDs, with visits before plates,
        // unlike in verifySpec. All 24 are strings, so the compiler would not notice a swap.
        requestValues = { sites, patients, visits, plates, levels, statuses, fields, creationDays, modificationDays,
            pattern, resolutionDays, creator, modifier, resolver, qcUsage, qcType, qcProblem, lastReportDays, qcQuery,
            qcNote, qcReply, kind, QString(), expression };
        const QStringList &v = requestValues;
        ok = edcTask->requestTaskByIDs(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
            v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23]);
    }
    // Both are needed: the request can be taken and the build still fail. In either case the
    // dialog keeps its earlier state.
    if (!ok || !edcTask->buildOk)
        return;
    first_set = true;
    // Filled by position, so it must follow the member order of BuiltSpec. The values are read
    // from the form again, so "today" stays a word and isSpecChanged compares like with like.
    builtSpec = { getUseType(), getProgram(), getSiteList(), getPatientList(), getPlateList(), getVisitList(),
        getFieldList(), getLevelList(), getStatusList(), getCreateList(), getModifyList(), getPattern(),
        getExpression(), getResolveList(), crtBy->text().simplified(), mdfBy->text().simplified(),
        resBy->text().simplified(), qcUsage, qcType, qcProblem, qcStatus, qcQuery, qcLastReport, qcNote, qcReply };
    okBtn->setText(tr("&Add Set"));
    // Further builds add to the same set, so its mode and level stay fixed until exec opens the
    // dialog anew.
    modeBox->setEnabled(false);
    levelBox->setEnabled(false);
    edcTask->setSelectMode(EDC_SELECT_FIELDS);
    edcTask->taskChanged();
    // A box without a selection gives -1, which is replaced by the first mode.
    edcTask->setWorkMode(modeBox->currentIndex() < 0 ? 0 : modeBox->currentIndex());
    edcTask->signLevel = currentLevel(levelBox);
    edcTask->doEc = ecChk->isChecked();
    // From here on Cancel has something to undo.
    undo_merge_on_cancel = true;
}

// Lookups and sub-dialogs.

void DataSelect::slotFieldLookup()
{
    // lookupPlate is zero unless slotEnableExpression found one existing plate, so a lookup over
    // several plates ends here.
    if (!study || !edcTask || lookupPlate <= 0 || !listDataMap)
        return;
    ListData *list = TaskLookupRows::plateData(listDataMap, lookupPlate);
    if (!list)
        return;
    const EdcUserPerm *perm = study->getUserPerm();
    const bool blinded = !perm || perm->accessBlinded(lookupPlate, false);
    criteriaLookup(FieldLookup, study, list, blinded);
}

// Lets the user choose patients by criteria and keeps the result in three forms: the criteria text
// for the next edit, the ids for the request and a sentence for the description. If the edit is
// not taken, nothing changes.
void DataSelect::slotPatientLookup()
{
    if (!editPatientCriteria(subjectForm, criteriaString))
        return;
    criteriaSpec.clear();
    criteriaPids.clear();
    // Empty criteria mean the restriction was removed, so the entry is handed back for typing.
    if (criteriaString.isEmpty()) {
        pidVal->clear();
        pidVal->setEnabled(true);
        use_criteria_pids = false;
        criteriaLbl->hide();
        return;
    }
    const unsigned long long n = subjectForm->pidList ? rl_nvalues(subjectForm->pidList, 1) : 0;
    if (char *text = subjectForm->pidList ? rl_tostring(subjectForm->pidList, 1) : nullptr) {
        criteriaPids = QString::fromUtf8(text);
        // The text comes from a C function and was copied into the QString above, so it is
        // released with free and not delete.
        std::free(text);
    }
    pidVal->setText(tr("%1 patients from criteria").arg(n));
    // Locked because the text is a count and not a list of ids; clearing the criteria opens it
    // again.
    pidVal->setEnabled(false);
    use_criteria_pids = true;
    criteriaLbl->show();
    criteriaSpec = subjectForm->getTaskSpec(int(n));
}

void DataSelect::slotExpressionEditor()
{
    // exprPlate is zero for no single plate and for plate 501, so the editor does not open in
    // those cases.
    if (exprPlate > 0 && listDataMap)
        editExpression(TaskLookupRows::plateData(listDataMap, exprPlate), exprEval, exprForm);
}

void DataSelect::slotQcDetail()
{
    // Loads the current details first, so the form opens with what is in force; changes come back
    // through QcDetailChanged.
    qcSpecForm->setCriteria(qcUsage, qcType, qcStatus, qcProblem, qcLastReport, qcQuery, qcNote, qcReply);
    qcSpecForm->exec();
}

// Copies the details from the form into the members. The pointers are matched by position, so
// their order must stay as readQcDetails expects it.
void DataSelect::slotQcDetailChanged(bool clearOnly)
{
    readQcDetails(qcSpecForm, clearOnly,
        { &qcUsage, &qcType, &qcStatus, &qcProblem, &qcLastReport, &qcQuery, &qcNote, &qcReply });
}

void DataSelect::slotCustomContextMenuRequested()
{
    // Decided by the focus and not by the sender: the expression entry has its own menu, the
    // others share editMenu.
    if (focusWidget() == expVal)
        exprEditMenu->menu()->exec(QCursor::pos());
    else
        editMenu->menu()->exec(QCursor::pos());
}

bool DataSelect::eventFilter(QObject *watched, QEvent *event)
{
    // Moves the shared menu to the entry that just got the focus, so its commands act on that one.
    // The event itself goes on to the base class.
    if (event->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            editMenu->attachWidget(edit);
        else if (auto *text = qobject_cast<QTextEdit *>(watched))
            editMenu->attachWidget(text);
    } else if (event->type() == QEvent::KeyPress && watched != expVal) {
        if (static_cast<QKeyEvent *>(event)->text().contains(QLatin1Char('|'))) {
            systemBeep();
            // Returning true ends the key press here, so the '|' never reaches the entry.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
