// The Queries and Reasons pages sit a floor below the Data page they open
// pages on; the one step of each that reads their Data page as the page
// they reach is written with it.

#include "dataview/DataForm.h"
#include "qc/gui/QueryForm.h"
#include "qc/gui/RsnForm.h"

QcDataPage *QueryForm::dataPage() const
{
    return dataWin;
}

QcDataPage *RsnForm::dataPage() const
{
    return dataWin.data();
}
