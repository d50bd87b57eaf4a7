#pragma once

#include "lists/gui/common/VXheaderView.h"

#include <QImage>
#include <QScrollArea>

class QLabel;

// The page image viewer of the document import: a rendered page loaded from
// its PNG file, turned by the user's quarter turns and shown at the user's
// zoom. Turns and zoom stay from page to page until the grid is cleared.
class DocImage : public QScrollArea
{
    Q_OBJECT
public:
    explicit DocImage(QWidget *parent = nullptr);

    bool loadImage(const QString &file, QImage &image, bool show);
    void scaleImage();
    double scaleImage(double factor);
    void rotateRight();
    void rotateLeft();
    void rotateReset() { rotation = 0; }
    void scaleReset() { scale = 0.5; }
    void clear();

    // Turns a page by quarter turns (-2 to 2, positive clockwise). A quarter
    // turn first evens out the renderer's 204 x 196 dots per inch, so that
    // the turned page keeps its proportions.
    static QImage turned(const QImage &image, int quarterTurns);

    QLabel *imageLabel = nullptr;
    int rotation = 0;
    double scale = 0.5;
};

// The row heading of the page grid: each page's status icon from the model,
// and a check box for the pages that may be (1) or are (2) selected for
// import. A shift-click asks for the range from the current row.
class DocHeaderView : public VXheaderView
{
    Q_OBJECT
public:
    DocHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    void AboutToSelects(int from, int to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
