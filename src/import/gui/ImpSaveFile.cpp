/*
 * Takes a file name from the user and writes the grid's rows to it as delimited text. The caller
 * hands over the table, the stamp and, if wanted, a row list before exec; slotOk then checks the
 * name, settles replacing and lets writeRows do the work. Each value passes through rowValue,
 * which takes the text the grid shows, fills in "today" and makes it fit the delimiter. The
 * askOverwrite flag links the file dialog with OK, so a name confirmed there is not asked about
 * twice. After an error the dialog stays open for another try.
 */
#include "import/gui/ImpSaveFile.h"

#include "entry/FieldData.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpDialogs.h"
#include "import/gui/ImpTable.h"
#include "model/Field.h"
#include "util/OutputFile.h"
#include "util/SearchTerms.h"
#include "util/TextFunctions.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ChosenNameField.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStringConverter>
#include <QTextStream>

namespace {

// Shows the wait cursor while the rows are written.
class WaitCursor
{
public:
    // Override cursors stack, so each one set must be taken off once; the destructor does that on
    // whichever return leaves writeRows.
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// In a "|" or tab file a value may not hold the delimiter or a line break:
// the reader would split it into two columns or rows. It is written as a
// blank, the way the reader reads a "|" inside a value.
QString keepInColumn(QString value, const QString &sep)
{
    // A CR LF pair becomes two blanks, as each character is replaced on its own.
    value.replace(sep, QStringLiteral(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

ImpSaveFile::ImpSaveFile(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // Closing this dialog must not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Save Records to Data File"));
    mesgLbl->clear();
    okBtn->setEnabled(false);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(fileVal);

    connect(okBtn, &QPushButton::clicked, this, &ImpSaveFile::slotOk);
    connect(fileBtn, &QToolButton::clicked, this, &ImpSaveFile::slotFile);
    connect(cancelBtn, &QPushButton::clicked, this, &ImpSaveFile::slotCancel);
    connect(fileVal, &QLineEdit::textChanged, this, &ImpSaveFile::slotFileChanged);
    connect(fileVal, &QWidget::customContextMenuRequested, this, &ImpSaveFile::slotCustomContextMenuRequested);
}

ImpSaveFile::~ImpSaveFile() = default;

void ImpSaveFile::setDataTable(
    ImpTable *t, int plateNumber, const QString &timeStamp, const QString &preview, const QString &info)
{
    table = t;
    plate = plateNumber;
    stamp = timeStamp;
    previewFile = preview;
    infoLbl->setText(info);
}

void ImpSaveFile::setSaveRows(QList<int> *rows, bool listed)
{
    // The list is not copied: writeRows reads it through this pointer, so the caller keeps it
    // alive until the save is done.
    saveRows = rows;
    listedOnly = listed;
}

void ImpSaveFile::setButtonLabel(const QString &ok, const QString &cancel)
{
    okBtn->setText(ok);
    cancelBtn->setText(cancel);
}

int ImpSaveFile::exec()
{
    askOverwrite = true;
    mesgLbl->clear();
    int answer = 0;
    // A waiting answer is returned without showing the dialog. slotOk does not run then, so no
    // file is written.
    if (ModalSeam::takeNextAnswer(QStringLiteral("ImpSaveFile"), &answer)) {
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void ImpSaveFile::slotEnableOk()
{
    okBtn->setEnabled(!ChosenName::of(fileVal).isEmpty());
}

void ImpSaveFile::slotFileChanged()
{
    slotEnableOk();
    // Consent to replace belongs to one name, so an edited name has to be confirmed again.
    askOverwrite = true;
}

void ImpSaveFile::slotFile()
{
    const QString name = getSaveFileName(
        QApplication::activeWindow(), tr("Ostrella - Select File"), QString(), tr("Data File (*.dat)\nAll Files (*)"));
    // The flag is cleared after the name is put in, because a change of the text runs
    // slotFileChanged, which sets it back to true.
    if (!putChosenName(this, fileVal, name))
        return;
    // The file dialog has asked about replacing already.
    askOverwrite = false;
}

void ImpSaveFile::slotCancel()
{
    reject();
}

void ImpSaveFile::slotCustomContextMenuRequested()
{
    editMenu->menu()->popup(QCursor::pos());
}

void ImpSaveFile::showError(const QString &title, const QString &text)
{
    ImpDialogs::message(this, title, QMessageBox::Critical, text);
}

void ImpSaveFile::slotOk()
{
    const QString name = ChosenName::of(fileVal);
    if (!previewFile.isEmpty() && name == previewFile) {
        showError(windowTitle(), tr("This file is currently in use in preview mode:") + "<br>" + name.toHtmlEscaped());
        return;
    }
    QString reason;
    // Checked before the replace question, so the user is not asked about a file that cannot be
    // written anyway.
    if (!isFileWritable(name, reason, true)) {
        showError(windowTitle(), reason + "<br>" + name.toHtmlEscaped());
        return;
    }
    if (askOverwrite && QFileInfo::exists(name) && !ImpDialogs::confirmReplace(this, name))
        return;
    OutputFile file(name);
    if (!writeRows(file)) {
        showError(tr("Ostrella - Error"),
            file.failureText(
                tr("Unable to save file: %1").arg(name.toHtmlEscaped()), tr("<br>Please verify write permission.")));
        return;
    }
    accept();
}

QString ImpSaveFile::rowValue(int row, int col, const QString &sep) const
{
    QString value = table->text(row, col);
    const int cols = table->columnCount();
    // The stamp goes into four fixed columns of plate 511 and into the last two columns of other
    // plates: with 30 columns, 28 and 29. It replaces "today" inside longer text as well.
    if (plate == 511) {
        if (col == 11 || col == 18 || col == 19 || col == 20)
            value.replace(QStringLiteral("today"), stamp);
    } else if (col >= cols - 2) {
        value.replace(QStringLiteral("today"), stamp);
    }
    // Here the whole value must be "today" and the field a date. It becomes the current date in
    // the field's own format: with YYYY/mm/DD, 9 March 2024 gives 2024/03/09.
    if (value == QLatin1String("today") && col >= 7 && plate != 510 && plate != 511) {
        ImpData *data = table->dataSource();
        FieldData *fd = data ? data->getFieldData(col) : nullptr;
        if (fd && fd->field && fd->field->getType() == Field::TYPE_DATE) {
            const QString pattern = ImpTable::toQtDateFormat(fd->field->getFormat());
            if (!pattern.isEmpty())
                value = QDate::currentDate().toString(pattern);
        }
    }
    // Comes last, so that a delimiter brought in by the stamp or a date is handled too.
    return sep == QLatin1String(",") ? protectCSV(value) : keepInColumn(value, sep);
}

bool ImpSaveFile::writeRows(OutputFile &file)
{
    if (!file.open())
        return false;
    WaitCursor wait;
    QTextStream out(file.device());
    out.setEncoding(QStringConverter::Utf8);
    // Comma is tested before tab, and "|" is used when neither is checked.
    const QString sep = commaCk->isChecked() ? QStringLiteral(",")
        : tabCk->isChecked()                 ? QStringLiteral("\t")
                                             : QStringLiteral("|");
    const int rows = table ? table->rowCount() : 0;
    const int cols = table ? table->columnCount() : 0;
    if (table && headerCk->isChecked()) {
        QStringList names;
        for (int c = 0; c < cols; ++c) {
            // The name is what follows the first line break of the header. A header without one
            // gives an empty name, which keeps the names in line with the columns.
            const QString header = table->columnHeader(c);
            const int br = int(header.indexOf(QLatin1Char('\n')));
            const QString n = br < 0 ? QString() : header.mid(br + 1);
            names.append(sep == QLatin1String(",") ? protectCSV(n) : keepInColumn(n, sep));
        }
        out << names.join(sep) << '\n';
    }
    for (int r = 0; r < rows; ++r) {
        if (listedOnly && saveRows && !saveRows->contains(r))
            continue;
        ImpRec *rec = table->getImpRec(r);
        // Applies to listed rows too: a row on the list is still left out if it is not valid or
        // not permitted.
        if (!rec || !rec->valid || !rec->permitted)
            continue;
        QStringList values;
        values.reserve(cols);
        // Hidden columns are written as well, so the column positions do not depend on the view.
        for (int c = 0; c < cols; ++c)
            values.append(rowValue(r, c, sep));
        out << values.join(sep) << '\n';
    }
    // The stream buffers text, so it must be emptied into the file before commit decides whether
    // the write was complete.
    out.flush();
    // A file cut short (a full disk, a lost share) is a failed save and
    // leaves nothing.
    return file.commit();
}
