/*
 * Runs the page renderer on a PDF while a modal progress dialog stays live, and turns the numbered
 * PNG files it leaves into a list of page entries. readPDF drives the whole course: render, count
 * the files, then readBarcode appends an entry per readable page, which the getters split again by
 * index. Cancel, the time limit or a renderer error ends the reading with false and the reason in
 * errMsg. The prefix of a rendered file is kept, so that clear() can find its PNG files again.
 */
#include "import/gui/DocReader.h"

#include "import/DocPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QTime>
#include <QTimer>

DocReader::DocReader(QObject *parent)
    : QObject(parent)
    , privateDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ostrella-doc-XXXXXX")))
{
    gsPath = QCoreApplication::applicationDirPath() + QStringLiteral("/VXgs");
    // Without a private folder every page file write fails, and the reading
    // with it, rather than spilling pages into the shared folder.
    if (privateDir->isValid()) {
        // tmpDir stays empty when the folder could not be made, which readPDF and removeTmpFiles
        // test for. Otherwise it ends in a slash, as file names are joined to it directly.
        tmpDir = privateDir->path();
        if (!tmpDir.endsWith(QLatin1Char('/')))
            tmpDir += QLatin1Char('/');
    }
}

DocReader::~DocReader()
{
    // The page files go first, while the folder is still there; the folder itself goes afterwards,
    // when privateDir is destroyed.
    clear();
    delete progress;
}

QString DocReader::field(int index, int number) const
{
    // With the entry "7|12|254|/tmp/a.png", number 1 gives "12". An index outside the list gives
    // an empty string, so the getters need no check of their own.
    if (index < 0 || index >= pages.size())
        return QString();
    return pages.at(index).section(QLatin1Char('|'), number, number);
}

QString DocReader::getPlate(int index) const
{
    return field(index, 0);
}

QString DocReader::getVisit(int index) const
{
    return field(index, 1);
}

QString DocReader::getStudy(int index) const
{
    return field(index, 2);
}

QString DocReader::getImage(int index) const
{
    if (index < 0 || index >= pages.size())
        return QString();
    // Section 3 runs to the end of the entry, so a "|" inside the file path stays part of it.
    return pages.at(index).section(QLatin1Char('|'), 3);
}

bool DocReader::readPDF(const QString &file, const QString &baseName, const QString &title, bool closeAfter)
{
    const QTime now = QTime::currentTime();
    // The time of day keeps the files of two readings with the same base name apart: at 09:05:07
    // "scan" becomes "scan090507".
    const QString prefix = baseName + QString::asprintf("%02d%02d%02d", now.hour(), now.minute(), now.second());

    QProcess process;
    QTimer timer;
    // The number of pages is not known while the renderer runs, so the timer just moves the bar on
    // every three seconds, until slotUpdateProgress stops at 60.
    connect(&timer, &QTimer::timeout, this, &DocReader::slotUpdateProgress);
    timer.setInterval(3000);
    timer.start();
    progressValue = 0;
    progressMaximum = 100;
    aborted = false;
    const QString pattern = tmpDir + prefix + QStringLiteral("-%03d.png");
    errMsg.clear();

    if (!progress) {
        auto *label = new QLabel;
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        progress = new QProgressDialog(tr("Reading"), tr("Cancel"), 0, 100);
        progress->setWindowTitle(tr("Ostrella - Reading PDF"));
        progress->setModal(true);
        progress->setLabel(label);
        progress->setMinimumSize(380, 160);
    }
    if (!title.isEmpty())
        progress->setWindowTitle(title);
    progress->setLabelText(tr("Reading file: <b>%1</b>").arg(file.toHtmlEscaped()));
    progress->setAutoReset(closeAfter);
    progress->setAutoClose(closeAfter);
    progress->setRange(progressValue, progressMaximum);
    progress->setValue(++progressValue);
    progress->show();

    bool failed = false;
    if (tmpDir.isEmpty()) {
        errMsg = tr("Error: unable to make a temporary folder for the pages.");
        failed = true;
    } else {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(gsPath, DocPages::renderArguments(pattern, file), QIODevice::ReadOnly);
        QElapsedTimer clock;
        clock.start();
        bool timedOut = false;
        // processEvents lets the Cancel button and the timer work while the renderer runs, and
        // waitForFinished(50) paces the loop. A killed renderer is waited for, so that it does not
        // go on writing pages while its files are being removed.
        while (process.state() != QProcess::NotRunning) {
            QCoreApplication::processEvents();
            if (progress->wasCanceled()) {
                errMsg = tr("Reading PDF was aborted by user action!");
                aborted = true;
                timer.stop();
                process.kill();
                process.waitForFinished(3000);
                break;
            }
            if (clock.elapsed() > timeLimitMs) {
                timedOut = true;
                process.kill();
                process.waitForFinished(3000);
                break;
            }
            process.waitForFinished(50);
        }
        if (process.error() == QProcess::FailedToStart) {
            errMsg = tr("Error: unabled to start program VXgs. Check if it is installed correctly.");
            failed = true;
        } else if (!aborted) {
            timer.stop();
            const QString warning = DocPages::rendererWarning(process.readAll());
            if (!warning.isEmpty()) {
                if (!errMsg.isEmpty())
                    errMsg += QStringLiteral("<br>");
                errMsg += warning.toHtmlEscaped();
            }
            process.close();
            if (timedOut) {
                if (!errMsg.isEmpty())
                    errMsg += QStringLiteral("<br>");
                errMsg += tr("VXgs did not finish in time.");
            }
            // A renderer that stops on an error may leave some pages: the
            // file counts as unread, whatever it wrote.
            failed = timedOut || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0;
        }
    }
    if (failed || aborted) {
        // The prefix is not in tmpPrefixes yet, so clear() would not find these files: they have
        // to go here.
        removeTmpFiles(prefix);
        progress->setValue(progressMaximum);
        delete progress;
        progress = nullptr;
        return false;
    }

    const QStringList found
        = QDir(tmpDir).entryList({ prefix + QStringLiteral("*.png") }, QDir::Files | QDir::Drives | QDir::AllDirs);
    // One step per page and one for the end: with the bar at 20 and 5 pages found the maximum is
    // 26.
    progressMaximum = int(found.size()) + progressValue + 1;
    progress->setMaximum(progressMaximum);
    tmpPrefixes.append(prefix);
    readBarcode(prefix);
    if (aborted)
        removeTmpFiles(prefix);
    progress->setValue(progressMaximum);
    if (closeAfter || aborted) {
        delete progress;
        progress = nullptr;
    }
    return !aborted;
}

void DocReader::slotUpdateProgress()
{
    if (progress && progressValue <= 59) {
        progress->setValue(progressValue++);
        QCoreApplication::processEvents();
    }
}

void DocReader::readBarcode(const QString &prefix)
{
    // Pages count from 1 without a gap, so the first missing number ends the loop. An unreadable
    // page gets no entry, so an index in the list need not be the page number less one.
    for (int n = 1;; ++n) {
        const QString file = DocPages::pageFile(tmpDir, prefix, n);
        if (!QFile::exists(file))
            break;
        if (progress) {
            progress->setLabelText(tr("Processing images. Please wait..."));
            progress->setValue(progressValue++);
            QCoreApplication::processEvents();
            if (progress->wasCanceled()) {
                errMsg = tr("Reading PDF was aborted by user action!");
                aborted = true;
                break;
            }
        }
        const QImage image = loadImage(file);
        if (image.isNull())
            continue;
        pages.append(DocPages::pageEntry(image, file));
    }
}

QImage DocReader::loadImage(const QString &file)
{
    return DocPages::loadImage(file);
}

void DocReader::clear()
{
    pages.clear();
    for (const QString &prefix : std::as_const(tmpPrefixes))
        removeTmpFiles(prefix);
}

void DocReader::removeTmpFiles(const QString &prefix)
{
    // With an empty path QDir would stand for the current directory, and matching files there
    // would be listed.
    if (tmpDir.isEmpty())
        return;
    QDir dir(tmpDir);
    const QStringList names = dir.entryList({ prefix + QStringLiteral("*.png") }, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        QFile::remove(tmpDir + name);
}
