#pragma once

#include <QDialog>
#include <QIcon>
#include <QStringList>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;

// The form of the PDF submit dialog, built in code.
class Ui_SubmitForm
{
public:
    QGridLayout *gridLayout;
    QLabel *infoLbl;
    QTreeWidget *fileTree;
    QHBoxLayout *buttonRow;
    QPushButton *submitBtn;
    QPushButton *cancelBtn;

    void setupUi(QDialog *form);
    void retranslateUi(QDialog *form);
};

namespace Ui {
class SubmitForm : public Ui_SubmitForm
{
};
} // namespace Ui

// The dialog of the Submit PDF command: the chosen local PDF files, one row
// each with its status, the folder they come from and the server they go
// to. It sends nothing itself: Transmit emits TransmitPDF(), and the main
// window sends the files and reports each one through updateStatus().
class SubmitForm : public QDialog, public Ui::SubmitForm
{
    Q_OBJECT
public:
    explicit SubmitForm(QWidget *parent = nullptr);
    ~SubmitForm() override;

    void addFileList(const QStringList &files);
    void updateStatus(int row, const QString &text, const QIcon &icon);

    // The host name of the server the user is signed in to.
    QString destination;
    // The absolute folder of the first chosen file.
    QString folder;
    // The chosen files, in the order chosen; emptied once the last row's
    // status is in.
    QStringList fileList;

public slots:
    // A queued ModalSeam answer returns at once.
    int exec() override;
    void slotSelectFile();
    void slotSubmit();
    void slotCancel();

signals:
    void TransmitPDF();
};
