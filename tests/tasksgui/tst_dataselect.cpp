/*
 * Fills the entries of one selection dialog from code, builds, and compares the messages, the
 * specification text and the 24 request values that come out. init() makes a fresh bench and
 * dialog before each test function and each data row, so no entry carries over from one to the
 * next. Most tests go through build(), which presses OK by its slot and returns the error text,
 * empty when the build went through; the preset tests use whileOpen(), which checks inside the
 * dialog's own event loop. The dialog is handed raw pointers into the bench, so it is released
 * before the bench. Answers to messages and lookups are set before the call that raises them.
 */
#include "LookupRows.h"
#include "OstTest.h"
#include "SelectFixture.h"

#include "lists/gui/common/QcSpecForm.h"
#include "model/CenterList.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "tasks/gui/DataSelect.h"
#include "tasks/gui/SubjectForm.h"
#include "util/Beep.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// The expected request values as "index=value" pairs; every other value is
// empty.
QStringList expectedValues(const QString &pairs)
{
    // Slots 0 to 23, the last being the expression. The whole list is compared, so a value that
    // turns up in a slot the test does not name fails as well.
    QStringList v(24);
    // Skipping empty parts lets a text end in a semicolon. "5=0,1;21=data" sets v[5] to "0,1" and
    // v[21] to "data"; the value runs from the first equals sign to the end of the pair, so it may
    // hold further equals signs but no semicolon.
    for (const QString &p : pairs.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        v[p.section(QLatin1Char('='), 0, 0).toInt()] = p.section(QLatin1Char('='), 1);
    return v;
}

} // namespace

// The data-field selection against the demo setup without a server: the
// readers, the checks with their messages, the specification text, the
// request values, the enabling rules and the presets.
class DataSelectTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<DemoBench> b;
    // Declared after the bench, so it is also destroyed before it if cleanup() has not done so.
    std::unique_ptr<DataSelect> d;

    // May be called again inside a test to replace the bench of init() by one with other sign-off
    // levels.
    void open(const QString &writeLevels = QStringLiteral("1-7"))
    {
        // The old dialog must go before the next line destroys the study and task it was given.
        d.reset();
        b = std::make_unique<DemoBench>(writeLevels);
        d = std::make_unique<DataSelect>();
        d->setStudy(b->study.get());
        d->setEdcTask(b->task.get());
    }
    // Builds; the text of the message the build showed, empty for none.
    QString build()
    {
        // Forgets earlier dialogs, so that what is read after the build can only come from this
        // build.
        ModalSeam::clear();
        MesgForm::setNextAnswer(1);
        d->slotOkBtn();
        // An empty dialog name means no message came up. The text is copied here because the next
        // line clears the record.
        const QString shown = ModalSeam::lastDialog().isEmpty() ? QString() : ModalSeam::lastText();
        ModalSeam::clear();
        return shown;
    }
    // Runs exec() and looks at the dialog while it is open.
    void whileOpen(const std::function<void()> &check)
    {
        // The timer fires only once exec() runs its event loop, after the opening has applied its
        // presets. A failed check returns from the inner function alone, so reject() is still
        // reached and exec() ends. Capturing by reference is fine because exec() does not return
        // before that.
        QTimer::singleShot(0, d.get(), [&] {
            check();
            d->reject();
        });
        d->exec();
    }

private slots:
    // Runs before each row of a data-driven test too, so the rows can assume untouched entries and
    // the levels 1 to 7.
    void init()
    {
        ModalSeam::clear();
        open();
    }
    void cleanup()
    {
        // Same order as in open(): the dialog first, then the study and task it points to.
        d.reset();
        b.reset();
        ModalSeam::clear();
    }

    void formHidesTheTaskPart()
    {
        QCOMPARE(d->windowTitle(), QStringLiteral("Ostrella - Select by Data Fields"));
        // isHidden() is asked and not isVisible(), because the dialog is never shown here and
        // isVisible() would be false for each of its widgets.
        QVERIFY(d->taskFm->isHidden());
        QVERIFY(d->taskVal->isHidden());
        QVERIFY(d->selS->isHidden());
        QVERIFY(d->criteriaLbl->isHidden());
        QCOMPARE(d->clearBtn->toolTip(), QStringLiteral("Clear select specifications"));
        QVERIFY(d->qcDetailBtn->text().isEmpty());
        QCOMPARE(d->finalCk->minimumWidth(), 99);
        QVERIFY(d->minimumHeight() < d->maximumHeight());
        // The mark belongs to the expression entry alone. pipeIsRefusedButInTheExpression() shows
        // its effect when the character is typed.
        QVERIFY(d->property("VX_allow_pipe").isNull());
        QVERIFY(d->expVal->property("VX_allow_pipe").toBool());
    }

    void specTextAndRequestValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("entries"); // site, patient, visit, plate, field, level, pattern
        QTest::addColumn<int>("boxes"); // 1 final, 2 incomplete, 4 pending, 8 lost
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("values");
        // Slots 0 to 5 read "*" when nothing restricts them. The trailing semicolon lets a row
        // append its own pairs.
        const QString all = QStringLiteral("0=*;1=*;2=*;3=*;4=*;5=*;");
        QTest::newRow("all empty") << "data" << QStringList(7) << 0 << "by data records: all data records\n"
                                   << all + "21=data";
        // Each number is the highest one accepted; rangeLimitsAllAtOnceFocusTheFirst() takes
        // 21461, 65536 and 8, one more, and is refused.
        QTest::newRow("upper limits") << "data" << QStringList { "21460", "", "65535", "501", "", "7", "" } << 0
                                      << "by data records:\n   sites=21460\n   visits=65535\n   plates=501\n"
                                         "   levels=7\n"
                                      << "0=21460;1=*;2=65535;3=501;4=7;5=*;21=data";
        // Outer blanks go and inner runs shrink to one, in the text and in the request alike.
        QTest::newRow("patients") << "data" << QStringList { "", " 1001 -  1003 ", "", "", "", "", "" } << 0
                                  << "by data records:\n   patients=1001 - 1003\n"
                                  << "0=*;1=1001 - 1003;2=*;3=*;4=*;5=*;21=data";
        // A plain word is wrapped in stars, so it matches anywhere, and goes to slot 9.
        QTest::newRow("pattern abc") << "data" << QStringList { "", "", "", "", "", "", "abc" } << 0
                                     << "by data records:\n   pattern=*abc*\n"
                                     << all + "9=*abc*;21=data";
        // A lone star matches everything and counts as no pattern: slot 9 stays empty and the text
        // still says all records.
        QTest::newRow("pattern star") << "data" << QStringList { "", "", "", "", "", "", "*" } << 0
                                      << "by data records: all data records\n"
                                      << all + "21=data";
        // 15 is 1+2+4+8. All boxes ticked restricts nothing, just as none ticked, so slot 5 stays
        // "*".
        QTest::newRow("data, four boxes") << "data" << QStringList(7) << 15 << "by data records: all data records\n"
                                          << all + "21=data";
        // 9 is 1+8, final and lost, and gives the status list "0,1". The label text comes from the
        // same helper for any wording, so the row pins the codes and not the labels.
        QTest::newRow("data, lost and final")
            << "data" << QStringList(7) << 9
            << "by data records:\n   status=" + recStatusToLabels(QStringLiteral("0,1")) + "\n"
            << "0=*;1=*;2=*;3=*;4=*;5=0,1;21=data";
        // 5 is 1+4, the first and third box, which gives "1,3" when searching reasons.
        QTest::newRow("reasons, approved and pending")
            << "reasons" << QStringList(7) << 5
            << "by reasons:\n   status=" + rsnStatusToLabels(QStringLiteral("1,3")) + "\n"
            << "0=*;1=*;2=*;3=*;4=*;5=1,3;21=reasons";
        // 7 is 1+2+4. Reasons have no lost box, so three ticks are already all of them and the
        // status is unrestricted.
        QTest::newRow("reasons, three boxes") << "reasons" << QStringList(7) << 7 << "by reasons: all reasons\n"
                                              << all + "21=reasons";
        // The field number goes to slot 6 and appears in the text, as it does only for queries and
        // reasons. The four ticks leave the status at "*".
        QTest::newRow("queries of a field")
            << "qcs" << QStringList { "", "", "", "1", "9", "", "" } << 15 << "by queries:\n   plates=1\n   fields=9\n"
            << "0=*;1=*;2=*;3=1;4=*;5=*;6=9;21=qcs";
    }
    void specTextAndRequestValues()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, entries);
        QFETCH(int, boxes);
        QFETCH(QString, spec);
        QFETCH(QString, values);
        // The kind "data" ticks nothing, because a fresh dialog starts on data records.
        if (kind == QLatin1String("qcs"))
            d->useQryCk->setChecked(true);
        else if (kind == QLatin1String("reasons"))
            d->useRsnCk->setChecked(true);
        // Must keep the order of the entries column, since the loop pairs the two by index.
        const QList<QLineEdit *> boxesIn { d->sidVal, d->pidVal, d->vstVal, d->pltVal, d->fldVal, d->lvlVal,
            d->ptnVal };
        for (int i = 0; i < boxesIn.size(); ++i)
            boxesIn.at(i)->setText(entries.at(i));
        // Each bit is one box: 9, for instance, ticks final and lost and unticks the other two.
        d->finalCk->setChecked(boxes & 1);
        d->incompCk->setChecked(boxes & 2);
        d->pendingCk->setChecked(boxes & 4);
        d->lostCk->setChecked(boxes & 8);
        QCOMPARE(build(), QString());
        QCOMPARE(d->getSpecText(), spec);
        QCOMPARE(d->getRequestValues(), expectedValues(values));
        // A successful build also hands the text to the task; a refused one leaves the task's text
        // alone.
        QCOMPARE(b->task->taskSpec, spec);
    }

    void byProgramChecksNothing()
    {
        // With the program line still empty there is nothing to run, so neither button may be
        // used.
        d->useProgCk->setChecked(true);
        QVERIFY(!d->okBtn->isEnabled());
        QVERIFY(!d->doneBtn->isEnabled());
        QVERIFY(d->selFm->isHidden());
        // Not a valid site, yet the build below passes: under this kind the hidden criteria are
        // not checked.
        d->sidVal->setText(QStringLiteral("bad"));
        d->progVal->setText(QStringLiteral(" visit_review 2 "));
        QVERIFY(d->okBtn->isEnabled());
        QCOMPARE(build(), QString());
        QCOMPARE(d->getSpecText(), QStringLiteral("by program: visit_review 2\n"));
        QCOMPARE(d->getUseType(), QStringLiteral("program"));
    }

    void rangeLimitsAllAtOnceFocusTheFirst()
    {
        d->show();
        // Each entry is one step outside its range, three above and the page below, to show that
        // one message lists all of them.
        d->sidVal->setText(QStringLiteral("21461"));
        d->vstVal->setText(QStringLiteral("65536"));
        d->pltVal->setText(QStringLiteral("0"));
        d->lvlVal->setText(QStringLiteral("8"));
        // Puts the focus on an entry without error, so that finding it on the site afterwards
        // proves the refused build moved it.
        d->ptnVal->setFocus();
        // build() is not used here because it clears the record, and the title is still needed.
        MesgForm::setNextAnswer(1);
        d->slotOkBtn();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<b>Error found in the selection criteria:</b>"
                           "<br>- site is out of range; valid range is 0~21460"
                           "<br>- assessment is out of range; valid range is 0~65535"
                           "<br>- page is out of range; valid range is 1~501"
                           "<br>- level is out of range; valid range is 0~7"));
        QCOMPARE(d->focusWidget(), d->sidVal);
        // Nothing has been built before, so empty values and an empty task text show that a
        // refused build stores neither.
        QVERIFY(d->getRequestValues().isEmpty());
        QVERIFY(b->task->taskSpec.isEmpty());
    }

    void badTextsAndTheSitePatientRule()
    {
        d->show();
        // Site and patient are each valid alone; the message is about having both.
        d->sidVal->setText(QStringLiteral("1"));
        d->pidVal->setText(QStringLiteral("1001"));
        d->pltVal->setText(QStringLiteral("502"));
        // The range runs backwards, from the 5th to the 1st, and is refused. The modification
        // range of the next line has equal ends and is accepted, so the message does not mention
        // it.
        d->crtVal->setText(QStringLiteral("26/11/05~26/11/01"));
        d->mdfVal->setText(QStringLiteral("today~today"));
        MesgForm::setNextAnswer(1);
        d->slotOkBtn();
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<b>Error found in the selection criteria:</b>"
                           "<br>- specify at most one of 'Site' or 'Patient ID'"
                           "<br>- page is out of range; valid range is 1~501"
                           "<br>- invalid creation specified"));
        QCOMPARE(d->focusWidget(), d->sidVal);
        // Removes the other errors, so the second message can hold the patient alone.
        d->sidVal->clear();
        d->pidVal->setText(QStringLiteral("10-x"));
        d->pltVal->setText(QStringLiteral("1"));
        d->crtVal->clear();
        MesgForm::setNextAnswer(1);
        d->slotOkBtn();
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<b>Error found in the selection criteria:</b><br>- invalid patient specified"));
        QCOMPARE(d->focusWidget(), d->pidVal);
        // "today" is replaced before the check and shown in the line.
        d->pidVal->clear();
        QCOMPARE(build(), QString());
        // The line shows the date in this form. For the request only the presence of a value in
        // slot 8 is checked, not its form.
        const QString today = VXdateTime().today(QStringLiteral("YY/MM/DD"));
        QVERIFY(d->getSpecText().contains(QStringLiteral("   modification=") + today + QLatin1Char('~') + today));
        QVERIFY(!d->getRequestValues().at(8).isEmpty());
    }

    void fieldLimitFollowsThePlates()
    {
        b->addTwentyFieldPlate();
        // The field entry counts only for queries and reasons, so the limit could not be tested on
        // data records.
        d->useRsnCk->setChecked(true);
        d->pltVal->setText(QStringLiteral("4"));
        QCOMPARE(d->getMaxFieldNum(), 10); // no check has read the plates yet
        d->fldVal->setText(QStringLiteral("2,26"));
        QCOMPARE(build(), QString());
        // The build has read plate 4 and raised the limit from 10 to 28. The highest number
        // accepted is two less, 26, as the message below says.
        QCOMPARE(d->getMaxFieldNum(), 28);
        // One above and one below the valid range 2 to 26.
        for (const char *bad : { "27", "1" }) {
            d->fldVal->setText(QString::fromLatin1(bad));
            const QString shown = build();
            QVERIFY2(
                shown.endsWith(QStringLiteral("<br>- field is out of range; valid range is 2~26")), qPrintable(shown));
        }
        // Without a study there are no plates to read, so the starting limit stays.
        DataSelect bare;
        QCOMPARE(bare.getMaxFieldNum(), 10);
    }

    void singlePlateRule()
    {
        // Blanks and leading zeros do not matter: the text reads as plate 2.
        d->pltVal->setText(QStringLiteral(" 002 "));
        QCOMPARE(d->getExprPlate(), 2);
        QVERIFY(d->expVal->isEnabled());
        // One plate is not enough for the field lookup; the search must also be for queries or
        // reasons.
        QVERIFY(!d->fldBtn->isEnabled());
        d->expVal->setText(QStringLiteral("$(WEIGHT) > 70"));
        QCOMPARE(d->getExpression(), QStringLiteral("$(WEIGHT) > 70"));
        // A list, a range, a single number that is not accepted and an empty entry all give 0,
        // meaning no plate for an expression. The expression typed above is not cleared by the
        // test, yet getExpression() returns nothing while its entry is disabled.
        for (const char *text : { "2,3", "1~2", "9", "" }) {
            d->pltVal->setText(QString::fromLatin1(text));
            QCOMPARE(d->getExprPlate(), 0);
            QVERIFY(!d->expVal->isEnabled());
            QCOMPARE(d->getExpression(), QString());
        }
        // The two rows swap: queries of one plate get the field lookup and lose the expression,
        // whose text is again left out.
        d->useQryCk->setChecked(true);
        d->pltVal->setText(QStringLiteral("1"));
        QVERIFY(d->fldBtn->isEnabled());
        QCOMPARE(d->getLookupPlate(), 1);
        QVERIFY(d->expVal->isHidden());
        QCOMPARE(d->getExpression(), QString());
    }

    void expressionIsCheckedAgainstItsPlate()
    {
        // The vital signs plate holds two modules, so its names are numbered.
        d->pltVal->setText(QStringLiteral("2"));
        // A name the plate does not have stops the build. Only the start of the message is
        // compared, as the rest is the expression checker's wording.
        d->expVal->setText(QStringLiteral("$(NOSUCH) > 1"));
        const QString shown = build();
        QVERIFY2(shown.contains(QStringLiteral("<br>- Expression: ")), qPrintable(shown));
        d->expVal->setText(QStringLiteral("$(9:WEIGHT) > 70"));
        QCOMPARE(build(), QString());
        // The expression is passed on as typed, in the last slot, and forms the last line of the
        // specification text.
        QCOMPARE(d->getRequestValues().at(23), QStringLiteral("$(9:WEIGHT) > 70"));
        QVERIFY(d->getSpecText().endsWith(QStringLiteral("   expression=$(9:WEIGHT) > 70\n")));
    }

    void searchKindRelabelsAndShowsRows()
    {
        // Ticked before the kind changes, to show further down that the tick is kept while the
        // label changes.
        d->finalCk->setChecked(true);
        d->useQryCk->setChecked(true);
        QCOMPARE(d->finalCk->text(), QStringLiteral("Resolved"));
        QCOMPARE(d->incompCk->text(), QStringLiteral("Outstanding"));
        QCOMPARE(d->pendingCk->text(), QStringLiteral("Pending"));
        // The status row gives way to the query detail, where the status of a query search is set.
        QVERIFY(d->statusFm->isHidden());
        QVERIFY(!d->resVal->isHidden());
        QVERIFY(!d->qcDetailFm->isHidden());
        QVERIFY(!d->fldVal->isHidden());
        d->useRsnCk->setChecked(true);
        QCOMPARE(d->finalCk->text(), QStringLiteral("Approved"));
        // Only three states apply to reasons, which is why the "three boxes" row above counts as
        // all.
        QVERIFY(d->lostCk->isHidden());
        QVERIFY(d->resVal->isHidden());
        QVERIFY(d->finalCk->isChecked()); // ticks survive a change of kind
        d->useRecCk->setChecked(true);
        QVERIFY(d->fldVal->isHidden());
        QVERIFY(!d->lostCk->isHidden());
    }

    void clearKeepsResolutionAndItsUsers()
    {
        d->useQryCk->setChecked(true);
        // Entries that are cleared and entries that are kept get the same text, so the checks
        // below tell them apart.
        for (QLineEdit *e : { d->sidVal, d->resVal, d->crtBy, d->mdfBy, d->resBy, d->ptnVal })
            e->setText(QStringLiteral("1"));
        d->lostCk->setChecked(true);
        d->slotClearBtn();
        // Clearing also returns the search to data records, though the test had chosen queries.
        QVERIFY(d->useRecCk->isChecked());
        QVERIFY(d->sidVal->text().isEmpty());
        QVERIFY(d->ptnVal->text().isEmpty());
        QVERIFY(!d->lostCk->isChecked());
        for (QLineEdit *e : { d->resVal, d->crtBy, d->mdfBy, d->resBy })
            QCOMPARE(e->text(), QStringLiteral("1"));
        QCOMPARE(d->qcDetailInfo->text(), QStringLiteral("No criteria specified"));
        // A static flag, shared by all dialogs of this class; after clearing it must read as
        // unchanged.
        QVERIFY(!DataSelect::spec_changed);
    }

    void queryDetailGoesIntoTheRequest()
    {
        d->useQryCk->setChecked(true);
        QcSpecForm *q = d->getQcSpecForm();
        // Followed to the request: the first argument ends in slot 14, the third in slot 5 and the
        // sixth in slot 18. The fourth, "x", is no valid list and is there to be refused.
        q->setCriteria(QStringLiteral("2"), QString(), QStringLiteral("0,1"), QStringLiteral("x"), QString(),
            QStringLiteral("weight"), QString(), QString());
        q->slotDone();
        QCOMPARE(q->msgLbl->text(), QStringLiteral("Problem Code: invalid list specified."));
        // A refused detail does not reach the selection dialog, which still reports no criteria.
        QCOMPARE(d->qcDetailInfo->text(), QStringLiteral("No criteria specified"));
        // With the list corrected, the next error appears: this form reports one at a time, where
        // the selection dialog collects all.
        q->probVal->setText(QStringLiteral("1,3"));
        q->lastVal->setText(QStringLiteral("99/99/99"));
        q->slotDone();
        QCOMPARE(q->msgLbl->text(), QStringLiteral("Last Report: invalid date specified"));
        q->lastVal->setText(QStringLiteral("today"));
        q->slotDone();
        QCOMPARE(d->qcDetailInfo->text(), QStringLiteral("Criteria have been specified"));
        QCOMPARE(build(), QString());
        const QStringList v = d->getRequestValues();
        // The slot that holds the ticked boxes for data and reasons takes the status list of the
        // detail when searching queries.
        QCOMPARE(v.at(5), QStringLiteral("0,1"));
        QCOMPARE(v.at(14), QStringLiteral("2"));
        QCOMPARE(v.at(15), QString());
        QCOMPARE(v.at(16), QStringLiteral("1,3"));
        QVERIFY(!v.at(17).isEmpty());
        QCOMPARE(v.at(18), QStringLiteral("weight"));
        QVERIFY(d->getSpecText().contains(QStringLiteral("   query=weight\n")));
        QVERIFY(d->getSpecText().contains(QStringLiteral("   usage=")));
        // The argument true tells the dialog that the detail is empty, and the line goes back to
        // its first text.
        d->slotQcDetailChanged(true);
        QCOMPARE(d->qcDetailInfo->text(), QStringLiteral("No criteria specified"));
    }

    void lookupsFillTheirEntries()
    {
        // Pairs each lookup slot with the entry it fills, the title it opens under and the value
        // of its first row.
        const struct
        {
            void (DataSelect::*open)();
            QLineEdit *entry;
            const char *title;
            const char *first;
        } lookups[] = {
            { &DataSelect::slotSiteLookup, d->sidVal, "Ostrella - Sites...", "1" },
            { &DataSelect::slotVisitLookup, d->vstVal, "Ostrella - Assessments...", "0" },
            { &DataSelect::slotPlateLookup, d->pltVal, "Ostrella - Pages...", "1" },
            { &DataSelect::slotLevelLookup, d->lvlVal, "Ostrella - Levels...", "0" },
        };
        for (const auto &l : lookups) {
            LookForm::setNextAnswer(1); // applies the first row
            (d.get()->*l.open)();
            QCOMPARE(ModalSeam::lastTitle(), QString::fromLatin1(l.title));
            QCOMPARE(l.entry->text(), QString::fromLatin1(l.first));
        }
        // The field lookup needs queries or reasons of one plate.
        QVERIFY(!d->fldBtn->isEnabled());
        d->useRsnCk->setChecked(true);
        d->pltVal->setText(QStringLiteral("2"));
        // Enabled only now that both conditions hold, the kind and the single plate.
        QVERIFY(d->fldBtn->isEnabled());
        LookForm::setNextAnswer(1);
        d->slotFieldLookup();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Fields..."));
        QCOMPARE(d->fldVal->text(), QStringLiteral("2")); // the level column comes first
        // Without a study nothing opens.
        DataSelect bare;
        // Drops the field lookup from the record, so an empty name afterwards means that neither
        // call opened anything.
        ModalSeam::clear();
        bare.slotSiteLookup();
        bare.slotPlateLookup();
        QCOMPARE(ModalSeam::lastDialog(), QString());
    }

    // The kept site lookup lists the study it was made for: a new study
    // gets its own sites.
    void keptLookupsFollowTheStudy()
    {
        open();
        DemoBench other;
        addSite(other.study.get());
        // Finds the lookup among the dialog's children by its title, which works after it has
        // closed because the dialog keeps it. An empty list means none has been made yet.
        const auto sites = [this] {
            for (const LookForm *look : d->findChildren<LookForm *>())
                if (look->windowTitle() == QLatin1String("Ostrella - Sites..."))
                    return lookupRows(look);
            return QStringList();
        };
        LookForm::setNextAnswer(0);
        d->slotSiteLookup();
        QVERIFY(!sites().isEmpty());
        // The added site must be absent first, or finding it after the switch would prove nothing.
        QVERIFY(!sites().join(QLatin1Char('\n')).contains(QStringLiteral("21000 Tromso")));
        d->setStudy(other.study.get());
        LookForm::setNextAnswer(0);
        d->slotSiteLookup();
        QVERIFY(sites().join(QLatin1Char('\n')).contains(QStringLiteral("21000 Tromso")));
        // The other study is local and ends with this function, while the dialog lives until
        // cleanup(), so it gets the bench's study back.
        d->setStudy(b->study.get());
    }

    void pipeIsRefusedButInTheExpression()
    {
        // The count keeps growing across tests, so only the difference means something.
        const int before = beepCount();
        QTest::keyClicks(d->sidVal, QStringLiteral("1|2"));
        QCOMPARE(d->sidVal->text(), QStringLiteral("12"));
        QVERIFY(beepCount() > before);
        // The expression entry accepts typing only while a single plate is given.
        d->pltVal->setText(QStringLiteral("2"));
        QTest::keyClicks(d->expVal, QStringLiteral("1|2"));
        QCOMPARE(d->expVal->text(), QStringLiteral("1|2"));
    }

    void presetsViewOnlyWithoutSignOffLevels()
    {
        // An empty level list leaves only the mode that saves nothing; the checks run before and
        // during the opening, since opening applies presets again.
        open(QString());
        QCOMPARE(d->getModeBox()->count(), 1);
        QCOMPARE(d->getModeBox()->currentText(), QStringLiteral("View"));
        QCOMPARE(d->levelBox->count(), 0);
        QVERIFY(!d->levelBox->isEnabled());
        whileOpen([&] {
            QCOMPARE(d->getModeBox()->count(), 1);
            QCOMPARE(d->okBtn->text(), QStringLiteral("&Build Set"));
        });
    }

    void presetsLevelZeroOnlyBeforeTheFirstOpening()
    {
        open(QStringLiteral("0"));
        QCOMPARE(d->levelBox->count(), 1);
        QCOMPARE(d->levelBox->itemText(0), QStringLiteral("0 - Unvalidated"));
        // The opening offers levels 1 to 7 only, and the preferred save level
        // (1) only where the user may sign off: none is left.
        whileOpen([&] { QCOMPARE(d->levelBox->count(), 0); });
    }

    void preferredLevelOnlyAmongTheSignOffLevels()
    {
        // The preferred level 5 is not one of the two allowed, so the first allowed level, 2, is
        // selected instead.
        open(QStringLiteral("2,3"));
        b->task->prefSaveLevel = 5;
        whileOpen([&] {
            QCOMPARE(d->levelBox->count(), 2);
            QCOMPARE(d->levelBox->currentText(), QStringLiteral("2 - Reviewed"));
        });
    }

    void presetsLockedModeAndLevel()
    {
        // The second argument locks the mode: the box shows index 3 and cannot be changed.
        b->task->setPrefWorkMode(3, true);
        b->task->prefSaveLevel = 2;
        b->task->prefSaveLevelLocked = true;
        whileOpen([&] {
            QCOMPARE(d->getModeBox()->currentIndex(), 3);
            QVERIFY(!d->getModeBox()->isEnabled());
            QCOMPARE(d->levelBox->currentText(), QStringLiteral("2 - Reviewed"));
            QVERIFY(!d->levelBox->isEnabled());
            QVERIFY(d->ecChk->isChecked());
        });
        // Forces another mode from code, past the lock. The next opening must set index 3 again,
        // unlike an unlocked preference, which is applied at the first opening only.
        d->getModeBox()->setEnabled(true);
        d->getModeBox()->setCurrentIndex(1);
        whileOpen([&] { QCOMPARE(d->getModeBox()->currentIndex(), 3); });
    }

    void presetsFirstOpeningTakesThePreferences()
    {
        // Not locked, so the preference is just a starting value and both boxes stay usable.
        b->task->setPrefWorkMode(1, false);
        whileOpen([&] {
            QCOMPARE(d->getModeBox()->currentIndex(), 1);
            QVERIFY(d->getModeBox()->isEnabled());
            QVERIFY(d->levelBox->isEnabled());
            QCOMPARE(d->levelBox->currentText(), QStringLiteral("1 - Entered"));
            // Mode 0 needs no save level, so the level box is disabled as soon as it is chosen.
            // The choice also serves the second opening below.
            d->getModeBox()->setCurrentIndex(0);
            QVERIFY(!d->levelBox->isEnabled());
        });
        // A later opening keeps the user's choice.
        whileOpen([&] { QCOMPARE(d->getModeBox()->currentIndex(), 0); });
    }
};

OST_TEST(DataSelectTest)

#include "tst_dataselect.moc"
