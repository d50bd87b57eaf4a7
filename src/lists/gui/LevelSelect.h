#pragma once

// The generated form of the all-records dialog, whose layout this dialog
// shares (reached through that dialog's header, which includes it).
#include "tasks/gui/AllSelect.h"

#include <QDialog>
#include <QPointer>

class Study;
class VXcomboBox;

// "Ostrella - Change Level": the List tab's work mode (View, or Validate at
// a sign-off level) for the selected record. Only the levels the user's
// role may write for the record's keys are offered, so the level read back
// is always one of them.
class LevelSelect : public QDialog, public Ui::AllSelect
{
    Q_OBJECT
public:
    explicit LevelSelect(QWidget *parent = nullptr);

    void setStudy(Study *study);
    // Offers the levels writable for these keys and makes level current
    // when it is one of them.
    void setKey(long long patientId, int visit, int plate, int level);

    bool isViewMode() const;
    // The current level item's level; -1 when no level is offered.
    int getLevel() const;

    VXcomboBox *getModeBox() const { return modeBox; }

public slots:
    void slotOkBtn();
    void slotCancelBtn();
    void slotSetLevelEnabled(const QString &mode);

private:
    QPointer<Study> study;
    VXcomboBox *modeBox = nullptr;
};
