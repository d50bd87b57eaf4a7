#include "output/gui/SubmitForm.h"

#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

SubmitForm::SubmitForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SubmitForm"));
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Submit PDF"));
    auto *layout = new QVBoxLayout(this);
    fileTree = new QTreeWidget(this);
    fileTree->setHeaderLabels({ tr("File"), tr("Status") });
    fileTree->setRootIsDecorated(false);
    layout->addWidget(fileTree);
    actionBtn = new QPushButton(tr("&Continue"), this);
    layout->addWidget(actionBtn);
    connect(actionBtn, &QPushButton::clicked, this, &SubmitForm::slotSubmit);
}

void SubmitForm::slotSelectFile()
{
    const QStringList chosen = getOpenFileNames(
        this, QStringLiteral("Ostrella") + tr(" - Select PDF File"), QString(), tr("PDF file (*.pdf)"));
    files = chosen;
    fileTree->clear();
    for (const QString &f : files)
        new QTreeWidgetItem(fileTree, { QFileInfo(f).fileName(), QString() });
    actionBtn->setText(files.isEmpty() ? tr("&Continue") : tr("&Transmit"));
}

void SubmitForm::slotSubmit()
{
    if (files.isEmpty())
        slotSelectFile();
    else
        emit TransmitPDF();
}

void SubmitForm::updateStatus(int row, const QString &text, const QIcon &icon)
{
    if (QTreeWidgetItem *item = fileTree->topLevelItem(row)) {
        item->setText(1, text);
        item->setIcon(0, icon);
    }
    if (row >= files.size() - 1) {
        raise();
        actionBtn->setText(tr("&Continue"));
        files.clear();
    }
}

int SubmitForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("SubmitForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("SubmitForm"), windowTitle(), serverName);
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
