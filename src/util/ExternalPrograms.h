#pragma once

#include <QString>

class QWidget;

// Sends file to address through the mail packer mpack (VESSARO_DIR/bin/mpack,
// or beside the program when VESSARO_DIR is not set). message receives the
// packer's output or an error text; true when the packer ended with exit
// code 0 within the time limit.
bool sendEmail(
    const QString &fOption, const QString &address, const QString &subject, const QString &file, QString &message);

// False for an address the packer could take for an option (one beginning
// "-") or that holds blanks or control characters.
bool isSafeAddress(const QString &address);

// The PDF viewer named by the "application/pdf;" line of $HOME/.mailcap.
QString pdfViewer();
// Starts the viewer (or "acroread") on a ".pdf" file; true when it started.
bool openPdfFile(QWidget *parent, QString fileName);

// The mail packer's time limit in milliseconds (120000 unless changed).
void setMailTimeout(int milliseconds);
int mailTimeout();
