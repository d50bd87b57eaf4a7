#pragma once

#include "model/Study.h"

#include <QDialog>
#include <QPointer>

class Study;

// The batch sign dialog as far as the record tree uses it: bound to the
// study, announcing its long runs. Signing comes with batch signing.
class BatchSign : public QDialog
{
    Q_OBJECT
public:
    explicit BatchSign(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }

signals:
    void RunLongJob(bool on);

private:
    QPointer<Study> study;
};
