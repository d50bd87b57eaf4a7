#pragma once

#include "ui_UnmarkForm.h"

#include <QDialog>

class VXeditMenu;

// A message, one reason to type and two buttons whose texts the caller
// chooses (unmarking a lost page, deleting a page). The accept button
// works only while the reason holds more than blanks, so an accepted
// dialog always gives a reason.
class UnmarkForm : public QDialog, public Ui::UnmarkForm
{
    Q_OBJECT
public:
    explicit UnmarkForm(QWidget *parent = nullptr);

    void setMesg(const QString &text);
    void setValue(const QString &text);
    // The reason with white space simplified.
    QString getValue() const;
    void setButtonLabel(const QString &okText, const QString &cancelText);
    QSize sizeHint() const override;

    // Answered through ModalSeam ("UnmarkForm") when a test queued it.
    int exec() override;

public slots:
    void slotOk();
    void slotCancel();
    void slotEnableOk();
    void slotCustomContextMenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VXeditMenu *editMenu = nullptr;
};
