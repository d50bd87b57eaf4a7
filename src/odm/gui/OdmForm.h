#pragma once

#include "odm/gui/OdmFormUi.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QStringList>

class DndTableWidget;
class LookForm;
class QTableWidgetItem;
class Study;

// The setup of a CDISC ODM export: the study description, the output file,
// an optional stylesheet, the system fields, the subjects (by patient ids
// or by sites) and the forms with the study events at which they are
// exported. It checks what the user typed and emits OdmExportStart(); the
// main window reads the choices through the getters and writes the file.
class OdmForm : public QDialog, public Ui::OdmForm
{
    Q_OBJECT
public:
    explicit OdmForm(QWidget *parent = nullptr);
    ~OdmForm() override;

    void setStudy(Study *study);
    void setSiteList(const QStringList &sites);
    // The sites the site lookup offers; empty until it is made.
    QStringList getSiteList() const { return siteList; }

    QString getStudy() const;
    QString getStudyDescription() const;
    QString getDescription() const { return QString(); }
    QString getOutputFile() const;
    QString getStylesheet() const;
    bool isSystemModule() const;
    bool isAutoClose() const;
    QString getPatients() const;
    QString getSites() const;
    QString getPlates() const;
    QString getVisits() const;
    QStringList getStudyEvents() const;
    bool verifyOutputFile();
    bool verifyPatients();

    DndTableWidget *table() const { return pvTbl; }

    // The most study events one export takes; a visit list that would
    // give more stops there.
    static constexpr int maxStudyEvents = 100000;

public slots:
    int exec() override;
    void slotExport();
    void slotCancel();
    void slotClear();
    void slotSelectAll();
    void slotDeselectAll();
    void slotResetAll();
    void slotSelectFile();
    void slotSelectStyle();
    void slotSiteLookup();
    void slotToggleSite();
    void slotClearMesg();
    void slotEnableExport();
    void slotCheckVisit(int row, int column);
    void slotCheckFormSelection(QTableWidgetItem *item);
    void slotColumnContextMenu(const QPoint &pos);
    void slotVisitLookup(const QPoint &pos);
    void slotSiteSelected(const QString &value);
    void slotVisitSelected(const QString &value);

signals:
    void OdmExportStart();

private:
    void populateTable();
    int selectedCount() const;

    QMap<int, QStringList> visitRanges;
    QPointer<Study> study;
    DndTableWidget *pvTbl = nullptr;
    LookForm *siteLookup = nullptr;
    LookForm *visitLookup = nullptr;
    QStringList siteList;
};
