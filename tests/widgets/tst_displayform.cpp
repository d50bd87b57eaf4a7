/*
 * Tests a window that shows text or HTML and can print, save, mail and zoom it. The form keeps a
 * plain text widget and a web view, and setText decides which of them is seen; the later steps
 * depend on that choice. Print dialogs, link opening, file dialogs and messages are replaced by
 * hooks or prepared answers, which have to be in place before the slot that needs them runs. This
 * state is global and is put back after each test, while the temporary folder is shared by the
 * whole class.
 */
#include "OstTest.h"

#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "widgets/DisplayForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXhtmlView.h"
#include "widgets/WidgetServices.h"

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {
// Finds a button by its object name. findChild gives null for a name no child has, so the names
// used in the tests must match those the form sets.
QToolButton *button(DisplayForm &form, const char *name)
{
    return form.findChild<QToolButton *>(QLatin1String(name));
}

// Counts the page objects in the raw PDF. The look-ahead leaves out "/Pages", the node that groups
// them, and Latin-1 turns each byte into exactly one character. A file that cannot be opened gives
// -1, which no expected page count equals.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(data).count(page));
}

// Records the call instead of mailing, so a test can see how often the button asked for mail and
// with which landscape flag.
struct MailForm : DisplayForm
{
    int mails = 0;
    bool lastLandscape = false;
    void doEmail(bool landscape) override
    {
        ++mails;
        lastLandscape = landscape;
    }
};
} // namespace

class DisplayFormTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the PDF that the next print writes. The print hook reads it through the captured
    // test object when it is called, not when it is set.
    QString pdf;

    // The print dialog is answered by printing to a PDF file.
    void printToPdf()
    {
        // A new random name for each call keeps the pages of one print from being counted in the
        // file of another.
        pdf = dir.filePath(QStringLiteral("out%1.pdf").arg(QRandomGenerator::global()->generate()));
        WidgetServices::instance().execPrintDialog = [this](QPrinter *printer, QWidget *, const QString &) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        };
    }

private slots:
    // Qt Test calls this after each test function, a failed one included. Without it a print hook
    // or a prepared answer left behind would reply to the next test's dialog, and the web client
    // mode would stay on.
    void cleanup()
    {
        WidgetServices::reset();
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
        setWebClient(false);
    }

    void emptyTextDisablesPrintAndSave()
    {
        DisplayForm form;
        form.setShowPrint(true, true);
        form.setShowSave(true);
        form.setText(QStringLiteral("hello"));
        QVERIFY(form.printBtn->isEnabled());
        // With false a text with tags goes to the web view, as tests below show; an empty text
        // stays in the plain widget even so.
        form.setText(QString(), false);
        QVERIFY(!form.printBtn->isEnabled());
        QVERIFY(!form.saveBtn->isEnabled());
        QVERIFY(!form.dispText->isHidden());
        QVERIFY(form.webFm->isHidden());
        QVERIFY(!form.isWebMode());
    }

    void pagePrinterForFormFeeds()
    {
        printToPdf();
        DisplayForm form;
        QStringList lines { QStringLiteral("page one") };
        lines << QStringLiteral("\f");
        for (int i = 0; i < 300; ++i)
            lines << QString(); // would fill pages were they printed
        lines << QStringLiteral("page two");
        form.setText(lines.join(QLatin1Char('\n')));
        QVERIFY(form.pageBreaks());
        form.slotPrint();
        // One page for each side of the form feed: the 300 blank lines after it add none.
        QCOMPARE(pdfPages(pdf), 2);

        printToPdf();
        // The pattern matches just the entries that are empty, so the form feed stays while the
        // 300 lines get a text and need pages of their own.
        lines.replaceInStrings(QRegularExpression(QStringLiteral("^$")), QStringLiteral("x"));
        form.setText(lines.join(QLatin1Char('\n')));
        form.slotPrint();
        QVERIFY(pdfPages(pdf) > 2);

        printToPdf();
        form.setText(QStringLiteral("one\ntwo\nthree"));
        QVERIFY(!form.pageBreaks());
        form.slotPrint();
        QCOMPARE(pdfPages(pdf), 1);

        // A cancelled print dialog prints nothing.
        WidgetServices::instance().execPrintDialog = [](QPrinter *, QWidget *, const QString &) { return false; };
        // The file of the last print is removed first, so finding it again would mean that
        // something was printed.
        const QString before = pdf;
        QFile::remove(before);
        form.slotPrint();
        QVERIFY(!QFile::exists(before));
    }

    // The system print dialog is titled after the window it prints, as the
    // window's Save is.
    void printDialogTitledAfterTheWindow()
    {
        // Puts the default services back, so that slotPrint opens a real QPrintDialog and not a
        // hook.
        WidgetServices::reset();
        DisplayForm form;
        form.setWindowTitle(QStringLiteral("Ostrella - Batch Sign"));
        form.setShowPrint(true, false);
        form.setText(QStringLiteral("Start: now"));
        QString title;
        QTimer poll;
        poll.setInterval(10);
        // slotPrint waits in the dialog's own event loop, where this timer still fires. It reads
        // the title and rejects the dialog, without which slotPrint would not return. The cast
        // passes over a modal window of another kind, and over none at all.
        connect(&poll, &QTimer::timeout, this, [&]() {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                title = dialog->windowTitle();
                dialog->reject();
            }
        });
        // Has to start before slotPrint, which does not come back until the dialog is closed.
        poll.start();
        form.slotPrint();
        poll.stop();
        QCOMPARE(title, QStringLiteral("Ostrella - Batch Sign - Print"));
    }

    void htmlInTheSafeViewAndSaveWritesItsText()
    {
        DisplayForm form;
        form.setWindowTitle(QStringLiteral("Ostrella - Report"));
        form.setText(
            QStringLiteral("<h1>Title</h1><p>caf\u00e9 <a href=\"https://example.org/x\">link</a></p>"), false);
        QVERIFY(form.isWebMode());
        QVERIFY(form.dispText->isHidden());
        QVERIFY(!form.webFm->isHidden());
        QVERIFY(form.printBtn->isEnabled());

        const QString name = dir.filePath(QStringLiteral("saved.txt"));
        FileDialogSeam::setNextAnswer({ name });
        form.slotSave();
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Report - Save As Text"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file is UTF-8 without a byte order mark. The accented letter of the text tests the
        // encoding: it must arrive as the two bytes C3 A9.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes), form.htmlView()->toPlainText());
        QVERIFY(bytes.contains("caf\xC3\xA9"));

        // Links go to the client's link handler; nothing is fetched.
        QUrl opened;
        WidgetServices::instance().openUrl = [&opened](const QUrl &url) { opened = url; };
        // The signal is emitted by hand in place of a mouse click, so the hook has to be set by
        // now.
        emit form.htmlView()->anchorClicked(QUrl(QStringLiteral("https://example.org/x")));
        QCOMPARE(opened, QUrl(QStringLiteral("https://example.org/x")));
        // An invalid QVariant means that no data was handed out, here for a remote image and next
        // for a local file.
        QVERIFY(!form.htmlView()
                     ->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://h/i.png")))
                     .isValid());
        QVERIFY(!form.htmlView()
                     ->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd")))
                     .isValid());
        // Had the view followed the link itself, source() would now hold its address.
        QVERIFY(form.htmlView()->source().isEmpty());
    }

    void saveFailureIsReported()
    {
        DisplayForm form;
        form.setWindowTitle(QStringLiteral("Ostrella - Log"));
        form.setText(QStringLiteral("x"));
        // The folder "missing" does not exist, so the file cannot be opened. The tag in the name
        // checks the escaping: unescaped, the message would take it for markup and not show it.
        const QString name = dir.filePath(QStringLiteral("missing/<b>.txt"));
        FileDialogSeam::setNextAnswer({ name });
        MesgForm::setNextAnswer(1);
        form.slotSave();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Log - Save As Text"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Unable to write to file:<br>") + name.toHtmlEscaped()
                + QStringLiteral("<br>No such file or directory"));
    }

    void webClient()
    {
        setWebClient(true);
        MailForm form;
        form.setShowSave(true, QStringLiteral("Save Log"));
        // On the web client the save button stays hidden even when asked for, yet it takes the new
        // text.
        QVERIFY(form.saveBtn->isHidden());
        QCOMPARE(form.saveBtn->text(), QStringLiteral("Save Log"));
        form.setShowPrint(true, true);
        QCOMPARE(form.printBtn->text(), QStringLiteral("&Email"));
        // The same call that fills the web view elsewhere uses the text widget here. It reads the
        // tags as formatting, so the plain text has none, and wraps at its own width.
        form.setText(QStringLiteral("<p>server <b>page</b></p>"), false);
        QVERIFY(!form.isWebMode());
        QVERIFY(!form.dispText->isHidden());
        QCOMPARE(form.dispText->lineWrapMode(), QTextEdit::WidgetWidth);
        QCOMPARE(form.dispText->toPlainText(), QStringLiteral("server page"));
        form.landscapeCk->setChecked(true);
        form.show();
        // The print button leads to doEmail here and passes on the state of the landscape box.
        form.printBtn->click();
        QCOMPARE(form.mails, 1);
        QVERIFY(form.lastLandscape);
    }

    void textZoomKeys()
    {
        DisplayForm form;
        form.setText(QStringLiteral("abc"));
        const int a = DisplayForm::actualPointSize();
        QCOMPARE(form.dispText->font().pointSize(), a);
        // Five steps above the actual size is the upper limit: the button goes off, and one more
        // key press leaves the size as it is.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(form.dispText, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(form.dispText->font().pointSize(), a + 5);
        QVERIFY(!button(form, "zoomIn")->isEnabled());
        QTest::keyClick(form.dispText, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(form.dispText->font().pointSize(), a + 5);
        QVERIFY(button(form, "zoomActual")->isEnabled());
        QTest::keyClick(form.dispText, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(form.dispText->font().pointSize(), a);
        QVERIFY(!button(form, "zoomActual")->isEnabled());
        QVERIFY(button(form, "zoomIn")->isEnabled());
        // This key goes to the form and not to the text widget, so the shortcut has to work from
        // either.
        QTest::keyClick(&form, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(form.dispText->font().pointSize(), a - 1);
    }

    void webZoomSteps()
    {
        DisplayForm form;
        form.setText(QStringLiteral("<p>x</p>"), false);
        // Nine steps leave the button on; the tenth takes the factor past 2 and turns it off.
        // Adding 0.1 to 1.0 ten times in doubles ends slightly above 2, so the strict comparison
        // can hold.
        for (int i = 0; i < 9; ++i)
            form.slotZoomIn();
        QVERIFY(button(form, "zoomIn")->isEnabled());
        form.slotZoomIn();
        QVERIFY(form.webZoomFactor() > 2);
        QVERIFY(!button(form, "zoomIn")->isEnabled());
        form.slotZoomActual();
        QCOMPARE(form.webZoomFactor(), 1.0);
        QVERIFY(!button(form, "zoomActual")->isEnabled());
        // Likewise, taking 0.1 from 1.0 five times in doubles leaves slightly more than 0.5, and
        // the button stays on. The sixth step gives about 0.4, hence the tolerance, and turns it
        // off.
        for (int i = 0; i < 5; ++i)
            form.slotZoomOut();
        QVERIFY(form.webZoomFactor() > 0.5);
        QVERIFY(button(form, "zoomOut")->isEnabled());
        form.slotZoomOut();
        QVERIFY(qAbs(form.webZoomFactor() - 0.4) < 1e-9);
        QVERIFY(!button(form, "zoomOut")->isEnabled());
        // Clearing the view resets its zoom.
        form.clear();
        QCOMPARE(form.webZoomFactor(), 1.0);
    }

    void save2SignalsTheOwner()
    {
        DisplayForm form;
        form.setShowSave2(true, QStringLiteral("Save Map"));
        QVERIFY(!form.save2Btn->isHidden());
        // Only the signal is checked: no file name is prepared, as it is for slotSave.
        QSignalSpy spy(&form, &DisplayForm::DoSave2);
        form.save2Btn->click();
        QCOMPARE(spy.count(), 1);
    }
};

OST_TEST(DisplayFormTest)
#include "tst_displayform.moc"
