#pragma once

#include "ui_EcLog.h"

#include <QPoint>
#include <QWidget>

// The edit-check message log, a window of its own: the lines that checks
// send to the log and the trace lines that go to no file, with a Clear
// button while a trace runs into it. Closing only hides it; it comes back
// where it was closed, with its text.
class EcLog : public QWidget, public Ui::EcLog
{
    Q_OBJECT
public:
    explicit EcLog(QWidget *parent = nullptr);

    void setEnableClear(bool show);
    // Inserts the text at the cursor and scrolls to the end; the caller
    // supplies the line break.
    void insertMesg(const QString &text);
    QString text() const;
    QPushButton *clearButton() const { return clearBtn; }
    // The window's own position (pos(), its frame's corner) when it was
    // last closed; (-1, -1) until then.
    QPoint rememberedPosition() const { return remembered; }

public slots:
    void slotOk();
    void slotClear();
    void slotCancel();
    void show();
    void showNormal();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Where the window comes up: where it was closed, or at first over the
    // middle of the main window; in either case wholly on the screen, so
    // that it is never cut off at an edge.
    void placeOnScreen();
    void bringUp(bool normal);

    QPoint remembered { -1, -1 };
};
