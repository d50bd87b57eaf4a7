#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QTableView>

struct ProbData;
class ProbDataList;
class ProbDataModel;
class ProbHeaderView;
class Study;

// The table of the study's query problem codes: a check mark, the code, its
// place in the study's order, its label and a count per row. The marks are
// the user's choice of codes and are separate from the view's selection,
// which only highlights the current row.
class QcProbView : public QTableView
{
    Q_OBJECT

public:
    explicit QcProbView(QWidget *parent = nullptr);
    ~QcProbView() override;

    void setStudy(Study *study);
    // Counts by code; a code the study lacks gets a row of its own at the
    // top, and rows of such codes without a count go.
    void setCodeCounts(const QMap<int, int> &counts);
    QList<int> selectedCodes() const;
    QString selectedCodeString() const;
    bool isAllSelected() const;
    void selectCodes(const QList<int> &codes);

    void setDrawSpecial(bool on, bool checked);
    void setRowMinHeight(int height);
    void resizeRowsToContents();
    void resizeColumnsToContents();
    int getFullHeight() const;
    int getFullWidth() const;

    int rowCount() const;
    int columnCount() const;
    ProbData *getProbData(int row) const;
    int getCodeCount(int row) const;
    QString getCodeLabel(int row) const;
    QString text(int row, int column) const;
    QString columnHeader(int column) const;
    void setCurrentCell(int row, int column);
    int currentRow() const;
    int currentColumn() const;
    // Every count 0 and every mark cleared.
    void reset() override;
    void clear();

    ProbHeaderView *probHeader() const { return header; }
    bool isShowAll() const { return showAll; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void slotSelectAll();
    void slotDeselectAll();
    void slotSortByColumn(int column);
    void slotSetShowAll(bool on);

signals:
    void ProbCodeSelected(int code);
    void ProbCodeSelectionChanged();
    void AllQcToggled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void selectCell(const QPoint &pos);
    void shiftSelectCell(const QPoint &pos);
    void selectByList(const QList<int> &list, bool on);
    void setAllMarks(bool on);
    void applyRowMinHeight();

    QPointer<Study> study;
    ProbHeaderView *header = nullptr;
    ProbDataModel *probModel = nullptr;
    ProbDataList *rows = nullptr;
    QList<int> shiftRange;
    int rowMinHeight = 0;
    int sortColumn = 2;
    bool sortDescending = false;
    bool showAll = true;
    bool drawSpecial = false;
};
