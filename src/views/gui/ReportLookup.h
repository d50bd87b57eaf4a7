#pragma once

#include "ui_ReportLookup.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class ReportInfoList;
class VXeditMenu;

// Picks one report for a report list: a Vessaro or a study report, and an
// options text put together from the report's documented options and edited
// by hand. The report list editor owns one and reuses it for every addition.
class ReportLookup : public QDialog, public Ui::ReportLookup
{
    Q_OBJECT
public:
    explicit ReportLookup(QWidget *parent = nullptr);

    void setEditMenu(VXeditMenu *menu);
    void setReportInfoList(ReportInfoList *list) { reportInfoList = list; }
    // Fills both report lists once; later calls change nothing.
    void populateReports();

    QString getType() const;
    QString getReport() const;
    QString getOption() const;
    bool isPopulated() const { return populated; }

    QStringList vxReports;
    QStringList studyReports;

public slots:
    int exec() override;
    void slotOK();
    void slotCancel();
    void slotTypeChanged();
    void slotReportChanged(int row);
    void slotReportOptionChanged(const QString &text);
    void slotCustomContextMenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList(QListWidget *box, const QStringList &names);
    QListWidget *shownList() const;

    ReportInfoList *reportInfoList = nullptr;
    QPointer<VXeditMenu> editMenu;
    bool populated = false;
};
