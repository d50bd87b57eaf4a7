#include "dataview/StudyForm.h"

#include "app/StudyMenu.h"

// The set's Close, Exit and View rows reach the page through its base; the
// page takes none of its other rows.
StudyForm::StudyForm(StudyMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
{ }
