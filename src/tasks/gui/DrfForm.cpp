/*
 * Writes page keys as bar-separated lines of a text file and keeps a table of one folder's files
 * in step with the folder, file and description fields. The source of the pages, a task or a
 * table, has to be set before saving. Selecting a row runs slotSetFile, and a change of the file
 * field runs slotEnableSave, so code that sets fileVal also switches the buttons. Save settles the
 * full path, asks about an existing file and leaves the writing to doSave; the dialog closes only
 * when that succeeds.
 */
#include "tasks/gui/DrfForm.h"

#include "lists/ListData.h"
#include "lists/gui/common/VXtableView.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "tasks/EdcTask.h"
#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/ChosenNameField.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QStringConverter>
#include <QTextEdit>
#include <QTextStream>

namespace {

// A "|" that still reaches a line of the file would shift its fields.
QString fieldText(QString text)
{
    // simplified() also turns line breaks and tabs into single blanks, so the text cannot start a
    // new line in the file. "a |  b" becomes "a ? b".
    return text.simplified().replace(QLatin1Char('|'), QLatin1Char('?'));
}

} // namespace

DrfForm::DrfForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // Closing this dialog as the last open window must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    drfTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    drfTbl->horizontalHeader()->setHighlightSections(false);
    drfTbl->verticalHeader()->hide();
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(dirVal);
    connect(closeBtn, &QPushButton::clicked, this, &DrfForm::slotClose);
    connect(saveBtn, &QPushButton::clicked, this, &DrfForm::slotSave);
    connect(deleteBtn, &QPushButton::clicked, this, &DrfForm::slotDelete);
    connect(dirVal, &QLineEdit::returnPressed, this, &DrfForm::slotRefreshDrfTable);
    // Both signals are needed: a selection change covers the keyboard, and a click on the row
    // already selected changes no selection but should still fill the fields again.
    connect(drfTbl, &QTableWidget::itemClicked, this, &DrfForm::slotSetFile);
    connect(drfTbl, &QTableWidget::itemSelectionChanged, this, &DrfForm::slotSetFile);
    connect(fileVal, &QLineEdit::textChanged, this, &DrfForm::slotEnableSave);
    for (QLineEdit *e : { dirVal, fileVal, descVal, optVal })
        connect(e, &QWidget::customContextMenuRequested, this, &DrfForm::slotCustomContextMenuRequested);
    slotEnableSave();
}

void DrfForm::setStudy(Study *s, const QString &folder)
{
    study = s;
    drfPath = folder;
    if (s)
        studyLbl->setText(QString::number(s->getNumber()) + QLatin1String(" - ") + s->getName());
    dirVal->setText(folder);
    fileVal->setText(folder);
    slotEnableSave();
}

void DrfForm::setEdcTask(EdcTask *task)
{
    edcTask = task;
}

void DrfForm::setDataTable(VXtableView *table)
{
    dataTable = table;
}

// The text may hold markup, so callers pass file names and system messages through toHtmlEscaped
// first.
void DrfForm::critical(const QString &title, const QString &text)
{
    MesgForm box(this);
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text, true);
    box.exec();
}

void DrfForm::clear()
{
    drfTbl->setRowCount(0);
    resetFile();
}

void DrfForm::resetFile()
{
    fileVal->clear();
    descVal->clear();
}

bool DrfForm::listFolder(const QString &folder, const QString &select)
{
    drfList.clear();
    // Both callers empty the table beforehand, so after a failure no rows of the previous folder
    // remain.
    if (!drfList.setPath(folder)) {
        critical(windowTitle(), drfList.errorString().toHtmlEscaped());
        return false;
    }
    drfList.buildDrfList();
    const int rows = drfList.count();
    // An empty folder still gets one row, for "(none)"; the table and its items are disabled so
    // that it cannot be picked as a file.
    drfTbl->setRowCount(rows > 0 ? rows : 1);
    drfTbl->setEnabled(rows > 0);
    int remembered = -1;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int r = 0; r < rows; ++r) {
        const DrfInfo *d = drfList.getEntries().at(r);
        const QString texts[] = { d->name, d->description, d->creation };
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFlags(flags);
            drfTbl->setItem(r, c, item);
        }
        if (d->name == select)
            remembered = r;
    }
    if (rows == 0) {
        const QString texts[] = { tr("(none)"), QString(), QString() };
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFlags(Qt::NoItemFlags);
            drfTbl->setItem(0, c, item);
        }
    }
    resizeDrfTable();
    // Selecting the row runs slotSetFile, which reads both the table items and drfList, so this
    // has to follow the filling of both. Without a match the file field keeps what the caller put
    // there, such as the name of a file yet to be written.
    if (remembered >= 0)
        drfTbl->setCurrentCell(remembered, 0);
    descVal->setFocus();
    return true;
}

bool DrfForm::populateDrfTable(const QString &path)
{
    // A name the field cannot hold is refused before the dialog changes.
    if (!putChosenName(this, fileVal, path))
        return false;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    drfTbl->setRowCount(0);
    descVal->clear();
    drfList.clear();
    if (!QDir(folder).exists()) {
        // Emptying the name switches Save and Delete off through slotEnableSave. setPath is called
        // on the missing folder for the error text it leaves.
        fileVal->clear();
        drfList.setPath(folder);
        critical(windowTitle(), drfList.errorString().toHtmlEscaped());
        return false;
    }
    dirVal->setText(folder);
    return listFolder(folder, info.fileName());
}

QString DrfForm::getFileName() const
{
    return ChosenName::of(fileVal);
}

bool DrfForm::chooseFile(const QString &folder)
{
    const QString name = getSaveFileName(
        QApplication::activeWindow(), tr("Ostrella - Select Data Retrieval File"), folder, tr("DRF File (*.drf)"));
    if (name.isEmpty())
        return false;
    // The result is not passed on: true means that a name was chosen, and populateDrfTable has
    // shown its own message if it could not use it.
    populateDrfTable(name);
    return true;
}

void DrfForm::slotRefreshDrfTable()
{
    QString folder = dirVal->text().trimmed();
    drfTbl->setRowCount(0);
    resetFile();
    if (folder.isEmpty()) {
        folder = QDir::homePath();
        dirVal->setText(folder);
        fileVal->setText(folder);
    }
    if (listFolder(folder, QString())) {
        // No file is selected after a refresh, so the field offers the folder as the start of a
        // new name.
        fileVal->setText(folder);
        descVal->clear();
        optVal->clear();
    }
    // listFolder moves the focus to the description; a user who typed a folder gets it back here.
    dirVal->setFocus();
}

void DrfForm::slotSetFile()
{
    const int row = drfTbl->currentRow();
    // The table can report a change while it is being emptied or filled, when there is no current
    // row or its cell has no item yet.
    if (row < 0 || !drfTbl->item(row, 0))
        return;
    const QString name = drfTbl->item(row, 0)->text();
    const DrfInfo *d = drfList.find(name);
    // The fields are emptied even when the name is not in drfList, so they cannot go on showing
    // the file selected before.
    resetFile();
    if (d) {
        fileVal->setText(drfList.fileName(name));
        descVal->setText(d->description);
    }
}

void DrfForm::slotEnableSave()
{
    const QString file = getFileName();
    // This is only a first test. "new.drf" passes without existing, "new" does not, and any
    // existing path passes, a folder included; slotSave and slotDelete therefore check isDrfFile
    // themselves.
    const bool on = !file.isEmpty() && (QFileInfo::exists(file) || file.endsWith(QLatin1String(".drf")));
    saveBtn->setEnabled(on);
    deleteBtn->setEnabled(on);
}

void DrfForm::slotSave()
{
    const bool append = appendCk->isChecked();
    QString folder = dirVal->text().trimmed();
    QString file = getFileName();
    if (!DrfInfoList::isDrfFile(file)) {
        critical(windowTitle(), tr("Data Retrieval File must end with %1").arg(QStringLiteral(".drf")));
        fileVal->setFocus();
        return;
    }
    if (folder.isEmpty())
        folder = QDir::homePath();
    QString remember = QFileInfo(file).absolutePath();
    // A bare name equals its own fileName() and goes into the listed folder: "a.drf" with folder
    // "/data/" gives "/data//a.drf", which cleanPath makes "/data/a.drf". A name with a path, such
    // as "/tmp/a.drf", stays as it is and "/tmp" is remembered.
    if (QFileInfo(file).fileName() == file) {
        file = QDir::cleanPath(folder + QLatin1Char('/') + file);
        remember = folder;
    }
    if (QFileInfo::exists(file)) {
        AskForm ask(this);
        ask.setMesg(windowTitle(), tr("File '%1' exists.").arg(file.toHtmlEscaped()),
            append ? tr("OK to append to it?") : tr("OK to overwrite it?"), true);
        ask.setButtonLabel(tr("&OK"), tr("&Cancel"));
        ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
        if (ask.exec() != 1)
            return;
        activateWindow();
    }
    if (!doSave(file, append))
        return;
    // The folder is remembered only after a successful write. A failure returns earlier and leaves
    // the dialog open with its entries for another try.
    drfPath = remember;
    accept();
}

bool DrfForm::doSave(const QString &path, bool append)
{
    const QString description = fieldText(descVal->text());
    const QString pageText = fieldText(optVal->text());
    const DB *db = study ? study->getDB() : nullptr;
    const QString login = db ? db->userName : QString();
    // The task has precedence over the table when both hold something. Both are QPointers, so a
    // source destroyed in the meantime reads as null and counts as absent.
    const bool fromTask = edcTask && edcTask->taskCount() > 0;
    const bool fromTable = !fromTask && dataTable && dataTable->rowCount() > 0;
    if (!fromTask && !fromTable) {
        // Closing as saved would promise a file that was never written.
        critical(windowTitle(), tr("There are no pages to save."));
        return false;
    }
    // Written whole or not at all: an append that the disk cannot hold
    // leaves the file as it was, not with half the new lines.
    OutputFile out(path);
    // Returns false so that an exit can be written as `return failed();`. It holds `out` by
    // reference, so the message reflects the state of the file at the time of the call.
    const auto failed = [&]() {
        critical(windowTitle(),
            out.failureText(
                tr("Unable to write file '%1'.").arg(path.toHtmlEscaped()), tr("<br>Please verify write permission.")));
        return false;
    };
    if (!out.open(append))
        return failed();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTextStream ts(out.device());
    ts.setEncoding(QStringConverter::Utf8);
    // The two bars leave the Image column empty: page text "check" makes a line like
    // "1001|1|5||check". Without page text a line ends after the plate.
    const QString tail = pageText.isEmpty() ? QString() : QLatin1String("||") + pageText;
    if (!append) {
        // fieldText has removed bars from the description, so the bar written here marks where it
        // begins; DrfSelect::readDrfDescription splits the line there.
        ts << '#' << login << ' ' << QDate::currentDate().toString(QStringLiteral("yy/MM/dd")) << '|' << description
           << '\n';
        ts << "#Id|Visit|Plate" << (pageText.isEmpty() ? "" : "|Image|Optional Text") << '\n';
    }
    if (fromTask) {
        for (const TaskSite *s : edcTask->getTaskSites())
            for (const TaskPatient *p : s->patients)
                for (const TaskVisit *v : p->visits)
                    for (int plate : v->getTaskPlates())
                        ts << p->pid << '|' << v->visit << '|' << plate << tail << '\n';
    } else {
        const ListData *list = dataTable->dataSource();
        const int plate = list ? list->getPlateNumber() : 0;
        for (int row = 0; row < dataTable->rowCount(); ++row) {
            // Rows hidden in the table are left out of the file, so it holds what the user sees
            // listed.
            if (dataTable->isRowHidden(row))
                continue;
            // In lists of plate 511 and 510 the rows are QC and reason records. The plate written
            // is the one stored in the record, the page it belongs to, and not the list's own
            // number.
            if (plate == 511) {
                if (const QC_record *q = dataTable->getQcRecord(row))
                    ts << q->pid << '|' << q->visit << '|' << q->plate << tail << '\n';
            } else if (plate == 510) {
                if (const RSN_record *r = dataTable->getRsnRecord(row))
                    ts << r->pid << '|' << r->visit << '|' << r->plate << tail << '\n';
            } else if (const Record *r = dataTable->getRecord(row)) {
                // The columns are Id, Visit and Plate, so the record's fields are taken in the
                // order 6, 5, 4.
                ts << r->getField(6) << '|' << r->getField(5) << '|' << r->getField(4) << tail << '\n';
            }
        }
    }
    // QTextStream buffers its output; without the flush the last lines might not have reached the
    // device when commit() runs.
    ts.flush();
    const bool ok = out.commit();
    // The wait cursor has to go before failed() opens a message box that the user must answer.
    QApplication::restoreOverrideCursor();
    // failed() runs only when the commit did not succeed, and its false becomes the result.
    return ok || failed();
}

void DrfForm::slotDelete()
{
    const QString file = getFileName();
    if (file.isEmpty())
        return;
    const QString title = tr("Ostrella - Delete DRF");
    // Checked before the question, so that a folder or some other file standing in the field is
    // refused and not offered for deletion.
    if (!DrfInfoList::isDrfFile(file)) {
        critical(title, tr("%1 is not Data Retrieval File.").arg(file.toHtmlEscaped()));
        return;
    }
    AskForm ask(this);
    ask.setMesg(title, tr("OK to delete '%1'?").arg(file.toHtmlEscaped()), QString(), true);
    ask.setButtonLabel(tr("&OK"), tr("&Cancel"));
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
    if (ask.exec() != 1)
        return;
    if (!QFile::remove(file)) {
        critical(title, tr("Unable to delete '%1'.").arg(file.toHtmlEscaped()));
        return;
    }
    slotRefreshDrfTable();
    resetFile();
    // dirVal is read after the refresh because the refresh fills in the home folder when the field
    // was empty.
    fileVal->setText(dirVal->text().trimmed());
}

void DrfForm::slotCustomContextMenuRequested()
{
    QWidget *w = QApplication::focusWidget();
    // The menu acts on the edit field that has the focus. When something else has it, the menu
    // stays attached to the field used last, at first dirVal.
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w))
        editMenu->attachWidget(w);
    editMenu->menu()->popup(QCursor::pos());
}

void DrfForm::resizeDrfTable()
{
    drfTbl->resizeColumnsToContents();
    drfTbl->resizeRowsToContents();
    // The description column takes what the other two leave: a table 500 wide with columns of 120
    // and 80 gives 500 - 6 - 120 - 80 = 294. With nothing left over it keeps the width of its
    // contents.
    const int width = drfTbl->width() - 6 - drfTbl->columnWidth(0) - drfTbl->columnWidth(2);
    if (width > 0)
        drfTbl->setColumnWidth(1, width);
}

void DrfForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    resizeDrfTable();
}
