#pragma once

#include "ui_ListApprove.h"

#include <QDialog>

class ApproveForm;
class Study;

// Frames the approve page on which a listed record's queries and reasons
// are reviewed or approved field by field; closes when the page's Done is
// pressed. The plate listing makes one for its study and runs it from its
// Approve and Review commands.
class ListApprove : public QDialog, public Ui::ListApprove
{
    Q_OBJECT
public:
    explicit ListApprove(Study *study, QWidget *parent = nullptr);

    ApproveForm *getApproveForm() const { return approveForm; }

public slots:
    void slotClose();

private:
    ApproveForm *approveForm;
};
