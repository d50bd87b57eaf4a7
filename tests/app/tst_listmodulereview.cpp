// The List tab of the real main window in module mode: the image review of
// a module row lists the images of the module's record, for viewing only.

#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "fax/review/ReviewForm.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/ModTable.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

class ListModuleReviewTest : public MainWindowRoadTest
{
    Q_OBJECT

    // The rows of the review dialog's table as "image status".
    static QStringList imageRows(ReviewForm *review)
    {
        QStringList rows;
        VXtreeWidget *table = review->imageTable();
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            rows << table->topLevelItem(i)->text(1) + QLatin1Char(' ') + table->topLevelItem(i)->text(5).trimmed();
        rows.sort();
        return rows;
    }

private slots:
    void aModuleRowReviewsItsRecordsImages()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        QVERIFY(signInMainWindow(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(w, 9));
        ListForm *list = w.listForm;

        // Modules, "AE - Adverse event", the row of patient 3001.
        list->slotToggleModule();
        QVERIFY(list->moduleItem(4));
        list->slotAboutToChangeModule(list->moduleItem(4));
        ModTable *table = list->moduleTable();
        int row = -1;
        for (int r = 0; r < table->rowCount() && row < 0; ++r)
            if (table->text(r, 6) == QLatin1String("3001"))
                row = r;
        QVERIFY(row >= 0);
        table->slotAboutToChange(row, 6);
        QVERIFY(list->rvwBtn->isVisible());
        QCOMPARE(list->rvwBtn->text(), QStringLiteral("2"));

        ModalSeam::setNextAnswer(QStringLiteral("ReviewForm"), 0);
        list->slotPageReview();
        ReviewForm *review = list->imageReview();
        QVERIFY(review);
        QCOMPARE(imageRows(review),
            QStringList({ QStringLiteral("2612/0004001 *primary"), QStringLiteral("2612/0004002 secondary") }));
        // Nothing of a module row's images is changed from here.
        for (QPushButton *b : { review->prmBtn, review->fixBtn, review->delBtn })
            QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    }
};
OST_TEST(ListModuleReviewTest)

#include "tst_listmodulereview.moc"
