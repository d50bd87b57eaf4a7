/*
 * Checks how an expression is compiled against column headers and then matched against records or
 * table rows. Each test binds a source first, with setListData() or setTable(), then compiles with
 * checkSyntax(), and only then asks isRecMatch() or isMatch(), because binding anew drops what was
 * compiled. The cases fix how a cell's text becomes a number, a date or plain text, which depends
 * on the column's type, format and display preferences. Records hold stored values, while table
 * rows hold the texts as shown, so the two are read by different rules.
 */
#include "OstTest.h"

#include "ExprFixture.h"
#include "expr/ExprEval.h"

using namespace exprfx;

namespace {

// Counts the variables of the compiled expression by walking their linked list; an empty table
// gives 0.
int varCount(const ExprEval &ev)
{
    int n = 0;
    for (const var_s *v = ev.getVarTable(); v; v = v->next_var)
        ++n;
    return n;
}

} // namespace

class TestExprEval : public QObject
{
    Q_OBJECT

private slots:
    void compileErrors_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        // An empty text is refused before parsing, but blanks compile without an error. Matching
        // with them is covered by recordMatching().
        QTest::newRow("empty") << QString() << false << QStringLiteral("No expression specified");
        QTest::newRow("blanks") << QStringLiteral("   ") << true << QString();
        QTest::newRow("known field") << QStringLiteral("$(AGE) > 17") << true << QString();
        QTest::newRow("case matters") << QStringLiteral("$(age) > 17") << false
                                      << QStringLiteral("Field not found: '$(age)'");
        QTest::newRow("syntax") << QStringLiteral("$(AGE) >") << false << QStringLiteral("syntax error");
        QTest::newRow("blank in header") << QStringLiteral("$(AE grade) == 1") << false
                                         << QStringLiteral("syntax error");
        QTest::newRow("assignment refused") << QStringLiteral("$(AGE) = 1") << false << QStringLiteral("syntax error");
    }

    void compileErrors()
    {
        QFETCH(QString, expr);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        // With a single module on the plate, headers are used without a number.
        Fixture fx(1);
        ExprEval ev;
        ev.setListData(&fx.list, 0);
        QCOMPARE(ev.checkSyntax(expr), ok);
        QCOMPARE(ev.errorText, error);
    }

    void noSourceIsNoData()
    {
        ExprEval ev;
        // The source is checked before the text: with both missing, the error is about the data
        // and not about the empty expression.
        QVERIFY(!ev.checkSyntax(QString()));
        QCOMPARE(ev.errorText, QStringLiteral("No data to search"));
        ev.setListData(nullptr, 0);
        QVERIFY(!ev.checkSyntax(QStringLiteral("1")));
        QCOMPARE(ev.errorText, QStringLiteral("No data to search"));
        FakeTable view; // no list shown
        ev.setTable(&view);
        QVERIFY(!ev.checkSyntax(QStringLiteral("1")));
        QCOMPARE(ev.errorText, QStringLiteral("No data to search"));
        QVERIFY(!ev.isRecMatch(nullptr));
    }

    void recordMatching()
    {
        Fixture fx(1);
        ExprEval ev;
        ev.setListData(&fx.list, 0);
        // The records differ where the conditions look: the child has a partial date and an empty
        // name, and noAge has an empty age.
        Record *adultMale = fx.record(row("30", "1"));
        Record *child = fx.record(row("12", "1", "40.5", "2008/00/00", ""));
        Record *adultFemale = fx.record(row("45", "2"));
        Record *noAge = fx.record(row("", "1"));
        Record shortRecord(LocalLine::ofFile(QStringLiteral("1|1001|"))); // ends before the fields named

        QVERIFY(ev.checkSyntax(QStringLiteral("$(AGE) >= 18 && $(SEX) == 1 && $(AGE) < 99")));
        // The expression names three fields but AGE twice, so two variables are enough.
        QCOMPARE(varCount(ev), 2); // AGE resolved once
        QVERIFY(ev.isRecMatch(adultMale));
        QVERIFY(!ev.isRecMatch(child));
        QVERIFY(!ev.isRecMatch(adultFemale));
        QVERIFY(!ev.isRecMatch(noAge)); // an empty cell is text: arithmetic fails
        QVERIFY(!ev.isRecMatch(nullptr));
        // A variable that held a text holds a number again, and back; a
        // text evaluated in between leaves the expression's reading alone.
        QVERIFY(ev.isRecMatch(adultMale));
        QVERIFY(!ev.isRecMatch(noAge));
        // evaluate() runs a text of its own, here giving 0, and must not replace the compiled
        // expression that is matched again below.
        QCOMPARE(ev.evaluate("1 == 2"), 0);
        QVERIFY(ev.isRecMatch(adultMale));
        QVERIFY(!ev.isRecMatch(child));
        QVERIFY(ev.isRecMatch(adultMale));

        struct Case
        {
            const char *expr;
            Record *record;
            bool match;
        };
        // The comparisons show which type a cell was read as: a text compared with a number, or
        // the reverse, would not give the listed result. A number result of 0, as in AGE - AGE, is
        // no match, while a text result is one even when empty.
        const Case cases[] = {
            { "$(AGE) == \"\"", noAge, true },
            { "$(WEIGHT) == 40.5", child, true }, // a point in the format: real
            { "$(TIMEX) == \"12:30\"", adultMale, true }, // a colon and no point: text
            { "$(COUNT) + 1 == 8", adultMale, true }, // neither: integer
            { "$(VISDATE) == julian(\"2008/12/31\")", adultMale, true },
            { "$(VISDATE) == \"2008/00/00\"", child, true }, // a partial date stays text
            { "$(NAME)", child, true }, // a text result matches, even empty
            { "$(AGE) - $(AGE)", adultMale, false },
            { "$(SECRET) == \"\" && $(MASKED) == \"\"", adultMale, true }, // blinded
            { "$(AGE) == \"\" && $(NAME) == \"\"", &shortRecord, true }, // past the end: empty
            { "$(PID) == 1001", &shortRecord, true },
        };
        for (const Case &c : cases) {
            // Each case is compiled again, and its expression is printed on failure, since the
            // line alone would not tell which case it was.
            QVERIFY2(ev.checkSyntax(QString::fromLatin1(c.expr)), c.expr);
            QVERIFY2(ev.isRecMatch(c.record) == c.match, c.expr);
        }

        // The same two columns read as empty in the table above. With access granted they give the
        // stored 42 and "m".
        fx.list.blinded = true;
        QVERIFY(ev.checkSyntax(QStringLiteral("$(SECRET) == 42 && $(MASKED) == \"m\"")));
        QVERIFY(ev.isRecMatch(adultMale));

        // Blanks compile but match nothing; no compile since binding: the
        // field variable is undefined and nothing matches.
        QVERIFY(ev.checkSyntax(QStringLiteral("   ")));
        QVERIFY(!ev.isRecMatch(adultMale));
        QVERIFY(ev.checkSyntax(QStringLiteral("$(AGE) > 1")));
        // Binding the same list again is enough to lose the compiled field. Age 30 is above 1, so
        // the record would match if the old variable were still in use.
        ev.setListData(&fx.list, 0);
        QVERIFY(!ev.isRecMatch(adultMale));
        QVERIFY(!ev.isMatch(0)); // list bound: no rows
    }

    void headersOnTwoModulePlates()
    {
        Fixture fx(2);
        ExprEval ev;
        ev.setListData(&fx.list, 0);
        // With two modules the column number is part of the header, so the bare name is no longer
        // found. AGE is the twelfth column, hence "12:AGE".
        QVERIFY(!ev.checkSyntax(QStringLiteral("$(AGE) > 1")));
        QCOMPARE(ev.errorText, QStringLiteral("Field not found: '$(AGE)'"));
        QVERIFY(ev.checkSyntax(QStringLiteral("$(12:AGE) > 1")));
        QVERIFY(ev.isRecMatch(fx.record(row("30", "1"))));

        // Unique headers on request.
        ev.setListData(&fx.list, 0x20000);
        QVERIFY(ev.checkSyntax(QStringLiteral("$(12:age_u) > 1")));

        // A table numbers the header itself unless its mask already does.
        FakeTable view;
        view.list = &fx.list;
        view.headers = fx.list.generic;
        view.rows = { row("30", "1") };
        ev.setTable(&view);
        QVERIFY(ev.checkSyntax(QStringLiteral("$(12:AGE) > 1")));
        QVERIFY(ev.isMatch(0));
        // The preference says that the shown headers already carry their numbers, so it has to
        // change together with view.headers. Otherwise the number would be added twice and only
        // "12:12:AGE" would be found.
        for (FieldData *d : std::as_const(fx.list.fields))
            d->preferences = 0x40000;
        view.headers = FakeList::numberedList(fx.list.generic, true);
        QVERIFY(ev.checkSyntax(QStringLiteral("$(12:AGE) > 1")));
        QVERIFY(ev.isMatch(0));
        QVERIFY(!ev.checkSyntax(QStringLiteral("$(12:12:AGE) > 1")));
    }

    void rowMatching()
    {
        Fixture fx(1);
        // Declared before the evaluator, which keeps a pointer to it: rows and headers changed
        // later are seen without calling setTable() again.
        FakeTable view;
        view.list = &fx.list;
        view.headers = fx.list.generic;
        view.hidden = { AGE };
        // Same day, two forms: the first row has a full date and a choice shown as its label, the
        // second a date without a day and a choice shown as its code.
        QStringList calendar = row("30", "male", "70.0", "31/12/2008");
        QStringList partial = row("30", "1", "70.0", "00/12/2008");
        view.rows = { calendar, partial };
        ExprEval ev;
        ev.setTable(&view);

        // Hidden columns can still be named.
        QVERIFY(ev.checkSyntax(QStringLiteral("$(AGE) == 30")));
        QVERIFY(ev.isMatch(0));
        // A row before the first or after the last is no match, even though the expression holds
        // for the rows there are.
        QVERIFY(!ev.isMatch(-1));
        QVERIFY(!ev.isMatch(view.rowCount()));

        // A choice shown as a label is text, shown as a code an integer.
        QVERIFY(ev.checkSyntax(QStringLiteral("$(SEX) == \"male\"")));
        QVERIFY(ev.isMatch(0));
        QVERIFY(ev.checkSyntax(QStringLiteral("$(SEX) == 1")));
        QVERIFY(ev.isMatch(1));

        // With this preference the shown dates are read day first, although the field's own format
        // starts with the year. "31/12/2008" therefore equals the julian day of 2008/12/31, and
        // "00/12/2008", having no day, stays text.
        for (FieldData *d : std::as_const(fx.list.fields))
            d->preferences = 0x800000;
        QVERIFY(ev.checkSyntax(QStringLiteral("$(VISDATE) == julian(\"2008/12/31\")")));
        QVERIFY(ev.isMatch(0));
        QVERIFY(ev.checkSyntax(QStringLiteral("$(VISDATE) == \"00/12/2008\"")));
        QVERIFY(ev.isMatch(1));

        // Under this preference a date is shown as its julian day number: 2454832 is 2008/12/31,
        // so year() gives 2008. The negative "-5" is not taken as a day and stays text.
        for (FieldData *d : std::as_const(fx.list.fields))
            d->preferences = 0x1000000;
        view.rows[0][VISDATE] = QStringLiteral("2454832");
        view.rows[1][VISDATE] = QStringLiteral("-5");
        QVERIFY(ev.checkSyntax(QStringLiteral("year($(VISDATE)) == 2008")));
        QVERIFY(ev.isMatch(0));
        QVERIFY(ev.checkSyntax(QStringLiteral("$(VISDATE) == \"-5\"")));
        QVERIFY(ev.isMatch(1));
    }
};

OST_TEST(TestExprEval)
#include "tst_expreval.moc"
