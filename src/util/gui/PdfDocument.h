#pragma once

#include <QString>

class QTextDocument;
class QWidget;

// Asks for a file name and writes the document to it as PDF; false when
// there is no document, the user cancelled or the file cannot be written.
bool savePDFDocument(QWidget *parent, QTextDocument *document, QString &error);
