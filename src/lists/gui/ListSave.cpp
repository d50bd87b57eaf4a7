// The List tab's data file writer.

#include "lists/gui/ListSave.h"

#include "entry/FieldData.h"
#include "lists/ListData.h"
#include "lists/ModData.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/common/SaveFileChecks.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/WireText.h"
#include "util/OutputFile.h"
#include "util/TextFunctions.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ChosenNameField.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

// The four metadata plates have fixed titles; other plates show their number padded to three
// digits, so plate 7 starts with "Page: 007". Both values go into one arg() call, so a percent
// sign in the description is not taken for a placeholder.
QString pageLabel(const ListData *data)
{
    switch (data->getPlateNumber()) {
    case 501:
        return ListSave::tr("Page: metadata - QC Reports");
    case 510:
        return ListSave::tr("Page: metadata - Reasons");
    case 511:
        return ListSave::tr("Page: metadata - Queries");
    case 999:
        return ListSave::tr("Page: metadata - Lost");
    default:
        return ListSave::tr("Page: %1 - %2")
            .arg(QString::asprintf("%03d", data->getPlateNumber()), data->getPlateDesc());
    }
}

// A column without field data counts as hidden, so it reaches neither the heading line nor the
// rows.
bool columnShown(const ListData *data, int column)
{
    const FieldData *fd = data->getFieldData(column);
    return fd && fd->visible;
}

} // namespace

ListSave::ListSave(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // Closing this dialog must not end the application, even if it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Save Data File"));
    resize(440, 260);
    setMinimumSize(420, 250);
    pltLbl->clear();
    mesgLbl->clear();
    okBtn->setEnabled(false);
    sepVal->setEnabled(false);
    codeVal->setEnabled(false);
    sepUseCk->hide();
    sepVal->hide();
    pipeCk->setMinimumWidth(starCk->sizeHint().width());
    nnameCk->setMinimumWidth(starCk->sizeHint().width());
    noneCk->setMinimumWidth(commaCk->sizeHint().width());
    gnameCk->setMinimumWidth(commaCk->sizeHint().width());
    for (QLineEdit *edit : { fileVal, codeVal, sepVal })
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
    fileMenu = new VXeditMenu(this, true, false);
    fileMenu->attachWidget(fileVal);

    connect(okBtn, &QPushButton::clicked, this, &ListSave::slotOk);
    connect(fileBtn, &QToolButton::clicked, this, &ListSave::slotFile);
    connect(cancelBtn, &QPushButton::clicked, this, &ListSave::slotCancel);
    connect(sepUseCk, &QRadioButton::toggled, this, &ListSave::slotEnableDelimiter);
    connect(codeUseCk, &QRadioButton::toggled, this, &ListSave::slotEnableLost);
    connect(fileVal, &QLineEdit::textChanged, this, &ListSave::slotFileChanged);
    connect(sepVal, &QLineEdit::textChanged, this, &ListSave::slotEnableOk);
    connect(codeVal, &QLineEdit::textChanged, this, &ListSave::slotEnableOk);
    for (QLineEdit *edit : { fileVal, sepVal, codeVal })
        connect(edit, &QWidget::customContextMenuRequested, this, &ListSave::slotCustomContextMenuRequested);
    // toggled fires only on a change, so the first state of the code field is set by hand.
    slotEnableLost();
}

int ListSave::saveExec()
{
    return saveExec(false);
}

// Prepares the dialog for another use, as it can be run repeatedly: the file name and messages are
// reset, while the delimiter, heading and lost choices stay as last set. The mode stored here
// later decides which table listingText() reads.
int ListSave::saveExec(bool module)
{
    moduleMode = module;
    askReplace = true;
    pltLbl->clear();
    mesgLbl->clear();
    {
        // With the signal blocked, slotFileChanged() does not run, which is why OK is disabled
        // explicitly below.
        const QSignalBlocker blocker(fileVal);
        fileVal->clear();
    }
    lostFm->show();
    lostLbl->show();
    unameCk->setEnabled(true);
    okBtn->setEnabled(false);
    if (moduleMode) {
        ModData *data = moduleTable ? moduleTable->dataSource() : nullptr;
        if (data) {
            lostFm->hide();
            lostLbl->hide();
            unameCk->setEnabled(false);
            // moduleText() writes headings only for gnameCk, so a choice of unameCk left from an
            // earlier plate save is moved there.
            if (unameCk->isChecked())
                gnameCk->setChecked(true);
            pltLbl->setText(tr("Module: %1 - %2").arg(data->getModName(), data->getModDesc()));
        }
    } else if (ListData *data = recordTable ? recordTable->dataSource() : nullptr) {
        pltLbl->setText(pageLabel(data));
        const bool reordered = data->isOrderChanged();
        const bool reduced = data->hasHiddenField();
        if (reordered && reduced)
            mesgLbl->setText(tr("<b>Warning:</b> Data will be saved with reordered and reduced fields!"));
        else if (reordered)
            mesgLbl->setText(tr("<b>Warning:</b> Data will be saved with reordered fields!"));
        else if (reduced)
            mesgLbl->setText(tr("<b>Warning:</b> Data will be saved with reduced fields!"));
    }
    int answer = 0;
    // An answer supplied in advance replaces showing the dialog; setResult() keeps result() equal
    // to the value returned.
    if (ModalSeam::takeNextAnswer(QStringLiteral("ListSave"), &answer)) {
        setResult(answer);
        return answer;
    }
    return exec();
}

// simplified() strips blanks at both ends, so a code made only of spaces counts as missing and
// keeps OK disabled.
void ListSave::slotEnableOk()
{
    bool ok = !ChosenName::of(fileVal).isEmpty();
    if (codeUseCk->isChecked() && codeVal->text().simplified().isEmpty())
        ok = false;
    if (sepUseCk->isChecked() && sepVal->text().simplified().isEmpty())
        ok = false;
    okBtn->setEnabled(ok);
}

void ListSave::slotFileChanged()
{
    slotEnableOk();
    // A name edited by hand has not been through the file dialog's replace question, so slotOk()
    // must ask it.
    askReplace = true;
}

void ListSave::slotEnableDelimiter()
{
    sepVal->setEnabled(sepUseCk->isChecked());
    slotEnableOk();
}

void ListSave::slotEnableLost()
{
    const bool on = codeUseCk->isChecked();
    codeVal->setEnabled(on);
    // Starting from the palette of fileVal brings back the normal background when the code field
    // is switched on again; only the disabled state takes the window colour.
    QPalette pal = fileVal->palette();
    if (!on)
        pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    codeVal->setPalette(pal);
    if (on)
        codeVal->setFocus();
    slotEnableOk();
}

void ListSave::slotCustomContextMenuRequested()
{
    // One menu serves all three fields and is attached to the one with the focus before it pops
    // up.
    for (QLineEdit *edit : { fileVal, codeVal, sepVal })
        if (edit->hasFocus())
            fileMenu->attachWidget(edit);
    fileMenu->menu()->popup(QCursor::pos());
}

void ListSave::slotFile()
{
    const QString csv = tr("CSV File (*.csv)");
    const QString dat = tr("Data File (*.dat)");
    // The delimiter choice only preselects the filter. The filter picked in the file dialog is not
    // read back, so the file gets commas only while commaCk is on.
    QString selected = commaCk->isChecked() ? csv : dat;
    const QString filter = dat + QLatin1Char('\n') + csv + QLatin1Char('\n') + tr("All Files (*)");
    const QString name
        = getSaveFileName(QApplication::activeWindow(), tr("Ostrella - Select File"), QString(), filter, &selected);
    // If this changes the text, slotFileChanged() turns askReplace on, so the flag can be cleared
    // only afterwards. In the other order the user would be asked twice about the same file.
    if (!putChosenName(this, fileVal, name))
        return;
    // The file dialog has asked about replacing already.
    askReplace = false;
}

void ListSave::slotCancel()
{
    reject();
}

// The escaping has to match the delimiter, which plateText() and moduleText() also derive from
// commaCk.
QString ListSave::protect(const QString &value) const
{
    // Neither a delimiter nor a line break inside a value may shift the
    // columns of the file.
    return commaCk->isChecked() ? protectCSV(value) : WireText::escape(value);
}

// Builds the whole file in memory: an optional heading line, then one line per written row. Each
// value is followed by the delimiter, the last one too, so two columns give "a|b|". Without a data
// source the text is empty.
QString ListSave::plateText() const
{
    ListData *data = recordTable ? recordTable->dataSource() : nullptr;
    if (!data)
        return QString();
    const QString delim = commaCk->isChecked() ? QStringLiteral(",") : QStringLiteral("|");
    // Stays empty when neither the star nor a code is chosen. The code is protected here once,
    // because the row loop appends it as it is.
    QString lostCode;
    if (starCk->isChecked())
        lostCode = QStringLiteral("*");
    else if (codeUseCk->isChecked())
        lostCode = protect(codeVal->text().simplified());

    // Collected once, so that headings and rows hold the same columns in the same order.
    const int columns = data->numCols();
    QList<int> shown;
    for (int c = 0; c < columns; ++c)
        if (columnShown(data, c))
            shown.append(c);

    QString out;
    if (gnameCk->isChecked() || unameCk->isChecked()) {
        const bool alias = unameCk->isChecked();
        for (int c : std::as_const(shown))
            out += protect(data->getHeader(c, alias, false)) + delim;
        out += QLatin1Char('\n');
    }

    const int plate = data->getPlateNumber();
    // Rows of these two lists are written without asking for a Record, so the empty-record and
    // lost checks below do not apply to them.
    const bool metaList = plate == 510 || plate == 511;
    // Field number of the creation stamp, with the modification stamp right after it. A plate with
    // 20 listed fields gives 26 and 27, or 27 and 28 when it is sequence coded. It stays -1
    // without a plate and for plate 999.
    int stampField = -1;
    if (Plate *p = data->getPlate(); p && plate != 999)
        stampField = int(p->getFieldList(false).size()) + 6 + (p->sequenceCoded ? 1 : 0);

    const int rows = recordTable->rowCount();
    for (int row = 0; row < rows; ++row) {
        Record *rec = metaList ? nullptr : recordTable->getRecord(row);
        bool lost = false;
        // Rows with no record, or with an empty first field, are left out, so the file can have
        // fewer lines than the table has rows.
        if (!metaList) {
            if (!rec || rec->getField(0u).isEmpty())
                continue;
            // Plate 999 is the list of lost records itself, so its rows are written as listed and
            // not replaced by the lost code.
            lost = plate != 999 && rec->isLost(false);
        }
        const LOST_record *marker = lost ? rec->getLOST(true) : nullptr;
        for (int c : std::as_const(shown)) {
            const FieldData *fd = data->getFieldData(c);
            const int field = fd ? fd->column : -1;
            // In a lost record, fields below 7 still come from the list. With stampField 26, field
            // 12 gets the lost code, 26 the marker's created value, 27 its modified value and 28
            // the code again. Without a marker the stamps get the code as well.
            if (lost && field >= 7) {
                if (marker && field == stampField)
                    out += protect(marker->created);
                else if (marker && stampField >= 0 && field == stampField + 1)
                    out += protect(marker->modified);
                else
                    out += lostCode;
            } else {
                out += protect(data->cell(row, c));
            }
            out += delim;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

// Works from the table view, not from records: hidden columns are left out and there is no lost
// handling. The line layout is that of plateText().
QString ListSave::moduleText() const
{
    if (!moduleTable)
        return QString();
    const QString delim = commaCk->isChecked() ? QStringLiteral(",") : QStringLiteral("|");
    QList<int> shown;
    for (int c = 0; c < moduleTable->columnCount(); ++c)
        if (!moduleTable->isColumnHidden(c))
            shown.append(c);
    QString out;
    if (gnameCk->isChecked()) {
        for (int c : std::as_const(shown))
            out += protect(moduleTable->columnHeader(c)) + delim;
        out += QLatin1Char('\n');
    }
    for (int row = 0; row < moduleTable->rowCount(); ++row) {
        // Column 0 decides whether a row is written, even when that column is hidden and so not in
        // the file.
        if (moduleTable->text(row, 0).isEmpty())
            continue;
        for (int c : std::as_const(shown))
            out += protect(moduleTable->text(row, c)) + delim;
        out += QLatin1Char('\n');
    }
    return out;
}

QString ListSave::listingText() const
{
    return moduleMode ? moduleText() : plateText();
}

// Every early return leaves the dialog open with its input, so the user can correct the name and
// try again.
void ListSave::slotOk()
{
    const QString name = ChosenName::of(fileVal);
    if (name.isEmpty())
        return;
    if (!SaveFileChecks::isWritable(this, name))
        return;
    // Asked only for an existing file whose name did not come from the file dialog.
    if (askReplace && QFileInfo::exists(name) && !SaveFileChecks::confirmReplace(this, name))
        return;
    // A full disk is a failed save, not a saved (empty or cut) file.
    OutputFile file(name);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The chain stops at the first failure: the listing is not built if the file cannot be opened,
    // and commit() runs only after a complete write.
    const bool written = file.open() && file.write(listingText().toUtf8()) && file.commit();
    // Restored before the message box opens, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!written) {
        MesgForm mesg(this);
        mesg.setWindowTitle(tr("Ostrella - Error"));
        mesg.setIcon(QMessageBox::Critical);
        // The message contains markup, so the name is escaped; a "<" or "&" in it would otherwise
        // be read as part of that markup.
        mesg.setMesg(file.failureText(tr("Unable to save file: %1").arg(name.toHtmlEscaped()),
                         tr("<br>Please verify write permission.")),
            true);
        mesg.resize(mesg.sizeHint());
        mesg.exec();
        return;
    }
    accept();
}
