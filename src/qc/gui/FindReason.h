#pragma once

#include "ui_FindReason.h"

#include <QDialog>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// "Search Reasons": finds the next reason row of the Reasons tree's expanded
// site whose chosen columns hold a text (and not an excluded one), up or
// down from the current row. Each hit is reported by ReasonFound; the page
// selects the row, and Find Next goes on after it.
class FindReason : public QDialog, public Ui::FindReason
{
    Q_OBJECT
public:
    explicit FindReason(QWidget *parent = nullptr);

    void setSiteItem(
        QTreeWidgetItem *site, int patientColumn, int visitPlateColumn, int reasonColumn, int statusColumn);
    QTreeWidgetItem *getSiteItem() const { return siteItem; }
    bool isSearchFromStart() const { return searchFromStart; }

    QTreeWidgetItem *currItem(QTreeWidget *tree) const;
    QTreeWidgetItem *nextItem(QTreeWidgetItem *row) const;
    void doSearch(const QString &find, const QString &exclude);

public slots:
    void slotFind();
    void slotCancel();
    void slotEnableFind();

signals:
    void ReasonFound(QTreeWidgetItem *row);

private:
    QString searchText(QTreeWidgetItem *row) const;

    QTreeWidgetItem *siteItem = nullptr;
    int patientColumn = 0;
    int visitPlateColumn = 0;
    int reasonColumn = 0;
    int statusColumn = 0;
    bool searchFromStart = true;
};
