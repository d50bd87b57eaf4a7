#include "OstTest.h"

#include "DemoSession.h"
#include "HangGuard.h"
#include "PageFields.h"
#include "VxServerProcess.h"

#include "app/menus/FaxMenu.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcTrigger.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxDataList.h"
#include "fax/FaxForm.h"
#include "fax/FaxSelect.h"
#include "fax/FaxTable.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "model/Field.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QMenuBar>
#include <QTest>

#include <memory>

namespace {

// The new page 2612/0015002 of the queue, listed as the baseline vital
// signs of a patient the server holds nothing of (PID/1/2), and the line the
// claim of it answers with: the keys, then the visit date, the masked
// weight, the hidden systolic pressure, the pain score and the smoker box
// as recognition read them, changed as the row says. The weight (300) and
// the pressure (163) are values of their own, so that a box that shows
// one is told.
const QString image = QStringLiteral("2612/0015002");
const QString visitDate = QStringLiteral("06/11/2026");
const QString weight = QStringLiteral("300.0");
const QString pressure = QStringLiteral("163");
const QString pain = QStringLiteral("35");

enum class Shape { Whole, OneField, OneShort, AddedAfterDate, ThreeAdded, DateMissing, OtherPatientKeys };

QByteArray claimLine(Shape shape, qint64 pid)
{
    QStringList f { "0", "0", image, "254", "2", "1", QString::number(pid), visitDate, weight, pressure, pain, "0" };
    switch (shape) {
    case Shape::Whole:
        break;
    case Shape::OneField:
        f = f.mid(0, 1);
        break;
    case Shape::OneShort:
        f.removeLast();
        break;
    case Shape::AddedAfterDate:
        f.insert(8, QStringLiteral("x"));
        break;
    case Shape::ThreeAdded:
        f << "1" << weight << pressure;
        break;
    case Shape::DateMissing:
        f.removeAt(7);
        break;
    case Shape::OtherPatientKeys:
        f[6] = QString::number(pid + 1);
        break;
    }
    return f.join(QLatin1Char('|')).toUtf8() + "|\n";
}

// The site user's permission record with the Faxes tab (7) among its tabs,
// as a role that works the new pages has it: a reader without the right to
// blinded fields.
bool giveFaxTab(const ost::VxServerProcess &server)
{
    QFile f(server.dataDir() + QStringLiteral("/studies/254/perms/siteuser.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = f.readAll();
    f.close();
    if (!xml.contains("<OSTTABS>1,2,3,4,6,8,10</OSTTABS>"))
        return xml.contains("<OSTTABS>1,2,3,4,6,7,8,10</OSTTABS>");
    xml.replace("<OSTTABS>1,2,3,4,6,8,10</OSTTABS>", "<OSTTABS>1,2,3,4,6,7,8,10</OSTTABS>");
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xml) == xml.size();
}

} // namespace

// The Faxes tab's new pages as the claim of a page answers them (the manual
// retrieval's OK) and as a search's list of the queue does (the retrieval's
// OK), each line shaped as the row says, read by the site user
// (the Faxes tab in its role, no right to blinded fields) and by the
// monitor, against vxserver. The one page reader's verdict holds on the
// page the tab opens and on its save: a line that does not fit its plate,
// or names other keys than the page was listed under, shows the site user
// the page's keys alone, and its save is refused, the window naming the
// page whose line did not fit, with nothing sent and nothing stored; the
// whole line shows each value in its own box, nothing blinded to the site
// user, and saves.
class FaxLinesTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    struct Tab
    {
        DemoSession session;
        std::unique_ptr<EdcTask> task;
        std::unique_ptr<EcTrigger> trigger;
        QMenuBar bar;
        std::unique_ptr<FaxMenu> menu;
        std::unique_ptr<FaxForm> form;

        bool open(quint16 port, bool monitor)
        {
            if (!(monitor ? session.openStudy(port, QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
                          : session.openStudy(port, QStringLiteral("siteuser"), QStringLiteral("Site254go"))))
                return false;
            task = std::make_unique<EdcTask>(session.study.get());
            trigger = std::make_unique<EcTrigger>(session.study.get(), session.db.get(), session.study->getUserPerm());
            menu = std::make_unique<FaxMenu>(&bar);
            menu->setStudy(session.study.get());
            menu->setupMenus();
            form = std::make_unique<FaxForm>(menu.get(), nullptr);
            form->resize(1200, 800);
            form->setEdcTask(task.get(), trigger.get());
            form->setStudy(session.study.get(), 0, QString());
            form->show();
            return QTest::qWaitForWindowExposed(form.get());
        }

        ~Tab()
        {
            if (form) {
                form->saveOnExit();
                form.reset();
            }
            menu.reset();
            EDC::resetField();
            EDC::setRecord(nullptr, nullptr, false);
            EDC::setStudy(nullptr);
        }
    };

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(giveFaxTab(server));
    }

    void cleanup()
    {
        ModalSeam::clear();
        QVERIFY(server.clearFaults());
    }

    void aNewPagesLineIsReadByTheOneVerdict_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("monitor");
        QTest::addColumn<bool>("claimed");
        const auto row = [](const char *name, Shape s) {
            for (const bool claimed : { true, false }) {
                // A search's list names no keys but the line's own.
                if (!claimed && s == Shape::OtherPatientKeys)
                    continue;
                for (const bool monitor : { false, true })
                    QTest::addRow(
                        "%s, %s, %s", name, claimed ? "claimed" : "searched", monitor ? "monitor" : "site user")
                        << int(s) << monitor << claimed;
            }
        };
        row("whole", Shape::Whole);
        row("one field long", Shape::OneField);
        row("one field short", Shape::OneShort);
        row("a field added after the visit date", Shape::AddedAfterDate);
        row("three fields added", Shape::ThreeAdded);
        row("the visit date missing", Shape::DateMissing);
        row("another patient's keys at the plate's width", Shape::OtherPatientKeys);
    }

    void aNewPagesLineIsReadByTheOneVerdict()
    {
        QFETCH(int, shape);
        QFETCH(bool, monitor);
        QFETCH(bool, claimed);
        const auto s = Shape(shape);
        const bool fits = s == Shape::Whole;
        // A patient of the first site of its own for each row.
        const qint64 pid = 1100 + 10 * shape + (monitor ? 2 : 0) + (claimed ? 0 : 4);
        const QByteArray keys = "id=" + QByteArray::number(pid) + "&plate=2&visit=1";
        const QByteArray otherKeys = "id=" + QByteArray::number(pid + 1) + "&plate=2&visit=1";
        ost::HangGuard guard(120);
        Tab tab;
        QVERIFY(tab.open(server.port(), monitor));
        FaxTree *tree = tab.form->faxTree;
        QVERIFY(tree);

        if (claimed) {
            // The queue lists the page under PID/1/2; its claim answers
            // with the row's line.
            QVERIFY(server.faultAnswer(QStringLiteral("newrecords"),
                "0|0|" + image.toUtf8() + "|254|2|1|" + QByteArray::number(pid) + '|' + visitDate.toUtf8() + "|||"
                    + pain.toUtf8() + "|0|\n"));
            QVERIFY(server.faultAnswer(QStringLiteral("newrecordop"), claimLine(s, pid)));
            FaxSelect *d = tree->manualRetrieval;
            QVERIFY(d);
            d->setSettings("m|1|1|0|0||1||", QString());
            d->slotGoBtn();
            FaxTable *table = d->table();
            QCOMPARE(table->rowCount(), 1);
            QList<int> rows = { 0 };
            QVERIFY(table->selectByList(rows, true));
            d->slotOkBtn();
        } else {
            // The search's list of the queue answers with the row's line,
            // as the retrieval's OK asks for it.
            QVERIFY(server.faultAnswer(QStringLiteral("newrecords"), claimLine(s, pid)));
            QVERIFY(tree->requestFaxList(QString(), QString(), QString(), true, false, 50));
        }
        QVERIFY(server.clearFaults());
        if (s == Shape::OneField) {
            // A line that names no plate is no page of the list.
            QCOMPARE(tree->faxCount(), 0);
            return;
        }
        QCOMPARE(tree->faxCount(), 1);
        FaxTreeItem *item = tree->faxItem(0);
        tree->slotAboutToChange(item);
        QCOMPARE(tab.form->currentItem, item);
        DataWidget *page = tab.form->faxView->getDataWidget();
        QVERIFY(page && page->fieldCount() > 0);

        // What the page's boxes show.
        QStringList shown;
        QStringList blinded;
        for (int i = 0; i < page->fieldCount(); ++i) {
            FieldWidget *w = page->getFieldWidget(i);
            if (!w || !w->field)
                continue;
            const QString value = w->getFieldValue();
            const QString alias = w->field->getName();
            shown << alias + QLatin1Char('=') + value;
            if (value == weight || value == pressure)
                blinded << alias + QLatin1Char('=') + value;
        }
        const QString what = shown.join(QLatin1String(", "));
        if (!monitor)
            QVERIFY2(blinded.isEmpty(), qPrintable(QStringLiteral("blinded values shown: ") + what));
        const auto value = [&](const char *alias) {
            FieldWidget *w = fieldOf(page, QString::fromLatin1(alias));
            return w ? w->getFieldValue() : QStringLiteral("(no box)");
        };
        if (fits) {
            QCOMPARE(value("VisitDate"), visitDate);
            QCOMPARE(value("Pain"), pain);
            QCOMPARE(value("Weight"), monitor ? weight : QString());
            QCOMPARE(value("SystolicBP"), monitor ? pressure : QString());
        } else if (!monitor) {
            // The keys alone.
            // The keys alone; an unticked box reads 0.
            for (const char *alias : { "VisitDate", "Weight", "SystolicBP", "Pain" })
                QVERIFY2(value(alias).isEmpty(), qPrintable(QString::fromLatin1(alias) + QStringLiteral(": ") + what));
            QCOMPARE(value("Smoker"), QStringLiteral("0"));
        }

        // The save: nothing is written from a line that does not fit.
        const QByteArray before = server.storedPage(keys);
        QVERIFY2(!before.startsWith("d|"), before.constData());
        // The keys as the user confirms them, which locks them.
        FaxView::x_pid = item->text(FaxTreeItem::ColId).toLongLong();
        FaxView::x_vst = 1;
        QVERIFY(tab.form->faxView->verifyAndLockNewKeys());
        server.clearLog();
        tab.form->activateWindow();
        tab.form->faxView->setCurrentIndex(0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        EDC::setLeaveFieldAnswer([] { return true; });
        tab.form->saveAndAdvance(SAVE_INCOMPLETE);
        EDC::setLeaveFieldAnswer(nullptr);
        const QByteArray log = server.requestLog();
        const QByteArray stored = server.storedPage(keys);
        QVERIFY(!server.storedPage(otherKeys).startsWith("d|"));
        if (fits) {
            QVERIFY2(log.contains("cmd=putrecord"), qPrintable(ModalSeam::lastText() + QString::fromUtf8(log)));
            QVERIFY2(stored.startsWith("d|2|"), stored.constData());
            const QStringList f = QString::fromUtf8(stored.left(stored.indexOf('\n'))).split(QLatin1Char('|'));
            QCOMPARE(f.value(8), visitDate);
            QCOMPARE(f.value(11), pain);
            QCOMPARE(f.value(9), monitor ? weight : QString());
            QCOMPARE(f.value(10), monitor ? pressure : QString());
        } else {
            QVERIFY2(!log.contains("cmd=putrecord"), log.constData());
            QCOMPARE(stored, before);
            QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
            const QString text = ModalSeam::lastText();
            QVERIFY2(text.contains(image) && text.contains(QStringLiteral("does not fit")), qPrintable(text));
            QCOMPARE(tab.form->currentItem, item);
        }
    }
};

OST_TEST(FaxLinesTest)
#include "tst_faxlines.moc"
