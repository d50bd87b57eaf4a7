/*
 * Searches the child rows of one site item for a text and reports a hit by signal. slotFind checks
 * the options and calls doSearch, which steps through the visible rows with currItem and nextItem
 * and tests the text searchText joins from the ticked columns. The shared flag searchFromStart
 * decides whether a run begins at the end row for the chosen direction or after the tree's current
 * row. The receiver of ReasonFound therefore has to make the found row current, or the next run
 * would not move on from it. setSiteItem has to come before a search.
 */
#include "qc/gui/FindReason.h"

#include "util/Beep.h"
#include "util/KeyFilters.h"

#include <QPalette>
#include <QTreeWidget>

FindReason::FindReason(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(false);
    setAttribute(Qt::WA_QuitOnClose, false);
    mesgLbl->clear();
    findBtn->setEnabled(false);
    findBtn->setText(tr("&Find"));
    reasonChk->setChecked(true);
    statusChk->setChecked(true);
    // A "|" in a search text matches across the end of one column and the
    // start of the next.
    setAllowPipe(findVal, true);
    setAllowPipe(exclVal, true);
    connect(findBtn, &QPushButton::clicked, this, &FindReason::slotFind);
    connect(cancelBtn, &QPushButton::clicked, this, &FindReason::slotCancel);
    connect(findVal, &QLineEdit::textChanged, this, &FindReason::slotEnableFind);
    connect(exclVal, &QLineEdit::textChanged, this, &FindReason::slotEnableFind);
}

// Keeps the bare item pointer, so the caller has to pass another site, or null, before the item is
// deleted. The column numbers are used unchecked to read the row texts.
void FindReason::setSiteItem(QTreeWidgetItem *site, int patient, int visitPlate, int reason, int status)
{
    siteItem = site;
    patientColumn = patient;
    visitPlateColumn = visitPlate;
    reasonColumn = reason;
    statusColumn = status;
    mesgLbl->clear();
    findBtn->setText(tr("&Find"));
}

// An edit of either text makes the next run begin anew, so Find Next does not carry changed
// criteria on from the old hit. Texts of blanks alone leave Find disabled.
void FindReason::slotEnableFind()
{
    const bool hasText = !findVal->text().trimmed().isEmpty() || !exclVal->text().trimmed().isEmpty();
    findBtn->setEnabled(siteItem && siteItem->childCount() > 0 && hasText);
    findBtn->setText(tr("&Find"));
    mesgLbl->clear();
    searchFromStart = true;
}

void FindReason::slotFind()
{
    const QString find = findVal->text().trimmed();
    const QString exclude = exclVal->text().trimmed();
    mesgLbl->clear();
    if (!pidChk->isChecked() && !vstChk->isChecked() && !reasonChk->isChecked() && !statusChk->isChecked()) {
        QPalette red = mesgLbl->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        mesgLbl->setPalette(red);
        mesgLbl->setText(tr("Please check one or more items in the search group."));
        pidChk->setFocus();
        searchFromStart = true;
        return;
    }
    // Takes back the red that an earlier message may have left in the label's palette.
    mesgLbl->setPalette(palette());
    doSearch(find, exclude);
}

void FindReason::slotCancel()
{
    reject();
}

QTreeWidgetItem *FindReason::currItem(QTreeWidget *tree) const
{
    if (!tree || !siteItem)
        return nullptr;
    QTreeWidgetItem *current = tree->currentItem();
    // A current item without a parent is a top-level item and not a reason row, so it cannot serve
    // as the place to go on from.
    if (!searchFromStart && current && current->parent())
        return current;
    const int count = siteItem->childCount();
    if (count == 0)
        return nullptr;
    // With three rows the scan begins at row 2 going up and at row 0 going down.
    QTreeWidgetItem *row = siteItem->child(upChk->isChecked() ? count - 1 : 0);
    return row->isHidden() ? nextItem(row) : row;
}

QTreeWidgetItem *FindReason::nextItem(QTreeWidgetItem *row) const
{
    if (!row || !siteItem)
        return nullptr;
    const int step = upChk->isChecked() ? -1 : 1;
    // The scan stops at the last row in its direction and does not wrap; doSearch takes the null
    // as the end of the list.
    for (int i = siteItem->indexOfChild(row) + step; i >= 0 && i < siteItem->childCount(); i += step) {
        if (!siteItem->child(i)->isHidden())
            return siteItem->child(i);
    }
    return nullptr;
}

// The checked columns of a row, each followed by "|", so that a "|" in the
// find text can match across the end of one column and the start of the next.
QString FindReason::searchText(QTreeWidgetItem *row) const
{
    // With patient and reason ticked, a row holding 1001 and Late gives "1001|Late|", which the
    // find text "1|La" matches.
    QString text;
    if (pidChk->isChecked())
        text += row->text(patientColumn) + QLatin1Char('|');
    if (vstChk->isChecked())
        text += row->text(visitPlateColumn) + QLatin1Char('|');
    if (reasonChk->isChecked())
        text += row->text(reasonColumn) + QLatin1Char('|');
    if (statusChk->isChecked())
        text += row->text(statusColumn) + QLatin1Char('|');
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void FindReason::doSearch(const QString &find, const QString &exclude)
{
    QTreeWidget *tree = siteItem ? siteItem->treeWidget() : nullptr;
    const bool fromStart = searchFromStart;
    // From the start the first row itself is tested; otherwise the current row counts as done and
    // the scan begins one row after it.
    QTreeWidgetItem *row = fromStart ? currItem(tree) : nextItem(currItem(tree));
    const Qt::CaseSensitivity cs = caseChk->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (; row; row = nextItem(row)) {
        const QString text = searchText(row);
        // Exclusion is tested first, so it wins over a match. With an empty find text the first
        // row not excluded is the hit.
        if (!exclude.isEmpty() && text.contains(exclude, cs))
            continue;
        if (find.isEmpty() || text.contains(find, cs))
            break;
    }
    if (row) {
        findBtn->setText(tr("&Find Next"));
        // "Week 2:5" shows Week 2 as the assessment and 5 as the page. Without a colon value(1)
        // gives an empty string.
        const QStringList parts = row->text(visitPlateColumn).split(QLatin1Char(':'));
        mesgLbl->setText(tr("<b>Patient:</b> ") + row->text(patientColumn).toHtmlEscaped() + tr(" <b>Assessment:</b> ")
            + parts.value(0).toHtmlEscaped() + tr(" <b>Page:</b> ") + parts.value(1).toHtmlEscaped());
        emit ReasonFound(row);
        searchFromStart = false;
        return;
    }
    systemBeep();
    if (fromStart) {
        findBtn->setText(tr("&Find"));
        mesgLbl->setText(tr("Not found in the reason list."));
        searchFromStart = false;
    } else {
        findBtn->setText(tr("&OK"));
        mesgLbl->setText(tr("Finished searching the reason list. OK to search from the beginning?"));
        searchFromStart = true;
    }
}
