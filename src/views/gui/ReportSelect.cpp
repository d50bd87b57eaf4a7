#include "views/gui/ReportSelect.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "views/core/ReportData.h"
#include "widgets/ModalSeam.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ReportSelect::ReportSelect(QWidget *parent)
    : QDialog(parent)
    , list(new QListWidget(this))
{
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *box = new QVBoxLayout(this);
    box->addWidget(list);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *run = buttons->addButton(tr("&Run"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    box->addWidget(buttons);
    // Until the chooser is built a list always runs whole.
    connect(run, &QPushButton::clicked, this, [this] {
        if (list->currentRow() >= 0)
            chooseList(list->currentRow(), -1);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 260);
}

void ReportSelect::setStudy(Study *s, int mode)
{
    study = s;
    selectMode = mode;
    if (mode == 2)
        setWindowTitle(tr("Ostrella - Select Report List"));
}

void ReportSelect::setReportDataList(ReportDataList *lists, bool)
{
    shown.clear();
    chosenText.clear();
    chosenIndex = -1;
    if (!lists || !study)
        return;
    // The lists' own users decide who may run them, as the server does.
    const EdcUserPerm *perm = study->getUserPerm();
    const QStringList roles = perm ? perm->getRoleNames() : QStringList();
    const QString login = study->getUserName();
    QList<const ReportData *> usable;
    int width = 0;
    for (const ReportData *r : lists->getRecords())
        if (r->useReport(login, roles)) {
            usable.append(r);
            width = std::max(width, int(r->getName().size()));
        }
    for (const ReportData *r : usable) {
        const QString description = r->fields.value(1);
        shown.append(description.isEmpty() ? r->getName()
                                           : r->getName().leftJustified(width) + QStringLiteral(" - ") + description);
    }
    list->clear();
    list->addItems(shown);
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void ReportSelect::chooseList(int row, int index)
{
    chosenText = shown.value(row);
    chosenIndex = index;
    if (index >= 0)
        emit RunSelectedReport();
    else
        accept();
}

int ReportSelect::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ReportSelect"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("ReportSelect"), windowTitle(), shown.join(QLatin1Char('\n')));
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
