// The import wizard's database run: the confirmation and save options, one
// patient lock at a time, the record read, the refusals decided before a
// record is built, the putrecord of each row group, the task set of the
// imported records and the import log.

#include "import/gui/ImpForm.h"

#include "import/core/ImpData.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpFormShared.h"
#include "import/gui/ImpSave.h"
#include "import/gui/ImpTable.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "net/AccountedRun.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTask.h"
#include "util/OutputFile.h"
#include "widgets/DisplayForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStringConverter>
#include <QTextStream>

using namespace ImpFormShared;

namespace {

QString padLabel(const QString &label, int width)
{
    return label.rightJustified(width, QLatin1Char(' '));
}

} // namespace

int ImpForm::waitReply()
{
    return eventLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
}

bool ImpForm::checkLock(long long patient)
{
    if (patient >= 0 && patient == lockedPatient)
        return true;
    // The last patient's lock goes as its handle ends, whatever the server
    // holds: lost, nothing is sent for it.
    patientLock.release();
    lockedPatient = -1;
    if (patient < 0)
        return true;
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    db->lock(this, quint64(patient));
    if (waitReply() != 200)
        return false;
    patientLock = db->adoptLock(quint64(patient));
    lockedPatient = patient;
    return true;
}

bool ImpForm::reqGetRecord(long long patient, int plate, int visit)
{
    reqPatient = patient;
    reqPlate = plate;
    reqVisit = visit;
    delete dbRecord;
    dbRecord = nullptr;
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    dbCopy = PageCopy();
    dbMisfit.clear();
    db->getRecord(this, quint64(patient), unsigned(plate), unsigned(visit));
    const int status = waitReply();
    if (status == 404)
        dbCopy = PageCopy::nothingStored();
    // The read's stamp, as its reply carries it: taken as it was queued.
    dbCopy.setReadAt(replyReadAt);
    return status == 200 || status == 404;
}

Record *ImpForm::newRecord() const
{
    Plate *p = study ? study->getPlate(unsigned(reqPlate)) : nullptr;
    if (!p)
        return nullptr;
    auto *r = new Record(p->recordFieldCount());
    r->setField(0u, 0);
    r->setField(1u, 0);
    r->setField(2u, QStringLiteral("0000/0000000"));
    r->setField(3u, int(study->number));
    r->setField(4u, reqPlate);
    r->setField(5u, reqVisit);
    r->setField(6u, QString::number(reqPatient));
    return r;
}

void ImpForm::buildRecord(QTextStream &in)
{
    PageReply reply(in, study);
    reply.askedFor(reqPatient, unsigned(reqVisit), unsigned(reqPlate));
    reply.keepCopy(&dbCopy);
    Record *record = nullptr;
    bool sawData = false;
    PageReply::Line line;
    while (reply.next(line)) {
        if (!line.fits && dbMisfit.isEmpty())
            dbMisfit = reply.misfitCause(line);
        if (line.kind == 'd') {
            delete record;
            record = line.record.release();
            sawData = true;
            if (line.isLost()) {
                for (int i = 7; i < record->count(); ++i)
                    record->setField(unsigned(i), QString());
                record->setLOST(new LOST_record(line.lost));
            }
        } else if (line.query || line.reason) {
            if (!record)
                record = newRecord();
            if (!record)
                continue;
            if (line.query)
                record->addQC(line.query.release());
            else
                record->addRSN(line.reason.release());
        }
    }
    if (record && !sawData)
        record->setField(0u, 8);
    delete dbRecord;
    dbRecord = record;
}

bool ImpForm::event(QEvent *e)
{
    // Escape neither cancels nor closes the wizard: only its buttons and the
    // window's close button do, so loaded and corrected rows are not lost
    // by a stray key.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        e->accept();
        return true;
    }
    if (e->type() != DBEvent::EventType)
        return QDialog::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    replyReadAt = reply->readAt;
    const int status = reply->status;
    const QString kind = reply->contentType;
    QString text;
    if (kind.isEmpty()) {
        if (status != 200 && status != 404)
            text = reply->message;
        emit RequestProcessed(status);
        if (!text.isEmpty() && status != 409)
            emit RequestError(text);
        return true;
    }
    if (kind == QLatin1String("vessaro/lock")) {
        emit RequestProcessed(status);
        return true;
    }
    if (kind == QLatin1String("vessaro/record")) {
        if (status == 200) {
            QByteArray body = reply->bodyBytes();
            QTextStream in(&body);
            buildRecord(in);
        } else if (status != 404) {
            text = reply->message;
        }
    } else if (status != 200) {
        text = reply->message;
    }
    emit RequestProcessed(status);
    if (!text.isEmpty())
        emit RequestError(text);
    return true;
}

QString ImpForm::logHeader() const
{
    const QString first = tr("Ostrella Import for Study");
    const int width = int(first.size());
    DB *db = study ? study->getDB() : nullptr;
    QStringList lines;
    lines << first + QStringLiteral(": ") + (study ? study->name : QString());
    lines << padLabel(tr("created on"), width) + QStringLiteral(": ")
            + (study ? study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Type(0)) : QString());
    lines << padLabel(tr("by"), width) + QStringLiteral(": ") + (db ? db->userName : QString()) + QLatin1Char('@')
            + (db ? db->host : QString());
    lines << QString();
    lines << tr("From File: ") + impFile->getDataFile();
    QString plateText = pltLbl->text();
    if (plateText.startsWith(tr("Plate: ")))
        plateText = plateText.mid(tr("Plate: ").size());
    lines << tr("To Plate:  ") + plateText;
    lines << QString();
    const QString modes[] = { tr("New"), tr("Replace"), tr("Merge") };
    lines << tr("Mode:      ") + modes[qBound(0, impMode, 2)];
    QString queries;
    if ((impOptions & 0x03) == 0x03)
        queries = tr("resovle missing/illegal");
    else if (impOptions & 0x01)
        queries = tr("resolve missing");
    else if (impOptions & 0x02)
        queries = tr("resolve illegal");
    QString create;
    if ((impOptions & 0x0c) == 0x0c)
        create = tr("create missing/illegal");
    else if (impOptions & 0x04)
        create = tr("create missing");
    else if (impOptions & 0x08)
        create = tr("create illegal");
    if (!create.isEmpty())
        queries += (queries.isEmpty() ? QString() : QStringLiteral(", ")) + create;
    lines << tr("Queries:   ") + (queries.isEmpty() ? tr("not specified") : queries + tr(" value queries"));
    lines << tr("Reasons:   ") + (impOptions & 0x10 ? tr("add to all changed fields") : tr("not specified"));
    return lines.join(NL1);
}

QString ImpForm::logResults(int validRows, bool taskBuilt) const
{
    QStringList lines;
    const bool all = impOptions & 0x20;
    if (!(impOptions & 0x60)) {
        lines << tr("Task Set:  not specified");
    } else if (!taskBuilt) {
        lines << tr("Task Set:  no records match - new task not created");
    } else {
        const int n = edcTask ? edcTask->taskCount() : 0;
        QString what;
        if (curPlate == 511)
            what = all ? tr("records (%1) containsing all imported QCs")
                       : tr("records (%1) containing imported missing/illegal value type QCs");
        else if (curPlate == 510)
            what = all ? tr("records (%1) containsing all imported reasons")
                       : tr("records (%1) containing imported reasons with Pending/Rejected status");
        else
            what = all ? tr("all imported records (%1)") : tr("imported records with illegal/missing values (%1)");
        lines << tr("Task Set:  ") + what.arg(n);
    }
    lines << QString();
    lines << tr("Results:");
    const QString kind = curPlate == 510 ? tr("reasons") : curPlate == 511 ? tr("queries") : tr("records");
    lines << tr("%1 valid ").arg(QString::asprintf("%10d", validRows)) + kind;
    lines << tr("%1 imported").arg(QString::asprintf("%10d", importCount));
    const int refused = unchangedCount + deniedCount + rejectCount + lockFailCount;
    if (refused > 0)
        lines << tr("%1 rejected and listed below").arg(QString::asprintf("%10d", refused));
    if (importLog.contains(QLatin1Char('|'))) {
        lines << QString();
        lines << QStringLiteral("Id                 |Visit|Plate|Image       |Message");
    }
    return lines.join(NL1);
}

bool ImpForm::startImport(bool &taskBuilt)
{
    importCount = unchangedCount = rejectCount = deniedCount = lockFailCount = errorCount = 0;
    taskBuilt = false;
    const int rows = impTable->rowCount();
    closeProgress();
    progress = new QProgressDialog(this);
    auto *label = new QLabel(tr("Importing..."), progress);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress->setLabel(label);
    qsizetype labelRoom = label->text().size();
    progress->setCancelButtonText(tr("Cancel"));
    progress->setRange(0, rows);
    progress->setWindowTitle(tr("Ostrella - Import Data"));
    progress->setMinimumSize(320, 150);
    progress->setModal(true);
    progress->setValue(0);
    QElapsedTimer runClock;
    runClock.start();
    constexpr qint64 progressFrameMs = 40;
    QElapsedTimer drawnClock;
    bool drawnOnce = false;

    const auto isValid = [this](int r) {
        const ImpRec *rec = impTable->getImpRec(r);
        return rec && rec->valid && rec->permitted;
    };
    const int columns = impTable->columnCount();
    const auto rowCells = [this, columns](int r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells.append(impTable->text(r, c));
        return cells;
    };
    const auto lineOf
        = [](const QStringList &cells) -> QString { return cells.join(QLatin1Char('|')) + QLatin1Char('|'); };
    const auto rowLine = [&](int r) -> QString { return lineOf(rowCells(r)); };
    const bool meta = isMetaPlate();
    const QString queriesLabel = tr("Importing Queries for ID ");
    const QString reasonsLabel = tr("Importing Reasons for ID ");
    const QString recordsLabel = tr("Importing records for ID ");
    int handled = 0;
    // Over the run the table's cells stay as they are: each column's
    // formatting and legal-value answers are kept for its equal texts. One
    // wait cursor stands for the whole run, which each wait for a reply
    // finds set and leaves as it is.
    struct RunScope
    {
        ImpData *data;
        explicit RunScope(ImpData *d)
            : data(d)
        {
            if (data)
                data->keepAnswers(true);
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
        ~RunScope() { end(); }
        RunScope(const RunScope &) = delete;
        RunScope &operator=(const RunScope &) = delete;
        void end()
        {
            if (!data)
                return;
            data->keepAnswers(false);
            data = nullptr;
            QApplication::restoreOverrideCursor();
        }
    };
    RunScope scope(impData);
    // Every way out of the run lets the patient's lock go.
    const auto letGo = qScopeGuard([this] { checkLock(-1); });
    for (int r = 0; r < rows; ++r) {
        if (!isValid(r))
            continue;
        const QStringList fields = rowCells(r);
        QStringList group { lineOf(fields) };
        const int first = r;
        const auto keysOf = [](const QString &line) {
            const QStringList f = line.split(QLatin1Char('|'));
            return f.mid(4, 3);
        };
        const int status = fields.value(0).toInt();
        const int plate = fields.value(4).toInt();
        const int visit = fields.value(5).toInt();
        const long long patient = fields.value(6).toLongLong();
        const QString image = meta ? QStringLiteral(" ") : fields.value(2);

        const QString labelText = (curPlate == 511          ? queriesLabel
                                          : curPlate == 510 ? reasonsLabel
                                                            : recordsLabel)
            + QString::number(patient) + QStringLiteral("...");
        // The dialog fits itself to its label by a text layout that costs
        // more than the rest of the row's own work; it is needed only when
        // the text grows, as the next patient's id of the same length takes
        // the same room.
        if (labelText.size() > labelRoom) {
            labelRoom = labelText.size();
            progress->setLabelText(labelText);
        } else {
            label->setText(labelText);
        }
        // The bar and the events (a click on Cancel, the dialog's own paint)
        // are taken a few times a second, not at every row: a shown dialog
        // repaints label and bar at each value, which costs a fast server's
        // whole round trip. The cancel flag itself is read at every row.
        // Between two frames the dialog paints nothing: the label takes each
        // row's patient, and a shown label would repaint at each text inside
        // the waits for the row's replies, a cost only a run long enough to
        // show the dialog pays, at every row.
        if (!drawnOnce || drawnClock.elapsed() >= progressFrameMs) {
            drawnOnce = true;
            drawnClock.start();
            progress->setUpdatesEnabled(true);
            progress->setValue(handled);
            QApplication::processEvents();
            progress->setUpdatesEnabled(false);
        }
        if (progress->wasCanceled()) {
            importLog += NL2 + tr("Import was aborted by user action!") + NL1;
            break;
        }
        if (meta) {
            while (r + 1 < rows && isValid(r + 1)) {
                const QString next = rowLine(r + 1);
                if (keysOf(next) != keysOf(group.first()))
                    break;
                group.append(next);
                ++r;
            }
        }
        handled += int(group.size());
        const int count = int(group.size());

        if (!checkLock(patient)) {
            lockFailCount += count;
            log(patient, visit, plate, image, tr("locked by another user"));
            addRejectList(first, count);
            continue;
        }
        if (!reqGetRecord(patient, plate, visit)) {
            log(patient, visit, plate, image, tr("unable to retrieve record"));
            errorCount += count;
            addRejectList(first, count);
            continue;
        }
        const bool none = !dbRecord || dbRecord->isStatusMissing();
        QString refusal;
        int *counter = &rejectCount;
        if (!dbMisfit.isEmpty()) {
            refusal = dbMisfit;
            counter = &errorCount;
        } else if (dbRecord && dbRecord->isStatusHidden()) {
            refusal = tr("no permission");
            counter = &deniedCount;
        } else if (none && meta) {
            refusal = tr("metadata: matching data record does not exist");
        } else if (none && impMode == 1) {
            refusal = tr("record does not exist");
        } else if (none && status == 7) {
            refusal = tr("can not import New record with status delete");
        } else if (!none && dbRecord->isLost(false)) {
            refusal = meta ? tr("metadata: matching record exists with lost status")
                           : tr("matching record exists with lost status");
        } else if (!none && !meta && impMode == 0) {
            refusal = tr("record already exists");
        }
        if (!refusal.isEmpty()) {
            log(patient, visit, plate, image, refusal);
            *counter += count;
            addRejectList(first, count);
            continue;
        }
        int written = 0;
        QByteArray body;
        bool taskFlag = false;
        if (!getSaveData(group, written, body, taskFlag, first))
            continue;
        if (body.isEmpty())
            continue;
        DB *db = study ? study->getDB() : nullptr;
        int saved = 602;
        if (db && db->connected) {
            const bool readHere = reqPatient == patient && reqPlate == plate && reqVisit == visit;
            db->putRecordUtf8(
                this, quint64(patient), unsigned(plate), unsigned(visit), body, readHere ? dbCopy : PageCopy());
            saved = waitReply();
        }
        if (saved == 200) {
            importCount += written;
            if (taskFlag && (impOptions & 0x60) && edcTask) {
                if (!taskBuilt) {
                    edcTask->clear();
                    edcTask->setSelectMode(EDC_Select(6));
                    edcTask->setWorkMode(workMode);
                    edcTask->signLevel = signOffLevel;
                    edcTask->doEc = editChecksOn;
                    edcTask->addListSpec(QStringLiteral("  by import\n"));
                    edcTask->addListSpec(QStringLiteral("   plate=") + QString::number(plate) + QStringLiteral("\n"));
                    taskBuilt = true;
                }
                edcTask->addTaskRecord(patient, visit, plate, false, false);
            }
        } else {
            addRejectList(first, count);
            errorCount += count;
            log(patient, visit, plate, image, tr("unable to save record"));
        }
    }
    checkLock(-1);
    scope.end();
    progress->setUpdatesEnabled(true);
    // The dialog stays up, with nothing left to cancel, until the log shows:
    // completing a long run's log and the windows that follow the imported
    // records take seconds of their own.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(rows);
    if (progress->isVisible()) {
        progress->setCancelButton(nullptr);
        progress->setLabelText(tr("Writing the import log..."));
    } else {
        // A hidden dialog takes its size hint at each change, whatever came
        // before: the new label and the missing button are fitted at once.
        label->setText(tr("Writing the import log..."));
        progress->setCancelButton(nullptr);
    }
    if (!progress->isVisible() && runClock.elapsed() >= progress->minimumDuration())
        progress->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

void ImpForm::closeProgress()
{
    delete progress;
    progress = nullptr;
}

void ImpForm::slotSaveDataBase()
{
    const QString info = getImpInfo();
    if (!confirmAutoCorrect())
        return;
    impSave->setImpPlate(curPlate, info);
    fmtBox->setChecked(true);
    if (impSave->exec() != QDialog::Accepted)
        return;
    impMode = impSave->getImpMode();
    impOptions = impSave->getImpOpt();
    impSave->getModeLevel(workMode, signOffLevel, editChecksOn);
    const QString logFile = impSave->getLogFile();
    rejectRows.clear();
    impTable->sortKeys(false, false);

    const int validRows = impTable->qualifyCnt(filterMask == 0);
    const QString header = logHeader();
    importLog.clear();
    // From here to its closing message the run keeps its account: a lost
    // connection lets the log be written, and the message name it, before
    // the program starts again.
    const AccountedRun accounted;
    emit RunLongJob(true);
    bool taskBuilt = false;
    startImport(taskBuilt);
    emit RunLongJob(false);
    if ((impOptions & 0x60) && taskBuilt)
        emit TaskCreated(false);

    QString text = header + NL1 + logResults(validRows, taskBuilt) + importLog + NL2 + tr("End of Import: ")
        + (study ? study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Type(0)) : QString()) + NL2;
    bool toWindow = logFile.isEmpty();
    if (!toWindow) {
        QString cause;
        if (!OutputFile::save(logFile, text.toUtf8(), &cause)) {
            // The log is never lost: a file that cannot be written sends it
            // to the window, which says so.
            text = tr("Unable to write the log file %1; the log is shown here instead.").arg(logFile) + QLatin1Char(' ')
                + cause + NL2 + text;
            toWindow = true;
        }
    }
    if (importCount > 0)
        emit ImportCompleted(curPlate, taskBuilt);
    if (toWindow) {
        if (!logDisplay) {
            logDisplay = new DisplayForm(this);
            logDisplay->setShowPrint(true);
            logDisplay->setShowSave(true);
            logDisplay->setShowSave2(false, tr("Save rejected records"));
            logDisplay->resize(860, 500);
            logDisplay->setWindowTitle(tr("Ostrella - Import Data"));
            connect(logDisplay, &DisplayForm::DoSave2, this, &ImpForm::slotSaveRejected);
        }
        logDisplay->setShowSave2(!rejectRows.isEmpty(), tr("Save rejected records"));
        logDisplay->setText(text, true);
        closeProgress();
        logDisplay->exec();
        logDisplay->clear();
        rejectRows.clear();
    } else {
        MesgForm box(this);
        box.setWindowTitle(tr("Ostrella - Import Data"));
        box.setIcon(QMessageBox::Information);
        box.setMesg(tr("<br>Import completed, log message have been saved to:<br>") + logFile.toHtmlEscaped(), true);
        box.setMinimumSize(box.sizeHint());
        closeProgress();
        box.exec();
    }
    closeProgress();
    importLog.clear();
    if (importCount > 0) {
        slotClear();
        reject();
    } else if (closeAfterRun) {
        closeAfterRun = false;
        close();
    }
    closeAfterRun = false;
}
