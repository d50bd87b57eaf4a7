#include "import/gui/DocForm.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"

DocForm::DocForm(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{ }

void DocForm::setDefaultKeys(qint64 patient, int visit, int plate, bool locked)
{
    defaultPatient = patient;
    defaultVisit = visit;
    defaultPlate = plate;
    defaultLocked = locked;
}
