#pragma once

#include <QString>

#include <functional>

class EmailForm;
class QWidget;

// Mails the PDF that write(path) writes, to the address and subject mail
// holds, and tells the user how it went. The attachment holds patient data:
// it is written in a folder of this run's own, under the name the user gave
// (fallbackName when there is none or it names no file), and removed once the
// mail packer has run. Nothing is sent, and nothing said, when the file could
// not be written (the writer has said why).
void mailPdf(QWidget *parent, EmailForm *mail, const QString &fallbackName,
    const std::function<bool(const QString &path)> &write);
