#pragma once

#include "ui_BatchEditor.h"

#include <QDialog>
#include <QString>

class CtlHighlight;
class VXcodeEditor;

// The text editor of the open batch control file. It never parses the text:
// Apply and Save hand it to the page, which answers with setMessage when the
// text does not read as a control file and keeps the file it had.
class BatchEditor : public QDialog, public Ui::BatchEditor
{
    Q_OBJECT
public:
    explicit BatchEditor(QWidget *parent = nullptr);
    ~BatchEditor() override;

    void setControl(const QString &text, bool saveUnchanged);
    void setMessage(const QString &message);
    void setEnableSave(bool enable);

    bool eventFilter(QObject *watched, QEvent *event) override;

    QString controlText;
    bool saveUnchanged = false;
    VXcodeEditor *editor = nullptr;
    CtlHighlight *highlighter = nullptr;
    // The point size that "actual size" goes back to: the application font's.
    static int zm_actual_sz;

signals:
    void ControlChanged(const QString &text, bool save);
    void ControlChanged(const QString &text);

public slots:
    void slotOK();
    void slotSave();
    void slotCancel();
    void slotEnableOK();
    void slotZoomIn();
    void slotZoomOut();
    void slotZoomActual();

private:
    void zoomTo(int n, bool change);
};
