/*
 * Filters a study's views down to those this user may see, shows them as labelled rows, and hands
 * the chosen or deleted row to its listeners as text through signals. setStudy comes first,
 * because it fixes the mode and the module ids that setViewDataList filters by, and it empties the
 * list. setViewDataList then fills the rows, and exec shows the dialog. Row 0 has a special role:
 * in definition mode it can hold the "New View" entry, and the delete code depends on that
 * position.
 */
#include "views/gui/ViewSelect.h"

#include "login/EdcUserPerm.h"
#include "model/Module.h"
#include "model/Study.h"
#include "net/DB.h"
#include "views/core/ViewDataList.h"
#include "widgets/AskForm.h"
#include "widgets/ModalSeam.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Both builds the row and recognises it later, so the two uses must keep giving the same text.
QString newViewText()
{
    return QCoreApplication::translate("QCoreApplication", "New View");
}

// A row's text after its "Plate 005:" or "Module 9:" label.
QString rowViewText(const QString &row)
{
    // Only the first colon splits, so "Plate 005:  Labs: A - Week 1" gives "Labs: A - Week 1":
    // later colons and the description stay in the text.
    return row.section(QLatin1Char(':'), 1).trimmed();
}

} // namespace

ViewSelect::ViewSelect(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // Closing this dialog as the last visible window must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    okBtn->setText(tr("Select"));
    connect(viewBox, &QListWidget::itemDoubleClicked, this, &ViewSelect::slotViewSelected);
    connect(viewBox, &QListWidget::currentRowChanged, this, &ViewSelect::slotEnableDelete);
    connect(okBtn, &QPushButton::clicked, this, &ViewSelect::slotOkBtn);
    connect(delBtn, &QPushButton::clicked, this, &ViewSelect::slotDeleteBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &ViewSelect::slotCancelBtn);
    // Mouse events of a list widget arrive at its viewport, so the filter has to sit there and not
    // on viewBox.
    viewBox->viewport()->installEventFilter(this);
}

void ViewSelect::setStudy(Study *s, int m)
{
    study = s;
    mode = ViewSelectMode(m);
    viewList = nullptr;
    allowNew = false;
    viewBox->clear();
    moduleIds.clear();
    cancelBtn->setText(mode == DefineViews ? tr("Close") : tr("Cancel"));
    setWindowTitle(mode == SelectByView ? tr("Ostrella - Select by View") : tr("Ostrella - Views"));
    // With a null study moduleIds stays empty, and setViewDataList returns 0 before it touches the
    // list.
    if (s)
        for (const Module *module : s->getModuleListByValue(false))
            moduleIds.append(int(module->getID()));
}

// A view must pass two tests to get a row: its plate or module must be available, then the user
// must have a right to the view itself. Administrators skip only the second test.
int ViewSelect::setViewDataList(ViewDataList *list, bool newAllowed, int plate)
{
    if (!study)
        return 0;
    const EdcUserPerm *perm = study->getUserPerm();
    const QStringList roles = perm ? perm->getRoleNames() : QStringList();
    const QString login = study->getUserName();
    const DB *db = study->getDB();
    const bool admin = db && (db->isSysAdmin() || db->isStudyAdmin(study->getNumber()));

    viewList = list;
    allowNew = newAllowed;
    viewBox->clear();
    delBtn->setVisible(mode == DefineViews);
    delBtn->setEnabled(mode == DefineViews && allowNew);

    QStringList rows;
    if (list)
        for (const ViewData *v : list->views) {
            QString label;
            if (v->isModViewData()) {
                // A view on a module that the study does not list gets no row, even for an
                // administrator.
                if (!moduleIds.contains(v->getModID()))
                    continue;
                label = tr("Module %1:  ").arg(v->getModID());
            } else {
                const int number = v->fields.value(2).toInt();
                // Queries, reasons and lost pages belong to no plate.
                const bool anyPlate = number == 510 || number == 511 || number == 999;
                // Without a permission object every view of a numbered plate is hidden.
                if (!anyPlate && (!perm || !perm->isPlateVisible(unsigned(number))))
                    continue;
                label = tr("Plate %1:  ").arg(number, 3, 10, QLatin1Char('0'));
            }
            // Definition mode demands ownership, while the other modes also accept views the user
            // may merely use.
            if (!admin && !v->ownView(login, roles) && (mode == DefineViews || !v->useView(login, roles)))
                continue;
            QString row = label + v->getName();
            const QString desc = v->fields.value(1);
            if (!desc.isEmpty())
                row += QStringLiteral(" - ") + desc;
            rows.append(row);
        }
    // The rows sort as plain text, which is why plate numbers are padded: "005" comes before
    // "012", where a bare "5" would follow "12".
    std::sort(rows.begin(), rows.end());

    int chosen = 0;
    if (mode == ListViews)
        for (int i = 0; i < rows.size(); ++i) {
            // For "Plate 005:  Labs" the label is "Plate 005" and its second word reads as 5. With
            // no match the first row stays chosen.
            const QString label = rows.at(i).section(QLatin1Char(':'), 0, 0);
            if (label.startsWith(QLatin1String("Plate"))
                && label.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty).toInt() == plate) {
                chosen = i;
                break;
            }
        }
    // Added after the sort so that it stays at row 0. The index in chosen is not shifted by this,
    // since it is searched for only in ListViews mode.
    if (mode == DefineViews && allowNew)
        rows.prepend(newViewText());
    viewBox->addItems(rows);
    // A change of row runs slotEnableDelete, which then sets the state of the delete button and
    // the text of the OK button.
    if (!rows.isEmpty())
        viewBox->setCurrentRow(chosen);
    return int(rows.size());
}

QStringList ViewSelect::entries() const
{
    QStringList out;
    for (int i = 0; i < viewBox->count(); ++i)
        out << viewBox->item(i)->text();
    return out;
}

// A prepared answer is a row index, not a result code: a valid one goes through slotOkBtn and so
// emits ViewSelected, and one out of range counts as a cancel.
int ViewSelect::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ViewSelect"), &answer)) {
        if (answer >= 0 && answer < viewBox->count()) {
            viewBox->setCurrentRow(answer);
            slotOkBtn();
            return 1;
        }
        return 0;
    }
    return QDialog::exec();
}

void ViewSelect::slotEnableDelete(int row)
{
    delBtn->setEnabled(row > 0 && allowNew);
    okBtn->setText(allowNew && row == 0 ? newViewText() : tr("Select"));
}

void ViewSelect::slotViewSelected(QListWidgetItem *item)
{
    if (!item)
        return;
    QString text = item->text();
    // "New View" has no colon, so rowViewText would turn it into an empty string; it is sent
    // whole.
    if (text != newViewText())
        text = rowViewText(text);
    emit ViewSelected(text);
    accept();
}

void ViewSelect::slotOkBtn()
{
    slotViewSelected(viewBox->currentItem());
}

void ViewSelect::slotDeleteBtn()
{
    const int row = viewBox->currentRow();
    // Covers both no current row (-1) and row 0, in step with slotEnableDelete.
    if (row <= 0)
        return;
    const QString text = viewBox->item(row)->text();
    AskForm ask(this);
    // The message is rich text, so a "<" or "&" in the row is escaped to show as typed.
    ask.setMesg(tr("Ostrella - Delete View"),
        tr("You are about to delete view:<br><b>%1</b>").arg(text.toHtmlEscaped()),
        tr("This operation can not be undone. Are you sure you wish to delete this view?"), true);
    ask.setButtonLabel(tr("Yes, delete it"), tr("No, do not delete"));
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
    if (ask.exec() == QDialog::Accepted)
        emit ViewDeleted(rowViewText(text));
}

void ViewSelect::slotCancelBtn()
{
    reject();
}

bool ViewSelect::eventFilter(QObject *watched, QEvent *event)
{
    // A click on empty list space keeps the current row.
    if (watched == viewBox->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!viewBox->itemAt(mouse->position().toPoint()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
