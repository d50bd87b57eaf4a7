#pragma once

#include "util/OutputFile.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class QFont;
class QPrinter;
class QTextDocument;

// A printer's output when it is a file: a save as PDF, or Print to File
// chosen in the print dialog. Made once the printer's output file is set
// and before painting begins, it has the printer print to a temporary file
// beside that file, which takes the file's name only when it is a whole PDF
// and the run succeeded. A printer that prints to a printer is left as it
// is, and finish() has nothing to check.
class PrintedFile
{
    Q_DECLARE_TR_FUNCTIONS(PrintedFile)

public:
    explicit PrintedFile(QPrinter &printer);
    ~PrintedFile();
    PrintedFile(const PrintedFile &) = delete;
    PrintedFile &operator=(const PrintedFile &) = delete;

    // The printer prints to a file.
    bool isFile() const { return bool(out); }
    // False when the temporary file could not be made (errorString()):
    // nothing should be printed then.
    bool isReady() const { return ready; }

    // After painting ended: the printed file put in place when `succeeded`
    // and whole, else removed (the old file stays). True when there is no
    // file or it is in place.
    bool finish(bool succeeded = true);
    // Runs `paint` under a wait cursor when the file could be made, then
    // finish(): true when there is no file or it is in place.
    bool print(const std::function<void()> &paint);

    QString fileName() const;
    QString errorString() const;
    // "Unable to write the PDF file:<br>" with the file and the cause, as
    // rich text.
    QString failureText() const;

private:
    std::unique_ptr<OutputFile> out;
    bool ready = true;
};

// Prints `text` (rich text when `html`) word-wrapped in `font` under a wait
// cursor, the printer's file (when it prints to one) taking its name only
// once whole. Empty, or when the file could not be written its failure as
// PrintedFile::failureText() says it, with the cause in `cause`.
QString printWholeText(QPrinter &printer, const QString &text, bool html, const QFont &font, QString *cause = nullptr);

// Prints the document at 9 points, wrapped at words, as a text window's
// contents go on paper; the document's own font and wrapping are given
// back after.
void printDocumentSmall(QTextDocument &document, QPrinter &printer);
