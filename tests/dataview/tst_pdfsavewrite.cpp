// Data > Save As PDF of a patient's pages, asked as a user asks it, against
// vxserver: a file system that fills while the PDF is written is a failure
// the user is told of, and nothing of the file is left; the same save with
// room writes the whole PDF and says nothing.

#include "FileSizeLimit.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "PdfTools.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "dataview/PrintForm.h"
#include "util/gui/FileDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <memory>
#include <optional>

class PdfSaveWriteTest : public QObject
{
    Q_OBJECT

    ost::VxServerProcess server;
    QTemporaryDir home;
    std::unique_ptr<DEdid> w;
    DataForm *form = nullptr;

    // Save As PDF of every visit of the open page's patient, its completed
    // pages, to `file`; with `room` the disk takes no more than that many
    // bytes of any file while the pages are written; `chosen`, the name is
    // chosen with the "..." button in the save dialog, else typed. False
    // when the dialog never came.
    bool save(const QString &file, std::optional<rlim_t> room, bool replace = false, bool chosen = false)
    {
        QAction *action = shownMenuAction(*w, QStringLiteral("&Save As PDF..."));
        if (!action)
            return false;
        bool answered = false;
        std::unique_ptr<FileSizeLimit> limit;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&]() {
            auto *dialog = qobject_cast<PrintForm *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            dialog->allChk->setChecked(true);
            dialog->dataCk->setChecked(true);
            dialog->blankCk->setChecked(false);
            dialog->imageCk->setChecked(false);
            if (chosen) {
                FileDialogSeam::setNextAnswer({ file });
                dialog->fileBtn->click();
            } else {
                dialog->fileName->setText(file);
            }
            answered = true;
            if (room)
                limit = std::make_unique<FileSizeLimit>(*room);
            dialog->okBtn->click();
        });
        poll.start();
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        if (replace)
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        action->trigger();
        poll.stop();
        const bool limited = !room || (limit && limit->isActive());
        limit.reset();
        return answered && limited;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(startMainWindowServer(home, server, &error), qPrintable(error));
        w = makeMainWindow();
        form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(openFromTree(form, 3, 3001, 0, 1));
    }

    void cleanupTestCase() { w.reset(); }

    // Full from the first byte (an empty file was left) and full part way
    // (a cut one): the error names the file, and the file is gone.
    void aFullDiskIsAFailure_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("full from the start") << 0;
        QTest::newRow("full part way") << 8192;
    }

    void aFullDiskIsAFailure()
    {
        QFETCH(int, room);
        const QString file = home.filePath(QStringLiteral("full-%1.pdf").arg(room));
        QVERIFY(save(file, rlim_t(room)));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("Unable to write the PDF file")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(ModalSeam::lastText().contains(file));
        QVERIFY2(!QFile::exists(file), "the failed save left its file");
    }

    // With room, the same save writes both of the patient's completed pages
    // and says nothing.
    void withRoomTheSaveIsWhole()
    {
        const QString file = home.filePath(QStringLiteral("3001.pdf"));
        QVERIFY(save(file, std::nullopt));
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(ModalSeam::pending(), 1);
        QVERIFY(pdfChecks(file));
        QCOMPARE(pdfPageCount(file), 2);
    }

    // The file the user chose is the one written, its white space kept: an
    // old "t<TAB>b é.pdf" confirmed for replacing is replaced, and no file
    // of a name the user did not give is made.
    void theChosenNameIsWrittenAsItIs()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("t\tb  é.pdf"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old file") > 0);
        old.close();
        QVERIFY(save(file, std::nullopt, true));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY2(ModalSeam::lastText().contains(file), qPrintable(ModalSeam::lastText()));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(file).fileName() });
        QVERIFY(pdfChecks(file));
    }

    // Chosen in the save dialog, which asked about replacing it, "t.pdf " is
    // the file written, beside the user's own "t.pdf", which stays.
    void theFileTheDialogReturnedIsWritten()
    {
        QTemporaryDir folder;
        const QString own = folder.filePath(QStringLiteral("t.pdf"));
        QVERIFY(ost::writeFileBytes(own, "the user's own file"));
        const QString file = own + QLatin1Char(' ');
        QVERIFY(save(file, std::nullopt, false, true));
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(ost::filesIn(folder.path()), QStringList({ "t.pdf", "t.pdf " }));
        QCOMPARE(ost::fileBytes(own), QByteArray("the user's own file"));
        QVERIFY(pdfChecks(file));
    }
};
OST_TEST(PdfSaveWriteTest)
#include "tst_pdfsavewrite.moc"
