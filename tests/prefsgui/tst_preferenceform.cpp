#include "OstTest.h"

#include "prefs/gui/PreferenceForm.h"
#include "util/Beep.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

// The preferences dialog's auto-logout minutes against the role's maximum.
class PreferenceFormTest : public QObject
{
    Q_OBJECT
    int beeps = 0;

private slots:
    void init()
    {
        beeps = 0;
        setBeepHandler([this] { ++beeps; });
    }

    void cleanup() { setBeepHandler(nullptr); }

    // Typing past the maximum shows the maximum, never what the digits
    // before the refused key made ("120" against 60 is not 12).
    void minutesAboveTheMaximum_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("beeped");
        QTest::newRow("within") << "45" << 45 << false;
        QTest::newRow("the maximum") << "60" << 60 << false;
        QTest::newRow("one digit too many") << "120" << 60 << true;
        QTest::newRow("far above") << "999" << 60 << true;
    }

    void minutesAboveTheMaximum()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(bool, beeped);
        PreferenceForm form;
        form.setMaxTimeout(60);
        form.populate(QStringLiteral("Demo"), QStringLiteral("anna"), 0, 0, 0, 10, 0, QString());
        form.show();
        auto *box = form.findChild<QSpinBox *>(QStringLiteral("timeoutBox"));
        QVERIFY(box);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), QString::number(value));
        QCOMPARE(form.timeOut(), value);
        QCOMPARE(beeps > 0, beeped);
        auto *limit = form.findChild<QLabel *>(QStringLiteral("timeoutMaxLbl"));
        QVERIFY(limit);
        QCOMPARE(limit->text(), QStringLiteral("at most 60"));
    }
};

OST_TEST(PreferenceFormTest)
#include "tst_preferenceform.moc"
