#include "views/gui/ViewDefine.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

ViewDefine::ViewDefine(QWidget *parent, bool)
    : QDialog(parent)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Define Views"));
}

int ViewDefine::exec()
{
    int answer = 0;
    ModalSeam::takeNextAnswer(QStringLiteral("ViewDefine"), &answer);
    ModalSeam::noteShown(QStringLiteral("ViewDefine"), windowTitle(), QString());
    setResult(answer);
    return answer;
}
