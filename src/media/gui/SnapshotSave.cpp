#include "media/gui/SnapshotSave.h"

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
    if (file.isEmpty() || picture.save(file))
        return;
    MesgForm box(over);
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Critical);
    box.setMesg(QCoreApplication::translate("MediaView", "Error: unable to save file:<br>&nbsp;&nbsp;%1<br><br>")
                    .arg(file.toHtmlEscaped())
            + QCoreApplication::translate(
                "MediaView", "Supported saving image formats are:<br>&nbsp;&nbsp;png, jpg, tif, bmp, ppm, xbm, xpm"),
        true);
    box.exec();
}
