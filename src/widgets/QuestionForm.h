/*
 * Declares a modal question whose outcome is read from choice once exec() has returned, with
 * question() doing the whole round in one call.
 */
#pragma once

#include "ui_QuestionForm.h"

#include <QDialog>
#include <QMessageBox>
#include <QPixmap>

class MessagePane;

// The three-way question: Yes 0, No 1, Cancel 2 (Escape and closing too).
class QuestionForm : public QDialog, public Ui::QuestionForm
{
    Q_OBJECT
public:
    // Not the values exec() returns: Yes is 0 here but ends the dialog with 1.
    enum Buttons { Yes = 0, No = 1, Cancel = 2 };

    explicit QuestionForm(QWidget *parent = nullptr);

    // Cancel until a button is pressed; it keeps the last answer between showings.
    int choice;

    void setMesg(const QString &title, const QString &info, const QString &ask, bool wrap);
    void setButtonLabel(const QString &yes, const QString &no, const QString &cancel);
    void setButtonEnabled(bool yes, bool no, bool cancel);
    void setDefaultButton(QuestionForm::Buttons button);
    void setIcon(QMessageBox::Icon icon);
    void setIcon(const QPixmap &picture);
    static QPixmap standardIcon(QMessageBox::Icon icon);

    static int question(QWidget *parent, const QString &title, const QString &info, const QString &ask,
        const QString &yes, const QString &no, const QString &cancel, QuestionForm::Buttons defaultButton);

    // Test hook: the next exec() of a QuestionForm chooses this button at once.
    static void setNextAnswer(int choice);

public slots:
    int exec() override;
    void slotYes();
    void slotNo();
    void slotCancel();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Holds both labels; set in the constructor and asked to size the dialog at each show that is
    // not spontaneous.
    MessagePane *textPane;
    // True only while slotNo() closes the dialog.
    bool choosing = false;
};
