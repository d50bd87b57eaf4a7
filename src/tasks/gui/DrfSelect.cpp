#include "tasks/gui/DrfSelect.h"

#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

DrfSelect::DrfSelect(QWidget *parent)
    : QDialog(parent)
{ }

int DrfSelect::exec()
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("DrfSelect"), &answer))
        return answer;
    return QDialog::exec();
}
