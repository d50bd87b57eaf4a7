#include "tasks/gui/AllSelect.h"

#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

AllSelect::AllSelect(QWidget *parent)
    : QDialog(parent)
{ }

void AllSelect::setModeLevel(EdcTask *t, EDC_Work mode, int level, bool checks)
{
    if (t)
        task = t;
    workMode = mode;
    workLevel = level;
    runChecks = checks;
}

void AllSelect::getModeLevel(EDC_Work &mode, int &level, bool &checks) const
{
    mode = workMode;
    level = workLevel;
    checks = runChecks;
}

void AllSelect::apply()
{
    if (!task)
        return;
    task->clear();
    task->setSelectMode(EDC_Select(0));
    task->setWorkMode(int(workMode));
    task->signLevel = workLevel;
    task->doEc = runChecks;
}

void AllSelect::autoSelectAll(EDC_Work mode)
{
    workMode = mode;
    if (task)
        workLevel = task->getPrefSaveLevel();
    apply();
}

int AllSelect::exec()
{
    int answer = QDialog::Accepted;
    if (!ModalSeam::takeNextAnswer(QStringLiteral("AllSelect"), &answer))
        answer = QDialog::exec();
    if (answer == QDialog::Accepted)
        apply();
    return answer;
}
