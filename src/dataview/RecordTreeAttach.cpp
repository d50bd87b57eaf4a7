#include "dataview/RecordTree.h"

#include "dataview/treeitem/RecordTreeItem.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "import/gui/DocForm.h"
#include "media/gui/MediaForm.h"
#include "model/Record.h"
#include "net/DB.h"
#include "util/gui/FileDialogs.h"

#include <QApplication>
#include <QPointer>

// Attaching a local document to the open page: the dialog previews it,
// asks for the password and uploads it.
void RecordTree::slotAttachDoc()
{
    const QString file = getOpenFileName(this, tr("Ostrella - Select File"), QString(),
        tr("PDF files (*.pdf);;Dicom files (*.dcm *.dic *.dicom);;Image files (*.png *.jpg *.jpeg *.bmp);;AV files "
           "(*.mp3 *.wav *.avi *.mp4);;All files (*)"),
        nullptr);
    if (file.isEmpty() || !plateItem || !plateItem->getRecord())
        return;
    // The document goes in at the level the Data page gave the open page:
    // a pending page at level 0 stays there for a user who may keep it at
    // 0, any other page takes the page's save level.
    mediaDlg->setRecord(plateItem->getRecord(), attachLevel);
    mediaDlg->addMediaFile(file, file);
    mediaDlg->exec();
}

// After an attachment the open page takes the server's new state (its new
// page image or secondary image) and keeps the user's unsaved edits: on a
// page the server did not hold before as on one it did, the attach stored
// the document alone, not what was typed.
void RecordTree::slotDocAttached(bool imported)
{
    if (plateItem) {
        const Record *open = plateItem->getRecord();
        refreshOpenPage(getNodeStatus(plateItem) > NodeMissing || (open && open->getNewRecPtr()), imported);
    }
    emit KeyListChanged(!keyViewMode);
    mediaDlg->close();
}

void RecordTree::refreshOpenPage(bool hadData, bool imported)
{
    {
        Record *working = nullptr;
        if (hadData) {
            working = plateItem->getRecord();
            plateItem->setRecord(nullptr);
        }
        // While a lock covering the page was lost and the page not yet read
        // anew, what was typed on it was made from the copy it was opened
        // from, not from this read: that copy stays the one a write names,
        // and the page is still read anew before it is written.
        const PageCopy typedFrom = plateItem->readCopy;
        const bool lossPending = plateItem->readAnew;
        const bool ok = requestRecord(plateItem);
        if (hadData && working && lossPending) {
            // Where what the page holds now is what this page's own CRF
            // import stored over the very page it was opened from, the read
            // shows no change but the one the page asked for and takes in:
            // it is the copy from here on (still read anew before a write).
            DB *db = study ? study->getDB() : nullptr;
            const Record *fresh = plateItem->getRecord();
            const PageCopy ownFrom = ok && db && fresh ? db->ownSaveFrom(quint64(fresh->getPatientID()),
                                         fresh->getVisitNumber(), fresh->getPlateNumber(), plateItem->readCopy)
                                                       : PageCopy();
            if (!imported || !ownFrom.sameAs(typedFrom))
                plateItem->readCopy = typedFrom;
            plateItem->readAnew = true;
        }
        if (ok && hadData && working) {
            Record *fresh = plateItem->getRecord();
            if (fresh) {
                for (int i = 0; i < working->count(); ++i)
                    working->setField(unsigned(i), fresh->getField(unsigned(i)));
                // A page stored by the attach is saved from now on as the
                // server holds it.
                working->isNew = fresh->isNew;
                QHash<QString, Record *> &mine = working->getSecondaryList();
                QHash<QString, Record *> &theirs = fresh->getSecondaryList();
                for (auto it = theirs.begin(); it != theirs.end();) {
                    if (!mine.contains(it.key())) {
                        mine.insert(it.key(), it.value());
                        it = theirs.erase(it);
                    } else {
                        ++it;
                    }
                }
                delete fresh;
            }
            plateItem->setRecord(working);
            if (EdcEC *handler = EDC::getEcHandler())
                handler->setRecord(working, EDC::currentPlate(), true);
            emit CurrentPageImported(imported);
        } else if (ok && !hadData) {
            emit PlateSelected(plateItem, false);
        } else if (!ok && hadData && working) {
            // A failed re-read leaves the page as it was, edits included.
            if (plateItem->getRecord() != working) {
                delete plateItem->getRecord();
                plateItem->setRecord(working);
            }
        }
    }
    // The page's record as read anew: its task marks follow it.
    updateTaskItem(plateItem);
}

// Importing CRF pages from a PDF file: the dialog offers the open page's
// keys (or the open patient's id) and, when the import touched the open
// page, the page takes the server's new state with the user's edits kept.
void RecordTree::slotImportDoc()
{
    QPointer<QWidget> active = QApplication::activeWindow();
    const bool locked = patientItem && lockHeldOnServer() && lockedNode;
    qint64 patient = patientItem ? patientKey(patientItem) : -1;
    int visit = -1;
    int plate = -1;
    bool noRecord = false;
    if (plateItem && plateItem->parent() && plateItem->parent()->parent()) {
        plate = numberKey(plateItem);
        visit = numberKey(plateItem->parent());
        patient = patientKey(plateItem->parent()->parent());
        // A page the server holds nothing of, but with values typed on it,
        // keeps them over the import as over an attach.
        const int st = getNodeStatus(plateItem);
        const Record *open = plateItem->getRecord();
        noRecord = (st == NodeNone || st == NodeMissing || st == NodeLost) && !(open && open->getNewRecPtr());
    }
    docDlg->setDefaultKeys(patient, visit, plate, locked);
    if (docDlg->readPDF() && docDlg->exec() == QDialog::Accepted) {
        bool imported = false;
        if (docDlg->reloadCurrentPage(imported) && plateItem) {
            refreshOpenPage(!noRecord, imported);
            emit KeyListChanged(!keyViewMode);
        }
        docDlg->showLog();
    }
    if (active)
        active->activateWindow();
}
