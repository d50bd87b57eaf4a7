#include "help/gui/TopicChooser.h"

#include <QListWidget>

TopicChooser::TopicChooser(QWidget *parent, const QStringList &lnkNames, const QStringList &lnks, const QString &title)
    : QDialog(parent)
    , links(lnks)
    , linkNames(lnkNames)
{
    ui.setupUi(this);
    // The keyword is the help's own text, shown as text inside the bold.
    ui.label->setText(tr("Choose a topic for <b>%1</b>").arg(title.toHtmlEscaped()));
    ui.listbox->addItems(linkNames);
    if (ui.listbox->count() != 0)
        ui.listbox->setCurrentRow(0);
    ui.listbox->setFocus();
}

TopicChooser::~TopicChooser() = default;

QString TopicChooser::link() const
{
    const QListWidgetItem *item = ui.listbox->currentItem();
    if (!item)
        return QString();
    const QString text = item->text();
    if (text.isEmpty())
        return QString();
    const qsizetype at = linkNames.indexOf(text);
    return at >= 0 ? links.value(at) : QString();
}

QString TopicChooser::getLink(
    QWidget *parent, const QStringList &lnkNames, const QStringList &lnks, const QString &title)
{
    TopicChooser dlg(parent, lnkNames, lnks, title);
    if (dlg.exec() == QDialog::Accepted)
        return dlg.link();
    return QString();
}

void TopicChooser::on_buttonDisplay_clicked()
{
    accept();
}

void TopicChooser::on_buttonCancel_clicked()
{
    reject();
}

void TopicChooser::on_listbox_itemActivated(QListWidgetItem *)
{
    accept();
}
