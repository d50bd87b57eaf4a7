#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

// The e-mail window every page and dialog is handed: the user's own
// address as sender, an address, a subject and a message, and the
// attachment: a PDF file (under a name in the PDF folder), a bookmarked PDF
// or the task set specification.
class EmailForm : public QDialog
{
    Q_OBJECT
public:
    explicit EmailForm(QWidget *parent = nullptr);

    void setMailTo(const QString &address);
    QString mailTo() const { return address; }

    // Enables the three attachment options; a disabled option that was
    // chosen passes the choice to an enabled one.
    void setEnableOpt(bool pdf, bool bookmark, bool taskSpec);
    void setButtonLabels(const QString &accept, const QString &cancel);
    QString getMailTo() const;
    QString getSubject() const;
    // The PDF folder and the file name entered.
    QString getFullPdfName() const;
    // Recipients, subject and PDF name as HTML.
    QString getSummary() const;
    // 1 PDF, 2 bookmarked PDF, 3 task set specification, 0 none.
    int getEmailOpt() const;
    void setPdfFolder(const QString &folder) { pdfFolder = folder; }
    void setPdfName(const QString &name);

public slots:
    int exec() override;

private:
    QString address;
    QString pdfFolder;
    QLineEdit *toEdit;
    QLineEdit *subjectEdit;
    QTextEdit *messageEdit;
    QLineEdit *pdfEdit;
    QRadioButton *pdfOpt;
    QRadioButton *bookmarkOpt;
    QRadioButton *specOpt;
    QPushButton *okButton;
    QPushButton *cancelButton;
};
