#pragma once

#include "ui_AskForm.h"

#include <QDialog>
#include <QMessageBox>
#include <QPixmap>

class MessagePane;

// The modal yes/no question: exec() returns 1 for Yes. With swapYesNo set
// the Yes button rejects and the No button accepts (the server wait dialog).
class AskForm : public QDialog, public Ui::AskForm
{
    Q_OBJECT
public:
    explicit AskForm(QWidget *parent = nullptr);

    bool swapYesNo;

    void setMesg(const QString &title, const QString &info, const QString &ask, bool wrap);
    void setButtonLabel(const QString &yes, const QString &no);
    void setButtonEnabled(bool yes, bool no);
    void setDefaultButton(int button);
    void setIcon(QMessageBox::Icon icon);
    void setIcon(const QPixmap &picture);
    static QPixmap standardIcon(QMessageBox::Icon icon);
    void setOptionVisible(bool visible, const QString &text = QString());
    bool isOptionSelected() const;

    static bool warning(QWidget *parent, const QString &title, const QString &info, const QString &ask,
        const QString &yes = QString(), const QString &no = QString());
    static bool question(QWidget *parent, const QString &title, const QString &info, const QString &ask,
        const QString &yes = QString(), const QString &no = QString());

    // Test hook: the next exec() of an AskForm returns this at once.
    static void setNextAnswer(int answer);

public slots:
    int exec() override;
    void slotYes();
    void slotNo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    MessagePane *textPane;
    static bool ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &info,
        const QString &ask, const QString &yes, const QString &no);
};
