#pragma once

#include <QProxyStyle>

// The style of the line, text and check editors: a one-pixel focus
// rectangle in the editor's text colour, flush with the editor.
class VXfocusStyle : public QProxyStyle
{
    Q_OBJECT
public:
    VXfocusStyle();
    ~VXfocusStyle() override;

    void drawPrimitive(
        PrimitiveElement e, const QStyleOption *o, QPainter *p, const QWidget *w = nullptr) const override;
    int pixelMetric(PixelMetric m, const QStyleOption *o = nullptr, const QWidget *w = nullptr) const override;
};
