#pragma once

#include <QColor>
#include <QWidget>

// The frame and background around each further box of a choice field: the
// frame shows in the focus colour while its box has the focus and melts into
// the background otherwise.
class VXframeWidget : public QWidget
{
    Q_OBJECT
public:
    VXframeWidget(QWidget *parent, const QString &name);

    QColor frame_color;

public slots:
    void slotChangeBackgroundColor(const QColor &c, bool repaintNow);
    void slotChangeBackgroundColor(const QColor &c) { slotChangeBackgroundColor(c, true); }
    void slotDrawFrame(const QColor &c);
    void slotEraseFrame();

protected:
    void paintEvent(QPaintEvent *e) override;
};
