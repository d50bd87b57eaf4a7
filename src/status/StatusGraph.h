#pragma once

#include "status/StatusModel.h"

#include <QColor>
#include <QWidget>

class QPainter;

// One kind of counts drawn as a horizontal bar graph with axes, ticks,
// counts and a legend. drawBarGraph draws into any painter, so the screen
// and the status report share it.
class StatusGraph : public QWidget
{
    Q_OBJECT
public:
    StatusGraph(ModelType type, QWidget *parent = nullptr);
    ~StatusGraph() override;

    void setDataSource(StatusMatrix *matrix, GraphType type);
    void drawBarGraph(QPainter *painter, const QRect &rect);
    bool isLevelGraph() const;
    int rowCount() const;
    int columnCount() const;
    int totalCount() const;
    QString text(int row, int column) const;
    QColor getColor(int status) const;

    bool showCounts = true;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawBarGraphByLevel(QPainter *painter, int level, const QRect &bar, int total);
    void drawBarLevelLegend(QPainter *painter, int x, int y);
    void drawBarStatusLegend(QPainter *painter, int x, int y);

    StatusModel *model;
};
