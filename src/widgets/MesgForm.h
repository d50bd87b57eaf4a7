#pragma once

#include "ui_MesgForm.h"

#include <QDialog>
#include <QMessageBox>
#include <QPixmap>

class MessagePane;

// The system's message box: a picture, a text and one button. Callers give
// the title ("Ostrella - Error", "Ostrella - Warning", ...). As it shows it
// takes the size of its whole text within its screen (MessagePane).
class MesgForm : public QDialog, public Ui::MesgForm
{
    Q_OBJECT
public:
    explicit MesgForm(QWidget *parent = nullptr);

    void setMesg(const QString &text, bool wrap);
    // The box takes the size its whole text needs, word-wrapped, once the
    // text is set: as wide as it is or a paragraph reads well, wider where
    // the text would not fit the screen's height otherwise, and never
    // larger than the screen.
    void fitToText();
    void setIcon(QMessageBox::Icon icon);
    void setIcon(const QPixmap &picture);
    void setButtonLabel(const QString &label);
    void setButtonEnabled(bool enabled);

    // The 64 x 64 information, warning and error pictures shared by the
    // message and question dialogs.
    static QPixmap standardIcon(QMessageBox::Icon icon);

    static void critical(QWidget *parent, const QString &title, const QString &text, const QString &button = QString());
    static void warning(QWidget *parent, const QString &title, const QString &text, const QString &button = QString());
    static void information(
        QWidget *parent, const QString &title, const QString &text, const QString &button = QString());

    // Test hook: the next exec() of a MesgForm returns this at once.
    static void setNextAnswer(int answer);

public slots:
    int exec() override;
    void slotOk();

protected:
    void showEvent(QShowEvent *event) override;

private:
    MessagePane *textPane;

    static void showStatic(
        QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text, const QString &button);
};
