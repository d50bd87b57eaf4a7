#include "views/gui/ViewSelect.h"

#include "model/Study.h"
#include "views/core/ViewDataList.h"
#include "widgets/ModalSeam.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

ViewSelect::ViewSelect(QWidget *parent)
    : QDialog(parent)
    , list(new QListWidget(this))
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Select By View"));
    auto *box = new QVBoxLayout(this);
    box->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ViewSelect::choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, this, &ViewSelect::choose);
}

void ViewSelect::setStudy(Study *s, int mode)
{
    study = s;
    selectMode = mode;
}

int ViewSelect::setViewDataList(ViewDataList *views, bool module, int plate)
{
    list->clear();
    if (!views)
        return 0;
    for (const ViewData *v : views->getRecords()) {
        if (v->getName().isEmpty() || (module && !v->isModViewData()))
            continue;
        if (plate > 0 && (v->isModViewData() || v->fields.value(2).toInt() != plate))
            continue;
        const QString desc = v->fields.value(1).trimmed();
        list->addItem(desc.isEmpty() ? v->getName() : QStringLiteral("%1 - %2").arg(v->getName(), desc));
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    return list->count();
}

QStringList ViewSelect::entries() const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

int ViewSelect::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ViewSelect"), &answer)) {
        if (answer >= 0 && answer < list->count()) {
            list->setCurrentRow(answer);
            choose();
            return 1;
        }
        return 0;
    }
    return QDialog::exec();
}

void ViewSelect::choose()
{
    QListWidgetItem *item = list->currentItem();
    if (!item)
        return;
    accept();
    emit ViewSelected(item->text());
}
