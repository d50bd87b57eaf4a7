#include "OstTest.h"

#include "ModFixture.h"
#include "TaskFixture.h"
#include "ViewsFixture.h"
#include "VxServerProcess.h"

#include "lists/ListData.h"
#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "views/core/ViewDataList.h"
#include "views/gui/ViewDefine.h"
#include "views/gui/ViewSelect.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <functional>

// The view definition dialog: its entries, the task and display codes, the
// field list check, the name guards and import mode on the demo study read
// offline; and, against vxserver with two sessions, the study-wide lock of
// the view lists with its view mode, Done, Cancel and the clash box.
class ViewDefineTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // An offline dialog over the demo study's plate and module listings.
    struct Offline
    {
        modtest::OfflineStudy s;
        QWidget parent;
        ViewDefine dlg;
        explicit Offline(bool embedded = false, const char *user = "monitor")
            : s(user)
            , dlg(&parent, embedded)
        {
            s.db.userName = QString::fromLatin1(user);
            dlg.setStudy(&s.study);
            dlg.setListDataMap(s.lists.get());
            dlg.setModDataMap(s.map.get());
        }
        ~Offline() { dlg.setListDataMap(nullptr); }
        QStringList plates() const
        {
            QStringList out;
            for (int i = 0; i < dlg.plateEntries()->count(); ++i)
                out << dlg.plateEntries()->itemText(i);
            return out;
        }
    };

    // The import editor over a collection of its own.
    struct Import : Offline
    {
        ViewDataList list;
        explicit Import(const QStringList &lines)
            : Offline(true)
        {
            for (const QString &l : lines)
                list.addViewData(new ViewData(l));
            dlg.setImportList(&list);
        }
    };

    static QString line(const QString &name, const QString &plate, const QString &fields = QString())
    {
        QStringList f { name, QStringLiteral("d"), plate, fields };
        while (f.size() < ViewData::FieldCount)
            f.append(QString());
        f[8] = QStringLiteral("monitor");
        return f.join(QLatin1Char('|'));
    }

    std::unique_ptr<TaskSession> session()
    {
        auto s = std::make_unique<TaskSession>();
        return s->open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")) ? std::move(s)
                                                                                                : nullptr;
    }

    struct Online
    {
        std::unique_ptr<TaskSession> s;
        QWidget parent;
        ViewDefine dlg { &parent, false };
        explicit Online(std::unique_ptr<TaskSession> session)
            : s(std::move(session))
        {
            dlg.setStudy(s->study.get());
            dlg.setEdcTask(s->task.get());
        }
    };

    static int run(ViewDefine &d, const std::function<void()> &steps) { return ViewsFixture::run(d, steps); }

    int logged(const QString &what) { return ViewsFixture::logged(server, what); }

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void cleanup()
    {
        ModalSeam::clear();
        setBeepHandler(nullptr);
    }

    void entries()
    {
        Offline o;
        QCOMPARE(o.plates(),
            (QStringList { "001 - Enrolment", "002 - Vital signs", "003 - Adverse event",
                "012 - Concomitant medication", "501 - metadata - QC Reports", "510 - metadata - Reasons",
                "511 - metadata - Queries", "999 - metadata - Lost" }));
        QCOMPARE(o.dlg.moduleEntries()->itemText(3), QStringLiteral("4 - AE: Adverse event"));
        QCOMPARE(o.dlg.modBox->count(), 5);
        QCOMPARE(o.dlg.modBox->itemText(4), QStringLiteral("DDE"));
        QCOMPARE(o.dlg.lvlBox->count(), 7);
        // A level without a label is its number alone.
        o.s.study.levelLabels[1] = QStringLiteral("Entry");
        o.s.study.levelLabels[2] = QString();
        o.dlg.setStudy(&o.s.study);
        QCOMPARE(o.dlg.lvlBox->itemText(0), QStringLiteral("1 - Entry"));
        QCOMPARE(o.dlg.lvlBox->itemText(1), QStringLiteral("2"));
        // The name field starts pick-only and window-coloured.
        QVERIFY(o.dlg.viewVal->isReadOnly());
        QCOMPARE(o.dlg.viewVal->palette().color(QPalette::Base), o.dlg.palette().color(QPalette::Window));
        QCOMPARE(o.dlg.viewVal->toolTip(), QStringLiteral("Select a view"));

        // Plates the user may not see are left out; the metadata always stay.
        Offline site(false, "siteuser");
        const QStringList shown = site.plates();
        QVERIFY(shown.size() < o.plates().size());
        QCOMPARE(shown.mid(shown.size() - 3),
            (QStringList { "510 - metadata - Reasons", "511 - metadata - Queries", "999 - metadata - Lost" }));

        // Entries are found by number, and an unknown one says so.
        QVERIFY(o.dlg.setPlate(12));
        QCOMPARE(o.dlg.getPlate(), 12);
        QVERIFY(!o.dlg.setPlate(77));
        QCOMPARE(o.dlg.getPlate(), 1);
        QCOMPARE(o.dlg.errorText(), QStringLiteral("Undefined plate number 77"));
        o.dlg.setCurrentPlate(511);
        QCOMPARE(o.dlg.getPlate(), 511);
        QVERIFY(!o.dlg.setModID(99));
        QCOMPARE(o.dlg.errorText(), QStringLiteral("Undefined module ID 99"));
    }

    void taskCodes()
    {
        Offline o;
        const QString level3 = o.dlg.lvlBox->itemText(2);
        o.dlg.taskCk->setChecked(true);
        o.dlg.modBox->setCurrentIndex(2);
        o.dlg.lvlBox->setCurrentIndex(2);
        o.dlg.ecCk->setChecked(true);
        QCOMPARE(o.dlg.getTask(), 321);
        o.dlg.setTask(0);
        QVERIFY(!o.dlg.taskCk->isChecked());
        QCOMPARE(o.dlg.lvlBox->currentText(), level3);
        o.dlg.setTask(50);
        QVERIFY(o.dlg.taskCk->isChecked());
        QCOMPARE(o.dlg.modBox->currentIndex(), 0);
        QCOMPARE(o.dlg.lvlBox->currentIndex(), 0);
        QVERIFY(!o.dlg.ecCk->isChecked());
        QCOMPARE(o.dlg.getTask(), 100);
        o.dlg.setTask(321);
        QCOMPARE(o.dlg.getTask(), 321);
        QVERIFY(o.dlg.lvlBox->isEnabled());

        // Mode "View" takes the study's view-mode edit-check setting.
        o.s.study.viewModeEc = false;
        o.dlg.modBox->setCurrentIndex(0);
        QVERIFY(!o.dlg.ecCk->isChecked());
        QVERIFY(!o.dlg.lvlBox->isEnabled());
        o.dlg.modBox->setCurrentIndex(1);
        QVERIFY(o.dlg.ecCk->isChecked());
    }

    void preferBits()
    {
        Offline o;
        o.dlg.viewVal->setText(QStringLiteral("P"));
        QVERIFY(!o.dlg.imputeCk->isEnabled());
        o.dlg.unameCk->setChecked(true);
        o.dlg.nnameCk->setChecked(true);
        o.dlg.lblCk->setChecked(true);
        o.dlg.julDateCk->setChecked(true);
        QVERIFY(o.dlg.imputeCk->isEnabled());
        o.dlg.imputeCk->setChecked(true);
        const int all = 0x20000 + 0x40000 + 0x80000 + 0x1000000 + 0x2000000;
        QCOMPARE(o.dlg.getPrefer(), all);
        o.dlg.dftDateCk->setChecked(true);
        QCOMPARE(o.dlg.getPrefer(), 0x20000 + 0x40000 + 0x80000);
        QVERIFY(!o.dlg.imputeCk->isEnabled());
        o.dlg.setPrefer(all);
        QCOMPARE(o.dlg.getPrefer(), all);
        o.dlg.setPrefer(0x2000000);
        QCOMPARE(o.dlg.getPrefer(), 0);
    }

    void fieldLists()
    {
        Offline o;
        o.dlg.setPlate(2);
        const int n = int(o.s.lists->getListData(2)->getAllFieldData().size());
        QVERIFY(n >= 4);
        const QString last = QString::number(n);
        const struct
        {
            QString list;
            bool ok;
        } cases[] = { { QString(), true }, { "1,3~" + last, true }, { "1,3-" + last, true }, { "0", false },
            { QString::number(n + 1), false }, { last + "-3", false }, { "2,x", false }, { "*", false } };
        for (const auto &c : cases) {
            o.dlg.setViewFields(c.list);
            QVERIFY2(o.dlg.verifyViewFields() == c.ok, qPrintable(c.list));
            QCOMPARE(o.dlg.errorText().isEmpty(), c.ok);
            o.dlg.setPlate(2);
        }
    }

    void nameGuardsAndKinds()
    {
        Offline o;
        int beeps = 0;
        setBeepHandler([&beeps] { ++beeps; });
        o.dlg.viewVal->setReadOnly(false);
        o.dlg.viewVal->setText(QStringLiteral("AE"));
        QTest::keyClick(o.dlg.viewVal, Qt::Key_Minus);
        QCOMPARE(o.dlg.viewVal->text(), QStringLiteral("AE"));
        QCOMPARE(beeps, 1);
        o.dlg.viewVal->selectAll();
        o.dlg.viewVal->insert(QStringLiteral("A-2"));
        QCOMPARE(o.dlg.viewVal->text(), QStringLiteral("AE"));
        QCOMPARE(beeps, 2);
        QVERIFY(o.dlg.descFm->isEnabled());

        // Module views name fields by name only and use the module page.
        o.dlg.mpBox->setCurrentIndex(1);
        QVERIFY(!o.dlg.unameCk->isEnabled());
        QVERIFY(o.dlg.gnameCk->isChecked());
        QCOMPARE(o.dlg.critStack->currentIndex(), 3);
        o.dlg.mpBox->setCurrentIndex(0);
        QVERIFY(o.dlg.unameCk->isEnabled());
        const struct
        {
            int plate;
            int page;
        } pages[] = { { 2, 0 }, { 511, 1 }, { 510, 2 }, { 999, 0 } };
        for (const auto &p : pages) {
            o.dlg.setPlate(p.plate);
            QCOMPARE(o.dlg.critStack->currentIndex(), p.page);
        }
    }

    void importMode()
    {
        // An invalid field list is written all the same, and verification
        // fails with the message.
        Import i({ line("V", "2", "1,99"), line("Other", "3") });
        i.dlg.populateView(QStringLiteral("V - d"));
        QVERIFY(i.dlg.isEditMode());
        QSignalSpy verified(&i.dlg, &ViewDefine::Verified);
        i.dlg.descVal->setText(QStringLiteral("changed"));
        i.dlg.slotVerify();
        QCOMPARE(verified.count(), 1);
        QCOMPARE(verified.at(0).at(0).toBool(), false);
        QCOMPARE(verified.at(0).at(1).toString(), QStringLiteral("Invalid field list specified."));
        QCOMPARE(i.list.getViewData(QStringLiteral("V"))->fields.value(1), QStringLiteral("changed"));

        // A rename asks the import dialog to move the record first; the name
        // of another imported view is refused with the clash box.
        QSignalSpy renamed(&i.dlg, &ViewDefine::NameChanged);
        connect(&i.dlg, &ViewDefine::NameChanged, &i.dlg, [&i](const QString &name) {
            ViewData *v = i.list.views.take(QStringLiteral("V"));
            v->fields[0] = name;
            i.list.addViewData(v);
        });
        i.dlg.setViewFields(QStringLiteral("1"));
        i.dlg.viewVal->setText(QStringLiteral("W"));
        i.dlg.slotVerify();
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(verified.last().at(0).toBool(), true);
        QVERIFY(i.list.getViewData(QStringLiteral("W")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        i.dlg.viewVal->setText(QStringLiteral("Other"));
        i.dlg.slotVerify();
        QCOMPARE(verified.last().at(0).toBool(), false);
        QCOMPARE(verified.last().at(1).toString(), QString());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Import Views"));

        // A plate that is not among the entries fails verification and is
        // never moved to the first plate unasked.
        Import u({ line("U", "77"), line("M", "M99") });
        u.dlg.populateView(QStringLiteral("U"));
        QSignalSpy uv(&u.dlg, &ViewDefine::Verified);
        u.dlg.slotVerify();
        QCOMPARE(uv.last().at(0).toBool(), false);
        QCOMPARE(uv.last().at(1).toString(), QStringLiteral("Undefined plate number 77"));
        QCOMPARE(u.list.getViewData(QStringLiteral("U"))->fields.value(2), QStringLiteral("77"));
        u.dlg.populateView(QStringLiteral("M"));
        u.dlg.slotVerify();
        QCOMPARE(uv.last().at(1).toString(), QStringLiteral("Undefined module ID 99"));
        // Once the user picks a plate, it is taken.
        u.dlg.populateView(QStringLiteral("U"));
        u.dlg.plateEntries()->setCurrentIndex(1);
        emit u.dlg.plateEntries()->activated(1);
        u.dlg.slotVerify();
        QCOMPARE(uv.last().at(0).toBool(), true);
        QCOMPARE(u.list.getViewData(QStringLiteral("U"))->fields.value(2), QStringLiteral("2"));
    }

    // A second session is refused the lock and offered view mode with the
    // server's text; the holder's Done sends the views once and unlocks.
    void lockDoneAndViewMode()
    {
        Online a(session());
        Online b(session());
        QVERIFY(a.s && b.s);
        const int puts = logged(QStringLiteral("cmd=putstudyinfo&info=viewlists"));
        const int unlocks = logged(QStringLiteral("cmd=unlockstudyviewlists"));
        int refused = -1;
        QString asked;
        const int result = run(a.dlg, [&] {
            QVERIFY(a.dlg.isEditMode());
            QVERIFY(a.dlg.doneBtn->isEnabled());
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            refused = b.dlg.exec();
            asked = ModalSeam::lastText();
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Views Lock"));

            // A new view, saved by Done.
            a.dlg.slotViewSelected(QStringLiteral("New View"));
            QCOMPARE(a.dlg.getName(), QStringLiteral("New View 1"));
            QCOMPARE(a.dlg.ownerLogin->text(), QStringLiteral("monitor"));
            QVERIFY(a.dlg.okBtn->isEnabled());
            a.dlg.setName(QStringLiteral("New View"));
            QVERIFY(!a.dlg.okBtn->isEnabled());
            a.dlg.setName(QStringLiteral("Weekly"));
            QVERIFY(a.dlg.okBtn->isEnabled());
            a.dlg.setPlate(3);
            a.dlg.slotDone();
        });
        QCOMPARE(refused, 0);
        QVERIFY2(asked.contains(QStringLiteral("view lists already locked")), qPrintable(asked));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(logged(QStringLiteral("cmd=putstudyinfo&info=viewlists")), puts + 1);
        QCOMPARE(logged(QStringLiteral("cmd=unlockstudyviewlists")), unlocks + 1);
        QVERIFY(a.s->task->getViewData()->getViewData(QStringLiteral("Weekly")));

        // With the lock free the other session edits, and its reload sees
        // the new view; view mode never enables Save.
        run(b.dlg, [&] {
            QVERIFY(b.dlg.isEditMode());
            QVERIFY(b.s->task->getViewData()->getViewData(QStringLiteral("Weekly")));
        });
        QVERIFY(!b.dlg.isEditMode());
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        b.s->study->studyReadOnly = true;
        run(b.dlg, [&] {
            QVERIFY(!b.dlg.isEditMode());
            QVERIFY(b.dlg.descVal->isReadOnly());
            QVERIFY(!b.dlg.doneBtn->isEnabled());
            b.dlg.populateView(QStringLiteral("Weekly"));
            b.dlg.descVal->setText(QStringLiteral("x"));
            QVERIFY(!b.dlg.okBtn->isEnabled());
        });
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Study database is in read only mode.")));
    }

    // Cancel after an unsaved change reloads the views from the server and
    // unlocks; a name held by another view is refused with the clash box.
    void cancelReloadsAndClash()
    {
        Online a(session());
        QVERIFY(a.s);
        const int loads = logged(QStringLiteral("cmd=studyinfo&info=viewlists"));
        const int unlocks = logged(QStringLiteral("cmd=unlockstudyviewlists"));
        QString clash;
        run(a.dlg, [&] {
            a.dlg.populateView(QStringLiteral("Vitals - Weight"));
            QVERIFY(!a.dlg.okBtn->isEnabled());
            a.dlg.setName(QStringLiteral("Open queries"));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            a.dlg.slotSave();
            clash = ModalSeam::lastText();
            a.dlg.setName(QStringLiteral("Vitals"));
            a.dlg.setDesc(QStringLiteral("edited, never sent"));
            QVERIFY(a.dlg.isChanged());
            a.dlg.slotCancel();
        });
        QVERIFY2(
            clash.contains(QStringLiteral("A view with name <b>Open queries</b> already exsits.")), qPrintable(clash));
        // One load on opening, one on Cancel.
        QCOMPARE(logged(QStringLiteral("cmd=studyinfo&info=viewlists")), loads + 2);
        QCOMPARE(logged(QStringLiteral("cmd=unlockstudyviewlists")), unlocks + 1);
        QCOMPARE(a.s->task->getViewData()->getViewData(QStringLiteral("Vitals"))->fields.value(1),
            QStringLiteral("Weight and blood pressure by visit"));
    }

    // A refused send keeps the dialog open with the lock held; closing the
    // window lets the lock go.
    void failedDoneKeepsTheLock()
    {
        Online a(session());
        QVERIFY(a.s);
        QVERIFY(server.faultStatus(QStringLiteral("putstudyinfo"), 500, QStringLiteral("disk full")));
        const int unlocks = logged(QStringLiteral("cmd=unlockstudyviewlists"));
        run(a.dlg, [&] {
            a.dlg.slotViewSelected(QStringLiteral("New View"));
            a.dlg.slotDone();
            QVERIFY(a.dlg.isVisible());
            QVERIFY(a.dlg.isEditMode());
            QCOMPARE(logged(QStringLiteral("cmd=unlockstudyviewlists")), unlocks);
            a.dlg.close();
        });
        QVERIFY(server.clearFaults());
        QCOMPARE(logged(QStringLiteral("cmd=unlockstudyviewlists")), unlocks + 1);
        QVERIFY(!a.dlg.isEditMode());
    }

    // A refused Save leaves the session's list as the server holds it and
    // the edit in the form, marked changed with Save on; the next Save that
    // goes through stores it.
    void refusedSaveLeavesTheListAsStored()
    {
        Online a(session());
        QVERIFY(a.s);
        const QString stored = QStringLiteral("Weight and blood pressure by visit");
        bool stepsRan = false;
        run(a.dlg, [&] {
            stepsRan = true;
            a.dlg.populateView(QStringLiteral("Vitals - Weight"));
            a.dlg.setDesc(QStringLiteral("Weight by visit"));
            QVERIFY(server.faultStatus(QStringLiteral("putstudyinfo"), 500, QStringLiteral("disk full")));
            a.dlg.slotSave();
            QVERIFY(server.clearFaults());
            QCOMPARE(a.s->task->getViewData()->getViewData(QStringLiteral("Vitals"))->fields.value(1), stored);
            QVERIFY(a.dlg.isChanged());
            QVERIFY(a.dlg.okBtn->isEnabled());
            a.dlg.slotSave();
            QVERIFY(!a.dlg.isChanged());
            a.dlg.slotDone();
        });
        QVERIFY(stepsRan);
        Online b(session());
        QVERIFY(b.s && b.s->task->requestViewData());
        QCOMPARE(b.s->task->getViewData()->getViewData(QStringLiteral("Vitals"))->fields.value(1),
            QStringLiteral("Weight by visit"));
        // The demo's view as it was, for the cases after this one.
        run(b.dlg, [&] {
            b.dlg.populateView(QStringLiteral("Vitals - Weight by visit"));
            b.dlg.setDesc(stored);
            b.dlg.slotDone();
        });
    }

    // A dialog destroyed while it holds the lock gives it back while it is
    // still whole.
    void destroyedWhileLocked()
    {
        std::unique_ptr<TaskSession> s = session();
        QVERIFY(s);
        QWidget parent;
        auto *dlg = new ViewDefine(&parent, false);
        dlg->setStudy(s->study.get());
        dlg->setEdcTask(s->task.get());
        QVERIFY(ViewsFixture::wholeWhileUnlocking(server, dlg, QStringLiteral("unlockstudyviewlists")));
    }

    // A deletion the server does not store, while the reload after it
    // fails too, leaves the view in the session's list, and the dialog
    // sends nothing from that copy until the list has been read again: a
    // save once the link is back is refused with the reason, and the save
    // after the dialog is opened again keeps the view on the server.
    void refusedDeleteKeepsTheView()
    {
        const auto fault
            = [this](const QString &cmd) { return server.faultStatus(cmd, 503, QStringLiteral("Server busy")); };
        const QString kept = QStringLiteral("New View 1C");
        const QString later = QStringLiteral("New View 1E");
        const auto newView = [](ViewDefine &d, const QString &name) {
            d.slotViewSelected(QStringLiteral("New View"));
            d.setName(name);
        };
        Online a(session());
        QVERIFY(a.s);
        QString refusal;
        bool stepsRan = false;
        run(a.dlg, [&] {
            newView(a.dlg, kept);
            a.dlg.slotSave();
            QVERIFY(a.s->task->getViewData()->getViewData(kept));
            QVERIFY(fault(QStringLiteral("putstudyinfo")));
            QVERIFY(fault(QStringLiteral("studyinfo:viewlists")));
            a.dlg.slotViewDeleted(kept);
            QVERIFY(server.clearFaults());
            QVERIFY(a.s->task->getViewData()->getViewData(kept));
            newView(a.dlg, later);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
            a.dlg.slotSave();
            refusal = ModalSeam::lastText();
            QVERIFY(a.dlg.okBtn->isEnabled());
            stepsRan = true;
        });
        QVERIFY(stepsRan);
        QVERIFY2(refusal.startsWith(QStringLiteral("Nothing was saved")), qPrintable(refusal));
        stepsRan = false;
        run(a.dlg, [&] {
            newView(a.dlg, later);
            a.dlg.slotDone();
            stepsRan = !a.dlg.isVisible();
        });
        QVERIFY(stepsRan);
        QFile stored(server.dataDir() + QStringLiteral("/studies/254/lists/viewlists"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        QVERIFY2(text.contains(QByteArray(kept.toUtf8() + '|')), text.constData());
        QVERIFY(text.contains(QByteArray(later.toUtf8() + '|')));
        // The demo's views as they were, for the cases after this one.
        run(a.dlg, [&] {
            a.dlg.slotViewDeleted(kept);
            a.dlg.slotViewDeleted(later);
            a.dlg.slotDone();
        });
        QVERIFY(!a.s->task->getViewData()->getViewData(kept));
    }

    // Deleting the view shown clears the form and sends the rest.
    void deleteShownView()
    {
        Online a(session());
        QVERIFY(a.s);
        run(a.dlg, [&] {
            a.dlg.slotViewSelected(QStringLiteral("New View"));
            a.dlg.setName(QStringLiteral("Gone"));
            a.dlg.slotSave();
            QVERIFY(a.s->task->getViewData()->getViewData(QStringLiteral("Gone")));
            a.dlg.slotViewDeleted(QStringLiteral("Gone"));
            QCOMPARE(a.dlg.getName(), QString());
            QVERIFY(a.dlg.viewVal->isReadOnly());
            QVERIFY(!a.s->task->getViewData()->getViewData(QStringLiteral("Gone")));
            a.dlg.slotDone();
        });
        QFile stored(server.dataDir() + QStringLiteral("/studies/254/lists/viewlists"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        QVERIFY(text.contains("Vitals|"));
        QVERIFY(!text.contains("Gone|"));
    }
};
OST_TEST(ViewDefineTest)
#include "tst_viewdefine.moc"
