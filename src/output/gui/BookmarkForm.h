#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QRadioButton;

// The options of a bookmarked PDF or, in package mode, of one bookmarked PDF
// per patient written into a folder. It builds nothing: its create button
// emits CreatePatientPackage() and the owner reads the options through the
// getters.
class BookmarkForm : public QDialog
{
    Q_OBJECT
public:
    BookmarkForm(QWidget *parent, bool listMode, bool packageMode);

    QString getPatients() const;
    QString getSites() const;
    QString getStatus() const;
    QString getPrefix() const;
    QString getFolder() const;
    QString getHistoryLabel() const;
    QString getVisitMap() const;
    QString getFileMap() const;
    QString getPageMap() const;
    QString getSortMap(bool &enabled) const;
    QString getTitle() const;
    QString getHeader() const;
    QString getFooter() const;
    QString getBlinds() const;
    QString getPassword() const;
    QString getPlates() const;
    QString getVisits() const;
    int getNesting() const;
    bool isDoAudit() const;
    bool isAllImages() const;
    bool isPrmImages() const;
    bool isRawData() const;
    bool isFaxData() const;
    bool isLostData() const;
    bool isColorPdf() const;
    bool isAutoClose() const;

    bool listMode;
    bool packageMode;

public slots:
    void slotCreate();
    void slotCancel();

signals:
    void CreateBookmark();
    void CreatePatientPackage();

private:
    QLineEdit *edit(const char *name, const QString &label);
    QCheckBox *check(const char *name, const QString &label, bool checked = false);

    QFormLayout *rows;
    QLineEdit *pidVal, *vlVal, *plVal, *fmName, *vmName, *pmName, *smName, *titleName, *headerName, *footerName,
        *blindName, *bmLbl, *fileName, *passwdVal, *prefixVal;
    QComboBox *siteBox;
    QCheckBox *sortCk, *auditCk, *colorCk, *lostCk, *imgCk, *rawCk, *faxCk, *closeCk;
    QRadioButton *imagePrimCk, *imageAllCk, *v_p_ck, *p_v_ck;
};
