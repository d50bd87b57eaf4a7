#pragma once

#include <QPointer>
#include <QWidget>

class Study;

// The SAS jobs window. Until the jobs are built it is an empty window of
// its own that keeps the study.
class SasForm : public QWidget
{
    Q_OBJECT
public:
    explicit SasForm(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }

private:
    QPointer<Study> study;
};
