#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class StatusMatrix;

// The kind of counts a model, table or graph presents.
enum ModelType { DataModel = 0, QcModel = 1, RsnModel = 2 };

// What the rows are and how they are drawn. The pie types draw as bars
// without ticks and legend.
enum GraphType { BarByLevel = 0, BarByStatus = 1, PieByLevel = 2, PieByStatus = 3 };

// A text prepared for drawing: one blank appended and a blank before every
// line break, so the drawn text ends clear of a right-aligned edge.
QString toPrint(const QString &text);

// One kind of counts of a status matrix as two columns (label, count): one
// row per level or one row per status.
class StatusModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    StatusModel(ModelType type, QObject *parent = nullptr);
    ~StatusModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setDataSource(StatusMatrix *matrix, GraphType type);
    int count(int level, int status) const;
    int totalCount() const;
    bool isLevelVisible(int level) const;
    QString getStatusLabel(int status) const;

    ModelType getModelType() const { return modelType; }
    GraphType getGraphType() const { return graphType; }
    int statusCount() const;

private:
    int rowValue(int row) const;

    StatusMatrix *matrix = nullptr;
    ModelType modelType;
    GraphType graphType = BarByLevel;
    const QStringList *rowLabels;
    QStringList levelRowLabels;
    QStringList dataRowLabels;
    QStringList rsnRowLabels;
    QStringList qcRowLabels;
    QStringList dataStatusLabels;
    QStringList qcStatusLabels;
    QStringList rsnStatusLabels;
};
