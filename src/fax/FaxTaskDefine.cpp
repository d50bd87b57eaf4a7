#include "fax/FaxTaskDefine.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

FaxTaskDefine::FaxTaskDefine(QWidget *parent, bool import)
    : QDialog(parent)
    , importMode(import)
{ }

int FaxTaskDefine::exec()
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("FaxTaskDefine"), &answer))
        return answer;
    return QDialog::exec();
}
