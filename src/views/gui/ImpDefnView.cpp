#include "views/gui/ImpDefnView.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

ImpDefnView::ImpDefnView(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Import Views"));
}

int ImpDefnView::exec()
{
    int answer = 0;
    ModalSeam::takeNextAnswer(QStringLiteral("ImpDefnView"), &answer);
    ModalSeam::noteShown(QStringLiteral("ImpDefnView"), windowTitle(), QString());
    setResult(answer);
    return answer;
}
