#pragma once

#include "lists/gui/FieldChooser.h"

#include <QList>

class ListData;
class VXtableView;

// The field chooser of a plate listing: which columns the record table shows
// and in which order. The select-by-view use applies a saved view's field
// list without showing the dialog; in view mode it only picks and orders the
// fields of a view and hands them back as a field-list text.
class FieldForm : public FieldChooser
{
    Q_OBJECT
public:
    FieldForm(QWidget *parent, bool viewMode);

    void setDataTable(VXtableView *table) { dataTable = table; }
    void populate() override;
    bool populateViewFields(ListData *data, const QString &fields);

public slots:
    void slotOk() override;
    void slotReset() override;

private:
    ListData *source() const;

    VXtableView *dataTable = nullptr;
    ListData *viewData = nullptr;
    QList<int> withheldRows;
    QList<int> withheldNumbers;
};
