/*
 * Keeps two copies of the page in step, the viewer's and the one in page, and files, cuts or
 * exports the latter. setImage passes a new page down to the viewer; a repair runs in the viewer
 * and comes back through slotImageChanged, so the copy sent to the server is the repaired one.
 * Requests go through the broker and wait in sendAndWait for its status. Outcomes are passed on as
 * the signals imageProcessed, imageCut and imageAltered. The zoom setting outlives a page and is
 * applied again to the next.
 */
#include "router/RouterView.h"

#include "net/DBhandler.h"
#include "router/FaxViewer.h"
#include "router/RouterText.h"
#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QBuffer>
#include <QFileInfo>
#include <QScrollBar>

namespace {
// One string behind the getter, the setter and moveOperation, built at the first call.
QString &moveFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString RouterView::lastFolder()
{
    return moveFolder();
}

void RouterView::setLastFolder(const QString &folder)
{
    moveFolder() = folder;
}

RouterView::RouterView(DBhandler *broker, QWidget *parent)
    : QScrollArea(parent)
    , db(broker)
{
    faxViewer = new FaxViewer(this);
    connect(faxViewer, &FaxViewer::message, this, &RouterView::slotMessage);
    connect(faxViewer, &FaxViewer::imageChanged, this, &RouterView::slotImageChanged);
    connect(faxViewer, &FaxViewer::finishCut, this, &RouterView::finishCutOperation);
    connect(faxViewer, &FaxViewer::identifyOp, this, &RouterView::identifyOperation);
    faxViewer->setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(896, 1150);
    viewport()->setBackgroundRole(QPalette::Base);
    setWidget(faxViewer);
}

void RouterView::setFaxName(QString faxName)
{
    name = faxName;
    emit message(QString());
    setCursor(Qt::ArrowCursor);
}

void RouterView::sizeText()
{
    if (page.isNull())
        emit message2(tr("No Image Selected"));
    else
        emit message2(name + QString::asprintf(" [%dx%d]", page.width(), page.height()));
}

void RouterView::setImage(VXImage image)
{
    page = image;
    sizeText();
    emit imageAltered(false);
    // Dots per metre to dots per inch, making up for the fraction lost in a whole number per
    // metre: 7874 gives 199.9996, plus 1 is 200.9996, cut to 200.
    const int dpi = int(page.dotsPerMeterX() * 0.0254 + 1);
    // With one page selected an armed click operation carries on to the
    // next page; otherwise it is dropped.
    faxViewer->setImage(page, selected != 1, dpi);
    if (zoom > 0)
        applyZoom(zoom);
    else
        updateImageZoom();
}

void RouterView::applyZoom(double z)
{
    // The viewer has just drawn the page at its zoom: the same zoom again
    // would only draw it once more.
    if (z != faxViewer->zoom())
        faxViewer->setZoom(z);
}

void RouterView::pagesSelected(int n)
{
    selected = n;
}

void RouterView::slotImageChanged(QImage image)
{
    // Read before page is replaced: the resolution is put back on the new copy, since the cut's
    // inches and the viewer's dpi are worked out from it.
    const int dpmX = page.dotsPerMeterX();
    const int dpmY = page.dotsPerMeterY();
    // Compares the image contents, so a signal that brings the same picture back does not mark the
    // page altered.
    if (image != page)
        emit imageAltered(true);
    page = VXImage(image);
    if (dpmX > 0 && dpmY > 0) {
        page.setDotsPerMeterX(dpmX);
        page.setDotsPerMeterY(dpmY);
    }
    sizeText();
}

void RouterView::slotMessage(QString text)
{
    emit message(text);
}

// Gives zoom one of three meanings: above 0 a fixed factor, 0 fit the page's height, -1 fit its
// width. Index 2 is 0.75, 8 is fit height, and an index outside 0 to 8 is fit width.
void RouterView::setZoomIndex(int index)
{
    static const float fixed[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };
    if (index >= 0 && index < 8)
        zoom = fixed[index];
    else if (index == 8)
        zoom = 0;
    else
        zoom = -1;
    if (zoom > 0)
        applyZoom(zoom);
    else
        updateImageZoom();
}

void RouterView::updateImageZoom()
{
    // A fixed zoom is left alone, and a null page has no size to divide by.
    if ((zoom != 0 && zoom != -1) || page.isNull())
        return;
    const QSize area = viewport()->size();
    // A viewport 880 pixels high and a page of 2200 rows give 0.4 at fit height.
    applyZoom(zoom == 0 ? double(area.height()) / page.height() : double(area.width()) / page.width());
}

// A repair may change the page's size, which a fit zoom has to follow; with a fixed zoom the
// second call does nothing.
void RouterView::alignReadBarcode()
{
    faxViewer->alignReadBarcode();
    updateImageZoom();
}

void RouterView::rotateOperation()
{
    faxViewer->rotateOperation();
    updateImageZoom();
}

void RouterView::shiftOperation()
{
    faxViewer->shiftOperation();
    updateImageZoom();
}

void RouterView::trimWidthOperation()
{
    faxViewer->trimWidthOperation();
    updateImageZoom();
}

void RouterView::rot90Operation()
{
    faxViewer->rot90Operation();
    updateImageZoom();
}

void RouterView::rot90CCWOperation()
{
    faxViewer->rot90CCWOperation();
    updateImageZoom();
}

void RouterView::rot90ScaleOperation()
{
    faxViewer->rot90ScaleOperation();
    updateImageZoom();
}

void RouterView::rot90CCWScaleOperation()
{
    faxViewer->rot90CCWScaleOperation();
    updateImageZoom();
}

// Only starts the cut in the viewer; finishCutOperation does the rest when the viewer signals
// finishCut with a row.
void RouterView::cutOperation()
{
    faxViewer->cutOperation();
}

void RouterView::truncateOperation()
{
    faxViewer->truncateOperation();
}

void RouterView::flipImage()
{
    faxViewer->flipImage();
}

void RouterView::identifyOperation()
{
    int study = 0;
    int plate = 0;
    int visit = 0;
    bool hasVisit = false;
    page.V3values(study, plate, visit, hasVisit);
    emit V3values(study, plate, visit, hasVisit);
}

bool RouterView::encodePng(const QImage &image, QByteArray &bytes)
{
    bytes.clear();
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "png");
}

// Stops at the first step that fails: no broker, a request not sent, or a status other than 200
// gives false.
bool RouterView::sendAndWait(int code, const QString &first, const QString &second, const QByteArray &body)
{
    return db && db->sendRequest(DB_REQ(code), first, second, body) && db->execEventLoop() == 200;
}

void RouterView::slotIdentified(int study, int plate, int visit, bool hasVisit)
{
    QByteArray png;
    if (!encodePng(page, png)) {
        MesgForm::critical(this, tr("Router"), tr("Error saving image as %1.").arg(QStringLiteral("png")));
        return;
    }
    // The character at index 4 gives way to a slash: 2401.0012 becomes 2401/0012. Study 7, plate 3
    // and visit 1 then give 0|0|2401/0012|7|3|1; without a visit the last field is left off.
    const QString raster = name.left(4) + QLatin1Char('/') + name.mid(5);
    const QString record = hasVisit
        ? QString::asprintf("0|0|%s|%d|%d|%d", raster.toLatin1().constData(), study, plate, visit)
        : QString::asprintf("0|0|%s|%d|%d", raster.toLatin1().constData(), study, plate);
    if (sendAndWait(DBR_IdentifyRouterImage, record, QStringLiteral("png"), png))
        emit imageProcessed(true);
}

void RouterView::finishCutOperation(int row)
{
    // Both parts must keep at least 100 rows: on a page of 2200 rows, cuts at 100 to 2100 pass.
    if (row <= 99) {
        MesgForm::information(this, tr("Page too short"),
            tr("Cutting the page here will make the first page too short. Operation aborted."));
        return;
    }
    if (row > page.height() - 100) {
        MesgForm::information(this, tr("Page too short"),
            tr("Cutting the page here will make the second page too short. Operation aborted."));
        return;
    }
    // At 200 dots per inch, a cut at row 500 of 2200 is announced as 2.50 and 8.50 inches.
    const int res = int(page.dotsPerMeterY() * 0.0254 + 1);
    const QString upper = QString::asprintf("%5.2f\"", double(row) / res);
    const QString lower = QString::asprintf("%5.2f\"", double(page.height() - row) / res);
    AskForm ask(this);
    ask.setIcon(QMessageBox::Question);
    ask.setMesg(tr("Confirm"),
        tr("Cutting here will truncate this page to %1 and create a new page of %2. This operation cannot be undone.")
            .arg(upper, lower),
        tr("Press OK to continue."), true);
    ask.setButtonLabel(tr("OK"), tr("Cancel"));
    if (ask.exec() != 1)
        return;

    QByteArray png;
    // The lower part goes first. If it cannot be encoded or sent, the method returns with the page
    // still whole here and in the viewer.
    if (!encodePng(page.copy(0, row, page.width(), page.height() - row), png)) {
        MesgForm::critical(this, tr("Router"), tr("Error saving new image as %1.").arg(QStringLiteral("png")));
        return;
    }
    if (!sendAndWait(DBR_AddRouterImage, name.left(9) + QStringLiteral("|cut from ") + name + QStringLiteral("||||"),
            QStringLiteral("png"), png))
        return;

    VXImage shortened(page.copy(0, 0, page.width(), row));
    shortened.setDotsPerMeterX(page.dotsPerMeterX());
    shortened.setDotsPerMeterY(page.dotsPerMeterY());
    setImage(shortened);
    updateImageZoom();
    // The server still holds the whole page: a shortened page that cannot
    // be encoded is not sent as an empty one.
    if (!encodePng(page, png)) {
        MesgForm::critical(this, tr("Router"), tr("Error saving image as %1.").arg(QStringLiteral("png")));
        return;
    }
    if (sendAndWait(DBR_AddRouterImage, name + QStringLiteral("|cut in two||||"), QStringLiteral("png"), png))
        emit imageCut();
}

void RouterView::moveOperation()
{
    // As the program's other file dialogs do: titled by the client, and in
    // the user's own folder until a page was moved.
    if (moveFolder().isEmpty())
        moveFolder() = firstFolder();
    // 2401.0012 is offered as 2401_0012.png, with no dot but the one before the extension.
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = getSaveFileName(nullptr, tr("Ostrella - Save File"),
        moveFolder() + QLatin1Char('/') + name + QStringLiteral(".png"), tr("Image File (*.png)"));
    if (path.isEmpty())
        return;
    moveFolder() = QFileInfo(path).absolutePath();
    QString cause;
    if (OutputFile::saveImage(path, page, "png", &cause))
        emit imageProcessed(false);
    else
        MesgForm::critical(
            this, tr("Save Failed"), routerHtml(tr("Unable to save file %1").arg(path) + QLatin1Char('\n') + cause));
}
