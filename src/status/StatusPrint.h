#pragma once

#include <QObject>
#include <QPainter>
#include <QPrinter>
#include <QRect>
#include <QStringList>

#include <memory>

class PrintedFile;
class QTableWidget;
class StatusGraph;

// The status report as a paged document: title, fax counts, criteria, the
// three count tables with their bar graphs, then the study's users; every
// page ends with the last update time and its number. A portrait sheet
// takes the report sideways.
class StatusPrint : public QObject
{
    Q_OBJECT
public:
    StatusPrint();
    ~StatusPrint() override;

    void setPdfFileName(const QString &name);
    void setTitle(const QString &text) { title = text; }
    void setLastUpdate(const QString &text) { lastUpdateText = text; }

    bool startPrint();
    void drawRouterCnt(int pages);
    void drawFaxCnt(int notInUse, int inUse);
    void drawCriteria(const QString &text);
    void drawTable(QTableWidget *data, QTableWidget *qc, QTableWidget *rsn);
    void drawGraph(StatusGraph *data, StatusGraph *qc, StatusGraph *rsn);
    void nextPage();
    void drawUserTable(QTableWidget *users);
    void endPrint();
    // The report was printed, or its file written whole (a failure to
    // write it has been shown).
    bool outputWritten() const { return written; }

    QRect dataRect;
    QRect qcRect;
    QRect rsnRect;
    QPainter painter;
    QPrinter printer { QPrinter::ScreenResolution };
    QString pdfFileName;
    QString lastUpdateText;
    QString title;
    bool isPdf = false;
    int textFlags;
    int curY = 0;
    int leftX = 0;
    int topY = 0;
    int rightX = 0;
    int bottomY = 0;
    int lineHeight = 0;
    int pageNumber = 1;
    QStringList levelHeaders;
    bool isScaled = false;
    int labelWidth = 0;

private:
    void drawTitle();
    void drawLine(bool blank);
    int drawHeader(int x, int y, QTableWidget *table, int rowHeight, int colWidth);
    int drawValues(int x, int y, QTableWidget *table, int rowHeight, int colWidth);
    void drawGrid(int x, int y, int rows, int rowHeight, int cols, int colWidth, bool labelColumn);
    void drawFooter();
    void getFontSize();
    void setupPosition();
    void pageLimits();
    void drawParagraph(const QString &text);
    void drawCell(const QRect &cell, int flags, const QString &text);
    void showNotWritten();
    bool written = false;
    // The report's file, when it prints to one (a save, or Print to File).
    std::unique_ptr<PrintedFile> printedFile;
};
