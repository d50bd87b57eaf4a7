/*
 * Runs the demo study's compiled edit checks on single pages and compares what they show with the
 * expected texts. Building a DemoPage reads the setup, compiles the check program against the
 * study's fields, loads one record line into fake fields and hands study, page, permissions and
 * record to the global handler. A test then changes field values, calls leave(), enterPage() or
 * leavePage() to run one procedure of one field, and reads page.shown.
 */
#include "OstTest.h"

#include "EcPageFixture.h"

#include <QTextStream>

using namespace ectest;

namespace {

// A page of the demo study, its setup read as the setup reader reads it,
// its edit checks compiled through the runtime, for the monitor.
struct DemoPage
{
    DB db;
    Study study;
    FakePage page;
    EdcEC *ec = nullptr;
    Record *record = nullptr;
    std::unique_ptr<EdcUserPerm> perm;

    explicit DemoPage(unsigned plateNumber, const QString &line)
    {
        resetLanguage();
        db.connected = true;
        db.userName = QStringLiteral("monitor");
        QByteArray setup = demoFile("setup.json");
        QTextStream stream(&setup, QIODevice::ReadOnly);
        study.loadJSON(stream, true);
        study.db = &db;
        study.number = 254;
        // The tests find these two codes again as ",30," and ",31," in the query texts the page
        // records.
        study.qcProbMap.insertUserCode(30, QStringLiteral("Out of window"), QC_AUTORESOLVE_NO, 1);
        study.qcProbMap.insertUserCode(31, QStringLiteral("Unit mismatch"), QC_AUTORESOLVE_YES, 2);
        buildECschema(&study);
        // With both globals cleared, compile_edcec() has to set up a new edcec_handler, which is
        // read back below, so no setting of an earlier page carries over. The schema is built
        // before this because the program is compiled against the study's fields.
        delete edcec_handler;
        delete batch_handler;
        edcec_handler = nullptr;
        batch_handler = nullptr;
        QByteArray program = encode(demoFile("editchecks.src"));
        compile_edcec(program, nullptr);
        ec = edcec_handler;
        ec->setStudy(&study);
        ec->setWindows(&page);
        ec->setPageChecksOn(true);
        perm = std::make_unique<EdcUserPerm>(&study, QStringLiteral("monitor"));
        QString error;
        perm->loadXml(demoFile("perms/monitor.xml"), false, error, nullptr);
        ec->setUserPerm(perm.get());
        for (Field *f : study.getPlate(plateNumber)->getFieldList(false)) {
            auto *ff = new FakeField;
            ff->field = f;
            ff->key = f->getNumber(true) <= 6;
            ff->type = f->getType() == 7 ? 9 : int(f->getType());
            ff->number = f->getType() == 1;
            page.fields << ff;
        }
        record = new Record(LocalLine::ofFile(line));
        // Value and last value start out equal, as on a page nobody has touched. A test that then
        // writes only value makes the field differ from its record.
        for (FakeField *f : page.fields)
            f->value = f->lastValue = record->getField(f->field->getNumber(true));
        ec->setRecord(record, page.canvas(), true);
        EDC::setDoEc(true);
        EDC::setEcDirection(1);
    }
    ~DemoPage()
    {
        // The handler is global and outlives this page, so it has to let go of the record before
        // the record is deleted.
        ec->setRecord(nullptr, nullptr, true);
        delete record;
        reset_exec_data();
        study.db = nullptr;
    }
    // Compares the whole decoded short name and gives null when the plate has no such field. The
    // run methods below use the result directly, so a test has to pass a name from the plate it
    // loaded.
    FakeField *named(const char *name)
    {
        for (FakeField *f : page.fields)
            if (f->field->getDecodedShortName() == QLatin1String(name))
                return f;
        return nullptr;
    }
    // Runs the field's own procedure of that kind, as field entry would.
    int leave(const char *name)
    {
        FakeField *f = named(name);
        ec->setFieldWidget(FakePage::handle(f), EC_PROC_FIELD_EXIT);
        // Cleared after the field is set and just before the run, so that shown holds only what
        // this procedure says.
        page.shown.clear();
        return ec->execProc(f->field->getPostProc(), EC_PROC_FIELD_EXIT);
    }
    int enterPage(const char *name)
    {
        FakeField *f = named(name);
        ec->setFieldWidget(FakePage::handle(f), EC_PROC_PAGE_ENTRY);
        page.shown.clear();
        return ec->execProc(f->field->getPageBeginProc(), EC_PROC_PAGE_ENTRY);
    }
    int leavePage(const char *name)
    {
        FakeField *f = named(name);
        ec->setSaveStatus(1);
        ec->setFieldWidget(FakePage::handle(f), EC_PROC_PAGE_EXIT);
        page.shown.clear();
        return ec->execProc(f->field->getPageEndProc(), EC_PROC_PAGE_EXIT);
    }
};

// Record lines as a file holds them, items parted by bars. The fourth item is study 254 and the
// fifth the plate, which has to match the plate number given to DemoPage.
const char *const kEnrolment = "1|1|0000/0000000|254|1|0|1001|ABC|12/03/1970|2|1|09:30|1|a|b|";
const char *const kVitals = "2|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|a|b|";
const char *const kAdverse = "2|1|0000/0000000|254|3|1|1001|Headache|04/11/2026|||";

} // namespace

// The demo study's own checks, run by the interactive handler on its pages.
class EcDemoPageTest : public QObject
{
    Q_OBJECT
private slots:
    void theChecksCompile()
    {
        DemoPage p(1, kEnrolment);
        QVERIFY2(p.ec->isEcEnabled(), qPrintable(p.ec->getErrorString()));
        QVERIFY(!p.named("BIRTHDT")->field->getPostProc().isEmpty());
    }

    void aBirthDateInTheFutureRaisesAQuery()
    {
        // The record's own date in 1970 passes in silence; the same check speaks only after the
        // value is moved to 2090. It returns 0 both times, so a raised query shows in page.shown
        // and not in the result.
        DemoPage p(1, kEnrolment);
        QCOMPARE(p.leave("BIRTHDT"), 0);
        QVERIFY(p.page.shown.isEmpty());
        p.named("BIRTHDT")->value = QStringLiteral("12/03/2090");
        QCOMPARE(p.leave("BIRTHDT"), 0);
        QCOMPARE(p.page.shown.size(), 1);
        QVERIFY2(p.page.shown.first().contains(",30,The date of birth lies in the future,1,1,,vxaddqc"),
            qPrintable(p.page.shown.first()));
    }

    void aConsentTimeNeedsTheConsent()
    {
        DemoPage p(1, kEnrolment);
        // The record keeps its time of 09:30 while the consent changes from its recorded value to
        // 2. The check belongs to CONSTIME but reads the other field's new value.
        p.named("CONSENT")->value = QStringLiteral("2");
        QCOMPARE(p.leavePage("CONSTIME"), 0);
        QCOMPARE(p.page.shown.size(), 1);
        QVERIFY(p.page.shown.first().contains("A time of consent is given but the consent is not marked as signed"));
    }

    void weightsOutsideTheirRange()
    {
        DemoPage p(2, kVitals);
        p.named("WEIGHT")->value = QStringLiteral("300");
        QCOMPARE(p.leave("WEIGHT"), 0);
        QCOMPARE(p.page.shown.size(), 1);
        QVERIFY2(p.page.shown.first().contains(",31,A weight above 250 kg: was it entered in pounds?"),
            qPrintable(p.page.shown.first()));
        // 999 is above 250 as well, yet the only entry is the illegal mark and no pounds query
        // joins it. Going on to 80 shows that neither finding sticks to the field.
        p.named("WEIGHT")->value = QStringLiteral("999");
        QCOMPARE(p.leave("WEIGHT"), 0);
        QCOMPARE(p.page.shown.size(), 1);
        QVERIFY2(p.page.shown.first().startsWith("illegal:"), qPrintable(p.page.shown.first()));
        p.named("WEIGHT")->value = QStringLiteral("80");
        QCOMPARE(p.leave("WEIGHT"), 0);
        QVERIFY(p.page.shown.isEmpty());
    }

    // The vital signs page asks to advance by itself for its record; the
    // adverse event page locks the query type.
    void pagesSetTheirPreferences()
    {
        // One page at a time: a page replaces the process's edit-check handler.
        {
            DemoPage vitals(2, kVitals);
            vitals.page.prefWin = true;
            QCOMPARE(vitals.enterPage("VISDATE"), 0);
            QCOMPARE(vitals.page.shown, QStringList({ "pref:AdvanceField,Yes,0" }));
        }
        // Were the vitals page still alive, this constructor would delete the handler that page's
        // destructor has yet to call.
        DemoPage adverse(3, kAdverse);
        adverse.page.prefWin = true;
        QCOMPARE(adverse.enterPage("AETERM"), 0);
        QCOMPARE(adverse.page.shown, QStringList({ "pref:QueryType,Correction,2" }));
    }
};
OST_TEST(EcDemoPageTest)

#include "tst_ecdemopage.moc"
