#include "output/gui/SubmitForm.h"

#include "output/gui/images/submit_status.xpm.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

SubmitForm::SubmitForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SubmitForm"));
    setWindowTitle(tr("Ostrella - Submit PDF"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(500, 300);
    setMinimumSize(500, 300);

    auto *grid = new QGridLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(8, 8, 8, 6);
    infoLbl = new QLabel(this);
    infoLbl->setObjectName(QStringLiteral("infoLbl"));
    infoLbl->setAlignment(Qt::AlignCenter);
    infoLbl->setMinimumHeight(40);
    grid->addWidget(infoLbl, 0, 0);
    fileTree = new QTreeWidget(this);
    fileTree->setObjectName(QStringLiteral("fileTree"));
    fileTree->setSelectionMode(QAbstractItemView::SingleSelection);
    fileTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileTree->setAlternatingRowColors(true);
    fileTree->setRootIsDecorated(false);
    fileTree->setColumnCount(3);
    fileTree->setHeaderLabels({ tr("  "), tr(" File Name"), tr(" Status") });
    fileTree->setIconSize(QSize(24, 16));
    fileTree->header()->setSectionsMovable(false);
    fileTree->header()->setSectionsClickable(false);
    fileTree->header()->setStretchLastSection(true);
    fileTree->header()->setDefaultAlignment(Qt::AlignLeft);
    grid->addWidget(fileTree, 1, 0);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    submitBtn = new QPushButton(tr("&Transmit"), this);
    submitBtn->setObjectName(QStringLiteral("submitBtn"));
    submitBtn->setMinimumWidth(100);
    submitBtn->setDefault(true);
    cancelBtn = new QPushButton(tr("&Quit"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setMinimumWidth(100);
    buttons->addWidget(submitBtn);
    buttons->addStretch();
    buttons->addWidget(cancelBtn);
    grid->addLayout(buttons, 2, 0);

    connect(submitBtn, &QPushButton::clicked, this, &SubmitForm::slotSubmit);
    connect(cancelBtn, &QPushButton::clicked, this, &SubmitForm::slotCancel);
}

SubmitForm::~SubmitForm() = default;

QIcon SubmitForm::blankIcon()
{
    return QIcon(QPixmap(t_none_xpm));
}

QIcon SubmitForm::checkIcon()
{
    return QIcon(QPixmap(green_ck_xpm));
}

QIcon SubmitForm::crossIcon()
{
    return QIcon(QPixmap(red_x_xpm));
}

int SubmitForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("SubmitForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("SubmitForm"), windowTitle(), infoLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void SubmitForm::slotSelectFile()
{
    fileList = getOpenFileNames(
        QApplication::activeWindow(), tr("Ostrella - Select PDF File"), QString(), tr("PDF file (*.pdf)"));
    if (fileList.isEmpty()) {
        submitBtn->setText(tr("&Continue"));
        return;
    }
    folder = QDir::toNativeSeparators(QFileInfo(fileList.first()).absolutePath());
    addFileList(fileList);
}

void SubmitForm::addFileList(const QStringList &files)
{
    fileTree->clear();
    QList<QTreeWidgetItem *> rows;
    for (const QString &file : files) {
        auto *item = new QTreeWidgetItem;
        item->setIcon(0, blankIcon());
        item->setText(1, QFileInfo(file).fileName());
        item->setText(2, QString());
        rows.append(item);
    }
    if (rows.isEmpty())
        return;
    fileTree->insertTopLevelItems(0, rows);
    fileTree->setColumnWidth(0, 36);
    fileTree->resizeColumnToContents(1);
    if (fileTree->columnWidth(1) < 250)
        fileTree->setColumnWidth(1, 250);
    fileTree->setCurrentItem(rows.first());
    fileTree->clearSelection();
    submitBtn->setText(tr("&Transmit"));
    submitBtn->setFocus();
    infoLbl->setText(tr("<b>%1</b> files selected from folder: <b>%2</b><br>Destination: <b>%3</b>")
                         .arg(QString::number(fileList.size()), folder.toHtmlEscaped(), destination.toHtmlEscaped()));
}

void SubmitForm::slotSubmit()
{
    if (fileList.isEmpty())
        slotSelectFile();
    else
        emit TransmitPDF();
}

void SubmitForm::slotCancel()
{
    reject();
}

void SubmitForm::updateStatus(int row, const QString &text, const QIcon &icon)
{
    const int rows = fileTree->topLevelItemCount();
    if (row < rows) {
        QTreeWidgetItem *item = fileTree->topLevelItem(row);
        item->setIcon(0, icon);
        item->setText(2, text);
        fileTree->setCurrentItem(item);
    }
    if (rows == row + 1) {
        activateWindow();
        fileTree->clearSelection();
        submitBtn->setText(tr("&Continue"));
        submitBtn->setFocus();
        fileList.clear();
    }
}
