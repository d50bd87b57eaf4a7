#include "tasks/gui/TaskSelect.h"

#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskData.h"
#include "widgets/ModalSeam.h"

TaskSelect::TaskSelect(QWidget *parent)
    : QDialog(parent)
{ }

int TaskSelect::setTaskList(TaskList *list, bool)
{
    return list ? list->count() : 0;
}

int TaskSelect::exec()
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("TaskSelect"), &answer))
        return answer;
    return QDialog::exec();
}
