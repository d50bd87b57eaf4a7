#pragma once

#include "ui_LostForm.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class Record;
class Study;
class VXeditMenu;

// Marks one page lost (a lost-page marker with a reason code, details and
// stamps), shows why a lost page is lost, or takes it back: the marker
// then gets status 7 and the page a pending reason on field 6 saying why
// it is no longer lost. Only the record in memory changes; the caller
// asks for the password and saves.
class LostForm : public QDialog, public Ui::LostForm
{
    Q_OBJECT
public:
    enum LostMode { PAGE_VIEW_LOST = 0, PAGE_MARK_LOST = 1, PAGE_UNMARK_LOST = 2 };

    explicit LostForm(QWidget *parent = nullptr);

    void setRecord(Study *study, Record *record, LostForm::LostMode mode);
    void setLostCode(unsigned int code);
    void setUnmarkText(const QString &text) { unmarkText = text; }
    void setCancelButtonLabel(const QString &text);
    LostMode getMode() const { return mode; }

    // Validation level of the marker and of the unmark reason.
    int signLevel = 1;

public slots:
    void slotMarkLost();
    void slotUnmarkLost();
    void slotEnableSave();
    void slotCancel();
    void slotCustomContextMenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Record *target() const;
    void setBase(QPalette::ColorRole from);

    QStringList reasons;
    LostMode mode = PAGE_VIEW_LOST;
    QPointer<Record> record;
    QPointer<Study> study;
    QString header;
    VXeditMenu *editMenu = nullptr;
    QString unmarkText;
};
