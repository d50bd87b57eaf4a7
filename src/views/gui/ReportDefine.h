#pragma once

#include "ui_ReportDefine.h"
#include "views/gui/DefineDialog.h"

#include <QItemDelegate>
#include <QPointer>
#include <QStringList>

class EdcTask;
class QListWidget;
class ReportData;
class ReportDataList;
class ReportInfoList;
class ReportLookup;
class ReportSelect;
class Study;
class VXeditMenu;

// The editor of the Options cells: the standard editor with the shared edit
// menu on its context menu.
class OptDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit OptDelegate(QObject *parent = nullptr)
        : QItemDelegate(parent)
    { }

    void setEditMenu(VXeditMenu *menu);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

public slots:
    void slotCustomContextMenuRequested();

private:
    QPointer<VXeditMenu> editMenu;
};

// Creates, edits and deletes the study's report lists under the study-wide
// lock of the report lists, sending the whole collection after each save or
// deletion. Embedded in the report list import it edits only the imported
// lists, never locks and sends nothing.
class ReportDefine : public DefineDialog, public Ui::ReportDefine
{
    Q_OBJECT
public:
    ReportDefine(QWidget *parent, bool embedded);
    ~ReportDefine() override;

    void setStudy(Study *s, ReportInfoList *infos);
    void setEdcTask(EdcTask *task);
    void setHistoryWidget(QListWidget *list) { historyList = list; }
    void setImportList(ReportDataList *list) { importList = list; }
    void setVXReports(const QStringList &names);
    void setStudyReports(const QStringList &names);
    QStringList getVXReports() const { return vxReports; }
    QStringList getStudyReports() const { return studyReports; }

    void populateReport(const QString &text);
    void populateReport(ReportData *record);
    void populateReportTable(ReportData *record);
    void clearReport();
    void clearReportTable();
    void addReport(const QString &type, const QString &report, const QString &options);
    bool isReportChanged() const;
    bool saveReportData();

    ReportLookup *lookup() const { return reportLookup; }
    ReportSelect *selector() const { return reportSelect; }

public slots:
    int exec() override;
    void slotClear();

protected slots:
    void slotEnableSave();
    void slotSelectReport();
    void slotReportSelected(const QString &text);
    void slotReportDeleted(const QString &text);
    void slotListNameChanged();
    void slotAddBtn();
    void slotDeleteBtn();
    void slotMoveUpBtn();
    void slotMoveDownBtn();
    void slotEnableMoveBtn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool storeDefinition() override { return saveReportData(); }
    void clearDefinition() override { slotClear(); }
    bool definitionChanged() const override { return isReportChanged(); }
    SavedListEntry entryOfShownDefinition() const override;
    SavedListEntry entryOf(const QString &name) const override;
    void putEntryBack(const SavedListEntry &entry) override;
    // The created and modified stamps of the list shown (none: empty).
    void showStamps(const ReportData *record);

private:
    QList<QLineEdit *> textFields() const;
    void fitTable();
    ReportDataList *collection() const { return embedded ? importList : reportList; }

    OptDelegate *optDelegate = nullptr;
    ReportSelect *reportSelect = nullptr;
    ReportLookup *reportLookup = nullptr;
    ReportDataList *reportList = nullptr;
    ReportDataList *importList = nullptr;
    ReportInfoList *reportInfoList = nullptr;
    QPointer<QListWidget> historyList;
    QStringList vxReports;
    QStringList studyReports;
    // The record shown, null for a new list or none.
    ReportData *rd_ptr = nullptr;
    QString listName;
};
