// The progress window of a bookmarked-PDF run: its form for one document
// and for a package run, and the Cancel button read between steps.

#include "OstTest.h"

#include "output/gui/BookmarkProgressDialog.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

// Each test opens and presents its own dialog, then checks the QProgressDialog that dialog() hands
// out, so what is compared is the state of the real widget.
class BookmarkProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void singleDocument()
    {
        BookmarkProgressDialog p;
        p.open(false, 7, QStringLiteral("Retrieving records..."), QStringLiteral("Ostrella - Save As Bookmarked PDF"));
        p.present();
        QProgressDialog *d = p.dialog();
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("Ostrella - Save As Bookmarked PDF"));
        QCOMPARE(d->labelText(), QStringLiteral("Retrieving records..."));
        QCOMPARE(d->maximum(), 7);
        QCOMPARE(d->minimum(), 0);
        QCOMPARE(d->minimumSize(), QSize(350, 150));
        QCOMPARE(d->windowModality(), Qt::ApplicationModal);
        // With both flags on, Qt resets and hides the dialog once its value reaches the maximum,
        // here 7.
        QVERIFY(d->autoClose() && d->autoReset());
        const QLabel *label = d->findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QVERIFY(!p.cancelRequested());

        // The user's Cancel is seen at the next step.
        QPushButton *cancel = d->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        // click() emits its signal before it returns, so the request can be read on the next line
        // without running an event loop.
        cancel->click();
        QVERIFY(p.cancelRequested());
    }

    void packageRunStaysOpen()
    {
        BookmarkProgressDialog p;
        p.open(true, 3, QStringLiteral("Retrieving records...<br><br>Completed 0 of 2 patients. Please wait!"),
            QStringLiteral("Ostrella - Create Patient Packages"));
        p.present();
        QProgressDialog *d = p.dialog();
        QVERIFY(!d->autoClose() && !d->autoReset());
        // 3 is the maximum given to open(), the value at which an auto-resetting dialog would hide
        // itself; staying visible here shows that a package run can go on to its next patient in
        // the same window.
        p.setValue(3);
        QVERIFY(d->isVisible());
        p.close();
        QVERIFY(!d->isVisible());
    }
};

OST_TEST(BookmarkProgressTest)

#include "tst_bookmarkprogress.moc"
