#include "status/HistoryForm.h"

#include "dataview/DataForm.h"
#include "model/Study.h"
#include "widgets/VXtreeWidget.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

HistoryForm::HistoryForm(HistoryMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
    , historyMenu(menu)
{
    setupUi(this);
    if (layout()) {
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->setSpacing(0);
    }
    list = new VXtreeWidget(historyFm, false);
    QSizePolicy policy = list->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    policy.setVerticalPolicy(QSizePolicy::Expanding);
    list->setSizePolicy(policy);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *box = new QVBoxLayout(historyFm);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(1);
    box->addWidget(list);
    historyFm->setLineWidth(0);

    list->setColumnCount(5);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({ QStringLiteral("\nDate & Time"), QStringLiteral("\nPatient"),
        QStringLiteral("       Data Records        \nFinal\tIncomplete\tPending"),
        QStringLiteral("    Queries  \nNew\tResolved"), QStringLiteral("    Reasons  \nNew\tRevised") });
    list->header()->setSectionsMovable(false);
    list->header()->setSectionsClickable(false);
    list->header()->setDefaultAlignment(Qt::AlignLeft);
    const QFontMetrics fm(list->font());
    list->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("Date & Time")) + 10);
    list->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("Patient")) + 10);
    list->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral(" Final  Incomplete  Pending ")) + 10);
    list->setColumnWidth(3, fm.horizontalAdvance(QStringLiteral(" New  Resolved ")) + 10);

    connect(list, &QWidget::customContextMenuRequested, this, &HistoryForm::slotContextMenuRequested);
    // Close, Exit and the View rows reach the page through its base.
}

void HistoryForm::setStudy(Study *s)
{
    ViewPage::setStudy(s);
    study = s;
    if (s)
        historyLbl->setText(QStringLiteral("Database modifications history not available"));
}

void HistoryForm::slotShowHistory(EDC_HistoryShowMenu mode)
{
    showMode = mode;
    const int i = int(mode);
    const QString label = i >= 0 && i < int(EDC_HistoryShowMenu_COUNT) ? tr(EDC_HistoryShowMenu_LABEL[i]) : QString();
    emit ShowMessage(tr("Show = ") + label);
}

void HistoryForm::slotContextMenuRequested()
{
    if (!historyMenu)
        return;
    if (QMenu *menu = historyMenu->historyPopupMenu())
        menu->exec(QCursor::pos());
}

void HistoryForm::slotGotoEdcTab(int view)
{
    if (view == 6 && dataWin && !dataWin->closeSite()) {
        setCurrentView(5);
        return;
    }
    emit GotoEdcTab(view);
}
