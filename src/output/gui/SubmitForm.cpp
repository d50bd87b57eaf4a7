/*
 * Runs the submit dialog as a cycle steered by fileList. While the list is empty, the submit
 * button opens the file chooser; once it holds files, the same button emits TransmitPDF. Status
 * reports then fill the rows through updateStatus, and the report for the last row empties
 * fileList, so that the next press chooses files again. The button text follows these states.
 */
#include "output/gui/SubmitForm.h"

#include "output/gui/images/submit_status.xpm.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>

// Must run before any widget pointer is used; the constructor calls it first.
void Ui_SubmitForm::setupUi(QDialog *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("SubmitForm"));
    form->resize(500, 300);
    form->setMinimumSize(500, 300);
    gridLayout = new QGridLayout(form);
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(8, 8, 8, 6);
    infoLbl = new QLabel(form);
    infoLbl->setObjectName(QStringLiteral("infoLbl"));
    infoLbl->setAlignment(Qt::AlignCenter);
    infoLbl->setMinimumHeight(40);
    // The label shows bold text and line breaks, so values placed in it must be escaped, as
    // addFileList does.
    infoLbl->setTextFormat(Qt::RichText);
    gridLayout->addWidget(infoLbl, 0, 0);
    fileTree = new QTreeWidget(form);
    fileTree->setObjectName(QStringLiteral("fileTree"));
    fileTree->setColumnCount(3);
    fileTree->setTabKeyNavigation(true);
    fileTree->setFocusPolicy(Qt::WheelFocus);
    gridLayout->addWidget(fileTree, 1, 0);
    buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    submitBtn = new QPushButton(form);
    submitBtn->setObjectName(QStringLiteral("submitBtn"));
    submitBtn->setMinimumWidth(100);
    submitBtn->setDefault(true);
    submitBtn->setAutoDefault(true);
    submitBtn->setFocusPolicy(Qt::WheelFocus);
    cancelBtn = new QPushButton(form);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setMinimumWidth(100);
    cancelBtn->setAutoDefault(true);
    cancelBtn->setFocusPolicy(Qt::WheelFocus);
    buttonRow->addWidget(submitBtn);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonRow->addWidget(cancelBtn);
    gridLayout->addLayout(buttonRow, 2, 0);
    retranslateUi(form);
}

void Ui_SubmitForm::retranslateUi(QDialog *form)
{
    form->setWindowTitle(QCoreApplication::translate("SubmitForm", "Ostrella - Submit PDF"));
    // The ampersand marks the shortcut letter, here Alt+T.
    submitBtn->setText(QCoreApplication::translate("SubmitForm", "&Transmit"));
    cancelBtn->setText(QCoreApplication::translate("SubmitForm", "&Quit"));
}

SubmitForm::SubmitForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    fileTree->setSelectionMode(QAbstractItemView::SingleSelection);
    fileTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileTree->setAlternatingRowColors(true);
    fileTree->setRootIsDecorated(false);
    fileTree->setColumnCount(3);
    fileTree->setHeaderLabels({ tr("  "), tr(" File Name"), tr(" Status") });
    fileTree->setIconSize(QSize(24, 16));
    QHeaderView *header = fileTree->header();
    header->setSortIndicatorShown(false);
    header->setSectionsMovable(false);
    // The header offers no sorting, so a row's number stays the position of its file in the list,
    // which updateStatus relies on.
    header->setSectionsClickable(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(submitBtn, &QPushButton::clicked, this, &SubmitForm::slotSubmit);
    connect(cancelBtn, &QPushButton::clicked, this, &SubmitForm::slotCancel);
}

SubmitForm::~SubmitForm() = default;

void SubmitForm::slotSelectFile()
{
    // The result replaces the previous choice even when the user cancels, which leaves fileList
    // empty and the next press opening the chooser again.
    fileList = getOpenFileNames(
        QApplication::activeWindow(), tr("Ostrella - Select PDF File"), QString(), tr("PDF file (*.pdf)"));
    if (fileList.isEmpty()) {
        submitBtn->setText(tr("&Continue"));
        return;
    }
    // Set before addFileList, which shows it in the label.
    folder = QFileInfo(fileList.first()).absolutePath();
    addFileList(fileList);
}

// Rebuilds the rows from files, but the label counts fileList and shows folder and destination, so
// those three must be set before the call. An empty list only clears the tree.
void SubmitForm::addFileList(const QStringList &files)
{
    fileTree->clear();
    QList<QTreeWidgetItem *> rows;
    const QIcon none { QPixmap(t_none_xpm) };
    for (const QString &file : files) {
        auto *item = new QTreeWidgetItem;
        item->setIcon(0, none);
        item->setText(1, QFileInfo(file).fileName());
        item->setText(2, QString());
        rows.append(item);
    }
    if (rows.isEmpty())
        return;
    fileTree->insertTopLevelItems(0, rows);
    fileTree->setColumnWidth(0, 36);
    fileTree->resizeColumnToContents(1);
    // The name column gets at least half the minimum width: 500 / 2 = 250 pixels. Longer names
    // keep the wider fitted size.
    if (fileTree->columnWidth(1) < minimumWidth() / 2)
        fileTree->setColumnWidth(1, minimumWidth() / 2);
    // Makes the first row current without leaving it highlighted.
    fileTree->setCurrentItem(rows.first());
    fileTree->clearSelection();
    submitBtn->setText(tr("&Transmit"));
    submitBtn->setFocus();
    // The three values go in with one arg call, so a folder name holding "%3" is not itself filled
    // in.
    infoLbl->setText(tr("<b>%1</b> files selected from folder: <b>%2</b><br>Destination: <b>%3</b>")
                         .arg(QString::number(fileList.size()), folder.toHtmlEscaped(), destination.toHtmlEscaped()));
}

// Rows count from 0, and a number outside the list is ignored.
void SubmitForm::updateStatus(int row, const QString &text, const QIcon &icon)
{
    const int rows = fileTree->topLevelItemCount();
    if (row < 0 || row >= rows)
        return;
    QTreeWidgetItem *item = fileTree->topLevelItem(row);
    item->setIcon(0, icon);
    item->setText(2, text);
    fileTree->setCurrentItem(item);
    // The last row ends the run: with 3 rows that is row 2. Its report must therefore come after
    // the others, as fileList is emptied here.
    if (rows == row + 1) {
        activateWindow();
        fileTree->clearSelection();
        submitBtn->setText(tr("&Continue"));
        submitBtn->setFocus();
        fileList.clear();
    }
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

int SubmitForm::exec()
{
    int answer = 0;
    // A queued answer sets the result code directly, without accept or reject, so their signals
    // are not emitted and no files are sent.
    if (ModalSeam::takeNextAnswer(QStringLiteral("SubmitForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("SubmitForm"), windowTitle(), infoLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
