// The query and reason search window: construction and wiring, its two
// modes, the slots that follow edits, the statistics update, Reset, the edit
// menus, the lookups and the criteria and their check.

#include "lists/gui/FindMeta.h"

#include "expr/ExprEval.h"
#include "expr/ExprSources.h"
#include "expr/gui/ExprForm.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/QcCount.h"
#include "lists/gui/SearchLookups.h"
#include "lists/gui/SearchShared.h"
#include "lists/gui/common/VXtableView.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "output/gui/EmailForm.h"
#include "qc/ProbDataList.h"
#include "status/select/ListSelect.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SubjectForm.h"
#include "util/Beep.h"
#include "util/ClientModes.h"
#include "util/KeyFilters.h"
#include "widgets/AskForm.h"
#include "widgets/DataView.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTextEdit>

using namespace searchshared;

namespace {

// A user criterion: the names between commas, empty ones dropped.
QStringList userNames(const QString &text)
{
    // Empty parts are dropped, so "a,,b" gives two names and "," gives none.
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(',')))
        if (!part.isEmpty())
            out.append(part);
    return out;
}

} // namespace

// ---- construction -----------------------------------------------------------------------------

FindMeta::FindMeta(QWidget *parent, bool standalone, QWidget *subParent)
    : SearchDialog(parent)
{
    // The boxes used from here on exist once setupUi() has run, so it has to come first.
    setupUi(this);
    setLookupBoxes(sidVal, vstVal, pltVal, lvlVal);
    setAttribute(Qt::WA_QuitOnClose, false);
    // The expression box accepts "|", which the other criterion boxes refuse in eventFilter().
    setAllowPipe(expVal, true);

    embedded = !standalone;
    // The sub-dialogs hang on the given parent if there is one, else on this dialog's parent for a
    // standalone window or on the dialog itself when embedded.
    dlgParent = subParent ? subParent : (standalone ? parent : this);
    // Without a parent the sub-dialogs are top-level windows that this
    // dialog deletes.
    ownsSubDialogs = dlgParent == nullptr;
    useCriteriaPids = false;

    mqcBox->setEnabled(false);
    // This creates listSelect, which setTable() and setEdcTask() use without a check. It reads
    // dlgParent and ownsSubDialogs, so it has to follow them.
    setMetaType(META_QUERY, standalone);

    // A selected problem row is drawn like any other: the marks show the
    // selection.
    QPalette pal = probView->palette();
    const QColor window = probBox->palette().color(QPalette::Window);
    const QColor text = pal.color(QPalette::WindowText);
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        pal.setColor(group, QPalette::Base, window);
        pal.setColor(group, QPalette::HighlightedText, text);
        pal.setColor(group, QPalette::Highlight, window);
    }
    probView->setPalette(pal);
    probView->setColumnHidden(1, true);
    probView->setColumnHidden(2, true);
    if (embedded)
        probView->setColumnHidden(4, true);
    probView->setFrameShape(QFrame::NoFrame);
    probView->setShowGrid(false);

    criteriaLbl->setPixmap(criteriaPicture());
    criteriaLbl->hide();

    // The expression box has a menu of its own. The other boxes share editMenu, which
    // eventFilter() attaches to whichever box gets the focus.
    expEditMenu = new VXeditMenu(this, false, false);
    expEditMenu->attachWidget(expVal);
    editMenu = new VXeditMenu(this, true, false);

    subjectForm = new SubjectForm(dlgParent, standalone);
    exprForm = new ExprForm(dlgParent);
    exprEval = new ExprEval();
    lookupSet = new SearchLookups(dlgParent);

    for (QLineEdit *box : criterionFields()) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, &FindMeta::slotCustomContextMenuRequested);
    }
    connect(newTaskBtn, &QPushButton::clicked, this, &FindMeta::slotNewTask);
    connect(addTaskBtn, &QPushButton::clicked, this, &FindMeta::slotAddTask);
    connect(findBtn, &QPushButton::clicked, this, &FindMeta::slotFind);
    connect(updateBtn, &QPushButton::clicked, this, &FindMeta::slotUpdate);
    connect(saveBtn, &QPushButton::clicked, this, &FindMeta::slotSave);
    connect(printBtn, &QPushButton::clicked, this, &FindMeta::slotPrint);
    connect(resetBtn, &QPushButton::clicked, this, &FindMeta::slotReset);
    connect(cancelBtn, &QPushButton::clicked, this, &FindMeta::slotCancel);
    connect(plateBtn, &QToolButton::clicked, this, &FindMeta::slotPlateLookup);
    connect(visitBtn, &QToolButton::clicked, this, &FindMeta::slotVisitLookup);
    connect(siteBtn, &QToolButton::clicked, this, &FindMeta::slotSiteLookup);
    connect(pidBtn, &QToolButton::clicked, this, &FindMeta::slotPatientLookup);
    connect(lvlBtn, &QToolButton::clicked, this, &FindMeta::slotLevelLookup);
    connect(expBtn, &QToolButton::clicked, this, &FindMeta::slotExpressionEditor);
    connect(fldBtn, &QToolButton::clicked, this, &FindMeta::slotFieldLookup);
    connect(selBtn, &QToolButton::clicked, probView, &QcProbView::slotSelectAll);
    connect(deselBtn, &QToolButton::clicked, probView, &QcProbView::slotDeselectAll);
    // An edit in the plate box runs slotSpecChanged() and then also decides whether the field
    // lookup can be opened.
    for (QLineEdit *box : criterionFields()) {
        connect(box, &QLineEdit::textChanged, this, &FindMeta::slotSpecChanged);
        if (box == pltVal)
            connect(box, &QLineEdit::textChanged, this, &FindMeta::slotEnableFieldLookup);
    }
    for (QCheckBox *box : { mqcCk, aprvCk, rjctCk, pendCk })
        connect(box, &QCheckBox::toggled, this, &FindMeta::slotSpecChanged);
    // The detail boxes go through slotQcDetailChanged(), which first renews the code lists kept
    // from them and then calls slotSpecChanged() itself.
    for (QCheckBox *box : qcDetailBoxes())
        connect(box, &QCheckBox::toggled, this, &FindMeta::slotQcDetailChanged);
    connect(probView, &QcProbView::ProbCodeSelectionChanged, this, &FindMeta::slotQcDetailChanged);
    connect(filterCk, &QCheckBox::toggled, this, &FindMeta::slotSetFindLabel);
    connect(filterCk, &QCheckBox::toggled, this, &FindMeta::slotToggleFilter);
    connect(progBox, &QGroupBox::toggled, this, &FindMeta::slotToggleProgram);

    // The buttons start disabled and are enabled when there is something to work on: Find by an
    // edit, Save and Print by slotUpdate(), the field lookup by a single known plate number.
    findBtn->setEnabled(false);
    saveBtn->setEnabled(false);
    printBtn->setEnabled(false);
    fldBtn->setEnabled(false);

    // The expression box is left out of the filter so that "|" can be typed in it.
    for (QLineEdit *box : criterionFields())
        if (box != expVal)
            box->installEventFilter(this);

    saveBtn->setVisible(!isWebClient() && metaType == META_QUERY);
    printBtn->setText(isWebClient() ? tr("&Email") : tr("&Print"));
}

FindMeta::~FindMeta()
{
    delete qcCount;
    // The evaluator reads the table through tableSource, so it is deleted before the source.
    delete exprEval;
    delete lookupSet;
    delete tableSource;
    if (ownsSubDialogs) {
        delete subjectForm;
        delete exprForm;
        delete listSelect;
        delete resetAsk;
    }
}

QList<QLineEdit *> FindMeta::criterionFields() const
{
    // This list drives the edit signals, the context menus, the event filter and clearing. A new
    // criterion box has to be added here to take part in them; callers that treat expVal
    // differently leave it out themselves.
    return { sidVal, pidVal, vstVal, pltVal, fldVal, lvlVal, crtVal, mdfVal, resVal, crtBy, mdfBy, resBy, rcodeVal,
        rtextVal, expVal, progVal };
}

QList<QCheckBox *> FindMeta::qcDetailBoxes() const
{
    return { uexCk, uinCk, tqaCk, trfCk, snewCk, snsCk, sseCk, snaCk, snrCk, scoCk, speCk };
}

QList<QLabel *> FindMeta::countLabels() const
{
    return { uexN, uinN, tqaN, trfN, snewN, snsN, sseN, snaN, snrN, scoN, speN };
}

void FindMeta::setMetaType(Meta_Type mode, bool standalone)
{
    // Changing the mode drops the result of the last check, so the next Find verifies the criteria
    // again.
    searchAlg = 0;
    newSearch = true;
    specDirty = true;
    metaType = mode;
    mesgLbl->clear();
    slotSetFindLabel();
    setWindowTitle(tr("Ostrella - Search"));
    embedded = !standalone;

    const bool queries = mode == META_QUERY;
    // The first set of widgets belongs to reasons and the second to queries, so one switch shows
    // one set and hides the other.
    for (QWidget *w : std::initializer_list<QWidget *> { staLbl, staFm, rcodeLbl, rcodeFm, rtextLbl, rtextFm })
        w->setVisible(!queries);
    for (QWidget *w : std::initializer_list<QWidget *> {
             resByFm, resLbl, resVal, useBox, typeBox, probBox, mqcBox, statusBox, updateBtn, printBtn })
        w->setVisible(queries);
    saveBtn->setVisible(queries && !isWebClient());

    // The old selector was made for the other list type and is replaced in both branches below.
    // With a parent it is removed later, from the event loop, so events still under way can finish
    // with it.
    if (ownsSubDialogs)
        delete listSelect;
    else if (listSelect)
        listSelect->deleteLater();
    if (queries) {
        listSelect = new ListSelect(dlgParent, QueryListType);
        if (embedded) {
            progBox->setMaximumHeight(probBox->sizeHint().height());
            progBox->setCheckable(false);
            miscFm->hide();
            btnFm->hide();
            setMinimumHeight(useBox->sizeHint().height() + typeBox->sizeHint().height() + probBox->sizeHint().height()
                + statusBox->sizeHint().height() + 20);
            setMinimumWidth(490);
            snrN->setMinimumWidth(1);
        } else {
            // The fixed extra width comes before fitMinimumToLayout(), which can raise the minimum
            // further but does not lower it within the maximum size.
            setMinimumWidth(minimumWidth() + 60);
            fitMinimumToLayout();
        }
        resize(minimumSize());
    } else {
        if (!embedded)
            fitMinimumToLayout();
        resize(minimumWidth(), minimumHeight() + 40);
        listSelect = new ListSelect(dlgParent, ReasonListType);
        if (embedded) {
            progBox->setMaximumHeight(probBox->sizeHint().height());
            progBox->setCheckable(false);
            btnFm->hide();
            setMinimumHeight(selBox->sizeHint().height() + progBox->sizeHint().height() + 20);
            setMinimumWidth(490);
            resize(minimumSize());
        }
    }
    // The new selector knows neither study nor task set, so whatever was set before the mode
    // changed is handed over again.
    if (study)
        listSelect->setStudy(study);
    if (edcTask)
        listSelect->setEdcTask(edcTask);
}

// The window never shrinks below the height its shown widgets ask for, so
// the direction and problem boxes are never squeezed.
void FindMeta::fitMinimumToLayout()
{
    // Widgets may just have been shown or hidden, so the layout is made to compute its sizes
    // afresh before they are read.
    layout()->invalidate();
    layout()->activate();
    const QSize wanted(layout()->minimumSize().width(), layout()->sizeHint().height());
    // The larger of each measure is taken and then capped: a minimum of 300x200, a wanted 280x260
    // and a maximum height of 240 give 300x240.
    setMinimumSize(minimumSize().expandedTo(wanted).boundedTo(maximumSize()));
}

void FindMeta::setTable(Study *s, VXtableView *t)
{
    // Patients picked by criteria belonged to the earlier table, so the search goes back to the
    // typed patient list.
    useCriteriaPids = false;
    study = s;
    table = t;
    mesgLbl->clear();
    // Without a table the source is null, and both the editor and the evaluator are told so.
    ExprTableSource *source = t ? new searchshared::TableSource(t) : nullptr;
    exprForm->setStudy(s);
    exprForm->setTable(source);
    exprEval->setTable(source);
    exprEval->setStudy(s);
    // Without a study the cutoff year falls back to 1900.
    exprEval->setCutoffYear(s ? s->getStartYear() : 1900);
    // The evaluator and the editor read the table through the source, so
    // it is replaced only after both have the new one.
    delete tableSource;
    tableSource = source;
    listSelect->setStudy(s);
    subjectForm->setStudy(s);
    probView->setStudy(s);
    probView->setRowMinHeight(uexCk->sizeHint().height());
    probBox->setMinimumWidth(probView->getFullWidth() + 50);
    // The counter is made for studies that allow multiple queries. verifySpec() looks at the tick
    // box only while its group is enabled.
    if (s && s->multipleQC) {
        delete qcCount;
        qcCount = new QcCount();
        mqcBox->setEnabled(true);
    }
}

void FindMeta::setEdcTask(EdcTask *task)
{
    // The task set is kept as well as passed on, because setMetaType() needs it for the next
    // selector.
    edcTask = task;
    listSelect->setEdcTask(task);
    subjectForm->setEdcTask(task);
}

void FindMeta::setEmailWin(EmailForm *form)
{
    emailWin = form;
}

void FindMeta::setListData(ListData *list, int plate)
{
    exprForm->setListData(list, plate);
    exprEval->setListData(list, plate);
}

bool FindMeta::taskActive() const
{
    // A task set counts as active when its select mode is not 0; this decides whether there is a
    // set that Add Task can add to.
    return edcTask && int(edcTask->getSelectMode()) != 0;
}

void FindMeta::setEnableMergeTask()
{
    addTaskBtn->setEnabled(taskActive());
}

void FindMeta::prepare()
{
    // Both ways of opening the window come through here, so the criteria are checked again on the
    // first action after opening, even if nobody edited them.
    specDirty = true;
    newSearch = true;
    taskSpec.clear();
    if (!embedded)
        progBox->setCheckable(true);
    addTaskBtn->setEnabled(taskActive());
    // A program works together with filtering, so it cannot stay ticked while Filter is off.
    // slotToggleFilter() keeps the same rule once the window is open.
    if (!filterCk->isChecked() && progBox->isCheckable() && progBox->isChecked())
        progBox->setChecked(false);
}

void FindMeta::show()
{
    prepare();
    QDialog::show();
}

int FindMeta::exec()
{
    prepare();
    return QDialog::exec();
}

void FindMeta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

// ---- reacting to edits -------------------------------------------------------------------------

void FindMeta::slotSpecChanged()
{
    // After an edit the walk starts over and the criteria count as unchecked; slotFind() and the
    // task buttons then run verifySpec() before they use them.
    newSearch = true;
    specDirty = true;
    mesgLbl->clear();
    slotSetFindLabel();
    findBtn->setEnabled(true);
    if (taskActive())
        addTaskBtn->setEnabled(true);
    // The owner of an embedded search learns of the edit here, after the state above has been
    // updated.
    if (embedded)
        emit SpecChanged();
}

void FindMeta::slotQcDetailChanged()
{
    // getStatusList() and verifySpec() read these kept strings and not the boxes, so they are
    // renewed before slotSpecChanged() tells the owner, who may ask for them.
    qcUsage = getQcUsage();
    qcType = getQcType();
    qcProb = getQcProb();
    qcStatus = getQcStatus();
    slotSpecChanged();
}

void FindMeta::slotSetFindLabel()
{
    findBtn->setText(filterCk->isChecked() ? tr("&Filter") : tr("&Find"));
}

void FindMeta::slotToggleFilter()
{
    // Switching Filter off drops the program, and switching the program on brings Filter with it.
    // The two slots do not chase each other: a program just switched off leaves Filter alone.
    if (!filterCk->isChecked() && progBox->isCheckable() && progBox->isChecked())
        progBox->setChecked(false);
}

void FindMeta::slotToggleProgram()
{
    if (progBox->isChecked() && !filterCk->isChecked())
        filterCk->setChecked(true);
    slotSpecChanged();
}

void FindMeta::slotEnableFieldLookup()
{
    // The lookup starts out closed and opens for one plate that the study knows. "7" can pass,
    // while "7,8" or "7~9" is not a number and leaves it disabled.
    lookupPlate = 0;
    fldBtn->setEnabled(false);
    if (study) {
        const QString text = pltVal->text().trimmed();
        bool ok = false;
        const uint number = text.toUInt(&ok);
        if (ok && !text.isEmpty() && text.at(0).isDigit() && study->getPlate(number))
            lookupPlate = int(number);
    }
    fldBtn->setEnabled(lookupPlate > 0);
}

void FindMeta::slotFieldSelected(const QString &text)
{
    // An empty choice leaves the field box as it was.
    if (!text.isEmpty())
        fldVal->setText(text);
}

// ---- actions --------------------------------------------------------------------------------------

void FindMeta::slotFind()
{
    mesgLbl->clear();
    // The ranges and bits left by the last successful check are used again until an edit marks
    // them out of date. A failed check leaves the mark set, so the next click checks again.
    if (specDirty) {
        if (!verifySpec(true))
            return;
        specDirty = false;
    }
    // A program is a criterion without a bit in searchAlg, so it is asked for separately.
    if (searchAlg == 0 && getProgName().isEmpty()) {
        mesgLbl->setText(tr("Please specify search criteria."));
        sidVal->setFocus();
        return;
    }
    if (!table || table->rowCount() == 0)
        return;
    if (filterCk->isChecked())
        doFilter();
    else
        doSearch();
}

void FindMeta::slotNewTask()
{
    taskFromSearch(false);
}

void FindMeta::slotAddTask()
{
    taskFromSearch(true);
}

// New or Add Task: criteria changed since the last search are checked first,
// and a table with no rows makes no task.
void FindMeta::taskFromSearch(bool add)
{
    mesgLbl->clear();
    if (specDirty) {
        if (!verifySpec(true))
            return;
        specDirty = false;
    }
    if (table && table->rowCount() > 0)
        doTask(add);
}

void FindMeta::slotExpressionEditor()
{
    editExpression(exprForm, expVal);
}

void FindMeta::slotUpdate()
{
    // The counts exist for queries alone, so in reason mode this returns at once.
    if (metaType != META_QUERY)
        return;
    mesgLbl->clear();
    // This renews the code lists from the boxes and marks the criteria as changed. verifySpec()
    // then fills searchAlg and the lists that the loop tests against.
    slotQcDetailChanged();
    if (!verifySpec(true))
        return;
    specDirty = false;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QMap<int, int> probCounts;
    for (int r = 0; r < probView->rowCount(); ++r)
        if (const ProbData *d = probView->getProbData(r))
            probCounts.insert(d->code, 0);
    matchCount = 0;
    int external = 0, internal = 0, clarification = 0, correction = 0;
    int status[7] = { 0, 0, 0, 0, 0, 0, 0 };
    const int rows = table ? table->rowCount() : 0;
    for (int r = 0; r < rows; ++r) {
        QC_record *q = table->getQcRecord(r);
        // Rows without a query and queries with status 7 are left out of all the counts.
        if (!q || q->status == 7)
            continue;
        // Without criteria every remaining query counts. The expression is tested by row, after
        // the query itself has passed.
        if (searchAlg != 0) {
            if (!searchQc(q))
                continue;
            if ((searchAlg & 0x400000) && !exprEval->isMatch(r))
                continue;
        }
        // A usage other than 1 counts as internal and a type other than 1 as correction, so each
        // pair adds up to matchCount.
        if (q->usage == 1)
            ++external;
        else
            ++internal;
        if (q->type == 1)
            ++clarification;
        else
            ++correction;
        // The array has room for 0 to 6; another status is left out of these counts but still adds
        // to the total.
        if (q->status >= 0 && q->status <= 6)
            ++status[q->status];
        ++probCounts[q->getProblemID()];
        ++matchCount;
    }
    uexN->setText(QString::number(external));
    uinN->setText(QString::number(internal));
    tqaN->setText(QString::number(clarification));
    trfN->setText(QString::number(correction));
    // The labels follow the status codes and not their order on the form: 3 goes to snaN and 6 to
    // sseN, the same pairing as in getQcStatus().
    speN->setText(QString::number(status[0]));
    snewN->setText(QString::number(status[1]));
    snsN->setText(QString::number(status[2]));
    snaN->setText(QString::number(status[3]));
    snrN->setText(QString::number(status[4]));
    scoN->setText(QString::number(status[5]));
    sseN->setText(QString::number(status[6]));
    probView->setCodeCounts(probCounts);
    mesgLbl->setText(tr("<b>%1</b> queries matched").arg(matchCount));
    // Saving and printing open up once there are figures to put out.
    saveBtn->setEnabled(true);
    printBtn->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void FindMeta::slotReset()
{
    // The question box is made once and kept, so its "do not show" tick lasts as long as this
    // window does.
    if (!resetAsk) {
        resetAsk = new AskForm(dlgParent);
        resetAsk->setOptionVisible(true, tr("Do not show this message again"));
        resetAsk->setMesg(windowTitle(),
            metaType == META_QUERY
                ? tr("OK to reset the query table to show all queries<br>and clear the search criteria?")
                : tr("OK to reset the reason table to show all reasons<br>and clear the search criteria?"),
            QString(), false);
        resetAsk->setMinimumSize(resetAsk->sizeHint());
    }
    // With the tick set the question is skipped; otherwise an answer other than 1 leaves the
    // criteria and the table alone.
    if (!resetAsk->isOptionSelected() && resetAsk->exec() != 1)
        return;
    // The criteria are cleared before the owner is asked to show everything, and the counts come
    // last, so they are taken without criteria.
    clearSpec();
    emit ShowAllRecord();
    if (metaType == META_QUERY)
        slotUpdate();
}

void FindMeta::slotCancel()
{
    reject();
}

// ---- edit menus ---------------------------------------------------------------------------------

bool FindMeta::eventFilter(QObject *watched, QEvent *event)
{
    // A watched object that is no line edit casts to null, which is not in the list, so it goes
    // straight to the base class.
    if (watched != expVal && criterionFields().contains(qobject_cast<QLineEdit *>(watched))) {
        if (event->type() == QEvent::FocusIn)
            editMenu->attachWidget(static_cast<QWidget *>(watched));
        // Returning true swallows the key press, so the character does not reach the box and the
        // beep is the answer.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->text() == QLatin1String("|")) {
            systemBeep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FindMeta::slotCustomContextMenuRequested()
{
    // The request does not tell which box it came from, so the box with the focus decides between
    // the two menus.
    VXeditMenu *menu = focusWidget() == expVal ? expEditMenu : editMenu;
    menu->menu()->exec(QCursor::pos());
}

// ---- lookups ------------------------------------------------------------------------------------

void FindMeta::slotFieldLookup()
{
    if (!study || !edcTask || lookupPlate <= 0)
        return;
    ListDataMap *map = edcTask->getDataMap();
    if (!map)
        return;
    ListData *list = map->getListData(lookupPlate);
    // The first lookup of a plate adds its list to the map. The list is then read back from the
    // map, so the code goes on with what the map holds and gives up if there is nothing.
    if (!list) {
        map->addListData(new ListData(lookupPlate));
        list = map->getListData(lookupPlate);
    }
    if (!list)
        return;
    EdcUserPerm *perm = study->getUserPerm();
    // Without user permissions the blinded flag stays false; the flag goes along with the list
    // when the fields to choose from are put together.
    const bool blinded = perm && perm->accessBlinded(lookupPlate, false);
    LookForm look(dlgParent, true);
    connect(&look, &LookForm::ValueSelected, this, &FindMeta::slotFieldSelected);
    look.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Fields..."));
    look.addValueList(SearchLookups::metaFieldValues(list, blinded), true);
    SearchLookups::show(&look, fldVal);
}

void FindMeta::slotPatientLookup()
{
    // The lookup gets the patient members directly and can change them. Its return value tells
    // whether the owner of an embedded search should hear of a change.
    if (runPatientLookup(subjectForm, embedded, pidCriteria, pidCriteriaSpec, pidCriteriaIds, viewPidCriteria,
            useCriteriaPids, pidVal, criteriaLbl))
        emit SpecChanged();
}

// ---- criteria -----------------------------------------------------------------------------------

void FindMeta::clearExpression()
{
    expVal->clear();
}

QString FindMeta::getSiteList() const
{
    return criterion(sidVal);
}

QString FindMeta::getPatientList() const
{
    // Patients taken from criteria that matched nobody read as the empty
    // list, which no query or reason meets.
    if (useCriteriaPids && !embedded)
        return pidCriteriaIds;
    // An embedded search answers with the criteria text and not with the patients it stands for,
    // which is why verifySpec() does not parse it as ranges.
    QString text = pidVal->text().simplified();
    if (useCriteriaPids)
        text = viewPidCriteria;
    return text.isEmpty() ? QStringLiteral("*") : text;
}

QString FindMeta::getVisitList() const
{
    return criterion(vstVal);
}

QString FindMeta::getPlateList() const
{
    return criterion(pltVal);
}

QString FindMeta::getFieldList() const
{
    return criterion(fldVal);
}

QString FindMeta::getLevelList() const
{
    return criterion(lvlVal);
}

QString FindMeta::getCreateList() const
{
    return criterion(crtVal);
}

QString FindMeta::getModifyList() const
{
    return criterion(mdfVal);
}

QString FindMeta::getResolveList() const
{
    return criterion(resVal);
}

QString FindMeta::getExpList() const
{
    return expressionCriterion(expVal);
}

QString FindMeta::getProgName() const
{
    return programCriterion(embedded, progBox, progVal);
}

QString FindMeta::getStatusList() const
{
    // For queries this is the string kept by slotQcDetailChanged(), so a box changed while its
    // signals are blocked would not show up here.
    if (metaType == META_QUERY)
        return qcStatus.isEmpty() ? QStringLiteral("*") : qcStatus;
    QStringList codes;
    if (aprvCk->isChecked())
        codes.append(QStringLiteral("1"));
    if (rjctCk->isChecked())
        codes.append(QStringLiteral("2"));
    if (pendCk->isChecked())
        codes.append(QStringLiteral("3"));
    // Ticking all three boxes sets no limit, the same as ticking none. Approved and pending
    // together give "1,3".
    if (codes.isEmpty() || codes.size() == 3)
        return QStringLiteral("*");
    return codes.join(QLatin1Char(','));
}

QString FindMeta::getQcStatus() const
{
    QStringList codes;
    // Boxes and numbers are paired by position, so both lists must keep the same order: snsCk and
    // sseCk ticked give "2,6".
    const QList<QCheckBox *> boxes { speCk, snewCk, snsCk, snaCk, snrCk, scoCk, sseCk };
    const char *const numbers[] = { "0", "1", "2", "3", "4", "5", "6" };
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes.at(i)->isChecked())
            codes.append(QString::fromLatin1(numbers[i]));
    const QString text = codes.join(QLatin1Char(','));
    // With all seven ticked there is nothing to restrict, so the result is empty, as it is with
    // none ticked.
    return text == QLatin1String("0,1,2,3,4,5,6") ? QString() : text;
}

QString FindMeta::getQcType() const
{
    // One box of the two makes a criterion; both or neither means either type will do.
    if (tqaCk->isChecked() != trfCk->isChecked())
        return tqaCk->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    return QString();
}

QString FindMeta::getQcUsage() const
{
    if (uexCk->isChecked() != uinCk->isChecked())
        return uexCk->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    return QString();
}

QString FindMeta::getQcProb() const
{
    return probView->isAllSelected() ? QString() : probView->selectedCodeString();
}

int FindMeta::getMaxFieldNum() const
{
    if (!study)
        return 10;
    int most = 10;
    for (Plate *p : std::as_const(study->plates)) {
        // This reads pltList, so the plates must have been parsed before; verifySpec() handles
        // them ahead of the fields for this reason.
        if (!pltList.isInRange(p->getNumber()))
            continue;
        // A plate with 20 fields gives 28, or 29 when it is sequence coded. The caller takes 2
        // off, so the highest field accepted is 26 or 27.
        int n = int(p->getFieldList(false).size()) + 8;
        if (p->sequenceCoded)
            ++n;
        most = qMax(most, n);
    }
    return most;
}

bool FindMeta::validateSpec(bool show)
{
    // Criteria that passed and were not edited since are taken as valid without another check.
    // After a failure the mark stays set.
    if (!specDirty)
        return true;
    if (!verifySpec(show))
        return false;
    specDirty = false;
    return true;
}

bool FindMeta::verifySpec(bool show)
{
    // Bits and texts are rebuilt from nothing on each check, so a criterion that was emptied
    // leaves no trace of the last one.
    searchAlg = 0;
    reportSpec.clear();
    taskSpec.clear();
    errorText.clear();
    VXdateTime dt;
    if (study)
        dt.setStartYear(study->getStartYear());
    QString messages;
    QWidget *focus = nullptr;
    // The check goes on after an error so that one message can list them all; the focus goes to
    // the first box that failed.
    auto fail = [&](const QString &text, QWidget *box) {
        messages += text;
        if (!focus)
            focus = box;
    };
    // The same line goes into the report and the task description, which differ in their indent.
    auto lines = [&](const char *report, const char *task, const QString &value) {
        reportSpec += tr(report) + value + QLatin1Char('\n');
        taskSpec += tr(task) + value + QLatin1Char('\n');
    };
    const QString star = QStringLiteral("*");

    const QString sites = getSiteList();
    const QString patients = getPatientList();
    if (sites != star && patients != star) {
        fail(tr("<br>- specify at most one of 'Site' or 'Patient ID'"), sidVal);
    } else if (sites != star) {
        searchAlg |= 0x1;
        // The range is tested once the text has parsed. The second call asks whether the list
        // touches the span above the limit: site 21460 passes and 21461 is refused.
        if (!parseRanges(sidPidList, sites))
            fail(tr("<br>- invalid site specified"), sidVal);
        else if (meets(sidPidList, 21461ull, 281474976710655ull))
            fail(tr("<br>- site is out of range; valid range is %1").arg(QStringLiteral("0~21460")), sidVal);
        lines("  sites=", "   sites=", sites);
    } else if (patients != star) {
        searchAlg |= 0x2;
        if (!(useCriteriaPids && embedded) && !parseRanges(sidPidList, patients))
            fail(tr("<br>- invalid patient specified"), pidVal);
        // With criteria in use the description shows how the patients were chosen in place of the
        // list of their numbers.
        lines("  patients=", "   patients=", useCriteriaPids ? pidCriteriaSpec : patients);
    }

    const QString visits = getVisitList();
    if (visits != star) {
        searchAlg |= 0x4;
        if (!parseRanges(vstList, visits))
            fail(tr("<br>- invalid assessment specified"), vstVal);
        else if (meets(vstList, 65536u, 4294967295u))
            fail(tr("<br>- assessment is out of range; valid range is %1").arg(QStringLiteral("0~65535")), vstVal);
        lines("  visits=", "   visits=", visits);
    }

    const QString plates = getPlateList();
    // The plates are parsed even for "*", because getMaxFieldNum() goes by this list.
    if (!parseRanges(pltList, plates)) {
        fail(tr("<br>- invalid page specified"), pltVal);
    } else if (plates != star) {
        searchAlg |= 0x8;
        if (meets(pltList, 0u, 0u) || meets(pltList, 502u, 4294967295u))
            fail(tr("<br>- page is out of range; valid range is %1").arg(QStringLiteral("1~501")), pltVal);
        lines("  plates=", "   plates=", plates);
    }

    const QString fields = getFieldList();
    if (fields != star) {
        searchAlg |= 0x10;
        if (!parseRanges(fldList, fields)) {
            fail(tr("<br>- invalid field specified"), fldVal);
        } else {
            // The upper limit depends on the chosen plates. Without a study m is 10, so fields 2
            // to 8 are accepted, while 0, 1 and 9 upwards are refused.
            const int m = getMaxFieldNum();
            if (meets(fldList, 0u, 1u) || meets(fldList, unsigned(m - 1), 4294967295u))
                fail(tr("<br>- field is out of range; valid range is %1~%2").arg(2).arg(m - 2), fldVal);
        }
        lines("  fields=", "   fields=", fields);
    }

    const QString status = getStatusList();
    if (status != star) {
        // The codes were put together from tick boxes and not typed, so the parse result is not
        // looked at.
        parseRanges(staList, status);
        searchAlg |= 0x1000;
        taskSpec += tr("   status=") + (metaType == META_QUERY ? qcStatusToLabels(status) : rsnStatusToLabels(status))
            + QLatin1Char('\n');
    }

    const QString levels = getLevelList();
    if (levels != star) {
        searchAlg |= 0x20;
        if (!parseRanges(lvlList, levels))
            fail(tr("<br>- invalid level specified"), lvlVal);
        else if (meets(lvlList, 8u, 4294967295u))
            fail(tr("<br>- level is out of range; valid range is %1~%2").arg(0).arg(7), lvlVal);
        lines("  levels=", "   levels=", levels);
    }

    auto dates = [&](const QString &text, int bit, Q_UINT64RangeList &list, const char *report, const char *task,
                     const QString &error, QLineEdit *box) {
        if (text == star)
            return;
        QString shown = text;
        // "today" is replaced in a copy: the description gets the actual date, while the box keeps
        // the word and moves on with the calendar.
        shown.replace(QLatin1String("today"), dt.today(QStringLiteral("YY/MM/DD")));
        lines(report, task, shown);
        QString julian;
        // The range check fills julian, which is then parsed into the list, so the order of the
        // two calls matters. The bit is set when both succeed.
        if (dt.isValidRange(shown, julian, QStringLiteral("YY/MM/DD")) && parseRanges(list, julian))
            searchAlg |= bit;
        else
            fail(error, box);
    };
    auto users = [&](QLineEdit *box, QStringList &list, int bit, const char *report, const char *task) {
        const QString text = box->text().simplified();
        // The list is emptied before the text is looked at, so names from an earlier check do not
        // stay behind. A text of nothing but commas sets no bit.
        list.clear();
        if (text.isEmpty())
            return;
        list = userNames(text);
        if (list.isEmpty())
            return;
        searchAlg |= bit;
        lines(report, task, text);
    };
    dates(
        getCreateList(), 0x40, crtList, "  creation=", "   creation=", tr("<br>- invalid creation specified"), crtVal);
    users(crtBy, crtByList, 0x80, "  creator=", "   creator=");
    dates(getModifyList(), 0x100, mdfList,
        "  modification=", "   modification=", tr("<br>- invalid modification specified"), mdfVal);
    users(mdfBy, mdfByList, 0x200, "  modifier=", "   modifier=");

    if (metaType == META_QUERY) {
        dates(getResolveList(), 0x400, resList,
            "  resolution=", "   resolution=", tr("<br>- invalid resolution specified"), resVal);
        users(resBy, resByList, 0x800, "  resolver=", "   resolver=");
        if (getExpList() != star)
            lines("  expression=", "   expression=", getExpList());
        if (mqcBox->isEnabled() && mqcCk->isChecked()) {
            searchAlg |= 0x800000;
            reportSpec += tr("  multiple QC=yes") + QLatin1Char('\n');
            taskSpec += tr("   multiple QC=yes") + QLatin1Char('\n');
        }
        if (!getProgName().isEmpty())
            lines("  program=", "   program=", getProgName());
        // The labels are wrapped for the report, and the continuation lines are indented to stand
        // under the text after "status=".
        if (status != star) {
            QString labels = breakLine(qcStatusToLabels(status), 80);
            labels.replace(QLatin1Char('\n'), QStringLiteral("\n         "));
            reportSpec += tr("  status=") + labels + QLatin1Char('\n');
        }
        if (!qcUsage.isEmpty() && qcUsage != star) {
            parseRanges(useList, qcUsage);
            searchAlg |= 0x2000;
            lines("  usage=", "   usage=", qcUsageToLabels(qcUsage));
        }
        if (!qcType.isEmpty() && qcType != star) {
            parseRanges(typeList, qcType);
            searchAlg |= 0x4000;
            lines("  type=", "   type=", qcTypeToLabels(qcType));
        }
        if (!qcProb.isEmpty() && qcProb != star) {
            parseRanges(probList, qcProb);
            searchAlg |= 0x8000;
            QString labels = breakLine(study ? study->qcProbMap.codesToLabels(qcProb) : qcProb, 80);
            labels.replace(QLatin1Char('\n'), QStringLiteral("\n          "));
            lines("  problem=", "   problem=", labels);
        }
    } else {
        // The reason tests add to the task description alone; the report text gets nothing from
        // them.
        const QString code = rcodeVal->text().trimmed();
        if (!code.isEmpty()) {
            searchAlg |= 0x100000;
            taskSpec += tr("   code=") + code + QLatin1Char('\n');
        }
        const QString text = rtextVal->text().trimmed();
        if (!text.isEmpty()) {
            searchAlg |= 0x200000;
            taskSpec += tr("   text=") + text + QLatin1Char('\n');
        }
    }

    if (getExpList() != star) {
        searchAlg |= 0x400000;
        // The evaluator's message can contain characters such as "<", and the error text is rich
        // text, so it is escaped before it goes in.
        if (!exprEval->checkSyntax(getExpList()))
            fail(tr("<br>- Expression: ")
                    + (exprEval->errorText.isEmpty() ? tr("syntax error") : exprEval->errorText.toHtmlEscaped()),
                expVal);
    }

    if (messages.isEmpty())
        return true;
    if (focus)
        focus->setFocus();
    // The text is kept even when no box is shown, so a caller that checks quietly can still read
    // what was wrong.
    errorText = tr("<b>Error found in the search criteria:</b> %1").arg(messages);
    if (show) {
        showErrorBox(dlgParent, QStringLiteral("Ostrella") + tr(" - Error"), errorText, false, 20);
    }
    return false;
}

void FindMeta::clearSpec()
{
    {
        // The blocker silences the dialog itself, so an owner does not get a SpecChanged for each
        // box. The boxes' own signals still reach the slots here.
        const QSignalBlocker blocker(this);
        searchAlg = 0;
        matchCount = 0;
        newSearch = true;
        specDirty = true;
        findBtn->setEnabled(false);
        saveBtn->setEnabled(false);
        printBtn->setEnabled(false);
        pidVal->setEnabled(true);
        fldBtn->setEnabled(false);
        qcUsage.clear();
        qcType.clear();
        qcProb.clear();
        qcStatus.clear();
        for (QLineEdit *box : criterionFields())
            box->clear();
        mqcCk->setChecked(false);
        mesgLbl->clear();
        for (QCheckBox *box : { aprvCk, rjctCk, pendCk })
            box->setChecked(false);
        for (QCheckBox *box : qcDetailBoxes())
            box->setChecked(false);
        probView->reset();
    }
    for (QLabel *count : countLabels())
        count->clear();
    useCriteriaPids = false;
    pidCriteriaSpec.clear();
    pidCriteria.clear();
    viewPidCriteria.clear();
    // "*" stands for no limit on patients. An empty string would mean criteria that matched
    // nobody, as getPatientList() explains.
    pidCriteriaIds = QStringLiteral("*");
    subjectForm->clear();
    criteriaLbl->hide();
}
