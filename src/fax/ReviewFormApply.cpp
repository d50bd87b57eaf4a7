// What the image review applies: the marks of the table (a new primary,
// deletions) in one save, and the key fixes and moves out of the study,
// each sent at once. The review itself sits in fax/review, below the Data
// page and the List tab that open it; what it applies is written here, with
// the Faxes page, since the key fixes open the fix-keys dialog, which is
// built on the Data page's shared key-dialog code.
#include "fax/SKeyForm.h"
#include "fax/review/ReviewForm.h"

#include "entry/EDC.h"
#include "media/gui/MediaStack.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"
#include "router/core/RoutedImages.h"
#include "util/ClientModes.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXtreeWidget.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidgetItem>

namespace {

// These numbers are the column positions of rasTree. ColStatus is more than display text: the
// marks live in its text, and slotOk reads them back from there.
enum Column { ColWindow = 0, ColImage = 1, ColType = 2, ColSort = 3, ColReceived = 4, ColStatus = 5 };

// A leading star stays on one row through all marking, while the other rows carry a leading space,
// so slotReset can find the primary it started from. The test runs on translated text, so a
// translation of a state must keep its first character.
bool starred(const QString &state)
{
    return state.startsWith(QLatin1Char('*'));
}

// The record string gains a "d|" prefix and a closing "|\r\n", so several of these can be joined
// into one request body, as slotOk does.
QByteArray wireLine(const Record &r)
{
    return (QStringLiteral("d|") + r.getRecordString() + QStringLiteral("|\r\n")).toUtf8();
}

// The cast is unchecked, so the rows put in rasTree must be VXtreeWidgetItem objects; a plain
// QTreeWidgetItem would be undefined behaviour here. Rows that are not primary are dimmed.
void setState(QTreeWidgetItem *row, const QString &state, bool primary)
{
    row->setText(ColStatus, state);
    static_cast<VXtreeWidgetItem *>(row)->setColorMode(
        primary ? VXtreeWidgetItem::ColorNormal : VXtreeWidgetItem::ColorDimmed);
}

void errorBox(QWidget *parent, const QString &text)
{
    MesgForm m(parent);
    m.setWindowTitle(QStringLiteral("Ostrella") + ReviewForm::tr(" - Error"));
    m.setIcon(QMessageBox::Critical);
    m.setMesg(text, false);
    m.exec();
}

} // namespace

// The caller owns the copy. It lets a line be built with other field values while record, which
// the rest of the client may be showing, stays as it is.
Record *ReviewForm::copyRecord() const
{
    return new Record(LocalLine::ofPage(*record));
}

// Builds the line that deletes one image: the page's keys with status 7 and the image name, and no
// data. With applyLevel the line takes signLevel, except in edit mode, where the level of record
// stands.
QByteArray ReviewForm::deletionLine(const QString &image, bool applyLevel) const
{
    Record *copy = copyRecord();
    const int n = copy->count();
    copy->setField(0u, 7);
    if (applyLevel && workMode != EDC_WORK_EDIT)
        copy->setField(1u, signLevel);
    copy->setField(2u, image);
    // Fields 0 to 6 are kept, the data fields are emptied and the last two become "*". With 10
    // fields, 7 is emptied and 8 and 9 get the star.
    for (int i = 7; i < n; ++i)
        copy->setField(unsigned(i), i >= n - 2 ? QStringLiteral("*") : QString());
    const QByteArray line = wireLine(*copy);
    delete copy;
    return line;
}

// Files image in the secondary list as a copy of the record with status 4 and nothing after the
// keys. The level is copied from record as it stands, so a new level must be set there before this
// is called.
void ReviewForm::fileSecondary(const QString &image)
{
    Record *copy = copyRecord();
    for (int i = 7; i < copy->count(); ++i)
        copy->setField(unsigned(i), QString());
    copy->setField(0u, 4);
    copy->setField(2u, image);
    // The list holds bare pointers, so an entry already under this name is deleted before insert
    // replaces it. When there is none, take gives null and the delete does nothing.
    delete record->getSecondaryList().take(image);
    record->getSecondaryList().insert(image, copy);
}

void ReviewForm::dropSecondary(const QString &image)
{
    delete record->getSecondaryList().take(image);
}

// ---- marks -------------------------------------------------------------------------

void ReviewForm::setEnableOk()
{
    // There is something to apply when another primary was picked or at least one row is marked
    // for deletion. The loop stops at the first such row.
    bool any = newPrim != initPrimary;
    for (int i = 0; i < rasTree->topLevelItemCount() && !any; ++i)
        any = isDeleteState(rasTree->topLevelItem(i)->text(ColStatus));
    okBtn->setEnabled(any);
}

// Makes the current row the primary. This changes the table and newPrim alone; record and the
// server are untouched until slotOk. With A "*primary" and B " secondary", picking B gives A
// "*secondary" and B " primary", and the star stays on A.
void ReviewForm::slotPrimary()
{
    QTreeWidgetItem *row = currentRow();
    if (!row)
        return;
    // The old primary is demoted before the new one is marked. In the other order the search could
    // meet the new primary first and demote that one.
    for (int i = 0; i < rasTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = rasTree->topLevelItem(i);
        if (isPrimaryState(r->text(ColStatus))) {
            setState(r, starred(r->text(ColStatus)) ? tr("*secondary") : tr(" secondary"), false);
            break;
        }
    }
    newPrim = row->text(ColImage);
    setState(row, starred(row->text(ColStatus)) ? tr("*primary") : tr(" primary"), true);
    rasTree->viewport()->update();
    rasTree->setFocus();
    // The row is now the primary, which among several images can be neither deleted nor have its
    // keys fixed until another takes its place.
    prmBtn->setEnabled(false);
    fixBtn->setEnabled(false);
    delBtn->setEnabled(false);
    setEnableOk();
}

// Toggles the deletion mark of the current row. The star or space in front is carried over, so the
// row that began as primary can still be told apart.
void ReviewForm::slotDelete()
{
    QTreeWidgetItem *row = currentRow();
    if (!row)
        return;
    const QString state = row->text(ColStatus);
    const bool fax = isFaxImage(row->text(ColImage));
    QString next;
    if (!isDeleteState(state)) {
        next = starred(state) ? tr("*delete") : tr(" delete");
        fixBtn->setEnabled(false);
        delBtn->setText(tr("Un&Delete"));
    } else {
        // Taking the mark back has three outcomes. A row without a star becomes secondary again. A
        // starred row that stands alone was the primary and becomes so again. A starred row among
        // others had already been demoted, so it returns to secondary.
        if (!starred(state)) {
            next = tr(" secondary");
            fixBtn->setEnabled(fax);
        } else if (rasTree->topLevelItemCount() < 2) {
            next = tr("*primary");
            fixBtn->setEnabled(fax);
        } else {
            next = tr("*secondary");
        }
        delBtn->setText(tr("&Delete"));
    }
    setState(row, next, isPrimaryState(next));
    rasTree->viewport()->update();
    setEnableOk();
}

// Takes back all marks: the starred row becomes primary, the others secondary, and newPrim returns
// to initPrimary. Nothing has been sent at this point, so no request is needed.
void ReviewForm::slotReset()
{
    QTreeWidgetItem *starRow = nullptr;
    for (int i = 0; i < rasTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = rasTree->topLevelItem(i);
        if (starred(r->text(ColStatus))) {
            setState(r, tr("*primary"), true);
            starRow = r;
        } else {
            setState(r, tr(" secondary"), false);
        }
    }
    newPrim = initPrimary;
    rasTree->viewport()->update();
    // When the primary is already the current row, its buttons are set here; otherwise
    // slotAboutToChange moves to it.
    if (starRow && starRow == currentRow()) {
        savedV = savedH = 0;
        prmBtn->setEnabled(false);
        fixBtn->setEnabled(false);
        delBtn->setEnabled(false);
        // A primary can be fixed or deleted when it is the one image of the page, is a fax image
        // and deletion is allowed. A server name then takes its place in slotOk or slotFixKey.
        if (rasTree->topLevelItemCount() == 1 && isFaxImage(starRow->text(ColImage)) && deleteAllowed) {
            fixBtn->setEnabled(true);
            delBtn->setEnabled(true);
        }
        slotSetCrfPosition(true);
    } else {
        savedV = savedH = -1;
        if (starRow)
            slotAboutToChange(starRow);
    }
    delBtn->setText(tr("&Delete"));
    okBtn->setEnabled(false);
}

// ---- requests ----------------------------------------------------------------------

bool ReviewForm::getSequence(QString &name)
{
    if (!study)
        return false;
    // "0000" means the study has no name to give yet. The server is then asked for a sequence,
    // which becomes the prefix, and the study is asked again.
    name = study->getSequence();
    if (name != QLatin1String("0000"))
        return true;
    if (!connected())
        return false;
    // Emptied first, so that text left from an earlier request cannot pass for this answer. The
    // study is tested again after the wait.
    sequenceText.clear();
    const quint16 id = study->getDB()->getSequenceNumber(this);
    if (!waitFor(id) || !study || sequenceText.isEmpty())
        return false;
    study->setSeqPrefix(sequenceText.trimmed());
    name = study->getSequence();
    return name != QLatin1String("0000");
}

// Sends body, one or more wire lines, as a single save and waits for the outcome. Mind the order
// of the keys: plate comes before visit here, but after it in requestFixKey and keyChangeLine.
// Both are integers, so a swap would compile without complaint.
bool ReviewForm::requestSaveReview(unsigned long long pid, unsigned int plate, unsigned int visit, QByteArray &body)
{
    errText.clear();
    savedLines.clear();
    if (!connected()) {
        errText = tr("Not connected");
        return false;
    }
    const quint16 id = study->getDB()->putRecord(this, pid, plate, visit, QString::fromUtf8(body), openedFrom);
    if (!waitFor(id))
        return false;
    // The record shows the stamps the server wrote, not this client's clock.
    EdcRequest::takeSavedStamps(savedLines, record);
    return true;
}

// On a refusal errText carries the cause, ready for the caller to report. The check must come
// before anything is sent to the router, since that step is not undone when the later deletion
// fails.
bool ReviewForm::mayMoveOut(qint64 pid, int visit, int plate)
{
    DB *db = study ? study->getDB() : nullptr;
    if (!db)
        return false;
    // Asked whatever was lost: a copy read before a lock was taken back is
    // read anew as surely as one under a lock still lost.
    QString why;
    if (db->mayWrite({ WrittenPage { quint64(pid), unsigned(visit), unsigned(plate), openedFrom } }, why))
        return true;
    errText = tr("Nothing was changed in this page's images, and nothing was sent to the router.<br>Cause: ") + why;
    return false;
}

// ---- Apply -------------------------------------------------------------------------

void ReviewForm::slotOk()
{
    // Turns the marks into wire lines, asks the user, sends them in one save and then brings
    // record and its secondary list into line. For primary A, new primary B and C marked for
    // deletion, the body holds the page line naming B, then the deletion line for C. Afterwards B
    // and C leave the secondary list and A enters it.
    if (!study || !record || record->count() == 0)
        return;
    const int n = record->count();
    const QString oldStamp = record->getField(unsigned(n - 1));
    // The record is changed in place before the user confirms, because the lines are copied from
    // it. A cancel or a failed save therefore has to put the stamp and the image name back.
    auto restore = [&] {
        record->setField(unsigned(n - 1), oldStamp);
        record->setField(2u, initPrimary);
    };
    // Deleting the one image of a page would leave the page without a primary, so this case needs
    // a new image name.
    const bool onlyPrimaryGoes
        = rasTree->topLevelItemCount() == 1 && isDeleteState(rasTree->topLevelItem(0)->text(ColStatus));
    // A text in changesHeld bars a change of the primary, but deleting secondary images still goes
    // through. slotFixKey is stricter and stops on it altogether.
    if (!changesHeld.isEmpty() && (onlyPrimaryGoes || newPrim != initPrimary)) {
        errorBox(this, changesHeld);
        return;
    }
    bool primaryDeleted = false;
    if (onlyPrimaryGoes) {
        QString name;
        if (!getSequence(name)) {
            errorBox(this,
                tr("Unabl to request new image from Vessaro server.<br>Primary image cannot be deleted. Try again "
                   "later."));
            return;
        }
        // With a fresh name as newPrim, the rest runs as a change of primary followed by the
        // deletion of the old one.
        newPrim = name;
        primaryDeleted = true;
    }
    const bool primaryChanged = newPrim != initPrimary;
    QStringList deletions;
    for (int i = 0; i < rasTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = rasTree->topLevelItem(i);
        const QString state = r->text(ColStatus);
        if (isSecondaryState(state) || !isDeleteState(state))
            continue;
        // The image about to become primary must not be deleted by the same save.
        if (primaryChanged && r->text(ColImage) == newPrim)
            continue;
        deletions.append(r->text(ColImage));
    }
    QString text;
    QByteArray body;
    bool levelApplied = false;
    if (primaryChanged) {
        text = tr("The primary image will be changed from<br>&nbsp;&nbsp;<b>%1</b> to <b>%2.")
                   .arg(initPrimary.toHtmlEscaped(), newPrim.toHtmlEscaped());
        record->setField(2u, newPrim);
        // The record gets a local stamp for now, while the line sent carries "*" in that field.
        // After a successful save, requestSaveReview puts the saved stamps into record.
        record->setField(unsigned(n - 1), study->getRecordTimestamp());
        Record *copy = copyRecord();
        // The level goes into the copy that is sent. The record takes it after the save has
        // succeeded, so restore has no level to put back.
        if (workMode != EDC_WORK_EDIT)
            copy->setField(1u, signLevel);
        copy->setField(unsigned(n - 1), QStringLiteral("*"));
        body += wireLine(*copy);
        delete copy;
        levelApplied = workMode != EDC_WORK_EDIT;
    }
    // Secondary rows marked for deletion carry "delete" without "secondary";
    // the lines copy the record as the primary change left it.
    if (!deletions.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1String("<br><br>");
        text += primaryDeleted ? tr("The existing primary image will be deleted:<br>")
                               : tr("The following secondary images will be deleted:<br>");
        for (const QString &name : deletions) {
            text += QLatin1String("&nbsp;&nbsp;<b>") + name.toHtmlEscaped() + QLatin1String("</b><br>");
            body += deletionLine(name, true);
        }
    }
    // The password prompt shows the same summary of changes and so also serves as the
    // confirmation; the plain question is asked when no password is needed.
    if (passwordRequired) {
        const QString ask = tr("<p align=\"center\">%1</p><p align=\"center\"><b><font color=\"red\" "
                               "size=\"+1\">Password is required to save changes to this page!</font></b></p><p "
                               "align=\"center\"><b>Please enter password:</b></p>")
                                .arg(text);
        if (!EDC::verifyPassword(ask, false, false, true)) {
            restore();
            return;
        }
    } else if (!body.isEmpty()) {
        AskForm ask(this);
        ask.setMesg(windowTitle(), text, tr("OK to apply the changes?"), false);
        ask.setButtonLabel(tr("&OK"), tr("&Cancel"));
        ask.setMinimumSize(ask.sizeHint() + QSize(10, 20));
        if (ask.exec() != QDialog::Accepted) {
            restore();
            return;
        }
    }
    if (!body.isEmpty()) {
        if (!requestSaveReview(
                (unsigned long long)record->getPatientID(), record->getPlateNumber(), record->getVisitNumber(), body)) {
            // The failed save leaves the record as it was, stamp included.
            if (primaryChanged)
                restore();
            if (primaryDeleted)
                newPrim = initPrimary;
            emit RequestError(errText);
            return;
        }
        // This comes before fileSecondary, which copies the level from record.
        if (levelApplied && record->getLevel() != signLevel)
            record->setField(1u, signLevel);
        for (const QString &name : deletions)
            dropSecondary(name);
        // The new primary is no secondary any more. The old one becomes a secondary unless this
        // save deleted it, either as the page's one image or because it was demoted and then
        // marked.
        if (primaryChanged) {
            dropSecondary(newPrim);
            if (!primaryDeleted && !deletions.contains(initPrimary))
                fileSecondary(initPrimary);
        }
        emit ImageReviewed(primaryChanged);
        if (!deletions.isEmpty())
            emit ImagesDeleted(deletions);
        setReviewSplitMode(splitBox->currentIndex());
    }
    // Reached after a save, and also when there was nothing to send.
    clearTable();
    accept();
}

// ---- fixing keys -------------------------------------------------------------------

QString ReviewForm::keyChangeLine(Study *study, const Record *record, unsigned long long pid, unsigned int visit,
    unsigned int plate, const QString &image, const QString &qcSite, const QString &qcDate, bool keyExists)
{
    if (!study || !record || record->count() == 0)
        return QString();
    const QString oldPidText = record->getField(6u);
    const bool pidChanged = pid != (unsigned long long)record->getPatientID();
    QString pidText = oldPidText;
    // An unchanged id keeps its text exactly. A changed one is padded with zeros to the old width:
    // with "0012" before, 345 becomes "0345", while 12345 stays whole, since rightJustified does
    // not cut by default.
    if (pidChanged) {
        pidText = QString::number(pid);
        if (oldPidText.size() > 0)
            pidText = pidText.rightJustified(oldPidText.size(), QLatin1Char('0'));
    }
    int n = record->count();
    Plate *target = study->getPlate(plate);
    // The line must have as many fields as the plate it goes to, so the count comes from the
    // target plate when the plate changes.
    if (plate != record->getPlateNumber()) {
        if (!target)
            return QString();
        n = target->recordFieldCount();
    }
    QStringList f;
    for (int i = 0; i < n; ++i)
        f.append(QString());
    const QString status = keyExists ? QStringLiteral("2") : QStringLiteral("3");
    f[0] = status;
    f[1] = keyExists ? QStringLiteral("1") : QStringLiteral("0");
    f[2] = image;
    f[3] = QString::number(study->getNumber());
    f[4] = QString::number(plate);
    f[5] = QString::number(visit);
    f[6] = pidText;
    // With 12 fields, the site and date fill 7 and 8, the whole data part between the keys and the
    // three closing fields at 9, 10 and 11. On other plates, or with the same patient, the data
    // fields stay empty.
    if (pidChanged && plate == 501 && n == 12 && target && target->isNew501Plate()) {
        f[7] = qcSite;
        f[8] = qcDate;
    }
    // The status stands twice, in front and third from the end. Fewer than 10 fields would make
    // these three overwrite the keys.
    f[n - 3] = status;
    f[n - 2] = QStringLiteral("*");
    f[n - 1] = QStringLiteral("*");
    return QStringLiteral("d|") + f.join(QLatin1Char('|')) + QLatin1Char('|');
}

bool ReviewForm::requestFixKey(unsigned long long pid, unsigned int visit, unsigned int plate, const QString &image,
    const QString &reason, const QString &qcSite, const QString &qcDate, bool keyExists)
{
    // Set ahead for the early returns and emptied once there is a line to send.
    errText = tr("Not connected");
    if (!study || !record || record->count() == 0 || !connected())
        return false;
    const QString line = keyChangeLine(study, record, pid, visit, plate, image, qcSite, qcDate, keyExists);
    if (line.isEmpty())
        return false;
    errText.clear();
    // Two pages are named as written: the one the image leaves, under the keys in record, and the
    // one it goes to.
    const quint16 id = study->getDB()->changeKeys(this, (unsigned long long)record->getPatientID(),
        record->getVisitNumber(), record->getPlateNumber(), line, reason, false, keyExists,
        { WrittenPage { quint64(record->getPatientID()), record->getVisitNumber(), record->getPlateNumber(), openedFrom },
            WrittenPage { quint64(pid), visit, plate, targetFrom } });
    return waitFor(id);
}

// Hands the image to the router with its present keys. Image 2101/0003 of study 12, patient 345,
// visit 1, plate 5 is described as "2101.0003|Moved from study 12|12|345|1|5".
bool ReviewForm::sendToRouter(long long pid, int visit, int plate, const QString &image)
{
    if (!study || !connected())
        return false;
    const QString number = QString::number(study->getNumber());
    // The name is copied first because replace changes the string it is called on.
    const QString info = QString(image).replace(QLatin1Char('/'), QLatin1Char('.'))
        + QStringLiteral("|Moved from study ") + number + QLatin1Char('|') + number + QLatin1Char('|')
        + QString::number(pid) + QLatin1Char('|') + QString::number(visit) + QLatin1Char('|') + QString::number(plate);
    const quint16 id = study->getDB()->addRouterImage(this, info,
        WrittenPage { quint64(record ? record->getPatientID() : 0), record ? record->getVisitNumber() : 0u,
            record ? record->getPlateNumber() : 0u, openedFrom });
    return waitFor(id);
}

// Moves an image out in two requests: first into the router, then deleted from this page. That
// order keeps a failure in between from losing the image. The study number passed in is not used,
// and an image that is no fax image skips the router step.
bool ReviewForm::requestFixStudy(int, const QString &image)
{
    errText = tr("Not connected");
    if (!study || !record || record->count() == 0 || !connected())
        return false;
    errText.clear();
    const long long pid = record->getPatientID();
    const int visit = int(record->getVisitNumber());
    const int plate = int(record->getPlateNumber());
    // Nothing goes to the router where the page may not be written: its
    // image would stand in the router while the page stays in this study.
    if (!mayMoveOut(pid, visit, plate))
        return false;
    // An image an earlier try of this move sent stands in the router.
    if (isFaxImage(image) && !RoutedImages::contains(study, image)) {
        if (!sendToRouter(pid, visit, plate, image))
            return false;
        // Noted as soon as the router has it, so that a second try after a failed deletion does
        // not send it twice. The note is dropped once the deletion succeeds.
        RoutedImages::add(study, image);
    }
    // Without the sign-off level: moving an image out does not sign the page, so the line keeps
    // the level in record.
    QByteArray body = deletionLine(image, false);
    if (requestSaveReview((unsigned long long)pid, unsigned(plate), unsigned(visit), body)) {
        RoutedImages::forget(study, { image });
        return true;
    }
    // The page reached the router, but the study still lists it.
    errText = tr("The page was sent to the router, but it could not be removed from this study: %1").arg(errText);
    return false;
}

// Gives the current image new keys or moves it out of the study, at once and apart from the marks
// that slotOk applies. If it is the page's one image, a new name is first saved as primary and the
// image becomes a secondary, so the page keeps a primary when the image leaves.
void ReviewForm::slotFixKey()
{
    QTreeWidgetItem *row = currentRow();
    if (!study || !row || !record)
        return;
    if (!changesHeld.isEmpty()) {
        errorBox(this, changesHeld);
        return;
    }
    const QString image = row->text(ColImage);
    SKeyForm keys(this);
    keys.setStudy(study, EDC_LOCK_PATIENT);
    keys.setRecord(record, image);
    bool onlyImage = false;
    QString newName;
    if (rasTree->topLevelItemCount() == 1) {
        if (!getSequence(newName)) {
            errorBox(this,
                tr("Unable to request new image from Vessaro server.<br>Primary image cannot be fixed. Try again "
                   "later."));
            return;
        }
        AskForm ask(this);
        ask.setMesg(windowTitle(),
            tr("You are about to fix keys of the primary image.<br><br>The existing primary image will be changed "
               "from<br><b>%1</b> to <b>%2</b>")
                .arg(image.toHtmlEscaped(), newName.toHtmlEscaped()),
            tr("OK to continue the changes?"), true);
        ask.setButtonLabel(tr("&OK"), tr("&Cancel"));
        ask.setMinimumSize(ask.sizeHint() + QSize(10, 20));
        if (ask.exec() != QDialog::Accepted)
            return;
        onlyImage = true;
    }
    QStringList deletions;
    bool succeeded = true;
    bool savedNewPrimary = false;
    // With several images, a failure reports the error and opens the dialog again until the
    // request succeeds or the user cancels. With one image the first failure ends the loop, since
    // the page has already been changed and the table must show it.
    for (;;) {
        if (keys.exec() != QDialog::Accepted)
            return;
        int toStudy = 0;
        // Only new keys within this study have a page to lock and compare; a move to another study
        // skips this.
        if (!keys.isFixStudy(toStudy)) {
            // The new keys' lock, when the session lost it while the dialog
            // asked, is taken again and the page there read anew, as the
            // other key dialogs do: a page another session stored there
            // meanwhile is never written over unseen. Nothing is changed.
            QString why;
            if (!keys.retakeLostKeysLock(why)) {
                emit RequestError(tr("Nothing was changed in this page's images.<br>Cause: ") + why);
                return;
            }
            setTargetCopy(keys.newKeysCopy());
        }
        if (onlyImage && !savedNewPrimary) {
            const int n = record->count();
            const QString oldStamp = record->getField(unsigned(n - 1));
            // Unlike slotOk, this path also puts the level back after a failed save.
            const QString oldLevel = record->getField(1u);
            record->setField(2u, newName);
            record->setField(unsigned(n - 1), study->getRecordTimestamp());
            Record *copy = copyRecord();
            if (workMode != EDC_WORK_EDIT)
                copy->setField(1u, signLevel);
            copy->setField(unsigned(n - 1), QStringLiteral("*"));
            QByteArray body = wireLine(*copy);
            const QString sentLevel = copy->getField(1u);
            delete copy;
            if (!requestSaveReview((unsigned long long)record->getPatientID(), record->getPlateNumber(),
                    record->getVisitNumber(), body)) {
                // A failed save leaves the record as it was, stamp included.
                record->setField(2u, image);
                record->setField(unsigned(n - 1), oldStamp);
                record->setField(1u, oldLevel);
                // Returning here skips the unlock that follows the key request, so the lock on the
                // new keys is released now.
                keys.unlockNewKeys();
                emit RequestError(errText);
                return;
            }
            // Set before fileSecondary so that the copy filed for the old image carries the level
            // that was sent.
            record->setField(1u, sentLevel);
            fileSecondary(image);
            savedNewPrimary = true;
        }
        const QString reason = keys.getReason();
        int otherStudy = 0;
        bool ok = false;
        const bool movingOut = keys.isFixStudy(otherStudy);
        if (movingOut) {
            ok = requestFixStudy(otherStudy, image);
            if (ok)
                deletions.append(image);
        } else {
            int site = -1, visit = -1, plate = -1;
            long long pid = -1;
            QString qcSite, qcDate;
            const bool exists = keys.keyExists;
            keys.getNewKeys(site, pid, visit, plate, qcSite, qcDate);
            ok = requestFixKey(
                (unsigned long long)pid, unsigned(visit), unsigned(plate), image, reason, qcSite, qcDate, exists);
            // Released whether or not the request succeeded, since the dialog may ask for other
            // keys next.
            keys.unlockNewKeys();
            if (ok)
                emit ImageKeyChanged(image, pid, visit, plate, !exists);
        }
        if (ok)
            break;
        if (onlyImage && movingOut)
            errText += tr("<br>The previous primary image <b>%1</b> has been changed to secondary. You will need to "
                          "change it back to primary manually, or continue to fix it or leave it as secondary.")
                           .arg(image.toHtmlEscaped());
        else if (onlyImage)
            errText += tr("<br>The previous primary image <b>%1</b> has been changed to secondary. You will need to "
                          "change it back to primary manually or continue to fix it.")
                           .arg(image.toHtmlEscaped());
        emit RequestError(errText);
        succeeded = false;
        if (onlyImage)
            break;
    }
    // The page now has newName as primary, whatever became of the key fix, so the row takes that
    // name.
    if (onlyImage) {
        row->setText(ColImage, newName);
        row->setText(ColReceived, tr("unknown"));
        // The old image is still on the page as a secondary, so it gets a row of its own and
        // becomes the current one. ImageReviewed reports true although the fix failed, because the
        // change of primary was saved.
        if (!succeeded) {
            QTreeWidgetItem *old = new VXtreeWidgetItem(rasTree);
            static_cast<VXtreeWidgetItem *>(old)->setLeafLevel(true);
            old->setText(ColImage, image);
            old->setText(ColType, row->text(ColType));
            old->setText(ColSort, row->text(ColSort));
            old->setText(ColReceived, row->text(ColReceived));
            setState(old, tr(" secondary"), false);
            initPrimary = newPrim = newName;
            busy = false;
            slotAboutToChange(old);
            emit ImageReviewed(true);
            return;
        }
        initPrimary = newPrim = newName;
    }
    // The image has left the page. This also covers a former single image, which fileSecondary put
    // in the list above.
    if (record->getSecondaryList().contains(image))
        dropSecondary(image);
    // A pane showing this row is emptied and its pointer cleared before the row may be deleted
    // below, or the pointer would dangle.
    if (row == pane1Row) {
        pane1->viewMedia(QString(), nullptr);
        pane1Row = nullptr;
    }
    if (row == pane2Row) {
        pane2->viewMedia(QString(), nullptr);
        pane2Row = nullptr;
    }
    {
        const int c = rasTree->indexOfTopLevelItem(row);
        const int count = rasTree->topLevelItemCount();
        // The next row, or the first when the last one goes: with three rows, index 2 leads to 0.
        // A single row leads to itself; it now stands for the new primary and must stay, hence the
        // test before the delete.
        QTreeWidgetItem *next = rasTree->topLevelItem(c + 1 < count ? c + 1 : 0);
        busy = false;
        // Another row becomes current while the old one still exists, so nothing is left selected
        // on a deleted item.
        slotAboutToChange(next);
        if (next != row) {
            // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
            delete rasTree->takeTopLevelItem(c);
            // A row that is now alone is selected anew, since what may be done with an image
            // depends on whether others are left, as in slotReset.
            if (rasTree->topLevelItemCount() == 1) {
                busy = false;
                slotAboutToChange(rasTree->topLevelItem(0));
            }
        }
    }
    // True when the page got a new primary on the way. ImagesDeleted follows for an image that
    // went out of the study; a change of keys was already reported by ImageKeyChanged.
    emit ImageReviewed(onlyImage && succeeded);
    if (!deletions.isEmpty())
        emit ImagesDeleted(deletions);
}
