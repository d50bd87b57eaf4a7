/*
 * Shows the report lists the user may open or run, and the reports of the highlighted one.
 * setStudy() comes first, since it fixes the mode and setReportDataList() does nothing without a
 * study; the latter then filters the collection and fills the box, and selecting the first row
 * fills the report table through the row signal. The choice ends up in selectedText and reportNum,
 * which are set before the dialog accepts or signals. Deletion is only confirmed and announced
 * here; carrying it out is the receiver's part.
 */
#include "views/gui/ReportSelect.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "views/core/ReportData.h"
#include "widgets/AskForm.h"
#include "widgets/ModalSeam.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

ReportSelect::ReportSelect(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    okBtn->setText(tr("Run"));
    rptTbl->setColumnCount(2);
    rptTbl->setRowCount(0);
    rptTbl->verticalHeader()->hide();
    rptTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rptTbl->horizontalHeader()->setHighlightSections(false);
    rptTbl->horizontalHeader()->setStretchLastSection(true);
    rptTbl->setHorizontalHeaderLabels({ tr("Report"), tr("Options") });
    rptTbl->resizeColumnsToContents();
    connect(rptTbl, &QTableWidget::itemDoubleClicked, this, &ReportSelect::slotReportNumSelected);
    connect(taskBox, &QListWidget::itemDoubleClicked, this, &ReportSelect::slotReportSelected);
    connect(taskBox, &QListWidget::currentRowChanged, this, &ReportSelect::slotEnableDelete);
    connect(taskBox, &QListWidget::currentRowChanged, this, &ReportSelect::slotPopulateReport);
    connect(okBtn, &QPushButton::clicked, this, &ReportSelect::slotOkBtn);
    connect(delBtn, &QPushButton::clicked, this, &ReportSelect::slotDeleteBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &ReportSelect::slotCancelBtn);
    // Mouse presses on the entries arrive at the viewport, not at the list itself, so the filter
    // sits there.
    taskBox->viewport()->installEventFilter(this);
    const QFont courier(QStringLiteral("Courier"));
    taskBox->setFont(courier);
    rptTbl->setFont(courier);
}

void ReportSelect::setStudy(Study *s, int m)
{
    study = s;
    mode = m;
    reportList = nullptr;
    allowNew = false;
    taskBox->clear();
    cancelBtn->setText(mode == DefineReportList ? tr("Close") : tr("Cancel"));
    const bool run = mode == SelectReportList;
    runLbl->setVisible(run);
    selCk->setVisible(run);
    allCk->setVisible(run);
    setWindowTitle(run ? tr("Ostrella - Select Report List") : tr("Ostrella - Define Report List"));
}

void ReportSelect::clearReportTable()
{
    rptTbl->clearSelection();
    // Backwards, so a removal does not shift the rows still to go.
    for (int row = rptTbl->rowCount() - 1; row >= 0; --row)
        rptTbl->removeRow(row);
}

void ReportSelect::setReportDataList(ReportDataList *list, bool newAllowed)
{
    if (!study)
        return;
    // Without permissions the roles are empty, and a list naming any report is withheld below.
    const EdcUserPerm *perm = study->getUserPerm();
    const QStringList roles = perm ? perm->getRoleNames() : QStringList();
    const QString login = study->getUserName();
    const DB *db = study->getDB();
    const bool admin = db && (db->isSysAdmin() || db->isStudyAdmin(study->getNumber()));

    reportList = list;
    reportNum = 0;
    selectedText.clear();
    // Set before a row is selected, because slotEnableDelete() reads it on each row change.
    allowNew = newAllowed;
    clearReportTable();
    taskBox->clear();
    selCk->setChecked(true);
    if (mode == DefineReportList) {
        if (allowNew) {
            // These two entries take rows 0 and 1, so saved lists start at row 2;
            // slotEnableDelete() counts on that.
            taskBox->addItem(QCoreApplication::translate("QCoreApplication", "New Report List"));
            taskBox->addItem(QCoreApplication::translate("QCoreApplication", "New Report List from History"));
        }
        delBtn->show();
        // A starting state only: selecting row 0 at the end runs slotEnableDelete(), which turns
        // the button off until a saved list is highlighted.
        delBtn->setEnabled(allowNew);
    } else {
        delBtn->hide();
    }
    if (list) {
        const QStringList names = list->names();
        // The longest name sets the column width, so in the fixed-pitch font the descriptions line
        // up: with AE and Visits the width is 6 and AE gets four blanks.
        int width = 4;
        for (const QString &name : names)
            width = std::max(width, int(name.size()));
        for (const QString &name : names) {
            const ReportData *r = list->getReportData(name);
            // The first failing report withholds the list. Apart from administrators, defining
            // takes ownership while running takes ownership or use rights, and a list with a blank
            // report is not offered for running.
            bool shown = true;
            for (int i = 0; shown && i < r->getNumOfReports(); ++i) {
                QString type, report, options;
                r->getReport(i, type, report, options);
                // A report the user's roles may not run keeps the whole list
                // away, from administrators too.
                if (!report.isEmpty() && (!perm || !perm->hasReportPerm(report, type == QLatin1String("study"))))
                    shown = false;
                else if (!admin && !r->ownReport(login, roles)
                    && (mode == DefineReportList || !r->useReport(login, roles)))
                    shown = false;
                else if (mode == SelectReportList && report.isEmpty())
                    shown = false;
            }
            if (!shown)
                continue;
            const QString desc = r->fields.value(1);
            taskBox->addItem(desc.isEmpty() ? name : name.leftJustified(width) + QStringLiteral(" - ") + desc);
        }
    }
    if (taskBox->count() > 0) {
        // Fires the row signal, which fills the report table and sets the buttons.
        taskBox->setCurrentRow(0);
        okBtn->setEnabled(true);
    } else {
        okBtn->setEnabled(false);
    }
}

QStringList ReportSelect::entries() const
{
    QStringList out;
    for (int i = 0; i < taskBox->count(); ++i)
        out << taskBox->item(i)->text();
    return out;
}

int ReportSelect::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ReportSelect"), &answer)) {
        // A preset answer closes at once: the entries are recorded, but no row is chosen and
        // selectedText stays as it was.
        ModalSeam::noteShown(QStringLiteral("ReportSelect"), windowTitle(), entries().join(QLatin1Char('\n')));
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void ReportSelect::slotPopulateReport(int row)
{
    if (taskBox->count() == 0 || row < 0 || row >= taskBox->count())
        return;
    clearReportTable();
    // The entry is the name, " - " and the description; a name may hold
    // "-" itself, so it is looked up whole.
    const QString name = savedNameOfRow(
        taskBox->item(row)->text(), [this](const QString &n) { return reportList && reportList->getReportData(n); });
    const ReportData *r = reportList ? reportList->getReportData(name) : nullptr;
    // The two entries for new lists have no record and leave the table empty.
    if (!r)
        return;
    for (int i = 0; i < r->getNumOfReports(); ++i) {
        QString type, report, options;
        r->getReport(i, type, report, options);
        // Lists with blank reports are not offered for running, so there a table row equals the
        // report's index in the list; when defining, skipped blanks can make the two differ.
        if (report.isEmpty())
            continue;
        const int at = rptTbl->rowCount();
        rptTbl->insertRow(at);
        for (int column = 0; column < 2; ++column) {
            auto *item = new QTableWidgetItem(column == 0 ? report : options);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            rptTbl->setItem(at, column, item);
        }
        rptTbl->setRowHeight(at, 22);
    }
    if (rptTbl->rowCount() > 0) {
        rptTbl->resizeColumnsToContents();
        // Makes the first report current, so running a single report has a valid row from the
        // start.
        rptTbl->setCurrentCell(0, 0);
        rptTbl->horizontalHeader()->setStretchLastSection(true);
    }
}

void ReportSelect::slotEnableDelete(int row)
{
    delBtn->setEnabled(row >= 2 && allowNew);
    if (allowNew)
        okBtn->setText(row < 2 ? tr("New List") : tr("Select"));
    else
        okBtn->setText(tr("Run"));
}

void ReportSelect::slotReportSelected(QListWidgetItem *item)
{
    if (!item)
        return;
    if (mode == DefineReportList) {
        reportNum = 0;
        selectedText = item->text();
        emit ReportSelected(selectedText);
        accept();
    } else if (mode == SelectReportList) {
        selectedText = item->text();
        // -1 stands for all reports and is used only when there is more than one: with allCk
        // checked, three rows give -1 and one row gives the current row.
        reportNum = allCk->isChecked() && rptTbl->rowCount() > 1 ? -1 : rptTbl->currentRow();
        // Running all closes the dialog; a single report is announced by a signal and the dialog
        // stays open for the next one.
        if (allCk->isChecked())
            accept();
        else
            emit RunSelectedReport();
    } else if (study && reportList) {
        accept();
    }
}

void ReportSelect::slotOkBtn()
{
    slotReportSelected(taskBox->currentItem());
}

void ReportSelect::slotReportNumSelected()
{
    if (mode == SelectReportList)
        slotOkBtn();
}

void ReportSelect::slotCancelBtn()
{
    reject();
}

void ReportSelect::slotDeleteBtn()
{
    const int row = taskBox->currentRow();
    if (row <= 0)
        return;
    // This is the text shown, description included, so the receiver has to work out the name.
    const QString text = taskBox->item(row)->text();
    AskForm ask(this);
    ask.setMesg(tr("Ostrella - Delete Report List"),
        tr("You are about to delete report list:<br><b>%1</b>").arg(text.toHtmlEscaped()),
        tr("This operation can not be undone. Are you sure you wish to delete this report list?"), true);
    ask.setButtonLabel(tr("Yes, delete it"), tr("No, do not delete"));
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
    if (ask.exec() == QDialog::Accepted)
        emit ReportDeleted(text);
}

bool ReportSelect::eventFilter(QObject *watched, QEvent *event)
{
    // A click on empty list space keeps the current row.
    if (watched == taskBox->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!taskBox->itemAt(mouse->position().toPoint()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
