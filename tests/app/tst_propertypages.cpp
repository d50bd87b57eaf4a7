/*
 * Builds a small study in memory, renders its field and plate property pages to HTML and compares
 * the result with literal markup. The setup slot places one field for each case the pages treat
 * differently: a date, a hidden check box, a masked choice, a choice with more boxes than codes
 * and a type outside the known ones. The page tests then read those shared fields through pointers
 * found on plate 7. The last test opens the same pages through the main window's slots and reads
 * the modal text from ModalSeam.
 */
#include "OstTest.h"

#include "AppWinsFixture.h"

#include "app/DEdid.h"
#include "app/core/PropertyPages.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXhtmlView.h"

#include <QSettings>
#include <QTemporaryDir>

namespace {
// Expected markup of one settings row. Both texts go in verbatim, so callers pass them already
// escaped, as in "Codes &amp; Labels". An empty label gives the continuation rows of a code list.
QString row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td align=right><b>%1</b>&nbsp;&nbsp;</td><td>%2&nbsp;</td></tr>\n").arg(label, value);
}

// Start shared by field and plate pages, matched to the byte, line breaks included.
const QString opening = QStringLiteral("<!DOCTYPE html>\n<html><head>\n"
                                       "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />"
                                       "</head>\n<body>\n");
} // namespace

// The field page lists every setting of one field, the page table the main
// settings of every field of a plate; both escape what the setup says.
class PropertyPageTest : public QObject
{
    Q_OBJECT

    appwins::StudyFixture fx;
    Plate *plate7 = nullptr;
    // Looked up on the plate after placing, not taken from the modules' definitions, because page
    // numbers and rects belong to the placed field.
    Field *seen = nullptr, *flag = nullptr, *answer = nullptr, *many = nullptr, *odd = nullptr;
    // Fixed values keep the page heading predictable; user and server come out joined as
    // "anna@localhost:4443".
    PropertyPages::Header header { QStringLiteral("Demo"), QStringLiteral("26/12/17 01:02:03"), QStringLiteral("anna"),
        QStringLiteral("localhost:4443") };

    Field *placed(Plate *p, const QString &name)
    {
        for (Field *f : p->getFieldList(false))
            if (f->getDecodedShortName() == name)
                return f;
        // Null for a name the plate lacks. The setup slot checks all five results once, so the
        // tests dereference them without checking again.
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The ampersand and angle brackets are there for the escaping checks on both kinds of
        // page.
        plate7 = fx.plate(7, QStringLiteral("Vitals & <signs>"));

        Module *dates = fx.module(QStringLiteral("DATES"));
        Field *d = appwins::field(dates, QStringLiteral("Seen"), Field::TYPE_DATE, QStringLiteral("SimpleDate"));
        d->storeLen = 8;
        // Start of a hundred-year window: 1920 must come out as "1920-2019" in the Year row.
        d->cutoffYear = 1920;
        d->format = QStringLiteral("yy/mm/dd");
        d->utility = UTILITY_VISIT_DATE;
        d->rounding = IMPUTE_MIDDLE;
        d->legal = QStringLiteral("<= today");
        // Quotes and "<" in an edit check must arrive as entities in the "Field Exit EC" row.
        d->postProc = QStringLiteral("check(\"a<b\")");
        d->required = true;
        fixture::place(dates, plate7, 100);

        Module *checks = fx.module(QStringLiteral("CHECKS"));
        Field *c = appwins::field(checks, QStringLiteral("Flag"), Field::TYPE_CHECK, QStringLiteral("SimpleCheck"));
        c->codings.values = { { 0, 0 }, { 1, 1 } };
        // Code 0 has no label on purpose, so its row must read "(none)".
        c->codings.labels = { { 1, QStringLiteral("on") } };
        c->reasonLevel = 2;
        c->reasonNonBlankOnly = true;
        c->hidden = Field::HIDDEN_YES;
        fixture::place(checks, plate7, 200, 1);

        Module *choices = fx.module(QStringLiteral("CHOICES"));
        Field *a
            = appwins::field(choices, QStringLiteral("Answer"), Field::TYPE_CHOICE, QStringLiteral("SimpleChoice"));
        a->codings.values = { { 0, 0 }, { 1, 1 }, { 2, 2 } };
        a->codings.labels
            = { { 0, QStringLiteral("blank") }, { 1, QStringLiteral("yes") }, { 2, QStringLiteral("no") } };
        a->hidden = Field::HIDDEN_MASKED;
        fixture::place(choices, plate7, 300, 1);

        Module *boxes = fx.module(QStringLiteral("BOXES"));
        Field *b = appwins::field(boxes, QStringLiteral("Many"), Field::TYPE_CHOICE, QStringLiteral("SimpleChoice"));
        b->codings.values = { { 0, 0 }, { 1, 1 } };
        // Four boxes but only two codes, so the page has more rows to fill than there are codes.
        fixture::place(boxes, plate7, 400, 4);

        Module *odds = fx.module(QStringLiteral("ODDS"));
        // The cast gives a type number that has no name: the field page falls back to "String",
        // the plate table to "Unknown".
        Field *o = appwins::field(odds, QStringLiteral("Odd"), Field::Field_Type(9), QStringLiteral("Strange"));
        o->storeLen = 12;
        o->displayLen = 6;
        fixture::place(odds, plate7, 500);

        seen = placed(plate7, QStringLiteral("Seen"));
        flag = placed(plate7, QStringLiteral("Flag"));
        answer = placed(plate7, QStringLiteral("Answer"));
        many = placed(plate7, QStringLiteral("Many"));
        odd = placed(plate7, QStringLiteral("Odd"));
        // A failure here makes Qt Test skip every test function, so none of them runs with a null
        // field.
        QVERIFY(seen && flag && answer && many && odd);
        QCOMPARE(many->rects.size(), 4);
    }

    void datePageListsEverySettingInOrder()
    {
        // Field numbers count from 0 here while the page prints them from 1: Seen has number 2 and
        // is shown as field 3.
        const int pos = int(seen->getNumber(true));
        const QString html = PropertyPages::fieldPage(header, plate7, seen, pos);
        QVERIFY(html.startsWith(opening));
        QVERIFY(html.endsWith(QStringLiteral("</table><hr>\n</body></html>")));
        QVERIFY(html.contains(QStringLiteral("Properties for field %1:&nbsp;</td><td>Seen</td>").arg(pos + 1)));
        // Setup texts arrive escaped: markup in them never becomes markup.
        QVERIFY(html.contains(QStringLiteral("Plate 7:&nbsp;</td><td>Vitals &amp; &lt;signs&gt;</td>")));
        QVERIFY(html.contains(QStringLiteral("by:&nbsp;</td><td>anna@localhost:4443</td>")));
        // Settings without a value are expected too, as rows with an empty cell.
        const QString rows = row(QStringLiteral("Field Number"), QString::number(pos + 1))
            + row(QStringLiteral("Style"), QStringLiteral("SimpleDate"))
            + row(QStringLiteral("Type"), QStringLiteral("Date")) + row(QStringLiteral("Name"), QStringLiteral("Seen"))
            + row(QStringLiteral("Alias"), QStringLiteral("SeenAlias"))
            + row(QStringLiteral("Description"), QStringLiteral("Seen description"))
            + row(QStringLiteral("Prompt"), QString()) + row(QStringLiteral("Legal"), QStringLiteral("&lt;= today"))
            + row(QStringLiteral("Help"), QString()) + row(QStringLiteral("Constant"), QStringLiteral("No"))
            + row(QStringLiteral("Need"), QStringLiteral("Required")) + row(QStringLiteral("Reason Level"), QString())
            + row(QStringLiteral("Only if changing non-blank value"), QString())
            + row(QStringLiteral("Hidden"), QStringLiteral("No")) + row(QStringLiteral("Length"), QStringLiteral("8"))
            + row(QStringLiteral("Year"), QStringLiteral("1920-2019"))
            + row(QStringLiteral("Format"), QStringLiteral("yy/mm/dd"))
            + row(QStringLiteral("Use"), QStringLiteral("Visit Date")) + row(QStringLiteral("Mapping"), QString())
            + row(QStringLiteral("Impute"), QStringLiteral("Middle")) + row(QStringLiteral("Units"), QString())
            + row(QStringLiteral("Skip"), QString()) + row(QStringLiteral("Plate Enter EC"), QString())
            + row(QStringLiteral("Field Enter EC"), QString())
            + row(QStringLiteral("Field Exit EC"), QStringLiteral("check(&quot;a&lt;b&quot;)"))
            + row(QStringLiteral("Plate Exit EC"), QString()) + row(QStringLiteral("Comment"), QString());
        // The rows are matched as one block between the table's opening and closing tags, so a
        // missing, additional or reordered row fails the test. The whole page is printed on
        // failure.
        QVERIFY2(html.contains(QStringLiteral("\n<table border=0>\n") + rows + QStringLiteral("</table><hr>")),
            qPrintable(html));
    }

    void checkPageShowsBoxCountPlusOneCodeRows()
    {
        const QString html = PropertyPages::fieldPage(header, plate7, flag, int(flag->getNumber(true)));
        QVERIFY(html.contains(row(QStringLiteral("Type"), QStringLiteral("Check"))));
        // One box gives two code rows, 0 and 1. Only the first carries the label, and the Units
        // row right behind them proves that no third one follows.
        QVERIFY(html.contains(row(QStringLiteral("Reason Level"), QStringLiteral("2"))
            + row(QStringLiteral("Only if changing non-blank value"), QStringLiteral("Yes"))
            + row(QStringLiteral("Hidden"), QStringLiteral("Yes"))
            + row(QStringLiteral("Codes &amp; Labels"), QStringLiteral("0\t(none)"))
            + row(QString(), QStringLiteral("1\ton")) + row(QStringLiteral("Units"), QString())));
    }

    void choiceRowsFollowBoxesOrCodes()
    {
        // One box but three codes: the codes decide, and three rows appear.
        QString html = PropertyPages::fieldPage(header, plate7, answer, int(answer->getNumber(true)));
        QVERIFY(html.contains(row(QStringLiteral("Code &amp; Label"), QStringLiteral("0\tblank"))
            + row(QString(), QStringLiteral("1\tyes")) + row(QString(), QStringLiteral("2\tno"))
            + row(QStringLiteral("Units"), QString())));
        html = PropertyPages::fieldPage(header, plate7, many, int(many->getNumber(true)));
        // Here the boxes decide: four boxes give five rows, the first labelled and the other four
        // counted by their empty label.
        QCOMPARE(html.count(QStringLiteral("<tr><td align=right><b></b>")), 4);
        // Code 0 belongs to the first, labelled row, so finding it under an empty label shows a
        // row beyond the two defined codes.
        QVERIFY(html.contains(row(QString(), QStringLiteral("0\t(none)"))));
    }

    void unknownTypeIsAStringOnTheFieldPage()
    {
        const QString html = PropertyPages::fieldPage(header, plate7, odd, int(odd->getNumber(true)));
        QVERIFY(html.contains(row(QStringLiteral("Type"), QStringLiteral("String"))));
        QVERIFY(html.contains(row(QStringLiteral("Display Length"), QStringLiteral("6"))
            + row(QStringLiteral("Store Length"), QStringLiteral("12")) + row(QStringLiteral("Format"), QString())
            + row(QStringLiteral("Use"), QStringLiteral("Standard")) + row(QStringLiteral("Mapping"), QString())));
        QCOMPARE(PropertyPages::tableTypeName(9), QStringLiteral("Unknown"));
        QCOMPARE(PropertyPages::tableTypeName(0), QStringLiteral("Unknown"));
        QCOMPARE(PropertyPages::fieldTypeName(0), QStringLiteral("String"));
    }

    void plateTableLeavesOutHiddenFieldsWithoutBlindedAccess()
    {
        // The last argument grants access to hidden fields; the two pages differ in nothing else
        // that is passed in.
        const QString open = PropertyPages::platePage(header, plate7, true);
        const QString blind = PropertyPages::platePage(header, plate7, false);
        QVERIFY(open.startsWith(opening));
        QVERIFY(open.contains(QStringLiteral("<tr ><td><b>No.</b>&nbsp;</td>\n<td><b>Name</b>&nbsp;&nbsp;</td>")));
        QVERIFY(open.contains(QStringLiteral("<td>Flag&nbsp;&nbsp;</td>")));
        QVERIFY(!blind.contains(QStringLiteral("<td>Flag&nbsp;&nbsp;</td>")));
        // Masked fields are listed for everyone.
        QVERIFY(blind.contains(QStringLiteral("<td>Answer&nbsp;&nbsp;</td>")));
        // This is the type cell of the field Odd.
        QVERIFY(blind.contains(QStringLiteral("<td>Unknown&nbsp;&nbsp;</td>")));
        QVERIFY(blind.contains(QStringLiteral("<td>Vitals &amp; &lt;signs&gt;</td>")));

        // Fields in list order: 0 VISIT, 1 PID, 2 Seen, 3 Flag, 4 Answer ...
        // With Flag (odd) left out, Seen and Answer (both even) stand
        // together, both shaded.
        const QString seenRow = QStringLiteral("<tr bgcolor=#E8EFFE><td>%1&nbsp;</td>\n<td>Seen&nbsp;&nbsp;</td>")
                                    .arg(seen->getNumber(true) + 1);
        const QString answerRow = QStringLiteral("<tr bgcolor=#E8EFFE><td>%1&nbsp;</td>\n<td>Answer&nbsp;&nbsp;</td>")
                                      .arg(answer->getNumber(true) + 1);
        // Shading follows the field's own number, not its place among the printed rows. The search
        // for "<tr " from just behind Seen's row finds the next row whether shaded or not, and
        // that must be Answer's.
        const int at = int(blind.indexOf(seenRow));
        QVERIFY(at > 0);
        const int next = int(blind.indexOf(QStringLiteral("<tr "), at + 1));
        QCOMPARE(blind.indexOf(answerRow), next);
    }

    void mainWindowShowsThePagesAndClearsThemAfterwards()
    {
        QTemporaryDir home;
        // Has to come before the window is constructed, so that user settings in INI format
        // resolve to the temporary directory.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        ModalSeam::clear();
        DEdid w(nullptr, Qt::WindowFlags(), QString(), QString(), QString(), 0, QStringLiteral("Ostrella"),
            QStringLiteral("Ost"));
        // Without a study the slot must return without opening a dialog.
        w.slotFieldProperty(7, int(seen->getNumber(true)));
        QCOMPARE(ModalSeam::lastDialog(), QString());

        w.study = fx.study.get();
        // An unknown field on a known plate, then plate 8, which the study lacks, through both
        // slots. The dialog name stays empty only if all three calls show nothing.
        w.slotFieldProperty(7, 999);
        w.slotFieldProperty(8, 4);
        w.slotPageProperty(1001, 1, 8);
        QCOMPARE(ModalSeam::lastDialog(), QString());

        // The answer is set before the slot runs, since the slot shows its dialog modally, and it
        // is set anew for the second dialog below.
        DisplayForm::setNextAnswer(1);
        w.slotFieldProperty(7, int(seen->getNumber(true)));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Field Properties"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Properties for field")));
        // The page is gone from the view once the dialog has closed, which is why its text is read
        // from ModalSeam.
        QVERIFY(w.fieldPropWin->htmlView()->toPlainText().isEmpty());

        DisplayForm::setNextAnswer(1);
        w.slotPageProperty(1001, 1, 7);
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Properties for plate 7")));
        // Without a role covering the page the hidden field stays out.
        QVERIFY(!ModalSeam::lastText().contains(QStringLiteral("Flag")));
        // isVisibleTo asks whether the box would show if its window did, so it works with the
        // dialog closed. Landscape is offered for the plate table only.
        QVERIFY(w.pagePropWin->landscapeCk->isVisibleTo(w.pagePropWin));
        QVERIFY(!w.fieldPropWin->landscapeCk->isVisibleTo(w.fieldPropWin));
        // The study is only borrowed: fx.study keeps owning it, and the window lets go of it
        // before its destructor runs.
        w.study = nullptr;
    }
};
OST_TEST(PropertyPageTest)

#include "tst_propertypages.moc"
