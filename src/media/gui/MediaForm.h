#pragma once

#include "model/Record.h"
#include "model/Study.h"

#include <QDialog>
#include <QPointer>

class Record;
class Study;

// The attach-document dialog as far as the record tree uses it: bound to
// the study and a page, announcing attachments and long runs. Loading and
// attaching files comes with the media viewers.
class MediaForm : public QDialog
{
    Q_OBJECT
public:
    explicit MediaForm(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }
    void setRecord(Record *r, int) { record = r; }

signals:
    void RunLongJob(bool on);
    void DocAttached(bool imported);

private:
    QPointer<Study> study;
    QPointer<Record> record;
};
