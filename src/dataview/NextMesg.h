#pragma once

#include "ui_NextMesg.h"

#include <QDialog>

class Study;

// The stop at the edge of a patient's (or a site's) task pages: go on to
// the next patient or site, back to the top (bottom) of the list, start a
// new patient, or stay. It only collects the choice.
class NextMesg : public QDialog, public Ui::NextMesg
{
    Q_OBJECT
public:
    enum RetMode { RET_CANCEL = 0, RET_NEXT = 1, RET_NEW = 2, RET_TOP = 3 };

    NextMesg(Study *study, QWidget *parent = nullptr);

    void setPatient(long long patientId, bool allowNew);
    void setMesg(const QString &text);
    void setNextButtonText(const QString &text);
    void setTopButtonText(const QString &text);
    void setNextButtonEnabled(bool enabled);
    // Answers without showing: Next when its button is enabled, else Top
    // when that one is, else rejected.
    void setAutoAnswer();
    int getRetMode() const { return retMode; }

    // A queued ModalSeam answer ("NextMesg") is the return mode.
    int exec() override;

    // The message of the last stop asked or answered by itself.
    static QString lastMesg;

public slots:
    void slotNext();
    void slotNew();
    void slotTop();
    void slotCancel();

private:
    Study *study;
    int retMode = RET_CANCEL;
    bool allowNew = false;
};
