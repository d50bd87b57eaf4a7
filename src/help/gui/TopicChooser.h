#pragma once

#include "ui_TopicChooser.h"

#include <QDialog>
#include <QStringList>

class QListWidgetItem;

// The dialog that lets the user pick one page when a keyword leads to
// several: it lists the pages' titles and answers the chosen one's link.
class TopicChooser : public QDialog
{
    Q_OBJECT
public:
    TopicChooser(QWidget *parent, const QStringList &lnkNames, const QStringList &lnks, const QString &title);
    ~TopicChooser() override;

    QString link() const;

    // Runs the dialog; the chosen link, or an empty text when it is closed.
    static QString getLink(QWidget *parent, const QStringList &lnkNames, const QStringList &lnks, const QString &title);

private slots:
    void on_buttonDisplay_clicked();
    void on_buttonCancel_clicked();
    void on_listbox_itemActivated(QListWidgetItem *item);

private:
    Ui_TopicChooser ui;
    QStringList links;
    QStringList linkNames;
};
