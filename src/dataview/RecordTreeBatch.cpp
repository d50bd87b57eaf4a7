// Batch validation and batch signing from the tree: the tree collects the
// open patient's pages that the dialog may act on, hands over the task set,
// the open page's record and its own lock, and afterwards brings the tree,
// the key list and the open page up to date.

#include "dataview/RecordTree.h"

#include "batch/gui/BatchSign.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/AccountedRun.h"
#include "output/gui/DispForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/BatchForm.h"
#include "util/ScreenFonts.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QLocale>

quint64 RecordTree::batchTreeLock() const
{
    // Only a patient lock covers every page a batch dialog may write; in
    // the other modes the dialogs lock each patient or page themselves.
    // A lock the session lost covers nothing: the batch takes its own.
    if (lockMode == EDC_LOCK_PATIENT && lockHeldOnServer() && lockedNode && itemDepth(lockedNode) == 1)
        return quint64(patientKey(lockedNode));
    return ~quint64(0);
}

// The batch stored the open page from the server's copy, not from what was
// typed on it: typed values not saved yet are kept over what the server now
// holds, as over an attach, where the page opened anew (reopen) would let
// them go without a word.
void RecordTree::takeBatchedPage(const QString &by, const std::function<void()> &reopen)
{
    if (!valueChanged || !plateItem || !plateItem->getRecord()) {
        reopen();
        return;
    }
    refreshOpenPage(true, false);
    emit TypedPageKept(by);
}

void RecordTree::slotBatchValidate()
{
    batchDlg->clearBatchKey();
    qint64 patient = -1;
    QList<RecordTreeItem *> pages;
    if (patientItem && isItemExpanded(patientItem)) {
        patient = patientKey(patientItem);
        for (int v = 0; v < patientItem->childCount(); ++v) {
            auto *visit = static_cast<RecordTreeItem *>(patientItem->child(v));
            if (visit->isHidden() || !isItemExpanded(visit))
                continue;
            for (int p = 0; p < visit->childCount(); ++p) {
                auto *page = static_cast<RecordTreeItem *>(visit->child(p));
                const int status = getNodeStatus(page);
                if (page->isHidden()
                    || !(
                        status == NodeFinal || status == NodeIncomplete || status == NodePending || status == NodeLost))
                    continue;
                batchDlg->addBatchKey(quint64(patient), unsigned(numberKey(visit)), unsigned(numberKey(page)));
                if (keyViewMode)
                    pages.append(page);
            }
        }
    }
    QList<BatchKey *> validated;
    batchDlg->setKeyViewKeys(quint64(patient), keyViewMode ? &validated : nullptr);
    batchDlg->setWorkingTask(task, plateItem ? plateItem->getRecord() : nullptr, batchTreeLock());
    const bool accepted = batchDlg->exec() == QDialog::Accepted;
    batchDlg->setKeyViewKeys(quint64(patient), nullptr);
    if (accepted && task) {
        if (batchDlg->getCurrentNewLevel() > 0)
            takeBatchedPage(
                tr("Batch Validate"), [this] { emit CurrentPageLevelChanged(batchDlg->getCurrentNewLevel()); });
        // The changed keys come in the order of the pages handed over: each
        // search goes on from the page the one before matched.
        int at = 0;
        const QString level = QString::number(batchDlg->getSignLevel());
        for (BatchKey *key : std::as_const(validated)) {
            while (at < pages.size()
                && !(
                    numberKey(pages.at(at)) == int(key->plate) && numberKey(pages.at(at)->parent()) == int(key->visit)))
                ++at;
            if (at < pages.size())
                pages.at(at)->levelText = level;
        }
        if (!pages.isEmpty() && keyViewMode)
            emit KeyListValueChanged();
    }
    qDeleteAll(validated);
}

void RecordTree::slotBatchSign()
{
    batchSignDlg->clearBatchKey();
    if (patientItem && isItemExpanded(patientItem)) {
        const auto patient = quint64(patientKey(patientItem));
        for (int v = 0; v < patientItem->childCount(); ++v) {
            QTreeWidgetItem *visit = patientItem->child(v);
            if (getNodeStatus(visit) == NodeNone)
                continue;
            for (int p = 0; p < visit->childCount(); ++p) {
                QTreeWidgetItem *page = visit->child(p);
                const int status = getNodeStatus(page);
                if (status != NodeFinal && status != NodeIncomplete)
                    continue;
                const int plate = numberKey(page);
                Plate *def = study ? study->getPlate(unsigned(plate)) : nullptr;
                if (!def || !def->reqSignature() || (status == NodeIncomplete && def->sigWhenFinal()))
                    continue;
                batchSignDlg->addBatchKey(patient, unsigned(numberKey(visit)), unsigned(plate));
            }
        }
    }
    batchSignDlg->setEdcTask(task, plateItem ? plateItem->getRecord() : nullptr, batchTreeLock());
    const bool accepted = batchSignDlg->exec() == QDialog::Accepted;
    // Held until the report below is shown: a lost connection restarts the
    // program only once the user has read where the run stopped.
    const std::unique_ptr<AccountedRun> accounted = batchSignDlg->takeAccount();
    if (!accepted)
        return;
    if (batchSignDlg->currentSigned && plateItem)
        takeBatchedPage(tr("Batch Sign"), [this] {
            if (requestRecord(plateItem))
                emit PlateSelected(plateItem, false);
        });

    int total = 0, sameSign = 0, noPerm = 0, inUse = 0;
    const int signedCount = batchSignDlg->getResult(total, sameSign, noPerm, inUse);
    const int failed = batchSignDlg->failedSaves();
    const int notRun = batchSignDlg->notRun();
    QString text = tr("Start: ") + batchSignDlg->startTime + QLatin1String("\n\n ");
    if (!batchSignDlg->lostCause().isEmpty())
        text += tr("Batch sign stopped at record %1: the connection to the server is lost (%2).")
                    .arg(batchSignDlg->lostPage(), batchSignDlg->lostCause())
            + QLatin1String("\n\n ");
    text += tr("Total %1 records to sign in record set.").arg(total) + QLatin1String("\n\n ")
        + tr("%1 records successfully signed.").arg(signedCount) + QLatin1String("\n\n");
    if (sameSign > 0)
        text += QLatin1Char(' ') + tr("%1 records already contain same signatures.").arg(sameSign)
            + QLatin1String("\n\n");
    if (noPerm > 0)
        text += QLatin1Char(' ') + tr("%1 records not signed due to lack of permission.").arg(noPerm)
            + QLatin1String("\n\n");
    if (inUse > 0)
        text += QLatin1Char(' ') + tr("%1 records not signed due to record in use by another user.").arg(inUse)
            + QLatin1String("\n\n");
    // A save the server refused is a failure, told apart from the pages that
    // were never eligible.
    if (failed > 0) {
        text += QLatin1Char(' ') + tr("%1 records not signed because the save failed:").arg(failed) + QLatin1Char('\n');
        for (const QString &why : batchSignDlg->failedSaveCauses())
            text += QLatin1String("   ") + why + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    if (notRun > 0)
        text += QLatin1Char(' ') + tr("%1 records not run: the connection was lost.").arg(notRun)
            + QLatin1String("\n\n");
    const QStringList notFitting = batchSignDlg->notFitting();
    if (!notFitting.isEmpty())
        text += QLatin1Char(' ')
            + tr("%1 records not signed: the server's line of the page does not fit its plate's definition: %2.")
                  .arg(notFitting.size())
                  .arg(notFitting.join(QStringLiteral(", ")))
            + QLatin1String("\n\n");
    const int notEligible = total - signedCount - sameSign - noPerm - inUse - failed - notRun - int(notFitting.size());
    if (notEligible > 0)
        text += QLatin1Char(' ') + tr("%1 records not eligible for signing.").arg(notEligible) + QLatin1String("\n\n");
    if (signedCount > 0)
        text += tr("Signed record list:") + QLatin1String("\n\n") + batchSignDlg->signedList.join(QLatin1Char('\n'))
            + QLatin1String("\n\n");
    text += tr("End: ") + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat)
        + QLatin1Char('\n');

    DispForm report(nullptr);
    report.setObjectName(QStringLiteral("batchSignReport"));
    report.setWindowTitle(tr("Ostrella - Batch Sign"));
    report.setEmailWin(emailWin.data());
    report.setShowPrint(true);
    report.setShowSave(true);
    report.resize(620, 450);
    // "Courier" where the system has it, else its fixed-pitch font.
    const QString family = getScalableFont(QStringLiteral("Courier"));
    report.setDisplayFont(family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family));
    report.setText(text, true, false);
    report.setModal(true);
    report.exec();
}
