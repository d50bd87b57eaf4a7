/*
 * Shows a page image in a scroll area and turns clicks on it into a scale reading. setStudy makes
 * the canvas, and the two drawCRF calls hand it the access right and the blind list before the
 * image; when the canvas reports the image drawn, slotShowCRF restores the scroll position. Page
 * positions coming from outside are multiplied by scrollRatio to fit the shown size. Mouse clicks
 * are collected in measurePos and measurePoints until the third gives a value for the field being
 * entered.
 */
#include "dataview/canvas/CrfView.h"

#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXvasWidget.h"
#include "media/gui/zoom/ZoomForm.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/OutputFile.h"
#include "util/TextFunctions.h"
#include "util/gui/FileDialogs.h"
#include "widgets/MesgForm.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// The field rectangle last asked to be made visible, shared by every view
// of the process: a page shown later scrolls to it once drawn.
QRect visible_rect;

// Margin pushed onto a position that lies far into the viewport, so the
// field does not end up at the very edge once scrolled to.
int edgePush(int pos, int extent)
{
    // The largest bound is tested first, since a far position passes the smaller ones too. With an
    // extent of 600, 350 gives 50, 210 gives 40, 160 gives 30, 130 gives 20 and 100 gives 0.
    if (pos > extent / 2)
        return 50;
    if (pos > extent / 3)
        return 40;
    if (pos > extent / 4)
        return 30;
    if (pos > extent / 5)
        return 20;
    return 0;
}

} // namespace

CrfView::CrfView(QWidget *parent)
    : QScrollArea(parent)
{
    // A click on the image leaves the keyboard focus where it was, so data entry can go on in the
    // same field.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    switchBackground();
    resize(864, 1100);
    // The panel is a child of the scroll area, not of the canvas, so it stays in place while the
    // image scrolls.
    zoomPanel = new ZoomForm(this, {}, false);
    zoomHideTimer.setSingleShot(true);
    clickResetTimer.setSingleShot(true);
    connect(&clickResetTimer, &QTimer::timeout, this, &CrfView::slotResetClick);
    // Clicks are measured in screen coordinates; once the image has moved, an earlier click no
    // longer matches its place on the paper.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CrfView::slotResetClick);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CrfView::slotResetClick);
    connect(zoomPanel, &ZoomForm::Snapshot, this, &CrfView::slotSnapshot);
    connect(zoomPanel, &ZoomForm::ZoomFit, this, &CrfView::FullScreen);
    connect(zoomPanel, &ZoomForm::ZoomFactor, this, &CrfView::slotZoom);
    connect(&zoomHideTimer, &QTimer::timeout, this, &CrfView::slotHideZoom);
    // The view filters its own events, which is how eventFilter gets to see Enter and Leave.
    installEventFilter(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    placeZoomPanel();
    zoomPanel->hide();
}

void CrfView::setStudy(Study *s)
{
    study = s;
    canvas = new DataWidget(s, this);
    // The kind must be set before a blind list is handed over: setBlindList takes a list only for
    // PageReview, and the canvas's destructor leaves such a list to its owner.
    canvas->canvasKind = DataWidget::PageReview;
    canvas->setFocusPolicy(Qt::NoFocus);
    connect(canvas, &DataWidget::DrawImageDone, this, &CrfView::slotShowCRF);
    connect(canvas, &DataWidget::CRFisAvailable, this, &CrfView::CRFisAvailable);
    connect(canvas, &DataWidget::HD300Available, this, &CrfView::HD300Available);
    // Deletes the previous canvas.
    setWidget(canvas);
    // Clicks counted on the old canvas mean nothing on the new one.
    clickResetTimer.stop();
    for (int i = 0; i < 3; ++i) {
        measurePos[i] = 0;
        measurePoints[i] = QPoint();
    }
    vasWidget = nullptr;
    record = nullptr;
    currentZoom = 1.0;
    // This rectangle is shared, so the other views forget it as well.
    visible_rect = QRect();
    zoomPanel->raise();
}

void CrfView::showZoomFor(const QString &name)
{
    if (!isFaxImage(name))
        return;
    // A factor of 0 or less, or no study, means nothing is remembered, and the panel starts at
    // 1.0.
    const double remembered = study ? study->getCrfZoomFactor(name) : 0;
    zoomPanel->zoom = remembered > 0 ? remembered : 1.0;
    // One image shown: the snapshot button works.
    zoomPanel->frameCount = 1;
}

void CrfView::drawCRF(const QString &name, QList<QRect> *masked)
{
    imageName = name;
    showZoomFor(name);
    if (!canvas)
        return;
    vasWidget = nullptr;
    // Forgetting the record lets a later drawCRF for that same record draw it again instead of
    // returning early.
    record = nullptr;
    canvas->setAccessBlinded(accessBlinded);
    canvas->setBlindList(masked);
    canvas->drawCRF(name);
}

void CrfView::drawCRF(Record *r, QList<QRect> *masked)
{
    // Only a real record is skipped when repeated; a null one goes on and clears the image name.
    if (r && r == record)
        return;
    vasWidget = nullptr;
    record = r;
    imageName = r ? r->getImageName() : QString();
    showZoomFor(imageName);
    if (!canvas)
        return;
    canvas->setAccessBlinded(accessBlinded);
    canvas->setBlindList(masked);
    canvas->drawCRF(r);
}

void CrfView::setSaveImagePerm(bool allowed)
{
    saveAllowed = allowed;
    zoomPanel->setSaveImagePerm(allowed);
}

void CrfView::switchBackground()
{
    const QBrush page(fieldColor().backgroundColor());
    QPalette pal = palette();
    // All three colour groups get the brush, so the page keeps its colour when the window loses
    // focus or is disabled.
    for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        pal.setBrush(g, QPalette::Base, page);
    setPalette(pal);
    if (canvas)
        canvas->switchBackground();
}

void CrfView::updateViewport()
{
    if (canvas)
        canvas->doRepaint();
}

double CrfView::scrollRatio() const
{
    if (!canvas)
        return 1.0;
    // The image's height against the unscaled page's (1100, not 884).
    const double r = canvas->height() / 1100.0;
    if (r > 1)
        return r;
    // An image taller than the page gives its own ratio: 2200 high gives 2.0. Otherwise the
    // canvas's ratio is used, held to at most 1.
    return qMin(1.0, canvas->scrollRatio);
}

void CrfView::slotShowCRF()
{
    if (!canvas)
        return;
    // A kept position wins over the field rectangle. It is in page units, so 100 at a ratio of 2
    // scrolls to 200.
    if (retainX > 0 || retainY > 0) {
        const double r = scrollRatio();
        horizontalScrollBar()->setValue(int(retainX * r));
        verticalScrollBar()->setValue(int(retainY * r));
    } else if (isVisible() && !visible_rect.isEmpty()) {
        slotEnsureRectVisible(visible_rect);
    }
}

void CrfView::slotScrollHorizontal(int value)
{
    if (horizontalScrollBar()->isVisible())
        horizontalScrollBar()->setValue(int(value * scrollRatio()));
}

void CrfView::slotScrollVertical(int value)
{
    if (verticalScrollBar()->isVisible())
        verticalScrollBar()->setValue(int(value * scrollRatio()));
}

void CrfView::slotEnsureRectVisible(QRect rect)
{
    // The rectangle is stored before anything else, so a view not yet showing its image can scroll
    // to it in slotShowCRF. An empty one erases the memory.
    visible_rect = rect;
    if (rect.isEmpty())
        return;
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    const double r = scrollRatio();
    int x = rect.left();
    int y = rect.top();
    if (r > 1) {
        x += edgePush(x, vw);
        y += edgePush(y, vh);
    }
    // The margins grow with the field but must leave room in the viewport. A field 100 wide at a
    // ratio of 2 asks for 240; in a viewport 200 wide that is cut to 180.
    int xm = int((rect.width() + 20) * r);
    if (xm + 20 > vw)
        xm = vw - 20;
    int ym = int((rect.height() + 20) * r);
    if (ym + 20 > vh)
        ym = vh - 20;
    ensureVisible(int(x * r), int((y + 50) * r), xm, ym);
}

void CrfView::slotZoom(double factor)
{
    if (!canvas || !zoomPanel)
        return;
    // The canvas answers with the factor it settled on, and that one, not the one asked for, goes
    // to the panel.
    currentZoom = canvas->zoom(factor);
    zoomPanel->zoom = currentZoom;
}

// Saves the page in one of two ways: the stored bytes unchanged, or the pixmap encoded anew. The
// stored bytes are written only when nothing is covered and the chosen name keeps their format.
void CrfView::slotSnapshot()
{
    if (!saveAllowed || !study || !isFaxImage(imageName))
        return;
    // The cache's pixmap is shared and valid only until its next call.
    const QPixmap *cached = study->getPixmap(imageName, QColor(), QColor());
    if (!cached || cached->isNull())
        return;
    QPixmap pixmap = *cached;
    // A user without the blinded right saves the page as it is shown:
    // its hidden and masked values covered, never the original bytes.
    const QList<QRect> *blinded = canvas ? canvas->getBlindList() : nullptr;
    const bool covered = canvas && !canvas->hasAccessBlinded() && blinded && !blinded->isEmpty();
    if (covered) {
        // The painter needs a format that takes colours, whatever depth the page has.
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        QPainter painter(&image);
        canvas->drawBlindField(&painter);
        painter.end();
        pixmap = QPixmap::fromImage(image);
    }
    QString filter = tr("Images (*.*)");
    QString suffix;
    QByteArray original;
    const QByteArray *bytes = study->getMediaData(imageName, suffix);
    const bool haveOriginal = bytes && !suffix.isEmpty();
    if (haveOriginal) {
        // The bytes are copied before the file dialog opens, because its event loop lets other
        // code use the study meanwhile.
        original = *bytes;
        filter = tr("%1 files (*.%2);;Images (*.*)").arg(suffix.toUpper(), suffix);
    }
    const QString title = tr("Ostrella - Save File");
    const QString name = getSaveFileName(this, title, QString(), filter);
    if (name.isEmpty())
        return;
    // The extension of the file's own name: a dot in a folder name is none.
    const QString base = QFileInfo(name).fileName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? base : base.mid(dot + 1);
    // Without a dot ext equals the whole name, which counts as the page's own format. For a png
    // page "scan" and "scan.PNG" keep the format, while "scan.bmp" is encoded anew.
    const bool ownFormat = ext == base || ext.toLower() == suffix.toLower();
    // Either way the file is written whole or not at all.
    QString cause;
    if (haveOriginal && ownFormat && !covered) {
        if (!OutputFile::save(name, original, &cause))
            MesgForm::critical(this, title,
                OutputFile::withCause(tr("Error: unable to write to file:<br>%1").arg(name.toHtmlEscaped()), cause));
        return;
    }
    QByteArray format = ext == base ? QByteArray() : ext.toLatin1();
    // A covered page saved under its own format is encoded anew in that format, even if the name
    // has no extension.
    if (covered && haveOriginal && ownFormat)
        format = suffix.toLatin1();
    if (!OutputFile::saveImage(name, pixmap.toImage(), format, &cause)) {
        MesgForm::critical(this, title,
            tr("Error: unable to save file:<br>&nbsp;&nbsp;%1<br><br>").arg(name.toHtmlEscaped())
                + (cause.isEmpty()
                        ? tr("Supported saving image formats are:<br>&nbsp;&nbsp;png, jpg, tif, bmp, ppm, xbm, xpm")
                        : cause.toHtmlEscaped()));
    }
}

void CrfView::slotHideZoom()
{
    zoomPanel->hide();
}

void CrfView::slotResetClick()
{
    clearMeasurement();
}

void CrfView::clearMeasurement()
{
    clickResetTimer.stop();
    for (int i = 0; i < 3; ++i) {
        measurePos[i] = 0;
        measurePoints[i] = QPoint();
    }
    drawMarks();
}

void CrfView::drawMarks()
{
    if (canvas)
        canvas->drawPoints(measurePoints[0], measurePoints[1], measurePoints[2]);
}

void CrfView::placeZoomPanel()
{
    // The viewport's y is added because the panel's position counts from the scroll area, whose
    // frame lies outside the viewport.
    zoomPanel->move(0, viewport()->y() + viewport()->height() - zoomPanel->height());
    zoomPanel->raise();
}

bool CrfView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter) {
            zoomHideTimer.stop();
            if (isFaxImage(imageName))
                zoomPanel->show();
        } else if (event->type() == QEvent::Leave && zoomPanel->zoomFm->isVisible()) {
            // The panel stays for 1.5 seconds after the pointer leaves; coming back in time stops
            // the timer.
            zoomHideTimer.start(1500);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void CrfView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (event->size().height() != event->oldSize().height())
        placeZoomPanel();
}

// Takes one click per call. The first two are stored and marked; the third yields the reading,
// provided the clicks lie in order along the scale. A click while no scale field can be edited
// drops what was collected and goes to the base class.
void CrfView::mousePressEvent(QMouseEvent *event)
{
    // A click on the image measures the mark on the paper scale of the
    // field being entered: the scale's start, the mark, the scale's end.
    FieldWidget *w = EDC::currentField();
    const bool usable = canvas && w && w->type == EDC_TYPE_VAS && w->vas_widget && !w->isMissingValue()
        && w->isFieldEnabled() && !w->isViewMode(true) && w->isUserEditable() && !w->isBlinded();
    if (!usable) {
        clearMeasurement();
        QScrollArea::mousePressEvent(event);
        return;
    }
    // Clicks made for another scale must not mix with those for this one.
    if (w->vas_widget != vasWidget) {
        clearMeasurement();
        vasWidget = w->vas_widget;
    }
    const QPoint global = event->globalPosition().toPoint();
    const bool vertical = w->vas_widget->vertical;
    const int c = vertical ? global.y() : global.x();
    const QPoint mark = canvas->mapFromGlobal(global);
    event->accept();

    // Zero in measurePos stands for a click not yet made.
    if (measurePos[0] == 0) {
        measurePos[0] = c;
        measurePoints[0] = mark;
        drawMarks();
        return;
    }
    if (measurePos[1] == 0) {
        measurePos[1] = c;
        measurePoints[1] = mark;
        // A mark before the scale's start begins anew.
        if (measurePos[1] < measurePos[0])
            clearMeasurement();
        else
            drawMarks();
        return;
    }
    measurePos[2] = c;
    measurePoints[2] = mark;
    const int p1 = measurePos[0];
    const int p2 = measurePos[1];
    const int p3 = measurePos[2];
    // The test for p1 < p3 also keeps the division below from dividing by zero.
    if (!(p1 <= p2 && p2 <= p3 && p1 < p3)) {
        clearMeasurement();
        return;
    }
    // Ends of equal value read that value; the clicks alone set the length.
    const double lo = w->field ? w->field->getMinValue() : w->vas_widget->min_value;
    const double hi = w->field ? w->field->getMaxValue() : w->vas_widget->max_value;
    // Clicks at 100, 150 and 300 give t = 0.25: on a scale from 0 to 10 that reads 2.5, or 7.5
    // when reversed.
    const double t = double(p2 - p1) / double(p3 - p1);
    double value = w->vas_widget->reversed ? hi - (hi - lo) * t : lo + (hi - lo) * t;
    // A vertical scale runs upwards.
    if (vertical)
        value = (hi + lo) - value;
    w->vas_widget->setReadingValue(QString::number(value, 'g', 6));
    drawMarks();
    // The image keeps the three marks until the reset timer takes them.
    for (int i = 0; i < 3; ++i) {
        measurePos[i] = 0;
        measurePoints[i] = QPoint();
    }
    clickResetTimer.start(5000);
}
