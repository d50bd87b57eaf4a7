/*
 * Drives the patient criteria widgets on a demo setup that is built anew for each test. The first
 * class works on a single criterion form: text goes in, the boxes are checked, and text and a
 * readable sentence come out. The second works on the dialog that holds several such forms,
 * numbers them and joins their patient lists by ANY or ALL. For the joining test the lists are
 * planted straight into the forms, so no retrieval is needed there. Answers to modal questions are
 * queued before the call that raises them, since that call needs the answer in order to return.
 */
#include "OstTest.h"
#include "SelectFixture.h"

#include "tasks/gui/CriteriaForm.h"
#include "tasks/gui/SubjectForm.h"
#include "util/Beep.h"
#include "util/RangeLists.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

namespace {

// rl_fromstring fills the list through the pointer, which has to start as null. Nothing is freed
// here; the finished list passes to the caller.
rl_node *ids(const char *text)
{
    rl_node *list = nullptr;
    rl_fromstring(&list, text);
    return list;
}

// Gives the list as text so that QCOMPARE can print both sides on a failure. The C string is freed
// only after QString has copied it, and a null string reads as empty text.
QString text(const rl_node *list)
{
    char *s = rl_tostring(list, 1);
    const QString out = QString::fromUtf8(s ? s : "");
    free(s);
    return out;
}

// A criterion that has retrieved these ids (null for none).
void retrieved(CriteriaForm *c, const char *list)
{
    // The criterion must be complete before a result is planted, so the text goes in first. A
    // failed check leaves only this helper; the calling test runs on.
    QVERIFY(c->setCriteria(QStringLiteral("1||||6|2|1")));
    c->pidList = list ? ids(list) : nullptr;
    // With the flag set, a null pidList means that the retrieval ran and matched nobody. Without
    // the flag the same null means that nothing has been retrieved yet.
    c->isRetrieved = true;
}

} // namespace

// One patient criterion over the demo setup: its seven-field text, its
// error texts, its readable sentence and its boxes.
class CriteriaFormTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<DemoBench> b;

private slots:
    // The forms in this class are locals of the test functions, so they are gone before cleanup
    // drops the bench whose study and task set they point to.
    void init() { b = std::make_unique<DemoBench>(); }
    void cleanup() { b.reset(); }

    void textReadAndWritten()
    {
        CriteriaForm c(3, nullptr, true);
        c.setEdcTask(b->study.get(), b->task.get());
        QCOMPARE(c.criteriaBox->title(), QStringLiteral("Criterion #3"));
        QCOMPARE(c.pidMsg->text(), QStringLiteral("Page and Field are required"));
        // The seven fields are plate, visit, status, level, field, condition and value. Blanks
        // around a field are dropped and a lone star means no restriction, so the visit " * "
        // comes back empty in getCriteria below.
        QVERIFY(c.setCriteria(QStringLiteral("1| * |2 | 1|9|2|2")));
        QVERIFY(c.isComplete);
        QCOMPARE(c.pltVal->text(), QStringLiteral("001 - Enrolment"));
        QVERIFY(c.fldVal->text().startsWith(QStringLiteral("10 - SEX")));
        // The box numbers fields one higher than the criterion text does: SEX is shown as 10 but
        // written and returned as 9.
        QCOMPARE(c.getFieldNumber(), 9);
        // The condition is stored as a number: 2 stands for ==, and 4, used in later tests, for
        // the greater-than sign.
        QCOMPARE(c.getOp(), QStringLiteral("=="));
        QCOMPARE(c.getCriteria(), QStringLiteral("1||2|1|9|2|2"));
        QCOMPARE(c.getTaskSpec(), QStringLiteral("plate=1 (Enrolment), status=2, level=1, SEX == '2'"));
        QVERIFY(c.valBtn->isEnabled());
        // An empty value is a valid criterion (on the pain score: the
        // bench's user may not see the page's blinded fields).
        QVERIFY(c.setCriteria(QStringLiteral("2|1~3|||10|4|")));
        // The closing bar has to survive an empty value. Without it the text would have six fields
        // and would be refused when read again.
        QCOMPARE(c.getCriteria(), QStringLiteral("2|1~3|||10|4|"));
        // The last constructor argument selects between retrieving (true) and only defining
        // (false). In the second case the same button is labelled as a test.
        CriteriaForm t(1, nullptr, false);
        QCOMPARE(t.getBtn->text(), QStringLiteral("&Test"));
    }

    // The plateBox column shows how far the reading got. A wrong field count or an unknown plate
    // leaves the box empty, while a fault in a later field is found after the plate has been
    // filled in.
    void errorTexts_data()
    {
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("plateBox");
        QTest::newRow("six fields") << "1|||1|9|2"
                                    << "Criterion #2: incorrect fields"
                                    << "";
        QTest::newRow("eight fields") << "1|||1|9|2|2|3"
                                      << "Criterion #2: incorrect fields"
                                      << "";
        QTest::newRow("no plate") << "77|||1|9|2|2"
                                  << "Criterion #2: invalid plate '77'"
                                  << "";
        QTest::newRow("no field") << "1|||1|99|2|2"
                                  << "Criterion #2: invalid field '99'"
                                  << "001 - Enrolment";
        QTest::newRow("condition 6") << "1|||1|9|6|2"
                                     << "Criterion #2: invalid condition '6'"
                                     << "001 - Enrolment";
        // The seven fields are all present here, but the status "x" is no number list. This gives
        // the general message, not one that quotes the bad value.
        QTest::newRow("bad status") << "1||x||9|2|2"
                                    << "Criterion #2: specification error"
                                    << "001 - Enrolment";
    }
    void errorTexts()
    {
        QFETCH(QString, criterion);
        QFETCH(QString, error);
        QFETCH(QString, plateBox);
        CriteriaForm c(2, nullptr, true);
        c.setEdcTask(b->study.get(), b->task.get());
        QVERIFY(!c.setCriteria(criterion));
        QCOMPARE(c.errorText, error);
        QCOMPARE(c.pltVal->text(), plateBox);
        // This form never receives a study, so even plate 1, which the demo setup has, cannot be
        // found. The message is the one for an unknown plate.
        CriteriaForm none(1, nullptr, true);
        QVERIFY(!none.setCriteria(QStringLiteral("1|||1|9|2|2")));
        QCOMPARE(none.errorText, QStringLiteral("Criterion #1: invalid plate '1'"));
    }

    void boxChecksAndTheLastBadBoxWins()
    {
        CriteriaForm c(1, nullptr, true);
        c.setEdcTask(b->study.get(), b->task.get());
        c.show();
        QVERIFY(c.setCriteria(QStringLiteral("1||||6|2|1")));
        // The spy is attached after the valid criterion is in place, so it records only what the
        // edits below cause.
        QSignalSpy changed(&c, &CriteriaForm::CriteriaChanged);
        c.vstVal->setText(QStringLiteral("1-"));
        c.staVal->setText(QStringLiteral("a"));
        // Visit and status are both wrong now, and the status message is the one shown because
        // that box was changed last.
        QCOMPARE(c.pidMsg->text(), QStringLiteral("invalid status specified"));
        QCOMPARE(c.focusWidget(), c.staVal);
        QVERIFY(!c.getBtn->isEnabled());
        // Two bad edits give one signal: the first turns the criterion incomplete, the second
        // leaves it so.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toBool(), false);
        c.staVal->setText(QStringLiteral("*"));
        // Repairing the status does not clear the message area while the visit "1-" is still bad;
        // its message comes forward instead.
        QCOMPARE(c.pidMsg->text(), QStringLiteral("invalid assessment specified"));
        // A visit of blanks only counts as no restriction. It is written back as an empty field,
        // as is the star in the status box.
        c.vstVal->setText(QStringLiteral("  "));
        QVERIFY(c.getBtn->isEnabled());
        QCOMPARE(c.getCriteria(), QStringLiteral("1||||6|2|1"));
        // Another plate empties the field and makes the criterion incomplete.
        c.pltVal->setText(QStringLiteral("002 - Vital signs"));
        QVERIFY(c.fldVal->text().isEmpty());
        QVERIFY(!c.isComplete);
    }

    // The bar parts the fields and VX_CRITERIA= parts the criteria in the saved text. A value
    // holding either of them would be split in the wrong place when read back, so the box must not
    // accept them.
    void valueRefusesTheSeparators()
    {
        CriteriaForm c(1, nullptr, true);
        // The beep counter runs on between tests, so only the difference from this starting value
        // says anything.
        const int before = beepCount();
        QTest::keyClicks(c.valVal, QStringLiteral("a|b"));
        // When typing, the refused bar alone is lost and the characters around it stay.
        QCOMPARE(c.valVal->text(), QStringLiteral("ab"));
        QVERIFY(beepCount() > before);
        c.valVal->clear();
        QTest::keyClicks(c.valVal, QStringLiteral("VX_CRITERIA=1"));
        QVERIFY(!c.valVal->text().contains(QStringLiteral("VX_CRITERIA=")));
        c.valVal->clear();
        // Text that arrives in one piece is refused as a whole: not even the harmless "x" in front
        // of the bar is kept.
        c.valVal->insert(QStringLiteral("x|VX_CRITERIA=ANY"));
        QVERIFY(c.valVal->text().isEmpty());
    }

    // The criterion itself is valid, as the study is known; only the task set is absent. A failed
    // retrieval must leave isRetrieved false, otherwise the null list would pass for a search that
    // matched nobody.
    void retrievalWithoutTaskSetFails()
    {
        CriteriaForm c(1, nullptr, true);
        c.setEdcTask(b->study.get(), nullptr);
        QVERIFY(c.setCriteria(QStringLiteral("1||||6|2|1")));
        c.slotRetrieve();
        QCOMPARE(c.pidMsg->text(), QStringLiteral("Error: unable to retrieve PIDs"));
        QVERIFY(!c.isRetrieved);
        QVERIFY(!c.pidList);
    }
};

// The patient criteria dialog: the criteria string, combining by ALL and
// ANY, numbering, the readable description and Done.
class SubjectFormTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<DemoBench> b;
    std::unique_ptr<SubjectForm> s;

private slots:
    void init()
    {
        // Queued answers and recorded messages are held outside the test object, so leftovers of
        // an earlier test would otherwise answer this one's questions.
        ModalSeam::clear();
        b = std::make_unique<DemoBench>();
        s = std::make_unique<SubjectForm>(nullptr, true);
        s->setStudy(b->study.get());
        s->setEdcTask(b->task.get());
    }
    void cleanup()
    {
        // The form goes before the bench because it was given plain pointers to the bench's study
        // and task set.
        s.reset();
        b.reset();
        ModalSeam::clear();
    }

    void criteriaStringReadAndWrittenBack()
    {
        // Each item is the tag, the mode and then the seven fields. No separator stands between
        // items; the next tag ends the one before.
        const QString all = QStringLiteral("VX_CRITERIA=ALL|1|||1|9|2|1VX_CRITERIA=ALL|2|1~3|1||10|4|100");
        QVERIFY(s->setCriteria(all));
        QCOMPARE(s->getCriteriaList().size(), 2);
        QCOMPARE(s->getMatchMode(), QStringLiteral("ALL"));
        QCOMPARE(s->matchBox->currentText(), QStringLiteral("ALL"));
        QCOMPARE(s->getCriteria(), all);
        // The number of patients is whatever the caller passes in, here 4; nothing has been
        // retrieved for it.
        QCOMPARE(s->getTaskSpec(4),
            QStringLiteral("4 patients match ALL of the criteria:\n    #1 [plate=1 (Enrolment), level=1, SEX == '1']"
                           "\n    #2 [plate=2 (Vital signs), visit=1~3, status=1, PAIN > '100']"));
        // Mixed modes: the first one counts for every item written.
        QVERIFY(s->setCriteria(
            QStringLiteral("junkVX_CRITERIA=|1||||6|2|1VX_CRITERIA=all|1||||6|2|2VX_CRITERIA=ALL|1||||6|2|3")));
        // The text in front of the first tag is skipped, and the empty mode behind that tag reads
        // as ANY. The later "all" and "ALL" therefore have no effect.
        QCOMPARE(s->getMatchMode(), QStringLiteral("ANY"));
        QCOMPARE(s->getCriteria(),
            QStringLiteral("VX_CRITERIA=ANY|1||||6|2|1VX_CRITERIA=ANY|1||||6|2|2VX_CRITERIA=ANY|1||||6|2|3"));
    }

    void emptyAndBrokenStrings()
    {
        QVERIFY(s->setCriteria(QString()));
        QVERIFY(s->getCriteriaList().isEmpty());
        QVERIFY(s->getCriteria().isEmpty());
        QVERIFY(s->getTaskSpec(0).isEmpty());
        QVERIFY(s->doneBtn->isEnabled());
        // A tag with a mode but no fields is accepted and adds no criterion.
        QVERIFY(s->setCriteria(QStringLiteral("VX_CRITERIA=ALL")));
        QVERIFY(s->getCriteriaList().isEmpty());
        // The first item has six fields and the second eight. Reading does not stop at the first
        // fault, so errorText collects one line for each.
        QVERIFY(!s->setCriteria(QStringLiteral("VX_CRITERIA=ALL|1|||1|9|2VX_CRITERIA=ALL|1|||1|9|2|1|x")));
        QCOMPARE(s->errorText, QStringLiteral("Criterion #1: incorrect fields\nCriterion #2: incorrect fields\n"));
        // Broken items still get a form in the list. They are left out of the written string, and
        // they keep Done disabled while they are incomplete.
        QCOMPARE(s->getCriteriaList().size(), 2);
        QVERIFY(s->getCriteria().isEmpty());
        QVERIFY(!s->doneBtn->isEnabled());
        QCOMPARE(s->mesgLbl->text(), QStringLiteral("2 incomplete criteria"));
    }

    void allAndAnyCombine()
    {
        s->slotAdd();
        s->slotAdd();
        s->slotAdd();
        const QList<CriteriaForm *> &c = s->getCriteriaList();
        retrieved(c.at(0), "1001-1003, 2001");
        retrieved(c.at(1), "1002-2001");
        retrieved(c.at(2), nullptr);
        // Called by hand because the planted lists did not come from a retrieval that would have
        // announced them.
        s->slotCriteriaRetrieved();
        // ANY forms the union: 1001-1003 and 2001 together with 1002-2001 give 1001-2001, which is
        // 2001 - 1001 + 1 = 1001 patients. The criterion without matches adds nothing.
        QCOMPARE(text(s->pidList), QStringLiteral("1001-2001"));
        QCOMPARE(s->mesgLbl->text(), QStringLiteral("1001 patients match"));
        s->matchBox->setCurrentIndex(1);
        QCOMPARE(s->getMatchMode(), QStringLiteral("ALL"));
        // Under ALL one criterion without matches is enough to empty the result, whatever the
        // other two hold.
        QVERIFY(!s->pidList);
        QCOMPARE(s->mesgLbl->text(), QStringLiteral("0 patients match"));
        // Done in retrieve mode refuses while nobody matches.
        MesgForm::setNextAnswer(1);
        s->slotDone();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("No records match the search criteria."));
        QVERIFY(!s->doneBtn->isEnabled());
        QCOMPARE(s->result(), 0);
        // Without the empty criterion ALL intersects the other two.
        AskForm::setNextAnswer(1);
        // Removal works on the active criterion, so the signal a form sends when it is picked is
        // raised here in its place.
        s->getCriteriaList().at(2)->Activated(s->getCriteriaList().at(2));
        s->slotRemove();
        // 1001 is missing from the second list, which leaves 1002, 1003 and 2001. The result is
        // joined again from the lists the remaining forms already have.
        QCOMPARE(text(s->pidList), QStringLiteral("1002-1003, 2001"));
        s->slotDone();
        QCOMPARE(s->result(), 1);
    }

    void numberingAfterRemovals()
    {
        s->slotAdd();
        s->slotAdd();
        s->slotAdd();
        QCOMPARE(s->getActiveIndex(), 2);
        AskForm::setNextAnswer(1);
        s->getCriteriaList().at(1)->Activated(s->getCriteriaList().at(1));
        s->slotRemove();
        QCOMPARE(s->getRemoveAsk()->windowTitle(), QStringLiteral("Ostrella - Remove Criteria"));
        // Numbers are not closed up: with #1 and #3 left the next is 4. It is one above the
        // highest number still in use, so it drops to 2 below once #3 is gone.
        QCOMPARE(s->getNextNumber(), 4);
        QCOMPARE(s->getActiveIndex(), -1);
        QVERIFY(!s->remBtn->isEnabled());
        // Ticking "Do not show this message again" stops the question.
        s->getRemoveAsk()->setOptionVisible(true);
        s->getRemoveAsk()->findChild<QCheckBox *>()->setChecked(true);
        // Position 1 now holds the criterion titled #3. No answer is queued, since the question
        // must not appear any more.
        s->getCriteriaList().at(1)->Activated(s->getCriteriaList().at(1));
        s->slotRemove();
        QCOMPARE(s->getNextNumber(), 2);
        QCOMPARE(s->getActiveIndex(), 0); // the one left becomes active
        s->slotRemove();
        QCOMPARE(s->getNextNumber(), 1);
        QVERIFY(s->getCriteriaList().isEmpty());
        s->slotAdd();
        QCOMPARE(s->getCriteriaList().first()->criteriaBox->title(), QStringLiteral("Criterion #1"));
    }

    void descriptionCountsIncompleteCriteria()
    {
        s->slotAdd();
        s->slotAdd();
        QVERIFY(s->getCriteriaList().at(1)->setCriteria(QStringLiteral("2||||5|4|70")));
        QCOMPARE(s->mesgLbl->text(), QStringLiteral("1 incomplete criterion"));
        // The first criterion is incomplete and is left out of the description, yet the second
        // keeps its own number 2 and does not move up.
        QCOMPARE(s->getTaskSpec(2),
            QStringLiteral("2 patients match ANY of the criteria:\n    #2 [plate=2 (Vital signs), VISIT > '70']"));
        QCOMPARE(s->getCriteria(), QStringLiteral("VX_CRITERIA=ANY|2||||5|4|70"));
    }

    void definitionModeDoneClosesAtOnce()
    {
        SubjectForm def(nullptr, false);
        def.setStudy(b->study.get());
        def.setEdcTask(b->task.get());
        def.slotAdd();
        QCOMPARE(def.getCriteriaList().first()->getBtn->text(), QStringLiteral("&Test"));
        QVERIFY(def.getCriteriaList().first()->setCriteria(QStringLiteral("1||||6|2|1")));
        // In definition mode Done accepts the complete criterion without a retrieval, so there is
        // no patient list afterwards and no refusal for lack of matches.
        def.slotDone();
        QCOMPARE(def.result(), 1);
        QVERIFY(!def.pidList);
    }
};

OST_TEST(CriteriaFormTest)
OST_TEST(SubjectFormTest)

#include "tst_patientcriteria.moc"
