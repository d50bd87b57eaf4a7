// The dashboard face of the Status tab: its three pie charts, whose legend
// markers open their records, and its column of links.

#include "status/StatusForm.h"

#include "app/menus/StatusMenu.h"
#include "dataview/DataForm.h"
#include "status/StatusMatrix.h"
#include "util/ClientModes.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGridLayout>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>

namespace {

// Builds the three pie charts of the dashboard and turns a click on a legend marker, or on one of
// the link labels, into an action. updatePieCharts throws the old charts away, reads the counts
// from the matrix and wires the new markers to three slots. Those slots pass their chart and its
// table of status codes to markerClicked, which starts the record search. A slice, its count and
// its status code are tied together only by position, so the slice lists and the code tables must
// keep the same order. The labels go through linkPressed instead, which emits a tab or menu
// signal.
struct SliceDef
{
    const char *label;
    QColor brush;
    bool pulled;
};

// Indexed by legend marker position, so the codes follow the slice order in updatePieCharts:
// Pending is "3", Lost "0", Incomplete "2" and Final "1". Reordering the slices without this table
// would open the wrong records.
const char *const dataStatuses[] = { "3", "0", "2", "1" };
// A slice may stand for several codes. The comma list is passed on whole and is compared as one
// string when the search is launched.
const char *const qcStatuses[] = { "0", "1,2,6", "3,4,5" };
const char *const rsnStatuses[] = { "3", "2", "1" };

const QColor pendingColour(255, 153, 0);
const QColor incompleteColour(255, 0, 0);
const QColor doneColour(0, 204, 0);
const QColor openColour(102, 204, 255);

// One chart: the slices in order, the slice that needs work pulled out of
// the pie (with its outline) while it holds anything.
QChartView *makeChart(QWidget *parent, const QList<SliceDef> &defs, const QList<int> &counts, const QString &title,
    const QColor &outline, const QString &objectName)
{
    auto *series = new QPieSeries(nullptr);
    // Counts are read at the same index as the definitions, so the count list must be at least as
    // long. The label is translated first and then filled in: "Lost (%1)" with a count of 7
    // becomes "Lost (7)".
    for (int i = 0; i < defs.size(); ++i)
        series->append(
            QCoreApplication::translate("StatusForm", defs.at(i).label).arg(counts.at(i), 0, 10), qreal(counts.at(i)));
    const QList<QPieSlice *> slices = series->slices();
    for (int i = 0; i < series->count(); ++i) {
        QPieSlice *slice = slices.at(i);
        slice->setBrush(QBrush(defs.at(i).brush, Qt::SolidPattern));
        // An empty slice stays in place, since pulling it out would draw an outline around
        // nothing.
        if (defs.at(i).pulled && counts.at(i) > 0) {
            slice->setExploded(true);
            slice->setExplodeDistanceFactor(0.08);
            slice->setPen(QPen(QBrush(outline), 1.4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        }
    }
    auto *chart = new QChart(nullptr, Qt::WindowFlags());
    if (!objectName.isEmpty())
        chart->setObjectName(objectName);
    chart->setAnimationOptions(QChart::AllAnimations);
    chart->setMargins(QMargins(0, 2, 0, 0));
    chart->addSeries(series);
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setBackgroundBrush(QBrush(QColor(252, 247, 242), Qt::SolidPattern));
    chart->setBackgroundRoundness(4.0);
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing, true);
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return view;
}

} // namespace

// Replaces all three charts. With a null matrix the old ones are still removed and none are built,
// so the dashboard shows no stale counts.
void StatusForm::updatePieCharts(StatusMatrix *matrix)
{
    delete recordChartView;
    delete queryChartView;
    delete reasonChartView;
    // Cleared at once because markerClicked takes a null view to mean that there is no chart.
    recordChartView = queryChartView = reasonChartView = nullptr;
    if (!matrix)
        return;

    const QList<SliceDef> dataDefs = {
        { QT_TRANSLATE_NOOP("StatusForm", "Pending (%1)"), pendingColour, false },
        { QT_TRANSLATE_NOOP("StatusForm", "Lost (%1)"), QColor(Qt::gray), false },
        { QT_TRANSLATE_NOOP("StatusForm", "Incomplete (%1)"), incompleteColour, true },
        { QT_TRANSLATE_NOOP("StatusForm", "Final (%1)"), doneColour, false },
    };
    const QList<SliceDef> qcDefs = {
        { QT_TRANSLATE_NOOP("StatusForm", "Pending (%1)"), pendingColour, false },
        { QT_TRANSLATE_NOOP("StatusForm", "Outstanding (%1)"), openColour, true },
        { QT_TRANSLATE_NOOP("StatusForm", "Resolved (%1)"), doneColour, false },
    };
    const QList<SliceDef> rsnDefs = {
        { QT_TRANSLATE_NOOP("StatusForm", "Pending (%1)"), pendingColour, false },
        { QT_TRANSLATE_NOOP("StatusForm", "Rejected (%1)"), openColour, true },
        { QT_TRANSLATE_NOOP("StatusForm", "Approved (%1)"), doneColour, false },
    };
    QList<int> data, qc, rsn;
    // The position i picks both the count here and the slice in makeChart, so both must use one
    // order.
    for (int i = 0; i < 4; ++i)
        data << matrix->dataCntStatus(i);
    for (int i = 0; i < 3; ++i) {
        qc << matrix->qcCntStatus(i);
        rsn << matrix->rsnCntStatus(i);
    }
    recordChartView = makeChart(chartFm, dataDefs, data, tr("<b>Record Status (%1)</b>").arg(matrix->dataCnt()),
        QColor(220, 20, 60), QStringLiteral("RecordPieChart"));
    queryChartView = makeChart(
        chartFm, qcDefs, qc, tr("<b>Query Status (%1)</b>").arg(matrix->qcCnt()), QColor(100, 149, 237), QString());
    reasonChartView = makeChart(
        chartFm, rsnDefs, rsn, tr("<b>Reason Status (%1)</b>").arg(matrix->rsnCnt()), QColor(100, 149, 237), QString());

    int row = 0;
    for (QChartView *view : { recordChartView, queryChartView, reasonChartView }) {
        chartLayout->addWidget(view, row++, 0, Qt::AlignLeft);
        // Chart and view get the same fixed height, so the chart fills its view without scrolling.
        view->chart()->setMinimumHeight(180.0);
        view->chart()->setMaximumHeight(180.0);
        view->setFixedHeight(180);
        view->setFixedWidth(450);
    }

    // A marker holds one connection however often the charts are rebuilt.
    const struct
    {
        QChartView *view;
        void (StatusForm::*slot)();
    } wiring[] = {
        { recordChartView, &StatusForm::slotDataMarkerClicked },
        { reasonChartView, &StatusForm::slotRsnMarkerClicked },
        { queryChartView, &StatusForm::slotQcMarkerClicked },
    };
    // Runs after the charts are built, because a legend has markers only once its series has been
    // added. Passing a null series asks for the markers of the whole chart.
    for (const auto &w : wiring) {
        for (QLegendMarker *marker : w.view->chart()->legend()->markers(nullptr)) {
            disconnect(marker, &QLegendMarker::clicked, this, w.slot);
            connect(marker, &QLegendMarker::clicked, this, w.slot);
        }
    }
}

// Finds which marker was clicked from sender(), so it works only when called from a slot that a
// marker's signal has invoked. The caller gives the length of its code table as markers, which
// keeps the lookup inside the array. Level and problem stay "*", so only the status narrows the
// search.
void StatusForm::markerClicked(QChartView *view, int markers, const char *const *statuses, const QString &kind)
{
    if (!view)
        return;
    auto *marker = qobject_cast<QLegendMarker *>(sender());
    if (!marker || !marker->series())
        return;
    // The index is -1 when the marker is not in this view's legend. For the record chart, index 2
    // is the Incomplete slice and yields status "2".
    const int i = int(view->chart()->legend()->markers(marker->series()).indexOf(marker));
    if (i < 0 || i >= markers)
        return;
    slotStatusSelected(QStringLiteral("*"), QString::fromLatin1(statuses[i]), QStringLiteral("*"), kind, 0);
}

void StatusForm::slotDataMarkerClicked()
{
    // The number must equal the length of the table beside it.
    markerClicked(recordChartView, 4, dataStatuses, QStringLiteral("data"));
}

void StatusForm::slotQcMarkerClicked()
{
    markerClicked(queryChartView, 3, qcStatuses, QStringLiteral("qcs"));
}

void StatusForm::slotRsnMarkerClicked()
{
    markerClicked(reasonChartView, 3, rsnStatuses, QStringLiteral("reasons"));
}

// Compares pointers against the sixteen labels that linkPressed acts on. A new link has to be
// added in both places.
bool StatusForm::isLink(QObject *watched) const
{
    for (const QLabel *l : { dataVw, faxVw, queryVw, rsnVw, statusVw, reportVw, listVw, batchVw, helpVw, sHelpVw,
             preferVw, passVw, routerVw, newVw, closeVw, quitVw }) {
        if (watched == l)
            return true;
    }
    return false;
}

// Returns true when the object is a link, even if the action was held back, for example because
// there is no status menu. False means only that it is not one of the links.
bool StatusForm::linkPressed(QObject *watched)
{
    static const struct
    {
        // A pointer to member lets one static table serve every form, as the label is looked up in
        // this form on each call.
        QLabel *StatusForm::*label;
        int view;
    } views[] = {
        { &StatusForm::dataVw, 2 },
        { &StatusForm::queryVw, 3 },
        { &StatusForm::rsnVw, 4 },
        { &StatusForm::reportVw, 7 },
        { &StatusForm::listVw, 9 },
        { &StatusForm::batchVw, 10 },
    };
    for (const auto &v : views) {
        if (watched == this->*v.label) {
            emit GotoEdcTab(v.view);
            return true;
        }
    }
    if (watched == faxVw) {
        // The Data page may keep its site open; the Status tab then stays.
        if (!dataWin || dataWin->closeSite())
            emit GotoEdcTab(6);
        else if (statusMenu)
            statusMenu->setCurrentView(8);
    } else if (watched == statusVw) {
        // The dashboard is switched off before the tab is asked for, so the tab comes up with its
        // other face.
        setShowDashView(false);
        emit GotoEdcTab(8);
    } else if (watched == helpVw) {
        if (statusMenu)
            emit statusMenu->HelpContent();
    } else if (watched == sHelpVw) {
        if (statusMenu)
            emit statusMenu->HelpStudy();
    } else if (watched == preferVw) {
        if (statusMenu)
            emit statusMenu->FilePreference();
    } else if (watched == passVw) {
        if (statusMenu)
            emit statusMenu->ChangePassword();
    } else if (watched == newVw) {
        if (statusMenu)
            emit statusMenu->NewLogin();
    } else if (watched == routerVw) {
        launchRouter();
    } else if (watched == closeVw) {
        emit CloseStudy();
    } else if (watched == quitVw) {
        emit LogoutTool();
    } else {
        return false;
    }
    return true;
}

// Paints straight onto dashFm, which Qt allows only while that widget handles its paint event.
void StatusForm::paintDashFrame()
{
    const int w = dashFm->width();
    const int h = dashFm->height();
    const QPoint at = dashFm->pos();
    const int fx = at.x();
    const int fy = at.y();
    const int H = dashVw->height();
    QPainter painter(dashFm);
    QImage image(w, h, QImage::Format_RGB32);
    {
        QPainter ip(&image);
        // Runs from the right edge to the left, so the lighter colour is at the right.
        QLinearGradient gradient(QPointF(w, 0), QPointF(0, 0));
        gradient.setColorAt(0, QColor(252, 247, 242));
        gradient.setColorAt(1, QColor(235, 231, 222));
        ip.fillRect(image.rect(), gradient);
    }
    painter.drawImage(0, 0, image);
    painter.fillRect(QRect(QPoint(fx + w - 4, fy + 4), QPoint(fx + w + 3, fy + H + 3)), Qt::white);
    QPainterPath path;
    // A small triangle pointing left, painted after the white strip so that it lies on top. With
    // zero offsets and H at 100, its base runs from y 50 to 58 at the right edge and its tip is at
    // y 54, four pixels further in.
    path.moveTo(fx + w, fy + H / 2);
    path.lineTo(fx + w, fy + H / 2 + 8);
    path.lineTo(fx + w - 4, fy + H / 2 + 4);
    path.closeSubpath();
    const QColor arrow(104, 128, 164);
    painter.setPen(arrow);
    painter.fillPath(path, arrow);
    painter.drawPath(path);
}
