#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The small control strip that floats over a page image: fit (full screen),
// smaller, actual size, larger and snapshot. It holds no picture; presses
// become signals, and the zoom level it keeps decides which zoom steps are
// announced. The owner writes the level and the item count.
class ZoomForm : public QWidget
{
    Q_OBJECT
public:
    explicit ZoomForm(QWidget *parent = nullptr, Qt::WindowFlags flags = {}, bool mediaMode = false);

    // Hides the snapshot and information buttons for good when saving is
    // not allowed.
    void setSaveImagePerm(bool allowed);

    // The current zoom level; steps are announced only while it is below
    // maxZoom (in) or above minZoom (out).
    double zoom = 1.0;
    double maxZoom = 1.3;
    double minZoom = 0.2;
    // Items (images, frames) shown; the snapshot works only above 0.
    int frameCount = 0;
    bool mediaMode = false;

    QFrame *zoomFm = nullptr;
    QLabel *zoomFBtn = nullptr;
    QLabel *zoomOBtn = nullptr;
    QLabel *zoomABtn = nullptr;
    QLabel *zoomIBtn = nullptr;
    QLabel *spLbl1 = nullptr;
    QLabel *infoBtn = nullptr;
    QLabel *snapBtn = nullptr;

public slots:
    // Show and hide the buttons' frame only, never the strip itself.
    virtual void hide();
    virtual void show();

    void slotZoomIn();
    void slotZoomOut();
    void slotZoomFit();
    void slotZoomActual();
    void slotSnapshot();

signals:
    void ZoomFactor(double factor);
    void ZoomFit();
    void Snapshot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *makeButton(const QString &name, const QString &tip, const QPixmap &icon);
};
