#pragma once

#include "output/gui/BookmarkFormUi.h"

#include <QDialog>
#include <QStringList>

class LookForm;
class VXeditMenu;

// The options of a bookmarked PDF, chosen in one dialog before it is
// built: in plain mode the record tree's pages, in list mode the plate
// listing's pages, in package mode one PDF per patient into a folder. The
// dialog builds nothing: it checks the options and emits CreateBookmark()
// or CreatePatientPackage(); its owner reads the options through the
// getters. The options can be kept in a local configuration file.
class BookmarkForm : public QDialog, public Ui::BookmarkForm
{
    Q_OBJECT
public:
    BookmarkForm(QWidget *parent, bool listMode, bool packageMode);

    void setSiteList(const QStringList &list);
    void setVisitList(const QStringList &list);
    void setPlateList(const QStringList &list);
    void setPdfFileName(const QString &name);
    void setPdfPerm(bool dataRight, bool imageRight, bool historyRight);
    void setEnableOpt(bool page, bool assessment, bool openAssessments, bool patient, bool taskSet);

    bool isAutoClose() const;
    bool isDoAudit() const;
    QString getStatus() const;
    bool isQcReportAll() const;
    bool isQcReportTask() const;
    bool isColorPdf() const;
    bool isFaxData() const;
    bool isLostData() const;
    bool isRawData() const;
    bool isPrmImages() const;
    bool isAllImages() const;
    int getNesting() const;
    int getPlateOpt() const;
    QString getHistoryLabel() const;
    QString getVisits() const;
    QString getPlates() const;
    QString getPrefix() const;
    QString getPassword() const;
    QString getBlinds() const;
    QString getFooter() const;
    QString getHeader() const;
    QString getTitle() const;
    QString getSortMap(bool &enabled) const;
    QString getPageMap() const;
    QString getVisitMap() const;
    QString getFileMap() const;
    QString getPatients() const;
    QString getSites() const;
    QString getFolder() const;
    QString getOutFile() const;

    // The lists the lookups were given (the main window hands the same
    // site list to its ODM export).
    QStringList getSiteList() const { return siteList; }

    bool isListMode() const { return listMode; }
    bool isPackageMode() const { return packageMode; }
    bool confirmsOverwrite() const { return confirmOverwrite; }
    QString getKeptPath() const { return keptPath; }

    // The checks of package mode; each leaves its message in msgLbl.
    bool verifyPrefix();
    bool verifyFolder();
    bool verifyPatients();
    bool verifyPlates();
    bool verifyVisits();

public slots:
    // A queued ModalSeam answer of 1 presses the create button.
    int exec() override;
    void slotCreate();
    void slotReset();
    void slotCancel();
    void slotSaveLocal();
    void slotReadLocal();
    void slotLookupFileMap();
    void slotLookupVisitMap();
    void slotLookupPageMap();
    void slotLookupSortMap();
    void slotLookupOutFile();
    void slotOutFileChanged();
    void slotEnableSortMap();
    void slotEnableCreate();
    void slotEnableImage();
    void slotCustomContextMenuRequested(const QPoint &pos);
    void slotToggleSite();
    void slotSiteLookup();
    void slotVisitLookup();
    void slotPlateLookup();
    void slotSiteSelected(const QString &value);
    void slotVisitSelected(const QString &value);
    void slotPlateSelected(const QString &value);

signals:
    void CreateBookmark();
    void CreatePatientPackage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString getOpenFile(const QString &caption, const QString &filter);
    QString getSaveFile(const QString &caption, const QString &filter);
    void showMessage(const QString &text);
    // A file dialog's name into one of the name fields, or its refusal in
    // the message line.
    bool putChosen(QLineEdit *field, const QString &name);
    void applySetting(const QString &key, const QString &value);
    LookForm *makeLookup(const QStringList &list, const QString &topic);
    void runLookup(LookForm *look, QLineEdit *beside);
    QList<QLineEdit *> textFields() const;

    bool listMode;
    bool packageMode;
    bool confirmOverwrite = true;
    QString webOutFile;
    QString keptPath;
    VXeditMenu *editMenu = nullptr;
    LookForm *siteLook = nullptr;
    LookForm *visitLook = nullptr;
    LookForm *plateLook = nullptr;
    bool dataRight = false;
    bool sizedToContent = false;
    QStringList siteList;
};
