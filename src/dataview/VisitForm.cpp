/*
 * Lists the interim visits of a study as check boxes in a two-level tree and returns the ticked
 * ones. setStudy empties the tree, and the next initForm fills it from the visit map, then hides
 * the visits already present and clears old ticks. Clicks keep selectedVisits current for the
 * accept button, while slotOk gathers the final list again from the boxes. Hidden column 1 holds
 * the bare visit number, which the code reads back wherever it needs one.
 */
#include "dataview/VisitForm.h"

#include "model/Study.h"
#include "model/VisitMap.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>

VisitForm::VisitForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Add New Assessment"));
    visitTree->setColumnCount(2);
    visitTree->setHeaderLabels({ tr("Name"), tr("ID") });
    visitTree->setColumnHidden(1, true);
    QHeaderView *head = visitTree->header();
    head->hide();
    head->setSectionsMovable(false);
    head->setSectionsClickable(false);
    head->setSortIndicatorShown(false);
    head->setSectionResizeMode(QHeaderView::Stretch);
    visitTree->setSortingEnabled(false);
    visitTree->setRootIsDecorated(true);
    connect(visitTree, &QTreeWidget::itemClicked, this, &VisitForm::slotItemSelected);
    connect(okBtn, &QPushButton::clicked, this, &VisitForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &VisitForm::slotCancel);
}

void VisitForm::setStudy(Study *s)
{
    study = s;
    // The empty tree is the sign for initForm to build it again from the new study's map.
    visitTree->clear();
}

void VisitForm::buildTree()
{
    const VisitMap map = study->visitMap;
    // Ranges can be very large, so the sum is kept wide and cut to MaxVisits before it is narrowed
    // to int for the progress bar.
    unsigned long long total = 0;
    for (const VisitRecord *r : map.records)
        if (r && r->isInterim)
            total += r->visitCount();
    const int range = int(qMin<unsigned long long>(total, MaxVisits));
    QProgressDialog progress(
        tr("Preparing assessments. Please wait..."), tr("Cancel"), 0, range, QApplication::activeWindow());
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumSize(350, 150);
    progress.setMinimumDuration(1);
    auto *cancel = new QPushButton(tr("Cancel"), &progress);
    cancel->setEnabled(false);
    progress.setCancelButton(cancel);
    if (auto *label = progress.findChild<QLabel *>())
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    int made = 0;
    bool cut = false;
    for (const VisitRecord *r : map.records) {
        if (!r || !r->isInterim)
            continue;
        auto *group = new QTreeWidgetItem(visitTree);
        QString text = r->visitText;
        if (r->visitCount() > 0)
            text += QLatin1Char(' ') + map.getLabel(r->visit) + QLatin1Char('+');
        group->setText(0, text);
        group->setText(1, QString::number(r->visit));
        // A group past the limit still gets its row but no children, so initForm hides it.
        if (made >= MaxVisits) {
            cut = true;
            continue;
        }
        // One visit more than the room left is asked for, to tell a full tree from a cut one. With
        // 99990 made, 11 are asked for: ten are added and an eleventh, if there is one, sets cut.
        const QList<int> visits = r->getVisitList(MaxVisits - made + 1);
        QList<QTreeWidgetItem *> children;
        for (int v : visits) {
            if (made >= MaxVisits) {
                cut = true;
                break;
            }
            auto *child = new QTreeWidgetItem();
            child->setText(0, QString::number(v) + QStringLiteral(" : ") + map.getLabel(v));
            child->setText(1, QString::number(v));
            child->setCheckState(0, Qt::Unchecked);
            children << child;
            ++made;
            // Every hundredth visit moves the bar and lets the dialog repaint; doing so for each
            // one would slow the build.
            if (made % 100 == 0) {
                progress.setValue(made);
                QCoreApplication::processEvents();
                if (progress.wasCanceled())
                    break;
            }
        }
        // The children are attached in one call, which spares the tree an update for each row.
        group->addChildren(children);
    }
    progress.setValue(range);
    progress.close();
    if (cut)
        MesgForm::warning(this, windowTitle(),
            tr("The interim assessments hold more than %1 visits: only the first %1 are listed.").arg(MaxVisits));
}

void VisitForm::initForm(const QList<int> &existingVisits)
{
    // The tree is built once for a study. Later runs reuse it and only reset the ticks and what is
    // hidden.
    if (study && visitTree->topLevelItemCount() == 0)
        buildTree();
    QTreeWidgetItem *first = nullptr;
    int shownGroups = 0;
    for (int g = 0; g < visitTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = visitTree->topLevelItem(g);
        bool anyShown = false;
        for (int c = 0; c < group->childCount(); ++c) {
            QTreeWidgetItem *child = group->child(c);
            child->setCheckState(0, Qt::Unchecked);
            const bool has = existingVisits.contains(child->text(1).toInt());
            child->setHidden(has);
            anyShown = anyShown || !has;
        }
        // A group shows only while at least one of its visits can still be added; one without
        // children is hidden too.
        group->setHidden(!anyShown);
        if (anyShown) {
            ++shownGroups;
            if (!first)
                first = group;
        }
    }
    if (first) {
        visitTree->setFocus();
        visitTree->setCurrentItem(first);
        first->setSelected(true);
        // A single group is opened at once, as there is no choice to make between groups.
        if (shownGroups == 1)
            first->setExpanded(true);
        mesgLbl->setText(tr("Open and select the assessments you wish to add:"));
    } else {
        mesgLbl->setText(tr("No more assessments available."));
    }
    // The ticks were cleared above, so the list and the button must start empty with them.
    selectedVisits.clear();
    okBtn->setEnabled(false);
}

void VisitForm::slotItemSelected(QTreeWidgetItem *item, int column)
{
    if (!item || column != 0)
        return;
    const int number = item->text(1).toInt();
    // Groups carry a number in column 1 as well, so the parent tells a visit from a group.
    const bool isVisit = item->parent() != nullptr;
    if (isVisit && item->checkState(0) != Qt::Unchecked) {
        // A click beside the box also arrives here with the tick unchanged, so a number already
        // listed is not added twice.
        if (!selectedVisits.contains(number))
            selectedVisits.append(number);
    } else {
        selectedVisits.removeOne(number);
    }
    okBtn->setEnabled(!selectedVisits.isEmpty());
}

void VisitForm::collapseAll()
{
    for (int g = 0; g < visitTree->topLevelItemCount(); ++g)
        visitTree->topLevelItem(g)->setExpanded(false);
}

void VisitForm::slotOk()
{
    // Rebuilding from the boxes gives the visits in tree order, not click order: ticking 30 and
    // then 10 returns 10, 30 when 10 stands first in the tree.
    selectedVisits.clear();
    for (int g = 0; g < visitTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = visitTree->topLevelItem(g);
        for (int c = 0; c < group->childCount(); ++c) {
            QTreeWidgetItem *child = group->child(c);
            if (!child->isHidden() && child->checkState(0) == Qt::Checked)
                selectedVisits.append(child->text(1).toInt());
        }
    }
    collapseAll();
    accept();
}

void VisitForm::slotCancel()
{
    collapseAll();
    reject();
}

void VisitForm::setPreference(int preferences)
{
    // When both bits are set 0x800 wins, so 0x1800 gives 0x800; neither bit gives 0, the form with
    // both parts.
    const int mode = (preferences & 0x800) ? 0x800 : (preferences & 0x1000) ? 0x1000 : 0;
    // Only the texts in column 0 are rewritten, and only when the mode changes. The numbers in
    // column 1, the ticks and the hidden rows stay as they are.
    if (mode != labelMode && study) {
        const VisitMap map = study->visitMap;
        for (int g = 0; g < visitTree->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = visitTree->topLevelItem(g);
            const int number = group->text(1).toInt();
            if (const VisitRecord *r = map.getVisitRecord(number)) {
                const QString label = map.getLabel(number);
                if (mode == 0x800)
                    group->setText(0, r->visitText);
                else if (mode == 0x1000)
                    group->setText(0, label + QLatin1Char('+'));
                else
                    group->setText(0, r->visitText + QStringLiteral(" : ") + label + QLatin1Char('+'));
            }
            for (int c = 0; c < group->childCount(); ++c) {
                QTreeWidgetItem *child = group->child(c);
                const QString v = child->text(1);
                const QString label = map.getLabel(v.toInt());
                child->setText(0, mode == 0x800 ? v : mode == 0x1000 ? label : v + QStringLiteral(" : ") + label);
            }
        }
    }
    labelMode = mode;
}

int VisitForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("VisitForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("VisitForm"), windowTitle(), mesgLbl->text());
        // No event loop runs for a queued answer, and neither slotOk nor slotCancel is called;
        // result() still has to match the value returned.
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
