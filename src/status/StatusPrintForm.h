#pragma once

#include "ui_StatusPrintForm.h"

#include <QDialog>

enum StatusPrintMode { PrintMode = 0, PdfMode = 1 };

// Asked before the status report is printed or saved: the report's title
// and, for a PDF, the file, which must be writable; an existing file is
// replaced only after the user agrees.
class StatusPrintForm : public QDialog, public Ui::StatusPrintForm
{
    Q_OBJECT
public:
    explicit StatusPrintForm(QWidget *parent = nullptr);
    ~StatusPrintForm() override;

    void setMode(StatusPrintMode m);
    void setDefaultTitle(const QString &text);
    void setPdfFileName(const QString &path);
    QString getPdfFileName() const;
    QString getTitleName() const;

    StatusPrintMode mode = PrintMode;
    bool askReplace = true;
    QString fullPdfPath;

public slots:
    void slotOK();
    void slotCancel();
    void slotChooseFile();
    void slotEnableOK();
    void slotFileChanged();
};
