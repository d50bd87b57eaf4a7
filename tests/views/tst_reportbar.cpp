#include "OstTest.h"
#include "ScreenTools.h"

#include "views/ReportForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

// The Reports tab's button row at the main window's narrowest: the report
// lists give way to a long status line first; where they can give no more,
// the status line shows its start and an ellipsis, never a fragment cut
// mid-letter, and the buttons keep their whole text.
class ReportBarTest : public QObject
{
    Q_OBJECT
private slots:
    void buttonsWholeAndStatusLineElided_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("pagination");
        QTest::newRow("pages") << QStringLiteral("Report VX_pagelist: 22 lines, 3 pages") << false;
        QTest::newRow("pages, pagination shown") << QStringLiteral("Report VX_pagelist: 22 lines, 3 pages") << true;
        QTest::newRow("running") << QStringLiteral("Running report AE_summary_by_site. Please wait...") << true;
        QTest::newRow("many pages") << QStringLiteral("Report AE_summary_by_site: 12345 lines, 678 pages") << true;
    }

    void buttonsWholeAndStatusLineElided()
    {
        QFETCH(QString, line);
        QFETCH(bool, pagination);
        ReportForm form(nullptr);
        // The main window holds the page at its own minimum width.
        form.setMinimumSize(1, 1);
        form.resize(800, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        firstCutWidget(&form, {});
        form.lineLbl->setText(line);
        form.npCk->setVisible(pagination);
        QWidget *cut = firstCutWidget(&form, { form.runBtn, form.expBtn, form.fontBtn });
        QVERIFY2(!cut, qPrintable(cut ? cut->objectName() : QString()));
        cut = firstCutWidget(&form, { form.npCk, form.clearBtn });
        QVERIFY2(!cut, qPrintable(cut ? cut->objectName() : QString()));
        const QLabel *status = form.lineLbl;
        if (status->width() < status->minimumSizeHint().width()) {
            const auto *elided = qobject_cast<const ElidedLabel *>(status);
            const QString shown = elided ? elided->shownText() : status->text();
            QVERIFY2(shown.isEmpty() || shown.endsWith(QChar(0x2026)),
                qPrintable(QStringLiteral("\"%1\" cut to %2 px").arg(shown).arg(status->width())));
        }
        // The report lists keep a width to read a report name in.
        QVERIFY2(form.splitter->sizes().value(0) >= 80, qPrintable(QString::number(form.splitter->sizes().value(0))));
    }
};

OST_TEST(ReportBarTest)
#include "tst_reportbar.moc"
