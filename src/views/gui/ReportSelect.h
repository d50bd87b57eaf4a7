#pragma once

#include "ui_ReportSelect.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidgetItem;
class ReportDataList;
class Study;

// The report lists of the open study the user may see, with the reports of
// the highlighted list below. The Reports tab runs a list, or one report of
// it after another; the definition dialog opens, starts or deletes a list.
// The dialog only shows the collection it is given; it never changes it.
class ReportSelect : public QDialog, public Ui::ReportSelect
{
    Q_OBJECT
public:
    enum ReportMode { DefineReportList = 1, SelectReportList = 2 };

    explicit ReportSelect(QWidget *parent = nullptr);

    void setStudy(Study *study, int mode);
    void setReportDataList(ReportDataList *list, bool allowNew);
    void clearReportTable();
    QStringList entries() const;
    // The chosen list as shown, and the chosen report (-1: all reports).
    QString getReportListText() const { return selectedText; }
    int getReportIndex() const { return reportNum; }
    int exec() override;

    int reportNum = 0;
    QString selectedText;

signals:
    void ReportSelected(const QString &text);
    void ReportDeleted(const QString &text);
    void RunSelectedReport();

public slots:
    void slotOkBtn();
    void slotDeleteBtn();
    void slotCancelBtn();
    void slotEnableDelete(int row);
    void slotReportSelected(QListWidgetItem *item);
    void slotReportNumSelected();
    void slotPopulateReport(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Study *study = nullptr;
    ReportDataList *reportList = nullptr;
    int mode = 0;
    bool allowNew = false;
};
