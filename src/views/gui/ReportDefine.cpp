/*
 * Lets the user build a named list of reports with options, and stores it as a ReportData record
 * in the collection the dialog works on. Choosing a list in the selector leads to populateReport,
 * which copies the record into the fields and the table; edits pass through slotEnableSave, and
 * saveReportData checks the form and writes it back. rd_ptr is the record on display, or null for
 * a list not yet stored, and listName is the name it was loaded under. loaded is false while the
 * form is being filled. When embedded, the same form serves an import, with stricter name checks
 * and errors left in errMesg instead of a message box.
 */
#include "views/gui/ReportDefine.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "net/DB.h"
#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "util/TextFunctions.h"
#include "views/core/ReportData.h"
#include "views/gui/DefineIcons.h"
#include "views/gui/ReportLookup.h"
#include "views/gui/ReportSelect.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>
#include <QTextEdit>

namespace {

// A free function has no tr of its own, so the context is given explicitly. slotReportSelected
// compares the chosen row with this translated text, so the selector's row must be translated to
// the same string.
QString newListText()
{
    return QCoreApplication::translate("QCoreApplication", "New Report List");
}

QString newFromHistoryText()
{
    return QCoreApplication::translate("QCoreApplication", "New Report List from History");
}

// Matches the exact text only. "New Report List" is a placeholder, while "New Report List 1", the
// name proposed for a new list, counts as a real name.
bool isNewListText(const QString &text)
{
    return text == newListText() || text == newFromHistoryText();
}

constexpr int RowHeight = 22;

} // namespace

// ---- the Options cells' editor -------------------------------------------------

void OptDelegate::setEditMenu(VXeditMenu *menu)
{
    editMenu = menu;
}

// Runs each time a cell is opened for editing, and the editor lives only for that edit. Text
// editors get the shared edit menu in place of their built-in one; other editor kinds are passed
// on unchanged.
QWidget *OptDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QItemDelegate::createEditor(parent, option, index);
    if (qobject_cast<QLineEdit *>(editor) || qobject_cast<QTextEdit *>(editor)) {
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        if (editMenu)
            editMenu->attachWidget(editor);
        // The connection ends by itself when the view destroys the editor.
        connect(editor, &QWidget::customContextMenuRequested, this, &OptDelegate::slotCustomContextMenuRequested);
    }
    return editor;
}

void OptDelegate::slotCustomContextMenuRequested()
{
    if (editMenu)
        editMenu->menu()->exec(QCursor::pos());
}

// ---- construction and set-up ----------------------------------------------------

ReportDefine::ReportDefine(QWidget *parent, bool isEmbedded)
    : DefineDialog(parent, isEmbedded,
        { &EdcTask::requestLockReports, &EdcTask::requestUnlockReports, &EdcTask::requestReportData,
            &EdcTask::requestSaveReports })
{
    // Must come first: the calls below hand over widget pointers that exist only after it.
    setupUi(this);
    bindForm({ nameVal, rptCrt, saveBtn, doneBtn, descVal, userRole, userLogin, ownerRole, ownerLogin, urBtn, orBtn,
        tr(" - Report List Lock"), tr("Display report list in view mode?"), tr("Select report list"),
        tr("Enter list name (max 32 characters)") });
    setWindowTitle(tr("Ostrella - Define Report List"));
    hideWhenEmbedded({ nameBtn, saveBtn, doneBtn, clearBtn, cancelBtn, msgLbl, btmLine });
    saveBtn->setToolTip(tr("Save changes and keep the dialog open"));
    doneBtn->setToolTip(tr("Save changes and close this dialog"));
    clearBtn->setToolTip(tr("Clear report list specifications"));
    cancelBtn->setToolTip(tr("Discard changes to current report list"));
    addBtn->setEnabled(false);
    const struct
    {
        QToolButton *button;
        defineicons::Shape shape;
    } pictures[] = { { addBtn, defineicons::Plus }, { deleteBtn, defineicons::Minus }, { upBtn, defineicons::Up },
        { downBtn, defineicons::Down } };
    // The text from the form is dropped so that only the drawn icon shows.
    for (const auto &p : pictures) {
        p.button->setText(QString());
        p.button->setIcon(defineicons::blueIcon(p.shape, 18));
        p.button->setIconSize(QSize(18, 18));
    }

    reportLookup = new ReportLookup(dlgParent);
    reportSelect = new ReportSelect(dlgParent);

    rptTbl->setColumnCount(3);
    rptTbl->setHorizontalHeaderLabels({ tr("Type"), tr("Report"), tr("Options") });
    // The type column is hidden but still in use: saveReportData and isReportChanged read the type
    // of a report from it.
    rptTbl->setColumnHidden(0, true);
    rptTbl->verticalHeader()->hide();
    rptTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rptTbl->horizontalHeader()->setHighlightSections(false);
    rptTbl->horizontalHeader()->setStretchLastSection(true);
    QFont courier(QStringLiteral("Courier"));
    // The hint makes Qt choose another typewriter font where Courier is not installed.
    courier.setStyleHint(QFont::TypeWriter);
    rptTbl->setFont(courier);

    // The table does not take ownership of a delegate, so it is made a child of the table to be
    // deleted with it.
    optDelegate = new OptDelegate(rptTbl);
    rptTbl->setItemDelegateForColumn(2, optDelegate);
    editMenu = new VXeditMenu(this, true, false);
    reportLookup->setEditMenu(editMenu);
    optDelegate->setEditMenu(editMenu);
    // eventFilter tests against the same textFields list, so a field added there is covered in
    // both places.
    for (QLineEdit *field : textFields())
        watchField(field);

    connect(rptTbl, &QTableWidget::itemSelectionChanged, this, &ReportDefine::slotEnableMoveBtn);
    // Fires for edits made in the Options cells. Code that changes rows itself blocks the table's
    // signals and calls slotEnableSave afterwards.
    connect(rptTbl, &QTableWidget::itemChanged, this, &ReportDefine::slotEnableSave);
    connect(saveBtn, &QPushButton::clicked, this, &ReportDefine::slotSave);
    connect(doneBtn, &QPushButton::clicked, this, &ReportDefine::slotDone);
    connect(clearBtn, &QPushButton::clicked, this, &ReportDefine::slotClear);
    connect(cancelBtn, &QPushButton::clicked, this, &ReportDefine::slotCancel);
    connect(nameBtn, &QToolButton::clicked, this, &ReportDefine::slotSelectReport);
    connect(urBtn, &QToolButton::clicked, this, &ReportDefine::slotUserRoleLookup);
    connect(orBtn, &QToolButton::clicked, this, &ReportDefine::slotOwnerRoleLookup);
    connect(addBtn, &QToolButton::clicked, this, &ReportDefine::slotAddBtn);
    connect(deleteBtn, &QToolButton::clicked, this, &ReportDefine::slotDeleteBtn);
    connect(upBtn, &QToolButton::clicked, this, &ReportDefine::slotMoveUpBtn);
    connect(downBtn, &QToolButton::clicked, this, &ReportDefine::slotMoveDownBtn);
    connect(reportSelect, &ReportSelect::ReportSelected, this, &ReportDefine::slotReportSelected);
    connect(reportSelect, &ReportSelect::ReportDeleted, this, &ReportDefine::slotReportDeleted);
    connect(nameVal, &QLineEdit::textChanged, this, &ReportDefine::slotListNameChanged);
    // nameVal is missing from this loop on purpose of its own slot: slotListNameChanged handles it
    // and ends in slotEnableSave as well.
    for (QLineEdit *field : { descVal, userRole, userLogin, ownerRole, ownerLogin })
        connect(field, &QLineEdit::textChanged, this, &ReportDefine::slotEnableSave);
    setNameReadOnly(true);
}

ReportDefine::~ReportDefine()
{
    // Called here rather than left to the base destructor, because by then the members and
    // overrides of this class are gone.
    releaseBeforeDestruction();
}

QList<QLineEdit *> ReportDefine::textFields() const
{
    return { nameVal, descVal, userRole, userLogin, ownerRole, ownerLogin };
}

// Puts the dialog back into view mode with nothing loaded, so records of the previous study are no
// longer referred to by rd_ptr. The lookup and selector dialogs are switched to the new study at
// the same time.
void ReportDefine::setStudy(Study *s, ReportInfoList *infos)
{
    study = s;
    reportInfoList = infos;
    editMode = false;
    loaded = false;
    changed = false;
    reportLookup->setReportInfoList(infos);
    reportSelect->setStudy(s, ReportSelect::DefineReportList);
    slotClear();
}

void ReportDefine::setEdcTask(EdcTask *task)
{
    edcTask = task;
    if (task)
        reportList = task->getReportData();
}

// The names are kept twice and must stay in step: the lookup offers them for choosing, while this
// dialog uses its own copy to sort history entries and to check imported lists.
void ReportDefine::setVXReports(const QStringList &names)
{
    vxReports = names;
    reportLookup->vxReports = names;
}

void ReportDefine::setStudyReports(const QStringList &names)
{
    studyReports = names;
    reportLookup->studyReports = names;
}

// ---- opening and closing ----------------------------------------------------------

int ReportDefine::exec()
{
    // Returning 0 equals QDialog::Rejected, so a caller sees a list that could not be opened as a
    // cancelled dialog.
    if (!openList())
        return 0;
    deleteBtn->setEnabled(false);
    addBtn->setEnabled(editMode && !nameVal->text().isEmpty());
    return QDialog::exec();
}

// clearReport leaves the name and description alone, so they are emptied here. Clearing a name
// that had text also runs slotListNameChanged, which turns the add button off.
void ReportDefine::slotClear()
{
    loaded = false;
    saveBtn->setEnabled(false);
    clearReport();
    nameVal->clear();
    descVal->clear();
    setNameReadOnly(true);
}

// ---- choosing and showing a list ----------------------------------------------------

void ReportDefine::slotSelectReport()
{
    // Handed over before each opening, so that the selector shows the current records and edit
    // mode.
    reportSelect->setReportDataList(reportList, editMode);
    reportSelect->exec();
}

// Handles both kinds of row in the selector: a placeholder starts an unsaved list, optionally
// filled from the history, and other text is taken as the name of a stored list.
void ReportDefine::slotReportSelected(const QString &text)
{
    if (isNewListText(text)) {
        // Has to run before the fields are set, since it empties the login fields and resets
        // loaded and changed.
        clearReport();
        nameVal->setFocus();
        // Gives "New Report List 1", which no longer equals the placeholder and can therefore be
        // saved as it stands. It is selected below so that typing replaces it.
        nameVal->setText(text + QStringLiteral(" 1"));
        nameVal->selectAll();
        const QString login = study ? study->getUserName() : QString();
        userLogin->setText(login);
        ownerLogin->setText(login);
        // With no record behind the form, isReportChanged reports a change as soon as there is a
        // usable name in edit mode.
        rd_ptr = nullptr;
        loaded = true;
        changed = true;
        saveBtn->setEnabled(true);
        if (text == newFromHistoryText() && historyList) {
            QSet<QString> seen;
            bool added = false;
            for (int i = 0; i < historyList->count(); ++i) {
                const QString entry = historyList->item(i)->text();
                // Duplicates are judged by the whole entry, so the same report run with different
                // options is kept once for each set of options.
                if (seen.contains(entry))
                    continue;
                seen.insert(entry);
                // Splits at the first blank only: "abc -x 1" gives report "abc" and options "-x
                // 1", and "abc" alone gives empty options.
                const qsizetype blank = entry.indexOf(QLatin1Char(' '));
                const QString report = blank >= 0 ? entry.left(blank) : entry;
                const QString options = blank >= 0 ? entry.mid(blank + 1) : QString();
                QString type;
                // A name found in both lists is taken as "vessaro", as that list is asked first.
                // Entries in neither list are skipped.
                if (vxReports.contains(report))
                    type = QStringLiteral("vessaro");
                else if (studyReports.contains(report))
                    type = QStringLiteral("study");
                else
                    continue;
                addReport(type, report, options);
                added = true;
            }
            if (added)
                fitTable();
        }
    } else {
        saveBtn->setFocus();
        populateReport(text);
    }
    setNameReadOnly(false);
}

void ReportDefine::slotReportDeleted(const QString &text)
{
    // The row text is turned into a list name with the help of the lambda, which tells whether a
    // candidate name is stored.
    const QString name = savedNameOfRow(text, [this](const QString &n) {
        return reportList && reportList->getReportData(n);
    }).simplified();
    if (name.isEmpty())
        return;
    if (reportList && reportList->getReportData(name)) {
        // Dropped before the deletion, so that rd_ptr does not go on pointing at a record that is
        // about to go away.
        if (rd_ptr == reportList->getReportData(name))
            rd_ptr = nullptr;
        deleteEntry(name, [this, &name] { return reportList->deleteReportData(name); });
    }
    reportSelect->setReportDataList(reportList, editMode);
    {
        // With nameVal blocked, emptying it does not run slotListNameChanged. The blocks end with
        // this scope, before the name field is made read-only.
        const QSignalBlocker block(this);
        const QSignalBlocker blockName(nameVal);
        nameVal->clear();
        clearReport();
    }
    setNameReadOnly(true);
}

void ReportDefine::populateReport(const QString &text)
{
    ReportDataList *list = collection();
    const QString name = savedNameOfRow(text, [list](const QString &n) { return list && list->getReportData(n); });
    // Must be set before the table is filled, because addReport decides from editMode whether an
    // Options cell can be edited.
    if (embedded)
        editMode = true;
    populateReport(list ? list->getReportData(name) : nullptr);
}

// Shows a record and makes it the one that later edits are compared with. A null record leaves the
// fields and the table as they are and only clears rd_ptr, so the contents then count as a list
// not yet stored.
void ReportDefine::populateReport(ReportData *record)
{
    rd_ptr = record;
    // Each setText below can trigger slotEnableSave on a half-filled form; the flag marks that
    // state until the end.
    loaded = false;
    if (record) {
        if (embedded)
            setNameReadOnly(false);
        // Positions in fields: 0 name, 1 description, 2 and 3 user role and login, 4 and 5 owner
        // role and login, 6 creation stamp, 7 modification stamp. value() gives an empty string
        // for a position that does not exist.
        nameVal->setText(record->fields.value(0));
        descVal->setText(record->fields.value(1));
        userRole->setText(record->fields.value(2));
        userLogin->setText(record->fields.value(3));
        ownerRole->setText(record->fields.value(4));
        ownerLogin->setText(record->fields.value(5));
        showStamps(record);
        populateReportTable(record);
        // Remembers the stored name, by which saveReportData tells saving the same list again from
        // taking the name of another one.
        listName = record->fields.value(0);
    }
    loaded = true;
}

void ReportDefine::populateReportTable(ReportData *record)
{
    clearReportTable();
    if (!record)
        return;
    for (int i = 0; i < record->getNumOfReports(); ++i) {
        QString type, report, options;
        record->getReport(i, type, report, options);
        // A list without reports is stored as one blank entry, which is dropped here so that it
        // shows as an empty table.
        if (!report.isEmpty())
            addReport(type, report, options);
    }
    if (rptTbl->rowCount() > 0)
        fitTable();
}

// The last column stops stretching while the widths are measured, then fills the rest again. This
// also makes the first row current, in column 1 because column 0 is hidden; a caller that wants
// another row selects it afterwards.
void ReportDefine::fitTable()
{
    rptTbl->horizontalHeader()->setStretchLastSection(false);
    rptTbl->resizeColumnsToContents();
    rptTbl->setCurrentCell(0, 1);
    rptTbl->horizontalHeader()->setStretchLastSection(true);
}

void ReportDefine::clearReportTable()
{
    // Blocked signals keep slotEnableMoveBtn from running for each removed row, which is why the
    // three buttons are switched off by hand below.
    const QSignalBlocker block(rptTbl);
    rptTbl->clearSelection();
    // Going from the last row up keeps the numbers of the remaining rows valid.
    for (int row = rptTbl->rowCount() - 1; row >= 0; --row)
        rptTbl->removeRow(row);
    upBtn->setEnabled(false);
    downBtn->setEnabled(false);
    deleteBtn->setEnabled(false);
}

void ReportDefine::clearReport()
{
    rd_ptr = nullptr;
    listName.clear();
    loaded = false;
    clearReportTable();
    for (QLineEdit *field : { userRole, userLogin, ownerRole, ownerLogin })
        field->clear();
    rptCrt->clear();
    rptMdf->clear();
    // Comes after the fields are cleared, because their textChanged signals run slotEnableSave and
    // could alter the save state.
    saveBtn->setEnabled(false);
    changed = false;
}

// Appends a row without any signal from the table, so the caller has to call slotEnableSave if the
// row is a user's change. Only the Options cell can become editable, and that is fixed by editMode
// at this moment; a later switch of mode does not alter rows already present.
void ReportDefine::addReport(const QString &type, const QString &report, const QString &options)
{
    const QSignalBlocker block(rptTbl);
    const int row = rptTbl->rowCount();
    rptTbl->insertRow(row);
    const Qt::ItemFlags fixed = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    auto *typeItem = new QTableWidgetItem(type);
    typeItem->setFlags(fixed);
    auto *reportItem = new QTableWidgetItem(report);
    reportItem->setFlags(fixed);
    auto *optionItem = new QTableWidgetItem(options);
    optionItem->setFlags(editMode ? fixed | Qt::ItemIsEditable : fixed);
    rptTbl->setItem(row, 0, typeItem);
    rptTbl->setItem(row, 1, reportItem);
    rptTbl->setItem(row, 2, optionItem);
    rptTbl->setRowHeight(row, RowHeight);
}

// ---- change tracking ------------------------------------------------------------

bool ReportDefine::isReportChanged() const
{
    // Compared in simplified form, as saveReportData stores it: "  My   list " equals the stored
    // "My list", so extra blanks alone are no change.
    const QString name = nameVal->text().simplified();
    // A list in view mode, without a name or still named like a placeholder cannot be saved, so it
    // does not count as changed.
    if (!editMode || name.isEmpty() || isNewListText(name))
        return false;
    if (!rd_ptr)
        return true;
    const QStringList &f = rd_ptr->fields;
    if (name != f.value(0) || descVal->text().simplified() != f.value(1) || userRole->text().simplified() != f.value(2)
        || userLogin->text().simplified() != f.value(3) || ownerRole->text().simplified() != f.value(4)
        || ownerLogin->text().simplified() != f.value(5))
        return true;
    if (rd_ptr->getNumOfReports() != rptTbl->rowCount())
        return true;
    // Rows are compared by position, so moving a report up or down counts as a change even when
    // the set of reports is the same.
    for (int row = 0; row < rptTbl->rowCount(); ++row) {
        QString type, report, options;
        rd_ptr->getReport(row, type, report, options);
        auto cell = [this, row](int column) {
            const QTableWidgetItem *item = rptTbl->item(row, column);
            return item ? item->text() : QString();
        };
        if (cell(0) != type || cell(1) != report || cell(2) != options)
            return true;
    }
    return false;
}

// Common end point of field edits, cell edits and row actions. Code that alters rows with signals
// blocked must call it itself.
void ReportDefine::slotEnableSave()
{
    showSaveState();
    addBtn->setEnabled(editMode && !nameVal->text().isEmpty());
}

// ---- storing ----------------------------------------------------------------------

bool ReportDefine::saveReportData()
{
    // Works in stages: the name check and the parameter check come first and return false with the
    // record untouched; then the record is filled, stamped, added if new, and shown again.
    const QString name = nameVal->text().simplified();
    ReportDataList *list = collection();
    ReportData *record = list ? list->getReportData(name) : nullptr;
    errMesg.clear();

    // With listName "A", saving as "A" finds its own record and is fine, while saving as "B"
    // clashes if a "B" exists. A new list has an empty listName, so any stored name clashes. When
    // embedded, the name must also be free in reportList, even if it was not changed.
    const bool clash = (record && name != listName) || (embedded && reportList && reportList->getReportData(name));
    if (clash) {
        MesgForm box(dlgParent);
        box.setWindowTitle(embedded ? tr("Ostrella - Import Report List") : windowTitle());
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("A list with name <b>%1</b> already exsits.").arg(name.toHtmlEscaped())
                + QStringLiteral("<br><br>") + tr("Enter a different name and try again."),
            false);
        box.setMinimumSize(box.sizeHint() + QSize(20, 20));
        box.exec();
        nameVal->setFocus();
        nameVal->selectAll();
        return false;
    }

    for (int row = 0; row < rptTbl->rowCount(); ++row) {
        const QTableWidgetItem *optionItem = rptTbl->item(row, 2);
        QString options = optionItem ? optionItem->text() : QString();
        QString problem;
        if (options.contains(QLatin1Char('&'))) {
            problem = tr("Character & is not allowed");
        } else {
            // checkPara works on a copy, so the options in the cell stay as typed. If it fails
            // without giving a reason, a general text is used.
            QString copy = options;
            if (!checkPara(copy, problem) && problem.isEmpty())
                problem = tr("invalid parameters");
        }
        if (problem.isEmpty())
            continue;
        // The heading is added once, before the first faulty row. The loop carries on, so that one
        // message names every row with a problem.
        if (errMesg.isEmpty())
            errMesg = tr("Error: invalid parameters.") + QStringLiteral("\n\n");
        const QTableWidgetItem *reportItem = rptTbl->item(row, 1);
        errMesg
            += QStringLiteral("- %1: %2").arg(reportItem ? reportItem->text() : QString(), problem) + QLatin1Char('\n');
    }
    if (!errMesg.isEmpty()) {
        // No box is shown for an import; the text stays in errMesg.
        if (embedded)
            return false;
        MesgForm box(dlgParent);
        box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Reports"));
        box.setIcon(QMessageBox::Critical);
        // Escaping comes first. In the other order the inserted break tags would be escaped too
        // and appear as text.
        box.setMesg(errMesg.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")), true);
        box.setMinimumSize(box.sizeHint() + QSize(20, 0));
        box.exec();
        return false;
    }

    // record is null at this point, as a hit under a different name was already refused as a
    // clash. It is looked up again after the signal, because a receiver may have stored the entry
    // under its new name by then.
    if (embedded && name != listName) {
        emit NameChanged(name);
        listName = name;
        record = list ? list->getReportData(name) : nullptr;
    }
    const bool isNew = !record;
    if (isNew)
        record = new ReportData();
    record->fields[0] = name;
    record->fields[1] = descVal->text().simplified();
    const int rows = rptTbl->rowCount();
    // An empty table is stored as a single blank entry, the form that populateReportTable skips
    // when loading.
    if (rows == 0) {
        record->setNumOfReports(1);
        record->setReport(0, QString(), QString(), QString());
    } else {
        record->setNumOfReports(rows);
        for (int row = 0; row < rows; ++row) {
            auto cell = [this, row](int column) {
                const QTableWidgetItem *item = rptTbl->item(row, column);
                return item ? item->text() : QString();
            };
            const QString type = cell(0);
            const QString report = cell(1);
            // The row is stored before its type and name are checked. The checks below apply to
            // embedded use and only collect messages; they do not keep the row out of the record.
            record->setReport(row, type, report, cell(2));
            if (!embedded)
                continue;
            QString problem;
            if (type == QLatin1String("vessaro")) {
                if (!vxReports.contains(report))
                    problem = tr("No such Vessaro report: %1").arg(report);
            } else if (type == QLatin1String("study")) {
                if (!studyReports.contains(report))
                    problem = tr("No such study report: %1").arg(report);
            } else {
                problem = tr("Invalid report type: %1").arg(type);
            }
            if (!problem.isEmpty()) {
                if (!errMesg.isEmpty())
                    errMesg += QLatin1Char('\n');
                errMesg += problem;
            }
        }
    }
    record->fields[2] = userRole->text().simplified();
    record->fields[3] = userLogin->text().simplified();
    record->fields[4] = ownerRole->text().simplified();
    record->fields[5] = ownerLogin->text().simplified();
    // Taken once, so that a new record gets identical creation and modification stamps.
    const QString stamp = study ? study->getQueryTimestamp() : QString();
    if (isNew || embedded) {
        record->fields[6] = stamp;
        record->fields[7] = stamp;
    } else {
        // An existing record keeps its creation stamp and gets a new modification stamp; an empty
        // creation stamp is filled in along the way.
        record->fields[7] = stamp;
        if (record->fields[6].isEmpty())
            record->fields[6] = stamp;
    }
    // Only a new record is added. If the list is absent or refuses it, nobody else holds the
    // record, so it is deleted here and the pointer cleared before the form uses it.
    if (isNew && (!list || !list->addReportData(record))) {
        delete record;
        record = nullptr;
    }
    // Shows the simplified texts as stored and sets listName to the saved name, so the next save
    // under that name is not taken for a clash.
    populateReport(record);
    return !embedded || errMesg.isEmpty();
}

SavedListEntry ReportDefine::entryOfShownDefinition() const
{
    return entryOf(nameVal->text().simplified());
}

SavedListEntry ReportDefine::entryOf(const QString &name) const
{
    const ReportDataList *list = collection();
    return savedListEntry(name, [list](const QString &n) { return list ? list->getReportData(n) : nullptr; });
}

// Hands over three callbacks, to find, delete and add a record in the current collection. The
// record may be a different object afterwards, so rd_ptr takes the result and the stamps are shown
// anew; the other fields on the form are not touched.
void ReportDefine::putEntryBack(const SavedListEntry &entry)
{
    ReportDataList *list = collection();
    if (!list)
        return;
    rd_ptr = putSavedListEntryBack<ReportData>(
        entry, [list](const QString &name) { return list->getReportData(name); },
        [list](const QString &name) { list->deleteReportData(name); },
        [list](ReportData *record) { return list->addReportData(record); });
    showStamps(rd_ptr);
}

// Shows fields 6 and 7 in the local form of the study. Without a study the stored text appears as
// it is, and without a record both labels become blank.
void ReportDefine::showStamps(const ReportData *record)
{
    const auto stamp = [this, record](int at) {
        if (!record)
            return QString();
        const QString text = record->fields.value(at);
        return study ? study->toLocalString(text, VXdateTime::DT_UserStamp) : text;
    };
    rptCrt->setText(stamp(6));
    rptMdf->setText(stamp(7));
}

// ---- rows -------------------------------------------------------------------------

void ReportDefine::slotEnableMoveBtn()
{
    // With three rows, row 0 can only go down, row 2 only up and row 1 both ways. A single row
    // cannot move.
    const int rows = rptTbl->rowCount();
    const int row = rptTbl->currentRow();
    if (rows <= 1) {
        upBtn->setEnabled(false);
        downBtn->setEnabled(false);
    } else {
        upBtn->setEnabled(row > 0);
        downBtn->setEnabled(row < rows - 1);
    }
    // Comes last because it overrides the result above: without a current row, or in view mode,
    // moving and deleting are both off.
    if (row < 0 || !editMode) {
        upBtn->setEnabled(false);
        downBtn->setEnabled(false);
        deleteBtn->setEnabled(false);
    } else {
        deleteBtn->setEnabled(true);
    }
    if (!embedded)
        rptTbl->setFocus();
}

void ReportDefine::slotAddBtn()
{
    reportLookup->populateReports();
    if (reportLookup->exec() != QDialog::Accepted)
        return;
    const QString report = reportLookup->getReport();
    if (report.isEmpty())
        return;
    addReport(reportLookup->getType(), report, reportLookup->getOption());
    fitTable();
    // fitTable has just made the first row current, so the new row is selected after it.
    rptTbl->setCurrentCell(rptTbl->rowCount() - 1, 1);
    // Needed because addReport blocks the table's signals.
    slotEnableSave();
}

void ReportDefine::slotDeleteBtn()
{
    const int row = rptTbl->currentRow();
    if (row >= 0) {
        rptTbl->removeRow(row);
        // Removing a row does not emit itemChanged, so the save state is refreshed explicitly.
        slotEnableSave();
    }
    if (rptTbl->rowCount() <= 1) {
        upBtn->setEnabled(false);
        downBtn->setEnabled(false);
    }
}

void ReportDefine::slotMoveUpBtn()
{
    const int row = rptTbl->currentRow();
    if (row <= 0)
        return;
    {
        // Moving a row swaps the texts of two rows cell by cell, hidden type included. Unblocked,
        // that would fire itemChanged up to six times, with the rows half swapped in between.
        const QSignalBlocker block(rptTbl);
        for (int column = 0; column < 3; ++column) {
            QTableWidgetItem *a = rptTbl->item(row, column);
            QTableWidgetItem *b = rptTbl->item(row - 1, column);
            if (!a || !b)
                continue;
            const QString text = a->text();
            a->setText(b->text());
            b->setText(text);
        }
    }
    // The selection follows the moved report, so repeated clicks carry it further: from row 2 to
    // row 1, then to row 0, where the method returns early.
    rptTbl->selectRow(row - 1);
    slotEnableSave();
}

void ReportDefine::slotMoveDownBtn()
{
    const int row = rptTbl->currentRow();
    // The last row has nothing below it: with three rows, row 2 is refused.
    if (row < 0 || row >= rptTbl->rowCount() - 1)
        return;
    {
        const QSignalBlocker block(rptTbl);
        for (int column = 0; column < 3; ++column) {
            QTableWidgetItem *a = rptTbl->item(row, column);
            QTableWidgetItem *b = rptTbl->item(row + 1, column);
            if (!a || !b)
                continue;
            const QString text = a->text();
            a->setText(b->text());
            b->setText(text);
        }
    }
    rptTbl->selectRow(row + 1);
    slotEnableSave();
}

// ---- the input guards ------------------------------------------------------------

void ReportDefine::slotListNameChanged()
{
    // A pasted hyphen does not arrive as a typed "-" in eventFilter, so it is caught here and the
    // edit undone. The undo changes the text and so runs this slot again from within.
    if (nameVal->text().simplified().contains(QLatin1Char('-'))) {
        nameVal->undo();
        systemBeep();
    }
    slotEnableSave();
}

// Refuses single keys before the field sees them: "|" in all the text fields and "-" in the list
// name only. Returning true swallows the key press.
bool ReportDefine::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && textFields().contains(field)) {
        if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent *>(event)->text();
            if (typed == QLatin1String("|") || (field == nameVal && typed == QLatin1String("-"))) {
                systemBeep();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn && editMenu) {
            // One edit menu serves all fields, so it is attached to whichever field receives the
            // focus.
            editMenu->attachWidget(field);
        }
    }
    // Events not swallowed above, focus changes included, go on to the normal handling.
    return QDialog::eventFilter(watched, event);
}
