#include "OstTest.h"

#include "../editcheck/EcPageFixture.h"

#include "editcheck/gui/CaptureForm.h"
#include "editcheck/gui/EcGuiWindows.h"
#include "editcheck/gui/EcLog.h"
#include "editcheck/gui/LutForm.h"
#include "editcheck/gui/TraceForm.h"
#include "model/LutMap.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

using namespace ectest;

// The capture form of vxcapture.
class CaptureFormTest : public QObject
{
    Q_OBJECT
private slots:
    void specifications_data()
    {
        QTest::addColumn<QString>("fieldList");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("empty") << "  "
                               << "invalid fields specification." << QList<int>();
        QTest::newRow("leading bar") << "|A"
                                     << "invalid fields specification." << QList<int>();
        QTest::newRow("no name") << "A|3||4"
                                 << "Field #2 name not specified." << QList<int>();
        QTest::newRow("eleven") << "a|1|b|1|c|1|d|1|e|1|f|1|g|1|h|1|i|1|j|1|k|1"
                                << "Too many fields specified." << QList<int>();
        QTest::newRow("lengths") << "A|0|B|5000|C||D|12|E" << QString() << QList<int> { 2000, 2000, 2000, 12, 2000 };
    }
    void specifications()
    {
        QFETCH(QString, fieldList);
        QFETCH(QString, error);
        QFETCH(QList<int>, lengths);
        CaptureForm form;
        QCOMPARE(form.setFields(QString(), fieldList, QString()), error);
        if (!error.isEmpty())
            return;
        const QList<QLineEdit *> edits = form.findChildren<QLineEdit *>();
        int shown = 0;
        for (QLineEdit *e : edits)
            if (!e->isHidden()) {
                QCOMPARE(e->maxLength(), lengths.at(shown));
                QCOMPARE(e->toolTip(), QStringLiteral("Maximum %1 characters").arg(lengths.at(shown)));
                ++shown;
            }
        QCOMPARE(shown, lengths.size());
        QCOMPARE(form.headingLbl->text(), QStringLiteral("Please enter the following values:"));
    }

    void valuesAndDefaults()
    {
        CaptureForm form;
        QCOMPARE(form.setFields("Vitals", "Weight|3|Note", "1234| hi "), QString());
        QCOMPARE(form.headingLbl->text(), QStringLiteral("Vitals"));
        QList<QLineEdit *> shown;
        for (QLineEdit *e : form.findChildren<QLineEdit *>())
            if (!e->isHidden())
                shown << e;
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0)->text(), QStringLiteral("123")); // cut to its length
        ModalSeam::setNextAnswer("CaptureForm", QDialog::Accepted);
        form.exec();
        QCOMPARE(form.getResult(), QStringLiteral("123|hi"));
        shown.at(0)->clear();
        shown.at(1)->clear();
        ModalSeam::setNextAnswer("CaptureForm", QDialog::Accepted);
        form.exec();
        QCOMPARE(form.getResult(), QStringLiteral("|"));
        ModalSeam::setNextAnswer("CaptureForm", QDialog::Rejected);
        form.exec();
        QCOMPARE(form.getResult(), QString());
    }
};
OST_TEST(CaptureFormTest)

// The handler's dialogs as the application shows them.
class EcGuiWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void messagesQuestionsAndTheLog()
    {
        PageBench b;
        EcGuiWindows gui(nullptr);
        QWidget dataPage;
        dataPage.show();
        gui.setPageWindows(&dataPage, nullptr);
        gui.setPage(&b.page);
        b.ec->setWindows(&gui);
        ModalSeam::clear();
        QVERIFY(b.compile("number x;\nedit t() { vxerror(\"bad\"); x = vxask(\"Go?\", 1, \"\", \"\"); "
                          "vxmessage(\"x=\", x); }"));
        ModalSeam::setNextAnswer("MesgForm", 1);
        ModalSeam::setNextAnswer("AskForm", 0);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.ec->execProc(QStringLiteral("t"), EC_ProcType(2));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(gui.messageLog()->text(), QStringLiteral("x=2\n"));
        // The log's Clear button works while a trace runs into the log.
        QVERIFY(!gui.messageLog()->clearButton()->isEnabled());
        b.ec->setTrace(1, QString(), false);
        QVERIFY(gui.messageLog()->clearButton()->isEnabled());
        gui.messageLog()->clearButton()->click();
        QCOMPARE(gui.messageLog()->text(), QString());
        b.ec->setTrace(0, QString(), false);
        QVERIFY(!gui.messageLog()->clearButton()->isEnabled());
        // vxdisplay's window sends what it shows through the shared e-mail window.
        EmailForm email;
        b.ec->setEmailWin(&email);
        ModalSeam::setNextAnswer("DisplayForm", 1);
        gui.showDisplay(QStringLiteral("<b>x</b>"), true);
        QCOMPARE(gui.displayWindow()->getEmailWin(), &email);
        QCOMPARE(gui.displayWindow()->windowTitle(), QStringLiteral("Ostrella - vxdisplay"));
        // The capture form through the check.
        QVERIFY(b.compile("number x;\nedit t() { vxmessage(vxcapture(\"h\", \"|bad\", \"\")); }"));
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        ModalSeam::setNextAnswer("MesgForm", 1);
        b.ec->execProc(QStringLiteral("t"), EC_ProcType(2));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("vxcapture: invalid fields specification."));
        // A new study starts with an empty log.
        gui.appendLog(QStringLiteral("old study\n"), false);
        b.ec->init();
        QCOMPARE(gui.messageLog()->text(), QString());
        b.ec->setWindows(&b.page);
    }

    void exactLookupValues()
    {
        PageBench b;
        auto *table = new LutData(QStringLiteral("labtests"));
        QByteArray text = "#N:Code|Test|Unit\nGLU|Glucose|mmol/L\nHGB|Haemoglobin|g/dL\n";
        QTextStream in(&text);
        table->load(in);
        b.study.study.lutMap.addLutData(table);
        LutForm lut;
        lut.setStudy(&b.study.study);
        QVERIFY(lut.isLutExists("labtests"));
        QCOMPARE(lut.getExactValue("labtests", "GLU", "d"), QStringLiteral("Glucose|mmol/L"));
        QCOMPARE(lut.getExactValue("labtests", "glu", "d"), QStringLiteral("d"));
        QCOMPARE(lut.getExactValue("labtests", "", "d"), QStringLiteral("d"));
        ModalSeam::setNextAnswer("LookForm", 0);
        QCOMPARE(lut.searchValue("labtests", "HG", 1), QString());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - VXlookup: labtests"));
    }
};
OST_TEST(EcGuiWindowsTest)

// The trace dialog gives the level and the output the handler traces to.
class TraceFormTest : public QObject
{
    Q_OBJECT
private slots:
    void levelAndOutput()
    {
        TraceForm form;
        QCOMPARE(form.getTraceLevel(), 0);
        form.setTrace(3, QStringLiteral(" /tmp/trace.txt "), true);
        bool overwrite = false;
        QCOMPARE(form.getTraceLevel(), 3);
        QCOMPARE(form.getTraceOutput(overwrite), QStringLiteral("/tmp/trace.txt"));
        QVERIFY(overwrite);
        form.setTrace(9, QString(), false);
        QCOMPARE(form.getTraceLevel(), 5);
        QCOMPARE(form.getTraceOutput(overwrite), QString());
        QVERIFY(!overwrite);
        ModalSeam::setNextAnswer("TraceForm", QDialog::Accepted);
        QCOMPARE(form.exec(), int(QDialog::Accepted));
    }
};
OST_TEST(TraceFormTest)

#include "tst_ecdialogs.moc"
