/*
 * Writes the attachment through the caller's function, sends it, deletes it, and then shows the
 * result in a modal box. The steps run in that order in a single call, so the file is gone before
 * the user reads the message.
 */
#include "output/gui/MailPdf.h"

#include "app/core/AppInfo.h"
#include "output/gui/EmailForm.h"
#include "util/ExternalPrograms.h"
#include "util/WrittenFile.h"
#include "widgets/MesgForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

void mailPdf(QWidget *parent, EmailForm *mail, const QString &fallbackName,
    const std::function<bool(const QString &path)> &write)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return;
    QString name = QFileInfo(mail->getFullPdfName()).fileName();
    // An empty name in the form makes the full path end in a slash, which gives an empty file name
    // here.
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        name = fallbackName;
    const QString path = folder.filePath(name);
    if (!write(path) || !WrittenFile::isWholePdf(path)) {
        QFile::remove(path);
        return;
    }
    QString error;
    const bool sent = sendEmail(QString(), mail->getMailTo(), mail->getSubject(), path, error);
    QFile::remove(path);

    MesgForm box(parent);
    box.setWindowTitle(AppInfo::clientName() + QCoreApplication::translate("EmailForm", " - Email"));
    box.setIcon(QPixmap());
    // The summary is HTML with its values escaped already; the error text is escaped below.
    QString text = mail->getSummary() + QStringLiteral("<br><br>");
    if (sent)
        text += QCoreApplication::translate("EmailForm", "The above email has been sent successfully.");
    else
        text += QCoreApplication::translate("EmailForm", "Unable to send above email.") + QStringLiteral("<br>")
            + error.toHtmlEscaped();
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint());
    box.setModal(true);
    box.exec();
}
