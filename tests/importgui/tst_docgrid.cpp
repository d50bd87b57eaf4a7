#include "OstTest.h"

#include "DemoSession.h"
#include "DocFixture.h"
#include "ImpFixture.h"
#include "entry/EDC.h"
#include "import/gui/DocData.h"
#include "import/gui/DocForm.h"
#include "import/gui/DocImage.h"
#include "import/gui/DocModel.h"
#include "import/gui/DocReader.h"
#include "import/gui/DocTable.h"
#include "model/Record.h"
#include "tasks/EdcTask.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include "widgets/LookForm.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// A grid over a table of given lines, with every page file a small picture.
struct Grid
{
    QTemporaryDir dir;
    DocData data;
    DocTable table;
    DocImage viewer;

    void show(Study *study, EdcTask *task, const QStringList &keys, int mode = 1)
    {
        QImage page(200, 260, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (int i = 0; i < keys.size(); ++i) {
            const QString file = dir.filePath(QStringLiteral("p%1.png").arg(i));
            page.save(file, "PNG");
            data.rows << keys.at(i) + QStringLiteral("||") + file;
        }
        table.setStudy(study);
        table.setEdcTask(task);
        table.setImageViewer(&viewer);
        table.setDataSource(&data);
        table.setImportMode(mode);
    }
    QString status(int row) const { return data.getStatus(row); }
};

// The demo's barcoded pages of patient 1001 written into a folder of their
// own, and the monitor's session on the study with a task to file them in.
struct CrfImport
{
    QTemporaryDir dir;
    const docfixture::DemoCrfs crfs { dir };
    DemoSession session;
    std::unique_ptr<EdcTask> task;

    bool open(quint16 port)
    {
        if (!session.openStudy(port, QStringLiteral("monitor"), QStringLiteral("Monitor254!")))
            return false;
        task = std::make_unique<EdcTask>(session.study.get());
        return true;
    }

    // The Import Patient CRFs dialog of patient 1001 with both pages of the
    // PDF read and selected; false when a step did not come.
    bool readIntoDialog(DocForm &form)
    {
        form.setStudy(session.study.get());
        form.setEdcTask(task.get());
        form.setDefaultKeys(1001, -1, -1, false);
        // The dialog looks for its renderer beside the program; its table
        // then reads the file with the build's one.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        FileDialogSeam::setNextAnswer({ crfs.pdf });
        form.readPDF();
        if (!form.table())
            return false;
        form.table()->reader->gsPath = crfs.vxgs;
        if (form.table()->readPDF(crfs.pdf) != 2)
            return false;
        form.grid()->setDataSource(form.table());
        form.slotSelectAll();
        return form.table()->numChecked() == 2;
    }
};

} // namespace

// Keys, moves and the editing memory of the grid, over a study in memory.
class DocTableTest : public QObject
{
    Q_OBJECT
private:
    impfixture::VitalsStudy s;

private slots:
    void init() { ModalSeam::clear(); }

    void movesAsTable()
    {
        Grid g;
        g.show(&s.study, nullptr, { "1001|2|1", "1002|2|1", "1003|2" });
        QCOMPARE(g.table.currentRow(), 0);
        struct Move
        {
            int row, column;
            bool next, flag, moved;
            int toRow, toColumn;
        };
        const Move moves[] = {
            { 0, 2, true, false, true, 1, 0 }, // right at the last column: next row
            { 2, 2, true, false, false, 2, 2 }, // right in the last cell
            { 2, 1, true, true, false, 2, 1 }, // down in the last row
            { 1, 0, false, false, true, 0, 2 }, // left at column 0: previous row
            { 0, 0, false, false, false, 0, 0 }, // left in the first cell
            { 1, 1, false, true, true, 0, 1 }, // up
        };
        for (const Move &m : moves) {
            g.table.setCurrentCell(m.row, m.column);
            const bool moved = m.next ? g.table.selectNextCell(m.flag) : g.table.selectPrevCell(m.flag);
            QCOMPARE(moved, m.moved);
            QCOMPARE(g.table.currentRow(), m.toRow);
            QCOMPARE(g.table.currentColumn(), m.toColumn);
        }
        // The visit follows from a plate that the map holds at one visit:
        // plate 3 is only at visit 2.
        g.table.setCurrentCell(2, 1);
        g.table.slotPlateValueSelected(QStringLiteral("003 - Labs"));
        QCOMPARE(g.data.getPlate(2), QStringLiteral("003"));
        QCOMPARE(g.data.getVisit(2), QStringLiteral("2"));
    }

    void keysAndEditor()
    {
        Grid g;
        g.show(&s.study, nullptr, { "1001|2|1", "1002||", "1003|2|1" });
        // Return in an empty plate cell opens the plate lookup and stays.
        LookForm::setNextAnswer(0);
        g.table.setCurrentCell(1, 1);
        QTest::keyClick(&g.table, Qt::Key_Return);
        QCOMPARE(g.table.currentRow(), 1);
        // In a filled cell it moves down, with Shift up; not past the ends.
        g.table.setCurrentCell(0, 0);
        QTest::keyClick(&g.table, Qt::Key_Return);
        QCOMPARE(g.table.currentRow(), 1);
        QTest::keyClick(&g.table, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(g.table.currentRow(), 0);
        QTest::keyClick(&g.table, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(g.table.currentRow(), 0);
        // An empty visit cell whose plate is empty moves down instead.
        g.table.setCurrentCell(1, 2);
        QTest::keyClick(&g.table, Qt::Key_Return);
        QCOMPARE(g.table.currentRow(), 2);
        // Tab at the last column goes on to the next row.
        g.table.setCurrentCell(0, 2);
        QTest::keyClick(&g.table, Qt::Key_Tab);
        QCOMPARE(g.table.currentRow(), 1);
        QCOMPARE(g.table.currentColumn(), 0);
        QTest::keyClick(&g.table, Qt::Key_Backtab);
        QCOMPARE(g.table.currentColumn(), 2);

        // The editor takes digits only and stores the key cleaned.
        QAbstractItemDelegate *delegate = g.table.itemDelegateForColumn(0);
        const QModelIndex patient = g.table.getModel()->index(0, 0);
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(delegate->createEditor(&g.table, option, patient));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        QVERIFY(line);
        QTest::keyClicks(line, QStringLiteral("0a042"));
        QCOMPARE(line->text(), QStringLiteral("0042"));
        delegate->setModelData(line, g.table.getModel(), patient);
        QCOMPARE(g.data.getPatient(0), QStringLiteral("42"));
        line->setText(QStringLiteral(" 0"));
        delegate->setModelData(line, g.table.getModel(), patient);
        QCOMPARE(g.data.getPatient(0), QStringLiteral("0"));
        std::unique_ptr<QWidget> plateEditor(delegate->createEditor(&g.table, option, g.table.getModel()->index(0, 1)));
        auto *plateLine = qobject_cast<QLineEdit *>(plateEditor.get());
        QTest::keyClicks(plateLine, QStringLiteral("502"));
        QVERIFY(!plateLine->hasAcceptableInput());
    }

    void undoRedoAndPaste()
    {
        Grid g;
        QStringList keys;
        for (int i = 0; i < 10; ++i)
            keys << QStringLiteral("%1|2|1").arg(1100 + i);
        g.show(&s.study, nullptr, keys);
        DocCellList *cells = g.table.getCellList();

        // Copy, move down, Paste; Undo and Redo alternate.
        g.table.setCurrentCell(0, 0);
        g.table.slotEditCopy();
        g.table.setCurrentCell(1, 0);
        QVERIFY(cells->pasteAction->isEnabled());
        g.table.slotEditPaste();
        QCOMPARE(g.data.getPatient(1), QStringLiteral("1100"));
        g.table.slotEditUndo();
        QCOMPARE(g.data.getPatient(1), QStringLiteral("1101"));
        QVERIFY(!cells->undoAction->isEnabled());
        QVERIFY(cells->redoAction->isEnabled());
        g.table.slotEditRedo();
        QCOMPARE(g.data.getPatient(1), QStringLiteral("1100"));
        g.table.slotEditUndo();
        QCOMPARE(g.data.getPatient(1), QStringLiteral("1101"));
        const int beeps = g.table.beepCount;
        g.table.slotEditUndo();
        QCOMPARE(g.table.beepCount, beeps + 1);

        // A move to another column disables Paste for good.
        g.table.slotEditCopy();
        g.table.setCurrentCell(1, 1);
        QVERIFY(!cells->pasteAction->isEnabled());
        g.table.setCurrentCell(1, 0);
        QVERIFY(!cells->pasteAction->isEnabled());

        // A range of rows 2 to 5, copied and pasted at row 8 of 10.
        g.table.setCurrentCell(2, 0);
        for (int r = 2; r <= 5; ++r)
            cells->addSelectCell(r, 0, g.data.getPatient(r));
        g.table.slotEditCopy();
        g.data.setPatient(2, QStringLiteral("1999"));
        g.table.setCurrentCell(8, 0);
        // The move kept the column: the range stays.
        QCOMPARE(cells->size(), 4);
        g.table.slotEditPaste();
        QCOMPARE(g.data.getPatient(8), QStringLiteral("1102"));
        QCOMPARE(g.data.getPatient(9), QStringLiteral("1103"));
        QCOMPARE(g.data.getPatient(7), QStringLiteral("1107"));
        g.table.slotEditUndo();
        QCOMPARE(g.data.getPatient(8), QStringLiteral("1108"));
        QCOMPARE(g.data.getPatient(9), QStringLiteral("1109"));

        // Cut over the range, then Undo fills it again.
        g.table.setCurrentCell(3, 0);
        g.table.slotEditCut();
        QCOMPARE(g.data.getPatient(3), QString());
        QCOMPARE(g.data.getPatient(5), QString());
        g.table.slotEditUndo();
        QCOMPARE(g.data.getPatient(3), QStringLiteral("1103"));
        QCOMPARE(g.data.getPatient(5), QStringLiteral("1105"));

        // Select All with no current cell does nothing; in the visit column
        // of a row without plate it beeps.
        g.table.clearSelection();
        cells->clear();
        g.table.slotEditSelect();
        QVERIFY(cells->isEmpty());
        g.data.setPlate(4, QString());
        g.table.setCurrentCell(4, 2);
        const int before = g.table.beepCount;
        g.table.slotEditSelect();
        QCOMPARE(g.table.beepCount, before + 1);
        QVERIFY(cells->isEmpty());

        // Import mode 0: nothing runs and nothing beeps.
        g.data.setDefaultKeys(254, 1100, 1, 2);
        g.table.setImportMode(0);
        g.table.setCurrentCell(0, 0);
        g.table.slotEditCut();
        g.table.slotEditUndo();
        QCOMPARE(g.table.beepCount, before + 1);
        QCOMPARE(g.data.getKey(0, false).section(QLatin1Char('|'), 0, 0), QStringLiteral("1100"));
    }

    void duplicatesInModeTwo()
    {
        Grid g;
        g.show(&s.study, nullptr, { "1001|2|1", "1001|2|1", "1002|2|1" }, 2);
        g.data.setStatus(0, QStringLiteral("2"));
        g.table.checkDupKeys(0, true);
        QCOMPARE(g.status(1), QStringLiteral("6"));
        QCOMPARE(g.status(2), QStringLiteral("1"));
        g.data.setStatus(0, QStringLiteral("1"));
        g.table.checkDupKeys();
        QCOMPARE(g.status(1), QStringLiteral("1"));
        g.table.setImportMode(1);
        g.data.setStatus(0, QStringLiteral("2"));
        g.table.checkDupKeys(0, true);
        QCOMPARE(g.status(1), QStringLiteral("1"));
    }
};

// The grid and the import against the stand-in server, as the monitor.
class DocImportTest : public QObject
{
    Q_OBJECT
private:
    ost::VxServerProcess server;

    static QString stored(const ost::VxServerProcess &srv, const char *keys)
    {
        return QString::fromUtf8(srv.storedPage(keys));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(trustTestServer());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
    }
    void init() { ModalSeam::clear(); }

    void locksPerPatient()
    {
        DemoSession a, b;
        QVERIFY(a.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(b.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        EdcTask taskA(a.study.get()), taskB(b.study.get());
        Grid ga, gb;
        ga.show(a.study.get(), &taskA, { "1002|3|1", "1002|2|1", "1003|2|1" });
        gb.show(b.study.get(), &taskB, { "1002|2|2", "1003|2|2" });
        QCOMPARE(ga.status(0), QStringLiteral("1"));

        server.clearLog();
        QSignalSpy selected(&ga.table, &DocTable::SelectedChanged);
        QVERIFY(ga.table.selectRow(0));
        QVERIFY(ga.table.selectRow(1));
        QCOMPARE(ga.table.locks().value(1002), 2);
        QCOMPARE(QString::fromUtf8(server.requestLog()).count(QLatin1String("cmd=lock&id=1002")), 1);
        QCOMPARE(selected.last().at(0).toInt(), 2);

        // The other session meets the lock: 409, status 3, no entry.
        QVERIFY(!gb.table.selectRow(0));
        QCOMPARE(gb.status(0), QStringLiteral("3"));
        QVERIFY(!gb.table.locks().contains(1002));
        QVERIFY(gb.table.selectRow(1));

        // One page goes: the lock stays for the other; the second releases it.
        server.clearLog();
        QVERIFY(ga.table.deselectRow(0));
        QVERIFY(!QString::fromUtf8(server.requestLog()).contains(QLatin1String("unlock")));
        QVERIFY(ga.table.deselectRow(1));
        QTRY_VERIFY(QString::fromUtf8(server.requestLog()).contains(QLatin1String("unlock")));
        QVERIFY(!ga.table.locks().contains(1002));

        // Now the double click on the locked page takes it.
        gb.table.slotRowDoubleClicked(0);
        QCOMPARE(gb.status(0), QStringLiteral("2"));

        // Clearing the grid releases everything it holds.
        server.clearLog();
        gb.table.clear();
        QVERIFY(gb.table.locks().isEmpty());
        // Its handles' unlocks go with no wait for their answers.
        QTRY_VERIFY(QString::fromUtf8(server.requestLog()).contains(QLatin1String("cmd=unlock&id=1002")));
        QVERIFY(ga.table.selectRow(0));
        ga.table.clear();
    }

    void secondaryOnFaxRecord()
    {
        DemoSession a;
        QVERIFY(a.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        EdcTask task(a.study.get());
        Grid g;
        g.show(a.study.get(), &task, { "3001|1|0" });
        QVERIFY(g.table.selectRow(0));
        server.clearLog();
        QSignalSpy imported(&g.table, &DocTable::DocImported);
        bool taskCreated = true;
        QCOMPARE(g.table.startImport(taskCreated), 1);
        QVERIFY(!taskCreated);
        const QString requests = QString::fromUtf8(server.requestLog());
        QVERIFY2(requests.contains(QLatin1String("attachsecondary")), qPrintable(requests));
        QVERIFY(!requests.contains(QLatin1String("putimage")));
        QVERIFY(!requests.contains(QLatin1String("putrecord")));
        QCOMPARE(imported.size(), 1);
        QCOMPARE(imported.at(0).at(0).toStringList(), QStringList { QStringLiteral("3001|0|1") });
        const QString log = g.table.getDocImpLog();
        QVERIFY2(log.contains(QLatin1String("|imported as secondary image")), qPrintable(log));
        QVERIFY(log.contains(QLatin1String("Ostrella Import for Study")));
        QVERIFY(log.contains(QLatin1String("       1  pages imported")));
        g.table.clear();
    }

    void worksheetsOverNewExistingAndLost()
    {
        DemoSession a;
        QVERIFY(a.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        EdcTask task(a.study.get());
        Grid g;
        // New (1002, plate 3, visit 1), existing (1001, plate 1, visit 0),
        // lost (1001, plate 2, visit 2), and one page left unselected.
        g.show(a.study.get(), &task, { "1002|3|1", "1001|1|0", "1001|2|2", "1003|2|1" }, 2);
        for (int row = 0; row < 3; ++row)
            QVERIFY2(g.table.selectRow(row), qPrintable(QString::number(row)));
        QVERIFY(g.table.rowRecord(2));
        QCOMPARE(g.table.rowRecord(2)->getStatus(), 0);

        QByteArray body;
        QString message;
        QVERIFY(g.table.newRecord(2, QStringLiteral("2612/9999001"), body, message));
        const QList<QByteArray> lines = body.split('\n');
        QVERIFY2(lines.at(0).startsWith("r|") && lines.at(0).contains("Lost record replaced by Import Patient CRFs"),
            body.constData());
        QVERIFY(lines.at(1).startsWith("d|7|"));
        // The monitor may not create data at level 0: incomplete at the
        // sign-off level, keys padded to their field widths.
        const QList<QByteArray> created = lines.at(2).split('|');
        QCOMPARE(lines.at(2).left(25), QByteArray("d|2|1|2612/9999001|254|2|"));
        QCOMPARE(created.at(6) + "|" + created.at(7), QByteArray("002|01001"));
        QVERIFY(lines.at(2).endsWith("|2|*|*|\r"));

        g.table.setDocImpOpt(3);
        g.table.setModeLevel(3, 1, true);
        server.clearLog();
        bool taskCreated = false;
        QSignalSpy imported(&g.table, &DocTable::DocImported);
        const int count = g.table.startImport(taskCreated);
        QVERIFY2(count == 3, qPrintable(g.table.getDocImpLog() + QString::fromUtf8(server.requestLog())));
        QVERIFY(taskCreated);
        QCOMPARE(imported.size(), 0);
        QCOMPARE(task.taskCount(), 3);
        const QString requests = QString::fromUtf8(server.requestLog());
        QCOMPARE(requests.count(QLatin1String("putimage")), 3);
        QCOMPARE(requests.count(QLatin1String("sequence")), 1);
        QCOMPARE(requests.count(QLatin1String("notifyreceipt")), 1);

        const QString fresh = stored(server, "id=1002&plate=3&visit=1");
        QVERIFY2(fresh.startsWith(QLatin1String("d|2|1|")), qPrintable(fresh));
        QCOMPARE(fresh.section(QLatin1Char('|'), 3, 3).at(4), QLatin1Char('/'));
        const QString existing = stored(server, "id=1001&plate=1&visit=0");
        QVERIFY2(existing.contains(QLatin1String("|ABC|")), qPrintable(existing));
        QVERIFY(existing.section(QLatin1Char('|'), 3, 3) != QLatin1String("0000/0000000"));
        // The lost page is replaced: its marker is gone, the reason stays.
        const QString replaced = stored(server, "id=1001&plate=2&visit=2");
        QVERIFY2(replaced.startsWith(QLatin1String("d|2|1|")), qPrintable(replaced));
        QVERIFY(!replaced.contains(QLatin1String("Patient missed the visit")));
        QVERIFY(replaced.contains(QLatin1String("Lost record replaced by Import Patient CRFs")));

        const QString log = g.table.getDocImpLog();
        QVERIFY(log.contains(QLatin1String("Task Set: 3 records")));
        QCOMPARE(log.count(QLatin1String("|imported as primary image")), 3);
        QVERIFY(log.contains(QLatin1String("Id                 |Visit|Plate|Image       |Import Message")));

        QFile receipts(server.dataDir() + QStringLiteral("/sent/receipts.log"));
        QVERIFY(receipts.open(QIODevice::ReadOnly));
        const QByteArray receipt = receipts.readAll();
        QVERIFY2(receipt.contains("|\"Ostrella Import PDF:monitor\"|*|3|28"), receipt.constData());
        g.table.clear();
    }

    void refusalsAreLogged()
    {
        DemoSession a;
        QVERIFY(a.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        EdcTask task(a.study.get());
        Grid g;
        g.show(a.study.get(), &task, { "1004|3|1", "1005|3|1" }, 2);
        QVERIFY(g.table.selectRow(0));
        QVERIFY(g.table.selectRow(1));
        // The first page's file has gone; the second one's save is refused.
        QFile::remove(g.data.getImage(0));
        g.table.setDocImpOpt(3);
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Disk full")));
        g.data.rows << g.data.rows.at(1);
        g.data.setPatient(2, QStringLiteral("1006"));
        g.data.setStatus(2, QStringLiteral("2"));
        g.data.rows << g.data.rows.at(1);
        g.data.setPlate(3, QStringLiteral("77"));
        g.data.setStatus(3, QStringLiteral("2"));
        bool taskCreated = false;
        server.clearLog();
        QCOMPARE(g.table.startImport(taskCreated), 0);
        server.clearFaults();
        const QString log = g.table.getDocImpLog();
        QVERIFY2(log.contains(QLatin1String("|            |rejected: unable to load image")), qPrintable(log));
        QVERIFY(log.contains(QLatin1String("1005               |1    |3    |")));
        QVERIFY(log.contains(QLatin1String("1006               |1    |3    |")));
        // No image is stored for a plate the study does not have.
        QVERIFY(log.contains(
            QLatin1String("1005               |1    |77   |            |rejected: plate 77 is not defined")));
        QCOMPARE(QString::fromUtf8(server.requestLog()).count(QLatin1String("putimage")), 2);
        QVERIFY(log.contains(QLatin1String("Task Set: no pages imported - new task not created")));
        QVERIFY(!taskCreated);
        g.table.clear();
    }

    // The demo's barcoded PDF as a coordinator files it: both pages of
    // patient 1001 read as valid keys and become new Week 4 records.
    void demoCrfPagesImported()
    {
        CrfImport demo;
        if (!demo.crfs.ready())
            QSKIP("no page renderer or no demo document writer");
        QVERIFY(demo.open(server.port()));
        const docfixture::DemoCrfs &crfs = demo.crfs;
        DocData data;
        data.reader->gsPath = crfs.vxgs;
        data.setDefaultKeys(254, 1001, -1, -1);
        QCOMPARE(data.readPDF(crfs.pdf), 2);
        DocTable table;
        DocImage viewer;
        table.setStudy(demo.session.study.get());
        table.setEdcTask(demo.task.get());
        table.setImageViewer(&viewer);
        table.setDataSource(&data);
        table.setImportMode(2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(data.getStatus(row), QStringLiteral("1"));
            QVERIFY(table.selectRow(row));
        }
        bool taskCreated = false;
        QCOMPARE(table.startImport(taskCreated), 2);
        QCOMPARE(table.getDocImpLog().count(QLatin1String("|imported as primary image")), 2);
        for (const char *keys : { "id=1001&plate=2&visit=4", "id=1001&plate=3&visit=4" }) {
            const QString page = stored(server, keys);
            QVERIFY2(page.startsWith(QLatin1String("d|")), qPrintable(QLatin1String(keys) + page));
        }
        table.clear();
    }

    // An import that imports nothing leaves the dialog open with its pages
    // selected and shows its log at once: each page's refusal with the
    // server's reason.
    void importOfNothingKeepsItsPages()
    {
        CrfImport demo;
        if (!demo.crfs.ready())
            QSKIP("no page renderer or no demo document writer");
        QVERIFY(demo.open(server.port()));
        DocForm form(nullptr, Qt::Window);
        QVERIFY(demo.readIntoDialog(form));

        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
        // Whether the pages are new or already filed, no image is stored.
        QVERIFY(server.faultStatus(QStringLiteral("putimage"), 500, QStringLiteral("Disk full")));
        QVERIFY(server.faultStatus(QStringLiteral("attachsecondary"), 500, QStringLiteral("Disk full")));
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        form.slotImport();
        server.clearFaults();
        EDC::setPasswordPrompt(nullptr);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("DisplayForm"));
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(form.table()->numChecked(), 2);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Import Patient CRFs"));
        const QString log = ModalSeam::lastText();
        QVERIFY2(log.contains(QLatin1String("       0  pages imported")), qPrintable(log));
        QCOMPARE(log.count(QLatin1String("|rejected: Disk full")), 2);
        form.reject();
    }

    // Patient 1001's barcoded PDF, both pages to 1001, whose page saves the
    // server refuses after it stored their images: the log comes at once
    // and names each page refused, why, and its image, which the server
    // then holds and no page carries; the same import then stores both.
    void aRefusedPageSaveNamesTheImageItLeft()
    {
        CrfImport demo;
        if (!demo.crfs.ready())
            QSKIP("no page renderer or no demo document writer");
        // A store of its own, where patient 1001's pages are not yet filed.
        ost::VxServerProcess fresh;
        QString error;
        QVERIFY2(fresh.start(&error), qPrintable(error));
        QVERIFY(demo.open(fresh.port()));
        DocForm form(nullptr, Qt::Window);
        QVERIFY(demo.readIntoDialog(form));
        const char *pages[] = { "id=1001&plate=2&visit=4", "id=1001&plate=3&visit=4" };
        for (const char *keys : pages)
            QVERIFY(stored(fresh, keys).isEmpty());

        const QString images = fresh.dataDir() + QStringLiteral("/studies/254/images/");
        const QStringList before = QDir(images).entryList(QDir::Files);
        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
        QVERIFY(fresh.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("The store is busy")));
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        form.slotImport();
        fresh.clearFaults();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("DisplayForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Import Patient CRFs"));
        const QString log = ModalSeam::lastText();
        QVERIFY(form.result() != QDialog::Accepted);
        QVERIFY2(log.contains(QLatin1String("       0  pages imported")), qPrintable(log));
        // The images the server took: the files new in its images folder.
        QStringList names;
        for (const QString &file : QDir(images).entryList(QDir::Files))
            if (!before.contains(file))
                names << file.section(QLatin1Char('.'), 0, 0).replace(QLatin1Char('_'), QLatin1Char('/'));
        QCOMPARE(names.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QString &name = names.at(i);
            const QString line = log.split(QLatin1Char('\n')).filter(name).value(0);
            QVERIFY2(line.startsWith(QLatin1String("1001 ")), qPrintable(log));
            QVERIFY2(line.contains(QLatin1String("|rejected: The store is busy")), qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("image %1 stored on the server, carried by no page").arg(name)),
                qPrintable(line));
            QVERIFY(stored(fresh, pages[i]).isEmpty());
        }

        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        form.slotImport();
        EDC::setPasswordPrompt(nullptr);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        for (const char *keys : pages)
            QVERIFY2(stored(fresh, keys).startsWith("d|"), keys);
    }
};

// The dialog: mode choice and zoom limits.
class DocFormTest : public QObject
{
    Q_OBJECT
private slots:
    void modeChoiceAndZoom()
    {
        DocForm form(nullptr, Qt::Window);
        form.setDefaultKeys(1001, -1, -1, false);
        QCOMPARE(form.taskBox->currentIndex(), 1);
        form.setDefaultKeys(1001, 0, 1, false);
        QCOMPARE(form.taskBox->currentIndex(), 0);

        for (int i = 0; i < 9; ++i) {
            QVERIFY(form.zoomOBtn->isEnabled() || i == 0);
            form.slotZoomOut();
        }
        QVERIFY(!form.zoomOBtn->isEnabled());
        form.slotZoomActual();
        QCOMPARE(form.currentScale(), 1.0);
        QVERIFY(!form.zoomABtn->isEnabled());
        for (int i = 0; i < 5; ++i) {
            QVERIFY(form.zoomIBtn->isEnabled());
            form.slotZoomIn();
        }
        QVERIFY(!form.zoomIBtn->isEnabled());
        QCOMPARE(form.msgLbl->text(), QStringLiteral("0/0 pages selected"));

        // No file chosen, or a file that gives no page: false, and the
        // page buttons stay off.
        FileDialogSeam::setNextAnswer({});
        QVERIFY(!form.readPDF());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        FileDialogSeam::setNextAnswer({ QStringLiteral("/no/such/file.pdf") });
        QVERIFY(!form.readPDF());
        QVERIFY(!form.rotateCW->isEnabled());
        QVERIFY(!form.zoomIBtn->isEnabled());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Import Patient CRFs"));
    }
};

OST_TEST(DocTableTest)
OST_TEST(DocImportTest)
OST_TEST(DocFormTest)
#include "tst_docgrid.moc"
