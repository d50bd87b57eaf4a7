// The import wizard's save menu: the rows that qualify, or the rows the last
// run rejected, written to a local file.

#include "import/gui/ImpForm.h"

#include "import/gui/ImpFile.h"
#include "import/gui/ImpFormShared.h"
#include "import/gui/ImpSaveFile.h"
#include "import/gui/ImpTable.h"
#include "model/Study.h"
#include "widgets/AskForm.h"

using namespace ImpFormShared;

// Both save slots share one ImpSaveFile dialog, made on first use, and set its title, table, row
// list and button labels again before each exec, so neither inherits the other's setup. Saving
// qualifying rows, like the database run, first passes confirmAutoCorrect; saving rejected rows
// does not. The rejected rows must be saved while the run's log window is open, because
// slotSaveDataBase empties rejectRows once that window closes.
QString ImpForm::getImpInfo() const
{
    const int n = impTable->qualifyCnt(filterMask == 0);
    QStringList names;
    if (illegalCk->isChecked())
        names.append(QStringLiteral("illegal"));
    if (autoCk->isChecked())
        names.append(QStringLiteral("autocorrect"));
    if (noprobCk->isChecked())
        names.append(QStringLiteral("no problem"));
    if (names.isEmpty())
        return tr("<b>%1</b> valid records").arg(n);
    // With 12 rows and the illegal and autocorrect boxes checked, this reads "12 valid records
    // match filter illegal, autocorrect".
    return tr("<b>%1</b> valid records match filter <b>%2</b>").arg(n).arg(names.join(QStringLiteral(", ")));
}

bool ImpForm::confirmAutoCorrect()
{
    if (fmtBox->isChecked())
        return true;
    if (!askForm) {
        askForm = new AskForm(this);
        askForm->setOptionVisible(true, tr("Do not show this message again"));
    }
    // A selected option skips only the question: the box is still turned on below.
    if (!askForm->isOptionSelected()) {
        askForm->setMesg(tr("Ostrella - Import Data"),
            tr("AutoCorrect option must be turned on before starting to save or import!\n\nOK to turn AutoCorrect on "
               "and continue?"),
            QString(), true);
        askForm->setMinimumSize(askForm->sizeHint());
        // Any result but 1 leaves the box unchecked, and the caller stops before its own dialog
        // opens.
        if (askForm->exec() != 1)
            return false;
    }
    fmtBox->setChecked(true);
    return true;
}

void ImpForm::slotSaveDataFile()
{
    if (!confirmAutoCorrect())
        return;
    if (!impSaveFile)
        impSaveFile = new ImpSaveFile(this);
    impSaveFile->setWindowTitle(tr("Ostrella - Save Records to Local Data File"));
    impSaveFile->setDataTable(impTable, curPlate, study ? study->getRecordTimestamp() : QString(),
        impFile->isPreview() ? impFile->getDataFile() : QString(), getImpInfo());
    impSaveFile->setSaveRows(&rejectRows, false);
    impSaveFile->setButtonLabel(tr("&Next: Save data"), tr("&Back: Review data"));
    impSaveFile->exec();
}

void ImpForm::slotSaveRejected()
{
    if (!impSaveFile)
        impSaveFile = new ImpSaveFile(this);
    if (rejectRows.isEmpty())
        return;
    impSaveFile->setWindowTitle(tr("Ostrella - Save Rejected Records to Local Data File"));
    impSaveFile->setDataTable(impTable, curPlate, study ? study->getRecordTimestamp() : QString(),
        impFile->isPreview() ? impFile->getDataFile() : QString(),
        tr("<b>%1</b> rejected records").arg(rejectRows.size()));
    impSaveFile->setSaveRows(&rejectRows, true);
    impSaveFile->setButtonLabel(tr("&Save rejected records"), tr("&Cancel"));
    impSaveFile->exec();
}

void ImpForm::slotRequestError(const QString &message)
{
    // The text joins importLog where the run stands, so it appears between the row messages logged
    // before and after it.
    if (!message.isEmpty())
        importLog += NL2 + tr("Database request error: ") + message + NL2;
}
