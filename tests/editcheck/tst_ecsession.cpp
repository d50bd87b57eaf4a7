/*
 * Drives the built-in functions of the edit check language by calling their handlers directly on a
 * test page that logs what it is asked to do as strings in page.shown. Bench joins page, study,
 * task and handler; a test then picks the context with setFieldWidget, the page's settings or a
 * compiled VXopen_study and compares the return value and the log. Many handlers answer
 * differently by procedure type, where 3 is a plate exit check and 2 a field exit check. Some
 * state is static in EDC or global, so tests that change it put it back.
 */
#include "OstTest.h"

#include "EcPageFixture.h"

#include "util/ClientModes.h"

using namespace ectest;

namespace {

// Starts in the context of a plate exit check on field 7, with a task attached and an empty log.
// Tests that need another context call setFieldWidget again.
struct Bench : PageBench
{
    // The base class is constructed first, so study.study already exists when its address is taken
    // here.
    EdcTask task { &study.study };
    Bench()
    {
        ec->setEdcTask(&task);
        ec->setFieldWidget(widget(7), EC_ProcType(3));
        // callbuf supplies the prefix of error messages, which is why the expected dialog texts
        // below contain "t:".
        exec_data.callbuf = "t";
        // Drops whatever the setup logged, so that tests can compare the complete log.
        page.shown.clear();
    }
    // Runs f as if inside VXopen_study.
    void inOpenStudy(const char *body)
    {
        // body is pasted between the braces, so it must consist of complete statements with their
        // semicolons. QVERIFY returns from this helper when the compile fails, and the procedure
        // is then not run.
        QVERIFY(compile(QByteArray("number x;\nedit VXopen_study() { ") + body + " }"));
        page.shown.clear();
        // The log was cleared after the compile, so it now holds the output of the procedure
        // alone.
        ec->execOpenStudy(true);
    }
};

} // namespace

// Needs, capture and look-ups.
class EcDialogBuiltinTest : public QObject
{
    Q_OBJECT
private slots:
    void needsOfPlateChecks()
    {
        Bench b;
        b.ec->need_handler(VXNEED_REQUIRED, "1-3", "ALL");
        QCOMPARE(b.ec->getEcNeed()->exitList.size(), 1); // waits for the save
        // The plate list "ALL" is kept as "*".
        QCOMPARE(b.ec->getEcNeed()->exitList.first()->plateText, QStringLiteral("*"));
        // Empty visits, unreadable visits and an unknown action are each logged and dropped. The
        // size of 1 checked at the end shows that none of them was queued.
        b.ec->need_handler(VXNEED_REQUIRED, "", "1");
        b.ec->need_handler(VXNEED_REQUIRED, "x", "1");
        b.ec->need_handler(VXNeed_Type(7), "1", "1");
        QCOMPARE(b.page.shown,
            (QStringList { "log1:vxneed: No visits specified.\n", "log1:vxneed: Invalid visits specified: 'x'.\n",
                "log1:vxneed: Invalid action specified: 7\n" }));
        // Field checks declare nothing.
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.ec->need_handler(VXNEED_REQUIRED, "4", "1");
        QCOMPARE(b.ec->getEcNeed()->exitList.size(), 1);
        // The call from a field check leaves both lists as they were and doesn't log it as an
        // error here.
        QVERIFY(b.ec->getEcNeed()->needList.isEmpty());
    }

    void capture()
    {
        Bench b;
        b.page.captureResult = QStringLiteral("a|b");
        QCOMPARE(b.ec->capture_handler("h", "A|5|B", "x"), QByteArray("a|b"));
        QCOMPARE(b.page.shown, (QStringList { "capture:h,A|5|B,x" }));
        b.page.shown.clear();
        b.page.captureError = QStringLiteral("invalid fields specification.");
        // captureResult still holds "a|b", but an error makes the result empty and goes to the
        // user as a dialog.
        QCOMPARE(b.ec->capture_handler("h", "|A", ""), QByteArray(""));
        QCOMPARE(b.page.shown.last(),
            QStringLiteral("dialog113:Ostrella - vxerror: t:vxcapture: invalid fields specification."));
    }

    void lookups()
    {
        Bench b;
        // The bare table name makes the table exist, "table/key" is the answer to a direct look-up
        // and "table?key" the one picked in the chooser. Different values for the same key show
        // which route was taken.
        b.page.lut.insert(QStringLiteral("drugs"), QString());
        b.page.lut.insert(QStringLiteral("drugs/asp"), QStringLiteral("aspirin"));
        b.page.lut.insert(QStringLiteral("drugs?asp"), QStringLiteral("chosen"));
        QCOMPARE(b.ec->lookup_handler("drugs", "asp", "d", -1), QByteArray("aspirin"));
        // A key missing from an existing table gives the caller's default.
        QCOMPARE(b.ec->lookup_handler("drugs", "zzz", "d", -1), QByteArray("d"));
        // With -1 as the last argument the value came straight from the table; with 2 the chooser
        // opens and its pick is returned.
        QCOMPARE(b.ec->lookup_handler("drugs", "asp", "d", 2), QByteArray("chosen"));
        QCOMPARE(b.page.shown.last(), QStringLiteral("lutSearch:drugs,asp,2"));
        // A missing table is an error, so the result is empty and not the default "d". The table
        // is probed with an empty key and -1 before the message appears.
        QCOMPARE(b.ec->lookup_handler("nosuch", "asp", "d", 0), QByteArray(""));
        QCOMPARE(b.page.shown.mid(b.page.shown.size() - 2),
            (QStringList {
                "lutSearch:nosuch,,-1", "dialog113:Ostrella - vxerror: t:Error: lookup table 'nosuch' not found." }));
        // A queued page looks up without the chooser.
        TrigData entry(1001, 3, 1, 1, 1, QString(), 0);
        // entry is a local, and the next case must not see a queued page, so the pointer is reset
        // right after the call.
        b.page.trig = &entry;
        QCOMPARE(b.ec->lookup_handler("drugs", "asp", "d", 2), QByteArray("aspirin"));
        b.page.trig = nullptr;
        // So does validation.
        b.page.work = 3;
        QCOMPARE(b.ec->lookup_handler("drugs", "asp", "d", 2), QByteArray("aspirin"));
        // A view-only page looks nothing up.
        b.page.work = 0;
        // The key exists and a default is given, yet the result is empty.
        QCOMPARE(b.ec->lookup_handler("drugs", "asp", "d", -1), QByteArray(""));
    }
};
OST_TEST(EcDialogBuiltinTest)

// Preferences, access, modes, tasks and passwords.
class EcSessionBuiltinTest : public QObject
{
    Q_OBJECT
private slots:
    void clinicalQueriesOnlyWhenTheStudyOpens()
    {
        Bench b;
        // The flag is global, so it is cleared before the test and again at its end.
        setClinicalQC(false);
        b.inOpenStudy("vxpref(\"clinicalqc\", \"yes\", VXPREF_SESSION);");
        QVERIFY(isClinicalQC());
        // The preference was set as "clinicalqc" to "yes" and reads back as "Yes" under another
        // spelling: the name ignores case and the value is normalised.
        QCOMPARE(b.ec->prefinfo_handler("ClinicalQC"), QByteArray("Yes"));
        // Back in a plate check, the same preference is refused and the earlier setting must
        // survive.
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(3));
        b.ec->pref_handler("ClinicalQC", "No", VXPREF_SESSION);
        QCOMPARE(b.page.shown.last(), QStringLiteral("log1:vxpref: ClinicalQC can only be set in VXopen_study.\n"));
        QVERIFY(isClinicalQC());
        setClinicalQC(false);
    }

    // QtTest runs saveLevel once for each row. The rows 0 and 8 lie just outside the accepted
    // range, 7 is its upper end, and the last row has a valid level with a duration that a plate
    // exit check may not use.
    void saveLevel_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("said");
        QTest::newRow("8") << "8" << 0 << "vxpref: Invalid preference SaveLevel: 8";
        QTest::newRow("0") << "0" << 0 << "vxpref: Invalid preference SaveLevel: 0";
        QTest::newRow("7") << "7" << 0 << "signLevel0:7";
        QTest::newRow("session")
            << "3" << 1 << "vxpref: SaveLevel duration can only set to VXPREF_CURRENT in plate exit edit checks.";
    }
    void saveLevel()
    {
        QFETCH(QString, value);
        QFETCH(int, duration);
        QFETCH(QString, said);
        Bench b;
        b.ec->pref_handler("SaveLevel", value.toUtf8().constData(), VXPref_Type(duration));
        // value(0) yields an empty string when nothing was logged, so a silent handler fails the
        // comparison instead of stopping on an index. The pattern strips the log prefix and the
        // newline; "signLevel0:7" has neither and stays whole.
        QCOMPARE(b.page.shown.value(0).remove(QRegularExpression("^log1:|\n$")), said);
        // The other rows are refused, so a level is expected for this one alone.
        if (value == QLatin1String("7"))
            QCOMPARE(exec_data.level, 7);
    }

    void sessionSaveLevelStaysWithinTheSignOffLevels()
    {
        Bench b;
        b.inOpenStudy("vxpref(\"SaveLevel\", \"5\", VXPREF_LOCK);");
        QVERIFY(b.task.prefSaveLevelLocked);
        // The stored level may differ from the 5 that was asked for, because it has to be one of
        // the user's sign-off levels. If that list is empty, 1 to 5 is the sole limit.
        QVERIFY(b.task.prefSaveLevel >= 1 && b.task.prefSaveLevel <= 5);
        QVERIFY(b.perm->signOffLevels().isEmpty() || b.perm->signOffLevels().contains(b.task.prefSaveLevel));
        b.inOpenStudy("vxpref(\"SaveLevel\", \"3\", VXPREF_CURRENT);");
        // The level is locked by now, but the message is about the duration, which is not allowed
        // in VXopen_study.
        QCOMPARE(b.page.shown.value(0),
            QStringLiteral(
                "log1:vxpref: SaveLevel duration can only set to VXPREF_CURRENT in plate exit edit checks.\n"));
    }

    void otherPreferences()
    {
        Bench b;
        // Without a record a current-record preference is refused.
        b.ec->setRecord(nullptr, b.page.canvas(), true);
        b.ec->pref_handler("ShowVisit", "Number", VXPREF_CURRENT);
        QCOMPARE(
            b.page.shown.value(0), QStringLiteral("log1:vxpref: Can not set VXPREF_CURRENT: No record selected.\n"));
        b.page.prefWin = true;
        b.page.shown.clear();
        b.ec->pref_handler("ShowVisit", "Number", VXPREF_SESSION);
        // The page receives name, value and duration; VXPREF_SESSION arrives as 1.
        QCOMPARE(b.page.shown, (QStringList { "pref:ShowVisit,Number,1" }));
        b.page.prefError = QStringLiteral("Invalid preference attribute: Nope");
        b.page.shown.clear();
        b.ec->pref_handler("Nope", "x", VXPREF_SESSION);
        // The page's own error text is passed on to the log behind the "vxpref: " prefix.
        QCOMPARE(b.page.shown.last(), QStringLiteral("log1:vxpref: Invalid preference attribute: Nope\n"));
        // A preference that the handler doesn't hold itself is read from the page.
        QCOMPARE(b.ec->prefinfo_handler("ShowVisit"), QByteArray("pref of ShowVisit"));
        // A time-out stays within the role's maximum.
        b.page.prefError.clear();
        // With a maximum of 30 minutes, "90.5" is cut to 30 while "20" passes unchanged. The error
        // set above had to be cleared first, or it would be reported here again.
        b.study.study.autoLogoutMax = 30;
        b.page.shown.clear();
        b.ec->pref_handler("AutoLogout", "90.5", VXPREF_SESSION);
        b.ec->pref_handler("AutoLogout", "20", VXPREF_SESSION);
        QCOMPARE(b.page.shown, (QStringList { "pref:AutoLogout,30,1", "pref:AutoLogout,20,1" }));
        // Pending plate-exit checks live in the task set.
        b.ec->setRecord(b.record, b.page.canvas(), true);
        // VXPREF_CURRENT needs a record, which is why it was put back before these calls.
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        // Only "Off" itself turns them off.
        b.ec->pref_handler("PendingPlateExitEC", "off", VXPREF_CURRENT);
        // The name may be written in any case, but the value is compared exactly, so "off" leaves
        // the checks on.
        QCOMPARE(b.ec->prefinfo_handler("pendingplateexitec"), QByteArray("On"));
        b.ec->pref_handler("PendingPlateExitEC", "Off", VXPREF_CURRENT);
        QCOMPARE(b.ec->prefinfo_handler("pendingplateexitec"), QByteArray("Off"));
        // WorkingMode comes from the task set, not from the page's work value.
        b.task.workMode = 0;
        QCOMPARE(b.ec->prefinfo_handler("WorkingMode"), QByteArray("View"));
        b.task.workMode = 2;
        QCOMPARE(b.ec->prefinfo_handler("WorkingMode"), QByteArray("Modify"));
        QCOMPARE(b.ec->prefinfo_handler(""), QByteArray(""));
    }

    void access()
    {
        Bench b;
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.page.shown.clear();
        b.ec->access_handler(9, VXACCESS_HIDDEN);
        QCOMPARE(b.at(9)->mode, 2);
        QCOMPARE(b.ec->accessinfo_handler(9), QByteArray("hidden"));
        QCOMPARE(b.page.shown.first(), QStringLiteral("valueChanged:0"));
        b.ec->access_handler(9, VXAccess_Type(42));
        // An access value outside the known ones makes the field normal again; it doesn't keep the
        // hidden state set before.
        QCOMPARE(b.ec->accessinfo_handler(9), QByteArray("normal"));
        b.ec->access_handler(8, VXACCESS_IMMUTABLE);
        QCOMPARE(b.ec->accessinfo_handler(8), QByteArray("immutable"));
        b.at(10)->masked = true;
        QCOMPARE(b.ec->accessinfo_handler(10), QByteArray("masked"));
        b.at(10)->blinded = true;
        b.at(10)->access = false;
        // The field is still masked as well, so this also fixes the precedence: hidden wins over
        // masked.
        QCOMPARE(b.ec->accessinfo_handler(10), QByteArray("hidden"));
        // A field number that is not on the page reads as normal and raises no error.
        QCOMPARE(b.ec->accessinfo_handler(40), QByteArray("normal"));
        // The number after the last field stands for the whole page.
        EDC::setVXscreenMode(EDC_FIELD_NORMAL);
        b.ec->access_handler(12, VXACCESS_VIEWONLY);
        QCOMPARE(EDC::getVXscreenMode(), EDC_FIELD_VIEWONLY);
        // The screen mode is static and would otherwise leave later tests with a view-only page.
        EDC::setVXscreenMode(EDC_FIELD_NORMAL);
        // A mask change refreshes the page after the procedure.
        QVERIFY(b.compile("edit a() { vxaccess(NOTE, VXACCESS_MASKED); }"));
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.page.shown.clear();
        b.ec->execProc(QStringLiteral("a"), EC_ProcType(2));
        // The refresh is checked after execProc has returned, with the access change made by the
        // compiled program and not by a direct call.
        QVERIFY(b.page.shown.contains("maskRefresh"));
    }

    void modesAndTasks()
    {
        Bench b;
        QCOMPARE(b.ec->mode_handler(), QByteArray("edit"));
        b.page.work = 4;
        QCOMPARE(b.ec->mode_handler(), QByteArray("DDE"));
        b.task.recLockByOther = true;
        // work is still 4, so a record locked by someone else takes precedence over the page's own
        // mode.
        QCOMPARE(b.ec->mode_handler(), QByteArray("locked"));
        QVERIFY(b.ec->isViewOnly());
        b.task.recLockByOther = false;
        b.page.visible = false;
        // An invisible page reports view whatever its work mode; the lock was released first so
        // that it can't hide this result.
        QCOMPARE(b.ec->mode_handler(), QByteArray("view"));
        b.page.visible = true;
        b.task.setSelectMode(EDC_SELECT_TASK);
        b.task.taskName = QStringLiteral("AE-2");
        QVERIFY(b.task.addTaskRecord(1001, 3, 1, false, false));
        // With 1 as first argument the task name is given only for records added to the task, so
        // visit 3 has one and visit 4 has none. With 0 the record is not looked up.
        QCOMPARE(b.ec->task_handler(1, 1001, 3, 1), QByteArray("AE-2"));
        QCOMPARE(b.ec->task_handler(1, 1001, 4, 1), QByteArray(""));
        QCOMPARE(b.ec->task_handler(0, 1001, 4, 1), QByteArray("AE-2"));
        b.page.kind = EC_PAGE_FAX;
        b.ec->setRecord(b.record, b.page.canvas(), true);
        // On a fax page even the call that ignores the record gives no task name.
        QCOMPARE(b.ec->task_handler(0, 1001, 4, 1), QByteArray(""));
    }

    // Each row pairs the dialog's outcome with the handler's result and the signature mode left
    // behind. Outcomes 1 and 2 both count as success and differ in the mode alone; too many
    // attempts gives 0 and cancelling gives -1, both with mode 0.
    void passwords_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("mode");
        QTest::newRow("ok") << 1 << 1 << 2;
        QTest::newRow("sign") << 2 << 1 << 1;
        QTest::newRow("too many") << 0 << 0 << 0;
        QTest::newRow("cancel") << -1 << -1 << 0;
    }
    void passwords()
    {
        QFETCH(int, outcome);
        QFETCH(int, result);
        QFETCH(int, mode);
        Bench b;
        // No row expects 9, so a handler that failed to set the mode would be noticed, including
        // in the rows that expect 0.
        EDC::setESigMode(EDC_Sign(9));
        b.page.passwordOutcome = outcome;
        QCOMPARE(b.ec->password_handler("pw", 3, false, false, true), result);
        QCOMPARE(int(EDC::getESigMode()), mode);
        // The log holds the text, the number and the last two flags; the first flag is not passed
        // to the page.
        QCOMPARE(b.page.shown, (QStringList { "password:pw,3,0,1" }));
    }

    void passwordsAreAlwaysAsked()
    {
        Bench b;
        // Also on the batch page and with the checks switched off.
        b.page.kind = EC_PAGE_BATCH;
        b.ec->setRecord(b.record, b.page.canvas(), true);
        b.ec->setEcEnabled(false);
        QCOMPARE(b.ec->password_handler("", 0, false, true, true), 1);
        QCOMPARE(b.page.shown, (QStringList { "password:,0,1,1" }));
        // Without the dialog no password counts as given.
        b.page.inputForm = false;
        // A missing dialog gives the same -1 as cancelling, so a check can't take it for a correct
        // password.
        QCOMPARE(b.ec->password_handler("", 0, false, true, true), -1);
    }

    void programNamesStayPlain()
    {
        Bench b;
        // A name with a path in it is refused with an empty result, and the error dialog is the
        // sole entry in the log.
        QCOMPARE(b.ec->execute_handler("../bin/sh", "-c x"), QByteArray(""));
        QCOMPARE(
            b.page.shown, (QStringList { "dialog113:Ostrella - vxerror: t:Error: Invalid program name '../bin/sh'." }));
    }

    void sites()
    {
        Bench b;
        // The expected value is taken from the study's own list, so the test doesn't depend on the
        // site number in the fixture.
        QCOMPARE(b.ec->center_handler(1001), int(b.study.study.centers.FindCenter(1001)));
        b.inOpenStudy("vxmessage(vxcenter(1001));");
        QCOMPARE(b.page.shown, (QStringList { "log1:0\n" }));
    }
};
OST_TEST(EcSessionBuiltinTest)

// Focus, legality and other records.
class EcFocusBuiltinTest : public QObject
{
    Q_OBJECT
private slots:
    void directions()
    {
        Bench b;
        EDC::setEcDirection(-1);
        // A plate check gets 1 although the stored direction is -1; a field check, as below, gets
        // the stored value, including 0.
        QCOMPARE(b.ec->direction_handler(), 1); // a plate check
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(1));
        QCOMPARE(b.ec->direction_handler(), -1);
        EDC::setEcDirection(0);
        QCOMPARE(b.ec->direction_handler(), 0);
        EDC::setEcDirection(1);
    }

    void stay()
    {
        Bench b;
        QCOMPARE(b.ec->stay_handler(9), 1);
        // The stay field is static and -1 means none. It must be reset before each new attempt,
        // because the first stay blocks the later ones.
        QCOMPARE(EDC::getStayField(), 9);
        QCOMPARE(b.ec->stay_handler(8), 0); // one stay per save
        EDC::setStayField(-1);
        b.at(8)->mode = 2;
        // Mode 2 is hidden, as the access test shows, and the cursor can't be kept on a hidden
        // field.
        QCOMPARE(b.ec->stay_handler(8), 0);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        QCOMPARE(b.ec->stay_handler(9), 0); // a field exit outside a save
        EDC::setSavingStart(true);
        // The refusal before left the stay field at -1, so the start of a save is what makes the
        // same call succeed now.
        QCOMPARE(b.ec->stay_handler(9), 1);
        EDC::setSavingStart(false);
        EDC::setStayField(-1);
    }

    void legality()
    {
        Bench b;
        QCOMPARE(b.ec->legal_handler(1, 7, QString()), 0); // required
        // ND is a missing value code of the study: not enough for the essential field 7 but
        // accepted in field 11, which may also be left empty.
        QCOMPARE(b.ec->legal_handler(1, 7, QStringLiteral("ND")), 0); // essential
        QCOMPARE(b.ec->legal_handler(1, 11, QStringLiteral("ND")), 1);
        QCOMPARE(b.ec->legal_handler(1, 11, QString()), 1);
        // An unknown field or plate counts as illegal even for a plain value.
        QCOMPARE(b.ec->legal_handler(1, 99, QStringLiteral("x")), 0);
        QCOMPARE(b.ec->legal_handler(77, 7, QStringLiteral("x")), 0);
    }

    void illegalMarks()
    {
        Bench b;
        QCOMPARE(b.ec->illegal_handler(9, 0), 1);
        // The log shows the field, the mark passed in and a flag that is 1 for a plate check and 0
        // for the field check below.
        QCOMPARE(b.page.shown, (QStringList { "illegal:9,0,1" }));
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(1));
        b.page.shown.clear();
        QCOMPARE(b.ec->illegal_handler(9, 1), 1);
        QCOMPARE(b.page.shown, (QStringList { "illegal:9,1,0" }));
        b.page.shown.clear();
        // Handlers count fields from 0 and messages from 1, so the missing field 37 is reported as
        // 38.
        QCOMPARE(b.ec->illegal_handler(7 + 30, 0), 0);
        QCOMPARE(
            b.page.shown, (QStringList { "dialog113:Ostrella - vxerror: t:Field 38 does not exist on current page." }));
    }

    void missingValueLabels()
    {
        Bench b;
        // The result is the code followed by its label; a value that is no missing value code
        // gives an empty list, so callers must test for that before indexing.
        QCOMPARE(b.ec->missing_handler(QStringLiteral("ND")), (QStringList { "ND", "Not done" }));
        QVERIFY(b.ec->missing_handler(QStringLiteral("x")).isEmpty());
        QVERIFY(b.ec->missing_handler(QString()).isEmpty());
    }
};
OST_TEST(EcFocusBuiltinTest)

#include "tst_ecsession.moc"
