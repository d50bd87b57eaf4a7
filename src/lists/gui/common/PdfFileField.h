#pragma once

#include <QString>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// The PDF file of a print dialog that can also save to a file (the List tab's
// and the fax view's): the name field, the file dialog, the OK button that
// follows the name, and the checks before the dialog closes. The web client
// shows the bare name and keeps the full path here.
class PdfFileField
{
public:
    PdfFileField(QDialog *dialog, QLineEdit *fileName, QPushButton *okBtn, QPushButton *cancelBtn, bool saveToFile);

    // The dialog as it opens: modal, the file box only when saving, and the
    // OK text and window title of printing, saving to a PDF file or (in the
    // web client, which picks no folder) sending it by email.
    void setUpDialog(QWidget *pdfBox, QWidget *fileBtn);

    void setPdfFileName(const QString &path);
    QString getPdfFileName() const;

    // OK only with a name when saving to a file.
    void enableOK();
    // A typed name: OK asks before it replaces the file.
    void fileChanged();
    void chooseFile();
    void cancel() { confirmOverwrite = true; }
    // True when the dialog may be accepted: a file to save to can be written,
    // and the user agreed to replace an existing one.
    bool acceptFile();

private:
    QDialog *dialog;
    QLineEdit *fileName;
    QPushButton *okBtn;
    QPushButton *cancelBtn;
    bool saveToFile;
    // False only right after a name came from the file dialog, which has
    // asked about replacing the file itself.
    bool confirmOverwrite = true;
    QString pdfPath;
};
