#include "CutLines.h"
#include "DataFormFixture.h"
#include "OstTest.h"
#include "ShiftedLines.h"

#include "model/QcRecord.h"
#include "output/gui/EdcPrint.h"
#include "widgets/DataView.h"

#include <QLineEdit>
#include <QTextBrowser>

namespace {

const QString reviewer = QStringLiteral("reviewer");
const QString reviewerPassword = QStringLiteral("Review254!");
const QString monitor = QStringLiteral("monitor");
const QString monitorPassword = QStringLiteral("Monitor254!");

// The words each note carries, looked for in every text a view shows.
const QString queryText = QStringLiteral("A value above the range: was it entered in pounds?");
const QString reasonText = QStringLiteral("Weighed twice in pounds");
const QString missingLabel = QStringLiteral("Unknown");

} // namespace

// 1001's baseline vital signs (1001/1/2) hold the masked weight and the
// hidden systolic pressure. The server's reply to the page carries a query,
// a reason or a missing-value code on one of them, as a server may send it
// to any reader. A reader without the right to blinded fields (reviewer)
// sees no sign of it in any view of the page: the record the views read,
// the field's box and its colour, the query, reason and missing panes and
// their tooltips, the save buttons' problem count, the moves to the next
// and the previous problem field, and a print of the page. The monitor,
// who holds the right, sees each of them.
class BlindedNotesTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    QByteArray storedLine;

    // The stored record line of the page with the field at index set.
    QByteArray recordLine(int index, const QString &value) const
    {
        QStringList f = QString::fromUtf8(storedLine).split(QLatin1Char('|'));
        // "d", then the fields.
        f[index + 1] = value;
        return f.join(QLatin1Char('|')).toUtf8() + '\n';
    }

    // The page's reply with the note of the kind on the field at index.
    QByteArray reply(int index, const QString &note) const
    {
        const QByteArray field = QByteArray::number(index - 2);
        if (note == QLatin1String("missing"))
            return recordLine(index, QStringLiteral(".U"));
        QByteArray out = recordLine(index, QString());
        if (note == QLatin1String("query"))
            out += "q|1|1|0000/0000000|254|2|1|1001|" + field + "|1||||Field|300|3|1|" + queryText.toUtf8()
                + "||monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00||1|\n";
        else
            out += "r|2|1|0000/0000000|254|2|1|1001|" + field + "|OTH|" + reasonText.toUtf8()
                + "|siteuser 26/11/05 11:00:00|siteuser 26/11/05 11:00:00|\n";
        return out;
    }

    // Every text the page shows for the field once it is selected: the
    // query, reason and missing panes and their tooltips.
    static QString paneTexts(DataFormSession &s, FieldWidget *w)
    {
        EDC::curr_field_w = w;
        s.view()->slotFieldSelected(w);
        DataForm &f = *s.form;
        QStringList out;
        for (DataView *pane : { f.queryPanel(), f.reasonPanel() })
            out << pane->browser->toPlainText() << pane->browser->toolTip() << pane->toolTip();
        out << f.missingValueDisplay()->text() << f.missingValueDisplay()->toolTip();
        return out.join(QLatin1Char('\n'));
    }

    // Signs in as the reviewer, who may not see blinded fields, or as the
    // monitor, and opens PID 1001's vital signs page (1/2) from the Data
    // tree, its dialogs answered: `page` the page's item, `told` the message
    // it showed, if any.
    void openVitals(DataFormSession &s, bool blinded, RecordTreeItem *&page, QString &told)
    {
        const QString who = blinded ? reviewer : monitor;
        QVERIFY(s.open(server.port(), QByteArray(), who, blinded ? reviewerPassword : monitorPassword));
        page = s.page(s.openPatient(1, 1001), 1, 2);
        QVERIFY2(page, qPrintable(who));
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        s.tree->slotAboutToChange(page);
        told = ModalSeam::lastDialog() == QLatin1String("MesgForm") ? ModalSeam::lastText() : QString();
        ModalSeam::clear();
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        const QByteArray page = server.storedPage("id=1001&plate=2&visit=1");
        storedLine = page.left(page.indexOf('\n'));
        QVERIFY2(storedLine.startsWith("d|2|"), page.constData());
    }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
    }

    void aBlindedFieldShowsNoneOfItsNotes_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("note");
        for (const char *alias : { "Weight", "SystolicBP" })
            for (const char *note : { "query", "reason", "missing" })
                QTest::addRow("%s %s", alias == QByteArray("Weight") ? "masked" : "hidden", note)
                    << QString::fromLatin1(alias) << QString::fromLatin1(note);
    }

    void aBlindedFieldShowsNoneOfItsNotes()
    {
        QFETCH(QString, alias);
        QFETCH(QString, note);
        for (const bool blinded : { true, false }) {
            const QString who = blinded ? reviewer : monitor;
            DataFormSession s;
            QVERIFY(s.open(server.port(), QByteArray(), who, blinded ? reviewerPassword : monitorPassword));
            Field *field = s.study->getPlate(2)->findField(alias, false);
            QVERIFY(field && field->getHidden() != Field::HIDDEN_NO);
            const int index = int(field->getNumber(true));
            QVERIFY(server.faultAnswer(
                QStringLiteral("getrecord"), reply(index, note), QStringLiteral("id=1001;visit=1;plate=2")));
            RecordTreeItem *page = s.openPage(1, 1001, 1, 2);
            QVERIFY2(page, qPrintable(who));
            FieldWidget *w = s.field(alias);
            QVERIFY(w);

            // The box and its colour: a blank field's, as a field with
            // nothing on it has.
            const ColorCode expected = blinded ? EDC_COLOR_BLANK
                : note == "missing"            ? EDC_COLOR_RESOLVED
                                               : EDC_COLOR_UNRESOLVED;
            QCOMPARE(int(w->getFieldColor()), int(expected));
            QCOMPARE(w->problem_field, !blinded && note != "missing");
            QCOMPARE(w->getMissingValue().isEmpty(), blinded || note != "missing");

            // The panes and their tooltips.
            const QString shown = paneTexts(s, w);
            const QString words = note == "query" ? queryText : note == "reason" ? reasonText : missingLabel;
            QVERIFY2(shown.contains(words) != blinded, qPrintable(who + QStringLiteral(": ") + shown));

            // Next and previous problem field: the blinded field is never
            // one to go to.
            const int at = s.canvas()->getFieldIndex(w);
            bool reached = false;
            for (int i = 0; i < s.canvas()->fieldCount(); ++i)
                reached = reached || s.canvas()->focusNextProblemField() == at;
            for (int i = 0; i < s.canvas()->fieldCount(); ++i)
                reached = reached || s.canvas()->focusPrevProblemField() == at;
            QCOMPARE(reached, !blinded && note != "missing");

            // The record every view reads: the tree's marks among them.
            const Record *r = page->getRecord();
            QVERIFY(r);
            QCOMPARE(r->getQcList(unsigned(index)).size(), blinded || note != "query" ? 0 : 1);
            QCOMPARE(r->getRSN(unsigned(index), true) != nullptr, !blinded && note == "reason");
            QCOMPARE(r->getField(unsigned(index)), !blinded && note == "missing" ? QStringLiteral(".U") : QString());
            QCOMPARE(r->problemCount(true) > 0, !blinded && note == "query");
            QCOMPARE(s.view()->queryCount > 0, !blinded && note == "query");
            QCOMPARE(s.view()->rejectedCount > 0, !blinded && note == "reason");

            // A print of the page reads the page anew.
            EdcPrint print(s.study.get());
            print.setRecords({ QStringLiteral("1001|2|1") });
            QVERIFY(print.getRecords());
            const Record *printed = print.getRecordList().value(0);
            QVERIFY(printed);
            QCOMPARE(printed->getQcList(unsigned(index)).size(), blinded || note != "query" ? 0 : 1);
            QCOMPARE(printed->getRSN(unsigned(index), true) != nullptr, !blinded && note == "reason");
            QCOMPARE(printed->getField(unsigned(index)).isEmpty(), blinded || note != "missing");

            // A query the page's own checks add to the field leaves its box
            // as it was.
            if (blinded) {
                page->getRecord()->addQC(new QC_record(
                    QStringLiteral("1|1|0000/0000000|254|2|1|1001|%1|1||||Field|300|3|1|%2||monitor 26/11/02 "
                                   "10:00:00|monitor 26/11/02 10:00:00||1|")
                        .arg(index - 2)
                        .arg(queryText)));
                EDC::evaluateField(w, page->getRecord());
                QCOMPARE(int(w->getFieldColor()), int(EDC_COLOR_BLANK));
                QVERIFY(!w->problem_field);
            }
            server.clearFaults();
        }
    }

    // The page as the server sends it cut short after any of its fields,
    // or longer than its plate: the record the Data page reads holds, for
    // the reviewer, none of the masked weight, the hidden pressure or
    // their notes, and no stamp where the line does not reach the plate's
    // place for it; the page that does not fit its plate says so, in words
    // that hold none of them. The monitor's record holds every value of
    // the line, and the whole line opens with its values in their boxes.
    void aCutLineShowsNothingBlinded_data() { ost::cutline::addRows(6); }

    void aCutLineShowsNothingBlinded()
    {
        QFETCH(int, last);
        QVERIFY(ost::cutline::serve(server, last));
        for (const bool blinded : { true, false }) {
            const QString who = blinded ? reviewer : monitor;
            DataFormSession s;
            RecordTreeItem *page = nullptr;
            QString told;
            openVitals(s, blinded, page, told);
            if (QTest::currentTestFailed())
                return;
            const Record *r = page->getRecord();
            QVERIFY2(r, qPrintable(who));
            const QStringList amiss = ost::cutline::amissIn(*r, last, !blinded);
            QVERIFY2(amiss.isEmpty(), qPrintable(who + QStringLiteral(": ") + amiss.join(QStringLiteral("; "))));
            const bool fits = last == ost::cutline::width - 1;
            QVERIFY2(fits || told.contains(QStringLiteral("definition of this page has changed")), qPrintable(told));
            QVERIFY2(ost::cutline::blindedIn(told).isEmpty(), qPrintable(told));
            if (fits) {
                QCOMPARE(
                    s.field(QStringLiteral("Weight"))->fieldValueToSave(), blinded ? QString() : ost::cutline::weight);
                QCOMPARE(s.field(QStringLiteral("SystolicBP"))->fieldValueToSave(),
                    blinded ? QString() : ost::cutline::pressure);
            }
        }
        server.clearFaults();
    }

    // The page as the server sends its lines shifted (one field long, one
    // short, a field added after the visit date, the visit date missing,
    // under plate 501's keys, a lost page's status with fields past the
    // plate, its notes shifted): for the reviewer neither the record the
    // Data page reads, nor its words, nor the boxes of the page it opens
    // hold the masked weight (300), the hidden pressure (163) or a note's
    // text, and a line whose length is not its plate's, or that stands
    // under another plate's keys, is refused as a page whose definition has
    // changed. The monitor's whole page opens
    // with its values.
    void aShiftedLineShowsNothingBlinded_data() { ost::shifted::addRows(); }

    void aShiftedLineShowsNothingBlinded()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        const auto shape = ost::shifted::Record(record);
        QVERIFY(ost::shifted::serve(server, shape, ost::shifted::Notes(notes)));
        using S = ost::shifted::Record;
        const bool longOrShort = shape == S::OneShort || shape == S::AddedAfterDate || shape == S::DateMissing
            || shape == S::OtherPlateKeys;
        for (const bool blinded : { true, false }) {
            const QString who = blinded ? reviewer : monitor;
            DataFormSession s;
            RecordTreeItem *page = nullptr;
            QString told;
            openVitals(s, blinded, page, told);
            if (QTest::currentTestFailed())
                return;
            QString held = told;
            if (const Record *r = page->getRecord())
                held += '\n' + ost::shifted::heldBy(*r);
            for (const char *alias : { "Weight", "SystolicBP", "VisitDate", "PainScore" })
                if (s.field(QString::fromLatin1(alias)))
                    held += '\n' + s.field(QString::fromLatin1(alias))->fieldValueToSave();
            QVERIFY2(!longOrShort || told.contains(QStringLiteral("definition of this page has changed")),
                qPrintable(who + QStringLiteral(": ") + told));
            const QStringList shown = ost::shifted::blindedIn(held);
            if (blinded)
                QVERIFY2(shown.isEmpty(), qPrintable(held));
            else if (shape == S::Whole)
                QVERIFY2(
                    shown.contains(ost::shifted::weight) && shown.contains(ost::shifted::pressure), qPrintable(held));
        }
        server.clearFaults();
    }
};

OST_TEST(BlindedNotesTest)
#include "tst_blindednotes.moc"
