/*
 * Sends a printer's file output through an OutputFile, so that painting goes to another path and
 * the real name is taken on commit. The constructor swaps the path in the printer, the caller or
 * print() paints, and finish() commits or discards. printWholeText runs that whole sequence for a
 * text; printDocumentSmall only lays out and prints.
 */
#include "util/gui/PrintedFile.h"

#include <QApplication>
#include <QFont>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

PrintedFile::PrintedFile(QPrinter &printer)
{
    // An empty output file name means no file is printed: `out` stays null and `ready` stays true,
    // so print() still paints.
    const QString name = printer.outputFileName();
    if (name.isEmpty())
        return;
    out = std::make_unique<OutputFile>(name);
    const QString path = out->writePath();
    if (path.isEmpty()) {
        ready = false;
        return;
    }
    // The name decides the format only when it ends in ".pdf"; the one the
    // print dialog or the caller chose stays.
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(path);
    // This has to follow setOutputFileName, which can itself switch the format.
    printer.setOutputFormat(format);
}

PrintedFile::~PrintedFile() = default;

bool PrintedFile::finish(bool succeeded)
{
    if (!out)
        return true;
    // Nothing was painted without a path to write to, so there is nothing to commit.
    if (!ready)
        return false;
    if (succeeded)
        return out->commit();
    out->discard();
    return false;
}

bool PrintedFile::print(const std::function<void()> &paint)
{
    if (ready) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets the wait cursor appear before paint() holds up the event loop.
        QCoreApplication::processEvents();
        paint();
        QApplication::restoreOverrideCursor();
    }
    return finish();
}

QString PrintedFile::fileName() const
{
    return out ? out->fileName() : QString();
}

QString PrintedFile::errorString() const
{
    return out ? out->errorString() : QString();
}

QString PrintedFile::failureText() const
{
    return OutputFile::withCause(
        tr("Unable to write the PDF file:<br>%1").arg(fileName().toHtmlEscaped()), errorString());
}

QString printWholeText(QPrinter &printer, const QString &text, bool html, const QFont &font, QString *cause)
{
    PrintedFile file(printer);
    const bool printed = file.print([&] {
        QTextDocument doc;
        doc.setDefaultFont(font);
        QTextOption option = doc.defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        doc.setDefaultTextOption(option);
        if (html)
            doc.setHtml(text);
        else
            doc.setPlainText(text);
        doc.print(&printer);
    });
    if (printed)
        return QString();
    if (cause)
        *cause = file.errorString();
    return file.failureText();
}

void printDocumentSmall(QTextDocument &document, QPrinter &printer)
{
    // The document belongs to the caller, so its font and options are copied here for the last two
    // lines to put back.
    const QFont font = document.defaultFont();
    const QTextOption option = document.defaultTextOption();
    QFont small = font;
    small.setPointSize(9);
    QTextOption wrapping = option;
    wrapping.setWrapMode(QTextOption::WordWrap);
    document.setDefaultFont(small);
    document.setDefaultTextOption(wrapping);
    document.print(&printer);
    document.setDefaultFont(font);
    document.setDefaultTextOption(option);
}
