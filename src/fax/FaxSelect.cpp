/*
 * Turns the chosen criteria into pages in the parent FaxTree, in one of two ways. In the automatic
 * and task modes slotOkBtn() asks the tree for a list and may loop to search again from the start.
 * In manual mode slotGoBtn() fills the FaxTable, the user claims rows there, and
 * loadSelectedRecords() moves the claimed ones over. The change slots, the lookups and both search
 * steps share criteriaChanged, which decides whether the lists are checked before use. Call
 * setStudy() before setSettings(), since it resets the fields that the settings line fills.
 */
#include "fax/FaxSelect.h"

#include "fax/FaxDataList.h"
#include "fax/FaxLevelItems.h"
#include "fax/FaxTable.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/QuestionForm.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTextEdit>
#include <QWheelEvent>

// Shared by all dialogs of this class. While it is false, an automatic search that finds nothing
// ends quietly in slotOkBtn() instead of telling or asking the user. setStudy() turns it on again.
bool FaxSelect::search_from_top = true;

namespace {

// A list text as it goes into the settings line: one line, and no "|" that
// would shift the fields after it.
QString settingsField(const QString &text)
{
    // simplified() also turns line breaks into spaces. "1-3|7" is stored as "1-3?7", so the line
    // still splits into nine fields in setSettings().
    return text.simplified().replace(QLatin1Char('|'), QLatin1Char('?'));
}

int numberField(const QString &text)
{
    // Text that is no number reads as 0, an empty field included. The bounds are applied to the
    // 64-bit value before the cast: "5000000000" gives 100000, where casting first would cut off
    // its high bits. "-5" gives -1.
    return int(qBound(qint64(-1), text.trimmed().toLongLong(), qint64(100000)));
}

} // namespace

FaxSelect::FaxSelect(QWidget *parent, FaxSelectMode m)
    : QDialog(parent)
    , mode(m)
    , manualMode(m == FaxSelectManual)
{
    setupUi(this);
    // Closing this dialog as the last open window must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Record Retrieval"));

    plateVal->clear();
    plateValm->clear();
    visitValm->clear();
    levelBox->clear();

    // The frame owns the table, so Qt deletes it with the dialog and the destructor here has
    // nothing to free. The table's own destructor then gives back pages that are still checked.
    faxTable = new FaxTable(faxTblFm);
    faxTable->setObjectName(QStringLiteral("faxTable"));
    faxTable->setMouseTracking(true);
    faxTable->setFocusPolicy(Qt::StrongFocus);
    faxTable->verticalHeader()->hide();
    faxTable->setContextMenuPolicy(Qt::CustomContextMenu);
    faxTblLayout->addWidget(faxTable, 0, 0);
    // In the focus order the table stands where it shows: after the list
    // buttons, before OK.
    setTabOrder(clearBtn, faxTable);
    setTabOrder(faxTable, okBtn);

    plateLbl->setMinimumWidth(lvlLbl->sizeHint().width());
    plateLblm->setMinimumWidth(lvlLbl->sizeHint().width());
    faxCk->setMinimumWidth(oldCk->sizeHint().width());
    amountVal->setMinimumWidth(oldCk->sizeHint().width() + 18);
    amountVal->setRange(1, 999);
    // Plain numbers for a dialog that has no study yet; setStudy() replaces them with the study's
    // own entries.
    for (int level = 1; level <= 7; ++level)
        levelBox->addItem(QString::number(level));
    levelBox->setCurrentIndex(0);

    editMenu = new VXeditMenu(this, true, false);

    connect(okBtn, &QPushButton::clicked, this, &FaxSelect::slotOkBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &FaxSelect::slotCancelBtn);
    // Just the controls of the half that is shown are connected. setSettings() fills the fields of
    // both halves, and a change in a hidden one reaches no slot here.
    if (manualMode) {
        connect(plateBtnm, &QToolButton::clicked, this, &FaxSelect::slotPlateLookup);
        connect(plateValm, &QLineEdit::textChanged, this, &FaxSelect::slotPlateChanged);
        connect(visitBtnm, &QToolButton::clicked, this, &FaxSelect::slotVisitLookup);
        connect(visitValm, &QLineEdit::textChanged, this, &FaxSelect::slotVisitChanged);
        connect(goBtn, &QPushButton::clicked, this, &FaxSelect::slotGoBtn);
        connect(clearBtn, &QPushButton::clicked, this, &FaxSelect::slotClearBtn);
        connect(allBtn, &QPushButton::clicked, this, &FaxSelect::slotSelectAllBtn);
        connect(noneBtn, &QPushButton::clicked, this, &FaxSelect::slotDeselectAllBtn);
        connect(faxTable, &FaxTable::FaxSelected, this, &FaxSelect::slotFaxSelected);
        connect(oldCkm, &QRadioButton::toggled, this, &FaxSelect::slotSortFax);
        for (QLineEdit *e : { plateValm, visitValm }) {
            connect(e, &QWidget::customContextMenuRequested, this, &FaxSelect::slotCustomContextMenuRequested);
            e->installEventFilter(this);
        }
    } else {
        connect(plateBtn, &QToolButton::clicked, this, &FaxSelect::slotPlateLookup);
        connect(plateVal, &QLineEdit::textChanged, this, &FaxSelect::slotPlateChanged);
        for (QRadioButton *b : { faxCk, recCk, pltCk })
            connect(b, &QRadioButton::toggled, this, &FaxSelect::slotUpdateLabel);
        connect(plateVal, &QWidget::customContextMenuRequested, this, &FaxSelect::slotCustomContextMenuRequested);
        // The quantity's text also changes without an event the filter sees
        // last (a key press arrives before the text it types).
        connect(amountVal, &QSpinBox::textChanged, this, &FaxSelect::enableOkForQuantity);
        plateVal->installEventFilter(this);
        amountVal->installEventFilter(this);
    }

    if (manualMode) {
        autoFm->hide();
        // The line under the automatic controls would double the one above
        // the manual ones.
        line_4->hide();
        manualFm->show();
        resize(460, 460);
        setMinimumHeight(450);
        okBtn->setEnabled(false);
        noneBtn->setEnabled(false);
    } else {
        manualFm->hide();
        autoFm->show();
        resize(minimumSize());
        setMaximumHeight(minimumHeight() + 20);
    }
    selLbl->clear();
    criteriaChanged = false;
    slotUpdateLabel();
}

FaxSelect::~FaxSelect() = default;

// Null when the dialog has no parent or the parent is no FaxTree, so callers test the result
// before using it.
FaxTree *FaxSelect::faxTree() const
{
    return qobject_cast<FaxTree *>(parentWidget());
}

// ---- binding and settings ----------------------------------------------------------

void FaxSelect::setStudy(Study *s)
{
    study = s;
    forward = true;
    plateVal->clear();
    plateValm->clear();
    visitValm->clear();
    levelBox->clear();
    search_from_top = true;
    // Stays disabled unless the user's permissions allow switching the edit checks off. The box is
    // checked further down in either case, so a user without that permission keeps the checks on.
    ecCk->setEnabled(false);
    levelBox->setEnabled(false);
    faxTable->setStudy(s);
    if (study) {
        levelBox->addItems(faxSignOffItems(study));
        const EdcUserPerm *perm = study->getUserPerm();
        if (perm && perm->hasDisableEcPerm())
            ecCk->setEnabled(true);
    }
    // The box stays disabled when there is no study, because the entries come from it;
    // signOffLevel() then answers 0.
    if (levelBox->count() > 0) {
        levelBox->setEnabled(true);
        levelBox->setCurrentIndex(0);
        levelBox->setFocus();
    }
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *> { ecCk, rptCk, faxCk, oldCk, oldCkm })
        b->setChecked(true);
    amountVal->setValue(1);
    slotUpdateLabel();
    // Comes last, because clearing a filled plate or visit field above raises the flag through the
    // change slots.
    criteriaChanged = false;
}

// Tells slotOkBtn() where the next search begins: at the last name when going forward, at the
// first name when going back. Empty names start the search from the end of the queue.
void FaxSelect::setStartRaster(const QString &first, const QString &last, bool fwd)
{
    firstRaster = first;
    lastRaster = last;
    forward = fwd;
}

void FaxSelect::setNewRecordCount(int pages, int inUse)
{
    faxCount->setText(tr("New queue contains <b>%1</b> pages, <b>%2</b> in use.").arg(pages).arg(inUse));
}

void FaxSelect::setSettings(const QString &settings, const QString &visits)
{
    // An empty line changes nothing, and the visits are then not taken over either.
    if (settings.isEmpty())
        return;
    QStringList f = settings.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    // A line of five fields or fewer has no kind in front, so one is added to bring the rest to
    // their places. "1|5|0|2|12" becomes "a|1|5|0|2|12": repeat on, quantity 5, oldest first,
    // pages of plate 12.
    if (f.size() <= 5)
        f.prepend(QStringLiteral("a"));
    // Makes each index used below valid. A missing number reads as 0 and a missing quantity as 1,
    // because of the lower bound.
    while (f.size() < 9)
        f.append(QString());
    rptCk->setChecked(numberField(f.at(1)) != 0);
    amountVal->setValue(qBound(1, numberField(f.at(2)), 999));
    (numberField(f.at(3)) == 1 ? newCk : oldCk)->setChecked(true);
    // A unit other than 1 or 2 falls back to faxes.
    const int unit = numberField(f.at(4));
    (unit == 1 ? recCk : unit == 2 ? pltCk : faxCk)->setChecked(true);
    plateVal->setText(f.at(5));
    (numberField(f.at(6)) == 1 ? newCkm : oldCkm)->setChecked(true);
    plateValm->setText(f.at(7));
    visitValm->setText(f.at(8));
    // A task brings its visits separately, and they replace the ninth field of the line.
    if (mode == FaxSelectTask)
        visitValm->setText(visits);
    slotUpdateLabel();
    levelBox->setFocus();
    // Restored lists did not come from a lookup in this dialog, so the next search has to check
    // them. This follows the setText() calls, which may touch the flag as well.
    criteriaChanged = true;
}

// Writes the fields in the order in which setSettings() reads them. An automatic dialog with
// Repeat on, quantity 1, oldest first, faxes and no lists gives "a|1|1|0|0||0||". Both halves are
// written whatever the mode, so the values of the hidden one are kept too.
QString FaxSelect::getSettings() const
{
    const int unit = recCk->isChecked() ? 1 : pltCk->isChecked() ? 2 : 0;
    const QStringList f = { manualMode ? QStringLiteral("m") : QStringLiteral("a"),
        rptCk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), QString::number(amountVal->value()),
        newCk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), QString::number(unit),
        settingsField(plateVal->text()), newCkm->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
        settingsField(plateValm->text()), settingsField(visitValm->text()) };
    return f.join(QLatin1Char('|'));
}

int FaxSelect::signOffLevel() const
{
    return levelBox->count() > 0 ? faxLevelOfItem(levelBox->currentText()) : 0;
}

// Compares the numbers and not the texts, since an entry may carry a label. A level that is not in
// the list selects the first entry.
void FaxSelect::setSignLevel(int level)
{
    for (int i = 0; i < levelBox->count(); ++i) {
        if (faxLevelOfItem(levelBox->itemText(i)) == level) {
            levelBox->setCurrentIndex(i);
            return;
        }
    }
    if (levelBox->count() > 0)
        levelBox->setCurrentIndex(0);
}

bool FaxSelect::isEcEnabled() const
{
    return ecCk->isChecked();
}

void FaxSelect::setDoEc(bool on)
{
    ecCk->setChecked(on);
}

bool FaxSelect::isRepeat() const
{
    // A manual dialog counts as repeating whatever the hidden Repeat box holds.
    return manualMode || rptCk->isChecked();
}

bool FaxSelect::isAgeByNewest() const
{
    return manualMode ? newCkm->isChecked() : newCk->isChecked();
}

QString FaxSelect::getPlates() const
{
    return (manualMode ? plateValm : plateVal)->text().simplified();
}

QString FaxSelect::getVisits() const
{
    return visitValm->text().simplified();
}

// ---- running the dialog ------------------------------------------------------------

int FaxSelect::exec()
{
    selLbl->clear();
    allBtn->setEnabled(false);
    noneBtn->setEnabled(false);
    // A manual dialog opened again after an OK has an empty table: nothing to
    // take until pages are checked.
    okBtn->setEnabled(!manualMode || faxTable->isFaxSelected());
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("FaxSelect"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("FaxSelect"), windowTitle(), faxCount->text());
        if (answer == QDialog::Accepted) {
            // slotOkBtn() may return without accept(), for example on an invalid list. The cleared
            // result then tells the caller that nothing was accepted.
            setResult(0);
            slotOkBtn();
            return result();
        }
        reject();
        return result();
    }
    return QDialog::exec();
}

void FaxSelect::showCritical(const QString &text)
{
    MesgForm box(this);
    box.setWindowTitle(windowTitle());
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}

void FaxSelect::showInformation(const QString &title, const QString &text)
{
    // The automatic OK also runs while this dialog is hidden; the message then belongs to the
    // window the user is working in.
    QWidget *parent = isVisible() ? this : QApplication::activeWindow();
    MesgForm box(parent);
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Information);
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}

// Parses into a list that is thrown away; only the success matters. Callers test for empty text
// first, so an empty field is not reported as invalid.
bool FaxSelect::validList(const QString &text) const
{
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    return list.updateList(text, pos);
}

// The automatic and task modes report success through accept(). A return without it leaves a shown
// dialog open and a hidden one with its result unchanged, so callers must look at result().
void FaxSelect::slotOkBtn()
{
    if (manualMode) {
        loadSelectedRecords();
        accept();
        return;
    }
    const bool oldest = oldCk->isChecked();
    const bool byFax = faxCk->isChecked();
    const int quantity = amountVal->value();
    QString plates;
    QString visits;
    QString error;
    FaxTree *tree = faxTree();
    if (!tree)
        return;
    // This runs before the lists are checked and the server is asked. An error further down
    // therefore comes after the old set has been dropped.
    tree->deleteAllFax();
    const bool byPlates = pltCk->isChecked();
    if (byPlates) {
        plates = getPlates();
        if (mode == FaxSelectTask)
            visits = getVisits();
    }
    // A list just picked from a lookup lowers criteriaChanged and goes through unchecked; typed
    // and restored lists are checked.
    if (byPlates && criteriaChanged && (!plates.isEmpty() || !visits.isEmpty())) {
        if (!plates.isEmpty() && !validList(plates))
            error = tr("<br>Invalid plate list specified.");
        if (!visits.isEmpty() && !validList(visits))
            error += tr("<br>Invalid visit list specified.");
        if (!error.isEmpty()) {
            if (mode == FaxSelectTask)
                error.prepend(tr("Error in task specification:"));
            showCritical(error);
            return;
        }
    }

    for (;;) {
        // Going back turns the age order round. With oldest first, forward starts at lastRaster
        // and ascends, while backward starts at firstRaster and descends; with newest first the
        // two directions are swapped.
        const QString start = forward ? lastRaster : firstRaster;
        const bool ascending = forward ? oldest : !oldest;
        if (!tree->requestFaxList(start, plates, visits, ascending, byFax, quantity))
            return;
        // Hidden pages count as a find too, so a set made up of them alone does not bring up the
        // "no records" messages.
        if (tree->faxCount() > 0 || tree->hiddenCount > 0) {
            accept();
            return;
        }
        if (!search_from_top)
            return;
        const QString atEnd = ascending ? tr("Record search has reached the end of the new queue.")
                                        : tr("Record search has reached the top of the new queue.");
        if (mode == FaxSelectTask) {
            QWidget *before = QApplication::activeWindow();
            // With an empty start the whole queue was searched, so nothing in it fits the task.
            // Otherwise the search has merely run out beyond the set shown before.
            const bool fromStart = start.isEmpty();
            showInformation(QStringLiteral("Ostrella - Select by Task"),
                fromStart ? tr("There are no records in the new queue that meet the task specifications.") : atEnd);
            // Puts the user back in the window that was active before the message.
            if (fromStart && before)
                before->activateWindow();
            return;
        }
        if (isVisible()) {
            AskForm ask(this);
            ask.setMesg(windowTitle(),
                tr("There are no records in the new queue that meet the retrieval specifications."), tr("Try again?"),
                true);
            ask.setButtonLabel(tr("Yes"), tr("No"));
            ask.setMinimumSize(ask.sizeHint() + QSize(10, 10));
            // Answer 1 keeps the dialog open for other criteria. Any other answer closes it
            // through accept(), with no pages loaded.
            if (ask.exec() == 1)
                return;
            accept();
            return;
        }
        const int choice = QuestionForm::question(QApplication::activeWindow(), windowTitle(), atEnd, QString(),
            ascending ? tr("Search Again\nFrom Top") : tr("Search Again\nFrom End"),
            tr("Modify Retrieval\nSpecifications"), tr("Cancel"), QuestionForm::Yes);
        if (choice == QuestionForm::Yes) {
            // With both names cleared the next pass has an empty start in either direction, so the
            // search begins again from its end of the queue.
            firstRaster.clear();
            lastRaster.clear();
            continue;
        }
        // No returns unaccepted, so the caller can let the user change the criteria. Cancel goes
        // on to accept(), although no pages were found.
        if (choice == QuestionForm::No)
            return;
        accept();
        return;
    }
}

void FaxSelect::loadSelectedRecords()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    if (FaxTree *tree = faxTree()) {
        tree->deleteAllFax();
        QList<QTreeWidgetItem *> items;
        QList<FaxData *> refused;
        for (int row = 0; row < faxTable->rowCount(); ++row) {
            FaxData *page = faxTable->getRecord(row);
            // Claimed pages alone move over; free pages and pages held elsewhere are dropped with
            // the table's rows.
            if (!page || page->lockState != FaxData::Selected)
                continue;
            QString line = page->lockLine;
            // A line with five separators or fewer gets two more empty fields at its end:
            // "a|b|c|d|e|f" becomes "a|b|c|d|e|f||".
            if (line.count(QLatin1Char('|')) <= 5)
                line += QStringLiteral("||");
            // The page was listed under its keys: a line of other keys the
            // claim answers with does not fit.
            const FaxPageKeys listed { page->getPatient().toLongLong(), page->getVisit().toInt(),
                page->getPlate().toInt() };
            if (FaxTreeItem *item = tree->newFaxItem(line, page->getRaster4(), &listed))
                items.append(item);
            else
                insertAsc(&refused, page);
        }
        // A claimed page the list cannot show (its plate is unknown here)
        // would stay claimed with nobody working on it: it is given back.
        if (!refused.isEmpty())
            faxTable->reqFaxUnlockList(&refused);
        // The items go in as one batch and keep the row order of the table.
        tree->insertTopLevelItems(0, items);
        tree->resizeColumns();
        // clear() and not clearAndRelease(): the pages are now in the tree and must stay claimed
        // on the server. Once the table has forgotten them, closing the dialog cannot give them
        // back.
        faxTable->clear();
    }
    QApplication::restoreOverrideCursor();
}

void FaxSelect::slotCancelBtn()
{
    reject();
}

void FaxSelect::reject()
{
    // The pages are released while the table still holds their records; Cancel passes through here
    // as well.
    if (manualMode)
        slotClearBtn();
    QDialog::reject();
}

// ---- the manual list ---------------------------------------------------------------

void FaxSelect::updateSelectedLabel()
{
    selLbl->setText(tr("%1 / %2 selected").arg(faxTable->getSelectedCount()).arg(faxTable->rowCount()));
}

void FaxSelect::slotGoBtn()
{
    const QString plates = getPlates();
    const QString visits = getVisits();
    const bool oldest = oldCkm->isChecked();
    // Gives back the pages claimed from the old list before the new criteria are checked, so an
    // invalid list also leaves an empty table.
    slotClearBtn();
    QString error;
    if (criteriaChanged) {
        const bool badPlates = !plates.isEmpty() && !validList(plates);
        if (badPlates) {
            error = tr("<br>- invalid plate list specified.");
            plateValm->setFocus();
        }
        // Both lists are checked before anything is shown, so one message names both errors. The
        // focus goes to the first wrong field: with both wrong it stays on the plates.
        if (!visits.isEmpty() && !validList(visits)) {
            error += tr("<br>- invalid visit list specified.");
            if (!badPlates)
                visitValm->setFocus();
        }
    }
    if (!error.isEmpty()) {
        showCritical(tr("<b>Error found in the selection criteria:</b>") + error);
        return;
    }
    // These lists have passed the check, so searching again with the same text skips it.
    criteriaChanged = false;
    okBtn->setEnabled(false);
    noneBtn->setEnabled(false);
    // A list the server refused has been reported already; only a list that
    // came back empty is "no records".
    if (!faxTable->reqFaxList(plates, visits, oldest))
        return;
    if (faxTable->rowCount() == 0) {
        showInformation(windowTitle(), tr("No records match the search criteria!"));
        return;
    }
    allBtn->setEnabled(true);
    selLbl->setText(tr("%1 / %2 selected").arg(0).arg(faxTable->rowCount()));
}

void FaxSelect::slotFaxSelected(bool any)
{
    okBtn->setEnabled(any);
    noneBtn->setEnabled(any);
    updateSelectedLabel();
    // The table's own change signal names just its first column; this repaints the others too.
    faxTable->viewport()->update();
}

void FaxSelect::slotSelectAllBtn()
{
    // selectAllFax() emits no FaxSelected, so the buttons and the label are set here. The server
    // may refuse pages, which is why the table is asked whether any was claimed.
    faxTable->selectAllFax();
    const bool any = faxTable->isFaxSelected();
    okBtn->setEnabled(any);
    noneBtn->setEnabled(any);
    updateSelectedLabel();
}

void FaxSelect::slotDeselectAllBtn()
{
    faxTable->deselectAllFax();
    okBtn->setEnabled(false);
    noneBtn->setEnabled(false);
    updateSelectedLabel();
}

// Serves the Clear button, the start of each manual search and the closing of a manual dialog
// without OK. It leaves the criteria fields alone.
void FaxSelect::slotClearBtn()
{
    if (faxTable->rowCount() > 0)
        faxTable->clearAndRelease();
    okBtn->setEnabled(false);
    allBtn->setEnabled(false);
    noneBtn->setEnabled(false);
    selLbl->clear();
}

void FaxSelect::slotSortFax()
{
    // Runs when oldCkm goes on and when it goes off, so choosing newCkm needs no connection of its
    // own.
    faxTable->sortFax(oldCkm->isChecked());
}

// ---- the automatic controls ----------------------------------------------------------

void FaxSelect::slotUpdateLabel()
{
    const bool byPlates = pltCk->isChecked();
    // The two other units, all pages and pages of chosen plates, both count pages.
    amountLbl->setText(faxCk->isChecked() ? tr("faxes") : tr("pages"));
    plateVal->setEnabled(byPlates);
    plateBtn->setEnabled(byPlates);
    if (byPlates)
        plateVal->setFocus();
}

void FaxSelect::enableOkForQuantity()
{
    // While the user types, the box may be empty although value() still gives the last number, so
    // the text itself decides. Empty text and "0" both disable OK.
    const QString text = amountVal->cleanText();
    okBtn->setEnabled(!text.isEmpty() && text.toInt() > 0);
}

// ---- lookups -----------------------------------------------------------------------------

void FaxSelect::slotPlateChanged()
{
    criteriaChanged = true;
}

void FaxSelect::slotVisitChanged()
{
    criteriaChanged = true;
}

void FaxSelect::slotPlateLookup()
{
    // study is a QPointer and turns null when the Study is deleted, so this also covers a study
    // that has gone since setStudy().
    if (!study)
        return;
    QLineEdit *field = manualMode ? plateValm : plateVal;
    runFaxLookup(this, field, faxPlateLookupRows(study), tr(" - Pages..."), this, &FaxSelect::slotPlateValueSelected);
}

void FaxSelect::slotPlateValueSelected(const QString &value)
{
    if (value.isEmpty())
        return;
    (manualMode ? plateValm : plateVal)->setText(value);
    // Must follow setText(), which raises the flag through slotPlateChanged(). A picked row needs
    // no list check.
    criteriaChanged = false;
}

void FaxSelect::slotVisitLookup()
{
    if (!study)
        return;
    runFaxLookup(this, visitValm, study->visitMap.getRangeLabels(), tr(" - Visits..."), this,
        &FaxSelect::slotVisitValueSelected);
}

void FaxSelect::slotVisitValueSelected(const QString &value)
{
    if (value.isEmpty())
        return;
    visitValm->setText(value);
    // Lowered after setText() for the same reason as with the plates.
    criteriaChanged = false;
}

// ---- events and menus ------------------------------------------------------------------

void FaxSelect::slotCustomContextMenuRequested()
{
    editMenu->menu()->exec(QCursor::pos());
}

bool FaxSelect::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees an event before the box handles it, so this check works on the text as it
    // was. The textChanged connection catches what the event then changes.
    if (watched == amountVal)
        enableOkForQuantity();
    // The one edit menu serves several fields, so it is bound to the field that takes the focus.
    // The quantity box matches neither cast and leaves the binding as it is.
    if (event->type() == QEvent::FocusIn) {
        if (auto *line = qobject_cast<QLineEdit *>(watched))
            editMenu->attachWidget(line);
        else if (auto *text = qobject_cast<QTextEdit *>(watched))
            editMenu->attachWidget(text);
    }
    return QDialog::eventFilter(watched, event);
}

void FaxSelect::wheelEvent(QWheelEvent *event)
{
    QDialog::wheelEvent(event);
    // An accepted event is not passed on to the parent widget.
    event->accept();
}
