/*
 * Sets up one small plate with a record, puts a field editor into a Data or Fax menu and checks
 * which query and reason rows come on. A test gives the menu its study and work mode first, then
 * adds queries, reasons or widget states, and calls setFieldWidget, which brings the rows up to
 * date. The chosen problem code, set through slotQcProbChanged or taken from the Data page,
 * decides which query the reply, edit and delete rows refer to. The outcome is read from the rows
 * themselves and from the signals that report the same states.
 */
#include "OstTest.h"

#include "../model/ModelFixture.h"
#include "MenuFixture.h"
#include "app/menus/DataMenu.h"
#include "app/menus/FaxMenu.h"
#include "dataview/DataForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include <QMenuBar>
#include <QSignalSpy>

#include <functional>

using namespace menufixture;

namespace {

// Plate 7 of study 254: field A (record position 7), the essential field B
// (8) and field P at the patient id's position 6, a key field.
struct Page
{
    // The study comes first because the module, the plate and the fields are all built in it. The
    // rights text and multipleQC are the two settings a test can vary; the defaults give the
    // standard rights and several queries per field.
    explicit Page(const QString &rights = standardRights(), bool multipleQC = true)
        : t(study(QStringLiteral("3,7"), QStringLiteral("RW"), rights))
    {
        Study &s = *t->get();
        s.multipleQC = multipleQC;
        s.addDefaultStyles();
        Module *m = fixture::module(s, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(m, QStringLiteral("B"), QStringLiteral("SimpleNumber"))
            ->setValueRequired(Field::VALUE_ESSENTIAL);
        fixture::moduleField(m, QStringLiteral("P"), QStringLiteral("SimpleNumber"));
        plate = fixture::plate(s, 7);
        ModuleRef *ref = fixture::place(m, plate);
        // The numbers go to A, B and P in the order they were added to the module. A record
        // position is the number plus 4, so 3, 4 and 2 become positions 7, 8 and 6.
        const unsigned int numbers[] = { 3, 4, 2 };
        for (int i = 0; i < 3; ++i)
            ref->moduleFields.at(i)->setNumber(numbers[i]);
        plate->getFieldList(true);
        // Columns count from 0: column 0 is the status, 3 the study 254, 4 the plate 7, 6 the
        // patient id 1500, and columns 7 and 8 hold the values 1 and 2 of A and B.
        record = std::make_unique<Record>(LocalLine::ofFile(QStringLiteral("1|1|0001/0000001|254|7|2|1500|1|2|")));
    }

    // The editor of the field at a record position, editable by the user.
    FieldWidget *widget(unsigned int position)
    {
        // The canvas is the parent and deletes the editor along with the Page. Each call makes a
        // new editor, so a test that changes one must pass on the pointer it got.
        auto *w = new FieldWidget(EDC_TYPE_NUMBER, &canvas, QStringLiteral("f%1").arg(position));
        w->field = plate->getField(position);
        w->setFieldMode(EDC_FIELD_NORMAL);
        w->setViewMode(false);
        return w;
    }

    // The problem code is what slotQcProbChanged is matched against. In the cases below status 1
    // is an open query, status 4 a resolved one, and usage 2 an internal one. The query goes into
    // the record, so it has to be added before the menu looks at the field.
    QC_record *addQuery(unsigned int position, int problem, int status, int usage = 1)
    {
        auto *q = new QC_record(position);
        q->problem = problem;
        q->status = status;
        q->usage = usage;
        q->level = 1;
        record->addQC(q);
        return q;
    }

    // Members are destroyed in reverse order: the canvas with its editors goes first, then the
    // record, and the study last. The editors point to fields of the plate, so keep the study at
    // the top.
    std::unique_ptr<TestStudy> t;
    Plate *plate = nullptr;
    std::unique_ptr<Record> record;
    QWidget canvas;
};

// The actions that are on, then "reply-ok" and "reason-ok" for the permitted
// flags.
QStringList dataStates(DataMenu &menu)
{
    // The index is the row number, and a null name marks a row that is left out of the result.
    // Delete query at index 8 is the last entry, so the loop's upper bound must not go beyond it.
    const char *names[] = { nullptr, "revert", "add reason", "delete reason", "reply", "add query", "edit query",
        nullptr, "delete query" };
    QStringList out;
    if (menu.missingSubmenu()->isEnabled())
        out << QStringLiteral("missing");
    for (int row = 1; row <= EDC_DataFieldDeleteQuery; ++row)
        if (names[row] && menu.fieldMenu()->row(row)->isEnabled())
            out << QLatin1String(names[row]);
    return out;
}

// The fax menu numbers its rows differently: there is no revert row and no gap, so reply is 3 here
// and 4 in the Data menu. The two name tables cannot be shared.
QStringList faxStates(FaxMenu &menu)
{
    const char *names[]
        = { nullptr, "add reason", "delete reason", "reply", "add query", "edit query", "delete query" };
    QStringList out;
    if (menu.missingSubmenu()->isEnabled())
        out << QStringLiteral("missing");
    for (int row = 1; row <= EDC_FaxFieldDeleteQuery; ++row)
        if (menu.fieldMenu()->row(row)->isEnabled())
            out << QLatin1String(names[row]);
    return out;
}

using Arrange = std::function<FieldWidget *(Page &, DataMenu &)>;

} // namespace

// QTest::addColumn and QFETCH carry values by meta type, which a std::function alias lacks until
// it is declared. The macro specialises a Qt template and so has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Arrange)

// Which of the Field menu's query and reason actions the focused field
// allows, from the user's rights, the record and its queries and reasons.
class FieldActionsTest : public QObject
{
    Q_OBJECT

private slots:
    // The arrange function of a row runs inside the test, once the menu has its study and work
    // mode, and may change both the page and the menu. Problem code 1 is chosen in all of these
    // rows. The last two columns are the second arguments of the reply and reason signals, which
    // tell what the user may do apart from what is possible on this field now.
    void dataView_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("multipleQC");
        QTest::addColumn<Arrange>("arrange");
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<bool>("replyPermitted");
        QTest::addColumn<bool>("reasonPermitted");
        const QString standard = standardRights();

        QTest::newRow("plain field") << standard << true << Arrange([](Page &p, DataMenu &) { return p.widget(7); })
                                     << QStringList { "missing", "add reason", "add query" } << true << true;
        QTest::newRow("changed value can be reverted") << standard << true << Arrange([](Page &p, DataMenu &) {
            FieldWidget *w = p.widget(7);
            w->setValueChanged(true);
            return w;
        }) << QStringList { "missing", "revert", "add reason", "add query" }
                                                       << true << true;
        // Codes 2 and 3 are taken out of the data rights, and both permitted flags fall with the
        // rows, open query or not. QString::replace leaves the text as it is when it finds no
        // match, so the searched text must stay the same as in standardRights.
        QTest::newRow("read-only record") << QString(standard).replace("<DATA>1,2,3,4</DATA>",
            "<DATA>1,4</DATA>") << true << Arrange([](Page &p, DataMenu &) {
            p.addQuery(7, 1, 1);
            return p.widget(7);
        }) << QStringList() << false << false;
        QTest::newRow("outstanding query") << standard << true << Arrange([](Page &p, DataMenu &) {
            p.addQuery(7, 1, 1);
            return p.widget(7);
        }) << QStringList { "missing", "add reason", "reply", "add query", "edit query", "delete query" }
                                           << true << true;
        // Status 4 takes away the reply row only. The permitted flag stays true because it follows
        // the user's rights and not the query's status.
        QTest::newRow("resolved query: reply off but permitted")
            << standard << true << Arrange([](Page &p, DataMenu &) {
                   p.addQuery(7, 1, 4);
                   return p.widget(7);
               })
            << QStringList { "missing", "add reason", "add query", "edit query", "delete query" } << true << true;
        // The query has code 2 while code 1 is chosen, so reply, edit and delete find nothing to
        // act on. Adding is off too, since this study allows one query per field and the field has
        // it.
        QTest::newRow("one query per field") << standard << false << Arrange([](Page &p, DataMenu &) {
            p.addQuery(7, 2, 1);
            return p.widget(7);
        }) << QStringList { "missing", "add reason" }
                                             << true << true;
        // The same query as in the row before, but the study allows several, so a second one with
        // code 1 can be added.
        QTest::newRow("several queries per field") << standard << true << Arrange([](Page &p, DataMenu &) {
            p.addQuery(7, 2, 1);
            return p.widget(7);
        }) << QStringList { "missing", "add reason", "add query" }
                                                   << true << true;
        // With codes 1 to 6 all taken there is none left for a new query, so adding goes off even
        // in a study with several queries per field. Edit and delete stay on for the query with
        // code 1.
        QTest::newRow("every field code used") << standard << true << Arrange([](Page &p, DataMenu &) {
            for (int code = 1; code <= 6; ++code)
                p.addQuery(7, code, 4);
            return p.widget(7);
        }) << QStringList { "missing", "add reason", "edit query", "delete query" }
                                               << true << true;
        // The user cannot see the internal query, so the field looks free: adding is on, the rows
        // for an existing query are off, and the reply is not even permitted.
        QTest::newRow("internal query out of sight, adding allowed")
            << QString(standard).replace("<INTERNALQC>2</INTERNALQC>", "<INTERNALQC>0</INTERNALQC>") << true
            << Arrange([](Page &p, DataMenu &) {
                   p.addQuery(7, 1, 1, 2);
                   return p.widget(7);
               })
            << QStringList { "missing", "add reason", "add query" } << false << true;
        // At this setting an internal query is out of sight while it is open, so status 1 gives
        // the same result as the setting 0 above.
        QTest::newRow("internal resolved-only view, query open")
            << QString(standard).replace("<INTERNALQC>2</INTERNALQC>", "<INTERNALQC>1</INTERNALQC>") << true
            << Arrange([](Page &p, DataMenu &) {
                   p.addQuery(7, 1, 1, 2);
                   return p.widget(7);
               })
            << QStringList { "missing", "add reason", "add query" } << false << true;
        QTest::newRow("reason on the field") << standard << true << Arrange([](Page &p, DataMenu &) {
            p.record->addRSN(new RSN_record(7));
            return p.widget(7);
        }) << QStringList { "missing", "add reason", "delete reason", "add query" }
                                             << true << true;
        // A reason with status 4 no longer counts as one that can be deleted, but a new one can
        // still be added.
        QTest::newRow("reason pending delete") << standard << true << Arrange([](Page &p, DataMenu &) {
            auto *r = new RSN_record(7);
            r->status = 4;
            p.record->addRSN(r);
            return p.widget(7);
        }) << QStringList { "missing", "add reason", "add query" }
                                               << true << true;
        // The value is marked as changed, yet revert stays off: a key field offers a new query and
        // nothing else.
        QTest::newRow("key field") << standard << true << Arrange([](Page &p, DataMenu &) {
            FieldWidget *w = p.widget(6);
            w->setValueChanged(true);
            return w;
        }) << QStringList { "add query" }
                                   << true << true;
        // An essential field must have a value, so marking it missing is not offered. The next row
        // shows the exception: once the field holds a missing value the action comes on.
        QTest::newRow("essential field without a missing value")
            << standard << true << Arrange([](Page &p, DataMenu &) { return p.widget(8); })
            << QStringList { "add reason", "add query" } << true << true;
        QTest::newRow("essential field holding a missing value")
            << standard << true << Arrange([](Page &p, DataMenu &) {
                   FieldWidget *w = p.widget(8);
                   w->setMissingValue(QStringLiteral("*"));
                   return w;
               })
            << QStringList { "missing", "add reason", "add query" } << true << true;
        // View mode removes the action that would change the value; reasons and queries do not
        // depend on it.
        QTest::newRow("view mode") << standard << true << Arrange([](Page &p, DataMenu &) {
            FieldWidget *w = p.widget(7);
            w->setViewMode(true);
            return w;
        }) << QStringList { "add reason", "add query" }
                                   << true << true;
        QTest::newRow("hidden field") << standard << true << Arrange([](Page &p, DataMenu &) {
            FieldWidget *w = p.widget(7);
            w->setFieldMode(EDC_FIELD_HIDDEN);
            return w;
        }) << QStringList() << true << true;
        // Work mode 4 replaces the 2 that the test set before calling arrange. While the changed
        // value has no double entry code, even the open query gives no reply, edit or delete.
        QTest::newRow("double entry, unprocessed") << standard << true << Arrange([](Page &p, DataMenu &m) {
            m.workMode = EDC_Work(4);
            p.addQuery(7, 1, 1);
            FieldWidget *w = p.widget(7);
            w->setValueChanged(true);
            return w;
        }) << QStringList { "missing" } << true << true;
        // Once the new value is kept the usual actions come back, revert included. In the next row
        // the old value was kept, and then there is nothing to revert although the value is still
        // marked as changed.
        QTest::newRow("double entry, new value kept") << standard << true << Arrange([](Page &p, DataMenu &m) {
            m.workMode = EDC_Work(4);
            FieldWidget *w = p.widget(7);
            w->setValueChanged(true);
            w->setDdeCode(DDE_NEW_VALUE);
            return w;
        }) << QStringList { "missing", "revert", "add reason", "add query" }
                                                      << true << true;
        QTest::newRow("double entry, old value kept") << standard << true << Arrange([](Page &p, DataMenu &m) {
            m.workMode = EDC_Work(4);
            FieldWidget *w = p.widget(7);
            w->setValueChanged(true);
            w->setDdeCode(DDE_OLD_VALUE);
            return w;
        }) << QStringList { "missing", "add reason", "add query" }
                                                      << true << true;
        // Writing 0 into column 0, the status, makes the page a lost one. A data field then offers
        // nothing, while the patient id field in the next row keeps its query actions but no
        // reason.
        QTest::newRow("lost page, data field") << standard << true << Arrange([](Page &p, DataMenu &) {
            p.record->setField(0, 0);
            p.addQuery(7, 1, 1);
            return p.widget(7);
        }) << QStringList() << true << true;
        QTest::newRow("lost page, patient id field") << standard << true << Arrange([](Page &p, DataMenu &) {
            p.record->setField(0, 0);
            p.addQuery(6, 1, 1);
            return p.widget(6);
        }) << QStringList { "reply", "add query", "edit query", "delete query" }
                                                     << true << true;
    }

    void dataView()
    {
        QFETCH(QString, rights);
        QFETCH(bool, multipleQC);
        QFETCH(Arrange, arrange);
        QFETCH(QStringList, on);
        QFETCH(bool, replyPermitted);
        QFETCH(bool, reasonPermitted);
        Page page(rights, multipleQC);
        QMenuBar bar;
        DataMenu menu(&bar);
        menu.setStudy(page.t->get());
        // Both values are set before arrange runs, so that a row can replace them, as the double
        // entry rows do with the mode.
        menu.workMode = EDC_Work(2);
        menu.workLevel = 1;
        FieldWidget *w = arrange(page, menu);
        // The spies must exist before setFieldWidget, because last() below needs at least one
        // recorded signal. The last entry is the one that counts, as the field change and the code
        // change can each send one.
        QSignalSpy missing(&menu, &DataMenu::MarkMissingEnabled);
        QSignalSpy reply(&menu, &DataMenu::ReplyQueryEnabled);
        QSignalSpy reason(&menu, &DataMenu::AddReasonEnabled);
        menu.setFieldWidget(w, page.record.get(), false);
        menu.slotQcProbChanged(1);
        QCOMPARE(dataStates(menu), on);
        QCOMPARE(missing.last().at(0).toBool(), on.contains("missing"));
        QCOMPARE(reply.last().at(0).toBool(), on.contains("reply"));
        QCOMPARE(reply.last().at(1).toBool(), replyPermitted);
        QCOMPARE(reason.last().at(0).toBool(), on.contains("add reason"));
        QCOMPARE(reason.last().at(1).toBool(), reasonPermitted);
        QCOMPARE(menu.isAddReasonEnabled(), on.contains("add reason"));
    }

    void problemCodeChooses()
    {
        Page page;
        QMenuBar bar;
        DataMenu menu(&bar);
        menu.setStudy(page.t->get());
        menu.workMode = EDC_Work(2);
        page.addQuery(7, 2, 1);
        menu.setFieldWidget(page.widget(7), page.record.get(), false);
        // The field has a query, but its code 2 has not been chosen yet, so there is nothing to
        // reply to. Choosing 2 turns the row on and choosing 3 turns it off again.
        QVERIFY(!menu.fieldMenu()->row(EDC_DataFieldReplyQuery)->isEnabled());
        menu.slotQcProbChanged(2);
        QVERIFY(menu.fieldMenu()->row(EDC_DataFieldReplyQuery)->isEnabled());
        QCOMPARE(menu.getProblemCode(), 2);
        menu.slotQcProbChanged(3);
        QVERIFY(!menu.fieldMenu()->row(EDC_DataFieldReplyQuery)->isEnabled());
    }

    // Data entry moved on to another field than the one the canvas reported:
    // the rows follow the focused field, with the problem code the Data page
    // has chosen.
    void followsTheFocusedFieldWithThePagesCode()
    {
        Page page;
        QMenuBar bar;
        DataMenu menu(&bar);
        DataForm form(&menu, nullptr);
        menu.setStudy(page.t->get());
        menu.workMode = EDC_Work(2);
        page.addQuery(7, 2, 1);
        FieldWidget *focused = page.widget(7);
        form.currentProbCode = 2;
        // The focused field is a static pointer shared by the whole program, and it has to be set
        // before setFieldWidget reads it.
        EDC::curr_field_w = focused;
        // The call names the field at position 8, which has no query. Reply can come on only if
        // the menu goes by the focused field at position 7 and takes code 2 from the form.
        menu.setFieldWidget(page.widget(8), page.record.get(), false);
        // The pointer is cleared before the checks because a failing QCOMPARE returns at once, and
        // the static pointer would then outlive the editor it points to.
        EDC::curr_field_w = nullptr;
        QCOMPARE(menu.getProblemCode(), 2);
        QVERIFY(menu.fieldMenu()->row(EDC_DataFieldReplyQuery)->isEnabled());
    }

    void noFieldOrReadOnlyPage()
    {
        Page page;
        QMenuBar bar;
        DataMenu menu(&bar);
        menu.setStudy(page.t->get());
        menu.workMode = EDC_Work(2);
        QSignalSpy reply(&menu, &DataMenu::ReplyQueryEnabled);
        // The last argument marks the page as read-only. It turns the rows off but leaves the
        // permitted flag of the reply signal true, since the rights have not changed.
        menu.setFieldWidget(page.widget(7), page.record.get(), true);
        QCOMPARE(dataStates(menu), QStringList());
        QCOMPARE(reply.last().at(1).toBool(), true);
        // A null editor with a null record is a valid call, and it also clears the property and
        // history rows.
        menu.setFieldWidget(nullptr, nullptr, false);
        QCOMPARE(dataStates(menu), QStringList());
        QVERIFY(!menu.fieldMenu()->row(EDC_DataFieldProperty)->isEnabled());
        QVERIFY(!menu.fieldMenu()->row(EDC_DataFieldHistory)->isEnabled());
    }

    void propertyAndHistoryRows()
    {
        Page page;
        QMenuBar bar;
        DataMenu menu(&bar);
        menu.setStudy(page.t->get());
        menu.setEnablePageShowHistory(true);
        FieldWidget *w = page.widget(7);
        menu.setFieldWidget(w, page.record.get(), false);
        QVERIFY(menu.fieldMenu()->row(EDC_DataFieldProperty)->isEnabled());
        QVERIFY(menu.fieldMenu()->row(EDC_DataFieldHistory)->isEnabled());
        // The mode changes on the editor alone, so setFieldWidget is called again before the rows
        // are read. A masked field keeps its properties but loses its history; a hidden one loses
        // the properties too.
        w->setFieldMode(EDC_FIELD_MASKED);
        menu.setFieldWidget(w, page.record.get(), false);
        QVERIFY(menu.fieldMenu()->row(EDC_DataFieldProperty)->isEnabled());
        QVERIFY(!menu.fieldMenu()->row(EDC_DataFieldHistory)->isEnabled());
        w->setFieldMode(EDC_FIELD_HIDDEN);
        menu.setFieldWidget(w, page.record.get(), false);
        QVERIFY(!menu.fieldMenu()->row(EDC_DataFieldProperty)->isEnabled());
    }

    void faxView_data()
    {
        QTest::addColumn<bool>("unverified");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QStringList>("on");
        QTest::newRow("keys unverified") << true << false << QStringList();
        QTest::newRow("keys verified") << false << false
                                       << QStringList { "missing", "add reason", "reply", "add query", "edit query",
                                              "delete query" };
        // The Fax view is stricter than the Data view: on a lost page not even the patient id
        // field offers query actions.
        QTest::newRow("lost page") << false << true << QStringList();
    }

    void faxView()
    {
        QFETCH(bool, unverified);
        QFETCH(bool, lost);
        QFETCH(QStringList, on);
        Page page;
        QMenuBar bar;
        FaxMenu menu(&bar);
        menu.setStudy(page.t->get());
        menu.workMode = EDC_Work(2);
        menu.keysUnverified = unverified;
        // The lost page is tried with position 6, the field that keeps its query actions in the
        // Data view, so an empty result here is the Fax view's own rule.
        const unsigned int position = lost ? 6 : 7;
        if (lost)
            page.record->setField(0, 0);
        page.addQuery(position, 1, 1);
        QSignalSpy reason(&menu, &FaxMenu::AddReasonEnabled);
        menu.setFieldWidget(page.widget(position), page.record.get(), false);
        menu.slotQcProbChanged(1);
        QCOMPARE(faxStates(menu), on);
        QCOMPARE(reason.last().at(0).toBool(), on.contains("add reason"));
    }
};

OST_TEST(FieldActionsTest)
#include "tst_fieldactions.moc"
