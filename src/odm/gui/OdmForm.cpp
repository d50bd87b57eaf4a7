#include "odm/gui/OdmForm.h"

#include "model/Study.h"
#include "widgets/ModalSeam.h"

OdmForm::OdmForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OdmForm"));
}

void OdmForm::setStudy(Study *s)
{
    study = s;
    studyName = s ? s->getName() : QString();
}

int OdmForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("OdmForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("OdmForm"), windowTitle(), studyName);
        setResult(answer);
        if (answer == 1)
            emit OdmExportStart();
        return answer;
    }
    return QDialog::exec();
}
