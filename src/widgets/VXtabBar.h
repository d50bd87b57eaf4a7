#pragma once

#include <QBrush>
#include <QColor>
#include <QCommonStyle>
#include <QTabBar>

// The look of the shared tab bar: trapezoid tabs, centred, with room around
// their labels.
class VXtabStyle : public QCommonStyle
{
    Q_OBJECT
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returnData = nullptr) const override;
};

// The main window's tab bar. A click never changes the current tab: it only
// announces the wish (AboutToChange) and the owner calls setCurrentIndex.
class VXtabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit VXtabBar(QWidget *parent = nullptr);

    void setBackground(const QBrush &brush);
    void setBackground(const QColor &color);
    QBrush getBackground() const { return background; }
    bool isBrushUsed() const { return useBrush; }
    void setOverlapTabs(bool on) { overlapTabs = on; }
    bool isOverlapTabs() const { return overlapTabs; }

    void drawTab(int index, bool selected);
    void drawTabs(int from, int to);
    // The rectangle a tab is drawn in (shifted and widened when tabs overlap).
    QRect drawnTabRect(int index) const;

    QColor outlineColor;

signals:
    void AboutToChange(int index);
    void CurrentClicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QSize tabSizeHint(int index) const override;

private:
    QBrush background;
    bool useBrush;
    bool overlapTabs;
    QPainter *painter = nullptr;
};
