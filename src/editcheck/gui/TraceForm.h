#pragma once

#include "ui_TraceForm.h"

#include <QDialog>

class VXeditMenu;

// How the edit checks are traced: the level (0 no trace to 5), and whether
// the lines go to the edit-check log window or to a local file, written anew
// or appended to. The dialog keeps its choices from one opening to the next.
class TraceForm : public QDialog, public Ui::TraceForm
{
    Q_OBJECT
public:
    explicit TraceForm(QWidget *parent = nullptr);

    // 0 to 5, the checked level button; 0 when none is checked.
    int getTraceLevel() const;
    // The trimmed file name, empty when the trace goes to the log window
    // only; overwrite is true for "Write to local file".
    QString getTraceOutput(bool &overwrite) const;

public slots:
    // 1 when confirmed. A test's queued answer through the modal seam
    // presses OK (1) or Cancel (0).
    int exec() override;
    void slotOk();
    void slotCancel();
    void slotSelectFile();
    void slotEnableOk();
    void slotFileChanged();
    void slotTraceChanged();
    void slotCustomContextMenuRequested();

private:
    bool nameTyped = false;
    VXeditMenu *editMenu = nullptr;
};
