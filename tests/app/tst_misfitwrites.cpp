// The writers of the Data page that build a page from the server's reply,
// through the real main window against the stand-in server, the server
// answering the page's getrecord with its lines changed so that they no
// longer fit the page asked for: the CRF import onto the open page and the
// page a page-exit check queues (vxtrigger) write nothing of such a reply,
// and say which page's line did not fit where the user works (the import's
// log, the edit checks' message log); the page's own lines, served the
// same way, still import and save.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "MisfitReply.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "editcheck/gui/EcLog.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace {

using ost::misfit::Shape;

// The values of a stored page's record line: its fields after the keys, up
// to its stamps.
QList<QByteArray> recordValues(const QByteArray &page)
{
    const QList<QByteArray> fields = page.left(page.indexOf('\n')).trimmed().split('|');
    return fields.size() < 12 ? QList<QByteArray>() : fields.mid(8, fields.size() - 12);
}

using attachsteps::checkMessages;
using attachsteps::vitalsExitCheckDoes;

// The words a refusal of the page asked for gives for the shape's record
// line or notes (the other page's keys as reply() makes them).
QString causeOf(Shape shape, const QString &asked, const QString &otherVisitPage, const QString &otherPlatePage,
    const QString &plate)
{
    switch (shape) {
    case Shape::OneField:
        return QStringLiteral("the server sent a record line that names no page for page ") + asked;
    case Shape::OtherVisitKeys:
        return QStringLiteral("the server sent a record line of page %1 for page %2").arg(otherVisitPage, asked);
    case Shape::OtherPlateKeys:
        return QStringLiteral("the server sent a record line of page %1 for page %2").arg(otherPlatePage, asked);
    case Shape::NotesOtherVisitKeys:
        return QStringLiteral("the server sent a query line of page %1 for page %2").arg(otherVisitPage, asked);
    case Shape::NotesAddedAfterPatient:
    case Shape::NotesFieldMissing:
        return QStringLiteral("the server's query line of page %1 does not fit plate %2").arg(asked, plate);
    default:
        return QStringLiteral("the server's record line of page %1 does not fit plate %2").arg(asked, plate);
    }
}

} // namespace

class MisfitWritesTest : public FreshStoreRoadTest
{
    Q_OBJECT

    // 1001/1/2's lines as stored, its getrecord answered from now on with
    // them reshaped (visit 3's values where another page's keys are
    // given), the request log cleared; empty where a step failed.
    QByteArray servedReshaped(Shape s)
    {
        const QByteArray before = server.storedPage("id=1001&visit=1&plate=2");
        if (!before.startsWith("d|2|"))
            return QByteArray();
        const QByteArray served = ost::misfit::reply(before, s, { "09/09/2026", "99.9", "199", "99" });
        if (!server.faultAnswer(QStringLiteral("getrecord"), served, QStringLiteral("id=1001;visit=1;plate=2"))
            || !server.clearLog())
            return QByteArray();
        return before;
    }

private slots:
    // Patient > Import Patient CRFs onto the open page 1001/1/2, its
    // getrecord answered with the page's lines reshaped: a record line that
    // does not fit is never the page written (no image stored for it
    // either), and the import's log says which page's line it was; where
    // only the notes do not fit, the page's own record line imports, as it
    // does whole, for the import writes no note.
    void theCrfImportWritesNoLineThatDoesNotFit_data() { ost::misfit::addRows(); }

    void theCrfImportWritesNoLineThatDoesNotFit()
    {
        QFETCH(int, shape);
        const Shape s = Shape(shape);
        const ost::HangGuard guard(120);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        const QByteArray keys = "id=1001&visit=1&plate=2";
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        const QByteArray before = servedReshaped(s);
        QVERIFY(!before.isEmpty());

        const QString pdf = home.filePath(QStringLiteral("crf.pdf"));
        QVERIFY(attachsteps::writePdf(pdf));
        QString log;
        QVERIFY2(attachsteps::importOntoOpenPage(menu, pdf, &log), "the import did not offer the document");
        server.clearFaults();
        const QByteArray sent = server.requestLog();
        const QByteArray after = server.storedPage(keys);
        if (s == Shape::Whole || ost::misfit::changesNotes(s)) {
            // The page as it was, under the imported document.
            QVERIFY2(sent.contains(QByteArray("cmd=putrecord&" + keys)), sent.constData());
            QVERIFY2(after.split('|').value(3) != before.split('|').value(3), after.constData());
            QCOMPARE(recordValues(after), recordValues(before));
            return;
        }
        QCOMPARE(after, before);
        QVERIFY2(!sent.contains("cmd=putrecord") && !sent.contains("cmd=putimage"), sent.constData());
        const QString cause = QStringLiteral("rejected: ")
            + causeOf(s, QStringLiteral("[1001,1,2]"), QStringLiteral("[1001,3,2]"), QStringLiteral("[1001,1,1]"),
                QStringLiteral("2"));
        QVERIFY2(log.contains(cause), qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("99.9")), qPrintable(log));
    }

    // A page-exit check of 1001/1/2 queues visit 1's adverse event
    // (`vxtrigger(1001, 1, 3, …)`), whose getrecord is answered with the
    // page's lines reshaped: a reply with a line that does not fit, record
    // or note, queues no page, so nothing of it is written over 1001/1/3,
    // and the edit checks' message log says which page's line it was; the
    // page's own lines queue it and it is saved. The page the user saves
    // is stored either way.
    void theTriggerQueueWritesNoLineThatDoesNotFit_data() { ost::misfit::addRows(); }

    void theTriggerQueueWritesNoLineThatDoesNotFit()
    {
        QFETCH(int, shape);
        const Shape s = Shape(shape);
        const ost::HangGuard guard(120);
        QVERIFY(vitalsExitCheckDoes(server.dataDir(), "x = vxtrigger(1001, 1, 3, 2, 1, \"\", 0);"));
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        const QByteArray own = "id=1001&visit=1&plate=2";
        const QByteArray queued = "id=1001&visit=1&plate=3";
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("81")));

        const QByteArray before = server.storedPage(queued);
        QVERIFY(before.contains("|Headache|"));
        // Visit 2's adverse event, as the server would hold it there.
        const QByteArray served = ost::misfit::reply(before, s, { "Rash", "2" }, "2", "1");
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), served, QStringLiteral("id=1001;visit=1;plate=3")));
        QVERIFY(server.clearLog());
        const QString earlier = checkMessages();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        server.clearFaults();
        const QByteArray sent = server.requestLog();
        QVERIFY2(sent.contains(QByteArray("cmd=getrecord&" + queued)), sent.constData());
        const QByteArray saved = server.storedPage(own);
        QVERIFY2(saved.contains("|05/11/2026|081.0|128|"), saved.constData());
        const QByteArray after = server.storedPage(queued);
        if (s == Shape::Whole) {
            QVERIFY2(sent.contains(QByteArray("cmd=putrecord&" + queued)), sent.constData());
            QVERIFY2(after.startsWith("d|2|") && after.contains("|Headache|"), after.constData());
            return;
        }
        QCOMPARE(after, before);
        QVERIFY2(!sent.contains(QByteArray("cmd=putrecord&" + queued)), sent.constData());
        const QString told = checkMessages().mid(earlier.size());
        const QString cause = QStringLiteral("vxtrigger: Record [1001,1,3] was not read: ")
            + causeOf(s, QStringLiteral("[1001,1,3]"), QStringLiteral("[1001,2,3]"), QStringLiteral("[1001,1,1]"),
                QStringLiteral("3"))
            + QLatin1Char('.');
        QVERIFY2(told.contains(cause), qPrintable(told));
        QVERIFY2(!told.contains(QLatin1String("Rash")), qPrintable(told));
    }

    // 1001's week 3 adverse event, a new page: entering its start date runs
    // default_ae_start, which reads the visit date of 1001/3/2, answered
    // with 1002/1/2's line (dated 01/01/2001). The check finds no visit
    // date, the start date stays blank, the message log names the page and
    // why, and the save stores the page without the other page's date.
    void anEditCheckTakesNoValueOfALineThatDoesNotFit()
    {
        const ost::HangGuard guard(120, 10);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            "d|2|1|0000/0000000|254|2|1|1002|01/01/2001|070.0|120|35|0|2|monitor 26/11/02 10:00:00|monitor 26/11/02 "
            "10:00:00|\n",
            QStringLiteral("id=1001;visit=3;plate=2")));
        RecordTreeItem *ae = openFromTree(form, 1, 1001, 3, 3);
        QVERIFY(ae && ae->getRecord() && ae->getRecord()->isNew);
        const QString earlier = checkMessages();
        FieldWidget *start = fieldOf(form, QStringLiteral("AEStart"));
        QVERIFY(start && start->line_widget);
        QVERIFY(typeInto(form, QStringLiteral("AETerm"), QStringLiteral("Cough")));
        QVERIFY(server.clearLog());
        QTest::mouseClick(start->line_widget, Qt::LeftButton);
        QTRY_VERIFY(server.requestLog().contains("cmd=getrecord&id=1001&visit=3&plate=2"));
        QTRY_VERIFY(checkMessages().size() > earlier.size());
        QCOMPARE(start->line_widget->text().remove(QLatin1Char('/')).trimmed(), QString());
        QTest::keyClick(start->line_widget, Qt::Key_Tab);
        const QString told = checkMessages().mid(earlier.size());
        QVERIFY2(told.contains(QStringLiteral("Record [1001,3,2] was not read: the server sent a record line of page "
                                              "[1002,1,2] for page [1001,3,2].")),
            qPrintable(told));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        server.clearFaults();
        const QByteArray saved = server.storedPage("id=1001&visit=3&plate=3");
        QVERIFY2(saved.contains("|1001|Cough|") && !saved.contains("01/01/2001"), saved.constData());
    }

    // Select > Batch Validate of the open patient's pages to level 7, the
    // getrecord of 1001/1/2 answered with its lines reshaped: the page is
    // written from the record the reader made of it where every line fits
    // it (whole), and otherwise nothing is sent for it, the store keeps it
    // byte for byte, and the result names the page and why.
    void batchValidateWritesNoLineThatDoesNotFit_data() { ost::misfit::addRows(); }

    void batchValidateWritesNoLineThatDoesNotFit()
    {
        QFETCH(int, shape);
        const Shape s = Shape(shape);
        const ost::HangGuard guard(120, 10);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        const QByteArray keys = "id=1001&visit=1&plate=2";
        QVERIFY(openFromTree(form, 1, 1001, 1, 3));
        const QByteArray before = servedReshaped(s);
        QVERIFY(before.startsWith("d|2|1|"));
        QString result;
        ModalSeam::setOnShown([&result](const QString &dialog) {
            if (dialog == QLatin1String("MesgForm"))
                result = ModalSeam::lastText();
        });
        QVERIFY(attachsteps::validateOpenPages(*w, 7));
        ModalSeam::setOnShown(nullptr);
        server.clearFaults();
        const QByteArray sent = server.requestLog();
        QVERIFY2(sent.contains(QByteArray("cmd=getrecord&" + keys)), sent.constData());
        const QByteArray after = server.storedPage(keys);
        if (s == Shape::Whole) {
            QVERIFY2(after.startsWith("d|2|7|"), after.constData());
            QCOMPARE(recordValues(after), recordValues(before));
            return;
        }
        QCOMPARE(after, before);
        QVERIFY2(!sent.contains(QByteArray("cmd=putrecord&" + keys)), sent.constData());
        // Another page of the patient is validated all the same.
        QVERIFY2(server.storedPage("id=1001&visit=1&plate=3").startsWith("d|3|7|"),
            server.storedPage("id=1001&visit=1&plate=3").constData());
        const QString cause = QStringLiteral("[1001, 1, 2]: Record [1001,1,2] was not read: ")
            + causeOf(s, QStringLiteral("[1001,1,2]"), QStringLiteral("[1001,3,2]"), QStringLiteral("[1001,1,1]"),
                QStringLiteral("2"))
            + QLatin1Char('.');
        QVERIFY2(result.contains(cause.toHtmlEscaped()), qPrintable(result));
        QVERIFY2(!result.contains(QLatin1String("99.9")), qPrintable(result));
    }
};
OST_TEST(MisfitWritesTest)

#include "tst_misfitwrites.moc"
