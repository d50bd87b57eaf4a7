/*
 * Saves the bytes through OutputFile and, when that fails, shows the cause in a modal MesgForm
 * before returning false.
 */
#include "widgets/ExportFile.h"

#include "util/OutputFile.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QCoreApplication>

bool writeExportFile(const QString &title, const QString &fileName, const QByteArray &bytes)
{
    QString cause;
    if (OutputFile::save(fileName, bytes, &cause))
        return true;
    MesgForm box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Critical);
    // The message holds a line-break tag, so the file name is escaped: an ampersand or less-than
    // sign in it must not read as markup.
    box.setMesg(
        OutputFile::withCause(QCoreApplication::translate("QCoreApplication", "Error: unable to write to file:<br>%1")
                                  .arg(fileName.toHtmlEscaped()),
            cause),
        true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
    return false;
}
