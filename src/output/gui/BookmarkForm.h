#pragma once

#include <QDialog>
#include <QStringList>

// The options of a run of patient packages: which patients or sites, which
// records and pages, the PDF's maps, texts and password, and what goes
// into it. The package run reads its choices through the getters.
class BookmarkForm : public QDialog
{
    Q_OBJECT
public:
    BookmarkForm(QWidget *parent, bool batchMode, bool interactive);

    void setPdfPerm(bool bookmarks, bool packages, bool atMods);
    void setSiteList(const QStringList &list) { siteList = list; }
    void setPlateList(const QStringList &list) { plateList = list; }
    void setVisitList(const QStringList &list) { visitList = list; }
    QStringList getSiteList() const { return siteList; }
    QStringList getPlateList() const { return plateList; }
    QStringList getVisitList() const { return visitList; }

    QString getPatients() const { return bySites ? QString() : starred(patients); }
    QString getSites() const { return bySites ? starred(sites) : QString(); }
    QString getStatus() const { return status; }
    QString getPrefix() const { return prefix.trimmed(); }
    QString getFolder() const { return folder.trimmed(); }
    QString getHistoryLabel() const { return historyLabel.trimmed(); }
    QString getVisitMap() const { return visitMap.trimmed(); }
    QString getFileMap() const { return fileMap.trimmed(); }
    QString getPageMap() const { return pageMap.trimmed(); }
    QString getSortMap(bool &enabled) const
    {
        enabled = sortMapEnabled;
        return sortMap.trimmed();
    }
    QString getTitle() const { return title.trimmed(); }
    QString getHeader() const { return header.trimmed(); }
    QString getFooter() const { return footer.trimmed(); }
    QString getBlinds() const { return blinds.trimmed(); }
    QString getPassword() const { return password; }
    QString getPlates() const { return plates.trimmed(); }
    QString getVisits() const { return visits.trimmed(); }
    int getNesting() const { return nesting; }
    bool isDoAudit() const { return doAudit; }
    bool isAllImages() const { return allImages; }
    bool isPrmImages() const { return prmImages; }
    bool isRawData() const { return rawData; }
    bool isFaxData() const { return faxData; }
    bool isLostData() const { return lostData; }
    bool isColorPdf() const { return colorPdf; }
    bool isAutoClose() const { return autoClose; }

    bool pdfBookmarks = false;
    bool pdfPackages = false;
    bool pdfAtMods = false;
    bool bySites = false;
    QString patients;
    QString sites;
    QString status;
    QString prefix;
    QString folder;
    QString historyLabel;
    QString visitMap;
    QString fileMap;
    QString pageMap;
    QString sortMap;
    bool sortMapEnabled = false;
    QString title;
    QString header;
    QString footer;
    QString blinds;
    QString password;
    QString plates;
    QString visits;
    int nesting = 0;
    bool doAudit = false;
    bool allImages = false;
    bool prmImages = true;
    bool rawData = true;
    bool faxData = false;
    bool lostData = false;
    bool colorPdf = false;
    bool autoClose = false;

    // The record tree's bookmarked PDF of chosen pages: the page choices it
    // offers (current page, assessment, open assessments, patient, task
    // set), the file proposed and the choice made (0 to 4).
    void setEnableOpt(bool page, bool assessment, bool openAssessments, bool patient, bool taskSet);
    void setPdfFileName(const QString &name) { outFile = name; }
    QString getOutFile() const { return outFile.trimmed(); }
    int getPlateOpt() const { return plateOpt; }
    // The List tab's QC report package: every listed report, or the task
    // set's reports.
    bool isQcReportAll() const { return qcReportAll; }
    bool isQcReportTask() const { return qcReportTask; }
    bool qcReportAll = false;
    bool qcReportTask = false;
    int exec() override;
    bool enableOpt[5] = { false, false, false, false, false };
    int plateOpt = 0;
    QString outFile;

signals:
    void CreatePatientPackage();
    void CreateBookmark();

private:
    static QString starred(const QString &text)
    {
        const QString t = text.trimmed();
        return t == QLatin1String("*") ? QString() : t;
    }
    QStringList siteList;
    QStringList plateList;
    QStringList visitList;
};
