#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QTimer>

class DataWidget;
class Record;
class Study;
class VXvasWidget;
class ZoomForm;

// The scrollable view of a received fax or scanned page beside the data,
// fax, review and list pages: a page-review canvas that draws the image
// scaled, a zoom strip with a snapshot button, a kept scroll position, the
// data-entry view's scrolling followed, blinded fields covered, and the
// patient's mark on a paper scale measured with three clicks.
class CrfView : public QScrollArea
{
    Q_OBJECT
public:
    explicit CrfView(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    void setStudy(Study *s);
    void drawCRF(const QString &name, QList<QRect> *masked);
    void drawCRF(Record *r, QList<QRect> *masked);
    void setCrfPosition(int x, int y)
    {
        retainX = x;
        retainY = y;
    }
    void setAccessBlinded(bool on) { accessBlinded = on; }
    void setSaveImagePerm(bool allowed);
    void switchBackground();
    void updateViewport();

    DataWidget *getCanvas() const { return canvas; }
    ZoomForm *getZoomPanel() const { return zoomPanel; }
    QString getImageName() const { return imageName; }
    double getCurrentZoom() const { return currentZoom; }
    // Page units (the data-entry view shows the page unscaled) times this
    // give positions on the shown image.
    double scrollRatio() const;

public slots:
    void slotShowCRF();
    void slotScrollHorizontal(int value);
    void slotScrollVertical(int value);
    void slotEnsureRectVisible(QRect rect);
    void slotZoom(double factor);
    void slotSnapshot();
    void slotHideZoom();
    void slotResetClick();
    void slotBackgroundChanged() { switchBackground(); }

signals:
    void CRFisAvailable(bool available);
    void HD300Available(bool available);
    void FullScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeZoomPanel();
    void showZoomFor(const QString &name);
    // Stops the reset timer, forgets the clicks and takes the marks off
    // the image.
    void clearMeasurement();
    void drawMarks();

    QPointer<Record> record;
    QPointer<Study> study;
    DataWidget *canvas = nullptr;
    QPointer<VXvasWidget> vasWidget;
    bool accessBlinded = true;
    ZoomForm *zoomPanel = nullptr;
    QTimer zoomHideTimer;
    double currentZoom = 1.0;
    int measurePos[3] = { 0, 0, 0 };
    QPoint measurePoints[3];
    QTimer clickResetTimer;
    int retainY = 0;
    int retainX = 0;
    QString imageName;
    // The user may save the page image (the snapshot button).
    bool saveAllowed = true;
};
