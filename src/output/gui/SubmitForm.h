#pragma once

#include <QDialog>
#include <QIcon>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

// The PDF submit dialog: the chosen files, one row each with an icon, the
// file name and its status, the folder they come from and the server they
// go to. It sends nothing itself: Transmit emits TransmitPDF() and the main
// window reports each file's outcome with updateStatus().
class SubmitForm : public QDialog
{
    Q_OBJECT
public:
    explicit SubmitForm(QWidget *parent = nullptr);
    ~SubmitForm() override;

    void addFileList(const QStringList &files);
    void updateStatus(int row, const QString &text, const QIcon &icon);

    static QIcon blankIcon();
    static QIcon checkIcon();
    static QIcon crossIcon();

    QString destination;
    QString folder;
    QStringList fileList;

    QLabel *infoLbl = nullptr;
    QTreeWidget *fileTree = nullptr;
    QPushButton *submitBtn = nullptr;
    QPushButton *cancelBtn = nullptr;

public slots:
    int exec() override;
    void slotSelectFile();
    void slotSubmit();
    void slotCancel();

signals:
    void TransmitPDF();
};
