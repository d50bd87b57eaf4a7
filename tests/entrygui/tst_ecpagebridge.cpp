#include "EditorTestSupport.h"
#include "EntryGuiFixture.h"
#include "OstTest.h"

#include "batch/BatchEC.h"
#include "dataview/EcPageBridge.h"
#include "editcheck/EcCompile.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "editcheck/EcTree.h"
#include "editcheck/EcTrigger.h"
#include "editcheck/EdcEC.h"
#include "editcheck/StreamEncoder.h"
#include "editcheck/gui/EcGuiWindows.h"
#include "editcheck/gui/EcLog.h"
#include "entry/gui/VXlineWidget.h"
#include "net/DB.h"
#include "prefs/gui/PreferenceForm.h"

#include <QSignalSpy>

#include <cstdlib>

namespace {

// A data page of real editors with the study's checks compiled from source
// text: the keys VISIT (5) and PID (6), then AGE (7), DOSE (8) and NOTE (9),
// all blank. The handler reaches the page as in the program: through the
// edit-check dialogs and the page bridge they hand on to.
struct CheckedPage : entrygui::Page
{
    DB db;
    EcGuiWindows windows { nullptr };
    EcPageBridge bridge;
    Field *age = nullptr;
    Field *dose = nullptr;
    Field *note = nullptr;

    explicit CheckedPage(const QByteArray &source)
    {
        auto named = [this](Field::Field_Type type, unsigned int position, const char *name, const QString &format,
                         unsigned int length) {
            Field *f = field(type, position, { QRect(10, 10 + 30 * int(position - 5), 100, 22) }, format, length);
            f->name = f->shortName = QLatin1String(name);
            return f;
        };
        named(Field::TYPE_NUMBER, 5, "VISIT", QStringLiteral("nn"), 2);
        named(Field::TYPE_NUMBER, 6, "PID", QStringLiteral("nnnn"), 4);
        age = named(Field::TYPE_NUMBER, 7, "AGE", QStringLiteral("nn"), 2);
        dose = named(Field::TYPE_NUMBER, 8, "DOSE", QStringLiteral("nnn"), 3);
        note = named(Field::TYPE_STRING, 9, "NOTE", QString(), 10);

        // The handler answers only while the study is connected.
        db.connected = true;
        s.study.db = &db;
        exec_data.trace = 0;
        free_code();
        reset_exec_data();
        ec_hooks = EcHooks();
        EDC::setBatchEditMode(false);
        buildECschema(&s.study);
        QByteArray program = StreamEncoder::encode(source, "test.ec");
        compiled = compile_edcec(program, nullptr) == 0;
        EDC::setEcHandler(edcec_handler);
        edcec_handler->setWindows(&windows);
        edcec_handler->setPageChecksOn(true);
        windows.setPageWindows(&canvas, nullptr);
        windows.setPage(&bridge);

        // Shown before the record comes: checks run only on a shown page.
        canvas.workMode = EDC_WORK_MODIFY;
        canvas.show();
        open({ QString(), QString(), QString(), QString(), QString(), QString() });
    }

    ~CheckedPage()
    {
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        EDC::setEcHandler(nullptr);
        BATCH::setBatchHandler(nullptr);
        delete edcec_handler;
        delete batch_handler;
        edcec_handler = nullptr;
        batch_handler = nullptr;
        free_code();
        reset_exec_data();
        s.study.db = nullptr;
    }

    FieldWidget *widget(Field *f) { return canvas.findFieldWidget(int(f->getNumber(true))); }

    // The user clicks into the field and types a value over its text.
    void typeInto(Field *f, const QString &text)
    {
        FieldWidget *w = widget(f);
        QTest::mouseClick(w->line_widget, Qt::LeftButton);
        QCOMPARE(EDC::currentField(), w);
        w->line_widget->selectAll();
        QTest::keyClicks(w->line_widget, text);
    }

    bool compiled = false;
};

} // namespace

// Edit checks act on the real page: the handler's assignments, focus moves
// and access changes reach the plate canvas and its field editors.
class EcPageBridgeTest : public QObject
{
    Q_OBJECT
private slots:
    // Tab out of AGE runs its exit check: DOSE shows the computed value as
    // the check's change, and the focus goes where the check sent it, past
    // the next field.
    void anExitCheckAssignsAndMovesTheFocus()
    {
        CheckedPage p("edit leaveAge() { DOSE = AGE * 2; vxmoveto(NOTE); }\n");
        QVERIFY(p.compiled);
        p.age->setPostProc(QStringLiteral("leaveAge"));
        if (!editortest::activate(&p.canvas))
            QSKIP("no active window on this platform");
        p.typeInto(p.age, QStringLiteral("21"));
        QTest::keyClick(p.widget(p.age)->line_widget, Qt::Key_Tab);

        FieldWidget *dose = p.widget(p.dose);
        // In the field's layout, remembered as the check's value and taken
        // as the page's value once the check ended.
        QCOMPARE(dose->line_widget->text(), QStringLiteral("042"));
        QCOMPARE(dose->fieldValueToSave(), QStringLiteral("042"));
        QCOMPARE(dose->last_value, QStringLiteral("042"));
        QCOMPARE(dose->mem_value, QStringLiteral("042"));
        QVERIFY(!dose->ec_assigning);
        // The page holds a change to save.
        QVERIFY(dose->isValueChanged());
        // The typed value stays in AGE.
        QCOMPARE(p.widget(p.age)->fieldValueToSave(), QStringLiteral("21"));

        FieldWidget *note = p.widget(p.note);
        QCOMPARE(EDC::currentField(), note);
        QVERIFY(note->line_widget->hasFocus());
        QCOMPARE(p.canvas.currentEditor, note->line_widget);
        QVERIFY(!EDC::isEcMoveField());
    }

    // A check that hides a field takes it off the page (the Tab then passes
    // it), and the page hears that it changed; a trigger entry that does
    // not name the check keeps it from running.
    void accessChangesAndTriggerEntries()
    {
        CheckedPage p("edit hideDose() { vxaccess(DOSE, VXACCESS_HIDDEN); }\n");
        QVERIFY(p.compiled);
        p.age->setPostProc(QStringLiteral("hideDose"));
        if (!editortest::activate(&p.canvas))
            QSKIP("no active window on this platform");
        FieldWidget *dose = p.widget(p.dose);
        QVERIFY(dose->line_widget->isVisible());

        // Queued for another check only: nothing happens.
        TrigData other(1001, 1, 1, 1, 1, QStringLiteral("someOther"), 0);
        p.canvas.setTrigData(&other);
        p.typeInto(p.age, QStringLiteral("3"));
        QTest::keyClick(p.widget(p.age)->line_widget, Qt::Key_Tab);
        QCOMPARE(dose->getFieldMode(), EDC_FIELD_NORMAL);
        QCOMPARE(EDC::currentField(), dose);
        p.canvas.setTrigData(nullptr);

        QSignalSpy pageChanged(&p.canvas, qOverload<bool>(&DataWidget::ValueChanged));
        p.typeInto(p.age, QStringLiteral("4"));
        QTest::keyClick(p.widget(p.age)->line_widget, Qt::Key_Tab);
        QCOMPARE(dose->getFieldMode(), EDC_FIELD_HIDDEN);
        QVERIFY(!dose->line_widget->isVisible());
        QCOMPARE(pageChanged.size(), 1);
        QCOMPARE(edcec_handler->accessinfo_handler(8), QByteArray("hidden"));
        QCOMPARE(EDC::currentField(), p.widget(p.note));
    }

    // A check's preference reaches the preferences window the data-entry
    // controller holds; one the window refuses is logged with its reason.
    void preferencesGoToTheControllersWindow()
    {
        PreferenceForm prefs;
        struct Unregister
        {
            ~Unregister() { EDC::setPrefWin(nullptr); }
        } unregister;
        EDC::setPrefWin(&prefs);
        CheckedPage p("edit setPrefs() { vxpref(\"ExpandText\", \"Yes\", VXPREF_SESSION);\n"
                      "  vxpref(\"WarnTraverse\", \"Maybe\", VXPREF_SESSION);\n"
                      "  NOTE = vxprefinfo(\"ExpandText\"); }\n");
        QVERIFY(p.compiled);
        p.age->setPostProc(QStringLiteral("setPrefs"));
        if (!editortest::activate(&p.canvas))
            QSKIP("no active window on this platform");

        p.typeInto(p.age, QStringLiteral("5"));
        QTest::keyClick(p.widget(p.age)->line_widget, Qt::Key_Tab);
        QCOMPARE(prefs.getEcPref(QStringLiteral("ExpandText")), QStringLiteral("Yes"));
        QCOMPARE(p.widget(p.note)->fieldValueToSave(), QStringLiteral("Yes"));
        // The refused value left the user's own choice in force.
        QCOMPARE(prefs.getEcPref(QStringLiteral("WarnTraverse")), QStringLiteral("No"));
        QVERIFY(p.windows.messageLog()->text().contains(
            QStringLiteral("vxpref: Invalid preference WarnTraverse: Maybe")));
    }
};
OST_TEST(EcPageBridgeTest)

#include "tst_ecpagebridge.moc"
