#include "status/HistoryForm.h"

#include "app/HistoryMenu.h"

// The set's Close, Exit and View rows reach the page through its base; the
// page takes none of its other rows.
HistoryForm::HistoryForm(HistoryMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
{ }
