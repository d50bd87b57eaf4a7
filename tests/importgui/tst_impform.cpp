/*
 * Takes the import wizard from loading a file through mapping and value checks to apply, revert,
 * filters and saved maps. Each test builds a Wizard around its own study, and load() brings in a
 * file by pressing OK inside the modal input step. The tests then work on two tables: one lists
 * the input columns, the other the plate fields, with the mapped column in cell 0 and the fixed
 * value in cell 6. Slots are called directly, so answers to the windows they open must be queued
 * first.
 */
#include "OstTest.h"

#include "ImpFixture.h"
#include "entry/FieldData.h"
#include "import/core/ImpData.h"
#include "import/core/ImpMap.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpTable.h"
#include "model/Field.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/DisplayForm.h"
#include "widgets/DndTableWidget.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTimer>
#include <QValidator>
#include <memory>

namespace {

// The fixture study with plates 2 and 10 (and 501, never offered), a
// missing-value code, and the wizard set to it.
struct Wizard
{
    impfixture::VitalsStudy s;
    ImpForm form;
    QTemporaryDir dir;

    Wizard()
    {
        fixture::plate(s.study, 10)->description = QStringLiteral("Labs");
        fixture::plate(s.study, 501)->description = QStringLiteral("QC reports");
        s.plate->description = QStringLiteral("Vitals");
        s.study.missingMap.map.insert(QStringLiteral("-1"), QStringLiteral("Not done"));
        // Called last, because the plate choices and the missing-value menu are made from what the
        // study holds by now. plateChoices calls it again after changing the permissions for the
        // same reason.
        form.setStudy(&s.study);
    }

    QString write(const QString &text)
    {
        const QString path = dir.filePath(QStringLiteral("vitals.dat"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return path;
    }

    // Loads the file into the plate choice, pressing OK in the input step.
    bool load(const QString &text, int choice = 0, bool header = true)
    {
        ImpFile *step = form.inputFileStep();
        step->fileVal->setText(write(text));
        step->fldCk->setChecked(header);
        // The choice is an index into plateChoices(): 0 is plate 2, 1 is plate 10, 2 is 510 and 3
        // is 511.
        step->pltBox->setCurrentIndex(choice);
        // slotLoad() blocks in the input step's own event loop, so the OK press has to be queued
        // before it; the zero timer fires once that loop runs. Queued after slotLoad(), it would
        // come too late to end the step.
        QTimer::singleShot(0, step, &ImpFile::slotOK);
        form.slotLoad();
        return form.importData() && form.currentPlate() > 0;
    }

    QTableWidgetItem *value(int row) const { return form.plateFieldTable()->item(row, 6); }
    bool marked(int row) const { return value(row)->background().style() != Qt::NoBrush; }
};

// The columns stand in the order of the plate's fields, so mapping by position pairs Patient with
// PID and Pulse with PULSE. The third record has visit 9 where the others have 1, and an apply
// counts 2 of 3 as valid.
const QString kRows = QStringLiteral("Status|Level|Image|Study|Plate|Visit|Patient|Pulse\n"
                                     "1|1|0001R0000001|254|2|1|1500|72\n"
                                     "1|1|0001R0000002|254|2|1|1501|80\n"
                                     "1|1|0001R0000003|254|2|9|1502|64\n");

} // namespace

class ImpFormTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { ModalSeam::clear(); }

    void plateChoices()
    {
        Wizard w;
        QCOMPARE(w.form.plateChoices(),
            QStringList({ "002 - Vitals", "010 - Labs", "510 - metadata - Reasons", "511 - metadata - Queries" }));
        QCOMPARE(w.form.inputFileStep()->pltBox->count(), 4);
        QVERIFY(w.form.loadBtn->isEnabled());
        QVERIFY(w.form.missingValueMenu());
        QCOMPARE(w.form.missingValueMenu()->actions().value(0)->text(), QStringLiteral("-1\tNot done"));

        // No permission set: no choices, nothing to load.
        delete w.s.study.userPerm;
        // The study must not keep the freed pointer, since it is handed to setStudy() again on the
        // next line.
        w.s.study.userPerm = nullptr;
        w.form.setStudy(&w.s.study);
        QVERIFY(w.form.plateChoices().isEmpty());
        QVERIFY(!w.form.loadBtn->isEnabled());
    }

    // A load names the file and the plate, lists the input columns and the
    // plate fields, and counts the rows; a cancelled input step leaves the
    // wizard empty.
    void loadAndCount()
    {
        Wizard w;
        QVERIFY(w.load(kRows));
        QCOMPARE(
            w.form.windowTitle(), QStringLiteral("Ostrella - Import Data from '%1'").arg(w.dir.filePath("vitals.dat")));
        QCOMPARE(w.form.fileLbl->text(), QStringLiteral("vitals.dat"));
        QCOMPARE(w.form.pltLbl->text(), QStringLiteral("Plate: 002 - Vitals"));
        QCOMPARE(w.form.dataFieldTable()->rowCount(), 8);
        QCOMPARE(w.form.dataFieldTable()->item(6, 0)->text(), QStringLiteral("7 -Patient"));
        QCOMPARE(w.form.msgLbl->text(), QStringLiteral("3 records"));
        QVERIFY(!w.form.saveBtn->isEnabled());
        QVERIFY(w.form.applyBtn->isEnabled());

        // Typing into the plate line is taken back at once.
        w.form.pltLbl->insert(QStringLiteral("x"));
        QCOMPARE(w.form.pltLbl->text(), QStringLiteral("Plate: 002 - Vitals"));

        w.form.slotMapAll();
        w.form.slotApply();
        QVERIFY(w.form.datFm->isVisibleTo(&w.form));
        QCOMPARE(w.form.msgLbl->text(), QStringLiteral("Valid: 2/3 records"));
        QVERIFY(w.form.saveBtn->isEnabled());

        // The input step answers 0, as a cancel does. The cancelled load also drops the earlier
        // one: titles, plate and columns go back to the empty state.
        ModalSeam::setNextAnswer(QStringLiteral("ImpFile"), 0);
        w.form.slotLoad();
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Ostrella - Import Data"));
        QCOMPARE(w.form.fileLbl->text(), QStringLiteral("input data file"));
        QCOMPARE(w.form.pltLbl->text(), QStringLiteral("Vessaro plate"));
        QCOMPARE(w.form.currentPlate(), 0);
        QCOMPARE(w.form.dataFieldTable()->rowCount(), 0);
    }

    // Escape neither closes nor clears the wizard; closing empties it but
    // keeps the field map.
    void escapeAndClose()
    {
        Wizard w;
        w.form.show();
        QVERIFY(w.load(kRows));
        // Set after the load, since a map already marked as loaded would be applied by the load
        // itself.
        w.form.fieldMap()->isLoaded = true;
        w.form.fieldMap()->mapFile = QStringLiteral("kept.map");
        // The key goes to a child table; a key that a child leaves alone travels up to the form,
        // which must not take it as a close.
        QTest::keyClick(w.form.dataFieldTable(), Qt::Key_Escape);
        QVERIFY(w.form.isVisible());
        QVERIFY(w.form.importData());
        w.form.close();
        QVERIFY(!w.form.isVisible());
        QVERIFY(!w.form.importData());
        QCOMPARE(w.form.dataFieldTable()->rowCount(), 0);
        QCOMPARE(w.form.plateFieldTable()->rowCount(), 0);
        QVERIFY(w.form.fieldMap()->isLoaded);
    }

    // The value cells start as the plate needs them; the patient id must
    // be mapped.
    void valueCells()
    {
        Wizard w;
        QVERIFY(w.load(kRows));
        QCOMPARE(w.value(0)->text(), QStringLiteral("1"));
        QCOMPARE(w.value(2)->text(), QStringLiteral("0000/0000000"));
        QVERIFY(!(w.value(2)->flags() & Qt::ItemIsEditable));
        QCOMPARE(w.value(3)->text(), QStringLiteral("254"));
        QCOMPARE(w.value(4)->text(), QStringLiteral("2"));
        QCOMPARE(w.value(5)->text(), QStringLiteral("1"));
        // A default would put the same patient in each record, so this cell holds a placeholder
        // until an input column is mapped.
        QCOMPARE(w.value(6)->text(), QStringLiteral("-Map Required-"));
        const int last = w.form.plateFieldTable()->rowCount() - 1;
        QCOMPARE(w.value(last)->text(), QStringLiteral("-Not Applicable-"));
        QCOMPARE(w.form.plateFieldTable()->item(last, 1)->text(), QStringLiteral("VXMODIFY"));
        QCOMPARE(ImpForm::typeName(w.form.importData()->getFieldData(8)), QStringLiteral("date"));
        QCOMPARE(ImpForm::typeName(w.form.importData()->getFieldData(9)), QStringLiteral("unknown"));
    }

    // A value cell refuses "|", typed (the editor's validator)
    // or set (taken out again).
    void valueCellsRefuseBar()
    {
        Wizard w;
        QVERIFY(w.load(kRows));
        DndTableWidget *plate = w.form.plateFieldTable();
        // Saved map values are joined with bars, as mapFileRoundTrip shows, so a bar inside a
        // value would split it in two. Text set by code bypasses the editor and its validator, so
        // the cell has to strip the bar itself.
        w.value(7)->setText(QStringLiteral("7|2"));
        QCOMPARE(w.value(7)->text(), QStringLiteral("72"));
        const QModelIndex cell = plate->model()->index(7, 6);
        // The viewport is the editor's parent, but this pointer owns it. Declared after the
        // wizard, it is deleted first, which takes it off the viewport's child list before the
        // form is destroyed.
        std::unique_ptr<QWidget> editor(
            plate->itemDelegateForColumn(6)->createEditor(plate->viewport(), QStyleOptionViewItem(), cell));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        QVERIFY(line && line->validator());
        QString text = QStringLiteral("a|b");
        int pos = 0;
        QCOMPARE(line->validator()->validate(text, pos), QValidator::Invalid);
        text = QStringLiteral("ab");
        QCOMPARE(line->validator()->validate(text, pos), QValidator::Acceptable);
    }

    // ">" maps below the lowest mapped row; with the last row mapped
    // nothing more maps.
    void mapAndUnmap()
    {
        Wizard w;
        QVERIFY(w.load(kRows));
        DndTableWidget *data = w.form.dataFieldTable();
        DndTableWidget *plate = w.form.plateFieldTable();
        QVERIFY(w.form.mapField(0, 0));
        QVERIFY(w.form.mapField(6, 5));
        QVERIFY(!w.form.mapField(1, 5));
        // The lowest mapped row is 5, so Level lands in row 6 although rows 1 to 4 are free.
        QVERIFY(w.form.mapFieldByRow(1));
        QCOMPARE(plate->item(6, 0)->text(), QStringLiteral("2 -Level"));
        QVERIFY(data->item(1, 0)->text().isEmpty());
        QVERIFY(w.form.unmapFieldByRow(6));
        QCOMPARE(data->item(1, 0)->text(), QStringLiteral("2 -Level"));
        QCOMPARE(data->currentRow(), 1);
        const int last = plate->rowCount() - 1;
        // Rows above are still free, but the next mapping would have to go below the last row, so
        // it is refused. slotCheckMap() then turns off both add buttons to match.
        QVERIFY(w.form.mapField(2, last));
        QVERIFY(!w.form.mapFieldByRow(3));
        w.form.slotCheckMap();
        QVERIFY(!w.form.addBtn->isEnabled() && !w.form.addAllBtn->isEnabled());

        // Moving a mapping up swaps it with a mapped neighbour.
        w.form.slotUnmapAll();
        // Status sits in row 1 and Level in row 2. Moving row 2 up swaps them, and the current row
        // follows Level to row 1.
        QVERIFY(w.form.mapField(0, 1));
        QVERIFY(w.form.mapField(1, 2));
        plate->setCurrentCell(2, 0);
        w.form.slotMoveUp();
        QCOMPARE(plate->item(1, 0)->text(), QStringLiteral("2 -Level"));
        QCOMPARE(plate->item(2, 0)->text(), QStringLiteral("1 -Status"));
        QCOMPARE(plate->currentRow(), 1);
        QVERIFY(w.form.revertBtn->isEnabled());
    }

    // The apply lists every problem in one window and applies nothing.
    void applyProblems()
    {
        Wizard w;
        QVERIFY(w.load(kRows));
        QVERIFY(w.form.mapField(0, 0));
        // Level 0 does not go with record status 1, which gives the inconsistent entry. VISIT is
        // left with neither a mapping nor a value, and the bad PULSE text is marked as soon as it
        // is set, before the apply.
        w.value(1)->setText(QStringLiteral("0"));
        w.value(5)->setText(QString());
        w.value(7)->setText(QStringLiteral("abc"));
        QVERIFY(w.marked(7));
        DisplayForm::setNextAnswer(0);
        w.form.slotApply();
        const QString text = ModalSeam::lastText();
        QVERIFY2(text.startsWith(QStringLiteral("Map is required for fields:\n  7 PID\n\nMap or default value is "
                                                "required for fields:\n  6 VISIT\n\nDefault value is invalid on "
                                                "fields:\n  8 PULSE\n\nDefault value is inconsistent on fields:\n"
                                                "  2 VXVALID: not match record status")),
            qPrintable(text));
        QVERIFY(w.form.pltFm->isVisibleTo(&w.form));
        QVERIFY(w.form.appliedColumns().isEmpty());

        // Status 3 makes level 0 consistent; nothing mapped leaves out the
        // mapping sections.
        w.form.slotUnmapAll();
        w.value(0)->setText(QStringLiteral("3"));
        w.value(7)->setText(QString());
        DisplayForm::setNextAnswer(0);
        // Blanks the last recorded text, so an empty text after the apply shows that no window
        // came up. PID is still unmapped and VISIT still empty, yet neither is reported while
        // nothing at all is mapped.
        ModalSeam::noteShown(QString(), QString(), QString());
        w.form.slotApply();
        QVERIFY(ModalSeam::lastText().isEmpty());
        QVERIFY(!w.form.importData()->isMapped(-1));
    }

    // The keys of a query's record are checked on plate 511.
    void queryKeys_data()
    {
        // The row selects a value cell of plate 511: 4 holds the target plate, 5 the visit and 7
        // the field number. The last column is the text left in the cell: 002 is rewritten as 2,
        // while a refused 2.0 stays as typed.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bad");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plate 0") << 4 << "0" << true << "0";
        QTest::newRow("plate 502") << 4 << "502" << true << "502";
        QTest::newRow("no such plate") << 4 << "7" << true << "7";
        QTest::newRow("plate 002") << 4 << "002" << false << "2";
        QTest::newRow("visit 65536") << 5 << "65536" << true << "65536";
        QTest::newRow("visit 65535") << 5 << "65535" << false << "65535";
        QTest::newRow("field 1") << 7 << "1" << true << "1";
        QTest::newRow("field 1000") << 7 << "1000" << true << "1000";
        QTest::newRow("field 2.0") << 7 << "2.0" << true << "2.0";
        QTest::newRow("field 3") << 7 << "3" << false << "3";
    }
    void queryKeys()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(bool, bad);
        QFETCH(QString, shown);
        Wizard w;
        QVERIFY(w.load(kRows, 3));
        QCOMPARE(w.form.currentPlate(), 511);
        QVERIFY(w.value(4)->text().isEmpty());
        QCOMPARE(w.value(15)->text(), QStringLiteral("2"));
        QCOMPARE(w.value(18)->text(), QStringLiteral("-Not Applicable-"));
        w.value(row)->setText(text);
        QCOMPARE(w.marked(row), bad);
        QCOMPARE(w.value(row)->text(), shown);
    }

    // A field number beyond the target plate's fields is marked, and
    // changing the plate re-checks it.
    void queryFieldAgainstPlate()
    {
        Wizard w;
        QVERIFY(w.load(kRows, 3));
        // The target plate is still empty, so there is no field count to hold 9 against and it
        // passes.
        w.value(7)->setText(QStringLiteral("9"));
        QVERIFY(!w.marked(7));
        w.value(4)->setText(QStringLiteral("2"));
        QVERIFY(!w.marked(7));
        QVERIFY(w.value(7)->toolTip().contains(QStringLiteral("NOTE")));
        // Plate 2 takes field numbers up to 9: that one got just a note in its tooltip, while 10
        // is marked.
        w.value(7)->setText(QStringLiteral("10"));
        QVERIFY(w.marked(7));
        w.value(7)->setText(QStringLiteral("3"));
        QVERIFY(!w.marked(7));
        // Plate 10 has no fields of its own.
        w.value(4)->setText(QStringLiteral("10"));
        // Cell 7 still holds 3, which passed for plate 2; editing cell 4 alone must mark it.
        QVERIFY(w.marked(7));
    }

    // Cell menus: named by plate and field, "_NA" for an essential field,
    // with the missing codes and, for a date, the calendar.
    void cellMenus()
    {
        Wizard w;
        // Where a field has a parent, the essential level is set on the parent and the field takes
        // it from there. This must come before the load, after which the menus and their names are
        // read.
        Field *seen = w.s.plate->getField(8);
        (seen->parentField() ? seen->parentField() : seen)->setValueRequired(Field::VALUE_ESSENTIAL);
        QVERIFY(seen->isEssential());
        QVERIFY(w.load(kRows));
        // The list has one entry per field, with a null pointer where a cell has no menu, as for
        // the patient id in row 6. Test an entry before using it.
        const QList<QMenu *> &menus = w.form.cellMenus();
        QCOMPARE(menus.size(), w.form.importData()->getAllFieldData().size());
        QVERIFY(!menus.at(6));
        QVERIFY(menus.at(7));
        QCOMPARE(menus.at(7)->objectName(), QStringLiteral("ufm_plt002f007"));
        QCOMPARE(menus.at(8)->objectName(), QStringLiteral("ufm_plt002f008_NA"));
        QStringList texts;
        for (QAction *a : menus.at(8)->actions())
            texts.append(a->objectName().isEmpty() ? a->text() : a->objectName());
        QVERIFY(texts.contains(QStringLiteral("Mark Field Missing")));
        QVERIFY(texts.contains(QStringLiteral("ImpAct_Calendar")));
    }

    // A choice kept in one box offers each code of its table once.
    void aSingleBoxChoiceOffersEachCodeOnce()
    {
        Wizard w;
        Field *arm = w.s.plate->getField(10);
        QVERIFY(arm && arm->getType() == Field::TYPE_CHOICE);
        Field *owner = arm->parentField() ? arm->parentField() : arm;
        // Box i gets code i, and the empty label of code 0 is offered as (none).
        const QStringList labels { QString(), QStringLiteral("Male"), QStringLiteral("Female") };
        for (int i = 0; i < labels.size(); ++i) {
            owner->codings.values.insert(i, static_cast<unsigned short>(i));
            owner->codings.labels.insert(i, labels.at(i));
        }
        QVERIFY(w.load(kRows));
        QStringList codes;
        for (const QMenu *menu : w.form.cellMenus()) {
            if (!menu)
                continue;
            QStringList texts;
            for (const QAction *a : menu->actions()) {
                // Code entries have a tab between code and label, which tells them from plain
                // actions. The menu is found by its Male entry, and comparing its whole list
                // catches a code offered twice.
                if (a->text().contains(QLatin1Char('\t')))
                    texts.append(a->text());
            }
            if (texts.contains(QStringLiteral("1\tMale")))
                codes = texts;
        }
        QCOMPARE(codes, QStringList({ "0\t(none)", "1\tMale", "2\tFemale" }));
    }

    // A saved map lists one entry per row; read back, it restores the
    // mapping and the values. One of another plate asks first.
    void mapFileRoundTrip()
    {
        Wizard w;
        QVERIFY(w.load(kRows));
        QVERIFY(w.form.mapField(6, 6));
        QVERIFY(w.form.mapField(7, 7));
        w.value(1)->setText(QStringLiteral("2"));
        const QString path = w.dir.filePath(QStringLiteral("v.map"));
        FileDialogSeam::setNextAnswer({ path });
        w.form.slotSaveMap();
        const int rows = w.form.plateFieldTable()->rowCount();
        // Each entry ends with a bar, the last one too, so bars and rows are equal in number. Rows
        // 0 to 5 are unmapped and give six bars before 7, the one-based number of Patient. In
        // mapValue the patient id is saved empty, without its placeholder.
        QCOMPARE(w.form.fieldMap()->mapField.count(QLatin1Char('|')), rows);
        QVERIFY(w.form.fieldMap()->mapField.startsWith(QStringLiteral("||||||7|8|")));
        QVERIFY(w.form.fieldMap()->mapValue.startsWith(QStringLiteral("1|2|0000/0000000|254|2|1||")));

        w.form.slotUnmapAll();
        w.value(1)->setText(QStringLiteral("1"));
        FileDialogSeam::setNextAnswer({ path });
        w.form.slotReadMap();
        QCOMPARE(w.form.plateFieldTable()->item(6, 0)->text(), QStringLiteral("7 -Patient"));
        QCOMPARE(w.form.plateFieldTable()->item(7, 0)->text(), QStringLiteral("8 -Pulse"));
        QCOMPARE(w.value(1)->text(), QStringLiteral("2"));

        // Read once, a map is applied to every later load: clear it first.
        w.form.fieldMap()->clear();
        QVERIFY(w.load(kRows, 1));
        FileDialogSeam::setNextAnswer({ path });
        // The wizard now holds plate 10, so the map of plate 2 brings up the question. Answer 0 is
        // No, and neither the mapping nor the loaded flag may change.
        AskForm::setNextAnswer(0);
        w.form.slotReadMap();
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("This map file is for another plate 2!")));
        QVERIFY(w.form.plateFieldTable()->item(6, 0)->text().isEmpty());
        QVERIFY(!w.form.fieldMap()->isLoaded);
    }

    // Revert puts the applied mapping and values back; filters count rows.
    void revertAndFilter()
    {
        Wizard w;
        QVERIFY(w.load(kRows));
        w.form.slotMapAll();
        w.form.slotApply();
        QCOMPARE(w.form.appliedColumns().value(6), 6);
        // The apply switched to the data view. The edits below are made back in the mapping view
        // and stay unapplied, so Revert has something to undo.
        w.form.slotShowMap();
        w.form.slotUnmapAll();
        w.value(0)->setText(QStringLiteral("2"));
        w.form.slotRevert();
        QCOMPARE(w.form.plateFieldTable()->item(6, 0)->text(), QStringLiteral("7 -Patient"));
        QCOMPARE(w.value(0)->text(), QStringLiteral("1"));
        QVERIFY(!w.form.revertBtn->isEnabled());

        // Filter 1 keeps the one invalid record, hence 0 of 1, and with no valid record in view
        // Save is off.
        w.form.invalidCk->setChecked(true);
        QCOMPARE(w.form.filter(), 1);
        QCOMPARE(w.form.msgLbl->text(), QStringLiteral("Valid: 0/1 records"));
        QVERIFY(!w.form.saveBtn->isEnabled());
        // With all four boxes checked no kind of record is left out, which is the same as no
        // filter: the number returns to 0 and the count to 2 of 3.
        for (QCheckBox *box : { w.form.illegalCk, w.form.autoCk, w.form.noprobCk })
            box->setChecked(true);
        QCOMPARE(w.form.filter(), 0);
        QCOMPARE(w.form.msgLbl->text(), QStringLiteral("Valid: 2/3 records"));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below, after the
// class; otherwise its meta-object code would be undefined at link time.
OST_TEST(ImpFormTest)
#include "tst_impform.moc"
