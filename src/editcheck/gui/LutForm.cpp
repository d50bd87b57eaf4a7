/*
 * Looks up values in named tables that are fetched from the server once and cached in the study's
 * lutMap. Each lookup first calls fetchIfMissing, then setCurrentLut, which picks or builds the
 * grid of that table and makes it currentTable; the later steps rely on that order. A fetch waits
 * in a local event loop until event() has received the reply, stored the table and emitted
 * RequestProcessed. searchValue runs the dialog, while getExactValue and searchKey answer without
 * showing it. Ticks in the field table feed searchFields, which limits searching and filtering.
 */
#include "editcheck/gui/LutForm.h"

#include "editcheck/LutModel.h"
#include "editcheck/gui/DialogSeam.h"
#include "editcheck/gui/LutTable.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "util/ClientModes.h"
#include "util/SearchTerms.h"
#include "util/VXsqlite.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTextStream>

namespace {
// Shared by all choosers: a fetch's RunLongJob(true) is out and not yet
// taken back; the search runs backwards.
bool in_run_long_job = false;
bool search_backward = false;

// The busy dialog of a fetch or of making a grid: it shows only when the
// work takes more than five seconds.
QProgressDialog *makeProgress(QWidget *parent)
{
    // With auto close and auto reset off, reaching 10 does not hide the dialog or start it over;
    // whoever made it closes and deletes it.
    auto *p = new QProgressDialog(QObject::tr("Loading..."), QString(), 0, 10, parent);
    p->setCancelButton(nullptr);
    p->setWindowModality(Qt::ApplicationModal);
    p->setMinimumDuration(5000);
    p->setAutoClose(false);
    p->setAutoReset(false);
    return p;
}

bool cellMatches(const QString &cell, const QStringList &terms, const QString &only, int mode)
{
    if (mode == LUT_MATCH_ONLY)
        return cell.compare(only, Qt::CaseInsensitive) == 0;
    // For a cell "xABy" and the terms "ab" and "cd", matching any succeeds and matching all fails.
    // Without terms, any matches no cell and all matches every cell.
    if (mode == LUT_MATCH_ANY) {
        for (const QString &t : terms)
            if (cell.contains(t, Qt::CaseInsensitive))
                return true;
        return false;
    }
    for (const QString &t : terms)
        if (!cell.contains(t, Qt::CaseInsensitive))
            return false;
    return true;
}
} // namespace

LutForm::LutForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - VXlookup"));
    lutStack->setFocusPolicy(Qt::NoFocus);
    selTbl->setColumnCount(3);
    selTbl->setRowCount(0);
    selTbl->verticalHeader()->hide();
    selTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    selTbl->horizontalHeader()->setHighlightSections(false);
    selTbl->horizontalHeader()->setStretchLastSection(true);
    selTbl->setHorizontalHeaderLabels({ tr(" "), tr("Lookup Fields"), tr("Current Selection") });
    const int h = splitter->sizeHint().height();
    splitter->setSizes({ h * 30 / 100, h * 70 / 100 });

    connect(okBtn, &QPushButton::clicked, this, &LutForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &LutForm::slotCancel);
    connect(findBtn, &QPushButton::clicked, this, &LutForm::slotFind);
    connect(nextBtn, &QPushButton::clicked, this, &LutForm::slotFindNext);
    connect(refreshBtn, &QToolButton::clicked, this, &LutForm::slotRefresh);
    connect(filterBtn, &QPushButton::clicked, this, &LutForm::slotDoFilter);
    connect(resetBtn, &QPushButton::clicked, this, &LutForm::slotResetFilter);
    connect(allBtn, &QPushButton::clicked, this, &LutForm::slotShowAllFields);
    connect(selTbl, &QTableWidget::cellChanged, this, &LutForm::slotUpdateSearchField);
    connect(findVal, &QLineEdit::textChanged, this, &LutForm::slotEnableFind);
    connect(this, &LutForm::RequestError, this, &LutForm::slotRequestError);
    // The loop is connected here once, so the status that event() emits can end whichever fetch is
    // waiting in requestLut.
    waitLoop = new VXeventLoop(this);
    connect(this, &LutForm::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
}

LutForm::~LutForm()
{
    delete waitLoop;
}

void LutForm::setStudy(Study *s)
{
    study = s;
    waitLoop->setDB(s ? s->getDB() : nullptr);
}

void LutForm::setSqlDB(VXsqlite *db)
{
    sqlDB = db;
    setting.setSqlDB(db);
}

// ---- fetching and the grids

bool LutForm::requestLut(const QString &table)
{
    lutName = table;
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    emit RunLongJob(true);
    in_run_long_job = true;
    QProgressDialog *progress = makeProgress(this);
    // event() emits RequestProcessed before it reports an error, so the busy dialog is already
    // hidden when the error message opens.
    connect(this, &LutForm::RequestProcessed, progress, &QProgressDialog::cancel);
    progress->setValue(0);
    progress->setValue(1);
    progress->setValue(4);
    db->getLUT(this, table, true, QString());
    progress->setValue(6);
    // Clicks and keys are held back during the wait, so the user can't start another lookup in
    // this dialog while lutName belongs to the running fetch. The reply still gets through, as an
    // event to this object.
    const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    if (status == 200) {
        progress->setValue(8);
        progress->setValue(9);
        progress->setValue(10);
    }
    // reportError may already have taken the long job back; the flag keeps RunLongJob(false) from
    // being sent twice for one start.
    if (in_run_long_job) {
        in_run_long_job = false;
        emit RunLongJob(false);
    }
    progress->close();
    delete progress;
    return status == 200;
}

bool LutForm::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QDialog::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    QString error;
    int status = ev->status;
    if (ev->contentType.isEmpty()) {
        if (status == 200)
            return false;
        if (status != 404) {
            error = tr("Unable to load lookup table '%1':<br>").arg(lutName.toHtmlEscaped())
                + tr("Pre-defined values in this table will not be available.");
            // An empty table stands in, so the study does not ask again
            // until its tables are reloaded.
            QByteArray none;
            QTextStream in(&none);
            buildLut(in);
        }
    } else if (ev->contentType == QLatin1String("vessaro/getlut")) {
        if (status == 200) {
            QByteArray text = ev->uncompressedBody();
            // The compressed form begins with the text's length: an empty
            // table says 0 there; anything else that gives no text is
            // unreadable, a failure rather than an empty table.
            const QByteArray raw = ev->bodyBytes();
            const bool emptyTable = raw.startsWith(QByteArray(4, '\0'));
            // A body beginning with the bytes 0 0 0 5 that yields no text turns status 200 into
            // 500 and stores nothing, so a later lookup fetches again. One beginning with 0 0 0 0
            // is loaded as an empty table and counts as cached.
            if (text.isEmpty() && !raw.isEmpty() && !emptyTable) {
                // A body that does not uncompress is a failure, not an empty table.
                status = 500;
                error = tr("Unable to load lookup table '%1':<br>").arg(lutName.toHtmlEscaped())
                    + tr("Pre-defined values in this table will not be available.");
            } else {
                QTextStream in(&text);
                buildLut(in);
            }
        } else if (status != 404) {
            error = ev->message.toHtmlEscaped();
        }
    } else {
        return false;
    }
    // Sent for failures and for 404 too, since the waiting fetch ends only through this signal. A
    // 404 sets no error text, so the lookup goes on without a message.
    emit RequestProcessed(status);
    if (!error.isEmpty())
        reportError(error);
    return true;
}

void LutForm::reportError(const QString &text)
{
    // The busy indication ends before the modal message.
    if (in_run_long_job) {
        in_run_long_job = false;
        emit RunLongJob(false);
    }
    emit RequestError(text);
}

void LutForm::buildLut(QTextStream &stream)
{
    if (!study)
        return;
    // A table already cached is loaded again in place, so grids that hold this pointer keep
    // pointing at the same object. The name comes from lutName, which requestLut set before
    // asking.
    LutData *data = study->lutMap.getLutData(lutName);
    if (!data)
        data = new LutData(lutName);
    data->load(stream);
    study->lutMap.addLutData(data);
}

// Makes the table's grid current, building it on first use. Grids stay in lutStack and are found
// again by object name, one for each table. currentTable is set on return even when the table
// could not be fetched; the grid then has no data source.
void LutForm::setCurrentLut(const QString &table, bool reload)
{
    lutName = table;
    LutData *data = study ? study->lutMap.getLutData(table) : nullptr;
    LutTable *grid = nullptr;
    for (int i = 0; i < lutStack->count() && !grid; ++i) {
        auto *t = qobject_cast<LutTable *>(lutStack->widget(i));
        if (t && t->objectName() == table)
            grid = t;
    }
    if (grid) {
        // Another chooser of the study may have fetched the table since
        // this grid last had it (after a reload): it takes the cached one.
        if (reload || grid->dataSource() != data) {
            grid->setDataSource(data);
            grid->resizeColumnsToContents();
            grid->resizeRowsToContents();
        }
    } else {
        emit RunLongJob(true);
        QProgressDialog *progress = makeProgress(this);
        progress->setValue(0);
        progress->setValue(1);
        progress->setValue(7);
        grid = new LutTable(lutStack);
        progress->setValue(8);
        grid->setObjectName(table);
        grid->setTabKeyNavigation(false);
        grid->setFocusPolicy(Qt::StrongFocus);
        QHeaderView *header = grid->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setSectionsClickable(false);
        header->setStretchLastSection(true);
        header->setHidden(!data || data->numCols() <= 1);
        grid->verticalHeader()->hide();
        progress->setValue(9);
        // Mouse events of an item view arrive at its viewport and key events at the view itself,
        // so eventFilter needs to be installed on both.
        grid->viewport()->installEventFilter(this);
        grid->installEventFilter(this);
        lutStack->addWidget(grid);
        grid->setDataSource(data);
        grid->resizeColumnsToContents();
        grid->resizeRowsToContents();
        // Connected after the data is in, so filling the grid does not update a field table still
        // laid out for the previous one; populateSelTable below does the first update.
        connect(grid, &LutTable::CurrentRowChanged, this, &LutForm::slotUpdateSelTable);
        progress->setValue(10);
        emit RunLongJob(false);
        progress->close();
        delete progress;
    }
    lutStack->setCurrentWidget(grid);
    currentTable = grid;
    populateSelTable();
    allBtn->setVisible(grid->columnCount() > 2);
    // The chain is set again on each call because it has to run through the grid that is now
    // current.
    setTabOrder(findVal, selTbl);
    setTabOrder(selTbl, findBtn);
    setTabOrder(findBtn, nextBtn);
    setTabOrder(nextBtn, filterBtn);
    setTabOrder(filterBtn, resetBtn);
    setTabOrder(resetBtn, lutStack);
    setTabOrder(lutStack, grid);
    setTabOrder(grid, okBtn);
    setTabOrder(okBtn, allBtn);
    setTabOrder(allBtn, cancelBtn);
}

// True means that a fetch was tried, not that it succeeded. Callers pass it on as the reload flag,
// and after a failure the table may still be missing from lutMap.
bool LutForm::fetchIfMissing(const QString &table)
{
    if (study && study->lutMap.getLutData(table))
        return false;
    requestLut(table);
    return true;
}

void LutForm::noteKnown(const QString &table, bool fetched)
{
    // A fresh fetch overwrites what was noted; otherwise the first finding stands. The row count
    // is read from the current grid, so setCurrentLut must have run for this table.
    if (fetched || !knownLuts.contains(table))
        knownLuts.insert(table, currentTable && currentTable->rowCount() > 0);
}

int LutForm::load(const QString &table)
{
    setCurrentLut(table, fetchIfMissing(table));
    const LutData *data = study ? study->lutMap.getLutData(table) : nullptr;
    // Counts the cached rows, not those of the grid, so a filter does not change the number.
    return data ? data->numRows() : 0;
}

// ---- the three lookups

QString LutForm::searchValue(const QString &table, const QString &text, int length)
{
    QString result;
    const bool fetched = fetchIfMissing(table);
    setCurrentLut(table, fetched);
    setWindowTitle(tr("Ostrella - VXlookup: ") + table);
    noteKnown(table, fetched);
    // With nothing to choose from, the dialog is not shown and the empty result is returned.
    if (currentTable->rowCount() == 0 || currentTable->columnCount() == 0)
        return result;
    valueLength = length;
    currentTable->setCurrentCell(0, 0);
    findVal->clear();
    // The tooltip doubles as storage for the full starting text, which slotRefresh puts back into
    // the search field.
    refreshBtn->setToolTip(text);
    if (!text.isEmpty()) {
        const QChar q(QLatin1Char('\''));
        // For the text "abcdef", a length of 3 searches for 'abc' in quotes, a negative length for
        // 'abcdef' in quotes, and 0 for the text without quotes.
        if (length > 0)
            findVal->setText(q + text.left(length) + q);
        else if (length < 0)
            findVal->setText(q + text + q);
        else
            findVal->setText(text);
        // Not interactive: when nothing matches, no message appears and the first row stays
        // current.
        doSearch(findVal->text(), 0, 0, false);
    }
    if (exec() == 1) {
        const int row = currentTable->rowCount() > 0 ? currentTable->currentRow() : 0;
        const LutData *data = currentTable->dataSource();
        // Result columns 0 and 2 give "first|third" from the chosen row. Without such columns the
        // second column is the value, or the only column of a one-column table.
        if (data && !data->resultColumns.isEmpty()) {
            QStringList parts;
            for (int c : data->resultColumns)
                parts << currentTable->text(row, c);
            result = parts.join(QLatin1Char('|'));
        } else {
            result = currentTable->text(row, currentTable->columnCount() == 1 ? 0 : 1);
        }
    }
    // The filter goes only after the row has been read, because row numbers refer to the filtered
    // grid. The grid is kept, so a filter left on would narrow the next lookup of this table.
    filterLbl->clear();
    currentTable->clearFilter();
    currentTable->resizeRowsToContents();
    return result;
}

// Answers without showing the dialog. The grid is still set up, since noteKnown takes its row
// count from there. A key whose stored value is empty gives the default, just like a key that is
// not found.
QString LutForm::getExactValue(const QString &table, const QString &key, const QString &def)
{
    const bool fetched = fetchIfMissing(table);
    valueLength = -1;
    setCurrentLut(table, fetched);
    const LutData *data = study ? study->lutMap.getLutData(table) : nullptr;
    QString result = data ? data->getMatchValue(key) : QString();
    if (result.isEmpty())
        result = def;
    noteKnown(table, fetched);
    return result;
}

QString LutForm::searchKey(const QString &table, const QString &value)
{
    const bool fetched = fetchIfMissing(table);
    setCurrentLut(table, fetched);
    setWindowTitle(tr("Ostrella - VXlookup: ") + table);
    noteKnown(table, fetched);
    if (currentTable->rowCount() == 0 || currentTable->columnCount() <= 1)
        return QString();
    currentTable->setCurrentCell(0, 0);
    // Compares the whole second column, case included, and returns the first column; when several
    // rows hold the value, the topmost wins.
    for (int r = 0; r < currentTable->rowCount(); ++r)
        if (currentTable->text(r, 1) == value)
            return currentTable->text(r, 0);
    return QString();
}

// ---- the dialog and the match preference

int LutForm::selectedMode() const
{
    return onlyCk->isChecked() ? LUT_MATCH_ONLY : findAllCB->isChecked() ? LUT_MATCH_ALL : LUT_MATCH_ANY;
}

void LutForm::showMode(int mode)
{
    (mode == LUT_MATCH_ALL ? findAllCB : mode == LUT_MATCH_ANY ? findAnyCB : onlyCk)->setChecked(true);
}

int LutForm::exec()
{
    // Read again on each run, since another chooser may have saved a different match mode for this
    // user. The login has to be set before reading.
    if (study && sqlDB) {
        setting.login = study->getUserName();
        setting.read();
        showMode(setting.matchAny);
    }
    int answer = 0;
    if (pressQueuedAnswer(this, QStringLiteral("LutForm"), findVal->text(), answer))
        return answer;
    return QDialog::exec();
}

void LutForm::slotOk()
{
    if (study && sqlDB) {
        const int mode = selectedMode();
        if (mode != setting.matchAny) {
            setting.matchAny = mode;
            setting.save();
        }
    }
    accept();
}

void LutForm::slotCancel()
{
    // A mode changed in the dialog lasts only when the dialog is accepted.
    if (study && sqlDB)
        showMode(setting.matchAny);
    reject();
}

bool LutForm::eventFilter(QObject *watched, QEvent *e)
{
    // Filters stay installed on the grids of other tables in the stack, so the watched object is
    // compared with the current one. A double click or the space bar accepts the row like OK.
    if (currentTable) {
        if (watched == currentTable->viewport() && e->type() == QEvent::MouseButtonDblClick)
            slotOk();
        else if (watched == currentTable && e->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space)
            slotOk();
    }
    return QDialog::eventFilter(watched, e);
}

void LutForm::slotRefresh()
{
    if (!refreshBtn->toolTip().isEmpty())
        findVal->setText(refreshBtn->toolTip());
}

void LutForm::slotRequestError(const QString &message)
{
    if (message.isEmpty())
        return;
    MesgForm m(this);
    m.setWindowTitle(QStringLiteral("Ostrella") + tr(" - VXlookup"));
    m.setMesg(message, true);
    m.setMinimumSize(m.sizeHint());
    m.exec();
}

// ---- the field table

void LutForm::clearSelTable()
{
    selTbl->clearSelection();
    // Removed from the bottom up, so the numbers of the rows still to go don't shift.
    for (int r = selTbl->rowCount() - 1; r >= 0; --r)
        selTbl->removeRow(r);
}

void LutForm::populateSelTable()
{
    clearSelTable();
    const LutData *data = currentTable ? currentTable->dataSource() : nullptr;
    if (data) {
        const int columns = currentTable->columnCount();
        {
            // Each setItem would fire cellChanged and run slotUpdateSearchField on a half-filled
            // table. The explicit call further down collects the fields once the rows are
            // complete; it is needed because ticks that don't change send no signal.
            const QSignalBlocker quiet(selTbl);
            selTbl->setRowCount(columns);
            for (int i = 0; i < columns; ++i) {
                auto *mark = new QTableWidgetItem;
                mark->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                mark->setCheckState(data->searchColumns.contains(i) ? Qt::Checked : Qt::Unchecked);
                selTbl->setItem(i, 0, mark);
                auto *name = new QTableWidgetItem(data->getHeaderDesc(i));
                name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                selTbl->setItem(i, 1, name);
                auto *value = new QTableWidgetItem;
                value->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                selTbl->setItem(i, 2, value);
            }
        }
        if (selTbl->rowCount() > 0) {
            slotUpdateSelTable();
            slotUpdateSearchField(0, 0);
            selTbl->resizeColumnsToContents();
            selTbl->resizeRowsToContents();
            selTbl->setCurrentCell(0, 1);
            selTbl->horizontalHeader()->setStretchLastSection(true);
        }
    }
    // A single column is searched without showing the field table.
    selTbl->setVisible(selTbl->rowCount() > 1);
}

void LutForm::slotUpdateSelTable()
{
    const int columns = currentTable ? currentTable->columnCount() : 0;
    // A differing row count means the field table is not laid out for this grid, so its rows can't
    // be matched to the columns.
    if (selTbl->rowCount() != columns)
        return;
    const int r = currentTable ? currentTable->currentRow() : 0;
    // While nothing has been saved only the key column is searched.
    if (selState == 0)
        setBit(&selState, 0, true);
    // Bit i of selState stands for field i: with bits 0 and 2 set, the first and third fields are
    // ticked. The state belongs to the chooser, not to a table, so it carries over when the table
    // changes.
    for (int i = 0; i < selTbl->rowCount(); ++i) {
        if (QTableWidgetItem *mark = selTbl->item(i, 0))
            mark->setCheckState(testBit(&selState, unsigned(i)) ? Qt::Checked : Qt::Unchecked);
        if (QTableWidgetItem *value = selTbl->item(i, 2))
            value->setText(r < currentTable->rowCount() ? currentTable->text(r, i) : QString());
    }
    selTbl->viewport()->update();
    if (currentTable)
        currentTable->viewport()->update();
}

void LutForm::slotSaveSelTableState()
{
    // This matters only when the field table has no rows; otherwise the loop sets bit 0 again from
    // the first row's tick.
    setBit(&selState, 0, true);
    for (int i = 0; i < selTbl->rowCount(); ++i) {
        const QTableWidgetItem *mark = selTbl->item(i, 0);
        setBit(&selState, unsigned(i), mark && mark->checkState() == Qt::Checked);
    }
}

void LutForm::slotUpdateSearchField(int, int column)
{
    // Moving to another row rewrites the value texts in column 2, which also fires cellChanged;
    // only ticks, in column 0, change which fields are searched.
    if (column != 0)
        return;
    searchFields.clear();
    for (int i = 0; i < selTbl->rowCount(); ++i) {
        const QTableWidgetItem *mark = selTbl->item(i, 0);
        if (mark && mark->checkState() == Qt::Checked)
            searchFields << i;
    }
    slotEnableFind();
}

void LutForm::slotEnableFind()
{
    const bool on = !findVal->text().trimmed().isEmpty() && !searchFields.isEmpty() && currentTable
        && currentTable->rowCount() > 0;
    findBtn->setEnabled(on);
    nextBtn->setEnabled(on);
}

// ---- search and filter

void LutForm::doSearch(const QString &text, int startRow, int startColumn, bool interactive)
{
    if (!currentTable)
        return;
    const QStringList terms = parseSearchTerms(text);
    // An exact match compares the cell with the single parsed term, or with the text as typed when
    // it parses into several terms or none.
    const QString only = terms.size() == 1 ? terms.first() : text;
    const int mode = findAnyCB->isChecked() ? LUT_MATCH_ANY : onlyCk->isChecked() ? LUT_MATCH_ONLY : LUT_MATCH_ALL;
    const int n = currentTable->rowCount(), m = currentTable->columnCount();
    const bool back = search_backward;
    // Tells whether the first pass leaves part of the table unsearched. Forward in ten rows from
    // row 4, rows 4 to 9 come first, then the user is asked, then rows 0 to 9 are searched and a
    // miss is final. From row 0, column 0, a miss is reported at once.
    bool wrap = back ? !(startRow == n - 1 && startColumn == m - 1) : !(startRow == 0 && startColumn == 0);
    for (;;) {
        for (int row = startRow; back ? row >= 0 : row < n; back ? --row : ++row) {
            // Only the starting row begins at the given column; the others begin at their edge,
            // the last column when going backwards.
            const int first = row == startRow ? startColumn : (back ? m - 1 : 0);
            for (int c = first; back ? c >= 0 : c < m; back ? --c : ++c) {
                if (!searchFields.contains(c))
                    continue;
                if (cellMatches(currentTable->text(row, c), terms, only, mode)) {
                    currentTable->setCurrentCell(row, c);
                    currentTable->setFocus();
                    return;
                }
            }
        }
        if (!interactive)
            return;
        if (!wrap) {
            MesgForm note(this);
            note.setWindowTitle(windowTitle());
            note.setMesg(tr("Search pattern not found."), true);
            note.exec();
            return;
        }
        currentTable->setFocus();
        AskForm ask(this);
        if (back)
            ask.setMesg(windowTitle(), tr("Search reached the beginning of the lookup table."),
                tr("OK to search from the end?"), true);
        else
            ask.setMesg(windowTitle(), tr("Searching reached the end of the lookup table."),
                tr("OK to search from the beginning?"), true);
        ask.setButtonLabel(tr("OK"), tr("Cancel"));
        ask.setMinimumSize(ask.sizeHint());
        if (ask.exec() != 1)
            return;
        startRow = back ? n - 1 : 0;
        startColumn = back ? m - 1 : 0;
        // Allows one wrap only, so the next miss ends the search with a message instead of another
        // question.
        wrap = false;
    }
}

bool LutForm::searchable(QString &text)
{
    text = findVal->text().trimmed();
    // Leaves before saving when no field is ticked: a saved state of 0 would read as nothing
    // saved, and slotUpdateSelTable would tick the key column again.
    if (searchFields.isEmpty())
        return false;
    slotSaveSelTableState();
    return !text.isEmpty() && currentTable && currentTable->rowCount() > 0 && currentTable->columnCount() > 0;
}

void LutForm::slotFind()
{
    QString text;
    if (!searchable(text))
        return;
    // Starts below the current row so that a repeated find moves on from the last hit. From the
    // last row it starts at 0, which covers the whole table in one pass without asking to wrap.
    int startRow = currentTable->currentRow() + 1;
    if (startRow >= currentTable->rowCount())
        startRow = 0;
    doSearch(text, startRow, 0, true);
}

void LutForm::slotFindNext()
{
    QString text;
    if (!searchable(text))
        return;
    // Searches upwards from the row above the current one. From row 0, or with no current cell, it
    // starts at the last row.
    int startRow = currentTable->currentIndex().isValid() ? currentTable->currentRow() - 1 : -1;
    if (startRow < 0)
        startRow = currentTable->rowCount() - 1;
    // doSearch takes its direction from this shared flag, so it is set for this one call and put
    // back; slotFind and searchValue expect it to be false.
    search_backward = true;
    doSearch(text, startRow, currentTable->columnCount() - 1, true);
    search_backward = false;
}

void LutForm::slotDoFilter()
{
    const QString text = findVal->text().trimmed();
    const int mode = selectedMode();
    slotSaveSelTableState();
    // Without a text or a ticked field the button removes the filter instead of applying one that
    // matches nothing.
    if (!text.isEmpty() && !searchFields.isEmpty()) {
        const int count = currentTable ? currentTable->applyFilter(searchFields, text, LUT_Match(mode)) : 0;
        filterLbl->setText(tr("%1 match").arg(count));
        if (currentTable) {
            // The row number is kept if it still exists: with three rows left, row 2 stays
            // selected, while row 7 falls back to row 0.
            const int g = currentTable->currentRow();
            currentTable->clearSelection();
            if (currentTable->rowCount() > 0)
                currentTable->selectRow(g < currentTable->rowCount() ? g : 0);
        }
    } else {
        if (currentTable)
            currentTable->clearFilter();
        filterLbl->clear();
    }
    slotEnableFind();
    slotUpdateSelTable();
    if (currentTable)
        currentTable->resizeRowsToContents();
    // A filter can leave no rows, and then there is nothing for OK to return.
    okBtn->setEnabled(currentTable && currentTable->rowCount() > 0);
}

void LutForm::slotResetFilter()
{
    if (currentTable) {
        currentTable->clearFilter();
        currentTable->clearSelection();
    }
    filterLbl->clear();
    if (currentTable) {
        // The full table is back at this point, so the first row is the first of the table rather
        // than of the filtered rows.
        currentTable->setCurrentCell(0, 0);
        okBtn->setEnabled(currentTable->rowCount() > 0);
        currentTable->resizeRowsToContents();
        currentTable->resizeColumnsToContents();
    }
    findVal->setFocus();
    slotEnableFind();
}

void LutForm::slotShowAllFields()
{
    if (!currentTable || currentTable->columnCount() <= 2 || !currentTable->dataSource())
        return;
    const int w = currentTable->width();
    const int c = currentTable->columnCount();
    // At width 600 with four columns the share is 150. A maxKeyWidth of 10 gives a key column of
    // 80, so the other three get 520 / 3 = 173 each; a maxKeyWidth of 30 gives 200, more than the
    // share, so each column gets 150.
    const int share = w / c;
    const int key = currentTable->dataSource()->maxKeyWidth() * 6 + 20;
    QHeaderView *header = currentTable->horizontalHeader();
    header->setStretchLastSection(false);
    if (share > key) {
        currentTable->setColumnWidth(0, key);
        for (int i = 1; i < c; ++i)
            currentTable->setColumnWidth(i, (w - key) / (c - 1));
    } else {
        for (int i = 0; i < c; ++i)
            currentTable->setColumnWidth(i, share);
    }
    // Stretching was off so that the last column would take its set width; turned on again, it
    // fills the pixels lost to integer division.
    header->setStretchLastSection(true);
}
