#pragma once

#include "app/menus/ViewPage.h"
#include "ui_ReportForm.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DataForm;
class EdcTask;
class FontForm;
class ImpDefnReport;
class QListWidget;
class QListWidgetItem;
class QPrinter;
class QTextBrowser;
class QTextStream;
class QToolButton;
class ReportDefine;
class ReportInfoList;
class ReportMenu;
class ReportSelect;
class VXcache;
class VXeditMenu;
class VXeventLoop;

// The Reports view: runs the server's Vessaro and study reports with their
// options, shows their text or HTML output, keeps every run in a history
// whose recent outputs are cached, saves, prints and mails the output and
// runs the study's saved report lists. Its HTML view loads nothing from
// elsewhere.
class ReportForm : public ViewPage, public Ui::ReportForm
{
    Q_OBJECT
public:
    ReportForm(ReportMenu *menu, QWidget *parent = nullptr);
    ~ReportForm() override;

    void setDataWin(DataForm *form) { dataWin = form; }
    void setStudy(Study *s, EdcTask *task);
    void getReportList();
    void setLastReport(const QString &text) { lastReport = text; }
    QString getLastReport() const;
    QString getPreferFont() const;
    void setPreferFont(const QString &text);

    bool reqReportList(bool studyReports);
    bool reqReportInfo(bool studyReports);
    bool reqRunReport(const QString &name, const QString &params, bool studyReport);
    void runReportList(const QString &listText, int index);
    // Writes the output as a PDF file; false, with the cause, when no file
    // was written (an old one stays).
    bool doPdf(const QString &fileName, QString *cause = nullptr);
    void doPrint(QPrinter *printer);

    // The zoom factor of the HTML view (1.0 is actual size).
    double zoomFactor() const { return webZoom; }
    QListWidget *currentList() const;

    Study *study = nullptr;
    // The task set of the open study; cleared when the study closes.
    EdcTask *edcTask = nullptr;
    DataForm *dataWin = nullptr;
    ReportMenu *reportMenu = nullptr;
    VXeditMenu *editMenu = nullptr;
    VXeventLoop *waitLoop = nullptr;
    ReportInfoList *reportInfos = nullptr;
    ReportSelect *selectDialog = nullptr;
    ReportDefine *defineDialog = nullptr;
    FontForm *fontDialog = nullptr;
    ImpDefnReport *importDialog = nullptr;
    bool listRunning = false;
    bool listsLoaded = false;
    bool studyMode = false;
    bool mayKeepOutput = false;
    QTextBrowser *webView = nullptr;
    QStackedWidget *outputStack = nullptr;
    QTextBrowser *textView = nullptr;
    QFrame *navFrame = nullptr;
    QToolButton *backButton = nullptr;
    QToolButton *forwardButton = nullptr;
    QToolButton *reloadButton = nullptr;
    QToolButton *zoomOutButton = nullptr;
    QToolButton *zoomActualButton = nullptr;
    QToolButton *zoomInButton = nullptr;
    QListWidget *vxReportList = nullptr;
    QListWidget *studyReportList = nullptr;
    QListWidget *historyList = nullptr;
    QString lastReport;
    QString historyKey;
    std::unique_ptr<VXcache> outputCache;

    // Shared by every Reports page of the program.
    static QString rpt_start;
    static const QString empty_html;
    static bool is_html_rpt;
    static bool is_form_feed;
    static bool is_clear_opt;
    static bool do_heartbeat;
    static bool is_run_report_error;
    static bool is_run_report_list;

signals:
    void RequestProcessed(int status);
    void RequestError(const QString &text);
    void RunReportError();

public slots:
    void slotSaveAsPDF();
    void slotSaveAsHTML();
    void slotSaveAsText();
    void slotPrint();
    void slotEmail();
    void slotCustomContextMenuRequested();
    void slotHistoryDoubleClicked(QListWidgetItem *item);
    void slotSetEnableSave();
    void slotSelectReport();
    void slotDefineReport();
    void slotExportReport();
    void slotImportReport();
    void slotSelectFont();

protected slots:
    void slotGotoEdcTab(int view) override;
    void slotRequestError(const QString &text);
    void slotReportTypeChanged(const QString &text);
    void slotReportOptionChanged(const QString &text);
    void slotReportChanged(int row);
    void slotRunReport();
    void slotClearReport();
    void slotExplainReport();
    void slotRunSelectedReport();
    void slotZoomIn();
    void slotZoomOut();
    void slotZoomActual();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    int waitReply(quint16 id);
    bool connectionUp() const;
    void buildReportList(QTextStream &stream);
    void buildReportInfo(QTextStream &stream);
    void buildReport(QTextStream &stream);
    // The display text of an output body: an HTML body alone, a text body
    // between the run's start and end texts.
    QString displayText(const QByteArray &body, const QString &start, const QString &end);
    void applyZoom();
    void updateZoomButtons();
    // Prints the output by its kind on a printer made ready by the caller.
    void printOutput(QPrinter *printer);
    // printOutput, a file printed to taking its name only once whole; false,
    // with the cause and the file, when it could not be written.
    bool printWhole(QPrinter &printer, QString *cause, QString *fileName = nullptr);
    void writeError(const QString &title, const QString &fileName, const QString &cause = QString());
    // Asks for a file of the filter's kind and writes the report's text
    // (made only once a file is chosen) to it in UTF-8.
    void saveAs(const QString &title, const QString &filter, const std::function<QString()> &text);
    QString currentEntryName() const;
    // The status line of the button row; where the row leaves it too little
    // room it shows the text's start and an ellipsis, the whole text being
    // its tool tip.
    void showLine(const QString &text);

    double webZoom = 1.0;
    int webBaseSize = 0;
};
