#pragma once

#include "qc/gui/QcListPrintOptions.h"

#include <QDialog>

#include <memory>

class QPushButton;

// What the print dialogs of the Queries and Reasons lists share: the
// options they ask (title, drawing options, PDF file) and the buttons'
// work. Each dialog lays out its own widgets and hands them over.
class QcListPrintDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QcListPrintDialog(QWidget *parent = nullptr);
    ~QcListPrintDialog() override;

    void setPdfFileName(const QString &name);
    QString getPdfFileName() const;
    void setDefaultTitle(const QString &title);
    QString getTitleName() const;
    bool isPrintIcon() const;
    bool isLineSeparated() const;
    bool isLandscape() const;
    // OK asks before it replaces an existing PDF file.
    bool isConfirmReplace() const { return options->confirmReplace; }

public slots:
    void slotOK();
    void slotCancel();
    void slotChooseFile();
    void slotEnableOK();
    void slotFileChanged();

protected:
    // Takes the dialog's widgets (see QcListPrintOptions for the texts) and
    // starts in the printer mode.
    void takeWidgets(const QcListPrintOptions::Widgets &widgets, QPushButton *cancelBtn, const char *context,
        const char *printSuffix, const char *pdfSuffix);

    std::unique_ptr<QcListPrintOptions> options;
};
