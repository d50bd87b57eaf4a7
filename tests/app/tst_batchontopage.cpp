// Select > Batch Validate and Batch Sign of the open patient's pages while
// a value typed on the open page is not saved yet, through the real main
// window against the stand-in server: the batch stores the page as the
// server held it, at its level or with its signature, and the open page
// keeps what was typed over it, as an attach keeps it; the save that
// follows stores the typed value and keeps what the batch stored.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "SignedDemo.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "batch/gui/BatchSign.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "model/Study.h"
#include "net/EdcRequest.h"
#include "tasks/gui/BatchForm.h"
#include "widgets/ModalSeam.h"

#include <QTest>

class BatchOntoPageTest : public FreshStoreRoadTest
{
    Q_OBJECT

    // What the user answers where the batch's page would go back to a lower
    // level: none asked, keep what was typed, or open the page as stored.
    enum Answer { NotAsked, Keep, Open };

private slots:
    void typedValuesOutliveTheBatch_data()
    {
        QTest::addColumn<bool>("sign");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("savedLevel");
        QTest::newRow("batch validate, edit mode") << false << int(EDC_WORK_EDIT) << int(NotAsked) << 7;
        QTest::newRow("batch validate, validate mode at 1, kept") << false << int(EDC_WORK_VALIDATE) << int(Keep) << 1;
        QTest::newRow("batch validate, validate mode at 1, opened as stored")
            << false << int(EDC_WORK_VALIDATE) << int(Open) << 7;
        QTest::newRow("batch sign, edit mode") << true << int(EDC_WORK_EDIT) << int(NotAsked) << 7;
        QTest::newRow("batch sign, validate mode at 1, kept") << true << int(EDC_WORK_VALIDATE) << int(Keep) << 1;
    }

    // The open page is the patient's vital signs, at level 1: incomplete at
    // the baseline for Batch Validate, final at week 3 in the study seeded
    // for signing for Batch Sign. Weight 81 is typed over it, then the
    // batch takes the patient's pages to level 7.
    void typedValuesOutliveTheBatch()
    {
        QFETCH(bool, sign);
        QFETCH(int, mode);
        QFETCH(int, answer);
        QFETCH(int, savedLevel);
        // A question the row does not expect fails by name within 10 s.
        const ost::HangGuard guard(180, 10);
        if (sign) {
            QString why;
            QVERIFY2(startSignedDemo(server, &why), qPrintable(why));
        }
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        const unsigned visit = sign ? 3 : 1;
        if (sign)
            QVERIFY(putVitals(w->study, vitals(1001, visit, 1, 1)));
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        attachsteps::chooseModeLevel(menu, mode, 1);
        const QByteArray keys = "id=1001&visit=" + QByteArray::number(visit) + "&plate=2";
        QVERIFY(openFromTree(form, 1, 1001, int(visit), 2));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("81")));
        QVERIFY(form->imageView()->isValueChanged());

        ModalSeam::clear();
        if (answer != NotAsked)
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), answer == Keep ? 1 : 0);
        QStringList asked;
        ModalSeam::setOnShown([&asked](const QString &dialog) {
            if (dialog == QLatin1String("AskForm"))
                asked << ModalSeam::lastText();
        });
        QVERIFY(sign ? attachsteps::signOpenPages(*w, 7) : attachsteps::validateOpenPages(*w, 7));
        ModalSeam::setOnShown(nullptr);
        QCOMPARE(ModalSeam::pending(), 0);
        // The batch stored the page as the server held it, at level 7.
        const QByteArray batched = server.storedPage(keys);
        QVERIFY2(batched.startsWith(sign ? "d|1|7|" : "d|2|7|") && !batched.contains("|081.0|"), batched.constData());
        if (sign)
            QVERIFY2(batched.contains("Mona Monitor"), batched.constData());
        // Asked only where the next save would take the page below the
        // batch's level.
        QCOMPARE(asked.size(), answer == NotAsked ? 0 : 1);
        if (answer != NotAsked)
            QVERIFY2(asked.first().contains(QStringLiteral("stored this page at level 7, without what was typed on "
                                                           "it.\nKeep what was typed? Saved in this mode, the page "
                                                           "then goes back to level 1.")),
                qPrintable(asked.first()));

        FieldWidget *weight = fieldOf(form, QStringLiteral("Weight"));
        if (answer == Open) {
            // The user let what was typed go: the page is the batch's.
            QVERIFY(!form->imageView()->isValueChanged());
            QCOMPARE(weight->line_widget->text().trimmed(), QStringLiteral("072.5"));
            QCOMPARE(server.storedPage(keys), batched);
            return;
        }
        QCOMPARE(weight->line_widget->text(), QStringLiteral("081.0"));
        QVERIFY(form->imageView()->isValueChanged());
        if (sign)
            attachsteps::answerPassword();
        form->slotSaveIncomplete();
        const QByteArray saved = server.storedPage(keys);
        const QByteArray savedFrom = "d|2|" + QByteArray::number(savedLevel) + '|';
        QVERIFY2(saved.startsWith(savedFrom) && saved.contains("|081.0|"), saved.constData());
    }
};
OST_TEST(BatchOntoPageTest)

#include "tst_batchontopage.moc"
