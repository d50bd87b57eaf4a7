/*
 * Turns a PDF into one PNG per page by running the VXgs program, then answers page requests from
 * those files. Data handed over in memory is first written to a temporary PDF and then takes the
 * same path as a PDF on disk. Each load gets its own stamp, which starts the names of its page
 * files, so listing them and removing them after a failure touch that load alone. Loading blocks
 * its caller but keeps handling events, so other slots of the program can run before it returns.
 * Image, pixmap and size requests all rest on the page list, which stays empty until a load
 * succeeds.
 */
#include "media/gui/VXpdfMedia.h"

#include "media/gui/MediaSourceShared.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

// 600,000 ms, ten minutes. It is shared by all objects and read on each pass of the wait loop, so
// a change also reaches a load that is already running.
int VXpdfMedia::renderTimeLimit = 10 * 60 * 1000;

namespace {

// The page number of a page file, "<stamp>-NNN.png"; -1 when it has none.
int pageNumber(const QString &file)
{
    // The last dash counts, so dashes earlier in the name do no harm: "x-007.png" gives 7 and
    // "x-1000.png" gives 1000.
    const int dash = file.lastIndexOf(QLatin1Char('-'));
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    if (dash < 0 || dot <= dash)
        return -1;
    bool ok = false;
    const int n = file.mid(dash + 1, dot - dash - 1).toInt(&ok);
    return ok ? n : -1;
}

} // namespace

VXpdfMedia::VXpdfMedia(bool show, QObject *parent)
    : QObject(parent)
    , pixmapCache(1000)
    , showProgress(show)
{
    // File names are appended to this path directly while listPages() looks inside the folder, so
    // it has to end in a separator. An empty path means there is no folder, and loads then fail.
    tmpDir = privateDir.path();
    // The renderer beside the program, else the one of the installation;
    // never whatever a search path happens to offer.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/VXgs");
    // Used only when no renderer lies beside the program. The file is not checked here; if it is
    // missing, the load reports that the program cannot be started.
    const QByteArray vessaro = qgetenv("VESSARO_DIR");
    if (QFileInfo(beside).isFile())
        gsProgram = beside;
    else if (!vessaro.isEmpty())
        gsProgram = QString::fromUtf8(vessaro) + QStringLiteral("/bin/VXgs");

    // The dialog serves one load: loadPdfFile() deletes it at the end, and later loads of this
    // object run without one.
    if (showProgress) {
        auto *label = new QLabel;
        progress = new QProgressDialog(tr("Reading"), tr("Cancel"), 0, 100, QApplication::activeWindow());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        progress->setWindowTitle(QCoreApplication::applicationName() + tr(" - Reading PDF"));
        progress->setModal(true);
        progress->setLabel(label);
        progress->setMinimumSize(380, 160);
        // Made ready, shown only when a load starts: without the reset the
        // dialog would show itself after its minimum duration.
        progress->reset();
    }
}

VXpdfMedia::~VXpdfMedia()
{
    delete firstPage;
    delete progress;
    if (ownDataFile && !pdfFile.isEmpty())
        QFile::remove(pdfFile);
    // The list is a public member, so the prefix test limits deletion to files under the object's
    // own folder.
    for (const QString &file : std::as_const(pageFiles))
        if (!tmpDir.isEmpty() && file.startsWith(tmpDir))
            QFile::remove(file);
    pixmapCache.clear();
}

bool VXpdfMedia::loadPdfFile(const QString &name, const QString &file)
{
    // Recognises the call from loadPdfData(). It must be worked out before the members it compares
    // are overwritten below.
    const bool ownFile = ownDataFile && file == pdfFile && !dataStamp.isEmpty();
    errorMesg.clear();
    pageFiles.clear();
    // Pixmaps are stored by page number alone, so those of the previous document would otherwise
    // be served for this one.
    pixmapCache.clear();
    pdfFile = file;
    delete firstPage;
    firstPage = nullptr;
    mediaName = name;

    QProcess process;
    QTimer timer;
    if (progress) {
        // The timer can only fire because the wait loop below handles events.
        connect(&timer, &QTimer::timeout, this, &VXpdfMedia::slotUpdateProgress);
        timer.setInterval(200);
        timer.start();
    }
    progressValue = 0;
    progressMax = 100;

    QString stamp;
    if (ownFile)
        stamp = dataStamp;
    else {
        ownDataFile = false;
        stamp = mediaStamp(QStringLiteral("VXpdfMedia_"));
    }
    // At least three digits: page 7 ends in "-007.png", page 1000 in "-1000.png".
    const QString pattern = tmpDir + stamp + QStringLiteral("-%03d.png");

    if (progress) {
        progress->setLabelText(
            QStringLiteral("<p align=\"center\"><b>") + name.toHtmlEscaped() + QStringLiteral("</b></p>"));
        progress->setAutoReset(true);
        progress->setAutoClose(true);
        progress->setRange(0, progressMax);
        progress->setValue(++progressValue);
        progress->show();
    }

    process.setProcessChannelMode(QProcess::MergedChannels);
    // One argument each, no shell. The document's path is absolute so that
    // it can never be read as an option.
    const QStringList arguments = { QStringLiteral("-r200x200"), QStringLiteral("-q"), QStringLiteral("-dSAFER"),
        QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"),
        QStringLiteral("-sOutputFile=") + pattern, QFileInfo(file).absoluteFilePath() };
    bool failedToStart = gsProgram.isEmpty() || tmpDir.isEmpty();
    bool aborted = false;
    bool timedOut = false;
    if (!failedToStart) {
        process.start(gsProgram, arguments);
        QElapsedTimer clock;
        clock.start();
        // Each pass waits at most 20 ms for the renderer and then handles events, which keeps the
        // window alive and lets Cancel through. The dialog is tested anew every time because those
        // events may have destroyed it.
        while (process.state() != QProcess::NotRunning) {
            process.waitForFinished(20);
            QCoreApplication::processEvents();
            if (progress && progress->wasCanceled()) {
                errorMesg = tr("Reading PDF was aborted by user action!");
                timer.stop();
                process.kill();
                process.waitForFinished(5000);
                aborted = true;
                break;
            }
            if (clock.elapsed() > renderTimeLimit) {
                process.kill();
                process.waitForFinished(5000);
                timedOut = true;
                break;
            }
        }
        failedToStart = process.error() == QProcess::FailedToStart;
    }
    if (failedToStart)
        errorMesg = tr("Error: unable to start program VXgs. Check if it is installed correctly.");

    timer.stop();
    if (!aborted && !failedToStart) {
        // Only output that begins with "****" is reported, and of that only the first line. If the
        // renderer still exits with 0 and left pages, the load succeeds and errorMesg keeps this
        // text.
        QByteArray output = process.readAll();
        const int nul = output.indexOf('\0');
        if (nul >= 0)
            output.truncate(nul);
        const QString text = QString::fromLocal8Bit(output).trimmed();
        if (text.startsWith(QLatin1String("****"))) {
            if (!errorMesg.isEmpty())
                errorMesg += QStringLiteral("<br>");
            errorMesg += QStringLiteral("VXgs: ") + text.section(QLatin1Char('\n'), 0, 0).trimmed();
        }
    }
    // Both are read before close(), which kills a process that is still running.
    const bool crashed = process.exitStatus() != QProcess::NormalExit;
    const int exitCode = process.exitCode();
    process.close();

    if (progress) {
        progress->setValue(progressMax);
        delete progress;
        progress = nullptr;
    }
    if (ownDataFile)
        QFile::remove(pdfFile);

    // A renderer that stopped with anything but a clean exit has failed,
    // whatever pages it left.
    if (failedToStart || aborted || timedOut || crashed || exitCode != 0) {
        // Pages finished before the failure are dropped, so a partial document is never listed.
        removeTmpFiles(stamp);
        if (errorMesg.isEmpty())
            errorMesg = tr("Error: unable to read PDF file.");
        return false;
    }
    pageFiles = listPages(stamp);
    if (pageFiles.isEmpty()) {
        errorMesg = tr("Error: unable to read PDF file.");
        return false;
    }
    return true;
}

QStringList VXpdfMedia::listPages(const QString &stamp) const
{
    QStringList names = QDir(tmpDir).entryList({ stamp + QStringLiteral("*.png") }, QDir::Files);
    // By page number, so that page 1000 follows page 999.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int na = pageNumber(a);
        const int nb = pageNumber(b);
        if (na != nb)
            return na < nb;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The folder is added after sorting, so ties are decided by the bare file names.
    for (QString &n : names)
        n.prepend(tmpDir);
    return names;
}

bool VXpdfMedia::loadPdfData(const QString &name, const QByteArray &data)
{
    // The name alone identifies a document; the bytes are not compared. A failed load is
    // remembered too: the same name returns false without a new try until another one is loaded.
    if (name == mediaName)
        return !pageFiles.isEmpty();
    mediaName = name;
    pageFiles.clear();
    delete firstPage;
    firstPage = nullptr;
    if (data.isEmpty()) {
        errorMesg = tr("Error: empty image");
        return false;
    }
    // The PDF and its pages share this stamp, and loadPdfFile() takes it over when it sees the
    // path set here.
    dataStamp = mediaStamp(QStringLiteral("VXpdfMedia_"));
    pdfFile = tmpDir + dataStamp + QStringLiteral(".pdf");
    ownDataFile = true;
    QFile f(pdfFile);
    if (tmpDir.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        f.close();
        f.remove();
        errorMesg = tr("Error: unable to write temporary image file.");
        return false;
    }
    // Closing flushes the data to disk before the renderer opens the file.
    f.close();
    return loadPdfFile(name, pdfFile);
}

void VXpdfMedia::slotUpdateProgress()
{
    if (!progress)
        return;
    // The bar follows time, not pages: tick n shows n, so it reaches 95 after about 19 seconds and
    // waits there. Reaching 100 would reset and close the dialog early.
    if (progressValue <= 95)
        progress->setValue(progressValue++);
    QCoreApplication::processEvents();
}

QImage *VXpdfMedia::getImage(int page) const
{
    if (page < 0 || page >= pageFiles.size())
        return nullptr;
    // The index is a position in the list, so 0 is the first page. A file that cannot be decoded
    // still gives an object, holding a null image.
    auto *image = new QImage;
    image->load(pageFiles.at(page), "png");
    return image;
}

QPixmap *VXpdfMedia::getPixmap(int page)
{
    return mediasource::cachedPixmap(pixmapCache, page, [this, page] { return getImage(page); });
}

bool VXpdfMedia::getData(QByteArray &data)
{
    return mediasource::readWholeFile(
        pdfFile, data, errorMesg, tr("Error in reading PDF file. Please try again."), tr("Error: PDF file is empty."));
}

// The first page stands for the whole document and is kept until the next load. At 200 dots per
// inch, a page of 8.5 x 11 inches gives 1700 x 2200.
QSize VXpdfMedia::frameSize()
{
    if (!firstPage && !pageFiles.isEmpty())
        firstPage = getImage(0);
    if (!firstPage || firstPage->isNull())
        return QSize();
    return firstPage->size();
}

int VXpdfMedia::frameWidth()
{
    const QSize s = frameSize();
    // An invalid QSize holds -1, so callers get 0 instead when there is no page.
    return s.isValid() ? s.width() : 0;
}

int VXpdfMedia::frameHeight()
{
    const QSize s = frameSize();
    return s.isValid() ? s.height() : 0;
}

void VXpdfMedia::removeTmpFiles(const QString &prefix)
{
    // QDir takes an empty path as the current directory, so without this test PNG files there
    // could be deleted.
    if (tmpDir.isEmpty())
        return;
    QDir dir(tmpDir);
    for (const QString &n : dir.entryList({ prefix + QStringLiteral("*.png") }, QDir::Files))
        dir.remove(n);
}
