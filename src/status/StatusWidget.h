#pragma once

#include "ui_StatusWidget.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QTextStream;
class StatusGraph;
class StatusMatrix;

// The database status view of the Status tab: the counts of data records,
// queries and reasons by level and status in three tables beside a level
// column, the same counts as bar graphs, and the users signed in to the
// study. A double click on a count announces which records it stands for.
class StatusWidget : public QWidget, public Ui::StatusWidget
{
    Q_OBJECT
public:
    explicit StatusWidget(QWidget *parent = nullptr);
    ~StatusWidget() override;

    void load(QTextStream &stream);
    void populate();
    void loadStudyUsers(QTextStream &stream);
    void clear();
    void clearTables();
    void clearUserTable();
    void setLevelLabels(const QStringList &labels);
    QStringList getLevelHeaders() const;
    void resizeUserTableColumns();
    void resizeRows(QTableWidget *table);
    void resizeColumns(QTableWidget *table, bool fixed);

    StatusMatrix *matrix;
    StatusGraph *dataGraph;
    StatusGraph *qcGraph;
    StatusGraph *rsnGraph;
    QStringList userColumnTexts;
    QStringList levelLabels;
    QList<QLabel *> lvlLabelList;
    QList<QLabel *> glvlLabelList;
    // The count table that last took the keyboard focus: only it keeps a
    // selection.
    QTableWidget *tb_ptr = nullptr;

public slots:
    void slotShowTable();
    void slotHideTable();
    void slotShowChart();
    void slotHideChart();
    void slotShowUsers();
    void slotHideUsers();
    void slotDataSelected(int row, int column);
    void slotQcSelected(int row, int column);
    void slotRsnSelected(int row, int column);
    void slotGraphChanged();

signals:
    void StatusSelected(
        const QString &level, const QString &status, const QString &problems, const QString &kind, int count);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void applyLevelVisibility();
    void select(QTableWidget *table, int row, int column, const QString &kind, const QStringList &codes);
};
