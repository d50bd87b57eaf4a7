#include "OstTest.h"

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The control file: its reader with every message and its line, the writer
// and a round trip, the selection of named batches and saving.
class BatchListTest : public QObject
{
    Q_OBJECT

    static QByteArray wrap(const QByteArray &batches)
    {
        return "<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n" + batches + "\n</BATCHLIST>\n";
    }

    static QList<int> levels() { return { 0, 1, 2, 3 }; }

private slots:
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");

        const QByteArray title = "<TITLE>t</TITLE>";
        QTest::newRow("no batch") << QByteArray("<BATCHLIST><CONTROL><MOVETO number=\"3\"/></CONTROL></BATCHLIST>")
                                  << "Invalid control file";
        QTest::newRow("foreign root") << QByteArray("<OTHER><BATCH name=\"a\"/></OTHER>") << "Invalid control file";
        QTest::newRow("not xml") << QByteArray("<BATCHLIST><BATCH name=\"a\"></BATCHLIST>")
                                 << "Line 1: Opening and ending tag mismatch.";
        QTest::newRow("empty name") << wrap("<BATCH name=\"\"/>") << "Line 3: BATCH name: invalid value ''";
        QTest::newRow("name with #") << wrap("<BATCH name=\"a#b\"/>") << "Line 3: BATCH name: invalid name 'a#b'";
        QTest::newRow("duplicate") << wrap("<BATCH name=\"a\"/>\n<BATCH name=\"a\"/>")
                                   << "Line 4: BATCH name: duplicate name 'a'";
        QTest::newRow("moveto 0") << wrap("<CONTROL><MOVETO number=\"0\"/></CONTROL><BATCH name=\"a\"/>")
                                  << "Line 3: MOVETO number: invalid value '0'";
        QTest::newRow("moveto word") << wrap("<CONTROL><MOVETO number=\"x\"/></CONTROL>")
                                     << "Line 3: MOVETO number: invalid value 'x'";
        QTest::newRow("which two blanks") << wrap("<BATCH name=\"a\"><ACTION><APPLY which=\"data  qc\"/>")
                                          << "Line 3: APPLY which: invalid value 'data  qc'";
        QTest::newRow("which leading blank")
            << wrap("<BATCH name=\"a\"><ACTION><LOG which=\" data\"/>") << "Line 3: LOG which: invalid value ' data'";
        QTest::newRow("when ALL") << wrap("<BATCH name=\"a\"><ACTION><ODRF when=\"ALL\"/>")
                                  << "Line 3: ODRF when: invalid value 'ALL'";
        QTest::newRow("level not allowed") << wrap("<BATCH name=\"a\"><ACTION><APPLY level=\"5\"/>")
                                           << "Line 3: APPLY level: invalid level or no permission '5'";
        QTest::newRow("log file ..") << wrap("<BATCH name=\"a\"><ACTION><LOG file=\"../up.xml\"/>")
                                     << "Line 3: LOG file: invalid name or no permission '../up.xml'";
        QTest::newRow("odrf not .drf") << wrap("<BATCH name=\"a\"><ACTION><ODRF file=\"out.txt\"/>")
                                       << "Line 3: ODRF file: invalid name or no permission 'out.txt'";
        QTest::newRow("share maybe") << wrap("<BATCH name=\"a\"><ACTION><LOG share=\"maybe\"/>")
                                     << "Line 3: LOG share: invalid value 'maybe'";
        QTest::newRow("mode append") << wrap("<BATCH name=\"a\"><ACTION><ODRF mode=\"append\"/>")
                                     << "Line 3: ODRF mode: invalid value 'append'";
        QTest::newRow("history 1") << wrap("<BATCH name=\"a\"><ACTION><LOG history=\"1\"/>")
                                   << "Line 3: LOG history: invalid value '1'";
        QTest::newRow("sort") << wrap("<BATCH name=\"a\">\n<CRITERIA sort=\" id; id ;\"/>")
                              << "Line 4: CRITERIA sort: invalid value 'id;id'";
        QTest::newRow("idrf ..") << wrap("<BATCH name=\"a\"><CRITERIA><IDRF file=\"../k.drf\"/>")
                                 << "Line 3: IDRF file: invalid file name '../k.drf'";
        QTest::newRow("plate 0") << wrap("<BATCH name=\"a\"><CRITERIA><PLATE include=\"0\"/>")
                                 << "Line 3: PLATE: invalid value '0'";
        QTest::newRow("status") << wrap("<BATCH name=\"a\"><CRITERIA><STATUS include=\"  done   now \"/>")
                                << "Line 3: STATUS: invalid value 'done now'";
        QTest::newRow("edit punctuation")
            << wrap("<BATCH name=\"a\"><CRITERIA>\n<EDIT> ;; </EDIT>") << "Line 4: EDIT: invalid value ';;'";
        QTest::newRow("idrf with id") << wrap(
            "<BATCH name=\"a\"><CRITERIA><IDRF file=\"k.drf\"/><ID include=\"1\"/>\n</CRITERIA></BATCH>")
                                      << "Line 4: conflict CRITERIA";
    }

    void refusals()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        BatchList list;
        list.setWriteLevels(levels());
        list.batchDir = QStringLiteral("/studies/s1/batch/");
        list.drfDir = QStringLiteral("/studies/s1/drf/");
        QVERIFY(!list.read(QStringLiteral("night.ctl"), text, {}, QString(), false));
        QCOMPARE(list.errorText, error);
    }

    void batchesBeforeAFailureStay()
    {
        BatchList list;
        QVERIFY(!list.read(QStringLiteral("n.ctl"), wrap("<BATCH name=\"a\"/><BATCH name=\"b#\"/>"), {}, {}, false));
        QCOMPARE(list.batches.size(), 1);
        QCOMPARE(list.batches.at(0)->name, QStringLiteral("a"));
    }

    void firstTwoHundredTokens()
    {
        QByteArray text = "<?xml version=\"1.0\"?>\n";
        for (int i = 0; i < 210; ++i)
            text += "<!-- c -->";
        BatchList list;
        QVERIFY(
            !list.read(QStringLiteral("n.ctl"), text + "<BATCHLIST><BATCH name=\"a\"/></BATCHLIST>", {}, {}, false));
        QCOMPARE(list.errorText, QStringLiteral("Invalid control file"));
        QVERIFY(list.batches.isEmpty());
    }

    void bytesAreUtf8UpToAZero()
    {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><BATCHLIST version=\"2.0\"><BATCH name=\"a\">"
                          "<TITLE>Gr\xc3\xbc\xc3\x9f</TITLE></BATCH></BATCHLIST>";
        text.append('\0');
        text.append("garbage <<<");
        BatchList list;
        QVERIFY2(list.read(QStringLiteral("n.ctl"), text, {}, {}, false), qPrintable(list.errorText));
        QCOMPARE(list.batches.at(0)->title, QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"));
        QVERIFY(!list.xmlText.contains(QLatin1String("garbage")));
    }

    void readingRules()
    {
        const QByteArray text = wrap("<CONTROL><MOVETO number=\"\"/><REASON>a|b</REASON></CONTROL>\n"
                                     "<BATCH name=\"a\">text<TITLE>one</TITLE> two <DESC>\n  x\n   y  </DESC>"
                                     "<ACTION><APPLY which=\"data none msg\" when=\"all\"/></ACTION>"
                                     "<APPLY which=\"qc\"/>"
                                     "<CRITERIA sort=\"\"><STATUS include=\"FINAL, Dirty\"/><EDIT>e1 e2</EDIT>"
                                     "<EDIT>e2,e3(\"a)\")</EDIT></CRITERIA></BATCH>"
                                     "<ACTION><APPLY which=\"data\"/></ACTION><ID include=\"x\"/>");
        BatchList list;
        QVERIFY2(list.read(QStringLiteral("n.ctl"), text, {}, {}, false), qPrintable(list.errorText));
        QVERIFY(list.control);
        QCOMPARE(list.control->moveTo, 20);
        QCOMPARE(list.control->reason, QStringLiteral("Set by edit check %1"));
        QCOMPARE(list.messages,
            QStringLiteral("Line 3: REASON: invalid value 'a|b'\r\n"
                           "         using standard REASON: 'Set by edit check %1'"));
        const Batch *b = list.batches.at(0);
        QCOMPARE(b->title, QStringLiteral("two"));
        QCOMPARE(b->description, QStringLiteral("x y"));
        // The APPLY after ACTION's end makes a new action set.
        QVERIFY(b->action->apply);
        QCOMPARE(b->action->apply->which, 4);
        QCOMPARE(b->action->apply->when, 0);
        QCOMPARE(b->criteria->sort, QStringList { QString() });
        // An empty sort names no order: written back without the attribute.
        QVERIFY(list.toXmlString().contains(QLatin1String("\n  <CRITERIA>\n")));
        QVERIFY(!list.toXmlString().contains(QLatin1String("sort=")));
        QCOMPARE(b->criteria->statuses, QStringLiteral("final,incomplete"));
        QCOMPARE(b->criteria->edits, (QStringList { "e1", "e2", "e3(\"a)\")" }));
        QCOMPARE(b->id, 1);
        // A second read goes on with the ids.
        QVERIFY(list.read(QStringLiteral("n.ctl"), wrap("<BATCH name=\"x\"/><BATCH name=\"y\"/>"), {}, {}, false));
        QCOMPARE(list.batches.at(0)->id, 2);
        QCOMPARE(list.batches.at(1)->id, 3);
    }

    void applyWords()
    {
        BatchList list;
        list.setWriteLevels({ 2 });
        QVERIFY(list.read(QStringLiteral("n.ctl"),
            wrap("<BATCH name=\"a\"><ACTION><APPLY which=\"msg data\" level=\"2\"/></ACTION></BATCH>"), {}, {}, false));
        QCOMPARE(list.batches.at(0)->action->apply->level, 2);
        QVERIFY(list.toXmlString().contains(QLatin1String("<APPLY which=\"data msg\" when=\"changes\" level=\"2\"/>")));
        list.setWriteLevels({});
        QVERIFY(!list.read(QStringLiteral("n.ctl"),
            wrap("<BATCH name=\"a\"><ACTION><APPLY level=\"0\"/></ACTION></BATCH>"), {}, {}, false));
    }

    void roundTrip()
    {
        BatchList list;
        list.setWriteLevels(levels());
        list.batchDir = QStringLiteral("/studies/s1/batch/");
        list.drfDir = QStringLiteral("/studies/s1/drf/");
        list.updateControlName(QStringLiteral("night.ctl"));
        QCOMPARE(list.ctlDir, QStringLiteral("VX:"));
        auto *control = new BatchControl;
        control->moveTo = 7;
        control->reason = QStringLiteral("R & <D>");
        list.setControl(control);
        auto *b = new Batch(1);
        b->name = QStringLiteral("a_b");
        b->title = QStringLiteral("Tom & \"Jerry\" <x>");
        b->description = QStringLiteral("first line\nsecond   line");
        b->setAction(new BatchAction);
        b->action->apply = new BatchActionApply;
        b->action->apply->which = 5;
        b->action->apply->level = 3;
        b->action->log = new BatchActionLog;
        b->action->log->which = 2;
        b->action->log->file = QStringLiteral("sub/night.xml");
        b->action->log->history = true;
        b->action->odrf = new BatchActionOdrf;
        b->action->odrf->file = QStringLiteral("out.drf");
        b->action->odrf->createMode = true;
        b->action->odrf->share = true;
        b->setCriteria(new BatchCriteria);
        b->criteria->sort = QStringList { "-visit", "id" };
        b->criteria->patients = QStringLiteral("1-5");
        b->criteria->plates = QStringLiteral("1,3");
        b->criteria->statuses = QStringLiteral("final,pending");
        b->criteria->edits = QStringList { "e1", "e2(1)" };
        QVERIFY(list.addBatch(b));
        auto *same = new Batch(2);
        same->name = QStringLiteral("a_b");
        QVERIFY(!list.addBatch(same));
        delete same;
        auto *bare = new Batch(3);
        bare->name = QStringLiteral("bare");
        QVERIFY(list.addBatch(bare));

        const QString text = list.toXmlString();
        QVERIFY(text.startsWith(QLatin1String("<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n <CONTROL>\n"
                                              "  <MOVETO number=\"7\"/>\n  <REASON>R &amp; &lt;D&gt;</REASON>\n")));
        QVERIFY(
            text.contains(QLatin1String("\n <BATCH name=\"bare\">\n  <TITLE></TITLE>\n  <DESC></DESC>\n </BATCH>\n")));

        BatchList back;
        back.setWriteLevels(levels());
        back.batchDir = list.batchDir;
        back.drfDir = list.drfDir;
        QVERIFY2(back.read(QStringLiteral("night.ctl"), text.toUtf8(), {}, {}, false), qPrintable(back.errorText));
        QCOMPARE(back.control->moveTo, 7);
        QCOMPARE(back.control->reason, control->reason);
        const Batch *r = back.getBatch(QStringLiteral("a_b"));
        QVERIFY(r);
        QCOMPARE(r->title, b->title);
        QCOMPARE(r->description, QStringLiteral("first line second line"));
        QCOMPARE(r->action->apply->which, 5);
        QCOMPARE(r->action->apply->level, 3);
        QCOMPARE(r->action->log->which, 2);
        QCOMPARE(r->action->log->file, QStringLiteral("sub/night.xml"));
        QVERIFY(r->action->log->history);
        QCOMPARE(r->action->odrf->file, QStringLiteral("out.drf"));
        QVERIFY(r->action->odrf->createMode && r->action->odrf->share);
        QCOMPARE(r->criteria->sort, b->criteria->sort);
        QCOMPARE(r->criteria->patients, QStringLiteral("1-5"));
        QCOMPARE(r->criteria->statuses, QStringLiteral("final,pending"));
        QCOMPARE(r->criteria->edits, b->criteria->edits);
        QVERIFY(!back.getBatch(QStringLiteral("bare"))->action);
        // Written again, the text is the same but for the description's line break.
        QString expected = text;
        expected.replace(QLatin1String("first line\nsecond   line"), QLatin1String("first line second line"));
        QCOMPARE(back.toXmlString(), expected);
    }

    void namedBatches_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<bool>>("selected");
        QTest::newRow("none named") << QStringList() << QStringList { "a", "b", "c" }
                                    << QList<bool> { true, true, true };
        QTest::newRow("b, a") << QStringList { "b", "a" } << QStringList { "b", "a", "c" }
                              << QList<bool> { true, true, false };
        QTest::newRow("c") << QStringList { "c" } << QStringList { "c", "a", "b" }
                           << QList<bool> { true, false, false };
    }

    void namedBatches()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, order);
        QFETCH(QList<bool>, selected);
        BatchList list;
        QVERIFY(list.read(QStringLiteral("n.ctl"), wrap("<BATCH name=\"a\"/><BATCH name=\"b\"/><BATCH name=\"c\"/>"),
            names, {}, false));
        QStringList got;
        QList<bool> flags;
        for (const Batch *b : list.batches) {
            got << b->name;
            flags << b->selected;
        }
        QCOMPARE(got, order);
        QCOMPARE(flags, selected);
    }

    void unknownName()
    {
        BatchList list;
        QVERIFY(!list.read(QStringLiteral("n.ctl"), wrap("<BATCH name=\"a\"/>"), { "a", "zz" }, {}, false));
        QCOMPARE(list.errorText, QStringLiteral("Batch name 'zz' does not exist."));
        QCOMPARE(list.batches.size(), 1);
    }

    void controlNames()
    {
        BatchList list;
        list.updateControlName(QStringLiteral("night.ctl"));
        QCOMPARE(list.ctlDir, QStringLiteral("VX:"));
        QCOMPARE(list.getCtlFileName(), QStringLiteral("VX:night.ctl"));
        list.updateControlName(QStringLiteral("/tmp/x/night.ctl"));
        QCOMPARE(list.ctlDir, QStringLiteral("/tmp/x"));
        QCOMPARE(list.ctlName, QStringLiteral("night.ctl"));
        QCOMPARE(list.getCtlFileName(), QStringLiteral("/tmp/x/night.ctl"));
        list.updateControlName(QString());
        QCOMPARE(list.ctlPath, QStringLiteral("/tmp/x/night.ctl"));
    }

    void moveToSetter()
    {
        BatchControl c;
        QVERIFY(c.setMoveTo(QString()));
        QCOMPARE(c.moveTo, 20);
        QVERIFY(!c.setMoveTo(QStringLiteral("0")));
        QVERIFY(!c.setMoveTo(QStringLiteral("-3")));
        QVERIFY(c.setMoveTo(QStringLiteral("5")));
        QCOMPARE(c.moveTo, 5);
    }

    // Relative LOG, ODRF and IDRF names of a local control file are
    // written back as paths in its folder.
    void localNamesBecomeAbsolute()
    {
        QTemporaryDir dir;
        QFile keys(dir.filePath(QStringLiteral("in.drf")));
        QVERIFY(keys.open(QIODevice::WriteOnly));
        keys.write("1001|1|2\n");
        keys.close();
        const QString ctl = dir.filePath(QStringLiteral("n.ctl"));
        QFile f(ctl);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wrap("<BATCH name=\"a\"><ACTION><LOG file=\"run.xml\"/><ODRF file=\"out.drf\"/></ACTION>"
                     "<CRITERIA><IDRF file=\"in.drf\"/></CRITERIA></BATCH>"));
        f.close();
        BatchList list;
        QVERIFY2(list.read(ctl, {}, {}, false), qPrintable(list.errorText));
        QVERIFY(list.save(ctl));
        QFile back(ctl);
        QVERIFY(back.open(QIODevice::ReadOnly));
        const QByteArray text = back.readAll();
        const auto has = [&text](const QString &part) { return text.contains(part.toUtf8()); };
        QVERIFY(has(QStringLiteral("file=\"%1\"").arg(dir.filePath(QStringLiteral("run.xml")))));
        QVERIFY(has(QStringLiteral("file=\"%1\"").arg(dir.filePath(QStringLiteral("out.drf")))));
        QVERIFY(has(QStringLiteral("<IDRF file=\"%1\"/>").arg(dir.filePath(QStringLiteral("in.drf")))));
        // Reading created nothing.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("run.xml"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.drf"))));
    }

    void saveFailureKeepsTheFile()
    {
        BatchList list;
        QVERIFY(!list.save(QStringLiteral("/nonexistent-folder/x/n.ctl")));
        QCOMPARE(
            list.errorText, QStringLiteral("Unable to open '/nonexistent-folder/x/n.ctl'\nNo such file or directory"));
        BatchList none;
        QVERIFY(!none.read(QStringLiteral("/nonexistent-folder/n.ctl"), {}, {}, false));
        QCOMPARE(none.errorText, QStringLiteral("Unable to open '/nonexistent-folder/n.ctl'"));
    }

    void demoControlFile()
    {
        QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/files/batchctl/nightly.ctl"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        BatchList list;
        list.setWriteLevels({ 0, 1, 2, 3, 4, 5, 6, 7 });
        list.batchDir = QStringLiteral("/studies/254/batch/");
        list.drfDir = QStringLiteral("/studies/254/drf/");
        QVERIFY2(list.read(QStringLiteral("nightly.ctl"), bytes, {}, {}, false), qPrintable(list.errorText));
        QCOMPARE(list.batches.size(), 2);
        const Batch *ae = list.getBatch(QStringLiteral("ae_defaults"));
        QCOMPARE(ae->criteria->edits, (QStringList { "default_ae_start", "check_adverse_event" }));
        QCOMPARE(ae->action->apply->which, 1);
        QCOMPARE(ae->action->log->which, 3);
        QVERIFY(ae->action->odrf);
        const Batch *vitals = list.getBatch(QStringLiteral("vitals"));
        QCOMPARE(vitals->criteria->edits, (QStringList { "check_weight", "check_sysbp" }));
        QCOMPARE(vitals->criteria->sort, (QStringList { "-visit", "id" }));
        QCOMPARE(vitals->action->log->which, 4);
        QCOMPARE(list.toXmlString().toUtf8(), bytes);
    }
};

OST_TEST(BatchListTest)
#include "tst_batchlist.moc"
