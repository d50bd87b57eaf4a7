#pragma once

#include "model/Study.h"

#include <QDialog>
#include <QPointer>

class Study;

// Stand-in of the batch validate dialog until the task dialogs are built.
class BatchForm : public QDialog
{
    Q_OBJECT
public:
    explicit BatchForm(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }

signals:
    void RunLongJob(bool on);

private:
    QPointer<Study> study;
};
