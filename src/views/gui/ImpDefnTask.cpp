/*
 * Shows the dialog modally, except when ModalSeam supplies an answer for this name, which exec
 * returns at once.
 */
#include "views/gui/ImpDefnTask.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

ImpDefnTask::ImpDefnTask(QWidget *parent)
    : QDialog(parent)
{ }

int ImpDefnTask::exec()
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ImpDefnTask"), &answer))
        return answer;
    return QDialog::exec();
}
