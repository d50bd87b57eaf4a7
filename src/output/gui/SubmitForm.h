#pragma once

#include <QDialog>
#include <QIcon>
#include <QStringList>

class QPushButton;
class QTreeWidget;

// The dialog that sends PDF files to the server: the chosen files, one row
// each with its status, and one button that chooses, transmits or goes on.
class SubmitForm : public QDialog
{
    Q_OBJECT
public:
    explicit SubmitForm(QWidget *parent = nullptr);

    QStringList fileList() const { return files; }
    void updateStatus(int row, const QString &text, const QIcon &icon);

    // The server the files go to, shown in the title.
    QString serverName;

public slots:
    void slotSelectFile();
    void slotSubmit();
    int exec() override;

signals:
    void TransmitPDF();

private:
    QStringList files;
    QTreeWidget *fileTree;
    QPushButton *actionBtn;
};
