#include "OstTest.h"
#include "TestSupport.h"

#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "output/gui/SubmitForm.h"
#include "output/gui/images/submit_status.xpm.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

class EmailFormTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and data row, so an answer left unused by a failed test cannot be
    // taken by the next dialog.
    void init() { ModalSeam::clear(); }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("a") << "a"
                           << "a.pdf";
        // The dot already typed is used, so the result is not "a..pdf".
        QTest::newRow("a.") << "a."
                            << "a.pdf";
        // A suffix that is already there is recognised in capitals too and keeps its spelling.
        QTest::newRow("a.PDF") << "a.PDF"
                               << "a.PDF";
        // With nothing before the dot there is no base name, and the whole entry counts as empty.
        QTest::newRow(".x") << ".x"
                            << "";
        QTest::newRow("blanks") << "   "
                                << "";
        QTest::newRow("trimmed") << " report "
                                 << "report.pdf";
    }
    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        EmailForm mail;
        mail.setMailTo(QStringLiteral("ann@example.org"));
        mail.setPdfName(typed);
        QCOMPARE(mail.getPdfName(), name);
        // With an empty name the expected text is "Ostrella: " trimmed to "Ostrella:"; " report "
        // gives "Ostrella: report.pdf".
        QCOMPARE(mail.getSubject(), QString(QStringLiteral("Ostrella: ") + name).trimmed());
        mail.slotEnableOk();
        // The address is already set, so the name alone decides here whether OK can be pressed.
        QCOMPARE(mail.okBtn->isEnabled(), !name.isEmpty());
        QCOMPARE(mail.getFullPdfName(), mail.getPdfFolder() + QLatin1Char('/') + name);
    }

    void aSlashCannotBeTyped()
    {
        EmailForm mail;
        // Real key events pass the field's input filter one by one: the slash and the star are
        // dropped, while blank, dash, underscore and dot stay.
        QTest::keyClicks(mail.pdfVal, QStringLiteral("a/b*c d-e_f.g"));
        QCOMPARE(mail.pdfVal->text(), QStringLiteral("abc d-e_f.g"));
        // A name set by code does not come through the keyboard, so its folder part has to be cut
        // as well: "sub/name" must end as name.pdf directly in the dialog's folder, not in a
        // folder below it.
        mail.setPdfName(QStringLiteral("sub/name"));
        QCOMPARE(QFileInfo(mail.getFullPdfName()).fileName(), QStringLiteral("name.pdf"));
        QCOMPARE(QFileInfo(mail.getFullPdfName()).absolutePath(), QDir(mail.getPdfFolder()).absolutePath());
    }

    // Choices are numbered 1 for PDF, 2 for bookmarked and 3 for task set; the three flags say
    // which stay enabled. When the checked one is disabled, the check goes to the lowest number
    // still enabled: with 2 off and 1 and 3 on, it lands on 1.
    void disablingMovesTheCheck_data()
    {
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("bookmarked");
        QTest::addColumn<bool>("taskSet");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("PDF off, to bookmarked") << 1 << false << true << true << 2 << true;
        QTest::newRow("PDF off, to task set") << 1 << false << false << true << 3 << true;
        QTest::newRow("bookmarked off, to PDF") << 2 << true << false << true << 1 << true;
        QTest::newRow("task set off, to bookmarked") << 3 << false << true << false << 2 << true;
        // With nowhere to go the option still reads 1, so the disabled OK button is what tells
        // that nothing can be mailed.
        QTest::newRow("all off") << 1 << false << false << false << 1 << false;
    }
    void disablingMovesTheCheck()
    {
        QFETCH(int, checked);
        QFETCH(bool, pdf);
        QFETCH(bool, bookmarked);
        QFETCH(bool, taskSet);
        QFETCH(int, option);
        QFETCH(bool, okEnabled);
        EmailForm mail;
        mail.setMailTo(QStringLiteral("ann@example.org"));
        mail.setPdfName(QStringLiteral("x"));
        // All three are enabled first so that any of them can be checked before the second call
        // takes it away.
        mail.setEnableOpt(true, true, true);
        (checked == 1 ? mail.pdfCk : checked == 2 ? mail.bmpdfCk : mail.taskCk)->setChecked(true);
        mail.setEnableOpt(pdf, bookmarked, taskSet);
        QCOMPARE(mail.getEmailOpt(), option);
        QCOMPARE(mail.okBtn->isEnabled(), okEnabled);
    }

    void theAddressRules()
    {
        EmailForm mail;
        mail.setPdfName(QStringLiteral("x"));
        // Without an address both OK and the address field are disabled, although the PDF name is
        // valid.
        mail.setMailTo(QString());
        QVERIFY(mail.msgLbl->text().startsWith(QStringLiteral("You do not have an email address registered.")));
        QVERIFY(!mail.okBtn->isEnabled());
        QVERIFY(!mail.addrVal->isEnabled());
        mail.setMailTo(QStringLiteral(" ann@example.org "));
        QVERIFY(mail.msgLbl->text().isEmpty());
        QCOMPARE(mail.mailTo, QStringLiteral("ann@example.org"));
        QVERIFY(mail.okBtn->isEnabled());

        // OK with another address keeps it; Cancel puts the kept one back.
        mail.addrVal->setText(QStringLiteral("bob@example.org"));
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        QCOMPARE(mail.exec(), 1);
        QCOMPARE(mail.mailTo, QStringLiteral("bob@example.org"));
        // Editing the field alone does not change mailTo; it is taken over on OK, so after Cancel
        // both show bob again, the last accepted address.
        mail.addrVal->setText(QStringLiteral("carl@example.org"));
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 0);
        QCOMPARE(mail.exec(), 0);
        QCOMPARE(mail.addrVal->text(), QStringLiteral("bob@example.org"));
        QCOMPARE(mail.mailTo, QStringLiteral("bob@example.org"));
    }

    void theSummaryEscapesWhatItShows()
    {
        EmailForm mail;
        mail.setMailTo(QStringLiteral("a<b@example.org"));
        mail.setPdfName(QStringLiteral("list"));
        // The address is escaped, "a<b" becoming "a&lt;b", because the summary is HTML and a bare
        // "<" would be read as a tag.
        QCOMPARE(mail.getSummary(),
            QStringLiteral("<table border=0 cellspacing=3 cellpadding=3>"
                           "<tr><td><b>Mail To</b>:</td><td>a&lt;b@example.org</td></tr>"
                           "<tr><td><b>Subject</b>:</td><td>Ostrella: list.pdf</td></tr>"
                           "<tr><td><b>PDF Name</b>:</td><td>list.pdf</td></tr></table>"));
    }

    void eachDialogHasItsOwnFolder()
    {
        QString first, second;
        {
            // Both dialogs must be alive together, otherwise the two folders could not be told
            // apart; the end of the block destroys them.
            EmailForm a;
            EmailForm b;
            first = a.getPdfFolder();
            second = b.getPdfFolder();
            QVERIFY(a.isEmailOk() && b.isEmailOk());
            QVERIFY(first != second);
            QVERIFY(QFileInfo(first).isDir());
            // Other accounts on the machine may neither read nor write the folder, since PDFs wait
            // there to be mailed.
            QCOMPARE(QFileInfo(first).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        }
        // The folders go away with their dialogs.
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
    }

    void noFolderNoMail()
    {
        // A temporary folder that is a file holds no folder.
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("file"));
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QByteArray old = qgetenv("TMPDIR");
        qputenv("TMPDIR", notAFolder.toUtf8());
        EmailForm mail;
        // Put back before the first check: a failing check returns at once and would leave the
        // later tests with the unusable folder.
        qputenv("TMPDIR", old);
        QVERIFY(!mail.isEmailOk());
        QCOMPARE(
            mail.msgLbl->text(), QStringLiteral("Error: unable to make PDF path. Email function is not available."));
        // An address and a name that would otherwise enable OK change nothing, and setting the
        // address must not wipe the error text.
        mail.setMailTo(QStringLiteral("ann@example.org"));
        mail.setPdfName(QStringLiteral("x"));
        QVERIFY(!mail.okBtn->isEnabled());
        QVERIFY(mail.msgLbl->text().startsWith(QStringLiteral("Error: unable to make PDF path.")));
    }
};
OST_TEST(EmailFormTest)

class DispFormMailTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QByteArray oldDir;

    // Gives the recorded arguments, one per line of the file. The list is empty when the file does
    // not exist, which is how a test sees that the packer never ran.
    QStringList sentArgs() const
    {
        QFile f(dir.filePath(QStringLiteral("args.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        oldDir = qgetenv("VESSARO_DIR");
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    }
    void init()
    {
        ModalSeam::clear();
        // The temporary folder is shared by all tests of the class, so leftovers of an earlier row
        // would pass for results of this one.
        QFile::remove(dir.filePath(QStringLiteral("args.txt")));
        QFile::remove(dir.filePath(QStringLiteral("kept.pdf")));
        qputenv("VESSARO_DIR", dir.path().toUtf8());
    }
    // Runs after a failed test as well, so neither the web client mode nor the changed folder
    // carries over.
    void cleanup()
    {
        setWebClient(false);
        qputenv("VESSARO_DIR", oldDir);
    }

    void theTextGoesAsAPdf_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("sent") << 0 << "The above email has been sent successfully.";
        QTest::newRow("packer fails") << 1 << "Unable to send above email.";
    }
    void theTextGoesAsAPdf()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, outcome);
        const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
        // The kept copy is needed because the mailed file is deleted from the dialog's folder
        // before the checks can open it.
        QVERIFY(ost::writeFakeMailPacker(
            dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("args.txt")), kept, exitCode));
        setWebClient(true);
        EmailForm mail;
        mail.setMailTo(QStringLiteral("ann@example.org"));
        mail.setPdfName(QStringLiteral("history"));
        DispForm disp;
        disp.setEmailWin(&mail);
        disp.setText(QStringLiteral("Page history\nline two <b>"), true);
        const auto wrapBefore = disp.dispText->document()->defaultTextOption().wrapMode();
        const QFont fontBefore = disp.dispText->document()->defaultFont();
        // Two dialogs open in turn: the mail form, accepted here, and then the message with the
        // outcome.
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        disp.doEmail(false);
        QCOMPARE(mail.okBtn->text(), QStringLiteral("Send"));
        const QStringList args = sentArgs();
        // The option and the subject arrive as one argument, "-s Ostrella: history.pdf", hence
        // three entries and not four.
        QCOMPARE(args.size(), 3);
        QCOMPARE(args.at(0), QStringLiteral("-s Ostrella: history.pdf"));
        QCOMPARE(args.at(1), mail.getFullPdfName());
        QCOMPARE(args.at(2), QStringLiteral("ann@example.org"));
        // The PDF is removed whether the packer succeeds or fails.
        QVERIFY(!QFile::exists(args.at(1)));
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), kept });
        // Also fails when qpdf cannot be started, so the test needs that program installed.
        QVERIFY(qpdf.waitForFinished(OST_WAIT_MS));
        QCOMPARE(qpdf.exitCode(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Email"));
        QVERIFY(ModalSeam::lastText().startsWith(mail.getSummary() + QStringLiteral("<br><br>") + outcome));
        // The display's own font and wrapping come back.
        QCOMPARE(disp.dispText->document()->defaultTextOption().wrapMode(), wrapBefore);
        QCOMPARE(disp.dispText->document()->defaultFont(), fontBefore);
    }

    void nothingOutsideTheWebClientOrWhenCancelled()
    {
        // The packer is in place on purpose: an empty argument list then means it was not called,
        // not that it could not be found.
        QVERIFY(ost::writeFakeMailPacker(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("args.txt")),
            dir.filePath(QStringLiteral("kept.pdf")), 0));
        EmailForm mail;
        mail.setMailTo(QStringLiteral("ann@example.org"));
        mail.setPdfName(QStringLiteral("x"));
        DispForm disp;
        disp.setText(QStringLiteral("text"), true);
        disp.setEmailWin(&mail);
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        disp.doEmail(false);
        // Outside the web client the queued answer is still waiting, which shows that the mail
        // form was never opened.
        QCOMPARE(ModalSeam::pending(), 1);
        ModalSeam::clear();
        setWebClient(true);
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 0);
        disp.doEmail(true);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("EmailForm"));
        QVERIFY(sentArgs().isEmpty());
        // Cancelling leaves no PDF behind in the dialog's folder.
        QVERIFY(QDir(mail.getPdfFolder()).isEmpty());
    }
};
OST_TEST(DispFormMailTest)

class SubmitFormTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Writes a file holding just a PDF header line. That is enough because the tests count the
    // transmit signal and set the statuses themselves.
    QString file(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("%PDF-1.4\n");
        return path;
    }

private slots:
    void init()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void theListAndItsSummary()
    {
        SubmitForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Submit PDF"));
        QCOMPARE(form.fileTree->headerItem()->text(1), QStringLiteral(" File Name"));
        QCOMPARE(form.fileTree->headerItem()->text(2), QStringLiteral(" Status"));
        form.destination = QStringLiteral("vx<1>.example.org");
        const QStringList chosen = { file(QStringLiteral("one.pdf")), file(QStringLiteral("two.pdf")) };
        FileDialogSeam::setNextAnswer(chosen);
        form.slotSelectFile();
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Select PDF File"));
        // The list keeps full paths, while the rows show the bare file names.
        QCOMPARE(form.fileList, chosen);
        QCOMPARE(form.folder, QDir(dir.path()).absolutePath());
        QCOMPARE(form.infoLbl->text(),
            QStringLiteral(
                "<b>2</b> files selected from folder: <b>%1</b><br>Destination: <b>vx&lt;1&gt;.example.org</b>")
                .arg(QDir(dir.path()).absolutePath().toHtmlEscaped()));
        QCOMPARE(form.fileTree->topLevelItemCount(), 2);
        QCOMPARE(form.fileTree->topLevelItem(1)->text(1), QStringLiteral("two.pdf"));
        QVERIFY(form.fileTree->columnWidth(1) >= 250);
        QCOMPARE(form.submitBtn->text(), QStringLiteral("&Transmit"));

        // No choice keeps the rows.
        FileDialogSeam::setNextAnswer(QStringList());
        // An empty answer stands for a cancelled file dialog: the button turns to Continue, but
        // the two rows already shown stay.
        form.slotSelectFile();
        QCOMPARE(form.submitBtn->text(), QStringLiteral("&Continue"));
        QCOMPARE(form.fileTree->topLevelItemCount(), 2);
    }

    void theLastRowEndsTheRun()
    {
        SubmitForm form;
        FileDialogSeam::setNextAnswer({ file(QStringLiteral("a.pdf")), file(QStringLiteral("b.pdf")) });
        form.slotSelectFile();
        int transmits = 0;
        connect(&form, &SubmitForm::TransmitPDF, this, [&] { ++transmits; });
        form.slotSubmit();
        QCOMPARE(transmits, 1);
        const QIcon check { QPixmap(green_ck_xpm) };
        // Row 0 is not the last of two, so the file list and the Transmit button stay as they are.
        form.updateStatus(0, QStringLiteral("transmitted"), check);
        QCOMPARE(form.fileList.size(), 2);
        QCOMPARE(form.submitBtn->text(), QStringLiteral("&Transmit"));
        form.updateStatus(7, QStringLiteral("beyond"), check); // no such row
        // Row 1 is the last one, and its status ends the run even though it is a failure: the list
        // empties and the button offers Continue.
        form.updateStatus(1, QStringLiteral("failed: invalid PDF file"), check);
        QCOMPARE(form.fileTree->topLevelItem(1)->text(2), QStringLiteral("failed: invalid PDF file"));
        QVERIFY(form.fileList.isEmpty());
        QCOMPARE(form.submitBtn->text(), QStringLiteral("&Continue"));
        // Continue chooses again.
        FileDialogSeam::setNextAnswer({ file(QStringLiteral("c.pdf")) });
        // With the list empty, the same slot opens the file choice instead of sending the signal,
        // so the count stays at 1 and the new single row replaces the old two.
        form.slotSubmit();
        QCOMPARE(transmits, 1);
        QCOMPARE(form.fileTree->topLevelItemCount(), 1);
    }
};
OST_TEST(SubmitFormTest)

#include "tst_emailform.moc"
