/*
 * Shows coded values in a four-column table and returns the chosen one, or several, as text.
 * addValue() splits each line into number and name and adds two hidden columns: a padded number
 * and a running sequence, which serve as sort keys. The OK button and a double click both end in
 * slotApply(), which reads the selection, emits ValueSelected and then accepts. The first row
 * added decides whether the number column shows, and the getters and the initial sort follow that.
 */
#include "widgets/LookForm.h"

#include "widgets/ModalSeam.h"
#include "widgets/PickerKeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidgetItem>

namespace {
const QString kSeparator = QStringLiteral(" - ");

QTableWidgetItem *makeItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // The editable flag is left out, so a double click picks the row instead of opening a cell
    // editor.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}
} // namespace

LookForm::LookForm(QWidget *parent, bool multi)
    : QDialog(parent)
    , closeOnRange(true)
    , seqCounter(0)
    , sortDescending(false)
    , multiSelect(multi)
    , rangeChosen(false)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    lookList->setColumnCount(4);
    lookList->setRowCount(0);
    applyBtn->setText(tr("&OK"));
    closeBtn->setText(tr("&Cancel"));
    lookList->setHorizontalHeaderLabels(defaultHeadings());
    lookList->verticalHeader()->hide();
    QHeaderView *header = lookList->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    lookList->setCornerButtonEnabled(false);
    lookList->setWordWrap(false);
    lookList->setColumnHidden(2, true);
    lookList->setColumnHidden(3, true);
    if (multi) {
        lookList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        lookList->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    connect(applyBtn, &QPushButton::clicked, this, &LookForm::slotApply);
    connect(closeBtn, &QPushButton::clicked, this, &LookForm::slotClose);
    connect(lookList, &QTableWidget::itemDoubleClicked, this, &LookForm::slotItemDoubleClicked);
    connect(header, &QHeaderView::sectionClicked, this, &LookForm::slotSortByColumn);
    lookList->installEventFilter(this);
    applyBtn->installEventFilter(this);
    closeBtn->installEventFilter(this);
}

QStringList LookForm::defaultHeadings() const
{
    return { tr("Number"), tr("Name"), tr("ID string"), tr("SEQ") };
}

void LookForm::addValue(const QString &value, bool resize)
{
    if (value.isEmpty())
        return;
    // Only the first separator splits the line: "12 - Ward - East" gives number "12", name "Ward -
    // East" and id "000000000012". A line without a separator becomes the name, with "0" for
    // number and id.
    const int n = value.count(kSeparator);
    QString number = QStringLiteral("0");
    QString name = value;
    QString id = QStringLiteral("0");
    if (n > 0) {
        const int at = int(value.indexOf(kSeparator));
        number = value.left(at);
        name = value.mid(at + kSeparator.size());
        id = number.rightJustified(12, QLatin1Char('0'));
    }
    // Padded because the table sorts these cells as text: unpadded, "10" would come before "9".
    const QString seq = QString::number(seqCounter).rightJustified(10, QLatin1Char('0'));
    ++seqCounter;

    const int row = lookList->rowCount();
    // The first row settles this for the whole list. A later line of the other kind does not
    // change it, so a list should not mix the two.
    if (row == 0)
        lookList->setColumnHidden(0, n == 0);
    lookList->insertRow(row);
    lookList->setItem(row, 0, makeItem(number));
    lookList->setItem(row, 1, makeItem(name));
    lookList->setItem(row, 2, makeItem(id));
    lookList->setItem(row, 3, makeItem(seq));
    if (row == 0)
        lookList->setCurrentCell(0, 0);
    if (resize) {
        lookList->resizeColumnsToContents();
        lookList->resizeRowsToContents();
        lookList->viewport()->update();
    }
}

void LookForm::addValueList(const QStringList &values, bool sort)
{
    // Makes the sort below ascending. slotSortByColumn() then flips the flag, so the user's first
    // click on a heading sorts descending.
    sortDescending = false;
    for (const QString &value : values)
        addValue(value, false);
    if (lookList->rowCount() < 1)
        return;
    if (sort)
        slotSortByColumn(lookList->isColumnHidden(0) ? 1 : 0);
    // Set after the sort, because the current cell moves with its item and would otherwise be
    // wherever the first line added ended up.
    lookList->setCurrentCell(0, 0);
    lookList->resizeColumnsToContents();
    lookList->resizeRowsToContents();
    lookList->viewport()->update();
}

void LookForm::setHorizontalHeaderLabels(const QStringList &labels)
{
    QStringList headings = defaultHeadings();
    const int n = qMin(4, int(labels.size()));
    for (int i = 0; i < n; ++i)
        headings[i] = labels.at(i);
    lookList->setHorizontalHeaderLabels(headings);
}

void LookForm::setHorizontalHeaderToolTip(const QString &tip)
{
    lookList->horizontalHeader()->setToolTip(tip);
}

int LookForm::count() const
{
    return lookList->rowCount();
}

// Restarting the sequence keeps Shift sorting in the order in which the next values are added.
// Headings and the number column's visibility stay until the next first row.
void LookForm::clear()
{
    for (int row = lookList->rowCount() - 1; row >= 0; --row)
        lookList->removeRow(row);
    sortDescending = false;
    seqCounter = 0;
}

void LookForm::prepare()
{
    if (lookList->rowCount() > 0)
        lookList->setCurrentCell(0, 0);
    lookList->setFocus();
}

int LookForm::exec()
{
    prepare();
    int answer = 0;
    // A prepared answer skips the event loop. For 1 the choice is applied first, so ValueSelected
    // is emitted as it is for a real OK; setResult() comes last so that the prepared answer
    // stands.
    if (ModalSeam::takeNextAnswer(QStringLiteral("LookForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("LookForm"), windowTitle(), QString());
        if (answer == 1)
            slotApply();
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void LookForm::show()
{
    prepare();
    QDialog::show();
}

void LookForm::setNextAnswer(int answer)
{
    ModalSeam::setNextAnswer(QStringLiteral("LookForm"), answer);
}

QString LookForm::getValue()
{
    // Reset before the early returns, so a range found by an earlier call cannot keep slotApply()
    // from closing the picker.
    rangeChosen = false;
    const int row = lookList->currentRow();
    if (row < 0 || row >= lookList->rowCount())
        return QString();
    const QString name = lookList->item(row, 1)->text();
    if (lookList->isColumnHidden(0))
        return name;
    const QString number = lookList->item(row, 0)->text().trimmed();
    // A number such as "1-5", "1~5" or "1,5" stands for more than one value; slotApply() reads
    // this flag when closeOnRange is false.
    if (number.contains(QLatin1Char('-')) || number.contains(QLatin1Char('~')) || number.contains(QLatin1Char(',')))
        rangeChosen = true;
    return number + kSeparator + name;
}

QString LookForm::getValueList() const
{
    QStringList texts;
    QList<int> rows;
    const bool numberHidden = lookList->isColumnHidden(0);
    const QList<QTableWidgetItem *> items = lookList->selectedItems();
    for (QTableWidgetItem *item : items) {
        const int row = item->row();
        // The selection comes back cell by cell, so a selected row turns up more than once; only
        // its first cell counts.
        if (rows.contains(row))
            continue;
        rows.append(row);
        if (numberHidden) {
            texts.append(lookList->item(row, 1)->text());
        } else {
            QString number = lookList->item(row, 0)->text().trimmed();
            // Strips leading zeros but keeps the last digit: "007" becomes "7" and "000" becomes
            // "0".
            while (number.size() > 1 && number.startsWith(QLatin1Char('0')))
                number.remove(0, 1);
            texts.append(number);
        }
    }
    return texts.join(QLatin1Char(','));
}

void LookForm::slotApply()
{
    // Has to come before the test of rangeChosen, which getValue() sets. The signal goes out even
    // when the picker then stays open, so one showing can emit several values.
    const QString value = multiSelect ? getValueList() : getValue();
    emit ValueSelected(value);
    if (!closeOnRange && !multiSelect && rangeChosen)
        return;
    accept();
}

void LookForm::slotClose()
{
    reject();
}

void LookForm::slotItemDoubleClicked(QTableWidgetItem *item)
{
    if (item)
        slotApply();
}

// The direction flips on every call, whichever column is clicked. Shift sorts by the hidden
// sequence, the order in which lines were added, and the number column sorts by its padded twin,
// so that 9 comes before 10.
void LookForm::slotSortByColumn(int column)
{
    const Qt::SortOrder order = sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortDescending = !sortDescending;
    int sortColumn = column;
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
        sortColumn = 3;
    else if (column == 0)
        sortColumn = 2;
    lookList->sortItems(sortColumn, order);
    if (QTableWidgetItem *current = lookList->currentItem())
        lookList->scrollToItem(current);
    lookList->viewport()->update();
}

bool LookForm::eventFilter(QObject *watched, QEvent *event)
{
    // The constructor installs this filter on the table and both buttons. A key press that
    // pickerKeyPress() reports as handled stops here and does not reach the widget.
    if (pickerKeyPress(this, watched, event, lookList, applyBtn, closeBtn, [this] { slotApply(); }))
        return true;
    return QDialog::eventFilter(watched, event);
}
