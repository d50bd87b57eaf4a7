#include "fax/RawSelect.h"

#include "model/Study.h"

#include "widgets/ModalSeam.h"

int RawSelect::exec()
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("RawSelect"), &answer))
        return answer;
    return QDialog::exec();
}
