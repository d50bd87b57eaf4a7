#pragma once

#include "ui_CaptureForm.h"

#include <QDialog>
#include <QList>
#include <QPoint>

class QLabel;
class QLineEdit;
class VXeditMenu;

// The input form of vxcapture: up to ten named single-line values under a
// prompt. The check names the fields with their maximum lengths ("name|len"
// pairs joined by "|") and gives the default values joined by "|"; the
// values come back trimmed and joined by "|".
class CaptureForm : public QDialog, public Ui::CaptureForm
{
    Q_OBJECT
public:
    explicit CaptureForm(QWidget *parent = nullptr);
    ~CaptureForm() override;

    // Prepares the rows; empty on success, else the error text (the dialog
    // must then not be shown).
    QString setFields(const QString &prompt, const QString &fieldSpec, const QString &defaults);
    // The trimmed values of the rows in use joined by "|"; empty after a cancel.
    QString getResult() const;

public slots:
    int exec() override;
    void slotOk();
    void slotCancel();
    void slotCustomContextMenuRequested();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    int fieldCount = 0;
    VXeditMenu *editMenu = nullptr;
    QList<QLabel *> labels;
    QList<QLineEdit *> edits;
    QPoint lastPos { -1, -1 };
};
