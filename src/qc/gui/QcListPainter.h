#pragma once

#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QString>

#include <functional>
#include <memory>

class PrintedFile;
class QPixmap;
class QTreeWidgetItem;

// The page layout shared by the printed query list and the printed reason
// list of one site: a bold title on the first page, a header row with a rule
// on every page, one row per item (a status picture and three texts), and a
// footer with the date and page number, the last page also naming the end of
// the list. Output goes to a printer chosen in the print dialog or, when a
// PDF file name is set, to that file on US Letter paper. A painter serves one
// run: configure it, startPrint, doPrint once per row, endPrint.
class QcListPainter : public QObject
{
    Q_OBJECT
public:
    // The texts in which the two lists differ, already translated.
    struct Texts
    {
        QString lastHeader; // default header of the last column
        QString endOfList; // "End of ... for site %1"
        QString pagesPrinted; // "<br>%1 pages printed."
        QString patientHeader;
        QString visitPlateHeader;
        QString printTitle; // window titles of the dialogs
        QString pdfTitle;
        QString saving;
        QString cancel;
        QString pdfFailed; // the PDF file could not be written
        QString printFailed; // the printer could not be opened
    };

    ~QcListPainter() override;

    void setOptions(bool landscape, bool lineSeparated);
    void setPrintIcon(bool printIcon, int size);
    void setMaxPatientId(long long id);
    void setVisitPlateWidth(int width);
    void setTitle(const QString &title);
    void setHeader(const QString &patient, const QString &visitPlate, const QString &last);
    void setPdfFileName(const QString &name);
    // The options chosen in the print dialog and the shown list's widest
    // patient id and assessment-and-page column; the PDF file only when the
    // run writes one.
    void configure(bool toPdf, const QString &pdfFile, const QString &title, bool printIcon, bool lineSeparated,
        bool landscape, long long maxPatientId, int visitPlateWidth);

    // False when the print dialog is cancelled or the output cannot be
    // opened (a message says so); the driver then prints nothing.
    bool startPrint(int expectedRows);
    void doPrint(const QPixmap &statusIcon, const QString &patient, const QString &visitPlate, const QString &text);
    // One row per shown child of the site item, its picture taken from the
    // patient column when pictures are printed and its last text made from
    // the text column by textOf.
    void printShownRows(QTreeWidgetItem *site, int patientColumn, int visitPlateColumn, int textColumn,
        const std::function<QString(const QString &)> &textOf);
    void nextPage();
    void endPrint();

    // The site named by the end-of-list text.
    int siteNumber = 0;

    // What a run left behind, for the driver and for tests: pages finished,
    // whether the output could be opened, and whether the run has ended.
    int pagesFinished() const { return pageCount; }
    bool outputOpened() const { return opened; }
    // The output was opened and completed: the PDF file is whole, or the
    // pages went to the print system. A cancelled PDF is never written.
    bool outputWritten() const { return written; }
    bool isEnded() const { return ended; }
    QPrinter *outputPrinter() { return &printer; }
    QProgressDialog *progressWindow() const { return progress; }

public slots:
    void slotPrintAborted();

    // The steps of a page, open to the drivers of both lists.
    void setupPosition();
    void getFontSize();
    void drawTitle();
    void drawHeader();
    void drawLine(bool separator);
    void drawStatusIcon(const QPixmap &picture);
    void drawFooter(bool last);
    void drawPatientId(const QString &text);
    void drawVisitPlate(const QString &text);

protected:
    explicit QcListPainter(const Texts &texts, QObject *parent = nullptr);

    // The texts both lists print alike, translated in the list's own
    // context, with the last column's header, the end-of-list line and the
    // pages message that are each list's own.
    template <class List>
    static Texts listTexts(const QString &lastHeader, const QString &endOfList, const QString &pagesPrinted)
    {
        Texts t;
        t.patientHeader = List::tr("Patient");
        t.visitPlateHeader = List::tr("Assessment : Page");
        t.lastHeader = lastHeader;
        t.endOfList = endOfList;
        t.pagesPrinted = pagesPrinted;
        t.printTitle = QStringLiteral("Ostrella") + List::tr(" - Print...");
        t.pdfTitle = QStringLiteral("Ostrella") + List::tr(" - Save As PDF...");
        t.saving = List::tr("Saving...");
        t.cancel = List::tr("Cancel");
        t.pdfFailed = List::tr("Error: unable to write the PDF file.");
        t.printFailed = List::tr("Error: unable to print the list.");
        return t;
    }

    void drawLastCell(const QString &text);
    void drawEndOfList();

    QPainter painter;
    QPrinter printer;
    QString pdfFileName;
    bool printIcon = false;
    bool lineSeparated = false;
    bool pdfOutput = false;
    bool landscape = false;
    int textFlags;
    QString title;
    QString patientHeader;
    QString visitPlateHeader;
    QString lastHeader;
    long long maxPatientId = 281474976710655LL;
    int iconX = 0, iconWidth = 0;
    int patientX = 0, patientWidth = 0;
    int visitPlateX = 0, visitPlateWidth = 0;
    int lastX = 0, lastWidth = 0;
    int currentY = 0;
    int rowHeight = 0;
    int leftMargin = 0, topMargin = 0;
    int rightEdge = 0, bottomEdge = 0;
    int lineHeight = 0;
    QPointer<QProgressDialog> progress;
    int pageCount = 0;
    int expectedRows = 0;
    int rowsDrawn = 0;

private:
    Texts texts;
    bool started = false;
    bool ended = false;
    // Cancel ended the run before its last row.
    bool aborted = false;
    bool opened = false;
    bool written = false;

    void showFailure();
    // The list's file, when it prints to one (a save, or Print to File).
    std::unique_ptr<PrintedFile> printedFile;
};
