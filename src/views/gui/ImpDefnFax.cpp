/*
 * Runs the dialog modally unless ModalSeam has an answer waiting under this name, which is then
 * returned directly.
 */
#include "views/gui/ImpDefnFax.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

ImpDefnFax::ImpDefnFax(QWidget *parent)
    : QDialog(parent)
{ }

int ImpDefnFax::exec()
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ImpDefnFax"), &answer))
        return answer;
    return QDialog::exec();
}
