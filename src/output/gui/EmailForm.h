#pragma once

#include "output/gui/EmailFormUi.h"

#include <QDialog>

#include <memory>

class QTemporaryDir;

// The one e-mail dialog of the program, handed to every window that mails
// its output as a PDF attachment: the recipient (the user's registered
// address), the subject, the attachment's name and its kind. The calling
// window writes the attachment into the dialog's own folder, mails it and
// removes it.
class EmailForm : public QDialog, public Ui::EmailForm
{
    Q_OBJECT
public:
    explicit EmailForm(QWidget *parent = nullptr);
    ~EmailForm() override;

    void setMailTo(const QString &address);
    void setSubject(const QString &subject);
    void setPdfName(const QString &name);
    void setButtonLabels(const QString &okLabel, const QString &cancelLabel);
    // Enables the three attachment options; the check leaves a disabled one
    // for an enabled one where it can.
    void setEnableOpt(bool pdf, bool bookmarkedPdf, bool taskSet);
    QString getMailTo() const;
    QString getSubject() const;
    QString getPdfName() const;
    QString getFullPdfName() const;
    // 1 PDF, 2 bookmarked PDF, 3 task set specifications, 0 none.
    int getEmailOpt() const;
    QString getSummary() const;

    // A window that keeps its attachment in a folder of its own points the
    // full name there for one use, and back again.
    void setPdfFolder(const QString &folder) { pdfPath = folder; }
    QString getPdfFolder() const { return pdfPath; }
    bool isEmailOk() const { return emailOk; }

    // The registered recipient: the address last given to setMailTo, or the
    // one the user accepted the dialog with.
    QString mailTo;

public slots:
    // A queued ModalSeam answer of 1 accepts as OK does, any other cancels.
    int exec() override;
    void slotOK();
    void slotCancel();
    void slotEnableOk();
    void slotSetSubject();

private:
    bool emailOk = true;
    QString pdfPath;
    // This dialog's own attachment folder, removed with the dialog.
    std::unique_ptr<QTemporaryDir> pdfDir;
};
