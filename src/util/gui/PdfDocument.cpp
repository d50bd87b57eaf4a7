#include "util/gui/PdfDocument.h"

#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>

bool savePDFDocument(QWidget *parent, QTextDocument *document, QString &error)
{
    if (!document)
        return false;
    // Only PDF can be written here, so the file gets the ".pdf" it holds.
    QString fileName = getSaveFileName(parent, QCoreApplication::translate("QCoreApplication", "Specify PDF File"),
        QString(), QStringLiteral("PDF files (*.pdf)"), nullptr);
    if (fileName.isEmpty())
        return false;
    if (!isFileWritable(fileName, error, true))
        return false;
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        fileName += QStringLiteral(".pdf");
        if (!isFileWritable(fileName, error, true))
            return false;
        // The dialog asked about replacing the name it returned, not this
        // one: a file of this name is kept.
        if (QFileInfo::exists(fileName)) {
            error = QCoreApplication::translate("QCoreApplication",
                "'%1' already exists and was not replaced: choose it by its own name to replace it.")
                        .arg(fileName);
            return false;
        }
    }

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setColorMode(QPrinter::GrayScale);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // The file takes its name once it holds the whole document.
    PrintedFile file(printer);
    if (file.isReady())
        document->print(&printer);
    if (!file.finish()) {
        error = QCoreApplication::translate("QCoreApplication", "Unable to write file %1.").arg(fileName)
            + QLatin1Char('\n') + file.errorString();
        return false;
    }
    return true;
}
