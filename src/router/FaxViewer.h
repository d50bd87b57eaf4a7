#pragma once

#include "import/VXImage.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

// Draws the current routable page at the chosen zoom and does the page
// repairs on it. Turns, flip and truncate act at once; rotate, shift,
// align, cut and trim wait for clicks on the page, showing a prompt, a
// cursor and a guide line that follows the pointer. After every change of
// its image it sends the new image to the page view.
class FaxViewer : public QWidget
{
    Q_OBJECT
public:
    enum State { Idle, RotateStart, RotateEnd, Shift, AlignStart, AlignEnd, Cut, Trim };

    explicit FaxViewer(QWidget *parent = nullptr);

    State state() const { return mode; }
    double zoom() const { return zoomFactor; }
    int resolution() const { return dpi; }
    double nominalWidth() const { return nomWidth; }
    double nominalHeight() const { return nomHeight; }
    int trimColumn() const { return trimX; }
    const VXImage &image() const { return page; }

signals:
    void imageChanged(QImage image);
    void message(QString text);
    void finishCut(int row);
    void identifyOp();

public slots:
    void setZoom(double z);
    void setImage(VXImage image, bool reset = true, int dpi = 0);
    void finishCutOperation(int row);
    void truncateOperation();
    void trimWidthOperation();
    void cutOperation();
    void rot90Operation();
    void rot90CCWOperation();
    void rot90ScaleOperation();
    void rot90CCWScaleOperation();
    void alignReadBarcode();
    void rotateOperation();
    void shiftOperation();
    void flipImage();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // False when the user chose to abort because the page looks like
    // several pages in one.
    bool lengthCheckPasses();
    int pageCoord(int widgetCoord) const { return int(widgetCoord / zoomFactor); }
    void goIdle();

    QPixmap scaled;
    State mode = Idle;
    int firstX = 0;
    int firstY = 0;
    int dpi = 0;
    int trimX = 0;
    int pointerX = 0;
    int pointerY = 0;
    VXImage page;
    double zoomFactor = 1.0;
    double nomWidth = 864;
    double nomHeight = 1100;
    double scale = 1.0;
};
