/*
 * Turns a DICOM document into one JPEG file per frame and serves the frames from those files.
 * loadDcmData writes bytes to a temporary file and hands it to loadDcmFile, which reads it, copies
 * out the properties, saves the frames and releases the reader. After that getImage and getPixmap
 * need only frameFiles. ownDataFile tells a file written here, which is deleted after use, from
 * one that belongs to the caller.
 */
#include "media/gui/VXdcmMedia.h"

#include "media/gui/MediaSourceShared.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

VXdcmMedia::VXdcmMedia(bool show, QObject *parent)
    : QObject(parent)
    , pixmapCache(1000)
    , showProgress(show)
{
    tmpDir = privateDir.path();
}

VXdcmMedia::~VXdcmMedia()
{
    pixmapCache.clear();
    removeTmpFiles();
    delete progress;
    progress = nullptr;
    reader.release();
    if (ownDataFile && !dataFile.isEmpty())
        QFile::remove(dataFile);
}

bool VXdcmMedia::loadDcmFile(const QString &name, const QString &file)
{
    // Only the file loadDcmData has just written keeps its ownership and prefix. Any other file is
    // the caller's, and clearing the flag protects it from being deleted.
    if (!(ownDataFile && file == dataFile)) {
        ownDataFile = false;
        framePrefix = tmpDir + mediaStamp(QStringLiteral("VXdcmMedia_"));
    }
    progressValue = 0;
    progressMax = 100;

    // Updating a modal progress dialog runs the event loop, so this window may be destroyed during
    // the load; the QPointer then turns null.
    QPointer<QWidget> active;
    if (showProgress) {
        auto *label = new QLabel;
        auto *cancel = new QPushButton(tr("Cancel"));
        // A DICOM load cannot be stopped half-way.
        cancel->setEnabled(false);
        active = QApplication::activeWindow();
        if (active && active->isVisible() && active->objectName() == QLatin1String("BusyForm")) {
            // The busy dialog is closed so that the progress dialog gets the window behind it as
            // its parent.
            active->close();
            active = QApplication::activeWindow();
        }
        progress = new QProgressDialog(tr("Reading"), tr("Cancel"), 0, progressMax, active);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        progress->setWindowTitle(tr("Ostrella - Reading DICOM"));
        progress->setModal(true);
        progress->setLabel(label);
        progress->setCancelButton(cancel);
        progress->setMinimumSize(360, 180);
        progress->setMinimumDuration(200);
        label->setText(QStringLiteral("<p align=\"center\"><b>") + name.toHtmlEscaped() + QStringLiteral("</b></p>"));
        progress->setValue(++progressValue);
        QCoreApplication::processEvents();
    }

    jp2Frames = false;
    frames = width = height = rate = 0;
    errorMesg.clear();
    infoTable.clear();
    dataFile = file;
    mediaName = name;
    frameFiles.clear();
    // Pixmaps are looked up by frame number alone, so those of the previous document must go.
    pixmapCache.clear();

    if (!reader.load(file)) {
        // Copied before clearDcmObject releases the reader.
        errorMesg = reader.errorMesg;
        clearDcmObject();
        return false;
    }
    jp2Frames = reader.jp2Frames;
    frames = reader.frames;
    width = reader.width;
    height = reader.height;
    rate = reader.rate;
    infoTable = reader.infoTable;
    if (progress) {
        if (frames > 10) {
            // Room for the step already made, the one just below and one for each frame: 50 frames
            // give 52.
            progressMax = frames + 2;
            progress->setMaximum(progressMax);
        }
        stepProgress();
    }
    // getImage reads these files back as "jpg", so the two formats must change together.
    frameFiles = reader.saveImageToFile(framePrefix, "jpg", [this] { stepProgress(); });
    clearDcmObject();
    if (active && active->isVisible()) {
        active->activateWindow();
        active->raise();
        active->setFocus();
    }
    return true;
}

bool VXdcmMedia::loadDcmData(const QString &name, const QByteArray &data)
{
    // A name already held is not decoded again; the answer is whether it has frames.
    if (name == mediaName)
        return frames > 0;
    mediaName = name;
    if (data.isEmpty()) {
        errorMesg = tr("Error: empty image");
        return false;
    }
    const QString stamp = mediaStamp(QStringLiteral("VXdcmMedia_"));
    dataFile = tmpDir + stamp + QStringLiteral(".dcm");
    framePrefix = tmpDir + stamp;
    ownDataFile = true;
    QFile f(dataFile);
    // A short write, as on a full disk, counts as failure, and the partial file is removed.
    if (tmpDir.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        f.close();
        f.remove();
        errorMesg = tr("Error: unable to write temporary image file.");
        return false;
    }
    // Closing flushes the buffered bytes, so the reader finds the whole file.
    f.close();
    return loadDcmFile(name, dataFile);
}

// The caller owns the returned image. Null stands for a frame out of range or a file that cannot
// be loaded; the list is checked too, as it may be shorter than the frame count.
QImage *VXdcmMedia::getImage(int frame) const
{
    if (frame < 0 || frame >= frames || frame >= frameFiles.size())
        return nullptr;
    auto *image = new QImage;
    if (!image->load(frameFiles.at(frame), "jpg")) {
        delete image;
        return nullptr;
    }
    return image;
}

QPixmap *VXdcmMedia::getPixmap(int frame)
{
    return mediasource::cachedPixmap(pixmapCache, frame, [this, frame] { return getImage(frame); });
}

bool VXdcmMedia::getData(QByteArray &data)
{
    return mediasource::readWholeFile(dataFile, data, errorMesg, tr("Error in reading Dicom data. Please try again."),
        tr("Error: Dicom data file is empty."));
}

void VXdcmMedia::stepProgress()
{
    // The counter may run past the maximum, but the value shown is capped.
    if (progress)
        progress->setValue(std::min(++progressValue, progressMax));
}

// Ends a load on success and on failure alike; the reader lets go before its file is deleted.
void VXdcmMedia::clearDcmObject()
{
    reader.release();
    if (ownDataFile && !dataFile.isEmpty())
        QFile::remove(dataFile);
    if (progress) {
        progress->setValue(progressMax);
        delete progress;
        progress = nullptr;
    }
}

void VXdcmMedia::removeTmpFiles()
{
    // Only the frames this source wrote, which lie in its own folder.
    for (const QString &file : std::as_const(frameFiles))
        if (!tmpDir.isEmpty() && file.startsWith(tmpDir))
            QFile::remove(file);
    frameFiles.clear();
}
