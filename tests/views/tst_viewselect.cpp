/*
 * Runs the view chooser without a user: seven views are loaded from text and given to a dialog,
 * and the rows, buttons and signals that result are compared. Which views get a row depends on the
 * study's user name, on the grants in each line and on the plate, so the tests set the user name
 * before they hand over the list. setStudy has to come before setViewDataList, which returns the
 * number of rows. Spies are made before the slots are called, and the delete question is answered
 * in advance through ModalSeam.
 */
#include "OstTest.h"

#include "ModFixture.h"

#include "views/core/ViewDataList.h"
#include "views/gui/ViewSelect.h"
#include "widgets/ModalSeam.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

// The view chooser on the demo study: which views a user sees, in which
// order, which row is chosen first, and what a choice or a deletion says.
class ViewSelectTest : public QObject
{
    Q_OBJECT

    // name, description, plate, then the user roles, user logins, owner
    // roles and owner logins.
    static QString line(const QString &name, const QString &desc, const QString &plate, const QString &grants)
    {
        // Five fields stand before the grants, so the four parts of a grants text become fields 5
        // to 8, counted from 0: ";all;;" puts "all" into field 6, the user logins. Empty fields
        // then pad the line to 29.
        QStringList f { name, desc, plate, QString(), QString() };
        f += grants.split(QLatin1Char(';'));
        while (f.size() < 29)
            f.append(QString());
        return f.join(QLatin1Char('|'));
    }

    static void fill(ViewDataList &views)
    {
        // B is loaded before A, and the module view after the plates, so the order of rows
        // expected below cannot be the load order.
        QString text = line("B", "bee", "12", ";;;monitor,siteuser") + '\n' + line("A", "", "12", ";all;;") + '\n'
            + line("C", "", "1", ";;;monitor,siteuser") + '\n' + line("Q", "", "511", ";;*;") + '\n'
            + line("M5", "con", "M5", ";;;monitor") + '\n' + line("MX", "", "M77", ";;;all") + '\n'
            + line("N", "", "3", ";;;") + '\n';
        // The stream reads from the local text, so it is of use only until fill returns.
        QTextStream in(&text);
        views.load(in);
    }

private slots:
    void listingMode()
    {
        modtest::OfflineStudy s;
        s.db.userName = QStringLiteral("monitor");
        ViewDataList views;
        fill(views);
        ViewSelect dlg;
        dlg.setStudy(&s.study, ViewSelect::ListViews);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Ostrella - Views"));
        QCOMPARE(dlg.cancelBtn->text(), QStringLiteral("Cancel"));
        // On plate 12, A comes before B. N, which grants nothing, has no row, and neither has MX
        // with its plate M77.
        const QStringList rows { "Module 5:  M5 - con", "Plate 001:  C", "Plate 012:  A", "Plate 012:  B - bee",
            "Plate 511:  Q" };
        QCOMPARE(dlg.setViewDataList(&views, false, 12), 5);
        QCOMPARE(dlg.entries(), rows);
        QCOMPARE(dlg.viewBox->currentRow(), 2);
        QVERIFY(dlg.delBtn->isHidden());
        // Plate 12 chose the first of its two rows, row 2; plate 2 has no row, so the choice falls
        // back to row 0.
        QCOMPARE(dlg.setViewDataList(&views, false, 2), 5);
        QCOMPARE(dlg.viewBox->currentRow(), 0);

        // The choice is the row's text after its label; receivers cut at " - ".
        QSignalSpy chosen(&dlg, &ViewSelect::ViewSelected);
        dlg.viewBox->setCurrentRow(3);
        dlg.slotOkBtn();
        QCOMPARE(chosen.value(0).value(0).toString(), QStringLiteral("B - bee"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        // Plates the user may not see are left out, queries views are not.
        modtest::OfflineStudy site("siteuser");
        site.db.userName = QStringLiteral("siteuser");
        dlg.setStudy(&site.study, ViewSelect::ListViews);
        // B names siteuser as an owner and A admits all logins, yet both go because of their plate
        // 12. M5 names only monitor.
        QCOMPARE(dlg.setViewDataList(&views, false, 0), 2);
        QCOMPARE(dlg.entries(), (QStringList { "Plate 001:  C", "Plate 511:  Q" }));
    }

    void defineMode()
    {
        modtest::OfflineStudy s;
        s.db.userName = QStringLiteral("monitor");
        ViewDataList views;
        fill(views);
        ViewSelect dlg;
        dlg.setStudy(&s.study, ViewSelect::DefineViews);
        QCOMPARE(dlg.cancelBtn->text(), QStringLiteral("Close"));
        // Only the views the user owns, "New View" first.
        QCOMPARE(dlg.setViewDataList(&views, true, 0), 5);
        // A is missing although the same user could list it above: its "all" stands among the user
        // logins, not the owners.
        QCOMPARE(dlg.entries(),
            (QStringList {
                "New View", "Module 5:  M5 - con", "Plate 001:  C", "Plate 012:  B - bee", "Plate 511:  Q" }));
        QVERIFY(!dlg.delBtn->isHidden());
        QVERIFY(!dlg.delBtn->isEnabled());
        QCOMPARE(dlg.okBtn->text(), QStringLiteral("New View"));
        dlg.viewBox->setCurrentRow(3);
        QVERIFY(dlg.delBtn->isEnabled());
        QCOMPARE(dlg.okBtn->text(), QStringLiteral("Select"));

        QSignalSpy deleted(&dlg, &ViewSelect::ViewDeleted);
        // The answer must be ready before the slot runs, since the question is modal. With 0 no
        // signal follows; with Accepted one does.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        dlg.slotDeleteBtn();
        QCOMPARE(deleted.count(), 0);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), int(QDialog::Accepted));
        dlg.slotDeleteBtn();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Delete View"));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("<b>Plate 012:  B - bee</b>")));
        QCOMPARE(deleted.value(0).value(0).toString(), QStringLiteral("B - bee"));
        // The dialog reports the deletion but leaves its own rows alone: still 5, with New View
        // among them.
        QCOMPARE(dlg.entries().size(), 5);

        QSignalSpy chosen(&dlg, &ViewSelect::ViewSelected);
        dlg.viewBox->setCurrentRow(0);
        dlg.slotOkBtn();
        QCOMPARE(chosen.value(0).value(0).toString(), QStringLiteral("New View"));

        // Without a new view nothing can be deleted and row 0 is a view.
        QCOMPARE(dlg.setViewDataList(&views, false, 0), 4);
        QCOMPARE(dlg.entries().value(0), QStringLiteral("Module 5:  M5 - con"));
        for (int row = 0; row < 4; ++row) {
            dlg.viewBox->setCurrentRow(row);
            QVERIFY(!dlg.delBtn->isEnabled());
        }
        // With no views at all, New View is the one row and is chosen, so the buttons follow it.
        ViewDataList none;
        QCOMPARE(dlg.setViewDataList(&none, true, 0), 1);
        QCOMPARE(dlg.okBtn->text(), QStringLiteral("New View"));
        QVERIFY(!dlg.delBtn->isEnabled());

        // Without a study nothing is listed, not even New View.
        ViewSelect noStudy;
        QCOMPARE(noStudy.setViewDataList(&views, true, 0), 0);
    }
};

OST_TEST(ViewSelectTest)
#include "tst_viewselect.moc"
