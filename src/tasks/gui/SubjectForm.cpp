/*
 * Builds a patient list from several criteria, joined by ANY (union) or ALL (intersection). Each
 * CriteriaForm keeps its own patient list and signals changes; slotCheckCriteria then updates the
 * message and the Done button, and slotCriteriaRetrieved also merges the lists into pidList once
 * every criterion is retrieved. getCriteria and setCriteria turn the whole set into one text and
 * back. criteriaList, the layout and activeIndex describe the same widgets and must change
 * together.
 */
#include "tasks/gui/SubjectForm.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/CriteriaForm.h"
#include "util/RangeLists.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Starts each criterion in the saved text. getCriteria writes it and setCriteria splits on it, so
// a criterion's own text must not contain it.
const QString marker = QStringLiteral("VX_CRITERIA=");

} // namespace

SubjectForm::SubjectForm(QWidget *parent, bool retrieve)
    : QDialog(parent)
    , retrieveMode(retrieve)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Patients"));
    resize(600, 639);
    matchBox->addItem(tr("ANY"));
    matchBox->addItem(tr("ALL"));
    matchBox->setCurrentIndex(0);
    // matchMode holds the fixed English word, whatever language the box shows, because it goes
    // into the criteria text and is compared in the code.
    matchMode = QStringLiteral("ANY");
    criteriaFrame = new QFrame;
    criteriaFrame->setFrameShape(QFrame::Box);
    criteriaFrame->setFrameShadow(QFrame::Sunken);
    criteriaFrame->setLineWidth(0);
    criteriaFrame->setBackgroundRole(QPalette::Dark);
    criteriaFrame->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(criteriaFrame);
    outer->setContentsMargins(0, 0, 0, 0);
    criteriaLayout = new QVBoxLayout;
    criteriaLayout->setContentsMargins(1, 1, 1, 1);
    criteriaLayout->setSpacing(8);
    outer->addLayout(criteriaLayout);
    outer->addStretch(1);
    criteriaArea->setWidget(criteriaFrame);
    mesgLbl->clear();
    remBtn->setEnabled(false);
    doneBtn->setEnabled(false);
    // Starting a running timer restarts it, so several criteria added in a row, as by setCriteria,
    // cause a single scroll 100 ms after the last one.
    viewportTimer.setSingleShot(true);
    viewportTimer.setInterval(100);
    // Connected after the box is filled, so that filling it does not run the slot on a half-built
    // form.
    connect(matchBox, &QComboBox::currentIndexChanged, this, &SubjectForm::slotMatchChanged);
    connect(cancelBtn, &QPushButton::clicked, this, &SubjectForm::slotCancel);
    connect(doneBtn, &QPushButton::clicked, this, &SubjectForm::slotDone);
    connect(addBtn, &QPushButton::clicked, this, &SubjectForm::slotAdd);
    connect(remBtn, &QPushButton::clicked, this, &SubjectForm::slotRemove);
    connect(&viewportTimer, &QTimer::timeout, this, &SubjectForm::updateViewport);
}

SubjectForm::~SubjectForm()
{
    pidList = rl_free(pidList);
}

void SubjectForm::setStudy(Study *s)
{
    study = s;
}

void SubjectForm::setEdcTask(EdcTask *task)
{
    edcTask = task;
}

// Leaves no criteria at all, and Done is enabled because an empty set may be accepted; exec adds
// the first criterion.
void SubjectForm::clear()
{
    activeIndex = -1;
    nextNumber = 1;
    completeCount = 0;
    mesgLbl->clear();
    remBtn->setEnabled(false);
    doneBtn->setEnabled(true);
    pidList = rl_free(pidList);
    while (!criteriaList.isEmpty()) {
        CriteriaForm *c = criteriaList.takeLast();
        criteriaLayout->removeWidget(c);
        delete c;
    }
    // The criteria are already gone here, so the slot that a change back from ALL triggers finds
    // nothing to merge.
    matchBox->setCurrentIndex(0);
    matchMode = QStringLiteral("ANY");
}

// Opens with one blank criterion to fill in, but keeps those left from an earlier opening or from
// setCriteria.
int SubjectForm::exec()
{
    if (study && edcTask && criteriaList.isEmpty())
        slotAdd();
    return QDialog::exec();
}

void SubjectForm::slotCancel()
{
    reject();
}

// Closing the window counts as Cancel: exec returns Rejected.
void SubjectForm::closeEvent(QCloseEvent *event)
{
    setResult(QDialog::Rejected);
    event->accept();
}

// The frame is the criterion's parent and criteriaList holds a plain pointer to it, so whoever
// deletes a criterion must take it off the list as well.
void SubjectForm::slotAdd()
{
    const int number = nextNumber++;
    auto *c = new CriteriaForm(number, criteriaFrame, retrieveMode);
    connect(c, &CriteriaForm::Activated, this, qOverload<CriteriaForm *>(&SubjectForm::setActive));
    connect(c, &CriteriaForm::CriteriaChanged, this, &SubjectForm::slotCheckCriteria);
    connect(c, &CriteriaForm::CriteriaRetrieved, this, &SubjectForm::slotCriteriaRetrieved);
    c->setEdcTask(study, edcTask);
    criteriaFrame->setUpdatesEnabled(false);
    criteriaLayout->addWidget(c);
    criteriaList.append(c);
    criteriaFrame->setUpdatesEnabled(true);
    slotCheckCriteria();
    setActive(int(criteriaList.size()) - 1);
    viewportTimer.start();
}

// Runs on a delay because the scroll bar's range does not grow until the layout has placed the new
// criterion.
void SubjectForm::updateViewport()
{
    QScrollBar *bar = criteriaArea->verticalScrollBar();
    if (bar && bar->isVisible())
        bar->setValue(bar->maximum());
}

// An index outside the list marks every criterion inactive but leaves activeIndex as it was.
void SubjectForm::setActive(int index)
{
    for (int i = 0; i < criteriaList.size(); ++i)
        criteriaList.at(i)->setActive(i == index);
    if (index >= 0 && index < criteriaList.size())
        activeIndex = index;
    remBtn->setEnabled(!criteriaList.isEmpty() && activeIndex >= 0);
}

void SubjectForm::setActive(CriteriaForm *criterion)
{
    setActive(int(criteriaList.indexOf(criterion)));
}

void SubjectForm::slotRemove()
{
    if (!removeAsk) {
        removeAsk = new AskForm(this);
        removeAsk->setMesg(tr("Ostrella - Remove Criteria"), tr("OK to remove this criteria?"), QString(), true);
        removeAsk->setOptionVisible(true, tr("Do not show this message again"));
        removeAsk->setButtonLabel(tr("&OK"), tr("&Cancel"));
        removeAsk->setMinimumSize(removeAsk->sizeHint());
    }
    // Once the option to hide the message is ticked, removal goes ahead without asking.
    if (!removeAsk->isOptionSelected() && removeAsk->exec() != 1)
        return;
    if (activeIndex < 0 || activeIndex >= criteriaList.size())
        return;
    CriteriaForm *c = criteriaList.takeAt(activeIndex);
    criteriaLayout->removeWidget(c);
    delete c;
    activeIndex = -1;
    remBtn->setEnabled(false);
    // Numbering goes on from the last criterion left: after removing 2 from 1, 2, 3 the next is 4,
    // after removing 3 it is 3 again.
    nextNumber = criteriaList.isEmpty() ? 1 : criteriaList.last()->criterionNumber + 1;
    // A sole survivor becomes active by itself; with more left, Remove stays disabled until the
    // user activates one.
    if (criteriaList.size() == 1)
        setActive(0);
    // The remaining criteria may all be retrieved already, so the merged list and its count are
    // worked out anew.
    slotCriteriaRetrieved();
}

void SubjectForm::slotMatchChanged()
{
    matchMode = matchBox->currentText() == tr("ALL") ? QStringLiteral("ALL") : QStringLiteral("ANY");
    slotCriteriaRetrieved();
}

QString SubjectForm::incompleteText(int incomplete) const
{
    return incomplete == 1 ? tr("%1 incomplete criterion").arg(incomplete)
                           : tr("%1 incomplete criteria").arg(incomplete);
}

// With three criteria of which one is complete, the message reads "2 incomplete criteria" and Done
// is disabled. An empty set leaves Done enabled.
void SubjectForm::slotCheckCriteria(bool)
{
    completeCount = 0;
    mesgLbl->clear();
    doneBtn->setEnabled(false);
    for (const CriteriaForm *c : criteriaList)
        completeCount += c->isComplete ? 1 : 0;
    const int incomplete = int(criteriaList.size()) - completeCount;
    if (!criteriaList.isEmpty() && incomplete > 0)
        mesgLbl->setText(incompleteText(incomplete));
    doneBtn->setEnabled(criteriaList.isEmpty() || incomplete == 0);
}

void SubjectForm::slotCriteriaRetrieved()
{
    completeCount = 0;
    mesgLbl->clear();
    int retrieved = 0;
    for (const CriteriaForm *c : criteriaList) {
        completeCount += c->isComplete ? 1 : 0;
        retrieved += c->isRetrieved ? 1 : 0;
    }
    const int total = int(criteriaList.size());
    // One list still missing would make the count wrong, so nothing is merged until all are in.
    if (total > 0 && retrieved == total) {
        pidList = rl_free(pidList);
        const bool any = matchMode == QLatin1String("ANY");
        rl_node *result = nullptr;
        for (int i = 0; i < total; ++i) {
            const rl_node *list = criteriaList.at(i)->pidList;
            rl_node *next = nullptr;
            // The first list is always joined by union, since result is still empty and an
            // intersection with it would stay empty. For patients 1 to 3 and 2 to 4, ANY then
            // gives four patients and ALL gives two, 2 and 3.
            if (i == 0 || any)
                next = rl_union(result, list, 0);
            else
                next = rl_intersect(result, list, 0);
            // Each step makes a new list, so the previous intermediate one is freed; the
            // criteria's own lists are not touched.
            rl_free(result);
            result = next;
        }
        pidList = result;
        mesgLbl->setText(tr("%1 patients match").arg(pidList ? rl_nvalues(pidList, 1) : 0));
    } else if (total > 0 && completeCount < total) {
        mesgLbl->setText(incompleteText(total - completeCount));
    }
    doneBtn->setEnabled(total == 0 || completeCount == total);
}

// Outside retrieve mode the criteria are accepted as they stand, without looking for patients.
void SubjectForm::slotDone()
{
    if (!retrieveMode) {
        accept();
        return;
    }
    // Looping over a copy keeps the iteration steady while the slots that slotRetrieve may trigger
    // run.
    const QList<CriteriaForm *> list = criteriaList;
    for (CriteriaForm *c : list) {
        if (c->isComplete && !c->isRetrieved)
            c->slotRetrieve();
    }
    // An empty result keeps the dialog open with Done disabled until a later check enables it
    // again. A form without criteria is accepted.
    if (!criteriaList.isEmpty() && (!pidList || rl_nvalues(pidList, 1) == 0)) {
        QWidget *active = QApplication::activeWindow();
        MesgForm box(active ? active : this);
        box.setWindowTitle(active ? active->windowTitle() : windowTitle());
        box.setIcon(QMessageBox::Information);
        // The form can also be run while hidden, and the wording then speaks of records instead of
        // patients.
        box.setMesg(
            isVisible() ? tr("No patients match the criteria.") : tr("No records match the search criteria."), true);
        box.exec();
        doneBtn->setEnabled(false);
        return;
    }
    accept();
}

// Incomplete criteria are left out. Under ANY, the texts A and B give
// "VX_CRITERIA=ANY|AVX_CRITERIA=ANY|B"; the join puts the prefix before the second and later ones.
QString SubjectForm::getCriteria() const
{
    QStringList texts;
    for (const CriteriaForm *c : criteriaList) {
        if (c->isComplete)
            texts << c->getCriteria();
    }
    if (texts.isEmpty())
        return QString();
    const QString prefix = marker + matchMode + QLatin1Char('|');
    return prefix + texts.join(prefix);
}

// Replaces the present criteria. A criterion that cannot be read stays in the form and adds a line
// to errorText, and the remaining ones are still read; the result is false if there was any error.
bool SubjectForm::setCriteria(const QString &criteria)
{
    errorText.clear();
    clear();
    bool modeRead = false;
    const QStringList pieces = criteria.split(marker);
    for (const QString &piece : pieces) {
        QStringList fields = piece.split(QLatin1Char('|'));
        // Skips the empty piece that the split leaves before the first marker.
        if (fields.size() < 2)
            continue;
        const QString mode = fields.takeFirst();
        // The first mode found decides for the whole set, and anything other than "ALL" counts as
        // ANY.
        if (!modeRead && !mode.isEmpty()) {
            modeRead = true;
            matchBox->setCurrentIndex(mode == QLatin1String("ALL") ? 1 : 0);
        }
        slotAdd();
        CriteriaForm *c = criteriaList.last();
        // The criterion's text may contain "|" itself, so the fields after the mode are joined
        // again.
        if (!c->setCriteria(fields.join(QLatin1Char('|'))))
            errorText += c->errorText + QLatin1Char('\n');
    }
    return errorText.isEmpty();
}

QString SubjectForm::getTaskSpec(int patientCount) const
{
    QStringList items;
    for (int i = 0; i < criteriaList.size(); ++i) {
        const CriteriaForm *c = criteriaList.at(i);
        // The number is the position in the form, counting incomplete criteria too: if the second
        // of three is incomplete, the text lists #1 and #3.
        if (c->isComplete)
            items << QStringLiteral("#%1 [%2]").arg(i + 1).arg(c->getTaskSpec());
    }
    if (items.isEmpty())
        return QString();
    const QString header = matchMode == QLatin1String("ALL") ? tr("%1 patients match ALL of the criteria:")
                                                             : tr("%1 patients match ANY of the criteria:");
    const QString sep = QStringLiteral("\n    ");
    return header.arg(patientCount) + sep + items.join(sep);
}
