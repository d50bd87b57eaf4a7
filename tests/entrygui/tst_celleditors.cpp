/*
 * Opens cell editors through VXcellWidget and checks which editor a column gets, how it is sized
 * and filled, and when it writes back. Each test builds a field and its FieldData from a
 * StudyFixture, then calls createEditor with a parent, a column number and that data. The same
 * column number later addresses the editor through the factory's setValue and getValue.
 * Preferences and view mode are set on the factory before the editor is made, so a changed setting
 * is followed by a new createEditor call.
 */
#include "EditorTestSupport.h"
#include "OstTest.h"

#include "entry/gui/VXcellWidget.h"
#include "entry/gui/VXcomboCell.h"
#include "entry/gui/VXlineCell.h"
#include "entry/gui/VXtextCell.h"
#include "entry/gui/VXvasCell.h"

#include <QSignalSpy>

using editortest::Beeps;
using entryfixture::StudyFixture;

// The editors the list tables and the import grid open on a cell.
class CellEditorTest : public QObject
{
    Q_OBJECT
private slots:
    void comboCellOffersTheCodes()
    {
        StudyFixture s;
        Field *f = s.field(Field::TYPE_CHOICE);
        f->setValue(0, 1);
        f->setLabel(0, QStringLiteral("Yes"));
        f->setValue(1, 2);
        f->setLabel(1, QStringLiteral("No"));
        auto fd = s.data(EDC_TYPE_CHOICE, f);
        QWidget parent;
        VXcellWidget factory;
        auto *combo = qobject_cast<VXcomboCell *>(factory.createEditor(&parent, 10, fd.get()));
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("1: Yes"));
        QCOMPARE(combo->itemText(1), QStringLiteral("2: No"));
        QVERIFY(factory.setValue(10, QStringLiteral("1")));
        QCOMPARE(combo->currentIndex(), 0);
        // The spy starts after the cell was filled, so the single signal counted below comes from
        // the user's change alone.
        QSignalSpy changed(fd.get(), &FieldData::FieldDataChanged);
        combo->setCurrentIndex(1);
        QCOMPARE(fd->mem_value, QStringLiteral("2"));
        QCOMPARE(changed.count(), 1);
        // No item of code 0: an empty value changes nothing.
        combo->setValue(QString());
        QCOMPARE(combo->currentIndex(), 1);

        // Made in view mode, the cell snaps back and writes nothing.
        fd->mem_value.clear();
        factory.setViewMode(true);
        combo = qobject_cast<VXcomboCell *>(factory.createEditor(&parent, 10, fd.get()));
        QVERIFY(combo);
        factory.setValue(10, QStringLiteral("1"));
        combo->setCurrentIndex(1);
        // Index 1 was asked for, but the cell is back on the item for the value "1" it was filled
        // with.
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(fd->mem_value.isEmpty());
    }

    void comboCellSelectsCodeZeroForBlank()
    {
        StudyFixture s;
        Field *f = s.field(Field::TYPE_CHECK);
        // Code 0 gets no label on purpose: its item then shows the code in the label's place, "0:
        // 0".
        f->setValue(0, 0);
        f->setValue(1, 1);
        f->setLabel(1, QStringLiteral("Done"));
        auto fd = s.data(EDC_TYPE_CHECK, f);
        QWidget parent;
        VXcellWidget factory;
        auto *combo = qobject_cast<VXcomboCell *>(factory.createEditor(&parent, 10, fd.get()));
        QVERIFY(combo);
        QCOMPARE(combo->itemText(0), QStringLiteral("0: 0"));
        // Moves off the first item, so that the return to index 0 for a blank value is a visible
        // change. With no item of code 0, as in the test before, a blank leaves the selection
        // alone.
        factory.setValue(10, QStringLiteral("1"));
        QCOMPARE(combo->currentIndex(), 1);
        factory.setValue(10, QString());
        QCOMPARE(combo->currentIndex(), 0);
    }

    void textCellHeight()
    {
        StudyFixture s;
        QWidget parent;
        VXcellWidget factory;
        factory.preferences = FieldData::ExpandText;
        // A reason text: 500 characters in 40 a row is 12 rows, cut to 5.
        auto reason = s.column(EDC_TYPE_TEXT, s.reasons, 9);
        auto *cell = qobject_cast<VXtextCell *>(factory.createEditor(&parent, 9, reason.get()));
        QVERIFY(cell);
        // Measured in the cell's own font, so the expected width of 40 characters holds whatever
        // font the machine uses.
        const int w = cell->fontMetrics().boundingRect(QStringLiteral("D")).width();
        QCOMPARE(cell->minimumSize(), QSize(40 * w, 140));

        Field *f = s.field(Field::TYPE_STRING, QString(), 60);
        f->displayLen = 40;
        auto fd = s.data(EDC_TYPE_TEXT, f);
        cell = qobject_cast<VXtextCell *>(factory.createEditor(&parent, 10, fd.get()));
        // 60 characters at 40 a row spill onto a second row. The heights agree: 56 is 2 times 28,
        // as 140 above is 5 times 28.
        QCOMPARE(cell->minimumSize(), QSize(40 * w, 56));
        // Without ExpandText the text length plays no part, and the 40 in the expected size is
        // pixels, not characters.
        factory.preferences = 0;
        cell = qobject_cast<VXtextCell *>(factory.createEditor(&parent, 10, fd.get()));
        QCOMPARE(cell->minimumSize(), QSize(40, 24));
    }

    void textCellKeepsItsLength()
    {
        StudyFixture s;
        Field *f = s.field(Field::TYPE_STRING, QString(), 5);
        f->displayLen = 3;
        auto fd = s.data(EDC_TYPE_TEXT, f);
        QWidget parent;
        VXcellWidget factory;
        auto *cell = qobject_cast<VXtextCell *>(factory.createEditor(&parent, 10, fd.get()));
        QVERIFY(cell);
        // The limit is the stored length of 5, not the display length of 3.
        QCOMPARE(cell->max_length, 5);
        parent.show();
        QTest::keyClicks(cell, QStringLiteral("abcd"));
        QTextCursor c = cell->textCursor();
        c.setPosition(2);
        cell->setTextCursor(c);
        // Made after "abcd" was typed, so only the beeps for "xy" are counted.
        Beeps beeps;
        QTest::keyClicks(cell, QStringLiteral("xy"));
        // With the cursor after "ab", the x makes "abxcd" and fills the cell. The y still goes in
        // at the cursor, the d is pushed off the end with one beep, and the cursor stands after
        // the y at 4.
        QCOMPARE(cell->toPlainText(), QStringLiteral("abxyc"));
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(cell->textCursor().position(), 4);
    }

    void lineCellRoomForCodes()
    {
        StudyFixture s;
        s.study.missingMap.map.insert(QStringLiteral("ND!"), QStringLiteral("Not done"));
        Field *f = s.field(Field::TYPE_STRING, QString(), 5);
        auto fd = s.data(EDC_TYPE_STRING, f);
        QWidget parent;
        VXcellWidget factory;
        auto *cell = qobject_cast<VXlineCell *>(factory.createEditor(&parent, 10, fd.get()));
        QVERIFY(cell);
        // The line takes more than the 5 characters the field stores, so a longer code can be
        // typed in place of a value.
        QCOMPARE(cell->maxLength(), 10);
        QVERIFY(factory.setValue(10, QStringLiteral("abc")));
        // Filling the editor is no change of the column's value.
        QVERIFY(fd->mem_value.isEmpty());
        QCOMPARE(factory.getValue(10), QStringLiteral("abc"));
        // The factory answers only for the column it opened: another column reads as empty and
        // refuses a value.
        QCOMPARE(factory.getValue(11), QString());
        QVERIFY(!factory.setValue(11, QStringLiteral("x")));
    }

    void returnInTextCells()
    {
        StudyFixture s;
        Field *f = s.field(Field::TYPE_STRING, QString(), 50);
        f->displayLen = 10;
        QWidget parent;
        parent.show();
        VXcellWidget factory;
        // The third argument marks a column of the import grid. This data is made by hand, so
        // study and field are set here before the editor is created.
        auto grid = std::make_unique<FieldData>(EDC_TYPE_TEXT, 10, true);
        grid->study = &s.study;
        grid->field = f;
        auto *cell = qobject_cast<VXtextCell *>(factory.createEditor(&parent, 10, grid.get()));
        QVERIFY(cell);
        QSignalSpy ret(cell, &VXtextCell::ReturnKeyPressed);
        // In the grid, Return is handed on as a signal and leaves no line break; in a listing,
        // below, it is ordinary text input and gives no signal.
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(ret.count(), 1);
        QVERIFY(cell->toPlainText().isEmpty());

        auto listing = s.data(EDC_TYPE_TEXT, f);
        cell = qobject_cast<VXtextCell *>(factory.createEditor(&parent, 10, listing.get()));
        QSignalSpy none(cell, &VXtextCell::ReturnKeyPressed);
        QTest::keyClicks(cell, QStringLiteral("a"));
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(none.count(), 0);
        QVERIFY(cell->toPlainText().contains(QLatin1Char('\n')));
    }

    void barIsRefusedInCells()
    {
        StudyFixture s;
        Field *line = s.field(Field::TYPE_STRING, QString(), 5);
        Field *text = s.field(Field::TYPE_STRING, QString(), 50, 11);
        text->displayLen = 10;
        auto lineData = s.data(EDC_TYPE_STRING, line);
        auto textData = s.data(EDC_TYPE_TEXT, text);
        QWidget parent;
        parent.show();
        // View mode must not change the outcome: the bar is refused with a beep either way. The
        // fixture's record lines use the bar between values, so one inside a value would split it.
        for (bool view : { false, true }) {
            VXcellWidget factory;
            factory.setViewMode(view);
            QWidget *cells[] = { factory.createEditor(&parent, 10, lineData.get()), nullptr };
            // A second factory keeps both cells open at once, each readable by its own column at
            // the end.
            VXcellWidget other;
            other.setViewMode(view);
            cells[1] = other.createEditor(&parent, 11, textData.get());
            for (QWidget *cell : cells) {
                // Counted anew for each cell, so one beep from each is required, not two from one.
                Beeps beeps;
                QTest::keyClick(cell, Qt::Key_Bar);
                QCOMPARE(beeps.count(), 1);
            }
            QVERIFY(factory.getValue(10).isEmpty());
            QVERIFY(other.getValue(11).isEmpty());
        }
    }

    void whoGetsNoEditor()
    {
        StudyFixture s;
        QWidget parent;
        VXcellWidget factory;
        QVERIFY(!factory.createEditor(&parent, 10, nullptr));
        Field *f = s.field(Field::TYPE_STRING, QString(), 5);
        auto fd = s.data(EDC_TYPE_STRING, f);
        // The same kind of column gets a line editor when no missing code is set.
        fd->missing_value = QStringLiteral("NA");
        QVERIFY(!factory.createEditor(&parent, 10, fd.get()));
        // A refused column is not remembered: the factory still has none open.
        QCOMPARE(factory.column, -1);
        // A string field does not help here; the column type decides, and this one has no cell
        // editor.
        auto combo = s.data(EDC_TYPE_COMBO, f);
        QVERIFY(!factory.createEditor(&parent, 10, combo.get()));
        // In the import grid a scale is typed into a line.
        auto vas = std::make_unique<FieldData>(EDC_TYPE_VAS, 10, true);
        QVERIFY(qobject_cast<VXlineCell *>(factory.createEditor(&parent, 10, vas.get())));
    }

    void vasCellTakesTheFieldsRange()
    {
        StudyFixture s;
        Field *f = s.field(Field::TYPE_VAS, QString(), 2);
        // The larger value is at the left end. The cell sorts the two, so its minimum is 0 and its
        // maximum 10.
        f->leftValue = 10;
        f->rightValue = 0;
        auto fd = s.data(EDC_TYPE_VAS, f);
        QWidget parent;
        VXcellWidget factory;
        auto *cell = qobject_cast<VXvasCell *>(factory.createEditor(&parent, 10, fd.get()));
        QVERIFY(cell);
        QCOMPARE(cell->min_value, 0);
        QCOMPARE(cell->max_value, 10);
        QVERIFY(factory.setValue(10, QStringLiteral("5")));
        QCOMPARE(cell->getValue(), QStringLiteral("5"));
        // Out of the field's range: nothing changes.
        factory.setValue(10, QStringLiteral("50"));
        QCOMPARE(cell->getValue(), QStringLiteral("5"));
    }
};

OST_TEST(CellEditorTest)
#include "tst_celleditors.moc"
