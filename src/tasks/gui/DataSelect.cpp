#include "tasks/gui/DataSelect.h"

#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

DataSelect::DataSelect(QWidget *parent)
    : QDialog(parent)
{ }

int DataSelect::exec()
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("DataSelect"), &answer))
        return answer;
    return QDialog::exec();
}
