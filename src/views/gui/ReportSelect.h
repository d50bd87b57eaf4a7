#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QListWidget;
class ReportDataList;
class Study;

// The report-list chooser of the Reports tab. Until the chooser is built it
// lists the report lists the user may use (each as its name, left-justified
// to the longest name, " - " and its description) and runs the chosen list
// whole; chooseList makes any choice, a single report too.
class ReportSelect : public QDialog
{
    Q_OBJECT
public:
    explicit ReportSelect(QWidget *parent = nullptr);

    void setStudy(Study *s, int mode);
    void setReportDataList(ReportDataList *lists, bool defineMode);
    QStringList entries() const { return shown; }
    // The chosen list as shown, and the chosen report (-1: all reports).
    QString getReportListText() const { return chosenText; }
    int getReportIndex() const { return chosenIndex; }
    // One report of the row's list (index 0 or more) runs at once and the
    // dialog stays; all reports (index -1) close the dialog accepted.
    void chooseList(int row, int index);
    int exec() override;

signals:
    void RunSelectedReport();

private:
    QPointer<Study> study;
    int selectMode = 0;
    QListWidget *list;
    QStringList shown;
    QString chosenText;
    int chosenIndex = -1;
};
