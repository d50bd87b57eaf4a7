// Every road that writes a file the user asks for, driven as the user does
// it (the page's menu command, its dialog, the file dialog and the print
// dialog answered through their seams) against vxserver: on a disk that
// fills (the file-size limit: a write past it fails with "File too large")
// each road says so with the cause and leaves no file behind; with room each
// writes a whole file, which qpdf or xmllint reads.

#include "FileSizeLimit.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "PdfTools.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/core/Restart.h"
#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/PrintForm.h"
#include "odm/gui/OdmForm.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/BookmarkFormUi.h"
#include "qc/gui/QcPrintForm.h"
#include "status/StatusPrintForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/DrfForm.h"
#include "tasks/gui/DrfSelect.h"
#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/WindowPlacement.h"
#include "views/ReportForm.h"
#include "widgets/DisplayForm.h"
#include "widgets/ModalSeam.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What a file written with room must be.
enum class Kind { Pdf, Xml, Html, Text };

QString readableBy(Kind kind, const QString &file)
{
    if (kind == Kind::Pdf) {
        QByteArray said;
        return pdfChecks(file, &said) ? QString() : QStringLiteral("qpdf --check: ") + QString::fromUtf8(said);
    }
    if (kind == Kind::Text) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.size() > 0 ? QString() : QStringLiteral("an empty text file");
    }
    QString checked = file;
    QTemporaryDir copy;
    QStringList args { QStringLiteral("--noout") };
    if (kind == Kind::Html) {
        // A text report's page breaks stay in its HTML as form feeds, which
        // HTML reads as blanks and the HTML 4 parser refuses.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("no file");
        QByteArray bytes = in.readAll();
        if (!bytes.trimmed().endsWith("</html>"))
            return QStringLiteral("no end of the document");
        checked = copy.filePath(QStringLiteral("page.html"));
        QFile out(checked);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes.replace('\f', ' ')) < 0)
            return QStringLiteral("no copy");
        out.close();
        args << QStringLiteral("--html");
    }
    QProcess xmllint;
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start(QStringLiteral("xmllint"), args << checked);
    if (!xmllint.waitForFinished(30000))
        return QStringLiteral("xmllint did not end");
    const QByteArray said = xmllint.readAll();
    return xmllint.exitCode() == 0 && said.isEmpty() ? QString()
                                                     : QStringLiteral("xmllint: ") + QString::fromUtf8(said);
}

} // namespace

class FileWriteRoadsTest : public QObject
{
    Q_OBJECT

    ost::VxServerProcess server;
    QTemporaryDir home;
    std::unique_ptr<DEdid> w;
    DataForm *data = nullptr;
    bool reportRun = false;
    // Replace and start questions the next run answers OK to.
    int asksAnswered = 0;
    // Every dialog the seam answered in the road: its title and text.
    QStringList shown;

    struct Road
    {
        const char *name;
        // The file's name in the road's own folder.
        const char *file;
        // Bytes any file of this process may take while the road writes.
        rlim_t room;
        // Drives the road to write `file`; false when it lost its way.
        std::function<bool(FileWriteRoadsTest *, const QString &file)> drive;
        // What the road says when its file could not be written.
        const char *failure;
        Kind kind;
        // What the road leaves beside its file under the limit (a package
        // run's log, which fits where the package does not).
        const char *leftBeside = nullptr;
    };

    static const std::vector<Road> &roads()
    {
        static const std::vector<Road> all = {
            { "Data, Print to File", "print.pdf", 0, &FileWriteRoadsTest::printToFile,
                "Unable to write the PDF file:", Kind::Pdf },
            { "Data, Print to File, cut at 64 KiB", "print.pdf", 65536, &FileWriteRoadsTest::printToFile,
                "Unable to write the PDF file:", Kind::Pdf },
            { "Data, Save As PDF", "save.pdf", 0, &FileWriteRoadsTest::saveAsPdf,
                "Unable to write the PDF file:", Kind::Pdf },
            { "Data, Create Patient Packages", "3001.pdf", 4096, &FileWriteRoadsTest::createPackage,
                "0 completed, 1 failed", Kind::Pdf, "log_" },
            { "Data, CDISC ODM Export", "export.xml", 0, &FileWriteRoadsTest::exportOdm, "Error: ODM export failed!",
                Kind::Xml },
            { "Reports, Save As PDF", "report.pdf", 0, &FileWriteRoadsTest::reportSaveAsPdf,
                "Unable to write to file:", Kind::Pdf },
            { "Reports, Save As HTML", "report.html", 0, &FileWriteRoadsTest::reportSaveAsHtml,
                "Unable to write to file:", Kind::Html },
            { "Reports, Save As Text", "report.txt", 0, &FileWriteRoadsTest::reportSaveAsText,
                "Unable to write to file:", Kind::Text },
            { "Reports, Print to File", "report-print.pdf", 0, &FileWriteRoadsTest::reportPrintToFile,
                "Unable to write to file:", Kind::Pdf },
            { "Status, Save As PDF", "status.pdf", 0, &FileWriteRoadsTest::statusSaveAsPdf,
                "Unable to write the PDF file:", Kind::Pdf },
            { "Queries, Save As PDF", "queries.pdf", 0, &FileWriteRoadsTest::queriesSaveAsPdf,
                "Error: unable to write the PDF file.", Kind::Pdf },
            { "Text window, Save As Text", "window.txt", 0, &FileWriteRoadsTest::textWindowSaveAsText,
                "Unable to write to file:", Kind::Text },
            // Last: the Data tab stays on the task set it chooses.
            { "Data, Save Data Retrieval File", "pages.drf", 0, &FileWriteRoadsTest::saveRetrievalFile,
                "Unable to write file '", Kind::Text },
            { "Data, Save Task Set", "tasks.pdf", 0, &FileWriteRoadsTest::saveTaskSet, "Unable to write file '",
                Kind::Pdf },
        };
        return all;
    }

    // ---- the roads ----

    // File > Print of the open patient's completed pages and page images,
    // the print dialog answered Print to File.
    bool printToFile(const QString &file) { return printForm(QStringLiteral("&Print..."), file, true); }

    // File > Save As PDF of the same pages.
    bool saveAsPdf(const QString &file) { return printForm(QStringLiteral("&Save As PDF..."), file, false); }

    bool printForm(const QString &command, const QString &file, bool print)
    {
        if (!showView(*w, 2))
            return false;
        QAction *action = shownMenuAction(*w, command);
        if (!action)
            return false;
        // A file that is there is replaced, as the user answers.
        if (!print && QFileInfo::exists(file))
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        bool answered = false;
        whenModal<PrintForm>([&](PrintForm *d) {
            d->allChk->setChecked(true);
            d->dataCk->setChecked(true);
            d->blankCk->setChecked(false);
            d->imageCk->setChecked(true);
            d->imagePrimCk->setChecked(true);
            if (print)
                PrintDialogSeam::setNextAnswer(true, file);
            else
                d->fileName->setText(file);
            answered = true;
            d->okBtn->click();
        });
        action->trigger();
        return answered;
    }

    // File > Save Data Retrieval File of the task set chosen, as the user
    // chooses it, from a retrieval file of two of the patient's pages.
    bool saveRetrievalFile(const QString &file)
    {
        QAction *action = taskSetCommand(QStringLiteral("Save &Data Retrieval File..."));
        if (!action)
            return false;
        bool answered = false;
        FileDialogSeam::setNextAnswer({ file });
        whenModal<DrfForm>([&](DrfForm *d) {
            d->descVal->setText(QStringLiteral("patient 3001"));
            d->fileVal->setText(file);
            answered = true;
            d->saveBtn->click();
        });
        action->trigger();
        return answered;
    }

    // File > Save Task Set of the task set chosen as above.
    bool saveTaskSet(const QString &file)
    {
        QAction *action = taskSetCommand(QStringLiteral("Save Task Set..."));
        if (!action)
            return false;
        FileDialogSeam::setNextAnswer({ file });
        action->trigger();
        return true;
    }

    // The Data tab's File menu command, a task set chosen first when none
    // is; null when the road lost its way.
    QAction *taskSetCommand(const QString &command)
    {
        if (!showView(*w, 2) || !w->edcTask)
            return nullptr;
        if (w->edcTask->taskCount() == 0 && !chooseTaskSet())
            return nullptr;
        return shownMenuAction(*w, command);
    }

    bool chooseTaskSet()
    {
        const QString drf = home.filePath(QStringLiteral("task.drf"));
        bool answered = false;
        whenModal<DrfSelect>([&](DrfSelect *dialog) {
            dialog->localCk->setChecked(true);
            dialog->selectFile->setText(drf);
            dialog->getFileDesc();
            answered = true;
            dialog->okBtn->click();
        });
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        static_cast<DataMenu *>(w->edcMenu->menuSet(2))->selectMenu()->row(EDC_DataSelectDrf)->trigger();
        return answered && QTest::qWaitFor([this] { return w->edcTask->taskCount() == 2; }, OST_WAIT_MS);
    }

    // File > Create Patient Packages for patient 3001, its records and
    // page images, into the file's folder.
    bool createPackage(const QString &file)
    {
        if (!showView(*w, 2))
            return false;
        QAction *action = shownMenuAction(*w, QStringLiteral("Create Patient Packages..."));
        if (!action)
            return false;
        bool answered = false;
        // The summary confirmed, the closing message closed.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        whenModal<BookmarkForm>([&](BookmarkForm *d) {
            d->fileName->setText(QFileInfo(file).absolutePath());
            d->pidVal->setText(QStringLiteral("3001"));
            d->rawCk->setChecked(true);
            d->faxCk->setChecked(true);
            d->imgCk->setChecked(true);
            d->imagePrimCk->setChecked(true);
            answered = true;
            d->createBtn->click();
        });
        action->trigger();
        return answered;
    }

    // File > CDISC ODM Export of every form's metadata.
    bool exportOdm(const QString &file)
    {
        if (!showView(*w, 2))
            return false;
        QAction *action = shownMenuAction(*w, QStringLiteral("CDISC ODM Export..."));
        if (!action)
            return false;
        bool answered = false;
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        whenModal<OdmForm>([&](OdmForm *d) {
            d->slotSelectAll();
            d->fileVal->setText(file);
            // The patient's clinical data with the metadata.
            d->dataBox->setChecked(true);
            d->spBox->setCurrentIndex(0);
            d->spVal->setText(QStringLiteral("3001"));
            d->slotEnableExport();
            answered = d->exportBtn->isEnabled();
            d->exportBtn->click();
        });
        action->trigger();
        return answered;
    }

    // The ODM export's report, a text window, saved with its Save As Text
    // button. The export itself is written outside the road's folder and
    // with room, wherever the road's file has none.
    bool textWindowSaveAsText(const QString &file)
    {
        if (!showView(*w, 2))
            return false;
        QAction *action = shownMenuAction(*w, QStringLiteral("CDISC ODM Export..."));
        if (!action)
            return false;
        bool saved = false;
        auto room = std::make_unique<FileSizeLimit>(RLIM_INFINITY);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        whenModal<OdmForm>([&](OdmForm *d) {
            d->slotSelectAll();
            d->fileVal->setText(home.filePath(QStringLiteral("window-export.xml")));
            d->dataBox->setChecked(false);
            d->slotEnableExport();
            whenModal<DisplayForm>([&](DisplayForm *report) {
                room.reset();
                FileDialogSeam::setNextAnswer({ file });
                saved = report->saveBtn->isEnabled();
                report->saveBtn->click();
            });
            d->exportBtn->click();
        });
        action->trigger();
        return saved;
    }

    // The Reports tab with the demo's page list run, as its list and Run
    // button run it.
    ReportForm *reports()
    {
        if (!showView(*w, 7))
            return nullptr;
        auto *form = static_cast<ReportForm *>(w->tabForm->widgetAt(7));
        if (!reportRun) {
            form->typeBox->setCurrentIndex(0);
            const auto hits = form->vxReportList->findItems(QStringLiteral("VX_pagelist"), Qt::MatchExactly);
            if (hits.isEmpty())
                return nullptr;
            form->vxReportList->setCurrentItem(hits.first());
            form->optVal->setPlainText(QString());
            QMetaObject::invokeMethod(form, "slotRunReport");
            reportRun = QTest::qWaitFor(
                [form] { return form->lineLbl->text().contains(QStringLiteral(" lines")); }, OST_WAIT_MS);
        }
        return reportRun ? form : nullptr;
    }

    bool reportCommand(const QString &command, const QString &file, bool print)
    {
        if (!reports())
            return false;
        QAction *action = shownMenuAction(*w, command);
        if (!action)
            return false;
        if (print)
            PrintDialogSeam::setNextAnswer(true, file);
        else
            FileDialogSeam::setNextAnswer({ file });
        action->trigger();
        return true;
    }

    bool reportSaveAsPdf(const QString &file) { return reportCommand(QStringLiteral("&Save As PDF..."), file, false); }
    bool reportSaveAsHtml(const QString &file)
    {
        return reportCommand(QStringLiteral("Save As &HTML..."), file, false);
    }
    bool reportSaveAsText(const QString &file)
    {
        return reportCommand(QStringLiteral("Save As &Text..."), file, false);
    }
    bool reportPrintToFile(const QString &file) { return reportCommand(QStringLiteral("&Print..."), file, true); }

    // The Status tab's File > Save As PDF, its dialog given the file.
    bool statusSaveAsPdf(const QString &file)
    {
        if (!showView(*w, 8))
            return false;
        QAction *action = shownMenuAction(*w, QStringLiteral("&Save As PDF..."));
        if (!action)
            return false;
        FileDialogSeam::setNextAnswer({ file });
        whenModal<StatusPrintForm>([&](StatusPrintForm *d) {
            d->setPdfFileName(file);
            d->slotOK();
        });
        action->trigger();
        return true;
    }

    // The Queries tab's File > Save As PDF of the open site's queries, its
    // dialog given the file.
    bool queriesSaveAsPdf(const QString &file)
    {
        if (!showView(*w, 3))
            return false;
        QAction *action = shownMenuAction(*w, QStringLiteral("&Save As PDF..."));
        if (!action)
            return false;
        bool answered = false;
        FileDialogSeam::setNextAnswer({ file });
        whenModal<QcPrintForm>([&](QcPrintForm *d) {
            d->setPdfFileName(file);
            answered = true;
            d->slotOK();
        });
        action->trigger();
        return answered;
    }

    // ---- running a road ----

    // Runs the road into a folder of its own, with `room` bytes a file
    // when given; the dialogs it showed are in `shown`.
    bool run(const Road &road, const QString &folder, std::optional<rlim_t> room)
    {
        shown.clear();
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
        ModalSeam::setOnShown([this](const QString &dialogClass) {
            shown << dialogClass + QStringLiteral(": ") + ModalSeam::lastTitle() + QStringLiteral(": ")
                    + ModalSeam::lastText();
        });
        // Whatever else the road shows is answered.
        for (int i = 0; i < 4; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        for (; asksAnswered > 0; --asksAnswered)
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        // A road that loses its way ends here, by name, not at the run's
        // limit: every dialog still open then is closed.
        bool stuck = false;
        QTimer watchdog;
        watchdog.setInterval(30000);
        connect(&watchdog, &QTimer::timeout, &watchdog, [this, &stuck] {
            stuck = true;
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown << QStringLiteral("left open: ") + QString::fromLatin1(d->metaObject()->className())
                        + QStringLiteral(": ") + d->windowTitle();
                d->reject();
            }
        });
        watchdog.start();
        bool driven = false;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (room)
                limit = std::make_unique<FileSizeLimit>(*room);
            if (!room || limit->isActive())
                driven = road.drive(this, QDir(folder).filePath(QString::fromLatin1(road.file)));
        }
        watchdog.stop();
        ModalSeam::setOnShown(nullptr);
        return driven && !stuck;
    }

    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    static bool put(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    static const Road *road(const char *name)
    {
        for (const Road &r : roads())
            if (qstrcmp(r.name, name) == 0)
                return &r;
        return nullptr;
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QString freshFolder(const QString &name)
    {
        const QString folder = home.filePath(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(startMainWindowServer(home, server, &error), qPrintable(error));
        w = makeMainWindow();
        data = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(data);
        QVERIFY(openFromTree(data, 3, 3001, 0, 1));
        // The retrieval file the task set is chosen from.
        QFile drf(home.filePath(QStringLiteral("task.drf")));
        QVERIFY(drf.open(QIODevice::WriteOnly));
        QVERIFY(drf.write("#monitor 26/11/02|Pages\n#Id|Visit|Plate|Image|Optional Text\n3001|0|1\n3001|1|3\n") > 0);
    }

    void cleanupTestCase()
    {
        ModalSeam::clear();
        w.reset();
    }

    // A save whose records and page images the server refuses says the
    // server's cause and leaves no file, and an old file of that name as it
    // was; the same save once the server answers writes the whole PDF.
    void aRefusedFetchLeavesNoFile()
    {
        const QString folder = freshFolder(QStringLiteral("refused"));
        const QString file = QDir(folder).filePath(QStringLiteral("3001.pdf"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old file") > 0);
        old.close();
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Internal Server Error")));
        QVERIFY(server.faultStatus(QStringLiteral("getimage"), 500, QStringLiteral("Internal Server Error")));
        const Road save { "Save As PDF", "3001.pdf", 0, &FileWriteRoadsTest::saveAsPdf, "", Kind::Pdf };
        const bool driven = run(save, folder, std::nullopt);
        QVERIFY(server.clearFaults());
        QVERIFY2(driven, "the road lost its way");
        const QString said = shown.join(QStringLiteral("\n"));
        QVERIFY2(said.contains(QStringLiteral("Internal Server Error")), qPrintable(said));
        QCOMPARE(entries(folder), QStringList { QStringLiteral("3001.pdf") });
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old file"));
        old.close();

        QVERIFY2(run(save, folder, std::nullopt), "the road lost its way");
        const QString problem = readableBy(Kind::Pdf, file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(entries(folder), QStringList { QStringLiteral("3001.pdf") });
    }

    // A symbolic link named as the file of a save the disk cannot hold
    // stays a link, and the file it points to stays as it was: the writer
    // removes nothing but what it wrote. With room the link still stands
    // and the file it points to holds the whole PDF.
    void aLinkNamedAsTheFileStays()
    {
        const QString folder = freshFolder(QStringLiteral("link"));
        const QString real = QDir(folder).filePath(QStringLiteral("real.pdf"));
        const QString link = QDir(folder).filePath(QStringLiteral("link.pdf"));
        QFile old(real);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old file") > 0);
        old.close();
        QVERIFY(QFile::link(real, link));
        const Road save { "Save As PDF", "link.pdf", 0, &FileWriteRoadsTest::saveAsPdf, "", Kind::Pdf };
        QVERIFY2(run(save, folder, rlim_t(0)), "the road lost its way");
        QVERIFY2(shown.join(QStringLiteral("\n")).contains(QStringLiteral("File too large")),
            qPrintable(shown.join(QStringLiteral("\n"))));
        QVERIFY2(QFileInfo(link).isSymLink(), "the failed save removed the symbolic link named as its file");
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old file"));
        old.close();
        QCOMPARE(entries(folder), QStringList({ QStringLiteral("link.pdf"), QStringLiteral("real.pdf") }));

        QVERIFY2(run(save, folder, std::nullopt), "the road lost its way");
        QVERIFY2(QFileInfo(link).isSymLink(), "the save replaced the symbolic link named as its file");
        const QString problem = readableBy(Kind::Pdf, real);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(entries(folder), QStringList({ QStringLiteral("link.pdf"), QStringLiteral("real.pdf") }));
    }

    void eachRoadIsWholeOrNothing_data()
    {
        QTest::addColumn<int>("road");
        for (int i = 0; i < int(roads().size()); ++i)
            QTest::newRow(roads()[size_t(i)].name) << i;
    }

    // Under the limit the road says why and leaves nothing; then, with
    // room, the same road writes a whole file and says nothing.
    void eachRoadIsWholeOrNothing()
    {
        QFETCH(int, road);
        const Road &r = roads()[size_t(road)];
        const QString full = freshFolder(QStringLiteral("full-%1").arg(road));
        QVERIFY2(run(r, full, r.room),
            qPrintable(QStringLiteral("the road lost its way on a full disk: ") + shown.join(QStringLiteral("; "))));
        QString said = shown.join(QStringLiteral("\n"));
        QVERIFY2(said.contains(QString::fromLatin1(r.failure)), qPrintable(said));
        // A package's cause is in its log.
        QVERIFY2(r.leftBeside || said.contains(QStringLiteral("File too large")), qPrintable(said));
        QStringList left = entries(full);
        if (r.leftBeside) {
            // The run's log fits and says why the package failed.
            QCOMPARE(left.size(), 1);
            QVERIFY(left.first().startsWith(QString::fromLatin1(r.leftBeside)));
            QFile log(QDir(full).filePath(left.first()));
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(log.readAll());
            QVERIFY2(
                text.contains(QStringLiteral("ID 3001 (  0 pages): Error: unable to write file '%1': File too large")
                                  .arg(QDir(full).filePath(QString::fromLatin1(r.file)))),
                qPrintable(text));
            left.clear();
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));

        const QString room = freshFolder(QStringLiteral("room-%1").arg(road));
        QVERIFY2(run(r, room, std::nullopt),
            qPrintable(QStringLiteral("the road lost its way with room: ") + shown.join(QStringLiteral("; "))));
        said = shown.join(QStringLiteral("\n"));
        QVERIFY2(!said.contains(QStringLiteral("Unable")) && !said.contains(QStringLiteral("rror")), qPrintable(said));
        const QString file = QDir(room).filePath(QString::fromLatin1(r.file));
        const QString problem = readableBy(r.kind, file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The cut at 64 KiB cut a file larger than that.
        if (r.room > 0 && !r.leftBeside)
            QVERIFY(QFileInfo(file).size() > qint64(r.room));
        for (const QString &entry : entries(room))
            QVERIFY2(entry == QString::fromLatin1(r.file) || (r.leftBeside && entry.startsWith(r.leftBeside)),
                qPrintable(entry));
    }

    // The roads that stream into their file, over an old one, the disk
    // filling at the road's first write, its second, and so on until the
    // road ends: at each the road says why, with the disk's cause, and the
    // old file stays byte for byte with nothing beside it. Then the road
    // writes its whole file.
    void aStreamedRoadFailsAtEachWrite_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : { "Reports, Save As Text", "Reports, Save As HTML", "Data, CDISC ODM Export",
                 "Data, Save Data Retrieval File" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void aStreamedRoadFailsAtEachWrite()
    {
        QFETCH(QString, name);
        const Road *r = road(name.toLatin1().constData());
        QVERIFY(r);
        const QString folder = freshFolder(QStringLiteral("cut-") + QString::fromLatin1(r->file));
        const QString file = QDir(folder).filePath(QString::fromLatin1(r->file));
        const QByteArray old("the old file\n");
        for (int n = 1;; ++n) {
            QVERIFY2(n <= 100, "the road never ended");
            QVERIFY(put(file, old));
            OutputFile::failWriteForTests(n);
            asksAnswered = 3;
            const bool driven = run(*r, folder, std::nullopt);
            const bool reached = OutputFile::writesForTests() >= n;
            OutputFile::failWriteForTests(0);
            const QString said = shown.join(QStringLiteral("\n"));
            QVERIFY2(driven, qPrintable(QStringLiteral("the road lost its way: ") + said));
            if (!reached) {
                QVERIFY2(n > 1, "the road wrote nothing");
                QVERIFY2(!said.contains(QStringLiteral("Unable")) && !said.contains(QStringLiteral("rror")),
                    qPrintable(said));
                const QString problem = readableBy(r->kind, file);
                QVERIFY2(problem.isEmpty(), qPrintable(problem));
                QVERIFY(contents(file) != old);
                QCOMPARE(entries(folder), QStringList { QString::fromLatin1(r->file) });
                break;
            }
            const QString at = QStringLiteral("write %1 failing: ").arg(n) + said;
            QVERIFY2(said.contains(QString::fromLatin1(r->failure)), qPrintable(at));
            QVERIFY2(said.contains(QStringLiteral("No space left on device")), qPrintable(at));
            QCOMPARE(entries(folder), QStringList { QString::fromLatin1(r->file) });
            QCOMPARE(contents(file), old);
        }
    }

    // A package run on a disk that takes nothing: the log that would hold
    // each patient's cause cannot be written, so the message says it, with
    // the log's own failure, and no file is left.
    void aFullDiskPackageRunSaysEachPatientsCause()
    {
        const Road *r = road("Data, Create Patient Packages");
        QVERIFY(r);
        const QString folder = freshFolder(QStringLiteral("full-packages"));
        OutputFile::failWriteForTests(1);
        const bool driven = run(*r, folder, std::nullopt);
        OutputFile::failWriteForTests(0);
        const QString said = shown.join(QStringLiteral("\n"));
        QVERIFY2(driven, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("0 completed, 1 failed")), qPrintable(said));
        QVERIFY2(said.contains(
                     QStringLiteral("ID 3001 (  0 pages): Error: unable to write file '%1': No space left on device")
                         .arg(QDir(folder).filePath(QString::fromLatin1(r->file)))),
            qPrintable(said));
        QVERIFY2(
            said.contains(
                QStringLiteral("Error: unable to write file '%1").arg(QDir(folder).filePath(QStringLiteral("log_")))),
            qPrintable(said));
        QCOMPARE(entries(folder), QStringList());
    }

    // An ODM export whose connection is lost while the records come is no
    // export: it puts no file in place and leaves the old one as it was,
    // says so, and only then the program starts again for a new
    // connection. Last: the session is gone after it.
    void anOdmExportWhoseConnectionIsLostLeavesTheOldFile()
    {
        const Road *r = road("Data, CDISC ODM Export");
        QVERIFY(r);
        const QString folder = freshFolder(QStringLiteral("lost"));
        const QString file = QDir(folder).filePath(QString::fromLatin1(r->file));
        QVERIFY(put(file, "the old export\n"));
        QStringList restartedWith;
        // What was said and what stood in the folder when the restart was
        // asked for.
        QString saidBefore;
        QStringList leftBefore;
        Restart::setStarter([&](const QString &, const QStringList &args) {
            restartedWith = args;
            saidBefore = shown.join(QStringLiteral("\n"));
            leftBefore = entries(folder);
            return true;
        });
        Restart::setEnder([](int) {});
        QVERIFY(server.faultDrop(QStringLiteral("getrecord")));
        asksAnswered = 3;
        const bool driven = run(*r, folder, std::nullopt);
        QVERIFY(server.clearFaults());
        const bool restarted = QTest::qWaitFor([&restartedWith] { return !restartedWith.isEmpty(); }, OST_WAIT_MS);
        Restart::setStarter(nullptr);
        Restart::setEnder(nullptr);
        QVERIFY2(driven, qPrintable(shown.join(QStringLiteral("; "))));
        QVERIFY2(restarted && restartedWith.contains(QStringLiteral("-start=NoConnection")),
            qPrintable(restartedWith.join(QLatin1Char(' '))));
        QVERIFY2(saidBefore.contains(QStringLiteral("Error: ODM export failed!")), qPrintable(saidBefore));
        QVERIFY2(saidBefore.contains(QStringLiteral("connection")), qPrintable(saidBefore));
        QCOMPARE(leftBefore, QStringList { QString::fromLatin1(r->file) });
        QCOMPARE(entries(folder), QStringList { QString::fromLatin1(r->file) });
        QCOMPARE(contents(file), QByteArray("the old export\n"));
    }
};
OST_TEST(FileWriteRoadsTest)
#include "tst_filewriteroads.moc"
