#include "qc/gui/FindQuery.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SubjectForm.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QTreeWidget>

FindQuery::FindQuery(Study *s, QWidget *parent)
    : QDialog(parent)
    , study(s)
{
    setupUi(this);
}

FindQuery::~FindQuery() = default;

QTreeWidgetItem *FindQuery::setSiteItem(QTreeWidgetItem *item)
{
    return siteItem = item;
}
void FindQuery::setEdcTask(EdcTask *task)
{
    edcTask = task;
}
void FindQuery::refreshFilter() { }
void FindQuery::setProbList(const QList<int> &, const QStringList &) { }
QString FindQuery::getPatientList() const
{
    return QStringLiteral("*");
}
QString FindQuery::getVisitList() const
{
    return QStringLiteral("*");
}
QString FindQuery::getPlateList() const
{
    return QStringLiteral("*");
}
QString FindQuery::getQcProb() const
{
    return QStringLiteral("*");
}
QString FindQuery::getCreateList() const
{
    return QStringLiteral("*");
}
QString FindQuery::getModifyList() const
{
    return QStringLiteral("*");
}
QString FindQuery::getResolveList() const
{
    return QStringLiteral("*");
}
QString FindQuery::getQcStatus() const
{
    return QStringLiteral("*");
}
QString FindQuery::getQcUsage() const
{
    return QStringLiteral("*");
}
QString FindQuery::getQcType() const
{
    return QStringLiteral("*");
}
bool FindQuery::usesCriteriaPids()
{
    return false;
}
bool FindQuery::verifySpec()
{
    return false;
}
bool FindQuery::searchItem(QTreeWidgetItem *) const
{
    return false;
}
QTreeWidgetItem *FindQuery::currItem() const
{
    return nullptr;
}
QTreeWidgetItem *FindQuery::nextItem(QTreeWidgetItem *) const
{
    return nullptr;
}
void FindQuery::doSearch() { }
void FindQuery::doFilter() { }
void FindQuery::slotFind() { }
void FindQuery::slotCancel()
{
    reject();
}
void FindQuery::slotPlateLookup() { }
void FindQuery::slotVisitLookup() { }
void FindQuery::slotPatientLookup() { }
void FindQuery::slotPlateSelected(const QString &) { }
void FindQuery::slotVisitSelected(const QString &) { }
void FindQuery::slotCustomContextMenuRequested() { }
void FindQuery::slotSpecChanged() { }
void FindQuery::slotQcProbLookup() { }
void FindQuery::slotQcProbSelected(const QString &) { }
bool FindQuery::eventFilter(QObject *watched, QEvent *event)
{
    return QDialog::eventFilter(watched, event);
}
void FindQuery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}
QList<QLineEdit *> FindQuery::criterionEdits() const
{
    return {};
}
void FindQuery::showMesg(const QString &, bool) { }
QList<int> FindQuery::matchingChildren() const
{
    return {};
}
void FindQuery::applyFilter(const QList<int> &) { }
void FindQuery::placeBelow(QDialog *, QWidget *) { }
