/*
 * Asks for a file name, writes the picture through OutputFile and reports a failure in a modal
 * box. Its texts are translated in the "MediaView" context, as a free function has no tr() of its
 * own.
 */
#include "media/gui/SnapshotSave.h"

#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "widgets/MesgForm.h"

#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>

void saveSnapshotAs(QWidget *over, const QImage &picture)
{
    const QString title = QCoreApplication::translate("MediaView", "Ostrella - Save File");
    const QString file
        = getSaveFileName(over, title, QString(), QCoreApplication::translate("MediaView", "Images (*.*)"));
    QString cause;
    // An empty name means the dialog was cancelled and ends here before any write is tried.
    if (file.isEmpty() || OutputFile::saveImage(file, picture, QByteArray(), &cause))
        return;
    MesgForm box(over);
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Critical);
    // No cause: the name asks for a format that cannot be written.
    box.setMesg(QCoreApplication::translate("MediaView", "Error: unable to save file:<br>&nbsp;&nbsp;%1<br><br>")
                    .arg(file.toHtmlEscaped())
            + (cause.isEmpty() ? QCoreApplication::translate(
                   "MediaView", "Supported saving image formats are:<br>&nbsp;&nbsp;png, jpg, tif, bmp, ppm, xbm, xpm")
                               : cause.toHtmlEscaped()),
        true);
    box.exec();
}
