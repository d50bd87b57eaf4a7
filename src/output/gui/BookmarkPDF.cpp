/*
 * Fills in the builder's hooks for a run with a user interface: page pictures, page context,
 * printer paper and the progress window. The drawing hooks forward to a single EdcPrint, created
 * with the object and deleted with it, so pageRefusal() reads the state of the same engine that
 * drew the page.
 */
#include "output/gui/BookmarkPDF.h"

#include "output/gui/BookmarkProgressDialog.h"
#include "output/gui/EdcPrint.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

namespace {

// Shared by all runs in the process until it is set again; 0 switches the hook off.
int cancelAt = 0;

// The run's progress window; under the test hook it also reports Cancel
// while the chosen package is written.
class PackageProgress : public BookmarkProgressDialog
{
public:
    explicit PackageProgress(const BookmarkPDF *pdf)
        : owner(pdf)
    { }

    bool cancelRequested() override
    {
        // Called before the hook is looked at, so pending events are processed in either case.
        const bool pressed = BookmarkProgressDialog::cancelRequested();
        return pressed || (cancelAt > 0 && owner->packagesDone == cancelAt);
    }

private:
    const BookmarkPDF *owner;
};

} // namespace

void BookmarkPDF::setCancelAt(int package)
{
    cancelAt = package;
}

BookmarkPDF::BookmarkPDF(Study *s, QObject *parent)
    : BookmarkBuilder(s, parent)
    , edcPrint(new EdcPrint(s))
{ }

BookmarkPDF::~BookmarkPDF()
{
    delete edcPrint;
}

BookmarkProgress *BookmarkPDF::makeProgress()
{
    return new PackageProgress(this);
}

bool BookmarkPDF::defaultPrinterIsA4(bool *a4)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without a default printer *a4 stays untouched, so the caller must look at the result first.
    if (info.isNull())
        return false;
    // The paper as printing would set it up for that printer.
    QPrinter printer(info, QPrinter::ScreenResolution);
    *a4 = printer.pageLayout().pageSize().id() == QPageSize::A4;
    return true;
}

QString BookmarkPDF::pageContext(const QString &raster)
{
    return edcPrint->getContext(raster, true);
}

bool BookmarkPDF::drawDataPage(
    QImage &image, Record *record, bool &landscape, bool withData, bool colour, bool &deepImage)
{
    // The page is laid out for the document's paper.
    is_A4_size = isA4();
    bool color = colour;
    const bool drawn = edcPrint->createDataImage(image, record, landscape, withData, color);
    // Worked out after drawing, from the local color that was passed to the engine; it can be true
    // only for a page drawn without data.
    deepImage = !withData && color;
    return drawn;
}

QList<QRect> BookmarkPDF::coversOnPicture(const QList<QRect> &boxes)
{
    return edcPrint->coversOnPicture(boxes);
}

bool BookmarkPDF::drawTextPage(QImage &image, const QString &text)
{
    return edcPrint->createTextImage(image, text);
}

QString BookmarkPDF::pageRefusal() const
{
    return edcPrint->imageRefusal;
}
