/*
 * Exercises the expression editor dialog by filling its tables and then clicking or typing in them
 * as a user would. Fields come either from a list or from a table view, and populateFields() has
 * to be called again after the source, the rights or the plate change. Selecting a field fills the
 * code table, and clicking an entry in a table appends it to the expression text. The tests check
 * the text, which fields are listed for which user, and the labels around them.
 */
#include "OstTest.h"

#include "ExprFixture.h"
#include "expr/gui/ExprForm.h"
#include "login/EdcUserPerm.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QTextEdit>

using namespace exprfx;

namespace {

// Making the cell current first triggers whatever follows the selection, such as filling the
// codes; the click then inserts the entry. The rectangle is in viewport coordinates, so the event
// goes to the viewport and not to the table itself. The cell must hold an item.
void click(QTableWidget *table, int row, int column = 0)
{
    table->setCurrentCell(row, column);
    const QRect rect = table->visualItemRect(table->item(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

// Returns the first row whose text matches exactly, or -1. Cells without an item are skipped, and
// tests use -1 to show that a field is not listed.
int rowOf(QTableWidget *table, const QString &text, int column = 0)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, column) && table->item(r, column)->text() == text)
            return r;
    return -1;
}

// Unlike rowOf(), this needs an item in every row of the column.
QStringList column(QTableWidget *table, int c)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out.append(table->item(r, c)->text());
    return out;
}

// The signed-in user's rights from the demo study's permission file.
EdcUserPerm *permFrom(Study *study, const char *user)
{
    // Has a lasting effect on the study: its number is set to match the folder the permission file
    // is read from.
    study->number = 254;
    auto *perm = new EdcUserPerm(study, QString::fromLatin1(user));
    QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/perms/") + QString::fromLatin1(user) + ".xml");
    if (f.open(QIODevice::ReadOnly)) {
        QString error;
        perm->loadXml(f.readAll(), false, error, nullptr);
    }
    // The caller takes over the object, and the tests hand it to the study. If the file can't be
    // opened, the object comes back without rights loaded from it.
    return perm;
}

} // namespace

class TestExprForm : public QObject
{
    Q_OBJECT

private slots:
    void fixedTables()
    {
        ExprForm form(nullptr);
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Expression Editor"));
        QCOMPARE(form.symTbl->rowCount(), 16);
        QCOMPARE(form.funcTbl->rowCount(), 15);
        // Other tests click symbols by row number, so the order matters: row 1 is the closing
        // bracket, row 2 is "==" and row 11 is "&&".
        QCOMPARE(form.symTbl->item(11, 0)->text(), QStringLiteral("&&"));
        QCOMPARE(form.funcTbl->item(11, 1)->text(), QStringLiteral("( )"));
        QVERIFY(form.funcTbl->item(0, 1)->toolTip().startsWith(QStringLiteral("concat(s1, s2): join")));
        QVERIFY(form.funcLbl->toolTip().endsWith(QStringLiteral("  tan(n),  tanh(n)")));
        QVERIFY(form.exprVal->property("VX_allow_pipe").toBool());
        // A default button would react to Return, which in this dialog has to insert the selected
        // entry instead.
        QVERIFY(!form.okBtn->autoDefault() && !form.cancelBtn->isDefault());
    }

    void appendingEntries()
    {
        ExprForm form(nullptr);
        // Mouse and key events need a window that is really on screen, hence the wait below.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // A function into an empty editor: no blank before it.
        click(form.funcTbl, 0);
        QCOMPARE(form.exprVal->toPlainText(), QStringLiteral("concat("));
        form.slotReset();
        QVERIFY(form.exprVal->toPlainText().isEmpty());
        // A function without arguments is inserted with both brackets, while concat is left open
        // for its arguments.
        click(form.funcTbl, rowOf(form.funcTbl, QStringLiteral("today")));
        QCOMPARE(form.exprVal->toPlainText(), QStringLiteral("today( )"));

        // Whatever the user typed is put on one line with single blanks.
        form.setExpression(QStringLiteral("  $(AGE)   >=\n  18  "));
        click(form.symTbl, 11);
        QCOMPARE(form.exprVal->toPlainText(), QStringLiteral("$(AGE) >= 18 &&"));
        // The caret has to end up behind the inserted text so that typing continues there.
        QCOMPARE(form.exprVal->textCursor().position(), form.exprVal->toPlainText().size());

        // Space and Return insert as a click does; Return closes nothing.
        form.funcTbl->setFocus();
        form.funcTbl->setCurrentCell(rowOf(form.funcTbl, QStringLiteral("year")), 0);
        QTest::keyClick(form.funcTbl, Qt::Key_Space);
        QCOMPARE(form.exprVal->toPlainText(), QStringLiteral("$(AGE) >= 18 && year("));
        form.symTbl->setCurrentCell(1, 0);
        QTest::keyClick(form.symTbl, Qt::Key_Return);
        QCOMPARE(form.exprVal->toPlainText(), QStringLiteral("$(AGE) >= 18 && year( )"));
        QVERIFY(form.isVisible());

        form.exprVal->setPlainText(QStringLiteral("\n  a ==\n\n b  "));
        // Reading the expression also joins lines and squeezes blanks, even if no entry was
        // inserted after the typing.
        QCOMPARE(form.getExpression(), QStringLiteral("a == b"));
    }

    void fieldsAndCodesOfAList()
    {
        Fixture fx(1);
        FieldData *sex = fx.list.fields[SEX];
        // Three boxes but four codes: code 0 stands for no box chosen and has its own label, so
        // the code table gets four rows.
        sex->field->addRect(QRect(0, 0, 10, 10));
        sex->field->addRect(QRect(20, 0, 10, 10));
        sex->field->addRect(QRect(40, 0, 10, 10));
        const char *labels[] = { "blank", "male", "female", "other" };
        for (int i = 0; i < 4; ++i) {
            sex->field->setValue(i, i);
            sex->field->setLabel(i, QString::fromLatin1(labels[i]));
        }
        FieldData *check = fx.list.fields[STATUS];
        // Turns the first row into a check field with a single box, which gives two codes.
        check->type = EDC_TYPE_CHECK;
        check->field = new Field(fx.plate->getModuleRefs().first(), true);
        check->field->addRect(QRect(0, 0, 10, 10));

        ExprForm form(nullptr);
        form.setListData(&fx.list, 0);
        form.setExpression(QString());
        form.populateFields();
        QCOMPARE(form.fldTbl->rowCount(), int(NCOLS));
        QCOMPARE(form.fldTbl->item(AGE, 0)->text(), QStringLiteral("12"));
        QCOMPARE(form.fldTbl->item(AGE, 1)->text(), QStringLiteral("AGE"));
        QCOMPARE(form.fldTbl->item(SEX, 3)->text(), QStringLiteral("choice (code)"));
        QCOMPARE(form.pltLbl->text(), QString()); // no study: no plate line

        // Selecting a row fills the codes: one per box and code 0.
        QCOMPARE(form.codeTbl->rowCount(), 2); // the check field of row 0
        form.fldTbl->setCurrentCell(SEX, 0);
        QCOMPARE(column(form.codeTbl, 0), QStringList({ "0", "1", "2", "3" }));
        QCOMPARE(column(form.codeTbl, 1), QStringList({ "blank", "male", "female", "other" }));
        // A field without codes has to empty the table, or the codes of SEX would remain on offer.
        form.fldTbl->setCurrentCell(NAME, 0);
        QCOMPARE(form.codeTbl->rowCount(), 0);

        form.fldTbl->setCurrentCell(SEX, 0);
        // Three clicks build a whole comparison: the field goes in as $(SEX), then the operator,
        // then the code from the clicked row.
        click(form.fldTbl, SEX);
        click(form.symTbl, 2);
        click(form.codeTbl, 1);
        QCOMPARE(form.getExpression(), QStringLiteral("$(SEX) == 1"));

        // With labels shown the label goes in as a text literal.
        form.setListData(&fx.list, 0x80000);
        form.setExpression(QStringLiteral("$(SEX) =="));
        form.populateFields();
        QCOMPARE(form.fldTbl->item(SEX, 3)->text(), QStringLiteral("choice (label)"));
        form.fldTbl->setCurrentCell(SEX, 0);
        // Row 2 is the code labelled "female"; the label is quoted because it enters the
        // expression as a text.
        click(form.codeTbl, 2);
        QCOMPARE(form.getExpression(), QStringLiteral("$(SEX) == \"female\""));
    }

    void hiddenFieldsWithheld()
    {
        Fixture fx(1, 2);
        ExprForm form(nullptr);
        form.setListData(&fx.list, 0);
        form.setStudy(&fx.study);

        form.populateFields(); // no rights: hidden fields listed
        QVERIFY(rowOf(form.fldTbl, QStringLiteral("SECRET"), 1) >= 0);

        fx.study.userPerm = permFrom(&fx.study, "siteuser"); // the study owns it
        // Rights are applied while the list is filled, so a change of user shows only after
        // another call.
        form.populateFields();
        QCOMPARE(form.pltLbl->text(), QStringLiteral("Page: 002 - Vital Signs"));
        QCOMPARE(rowOf(form.fldTbl, QStringLiteral("SECRET"), 1), -1);
        // A masked field is as secret as a hidden one.
        QCOMPARE(rowOf(form.fldTbl, QStringLiteral("MASKED"), 1), -1);
        // The study holds a plain pointer, so the old rights must be deleted before the new ones
        // take their place.
        delete fx.study.userPerm;
        fx.study.userPerm = permFrom(&fx.study, "monitor");
        form.populateFields();
        QVERIFY(rowOf(form.fldTbl, QStringLiteral("SECRET"), 1) >= 0);

        // The query, reason and lost-page lists list them always.
        fx.plate->number = 511;
        form.populateFields();
        QCOMPARE(form.pltLbl->text(), QStringLiteral("metadata - Queries"));
        QVERIFY(rowOf(form.fldTbl, QStringLiteral("SECRET"), 1) >= 0);
    }

    void tableSource()
    {
        Fixture fx(2);
        FakeTable view;
        view.list = &fx.list;
        view.headers = fx.list.generic;
        // A column hidden in the view must not be offered, which leaves one row less than there
        // are columns.
        view.hidden = { PID };
        ExprForm form(nullptr);
        form.setTable(&view);
        form.populateFields();
        QCOMPARE(form.fldTbl->rowCount(), int(NCOLS) - 1);
        QCOMPARE(rowOf(form.fldTbl, QStringLiteral("2:PID"), 1), -1);
        QVERIFY(rowOf(form.fldTbl, QStringLiteral("12:AGE"), 1) >= 0);

        // Numbered headers already carry the number.
        for (FieldData *d : std::as_const(fx.list.fields))
            d->preferences = 0x40000;
        view.headers = FakeList::numberedList(fx.list.generic, true);
        form.populateFields();
        QVERIFY(rowOf(form.fldTbl, QStringLiteral("12:AGE"), 1) >= 0);
        click(form.fldTbl, rowOf(form.fldTbl, QStringLiteral("12:AGE"), 1), 1);
        QCOMPARE(form.getExpression(), QStringLiteral("$(12:AGE)"));

        // The answer has to be queued before exec(), which would otherwise wait for a user.
        ModalSeam::setNextAnswer(QStringLiteral("ExprForm"), QDialog::Accepted);
        QCOMPARE(form.exec(), int(QDialog::Accepted));
    }

    void grab()
    {
        Fixture fx(1, 2);
        FieldData *sex = fx.list.fields[SEX];
        sex->field->addRect(QRect(0, 0, 10, 10));
        sex->field->setLabel(1, QStringLiteral("male"));
        sex->field->setValue(1, 1);
        fx.study.userPerm = permFrom(&fx.study, "monitor");
        ExprForm form(nullptr);
        form.setListData(&fx.list, 0);
        form.setStudy(&fx.study);
        form.setExpression(QStringLiteral("$(AGE) >= 18 && $(SEX) == 1"));
        form.populateFields();
        // Selects a coded field so that the code table is filled in the picture.
        form.fldTbl->setCurrentCell(rowOf(form.fldTbl, QStringLiteral("SEX"), 1), 0);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The picture is written only when the variable names a directory; without it the test
        // just checks that the filled dialog appears.
        const QString path = qEnvironmentVariable("OST_GRAB_DIR");
        if (!path.isEmpty())
            QVERIFY(form.grab().save(path + QStringLiteral("/exprform.png")));
    }
};

OST_TEST(TestExprForm)
#include "tst_exprform.moc"
