// The helpers that the field search, the module search and the query and
// reason search share.

#include "lists/gui/SearchShared.h"

#include "login/EdcUserPerm.h"
#include "model/VXdateTime.h"
#include "qc/gui/images/qclist_icons.xpm.h"
#include "status/select/ListSelect.h"
#include "tasks/EdcTask.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>

namespace searchshared {

QString criterion(const QLineEdit *box)
{
    const QString text = box->text().simplified();
    return text.isEmpty() ? QStringLiteral("*") : text;
}

QString expressionCriterion(const QLineEdit *box)
{
    const QString text = box->text().trimmed();
    return text.isEmpty() ? QStringLiteral("*") : text;
}

QString programCriterion(bool defining, const QGroupBox *group, const QLineEdit *name)
{
    if (!defining && !group->isChecked())
        return QString();
    return name->text().trimmed();
}

void showErrorBox(QWidget *parent, const QString &title, const QString &text, bool wrap, int margin)
{
    MesgForm box(parent);
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text, wrap);
    // The size hint depends on the message, so it is read after setMesg(). The margin is added
    // once to each dimension: a hint of 300 by 120 with margin 20 gives at least 320 by 140.
    box.setMinimumSize(box.sizeHint() + QSize(margin, margin));
    box.exec();
}

bool askApplyFilter(QWidget *parent, const char *context, const QString &title, const QString &found)
{
    AskForm ask(parent);
    ask.setMesg(title, found, QCoreApplication::translate(context, "Do you wish to apply the filter?"), true);
    ask.setButtonLabel(QCoreApplication::translate(context, "&Yes"), QCoreApplication::translate(context, "&No"));
    ask.setMinimumSize(ask.sizeHint());
    // Only the result 1 counts as Yes; every other result returns false.
    return ask.exec() == 1;
}

bool beginTaskSet(
    EdcTask *task, ListSelect *select, const char *context, int count, bool add, const TaskMode *view, bool *newSet)
{
    const int before = task->taskCount();
    *newSet = !add || int(task->getSelectMode()) == 0;
    const QString message = *newSet
        ? QCoreApplication::translate(context, "%1 data records match the search criteria.<br>Create new task set?")
              .arg(count)
        : QCoreApplication::translate(
            context, "%1 data records match the search criteria.<br>Merge with %2 previous selected records?")
              .arg(count)
              .arg(before);
    select->setMesg(message, !*newSet);
    // With a view the left side is false, so the question is never run.
    if (!view && select->exec() != 1)
        return false;
    // A merge skips this block: the task keeps its records and modes, and what select holds is not
    // read.
    if (view || *newSet) {
        task->clear();
        task->setSelectMode(EDC_Select(5));
        task->setWorkMode(view ? view->workMode : select->getWorkMode());
        task->signLevel = view ? view->signLevel : select->signOffLevel();
        task->doEc = view ? view->doEc : select->isDoEc();
        task->workModeChosen = true;
        task->signLevelChosen = true;
    }
    return true;
}

int clampSignOffLevel(const EdcUserPerm *perm, int level)
{
    // With user levels 2 and 5, a request for 4 gives 2, a request for 1 gives 2 as the lowest,
    // and 5 stays 5. Without a permission object or any levels the request passes unchanged.
    const QList<int> levels = perm ? perm->signOffLevels() : QList<int>();
    if (levels.isEmpty() || levels.contains(level))
        return level;
    // -1 means that no level at or below the request has been found; level 0 is a valid find.
    int below = -1;
    int lowest = levels.first();
    for (int l : levels) {
        lowest = qMin(lowest, l);
        if (l <= level)
            below = qMax(below, l);
    }
    return below >= 0 ? below : lowest;
}

QString viewTitle(const QStringList &fields)
{
    // value() gives an empty string for an absent field, so a list with only a name yields just
    // the name.
    const QString name = fields.value(0);
    const QString desc = fields.value(1);
    return desc.isEmpty() ? name : name + QStringLiteral(" - ") + desc;
}

QPixmap criteriaPicture()
{
    return QPixmap(link_go_xpm);
}

QString viewCriteria(const QString &criteria)
{
    const QLatin1String marker("VX_CRITERIA=");
    if (criteria.isEmpty())
        return criteria;
    QString text = criteria;
    // One marker goes at each turn while two stand at the front, so exactly one is left:
    // "VX_CRITERIA=VX_CRITERIA=a" becomes "VX_CRITERIA=a". A bare "a" gets its marker in the
    // return.
    while (text.startsWith(marker) && text.mid(marker.size()).startsWith(marker))
        text.remove(0, marker.size());
    return text.startsWith(marker) ? text : marker + text;
}

TaskMode decodeViewTaskMode(int number, const EdcUserPerm *perm)
{
    TaskMode mode;
    // For example, 231 gives sign-off level 2, work mode 3 and edit checks, since it is odd; 230
    // gives the same without them. A smaller number keeps the defaults of TaskMode, but its level
    // 1 is still clamped below.
    if (number >= 100) {
        mode.signLevel = number / 100;
        mode.workMode = (number % 100) / 10;
        mode.doEc = number % 2 == 1;
    }
    mode.signLevel = clampSignOffLevel(perm, mode.signLevel);
    return mode;
}

int recordStampDay(const QString &stamp, int startYear)
{
    QString text = stamp.trimmed();
    const int blank = text.indexOf(QLatin1Char(' '));
    // A first character that is no digit marks a login in front. In "monitor 26/11/02 10:00:00"
    // the blank is at 7, the rest starts at "26/11/02", and left(8) then drops the time.
    if (!text.isEmpty() && !text.at(0).isDigit() && blank > 0)
        text = text.mid(blank + 1).trimmed();
    VXdateTime dt;
    return dt.toVXjulian(text.left(8), QStringLiteral("YY/MM/DD"), startYear, 0);
}

void showViewCancelled(const QString &title, const QString &text)
{
    // The caller passes no parent, so the box belongs to whichever window is active.
    MesgForm box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setMesg(text, false);
    box.setMinimumSize(box.sizeHint() + QSize(20, 10));
    box.exec();
}

} // namespace searchshared
