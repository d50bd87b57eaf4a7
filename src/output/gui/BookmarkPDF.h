#pragma once

#include "output/core/BookmarkBuilder.h"

class EdcPrint;
class Study;

// The bookmarked PDF of the open study: the builder and writer below it,
// with the print engine drawing each page picture, the arrival context of
// faxed pages, the default printer's paper and a progress window.
//
// One document: the ten-text init(), setRecords(), create(). Patient
// packages: the nine-text init(), then per patient setRecord() for each
// key, setOutputPdf(), create() and keyClear(), and setPackageDone().
class BookmarkPDF : public BookmarkBuilder
{
    Q_OBJECT
public:
    explicit BookmarkPDF(Study *study, QObject *parent = nullptr);
    ~BookmarkPDF() override;

    // Test hook: the progress window reports Cancel while the package of
    // that number (from 1) is written; 0 never.
    static void setCancelAt(int package);

    // The print engine that draws the pages; owned.
    EdcPrint *edcPrint = nullptr;

protected:
    BookmarkProgress *makeProgress() override;
    bool defaultPrinterIsA4(bool *a4) override;
    QString pageContext(const QString &raster) override;
    bool drawDataPage(
        QImage &image, Record *record, bool &landscape, bool withData, bool colour, bool &deepImage) override;
    bool drawTextPage(QImage &image, const QString &text) override;
    QString pageRefusal() const override;
    QList<QRect> coversOnPicture(const QList<QRect> &boxes) override;
};
