// Patient > Import Patient CRFs onto the open page while values typed on it
// are not saved yet, through the real main window against the stand-in
// server: the import stores the document alone, and the page keeps what
// was typed, whether the server held the page before or not, as an attach
// from Page > Attach keeps it; the save that follows stores both.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "widgets/ModalSeam.h"

#include <QTest>

class ImportOntoPageTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void typedValuesOutliveTheImport_data()
    {
        QTest::addColumn<int>("visit");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("typed");
        QTest::newRow("a page the server holds") << 1 << true << true;
        QTest::newRow("a page the server does not hold") << 3 << false << true;
        QTest::newRow("a page the server does not hold, nothing typed") << 3 << false << false;
    }

    void typedValuesOutliveTheImport()
    {
        QFETCH(int, visit);
        QFETCH(bool, held);
        QFETCH(bool, typed);
        const ost::HangGuard guard(120);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        const QByteArray keys = QStringLiteral("id=1001&visit=%1&plate=2").arg(visit).toLatin1();
        QCOMPARE(server.storedPage(keys).isEmpty(), !held);
        QVERIFY(openFromTree(form, 1, 1001, visit, 2));
        if (!typed) {
            // The page opens as the import stored it, with nothing to save.
            const QString pdf = home.filePath(QStringLiteral("crf.pdf"));
            QVERIFY(attachsteps::writePdf(pdf));
            QVERIFY2(attachsteps::importOntoOpenPage(menu, pdf), "the import did not offer the document");
            QVERIFY(server.storedPage(keys).startsWith("d|"));
            QVERIFY(!form->imageView()->isValueChanged());
            QVERIFY(fieldOf(form, QStringLiteral("Weight"))
                        ->line_widget->text()
                        .remove(QLatin1Char('.'))
                        .trimmed()
                        .isEmpty());
            return;
        }
        if (!held)
            QVERIFY(typeInto(form, QStringLiteral("VisitDate"), QStringLiteral("19/11/2026")));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("81")));
        QVERIFY(form->imageView()->isValueChanged());

        const QString pdf = home.filePath(QStringLiteral("crf.pdf"));
        QVERIFY(attachsteps::writePdf(pdf));
        QVERIFY2(attachsteps::importOntoOpenPage(menu, pdf), "the import did not offer the document");
        // The import stored the document, not what was typed.
        const QByteArray imported = server.storedPage(keys);
        QVERIFY2(imported.startsWith("d|") && !imported.contains("|081.0|"), imported.constData());
        const QByteArray image = imported.split('|').value(3);
        QVERIFY2(!image.isEmpty() && image != "0000/0000000", imported.constData());

        // The page still shows what was typed, and saves it with the image.
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("081.0"));
        QVERIFY(form->imageView()->isValueChanged());
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        form->slotSaveIncomplete();
        const QByteArray saved = server.storedPage(keys);
        QVERIFY2(saved.contains("|081.0|") && saved.split('|').value(3) == image, saved.constData());
        if (!held)
            QVERIFY2(saved.contains("|19/11/2026|"), saved.constData());
    }
};
OST_TEST(ImportOntoPageTest)

#include "tst_importontopage.moc"
