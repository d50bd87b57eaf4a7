#pragma once

#include "ui_DisplayForm.h"

#include <QDialog>

class QPrinter;
class QToolButton;
class VXhtmlView;

// The dialog in which windows show a report, a reply, a log or any other
// long text: plain text in a fixed-pitch font, or HTML in a safe HTML view
// (the text browser itself in the web client), with zoom, OK and optional
// Print (or Email in the web client), Save and second Save buttons.
class DisplayForm : public QDialog, public Ui::DisplayForm
{
    Q_OBJECT
public:
    explicit DisplayForm(QWidget *parent = nullptr);

    void setText(const QString &text, bool plain = true, bool wrap = false);
    void clear();
    void setShowPrint(bool print, bool landscape = false);
    // Widens the window, within the screen, to the width its text takes
    // unbroken: a table's words stay whole in their columns.
    void widenToText();
    void setShowSave(bool show, const QString &label = QString());
    void setShowSave2(bool show, const QString &label = QString());
    void setDisplayFont(const QFont &font);
    void doPrint(QPrinter *printer);

    bool isWebMode() const { return webMode; }
    bool pageBreaks() const { return hasPageBreaks; }
    VXhtmlView *htmlView() const { return webView; }
    double webZoomFactor() const { return webZoom; }
    static int actualPointSize() { return zm_actual_sz; }

    // Test hook: the next exec() of a DisplayForm returns this at once.
    static void setNextAnswer(int answer);

public slots:
    int exec() override;
    void slotEnablePrint();
    void slotPrint();
    void slotSave();
    void slotOk();
    void slotZoomIn();
    void slotZoomOut();
    void slotZoomActual();

signals:
    void DoSave2();

protected:
    virtual void doEmail(bool landscape);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Zoom { In, Out, Actual };
    void zoom(Zoom step);
    void applyWebZoom();

    bool hasPageBreaks;
    bool webMode;
    VXhtmlView *webView;
    QToolButton *zoomInBtn;
    QToolButton *zoomOutBtn;
    QToolButton *zoomActualBtn;
    double webZoom = 1.0;
    static int zm_actual_sz;
};
