/*
 * Builds BatchSave dialogs on the stack, fills them through setLocalFile, setServerFile or direct
 * edits, and checks button states, the message label and the signals caught by QSignalSpy. The
 * constructor's second argument decides what is sent: false gives SaveLocalFile or SaveServerFile,
 * true gives NewFile with a name and a bool. Dialogs are local to each test, so no widget state
 * passes between tests, while FileDialogSeam is reached through static calls.
 */
#include "OstTest.h"

#include "batch/gui/BatchSave.h"
#include "util/gui/FileDialogs.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The dialog that names where a control file goes: its enabling, the
// checks of a local path and of a server name, and what it sends.
class BatchSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void okFollowsTheChosenField()
    {
        BatchSave d(nullptr, false);
        // Without this attribute, Qt leaves the dialog out when it decides whether the last window
        // has closed and the application should quit.
        QVERIFY(!d.testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(d.localCk->isChecked() && !d.svrFileVal->isEnabled() && !d.okBtn->isEnabled());
        // Blanks alone count as empty, while a name with blanks around it is enough to enable OK.
        d.locFileVal->setText(QStringLiteral("   "));
        QVERIFY(!d.okBtn->isEnabled());
        d.locFileVal->setText(QStringLiteral(" /tmp/a.xml "));
        QVERIFY(d.okBtn->isEnabled());

        d.setServerFile(QStringLiteral("nightly.ctl"));
        QVERIFY(d.serverCk->isChecked());
        QVERIFY(d.locFileVal->text().isEmpty() && !d.locFileVal->isEnabled() && !d.fileBtn->isEnabled());
        QVERIFY(d.okBtn->isEnabled());
        // An empty name still selects its side, so the radio button follows the setter called and
        // only OK depends on the text.
        d.setServerFile(QString());
        QVERIFY(d.serverCk->isChecked() && !d.okBtn->isEnabled());

        d.setLocalFile(QStringLiteral("/tmp/b.xml"));
        QVERIFY(d.localCk->isChecked() && d.svrFileVal->text().isEmpty() && d.fileBtn->isEnabled());
        d.setLocalFile(QString());
        QVERIFY(d.localCk->isChecked() && !d.okBtn->isEnabled());
    }

    // Every name here is non-empty, so OK is enabled at first and the refusal comes from slotOK.
    void refusals_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Error: file name contains invalid characters");
        QTest::newRow("server prefix") << true << "VX:nightly.ctl" << invalid;
        QTest::newRow("server folder") << true << "batch/nightly.ctl" << invalid;
        QTest::newRow("server backslash") << true << "a\\b.ctl" << invalid;
        QTest::newRow("server hash") << true << "a#b.ctl" << invalid;
        QTest::newRow("local quote") << false << "/tmp/a\"b.xml" << invalid;
        // Breaks two rules, a bad character and no folder. The expected message shows that the
        // character check wins; the next row has only the missing folder.
        QTest::newRow("bare name: character first") << false << "a|b.xml" << invalid;
        QTest::newRow("bare local name") << false << "nightly.xml"
                                         << "Error: file path is required.";
        // Has a slash and no bad character, so it gets past both earlier checks. The row relies on
        // /tmp being a directory on the test machine.
        QTest::newRow("local folder") << false << "/tmp"
                                      << "Invalid file name specified.";
    }

    // Runs for each of the eight rows in both modes, 16 dialogs in total, since the checks must
    // not depend on newFile.
    void refusals()
    {
        QFETCH(bool, server);
        QFETCH(QString, name);
        for (bool newFile : { false, true }) {
            BatchSave d(nullptr, newFile);
            QSignalSpy local(&d, &BatchSave::SaveLocalFile);
            QSignalSpy remote(&d, &BatchSave::SaveServerFile);
            QSignalSpy fresh(&d, qOverload<const QString &, bool>(&BatchSave::NewFile));
            if (server)
                d.setServerFile(name);
            else
                d.setLocalFile(name);
            QVERIFY(d.okBtn->isEnabled());
            d.slotOK();
            QTEST(d.mesgLbl->text(), "message");
            QVERIFY(!d.okBtn->isEnabled());
            // Counts cannot be negative, so a zero sum proves that all three spies stayed empty.
            QCOMPARE(local.count() + remote.count() + fresh.count(), 0);
            // The next edit clears the message.
            (server ? d.svrFileVal : d.locFileVal)->setText(QStringLiteral("/x/y.xml"));
            QVERIFY(d.mesgLbl->text().isEmpty());
        }
    }

    void sendsTheTrimmedChoice()
    {
        QTemporaryDir dir;
        // The folder exists but new.xml is never created here, so the path is valid without naming
        // an existing file.
        const QString path = dir.filePath(QStringLiteral("new.xml"));

        BatchSave save(nullptr, false);
        QSignalSpy local(&save, &BatchSave::SaveLocalFile);
        QSignalSpy remote(&save, &BatchSave::SaveServerFile);
        // Needed for the isVisible checks below, which would fail on a dialog that was never
        // shown.
        save.show();
        save.setLocalFile(QStringLiteral("  ") + path + QStringLiteral(" "));
        save.slotOK();
        QCOMPARE(local.count(), 1);
        QCOMPARE(local.at(0).at(0).toString(), path);
        QVERIFY(save.isVisible());
        save.setServerFile(QStringLiteral(" nightly.ctl "));
        // A real click also covers the button's connection and its enabled state, which calling
        // slotOK directly bypasses.
        QTest::mouseClick(save.okBtn, Qt::LeftButton);
        QCOMPARE(remote.count(), 1);
        QCOMPARE(remote.at(0).at(0).toString(), QStringLiteral("nightly.ctl"));
        QVERIFY(save.isVisible());

        BatchSave fresh(nullptr, true);
        QSignalSpy made(&fresh, qOverload<const QString &, bool>(&BatchSave::NewFile));
        fresh.show();
        fresh.setServerFile(QStringLiteral("other.ctl"));
        fresh.slotOK();
        QCOMPARE(made.count(), 1);
        // The bool tells the two sides apart: false for a server name, true for a local path.
        QCOMPARE(made.at(0).at(1).toBool(), false);
        QVERIFY(fresh.isVisible());
        fresh.setLocalFile(path);
        fresh.slotOK();
        QCOMPARE(made.count(), 2);
        QCOMPARE(made.at(1).at(0).toString(), path);
        QCOMPARE(made.at(1).at(1).toBool(), true);
        // In this mode a local choice closes the dialog as accepted, whereas the server choice
        // above left it open.
        QVERIFY(!fresh.isVisible());
        QCOMPARE(fresh.result(), int(QDialog::Accepted));
    }

    void fileChooser()
    {
        BatchSave d(nullptr, false);
        d.setWindowTitle(QStringLiteral("Ostrella - Save Control File"));
        d.setFilter(QStringLiteral("XML File (*.xml)"));
        d.setLocalFile(QStringLiteral("/kept/a.xml"));
        // An empty answer acts as a cancelled chooser, which must leave the path already entered
        // untouched.
        FileDialogSeam::setNextAnswer({});
        d.slotOpenFile();
        QCOMPARE(d.locFileVal->text(), QStringLiteral("/kept/a.xml"));
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Save Control File"));
        FileDialogSeam::setNextAnswer({ QStringLiteral("/picked/b.xml") });
        d.slotOpenFile();
        QCOMPARE(d.locFileVal->text(), QStringLiteral("/picked/b.xml"));
        // Keeps answers set here from reaching a later user of the seam in the same process.
        FileDialogSeam::clearAnswers();
    }
};

OST_TEST(BatchSaveTest)
#include "tst_batchsave.moc"
