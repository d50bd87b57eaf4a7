/*
 * Drives the batch control editor through its public widgets and checks its highlighter separately
 * on plain documents. The editor tests follow one cycle: setControl() gives the text, typing
 * changes it, the buttons enable or disable, and a click sends ControlChanged. The colour tests
 * run CtlHighlight over a short text and read back the format at one character, so each row pins
 * one rule of the colouring.
 */
#include "OstTest.h"

#include "batch/gui/BatchEditor.h"
#include "batch/gui/CtlHighlight.h"
#include "widgets/VXcodeEditor.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The foreground colour the highlighter gave one character of a line, or
// an invalid colour when it gave none.
QColor colourAt(QTextDocument &doc, int line, int pos)
{
    // A syntax highlighter puts its colours in the block's layout and not in the document's own
    // character formats, so they have to be read from there.
    const QTextBlock block = doc.findBlockByNumber(line);
    QColor found;
    // A range covers start up to, but not including, start + length. Ranges without a foreground
    // are passed over, and if several cover the position the last one wins.
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        if (pos >= r.start && pos < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush))
            found = r.format.foreground().color();
    }
    return found;
}

const QColor magenta(Qt::darkMagenta);
const QColor attribute(153, 0, 51);
const QColor green(Qt::darkGreen);
const QColor value(0, 41, 153);

} // namespace

// The control-file editor's buttons, messages and zoom, and the colours its
// highlighter gives each part of the XML.
class BatchEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void enablingFollowsTheText_data()
    {
        // A null "typed" means that nothing is typed, while "" means that the text is emptied.
        // Apply needs text that is not empty and differs from what was given. Save needs text that
        // is not empty and either differs or was given with saveUnchanged true.
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("saveUnchanged");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("apply");
        QTest::addColumn<bool>("save");
        QTest::newRow("unchanged, may save") << "<BATCHLIST/>" << true << QString() << false << true;
        QTest::newRow("unchanged, may not save") << "<BATCHLIST/>" << false << QString() << false << false;
        QTest::newRow("edited") << "<BATCHLIST/>" << false << "<BATCHLIST></BATCHLIST>" << true << true;
        QTest::newRow("emptied, may save") << "<BATCHLIST/>" << true << "" << false << false;
        QTest::newRow("empty given") << "" << true << QString() << false << false;
        // Typing the same text again counts as no change: what matters is the content, not whether
        // the editor was touched.
        QTest::newRow("edited back") << "<B/>" << false << "<B/>" << false << false;
    }

    void enablingFollowsTheText()
    {
        QFETCH(QString, given);
        QFETCH(bool, saveUnchanged);
        QFETCH(QString, typed);
        BatchEditor ed;
        // Closing this window must not end the application, even if it is the last one open.
        QVERIFY(!ed.testAttribute(Qt::WA_QuitOnClose));
        ed.setControl(given, saveUnchanged);
        if (!typed.isNull())
            ed.editor->setPlainText(typed);
        QTEST(ed.okBtn->isEnabled(), "apply");
        QTEST(ed.saveBtn->isEnabled(), "save");
    }

    void messagesAndSignals()
    {
        BatchEditor ed;
        // The signal carries the text and a flag that tells the two buttons apart: false from
        // okBtn, true from saveBtn.
        QSignalSpy changed(&ed, qOverload<const QString &, bool>(&BatchEditor::ControlChanged));
        ed.setControl(QStringLiteral("<BATCHLIST/>"), true);
        ed.editor->setPlainText(QStringLiteral("<BATCHLIST>"));
        QVERIFY(ed.okBtn->isEnabled());

        QTest::mouseClick(ed.okBtn, Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("<BATCHLIST>"));
        QCOMPARE(changed.at(0).at(1).toBool(), false);

        // A message locks both buttons, although the text still differs from the given one, until
        // the next edit clears it.
        ed.setMessage(QStringLiteral("Line 1: unexpected end"));
        QCOMPARE(ed.msgLbl->text(), QStringLiteral("Line 1: unexpected end"));
        // The colour group is named outright, so the check does not depend on whether the window
        // is active.
        QCOMPARE(ed.msgLbl->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(Qt::red));
        QVERIFY(!ed.okBtn->isEnabled() && !ed.saveBtn->isEnabled());
        ed.editor->appendPlainText(QStringLiteral("</BATCHLIST>"));
        QVERIFY(ed.msgLbl->text().isEmpty());
        QVERIFY(ed.okBtn->isEnabled() && ed.saveBtn->isEnabled());

        // After saving there is nothing left to apply, so okBtn goes off; saveBtn stays on because
        // setControl() allowed saving unchanged text.
        QTest::mouseClick(ed.saveBtn, Qt::LeftButton);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(1).toBool(), true);
        QVERIFY(!ed.okBtn->isEnabled());
        QVERIFY(ed.saveBtn->isEnabled());

        ed.show();
        QTest::mouseClick(ed.cancelBtn, Qt::LeftButton);
        QCOMPARE(ed.result(), int(QDialog::Rejected));
        // Cancel must send nothing, so the count stays at the two earlier signals.
        QCOMPARE(changed.count(), 2);
    }

    void zoomStaysWithinSixPoints()
    {
        BatchEditor ed;
        const int base = BatchEditor::zm_actual_sz;
        QCOMPARE(base, QApplication::font().pointSize());
        QCOMPARE(ed.editor->font().pointSize(), base);
        QVERIFY(!ed.zoomABtn->isEnabled());
        // Eight steps against a limit of six: the last two must have no effect, so the size ends
        // at base + 6 and not base + 8.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(ed.editor, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(ed.editor->font().pointSize(), base + 6);
        QVERIFY(!ed.zoomIBtn->isEnabled() && ed.zoomABtn->isEnabled() && ed.zoomOBtn->isEnabled());
        QTest::keyClick(ed.editor, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(ed.editor->font().pointSize(), base);
        QVERIFY(ed.zoomIBtn->isEnabled() && !ed.zoomABtn->isEnabled() && ed.zoomOBtn->isEnabled());
        for (int i = 0; i < 8; ++i)
            ed.slotZoomOut();
        QCOMPARE(ed.editor->font().pointSize(), base - 6);
        QVERIFY(!ed.zoomOBtn->isEnabled());
        // Ctrl and the equals key zoom in as well, which spares Shift on keyboards where plus
        // shares that key. From base - 6 one step gives base - 5.
        QTest::keyClick(ed.editor, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(ed.editor->font().pointSize(), base - 5);
        // Without the modifier the key is typed.
        QTest::keyClick(ed.editor, Qt::Key_Minus);
        QCOMPARE(ed.editor->font().pointSize(), base - 5);
        QCOMPARE(ed.editor->toPlainText(), QStringLiteral("-"));
    }

    void coloursPerPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QColor>("colour");
        // Positions count from 0: the bracket is 0, BATCH 1 to 5, name 7 to 10, the equals sign
        // 11, the quotes 12 and 16, and the value 13 to 15.
        const QString tag = QStringLiteral("<BATCH name=\"a b\">");
        QTest::newRow("open bracket") << tag << 0 << 0 << magenta;
        QTest::newRow("element") << tag << 0 << 3 << magenta;
        QTest::newRow("attribute") << tag << 0 << 7 << attribute;
        QTest::newRow("equals") << tag << 0 << 11 << attribute;
        QTest::newRow("opening quote") << tag << 0 << 12 << magenta;
        QTest::newRow("value") << tag << 0 << 13 << value;
        QTest::newRow("blank in value") << tag << 0 << 14 << value;
        QTest::newRow("closing quote") << tag << 0 << 16 << magenta;
        QTest::newRow("close bracket") << tag << 0 << 17 << magenta;
        const QString escaped = QStringLiteral("<DESC x=\"a\\\"b\"/>");
        QTest::newRow("escaped quote in value") << escaped << 0 << 12 << value;
        // A backslash before the line's first quote does not hide it.
        const QString first = QStringLiteral("x=\\\"a\" y\nz");
        QTest::newRow("escaped first quote opens") << first << 0 << 4 << value;
        QTest::newRow("escaped first quote, after") << first << 0 << 7 << QColor();
        QTest::newRow("escaped first quote, next line") << first << 1 << 0 << QColor();
        // The value opened at position 12 runs into the next line. There the first character stays
        // uncoloured, the value colour starts at the second, and the quote at 6 ends it.
        const QString open = QStringLiteral("<TITLE name=\"runs on\nand on\" x>");
        QTest::newRow("open value, own line") << open << 0 << 16 << value;
        QTest::newRow("open value, first char") << open << 1 << 0 << QColor();
        QTest::newRow("open value, second char") << open << 1 << 1 << value;
        QTest::newRow("open value ends") << open << 1 << 6 << magenta;
        QTest::newRow("after open value") << open << 1 << 8 << QColor();
        // Comment green wins over the value colour: position 8 is the b between the quotes.
        const QString comment = QStringLiteral("<!-- a \"b\" c -->");
        QTest::newRow("comment start") << comment << 0 << 0 << green;
        QTest::newRow("comment value") << comment << 0 << 8 << green;
        QTest::newRow("comment end") << comment << 0 << 14 << green;
        const QString ends = QStringLiteral("<!--\nstill x -->");
        QTest::newRow("line ending a comment") << ends << 1 << 0 << green;
        const QString backwards = QStringLiteral("--> x <!--");
        QTest::newRow("end before start: marker") << backwards << 0 << 0 << green;
        QTest::newRow("end before start: between") << backwards << 0 << 4 << QColor();
        QTest::newRow("end before start: start") << backwards << 0 << 6 << green;
        QTest::newRow("IDRF is its own word") << QStringLiteral("IDRF") << 0 << 0 << magenta;
        QTest::newRow("ID not inside IDRF") << QStringLiteral("xIDRF") << 0 << 1 << QColor();
        QTest::newRow("LOG not inside BATCHLOG") << QStringLiteral("BATCHLOG") << 0 << 5 << QColor();
    }

    void coloursPerPosition()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, pos);
        QTextDocument doc;
        doc.setPlainText(text);
        CtlHighlight highlight(&doc);
        // Qt puts off a new highlighter's first pass to the event loop, which does not run here,
        // so the pass is asked for directly.
        highlight.rehighlight();
        QTEST(colourAt(doc, line, pos), "colour");
    }

    void unclosedValueSetsTheBlockState()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("<A b=\"open\nclosed\" c\n<B/>"));
        CtlHighlight highlight(&doc);
        highlight.rehighlight();
        // State 1 tells the next line that a value is still open. The quote in the second line
        // closes it, and 0 is set from there on; a block that was never given a state would report
        // -1.
        QCOMPARE(doc.findBlockByNumber(0).userState(), 1);
        QCOMPARE(doc.findBlockByNumber(1).userState(), 0);
        QCOMPARE(doc.findBlockByNumber(2).userState(), 0);
    }
};

OST_TEST(BatchEditorTest)
#include "tst_batcheditor.moc"
