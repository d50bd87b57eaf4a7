#include "views/gui/ReportDefine.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

#include <QListWidget>

ReportDefine::ReportDefine(QWidget *parent, bool)
    : QDialog(parent)
{
    setAttribute(Qt::WA_QuitOnClose, false);
}

int ReportDefine::exec()
{
    int answer = 0;
    ModalSeam::takeNextAnswer(QStringLiteral("ReportDefine"), &answer);
    ModalSeam::noteShown(QStringLiteral("ReportDefine"), windowTitle(), QString());
    setResult(answer);
    return answer;
}
