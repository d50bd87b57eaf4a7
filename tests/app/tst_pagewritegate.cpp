// Every write of a page the Data page sends after the session lost a lock
// covering the page, through the real main window against the stand-in
// server: each goes only after a read of every page it touches taken once
// the lock was the session's again, and stores nothing over a page another
// session changed meanwhile; where no one changed it, the write is stored.

#include "AttachSteps.h"
#include "AttachedPhoto.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "HeldByAnotherSession.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "PatientLockTaker.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/KeyForm.h"
#include "dataview/LostForm.h"
#include "dataview/RecordTree.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "import/gui/DocData.h"
#include "import/gui/DocForm.h"
#include "import/gui/DocTable.h"
#include "media/gui/MediaForm.h"
#include "net/DB.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/gui/AllSelect.h"
#include "util/TextFunctions.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

namespace {

using attachsteps::resumedWith;
using attachsteps::vitalsExitCheckDoes;

// The lines a page's holder stores to add one note (a query or a reason)
// and change nothing else: every line the server holds of it, its images
// aside, and the note.
QByteArray withNote(const QByteArray &page, const QByteArray &note)
{
    QByteArray out;
    for (const QByteArray &line : page.split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.isEmpty() && !l.startsWith("i|"))
            out += l + "\r\n";
    }
    return out.isEmpty() ? QByteArray() : out + note + "\r\n";
}

// The values of a stored page's record line: its fields after the keys, up
// to its stamps.
QList<QByteArray> recordValues(const QByteArray &page)
{
    const QList<QByteArray> fields = page.left(page.indexOf('\n')).trimmed().split('|');
    return fields.size() < 12 ? QList<QByteArray>() : fields.mid(8, fields.size() - 12);
}

// The keys of a page as the request log names them.
QByteArray keysOf(quint64 id, int visit, int plate)
{
    return QStringLiteral("id=%1&visit=%2&plate=%3").arg(id).arg(visit).arg(plate).toLatin1();
}

// Where every write in the log (putrecord, changekeys, attachsecondary,
// newrouterimage) follows a getrecord of each of the pages taken after the
// patient's lock (where the log asks for it) was given: empty, else what
// broke the rule.
QString writesFollowReads(const QByteArray &log, const QList<QByteArray> &pages, const QByteArray &patient)
{
    const QList<QByteArray> lines = log.split('\n');
    qsizetype lockedAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (!patient.isEmpty() && line.contains(QByteArray("cmd=lock&id=" + patient)) && !line.contains("&visit="))
            lockedAt = i;
        const bool write = line.contains("cmd=putrecord") || line.contains("cmd=changekeys")
            || line.contains("cmd=attachsecondary") || line.contains("cmd=newrouterimage");
        if (!write)
            continue;
        if (!patient.isEmpty() && lockedAt < 0)
            return QStringLiteral("%1 went with no lock of patient %2 taken again before it")
                .arg(QString::fromLatin1(line), QString::fromLatin1(patient));
        for (const QByteArray &page : pages) {
            bool read = false;
            for (qsizetype j = lockedAt + 1; j < i && !read; ++j)
                read = lines.at(j).contains(QByteArray("cmd=getrecord&" + page));
            if (!read)
                return QStringLiteral("%1 went with no read of %2 before it")
                    .arg(QString::fromLatin1(line), QString::fromLatin1(page));
        }
    }
    return QString();
}

} // namespace

// The table's road and row, shared by the two tests of its rows below.
class PageWriteGateRows : public FreshStoreRoadTest
{
    Q_OBJECT

    enum Road {
        SaveIncomplete,
        ReviewPanel,
        SecondaryThenSave,
        // A key change: the page's lock lost before the key dialog opens
        // within the patient, and while its save question shows out of it;
        // and each the other way round.
        KeysWithinPatient,
        KeysToAnotherPatient,
        KeysWithinPatientLossInQuestion,
        KeysToAnotherPatientLossBefore,
        StudyMove,
        SaveFinal,
        SavePending,
        SaveOnLeaving,
        MarkLost,
        // Written through, not over what another session changed: the
        // page-exit check's queued page, and a missing-page query the
        // page-exit check writes on another page.
        QueuedPage,
        MissingPageQuery,
        CrfImportThenSave,
        AttachPrimary,
        SaveLost
    };
    enum LockWent { RefusedAtResume, TakenBackAtOnce, TakenBackAfterAnotherHeldIt };
    // What another session did meanwhile.
    enum Meanwhile { NothingDone, ChangedRecord, AddedQuery, AddedReason, MarkedLost, MadePrimary };

    // Where the lock is taken back after another session held it: that
    // session, holding it while the resume waits.
    std::unique_ptr<HeldByAnotherSession> heldMeanwhile;

    // The loss as the row asks for it: the lock paths lost; empty when the
    // road broke.
    QStringList lose(LockWent how, DB *db, const QByteArray &patient)
    {
        // The upload goes to a page another user holds, of a patient the
        // road does not write.
        const bool other1001 = patient != "1001";
        const QByteArray held = other1001 ? "id=1001&visit=1&plate=3" : "id=1002&visit=1&plate=3";
        const quint64 id = other1001 ? 1001 : 1002;
        if (how == RefusedAtResume)
            return attachsteps::refusedLocksAtResume(server, db, held, id, 1, 3);
        if (how == TakenBackAfterAnotherHeldIt) {
            // Lost while the other session holds it; taken back once it
            // lets the patient go.
            heldMeanwhile = std::make_unique<HeldByAnotherSession>(server, db);
            const QStringList paths { DB::lockPath(patient.toULongLong()).path() };
            return heldMeanwhile->begin(held, id, 1, 3, patient, paths) ? paths : QStringList();
        }
        const QStringList paths { DB::lockPath(patient.toULongLong()).path() };
        return resumedWith(server, db, held, id, 1, 3, QByteArray(), paths, {}) ? paths : QStringList();
    }

    // The roads that store over a page the server holds: another session
    // may mark it lost meanwhile.
    static bool savesOverAPage(Road road)
    {
        return road == SaveIncomplete || road == SaveFinal || road == SavePending || road == SaveOnLeaving
            || road == ReviewPanel || road == SecondaryThenSave || road == StudyMove;
    }
    // The roads on a page given a secondary image (attached by another
    // session before the page is opened), which another session may make
    // the page's primary meanwhile: a save, a save after an attach that
    // reads the page again, and a move that sends the page's images on.
    static bool onAPageWithASecondary(Road road)
    {
        return road == SaveFinal || road == SecondaryThenSave || road == StudyMove;
    }

private slots:
    void cleanup()
    {
        heldMeanwhile.reset();
        FileDialogSeam::clearAnswers();
        FreshStoreRoadTest::cleanup();
    }

protected:
    // The rows of the table: those where the lock was taken back after
    // another session held it, or (afterHeld false) the others.
    void addRows(bool afterHeld)
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<int>("lockWent");
        QTest::addColumn<int>("meanwhile");
        const struct
        {
            const char *name;
            Road road;
            // Only a note added meanwhile is a row of its own too.
            bool notes;
            // Where the lock is taken back after another session held it,
            // that session can change what the road writes over.
            bool heldChanges = true;
        } roads[] = { { "save incomplete", SaveIncomplete, true }, { "review panel", ReviewPanel, true },
            { "secondary image, then save", SecondaryThenSave, true },
            // Held and let go before the key dialog opens, the patient's
            // lock is the session's again when the dialog reads the new
            // keys: another session storing there under it does so while
            // the question shows, the row of the loss in its question.
            { "keys within the patient", KeysWithinPatient, false, false },
            { "keys to another patient", KeysToAnotherPatient, false },
            { "keys within the patient, loss in its question", KeysWithinPatientLossInQuestion, false },
            { "keys to another patient, loss before its question", KeysToAnotherPatientLossBefore, false },
            { "move to another study", StudyMove, true }, { "save final", SaveFinal, true },
            { "save pending", SavePending, true }, { "save on leaving the page", SaveOnLeaving, true },
            { "mark lost", MarkLost, false }, { "page-exit check's queued page", QueuedPage, false },
            { "page-exit check's missing-page query", MissingPageQuery, false },
            { "CRF import onto the open page, then save", CrfImportThenSave, true },
            { "attach as primary", AttachPrimary, true }, { "save lost", SaveLost, false } };
        for (const auto &r : roads) {
            if (afterHeld) {
                if (r.heldChanges)
                    QTest::addRow("%s, taken back after another session held it, changed", r.name)
                        << int(r.road) << int(TakenBackAfterAnotherHeldIt) << int(ChangedRecord);
                if (r.notes) {
                    QTest::addRow("%s, taken back after another session held it, a query added", r.name)
                        << int(r.road) << int(TakenBackAfterAnotherHeldIt) << int(AddedQuery);
                    QTest::addRow("%s, taken back after another session held it, a reason added", r.name)
                        << int(r.road) << int(TakenBackAfterAnotherHeldIt) << int(AddedReason);
                }
                QTest::addRow("%s, taken back after another session held it, nothing done", r.name)
                    << int(r.road) << int(TakenBackAfterAnotherHeldIt) << int(NothingDone);
                continue;
            }
            QTest::addRow("%s, refused at the resume, changed", r.name)
                << int(r.road) << int(RefusedAtResume) << int(ChangedRecord);
            if (r.notes) {
                QTest::addRow("%s, refused at the resume, a query added", r.name)
                    << int(r.road) << int(RefusedAtResume) << int(AddedQuery);
                QTest::addRow("%s, refused at the resume, a reason added", r.name)
                    << int(r.road) << int(RefusedAtResume) << int(AddedReason);
            }
            QTest::addRow("%s, refused at the resume, nothing done", r.name)
                << int(r.road) << int(RefusedAtResume) << int(NothingDone);
            QTest::addRow("%s, taken back at once, nothing done", r.name)
                << int(r.road) << int(TakenBackAtOnce) << int(NothingDone);
            if (savesOverAPage(r.road))
                QTest::addRow("%s, refused at the resume, marked lost", r.name)
                    << int(r.road) << int(RefusedAtResume) << int(MarkedLost);
            if (onAPageWithASecondary(r.road))
                QTest::addRow("%s, refused at the resume, secondary made primary", r.name)
                    << int(r.road) << int(RefusedAtResume) << int(MadePrimary);
        }
    }

    void writeRow()
    {
        QFETCH(int, road);
        QFETCH(int, lockWent);
        QFETCH(int, meanwhile);
        const bool changed = meanwhile != NothingDone;
        // A road that lost its way stands at a dialog no one answers.
        const ost::HangGuard guard(240);
        const LockWent how = LockWent(lockWent);
        if (road == QueuedPage)
            QVERIFY(attachsteps::vitalsExitCheckDoes(server.dataDir(), "x = vxtrigger(1001, 1, 3, 2, 1, \"\", 0);"));
        else if (road == MissingPageQuery)
            QVERIFY(attachsteps::vitalsExitCheckDoes(server.dataDir(),
                "x = vxaddmpqc(1001, 3, 2, \"Please send the vital signs of visit 3\", 1, 1, \"\");"));

        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        DB *db = w->study->getDB();

        // The page the road opens, the pages its write touches, and the one
        // another session changes.
        quint64 id = 1001;
        int visit = 1;
        int plate = 2;
        QByteArray target;
        switch (Road(road)) {
        case SaveIncomplete:
        case KeysWithinPatient:
        case KeysWithinPatientLossInQuestion:
        case SavePending:
        case SaveOnLeaving:
        case QueuedPage:
        case MissingPageQuery:
        case CrfImportThenSave:
        case AttachPrimary:
            break;
        case SaveLost:
            // The page lost since the demo's start, saved lost again at
            // the level of validation.
            visit = 2;
            attachsteps::chooseModeLevel(menu, EDC_WORK_VALIDATE, 2);
            break;
        case MarkLost:
            // Only a page holding nothing is marked lost.
            id = 1002;
            break;
        case ReviewPanel:
            visit = 0;
            plate = 1;
            break;
        case SecondaryThenSave:
        case StudyMove:
        case SaveFinal:
            // A page with no query on it, that may be saved final; and only
            // a page carrying a fax image goes to another study.
            id = 3001;
            visit = 0;
            plate = 1;
            break;
        case KeysToAnotherPatient:
        case KeysToAnotherPatientLossBefore:
            id = 1002;
            visit = 0;
            plate = 1;
            break;
        }
        const QByteArray patient = QByteArray::number(id);
        const QByteArray keys = keysOf(id, visit, plate);
        QList<QByteArray> touched { keys };
        const bool keysRoad = road == KeysWithinPatient || road == KeysToAnotherPatient
            || road == KeysWithinPatientLossInQuestion || road == KeysToAnotherPatientLossBefore;
        const bool outOfPatient = road == KeysToAnotherPatient || road == KeysToAnotherPatientLossBefore;
        if (keysRoad)
            target = outOfPatient ? keysOf(1005, 0, 1) : keysOf(1001, 3, 2);
        else if (road == QueuedPage)
            target = keysOf(1001, 1, 3);
        else if (road == MissingPageQuery)
            target = keysOf(1001, 3, 2);
        if (!target.isEmpty())
            touched << target;
        // A page given a secondary image by another session before it is
        // opened, for that session to make it the primary meanwhile.
        const QByteArray secondary = "2612/0009301";
        if (meanwhile == MadePrimary)
            QCOMPARE(ost::attachPhoto(server.port(), "2612%2F0009301", keys), 200);
        QVERIFY(openFromTree(form, id == 3001 ? 3 : 1, qint64(id), visit, plate));
        if (road == SaveIncomplete || road == SavePending || road == SaveOnLeaving) {
            QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("81")));
        } else if (road == SecondaryThenSave || road == SaveFinal) {
            QVERIFY(typeAndLeave(form, QStringLiteral("Initials"), QStringLiteral("MNO")));
        }
        if (road == QueuedPage || road == MissingPageQuery || road == CrfImportThenSave) {
            QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("81")));
        }

        // The loss, and what another session does meanwhile: on the page
        // itself, or, for a key change, at the new keys while its question
        // shows.
        const QByteArray before = server.storedPage(keys);
        QByteArray theirs;
        QByteArray theirsAt;
        QByteArray theirPatient;
        const auto otherStores = [&]() -> bool {
            // Where the other session holds the lock, it stores under it and
            // lets the patient go; the lock is then taken back.
            if (!changed)
                return !heldMeanwhile || (heldMeanwhile->letGo(QByteArray(), QByteArray()) && server.clearLog());
            QByteArray body;
            QByteArray otherPatient = patient;
            QByteArray at = keys;
            switch (Road(road)) {
            case SaveIncomplete:
            case SavePending:
            case SaveOnLeaving:
            case CrfImportThenSave:
            case AttachPrimary:
                body = meanwhile == AddedQuery ? withNote(before,
                           "q|2|1|0000/0000000|254|2|1|1001|5|1||||Visit date|05/11/2026|3|1|Please confirm the "
                           "date||*|*||1|")
                    : meanwhile == AddedReason
                    ? withNote(before, "r|1|1|0000/0000000|254|2|1|1001|8|OTH|Pain score asked twice|*|*|")
                    : attachsteps::changedLine(before, "128", "131");
                break;
            case ReviewPanel:
            case SecondaryThenSave:
            case StudyMove:
            case SaveFinal: {
                const QByteArray born = id == 1001 ? "12/03/1970" : "30/09/1990";
                body = meanwhile == AddedQuery ? withNote(before,
                           "q|2|1|0000/0000000|254|1|0|" + patient + "|6|1||||Date of birth|" + born
                               + "|3|1|Please confirm the date of birth||*|*||1|")
                    : meanwhile == AddedReason
                    ? withNote(
                        before, "r|1|1|0000/0000000|254|1|0|" + patient + "|6|OTH|Date of birth from the ID card|*|*|")
                    : attachsteps::changedLine(before, born, id == 1001 ? "12/03/1971" : "01/01/1991");
                break;
            }
            case MarkLost:
                body = "d|2|1|0000/0000000|254|2|1|1002|02/12/2026|071.0|141|66|1|2|*|*|\r\n";
                break;
            case KeysWithinPatient:
            case KeysWithinPatientLossInQuestion:
            case MissingPageQuery:
                at = target;
                body = "d|2|1|0000/0000000|254|2|3|1001|01/12/2026|070.0|140|77|1|2|*|*|\r\n";
                break;
            case QueuedPage:
                at = target;
                body = attachsteps::changedLine(server.storedPage(target), "Headache", "Migraine");
                break;
            case SaveLost:
                // The marker's reason told anew.
                body = "d|0|1|0000/0000000|254|2|2|1001|1|Patient moved away|*|*|\r\n";
                break;
            case KeysToAnotherPatient:
            case KeysToAnotherPatientLossBefore:
                at = target;
                otherPatient = "1005";
                body = "d|2|1|0000/0000000|254|1|0|1005|ZZZ|01/01/1980|1|1|10:06|2|*|*|\r\n";
                break;
            }
            if (meanwhile == MarkedLost)
                // The marker beside the record line, the page as it was.
                body = withNote(before,
                    "d|0|1|0000/0000000|254|" + QByteArray::number(plate) + '|' + QByteArray::number(visit) + '|'
                        + patient + "|2|Not done|*|*|");
            else if (meanwhile == MadePrimary)
                body = attachsteps::changedLine(before, before.split('|').value(3), secondary);
            if (body.isEmpty()
                || !(heldMeanwhile ? heldMeanwhile->letGo(at, body)
                                   : attachsteps::storedByAnotherSession(server, otherPatient, at, body)))
                return false;
            theirs = server.storedPage(at);
            theirsAt = at;
            theirPatient = otherPatient;
            // The log from here on: the writes the program sends after the
            // other session's change.
            return server.clearLog();
        };
        // The loss of the page's lock before the key dialog opens, or while
        // its save question shows; out of the patient, the new keys' lock
        // the dialog took is lost there too where another session stores
        // at them, which it can reach only once the dialog read them.
        const bool lossBefore = !keysRoad || road == KeysWithinPatient || road == KeysToAnotherPatientLossBefore;
        const bool lossInQuestion = road == KeysToAnotherPatient || road == KeysWithinPatientLossInQuestion
            || (road == KeysToAnotherPatientLossBefore && changed);
        if (lossBefore) {
            QCOMPARE(lose(how, db, patient), QStringList { DB::lockPath(id).path() });
            QVERIFY(server.clearLog());
        }
        if (!keysRoad) {
            QVERIFY(otherStores());
        } else if (heldMeanwhile) {
            // The other session lets the patient go before the dialog
            // opens: what it stores is stored at the new keys once the
            // dialog read them.
            QVERIFY(heldMeanwhile->letGo(QByteArray(), QByteArray()) && server.clearLog());
            heldMeanwhile.reset();
        }
        QMap<QByteArray, QByteArray> held;
        for (const QByteArray &page : std::as_const(touched))
            held.insert(page, server.storedPage(page));

        // The write, as the user makes it.
        ModalSeam::clear();
        QString whyShown;
        bool answered = false;
        // The log of a step before the write the row looks at (the import
        // before the save), for the order of every write since the loss.
        QByteArray earlier;
        switch (Road(road)) {
        case SaveIncomplete:
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            form->slotSaveIncomplete();
            break;
        case ReviewPanel: {
            ApproveForm *panel = attachsteps::typeNote(form, menu, 7, QStringLiteral(", log checked"));
            QVERIFY2(panel, "the review panel did not take the note");
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            panel->saveBtn->click();
            panel->close();
            break;
        }
        case SecondaryThenSave:
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            QVERIFY(attachsteps::attachPicture(
                menu, home.filePath(QStringLiteral("second.png")), attachsteps::AfterAttach::Closed));
            whyShown = ModalSeam::lastText();
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            form->slotSaveIncomplete();
            break;
        case KeysWithinPatient:
        case KeysToAnotherPatient:
        case KeysWithinPatientLossInQuestion:
        case KeysToAnotherPatientLossBefore: {
            bool stepsWent = true;
            ModalSeam::setOnShown([&](const QString &dialog) {
                if (dialog != QLatin1String("SaveForm") || answered)
                    return;
                answered = true;
                if (lossInQuestion && how == TakenBackAfterAnotherHeldIt) {
                    // The other session holds the new keys' patient (within
                    // the patient, the page's own) while the resume waits.
                    const bool out = outOfPatient;
                    QStringList back { DB::lockPath(id).path() };
                    if (out)
                        back << DB::lockPath(1005).path();
                    heldMeanwhile = std::make_unique<HeldByAnotherSession>(server, db);
                    stepsWent = heldMeanwhile->begin(out ? "id=1001&visit=1&plate=3" : "id=1002&visit=1&plate=3",
                                    out ? 1001 : 1002, 1, 3, out ? "1005" : patient, back)
                        && server.clearLog();
                } else if (lossInQuestion && !outOfPatient) {
                    // The page's patient, whose lock covers the new keys,
                    // refused or taken back.
                    const QStringList page { DB::lockPath(id).path() };
                    stepsWent = how == RefusedAtResume
                        ? resumedWith(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3, patient, {}, page)
                        : resumedWith(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3, QByteArray(), page, {});
                    stepsWent = stepsWent && server.clearLog();
                } else if (lossInQuestion) {
                    // The page's patient taken back (where it was refused
                    // before the dialog, it is not the session's to ask
                    // again); the new keys' refused, or taken back too.
                    const QStringList page = lossBefore ? QStringList() : QStringList { DB::lockPath(id).path() };
                    const QString newKeys = DB::lockPath(1005).path();
                    stepsWent = how == RefusedAtResume
                        ? resumedWith(server, db, "id=1001&visit=1&plate=3", 1001, 1, 3, "1005", page, { newKeys })
                        : resumedWith(server, db, "id=1001&visit=1&plate=3", 1001, 1, 3, QByteArray(),
                            page + QStringList { newKeys }, {});
                    stepsWent = stepsWent && server.clearLog();
                }
                stepsWent = stepsWent && otherStores();
                for (const QByteArray &page : std::as_const(touched))
                    held.insert(page, server.storedPage(page));
            });
            whenModal<KeyForm>([&](KeyForm *dialog) {
                if (!outOfPatient) {
                    dialog->newVnum->setText(QStringLiteral("3"));
                } else {
                    dialog->newPid->setText(QStringLiteral("1005"));
                }
                attachsteps::okKeyChange(dialog, int(SAVE_INCOMPLETE), 1);
            });
            menu->pageMenu()->row(EDC_DataPageFixKey)->trigger();
            ModalSeam::setOnShown({});
            QVERIFY2(answered, "the key change's question never showed");
            QVERIFY2(stepsWent, "the loss or the other session's store during the question failed");
            break;
        }
        case StudyMove:
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            form->imageView()->slotFixStudyNumber(255);
            break;
        case SaveFinal:
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            form->slotSaveFinal();
            break;
        case SavePending:
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            form->slotSavePending();
            break;
        case SaveOnLeaving: {
            // The next page of the visit asked for: "save?" answered
            // Incomplete.
            RecordTree *tree = form->recordTree();
            RecordTreeItem *patientItem = tree->findPatient(tree->findSite(1), 1001);
            RecordTreeItem *next = patientItem ? tree->findPlate(tree->findVisit(patientItem, 1), 3) : nullptr;
            QVERIFY(next);
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), int(SAVE_INCOMPLETE));
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            tree->slotAboutToChange(next);
            break;
        }
        case QueuedPage:
        case MissingPageQuery:
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            form->slotSaveIncomplete();
            break;
        case CrfImportThenSave: {
            // The import goes over the page as it now stands, read under
            // the patient's lock: what it stored, the other session's change
            // in it, is the page the save must not store over.
            const QString pdf = home.filePath(QStringLiteral("scan.pdf"));
            QVERIFY(attachsteps::writePdf(pdf));
            QVERIFY2(attachsteps::importOntoOpenPage(menu, pdf), "the import did not offer the document");
            const QByteArray imported = server.storedPage(keys);
            QVERIFY2(imported.split('|').value(3) != before.split('|').value(3), imported.constData());
            if (meanwhile == ChangedRecord)
                QVERIFY2(imported.contains("|05/11/2026|72.5|131|"), imported.constData());
            else if (changed)
                QVERIFY2(imported.contains(
                             meanwhile == AddedQuery ? "|Please confirm the date|" : "|Pain score asked twice|"),
                    imported.constData());
            earlier = server.requestLog();
            QVERIFY(server.clearLog());
            held.insert(keys, imported);
            ModalSeam::clear();
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            form->slotSaveIncomplete();
            break;
        }
        case AttachPrimary:
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            QVERIFY(attachsteps::attachPicture(
                menu, home.filePath(QStringLiteral("primary.png")), attachsteps::AfterAttach::Closed));
            break;
        case SaveLost:
            QVERIFY(form->lostBtn->isVisible() && form->lostBtn->isEnabled());
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            form->slotSaveLost();
            break;
        case MarkLost:
            whenModal<LostForm>([](LostForm *dialog) {
                dialog->typeBox->setCurrentIndex(3);
                dialog->slotEnableSave();
                dialog->markBtn->click();
            });
            ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            QVERIFY(menu->pageMenu()->row(EDC_DataPageMarkLost)->isEnabled());
            menu->pageMenu()->row(EDC_DataPageMarkLost)->trigger();
            break;
        }
        if (whyShown.isEmpty())
            whyShown = ModalSeam::lastText();

        const QByteArray log = server.requestLog();
        // Where the page's patient was refused before the key dialog opened,
        // each page under its own patient's lock: the page's, taken again,
        // and the new keys', which the dialog took after that loss.
        const QString order = road == KeysToAnotherPatientLossBefore && how == RefusedAtResume
            ? writesFollowReads(earlier + log, { keys }, patient) + writesFollowReads(earlier + log, { target }, "1005")
            : writesFollowReads(earlier + log, touched,
                lockWent != RefusedAtResume          ? QByteArray()
                    : outOfPatient && lossInQuestion ? QByteArray("1005")
                                                     : patient);
        QVERIFY2(order.isEmpty(), qPrintable(order + QStringLiteral("\n") + QString::fromUtf8(earlier + log)));
        if (road == QueuedPage || road == MissingPageQuery) {
            // The page's own save goes: no one changed it.
            const QByteArray own = server.storedPage(keys);
            QVERIFY2(own.startsWith("d|2|") && own.contains("|05/11/2026|081.0|128|"), own.constData());
            const QByteArray other = server.storedPage(target);
            if (road == MissingPageQuery && changed) {
                // A page stored there meanwhile is missing no more: the
                // check writes nothing on it.
                QCOMPARE(other, theirs);
                QVERIFY2(!log.contains(QByteArray("cmd=putrecord&" + target)), log.constData());
            } else if (road == MissingPageQuery) {
                QVERIFY2(other.startsWith("q|") && other.contains("|Please send the vital signs of visit 3|"),
                    other.constData());
            } else {
                // The queued page is saved from the page as the check read
                // it once the lock was the session's again: the other
                // session's term stands.
                QVERIFY2(other.startsWith("d|2|") && other.contains(changed ? "|Migraine|" : "|Headache|"),
                    other.constData());
                if (changed)
                    QCOMPARE(recordValues(other), recordValues(theirs));
            }
            return;
        }
        if (changed) {
            // Nothing stored over any page the write touches, and the user
            // told who changed it.
            for (auto it = held.cbegin(); it != held.cend(); ++it)
                QVERIFY2(server.storedPage(it.key()) == it.value(),
                    qPrintable(QString::fromLatin1(it.key()) + QStringLiteral(" holds ")
                        + QString::fromUtf8(server.storedPage(it.key()))));
            QVERIFY(!theirs.isEmpty());
            if (meanwhile == AddedQuery || meanwhile == AddedReason || meanwhile == MarkedLost) {
                // The other session added the note, or the lost marker,
                // alone.
                QVERIFY2(theirs.startsWith(before.left(before.indexOf('\n') + 1))
                        && theirs.count('\n') == before.count('\n') + 1
                        && theirs.contains(meanwhile == AddedQuery ? "\nq|2|"
                                : meanwhile == AddedReason         ? "\nr|1|"
                                                                   : "|2|Not done|monitor "),
                    theirs.constData());
            } else if (meanwhile == MadePrimary) {
                // The images swapped, the values as they were.
                const QByteArray primary = before.split('|').value(3);
                QVERIFY2(theirs.split('|').value(3) == secondary
                        && theirs.contains(QByteArray("\ni|4|1|" + primary + '|'))
                        && theirs.left(theirs.indexOf('\n')).split('|').mid(4, 8)
                            == before.left(before.indexOf('\n')).split('|').mid(4, 8),
                    theirs.constData());
            }
            // The page the other session changed was read once its
            // patient's lock was the session's again, and nothing was
            // stored over any page the write touches.
            // The CRF import's lock, taken where the session had lost the
            // patient's, stays the session's behind the import while the
            // Data page's own handle holds it: its log counts.
            const QList<QByteArray> lines = QByteArray(earlier + log).split('\n');
            // A lock taken back was the session's again before the log.
            qsizetype lockedAt = how == RefusedAtResume ? -1 : 0;
            bool readAgain = false;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines.at(i).contains(QByteArray("cmd=lock&id=" + theirPatient)) && !lines.at(i).contains("&visit="))
                    lockedAt = i;
                readAgain
                    = readAgain || (lockedAt >= 0 && lines.at(i).contains(QByteArray("cmd=getrecord&" + theirsAt)));
            }
            QVERIFY2(readAgain, log.constData());
            for (const QByteArray &page : std::as_const(touched))
                QVERIFY2(!log.contains(QByteArray("cmd=putrecord&" + page)), log.constData());
            QVERIFY2(whyShown.contains(QLatin1String("another session changed it")), qPrintable(whyShown));
            if (road == AttachPrimary || road == SecondaryThenSave)
                // Told as an attach, the cause kept: none of a save's words.
                QVERIFY2(whyShown.startsWith(
                             QLatin1String("The document was not attached to the page: another session changed it"))
                        && !whyShown.contains(QLatin1String("not saved"))
                        && !whyShown.contains(QLatin1String("What was typed")),
                    qPrintable(whyShown));
            if (road == StudyMove) {
                // Told as a save is, not as a route that failed.
                QVERIFY2(!log.contains("cmd=newrouterimage"), log.constData());
                QVERIFY2(!whyShown.contains(QLatin1String("Error in changing study number")), qPrintable(whyShown));
            }
            if (keysRoad)
                QVERIFY2(!log.contains("cmd=changekeys"), log.constData());
            return;
        }
        // Where nothing changed, the write is stored.
        const QByteArray now = server.storedPage(keys);
        switch (Road(road)) {
        case SaveIncomplete:
        case SaveOnLeaving:
            QVERIFY2(now.startsWith("d|2|") && now.contains("|05/11/2026|081.0|128|"), now.constData());
            break;
        case SaveFinal:
            QVERIFY2(now.startsWith("d|1|") && now.contains("|MNO|30/09/1990|"), now.constData());
            break;
        case SavePending:
            QVERIFY2(now.startsWith("d|3|") && now.contains("|05/11/2026|081.0|128|"), now.constData());
            break;
        case MarkLost:
            QVERIFY2(now.startsWith("d|0|"), now.constData());
            break;
        case ReviewPanel:
            QVERIFY2(now.contains(", log checked|"), now.constData());
            break;
        case SecondaryThenSave:
            QVERIFY2(now.contains("|MNO|30/09/1990|"), now.constData());
            QVERIFY2(log.contains("cmd=attachsecondary"), log.constData());
            break;
        case KeysWithinPatient:
        case KeysToAnotherPatient:
        case KeysWithinPatientLossInQuestion:
        case KeysToAnotherPatientLossBefore:
            QVERIFY2(now.isEmpty(), now.constData());
            QVERIFY2(server.storedPage(target).startsWith("d|"), server.storedPage(target).constData());
            break;
        case StudyMove:
            QVERIFY2(log.contains("cmd=newrouterimage"), log.constData());
            QVERIFY2(now.isEmpty() || now.startsWith("d|0|"), now.constData());
            break;
        case CrfImportThenSave:
            QVERIFY2(now.startsWith("d|2|") && now.contains("|05/11/2026|081.0|128|"), now.constData());
            QVERIFY2(now.split('|').value(3) == held.value(keys).split('|').value(3), now.constData());
            break;
        case AttachPrimary: {
            const QByteArray image = now.split('|').value(3);
            QVERIFY2(image != before.split('|').value(3) && isFaxImage(QString::fromLatin1(image)), now.constData());
            QVERIFY2(now.contains("|05/11/2026|72.5|128|"), now.constData());
            break;
        }
        case SaveLost:
            QVERIFY2(now.contains("\nd|0|2|0000/0000000|254|2|2|1001|1|Patient missed the visit|"), now.constData());
            break;
        case QueuedPage:
        case MissingPageQuery:
            break;
        }
    }
};

// The rows where the lock was refused at the resume or taken back at once.
class PageWriteGateTest : public PageWriteGateRows
{
    Q_OBJECT

private slots:
    void aWriteAfterALossGoesOnlyOverThePageItWasMadeFrom_data() { addRows(false); }
    void aWriteAfterALossGoesOnlyOverThePageItWasMadeFrom() { writeRow(); }
};
OST_TEST(PageWriteGateTest)

// The rows where the lock was taken back at the resume after another
// session held it: a table of its own, as each row waits for that session.
class PageWriteGateHeldTest : public PageWriteGateRows
{
    Q_OBJECT

private slots:
    void aWriteAfterALossGoesOnlyOverThePageItWasMadeFrom_data() { addRows(true); }
    void aWriteAfterALossGoesOnlyOverThePageItWasMadeFrom() { writeRow(); }
};
OST_TEST(PageWriteGateHeldTest)

#include "tst_pagewritegate.moc"
