#pragma once

#include "ui_PrintForm.h"

#include <QDialog>
#include <QString>

class VXeditMenu;

// Chooses what the data view prints or saves as a PDF file: blank CRF books
// for lists of ids, visits and pages, or the data and images of a scope
// with print options and, when saving, the file. It only collects and
// checks the choices; the caller prints.
class PrintForm : public QDialog, public Ui::PrintForm
{
    Q_OBJECT
public:
    explicit PrintForm(bool saveToFile, QWidget *parent = nullptr);

    bool isSaveToFile() const { return saveToFile; }
    void setAvailable(bool dataAndImages, bool currentPatient);
    void setEnableOpt(bool page, bool assessment, bool openAssessments, bool patient, bool task);
    void setPrintPerm(bool data, bool blank, bool images);
    void setPdfFileName(const QString &name);

    bool isBlankCrfsMode() const;
    QString getIdList() const;
    QString getVisitList() const;
    QString getPageList() const;
    bool isPrintVnum() const { return inclVstCk->isChecked(); }
    bool isPrintOptVisits() const { return optvCk->isChecked(); }
    bool isPrintOptPlates() const { return optpCk->isChecked(); }
    int getPlateOpt() const;
    int getPrintOpt() const;
    bool printAllImages() const;
    int getOutputOpt() const;
    QString getExpPlates() const;
    QString getPdfFileName() const;

    // Answered through ModalSeam ("PrintForm") when a test queued it.
    int exec() override;

public slots:
    void slotOK();
    void slotCancel();
    void slotEnableOK();
    void slotChooseFile();
    void slotDataBlankImage();
    void slotSideBySide();
    void slotExpandField();
    void slotFileChanged();
    void slotCustomContextMenuRequested();

protected slots:
    void slotCrfBookToggled();
    void slotDataImgToggled();
    void slotEnableIdList();
    void slotEnableVstList();
    void slotEnablePltList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuse(QWidget *field, const QString &message);
    void pairToggled(QAbstractButton *self, QAbstractButton *other);

    bool saveToFile;
    bool askReplace = true;
    QString fullFileName;
    VXeditMenu *editMenu = nullptr;
};
