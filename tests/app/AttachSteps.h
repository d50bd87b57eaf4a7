#pragma once

// The steps the Data page's road tests take as the monitor does: the
// monitor signed in to the Data view, an attach from the page's menu (the
// password prompt answered, a small picture chosen in the file dialog and
// attached), a CRF import onto the open page, another session's store of a
// page, the mode and level chosen, Batch Validate and Batch Sign of the open
// patient's pages, a note typed in the review panel, the page check the
// study's setup holds, a visit's Mark or Unmark Assessment Lost from the
// record tree. Header only.

#include "HeldByAnotherSession.h"
#include "MainWindowSession.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "OstTest.h"

#include "app/DEdid.h"
#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "batch/gui/BatchSign.h"
#include "dataview/DataForm.h"
#include "dataview/KeyForm.h"
#include "dataview/LostVisit.h"
#include "dataview/RecordTree.h"
#include "editcheck/gui/EcLog.h"
#include "entry/EDC.h"
#include "import/gui/DocForm.h"
#include "import/gui/DocTable.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "login/gui/InputForm.h"
#include "media/gui/MediaForm.h"
#include "model/Field.h"
#include "model/Study.h"
#include "net/DB.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/gui/AllSelect.h"
#include "tasks/gui/BatchForm.h"
#include "tasks/gui/DrfSelect.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <QAbstractButton>

#include <functional>
#include <memory>

namespace attachsteps {

// The main window as the program makes it, the user signed in and the Data
// view shown, with what the steps reach through it: the view, the session's
// connection and the Data view's menus.
struct DataView
{
    std::unique_ptr<DEdid> w = makeMainWindow();
    DataForm *form = nullptr;
    DB *db = nullptr;
    DataMenu *menu = nullptr;

    // True once the Data view shows, the main window active.
    bool open(quint16 port, const QString &user = QStringLiteral("monitor"),
        const QString &password = QStringLiteral("Monitor254!"))
    {
        form = signedInDataView(*w, port, user, password);
        if (!form)
            return false;
        db = w->study->getDB();
        menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        return true;
    }
};

// The site user's session, holding the page (keys "id=..&visit=..&plate=..")
// that a refused upload goes to; null where it could not take the page.
inline std::unique_ptr<ost::VxHttpClient> siteUserHolding(ost::VxServerProcess &server, const QByteArray &keys)
{
    auto holder = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
    if (!holder || holder->get("/DEdid?cmd=lock&" + keys).status != 200)
        return nullptr;
    return holder;
}

// A document for the page (id, visit, plate) another session holds: the
// server refuses it before reading it, and ends db's connection. The answer
// goes to `answerTo`.
inline void sendRefusedUpload(DB *db, QObject *answerTo, quint64 id, unsigned visit, unsigned plate)
{
    db->attachSecondary(answerTo, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), id, plate, visit,
        QByteArray(64 << 20, 'x'), PageCopy());
}

// An upload the server refuses at once, to a page (id, visit, plate) the
// site user holds (its lock taken here as heldKeys, "id=..&visit=..&plate=.."),
// ends the connection of db; the session set up again is refused every lock
// it asks back ("The store is busy") and goes on without them, the main
// window's message about it ("Ostrella - Server Lock") answered. The lock
// paths the session lost; none when it never got that far.
inline QStringList refusedLocksAtResume(
    ost::VxServerProcess &server, DB *db, const QByteArray &heldKeys, quint64 id, unsigned visit, unsigned plate)
{
    const auto holder = siteUserHolding(server, heldKeys);
    if (!holder || !server.faultStatus(QStringLiteral("lock"), 500, QStringLiteral("The store is busy")))
        return {};
    QSignalSpy lost(db, &DB::lockLost);
    QSignalSpy told(db, &DB::resumeRefused);
    ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
    QObject attach;
    sendRefusedUpload(db, &attach, id, visit, plate);
    const bool shown
        = QTest::qWaitFor([] { return ModalSeam::lastTitle() == QLatin1String("Ostrella - Server Lock"); }, 60000);
    server.clearFaults();
    if (!shown || told.isEmpty())
        return {};
    QStringList paths;
    for (const QList<QVariant> &l : std::as_const(lost))
        paths << l.first().toString();
    return paths;
}

// As refusedLocksAtResume, but the session set up again is
// refused only the lock of the patient `refused` (none: takes every lock
// back): true once it took back each of `back` and lost each of `lost`.
inline bool resumedWith(ost::VxServerProcess &server, DB *db, const QByteArray &heldKeys, quint64 id, unsigned visit,
    unsigned plate, const QByteArray &refused, const QStringList &back, const QStringList &lost)
{
    const auto holder = siteUserHolding(server, heldKeys);
    if (!holder)
        return false;
    if (!refused.isEmpty()
        && !server.faultStatusWhere(QStringLiteral("lock"), QStringLiteral("id"), QString::fromLatin1(refused), 500,
            QStringLiteral("The store is busy")))
        return false;
    QSignalSpy tookBack(db, &DB::lockTakenBack);
    QSignalSpy lostNow(db, &DB::lockLost);
    const auto paths = [](const QSignalSpy &spy) {
        QStringList out;
        for (const QList<QVariant> &l : spy)
            out << l.first().toString();
        out.sort();
        return out;
    };
    QStringList wantBack = back;
    QStringList wantLost = lost;
    wantBack.sort();
    wantLost.sort();
    if (!lost.isEmpty())
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
    QObject attach;
    sendRefusedUpload(db, &attach, id, visit, plate);
    const bool done = QTest::qWaitFor([&] { return paths(tookBack) == wantBack && paths(lostNow) == wantLost; }, 60000);
    // The resume's message, where a lock was refused, is told after the loss.
    const bool told = lost.isEmpty()
        || QTest::qWaitFor([] { return ModalSeam::lastTitle() == QLatin1String("Ostrella - Server Lock"); }, 30000);
    server.clearFaults();
    return done && told;
}

// How the session loses the lock of patient 1001 its Data page holds: its
// set-up again refused the lock, or taking it back at once, or taking it
// back only once another session held the patient and let go.
enum class LockLoss { RefusedAtResume, TakenBackAtOnce, TakenBackAfterAnotherHeldIt };

// The lock of patient 1001 lost as asked: the upload that ends the
// connection goes to a page of patient 1002 the site user holds. Where
// another session holds the patient while the resume waits, it is left in
// heldMeanwhile to let go. The lock paths lost or taken back; empty where
// the road broke.
inline QStringList losePatientLock(
    ost::VxServerProcess &server, DB *db, LockLoss how, std::unique_ptr<HeldByAnotherSession> &heldMeanwhile)
{
    const QStringList paths { DB::lockPath(1001).path() };
    if (how == LockLoss::RefusedAtResume)
        return refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3);
    if (how == LockLoss::TakenBackAtOnce)
        return resumedWith(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3, QByteArray(), paths, {}) ? paths
                                                                                                       : QStringList();
    heldMeanwhile = std::make_unique<HeldByAnotherSession>(server, db);
    return heldMeanwhile->begin("id=1002&visit=1&plate=3", 1002, 1, 3, "1001", paths) ? paths : QStringList();
}

// Another session of the monitor takes the patient's lock, stores the page
// (keys "id=..&visit=..&plate=..", body as putrecord takes it) and lets the
// patient go; false where any step was refused.
inline bool storedByAnotherSession(
    ost::VxServerProcess &server, const QByteArray &patient, const QByteArray &keys, const QByteArray &body)
{
    const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server.port());
    return other && other->get("/DEdid?cmd=lock&id=" + patient).status == 200
        && other->post("/DEdid?cmd=putrecord&" + keys, body).status == 200
        && other->get("/DEdid?cmd=unlock&id=" + patient).status == 200;
}

// Answers the password prompt with the monitor's password.
inline void answerPassword()
{
    whenModal<InputForm>([](InputForm *prompt) {
        if (prompt->nameVal->isVisible())
            prompt->nameVal->setText(QStringLiteral("monitor"));
        prompt->inputVal->setText(QStringLiteral("Monitor254!"));
        prompt->okBtn->click();
    });
}

// OK of the Change Keys dialog, its new keys typed, with the reason "Keys
// misread": the password prompt answered, the save question answered
// `saveAnswer` and each message after it closed; the dialog closed where it
// stays open.
inline void okKeyChange(KeyForm *dialog, int saveAnswer, int messages)
{
    dialog->rsnVal->setPlainText(QStringLiteral("Keys misread"));
    answerPassword();
    ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), saveAnswer);
    for (int i = 0; i < messages; ++i)
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
    dialog->slotOk();
    if (dialog->isVisible())
        dialog->reject();
}

// What becomes of the attach dialog once its Attach is pressed: left as the
// attach leaves it, or closed whatever the attach gave.
enum class AfterAttach { Left, Closed };

// Attaches a small picture, saved to the file, to the open page through
// Page > Attach, its dialog and the password prompt; false when the
// dialog's Attach was not reached.
inline bool attachPicture(DataMenu *menu, const QString &file, AfterAttach after = AfterAttach::Left)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    if (!image.save(file, "PNG"))
        return false;
    FileDialogSeam::setNextAnswer({ file });
    bool pressed = false;
    whenModal<MediaForm>([&pressed, after](MediaForm *dialog) {
        answerPassword();
        dialog->slotAttach();
        pressed = true;
        if (after == AfterAttach::Closed && dialog->isVisible())
            dialog->reject();
    });
    menu->slotPageAttach();
    FileDialogSeam::clearAnswers();
    return pressed;
}

// A one-page PDF document, as a scanner writes one; false when not written.
inline bool writePdf(const QString &path)
{
    QPdfWriter writer(path);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.drawText(200, 200, QStringLiteral("Vital signs, visit 1, patient 1001"));
    return painter.end();
}

// Patient > Import Patient CRFs of the PDF, its pages attached to the open
// page ("Attach all pages to the current data record"), the password
// answered and the import's log closed; false when the dialog did not
// offer the pages. Given `log`, it gets the import's log, and the dialog,
// which stays open where nothing was imported, is closed as the user
// closes it. `beforeImport`, given, runs just before the import is pressed.
inline bool importOntoOpenPage(
    DataMenu *menu, const QString &pdf, QString *log = nullptr, const std::function<void()> &beforeImport = {})
{
    FileDialogSeam::setNextAnswer({ pdf });
    bool pressed = false;
    whenModal<DocForm>([&pressed, log, &beforeImport](DocForm *dialog) {
        dialog->taskBox->setCurrentIndex(0);
        dialog->slotSelectAll();
        if (!dialog->table() || dialog->grid()->rowCount() == 0
            || dialog->table()->numChecked() != dialog->grid()->rowCount())
            return;
        answerPassword();
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        if (beforeImport)
            beforeImport();
        dialog->importBtn->click();
        pressed = true;
        if (!log)
            return;
        *log = dialog->grid()->getDocImpLog();
        if (dialog->isVisible())
            dialog->reject();
    });
    menu->patientMenu()->row(EDC_DataPatientImport)->trigger();
    FileDialogSeam::clearAnswers();
    return pressed;
}

// The List view's File > Import Data of the rows, written to the file data,
// into plate 2, the columns mapped in order, up to the save to the database:
// mode New (or Replace), the log to the file log. The wizard as it stands
// then; null when a step did not come.
inline ImpForm *importUpToSave(
    DEdid &w, const QString &data, const QByteArray &rows, const QString &log, bool replace = false)
{
    if (!showView(w, 9))
        return nullptr;
    QAction *action = shownMenuAction(w, QStringLiteral("Import Data..."));
    if (!action || !ost::writeFileBytes(data, rows))
        return nullptr;
    whenModal<ImpFile>([&](ImpFile *step) {
        step->fileVal->setText(data);
        step->fldCk->setChecked(false);
        step->pltBox->setCurrentIndex(step->pltBox->findText(QStringLiteral("002"), Qt::MatchStartsWith));
        step->slotOK();
    });
    action->trigger();
    ImpForm *form = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<ImpForm *>(top); f && f->isVisible())
            form = f;
    if (!form || !form->importData())
        return nullptr;
    form->slotMapAll();
    form->slotApply();
    auto *save = form->findChild<ImpSave *>();
    if (!save)
        return nullptr;
    (replace ? save->replaceCk : save->addCk)->setChecked(true);
    save->logfCk->setChecked(true);
    save->fileVal->setText(log);
    form->fmtBox->setChecked(true);
    return form;
}

// The record line of a stored page with one field changed, as putrecord
// takes it (its stamps left to the server).
inline QByteArray changedLine(const QByteArray &page, const QByteArray &from, const QByteArray &to)
{
    QList<QByteArray> fields = page.left(page.indexOf('\n')).trimmed().split('|');
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    fields = fields.mid(0, fields.size() - 2);
    const qsizetype at = fields.indexOf(from);
    if (at < 0)
        return QByteArray();
    fields[at] = to;
    return fields.join('|') + "|*|*|\r\n";
}

// The level chosen in a dialog's list of levels ("7 ..."), as the user picks
// it; the list left as it was where it does not offer the level.
inline void chooseLevel(QComboBox *levels, int level)
{
    for (int i = 0; i < levels->count(); ++i)
        if (levels->itemText(i).section(QLatin1Char(' '), 0, 0).toInt() == level)
            levels->setCurrentIndex(i);
}

// Select > Change Mode & Level, the mode and level chosen in its dialog and
// OK pressed.
inline void chooseModeLevel(DataMenu *menu, int mode, int level)
{
    whenModal<AllSelect>([mode, level](AllSelect *dialog) {
        dialog->getModeBox()->setCurrentIndex(mode);
        chooseLevel(dialog->levelBox, level);
        dialog->okBtn->click();
    });
    menu->selectMenu()->row(EDC_DataSelectModeLevel)->trigger();
}

// Select > Batch Validate of the open patient's open pages (or of the task
// set) to the level, the signature password answered and the result's
// message closed; false when the dialog did not offer the pages or the
// level.
inline bool validateOpenPages(DEdid &w, int level, bool taskSet = false)
{
    QAction *action = shownMenuAction(w, QStringLiteral("&Batch Validate..."));
    if (!action)
        return false;
    bool chosen = false;
    whenModal<BatchForm>([&](BatchForm *d) {
        QAbstractButton *pages = taskSet ? static_cast<QAbstractButton *>(d->selChk) : d->allChk;
        pages->setChecked(true);
        chooseLevel(d->levelBox, level);
        chosen = pages->isEnabled() && d->getSignLevel() == level;
        if (!chosen)
            return;
        answerPassword();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        d->okBtn->click();
    });
    action->trigger();
    return chosen;
}

// Select > Batch Sign of the open patient's signable pages (or of the task
// set) to the level, the signature password answered and the report
// closed; false when the dialog did not offer the pages or the level.
inline bool signOpenPages(DEdid &w, int level, bool taskSet = false)
{
    QAction *action = shownMenuAction(w, QStringLiteral("Batch Sign..."));
    if (!action)
        return false;
    bool chosen = false;
    whenModal<BatchSign>([&](BatchSign *d) {
        QAbstractButton *pages = taskSet ? static_cast<QAbstractButton *>(d->taskCk) : d->pidCk;
        pages->setChecked(true);
        chooseLevel(d->levelBox, level);
        chosen = pages->isEnabled() && d->levelBox->currentIndex() > 0;
        if (!chosen)
            return;
        answerPassword();
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        d->signBtn->click();
    });
    action->trigger();
    return chosen;
}

// The Data page's Select > Retrieval File of the local file as its task
// set, the count of records found answered OK; false where the task count
// did not show it.
inline bool chooseTaskFile(DEdid &w, DataForm *form, const QString &drf)
{
    whenModal<DrfSelect>([drf](DrfSelect *dialog) {
        dialog->localCk->setChecked(true);
        dialog->selectFile->setText(drf);
        dialog->getFileDesc();
        dialog->okBtn->click();
    });
    ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
    static_cast<DataMenu *>(w.edcMenu->menuSet(2))->selectMenu()->row(EDC_DataSelectDrf)->trigger();
    return QTest::qWaitFor([form] { return form->tMesg->text().startsWith(QStringLiteral("t: 0/")); }, OST_WAIT_MS);
}

// The study's edit check whose text begins with `head` given `statement`
// after that head, as its setup holds it when the study opens: true once
// written.
inline bool editCheckDoes(const QString &dataDir, const QByteArray &head, const QByteArray &statement)
{
    QFile file(dataDir + QStringLiteral("/studies/254/editchecks.src"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray source = file.readAll();
    file.close();
    if (!source.contains(head))
        return false;
    source.replace(head, QByteArray(head + statement + "\n"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(source) == source.size();
}

// The study's page check of the vital signs (plate 2) with `statement`
// first, as its setup holds it when the study opens: true once written.
inline bool vitalsExitCheckDoes(const QString &dataDir, const QByteArray &statement)
{
    return editCheckDoes(dataDir, "edit check_visit_date()\n{\n    date born;\n", "    number x;\n    " + statement);
}

// What the edit checks' message log holds: it is the program's, and keeps
// the text of earlier tests.
inline QString checkMessages()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *messages = qobject_cast<EcLog *>(top))
            return messages->text();
    return QString();
}

// Field Review of the open page on the field at the record position, the
// note's end typed as a user types; null when a step failed.
inline ApproveForm *typeNote(DataForm *form, DataMenu *menu, int position, const QString &text)
{
    menu->slotFieldReview();
    ApproveForm *panel = form->approvePanel();
    if (!QTest::qWaitFor([panel] { return panel->isVisible(); }, OST_WAIT_MS))
        return nullptr;
    const QList<Field *> &fields = panel->listedFields();
    int row = -1;
    for (int i = 0; i < fields.size(); ++i)
        if (int(fields.at(i)->getNumber(true)) == position)
            row = i;
    if (row < 0)
        return nullptr;
    panel->selectFieldItem(row);
    panel->activateWindow();
    QApplication::setActiveWindow(panel);
    if (!panel->shownQuery() || !QTest::qWaitForWindowActive(panel))
        return nullptr;
    panel->noteVal->setFocus();
    if (!QTest::qWaitFor([panel] { return panel->noteVal->hasFocus(); }, OST_WAIT_MS))
        return nullptr;
    panel->noteVal->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel->noteVal, text);
    return panel;
}

// The visit's Mark (or Unmark) Assessment Lost from the record tree (the
// patient under its site), a reason chosen (or typed) and Save pressed in
// the dialog; the summary shown, or the empty text where the dialog never
// came.
inline QString markLostFromTree(RecordTree *tree, qint64 patient, int visitNumber, bool unmark = false, int site = 1)
{
    RecordTreeItem *visit = tree->findVisit(treePatient(tree, site, patient), visitNumber);
    if (!visit) {
        qWarning("no visit %d of patient %lld in the record tree", visitNumber, static_cast<long long>(patient));
        return QString();
    }
    tree->setCurrentItem(visit);
    bool shown = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&] {
        auto *d = qobject_cast<LostVisit *>(QApplication::activeModalWidget());
        if (!d || shown)
            return;
        shown = true;
        if (unmark) {
            d->reasonVal->setPlainText(QStringLiteral("found in the binder"));
        } else {
            d->whyBox->setCurrentIndex(1);
            emit d->whyBox->activated(1);
        }
        QMetaObject::invokeMethod(d->saveBtn, &QPushButton::click, Qt::QueuedConnection);
    });
    user.start(20);
    ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
    if (unmark)
        tree->slotUnmarkAssessmentLost();
    else
        tree->slotMarkAssessmentLost();
    user.stop();
    return shown && ModalSeam::lastDialog() == QLatin1String("DisplayForm") ? ModalSeam::lastText() : QString();
}

} // namespace attachsteps
