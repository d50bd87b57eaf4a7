#pragma once

#include <QDialog>

class QLineEdit;
class QTextEdit;

// The e-mail window every page and dialog is handed: the user's own
// address as sender, an address, a subject and a message.
class EmailForm : public QDialog
{
    Q_OBJECT
public:
    explicit EmailForm(QWidget *parent = nullptr);

    void setMailTo(const QString &address);
    QString mailTo() const { return address; }

public slots:
    int exec() override;

private:
    QString address;
    QLineEdit *toEdit;
    QLineEdit *subjectEdit;
    QTextEdit *messageEdit;
};
