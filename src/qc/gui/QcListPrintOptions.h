#pragma once

#include <QString>

class QCheckBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// What the query list's and the reason list's print options dialogs share:
// the two modes, the PDF file field and its checks before the dialog closes.
// Each dialog owns one and hands it its widgets; texts are translated in the
// dialog's own context.
class QcListPrintOptions
{
public:
    struct Widgets
    {
        QDialog *dialog;
        QPlainTextEdit *titleName;
        QCheckBox *iconChk;
        QCheckBox *lineChk;
        QCheckBox *paperChk;
        QGroupBox *pdfBox;
        QLineEdit *fileName;
        QToolButton *fileBtn;
        QPushButton *okBtn;
    };

    // context: the dialog's translation context; the two title suffixes in
    // which the dialogs differ.
    QcListPrintOptions(const Widgets &widgets, const char *context, const char *printSuffix, const char *pdfSuffix);

    void setMode(int mode);
    int mode() const { return printMode; }
    void setPdfFileName(const QString &name);
    QString getPdfFileName() const;
    void setDefaultTitle(const QString &title);
    QString getTitleName() const;
    bool isPrintIcon() const;
    bool isLineSeparated() const;
    bool isLandscape() const;

    void enableOK();
    void fileChanged();
    void chooseFile();
    void cancel();
    // The checks of OK; true when the dialog may be accepted.
    bool ok();

    bool confirmReplace = true;
    QString fullPdfPath;

private:
    QString tr(const char *text) const;

    Widgets w;
    const char *context;
    const char *printSuffix;
    const char *pdfSuffix;
    int printMode = 0;
};
