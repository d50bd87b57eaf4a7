/*
 * Checks that the shown reasons can be mailed as a PDF and that the temporary file is gone
 * afterwards. A fake mail packer placed in a temporary program directory records its arguments and
 * keeps a copy of the attachment. Message dialogs get their answers from ModalSeam, queued before
 * slotEmail runs, while the print options are accepted by a polling timer.
 */
#include "OstTest.h"
#include "RsnFormFixture.h"
#include "TestSupport.h"

#include "output/gui/EmailForm.h"
#include "qc/gui/RsnPrintForm.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace rsnfixture;

namespace {

// Accepts the list's print options as the user would, once they show.
void acceptPrintOptions()
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (auto *form = qobject_cast<RsnPrintForm *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            // deleteLater takes effect only later, so the timer is stopped at once to keep it from
            // firing again while slotOK runs.
            poll->stop();
            form->slotOK();
        }
    });
    poll->start();
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Mailing the shown reasons: the list is written as a PDF, handed to the
// mail packer and removed whatever the packer answers.
class TestRsnFormMail : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // The environment belongs to the whole process, so the old value is put back after the last
    // test.
    QByteArray oldDir;

private slots:
    void initTestCase()
    {
        oldDir = qgetenv("VESSARO_DIR");
        qputenv("VESSARO_DIR", dir.path().toUtf8());
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    }
    void cleanupTestCase() { qputenv("VESSARO_DIR", oldDir); }
    void cleanup() { ModalSeam::clear(); }

    void mailedListIsRemoved_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("report");
        QTest::newRow("sent") << 0 << "The above email has been sent successfully.";
        QTest::newRow("packer fails") << 1 << "Unable to send above email.";
    }
    void mailedListIsRemoved()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, report);
        // The fake packer keeps its arguments and a copy of the attachment.
        const QString args = dir.filePath(QStringLiteral("args.txt"));
        const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
        // Files left by the previous data row would otherwise satisfy the checks below.
        QFile::remove(args);
        QFile::remove(kept);
        QVERIFY(ost::writeFakeMailPacker(dir.filePath(QStringLiteral("bin")), args, kept, exitCode));

        Bench b;
        EdcTask task(&b.study);
        b.form->setStudy(&b.study, &task);
        QVERIFY(b.open(0, { line(2, 1100, 1, 1, 1), line(1, 1200, 1, 1, 2) }));
        EmailForm mail;
        mail.setMailTo(QStringLiteral("ann@example.org"));
        mail.setPdfName(QStringLiteral("ostrella"));
        b.form->setEmailWin(&mail);
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        acceptPrintOptions();
        b.form->slotEmail();

        QStringList sent = readLines(args);
        QCOMPARE(sent.size(), 3);
        // Taking the subject off leaves the file path at index 0 and the address at 1.
        QCOMPARE(sent.takeFirst(), QStringLiteral("-s Ostrella: ostrella.pdf"));
        QCOMPARE(sent.at(1), QStringLiteral("ann@example.org"));
        QVERIFY(sent.at(0).endsWith(QLatin1String("/ostrella.pdf")));
        QVERIFY(!QFile::exists(sent.at(0)));
        // The mailed file no longer exists, so its content is checked on the packer's copy.
        QFile pdf(kept);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Email"));
        QVERIFY(ModalSeam::lastText().contains(report));
    }

    void nothingShownNothingSent()
    {
        const QString args = dir.filePath(QStringLiteral("args.txt"));
        QFile::remove(args);
        Bench b;
        EdcTask task(&b.study);
        b.form->setStudy(&b.study, &task);
        // A 404 opens the site with no reasons, so there is an open site but nothing to print.
        QVERIFY(b.open(0, {}, 404));
        EmailForm mail;
        mail.setMailTo(QStringLiteral("ann@example.org"));
        b.form->setEmailWin(&mail);
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        b.form->slotEmail();
        // No list to attach and no task set: nothing is written or sent.
        QVERIFY(!QFile::exists(args));
        // The queued answer was used up, so the email dialog did appear before the form stopped.
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(!b.form->doPrint(true, dir.filePath(QStringLiteral("none.pdf"))));
    }
};

OST_TEST(TestRsnFormMail)

#include "tst_rsnformmail.moc"
