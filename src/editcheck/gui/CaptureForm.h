#pragma once

#include "ui_CaptureForm.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;

// The small input form of vxcapture: up to ten named input lines under a
// heading. The check gives the names with their maximum lengths ("name|len"
// pieces joined by "|") and the default values joined by "|".
class CaptureForm : public QDialog, public Ui::CaptureForm
{
    Q_OBJECT
public:
    explicit CaptureForm(QWidget *parent = nullptr);

    // Sets the form up; empty on success, else the error text.
    QString setFields(const QString &heading, const QString &fieldText, const QString &defaults);
    // The trimmed values of the shown fields joined by "|"; empty when cancelled.
    QString getResult() const;
    int exec() override;

    static constexpr int MaxFields = 10;

private:
    QList<QLabel *> labels;
    QList<QLineEdit *> edits;
    int shown = 0;
};
