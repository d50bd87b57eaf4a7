#include "tasks/gui/TaskDefine.h"

#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

TaskDefine::TaskDefine(QWidget *parent, bool import)
    : QDialog(parent)
    , importMode(import)
{ }

int TaskDefine::exec()
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("TaskDefine"), &answer))
        return answer;
    return QDialog::exec();
}
