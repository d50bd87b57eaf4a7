#include "batch/gui/BatchSelect.h"

#include "widgets/PickerKeys.h"

#include <QHeaderView>
#include <QMouseEvent>

BatchSelect::BatchSelect(QWidget *parent, bool multi)
    : QDialog(parent)
    , multiSelect(multi)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);

    lookList->setColumnCount(0);
    lookList->setRowCount(0);
    lookList->setWordWrap(false);
    lookList->verticalHeader()->hide();
    lookList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lookList->horizontalHeader()->setHighlightSections(false);
    lookList->setSortingEnabled(true);
    if (multiSelect) {
        lookList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        lookList->setSelectionBehavior(QAbstractItemView::SelectRows);
        resize(520, 400);
    }

    connect(localCk, &QRadioButton::toggled, this, &BatchSelect::slotEnableOption);
    connect(serverCk, &QRadioButton::toggled, this, &BatchSelect::slotEnableOption);
    connect(lookList, &QTableWidget::itemDoubleClicked, this, &BatchSelect::slotItemDoubleClicked);
    connect(fileBtn, &QPushButton::clicked, this, &BatchSelect::slotSelectFile);
    connect(applyBtn, &QPushButton::clicked, this, &BatchSelect::slotApply);
    connect(closeBtn, &QPushButton::clicked, this, &BatchSelect::slotClose);
    connect(reloadBtn, &QPushButton::clicked, this, &BatchSelect::slotReloadSvrBatchList);

    lookList->viewport()->installEventFilter(this);
    lookList->installEventFilter(this);
    applyBtn->installEventFilter(this);
    closeBtn->installEventFilter(this);
    slotEnableOption();
}

void BatchSelect::setHeader(const QStringList &labels)
{
    if (labels.isEmpty())
        return;
    lookList->setColumnCount(0);
    lookList->setColumnCount(int(labels.size()));
    lookList->setHorizontalHeaderLabels(labels);
    lookList->horizontalHeader()->setStretchLastSection(true);
}

void BatchSelect::setLabels(const QString &localText, const QString &serverText)
{
    if (!localText.isEmpty())
        localCk->setText(localText);
    if (!serverText.isEmpty())
        serverCk->setText(serverText);
}

void BatchSelect::fitList()
{
    lookList->resizeColumnsToContents();
    lookList->resizeRowsToContents();
    lookList->viewport()->update();
    lookList->horizontalHeader()->setStretchLastSection(true);
}

void BatchSelect::addValue(const QString &line, bool resize)
{
    if (line.isEmpty())
        return;
    const QStringList parts = line.split(QLatin1Char('|'));
    const bool wasEmpty = lookList->rowCount() == 0;
    // Rows go in at the end; sorting would move them while they are filled.
    const bool sorting = lookList->isSortingEnabled();
    lookList->setSortingEnabled(false);
    const int row = lookList->rowCount();
    lookList->insertRow(row);
    for (int c = 0; c < lookList->columnCount(); ++c) {
        auto *item = new QTableWidgetItem(c < parts.size() ? parts.at(c) : QString());
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        lookList->setItem(row, c, item);
    }
    lookList->setSortingEnabled(sorting);
    if (wasEmpty)
        lookList->setCurrentCell(0, 0);
    if (resize) {
        fitList();
        slotEnableOption();
    }
}

void BatchSelect::addValueList(const QStringList &lines)
{
    for (const QString &line : lines)
        addValue(line, false);
    if (lookList->rowCount() > 0) {
        lookList->sortItems(0, Qt::AscendingOrder);
        lookList->setCurrentCell(0, 0);
        fitList();
    }
    slotEnableOption();
}

void BatchSelect::clear()
{
    for (int row = lookList->rowCount() - 1; row >= 0; --row)
        lookList->removeRow(row);
    lookList->setRowCount(0);
    localCk->setChecked(true);
}

int BatchSelect::count() const
{
    return lookList->rowCount();
}

QString BatchSelect::rowValue(int row) const
{
    QStringList cells;
    for (int c = 0; c < lookList->columnCount(); ++c) {
        const QTableWidgetItem *item = lookList->item(row, c);
        cells << (item ? item->text() : QString());
    }
    return cells.join(QLatin1Char('|'));
}

void BatchSelect::slotEnableOption()
{
    if (localCk->isChecked()) {
        reloadBtn->setEnabled(false);
        applyBtn->setEnabled(false);
        fileBtn->setEnabled(true);
        lookList->setEnabled(false);
    } else if (serverCk->isChecked()) {
        const bool rows = lookList->rowCount() > 0;
        reloadBtn->setEnabled(rows);
        applyBtn->setEnabled(rows);
        lookList->setEnabled(rows);
        fileBtn->setEnabled(false);
    }
}

void BatchSelect::slotApply()
{
    if (multiSelect) {
        QStringList values;
        for (int row = 0; row < lookList->rowCount(); ++row) {
            const QTableWidgetItem *item = lookList->item(row, 0);
            if (item && item->isSelected())
                values << rowValue(row);
        }
        emit OpenServerFiles(values);
    } else {
        const int row = lookList->currentRow();
        if (row >= 0 && row < lookList->rowCount())
            emit OpenServerFile(rowValue(row));
    }
    // Next time the list starts at its first row with nothing selected.
    lookList->clearSelection();
    lookList->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    accept();
}

void BatchSelect::slotSelectFile()
{
    accept();
    emit OpenLocalFile();
}

void BatchSelect::slotReloadSvrBatchList()
{
    lookList->viewport()->setUpdatesEnabled(false);
    emit ReloadSvrBatchList();
    serverCk->setChecked(true);
    lookList->viewport()->setUpdatesEnabled(true);
    lookList->setFocus();
}

void BatchSelect::slotClose()
{
    reject();
}

void BatchSelect::slotItemDoubleClicked(QTableWidgetItem *item)
{
    if (item)
        slotApply();
}

bool BatchSelect::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == lookList->viewport() && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        // A click below the last row keeps the current row and the selection.
        if (!lookList->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()))
            return true;
    }
    if (pickerKeyPress(this, watched, event, lookList, applyBtn, closeBtn, [this] { slotApply(); }))
        return true;
    return QDialog::eventFilter(watched, event);
}
