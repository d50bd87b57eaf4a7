#include "views/gui/ImpDefnReport.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

ImpDefnReport::ImpDefnReport(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_QuitOnClose, false);
}

int ImpDefnReport::exec()
{
    int answer = 0;
    ModalSeam::takeNextAnswer(QStringLiteral("ImpDefnReport"), &answer);
    ModalSeam::noteShown(QStringLiteral("ImpDefnReport"), windowTitle(), QString());
    setResult(answer);
    return answer;
}
