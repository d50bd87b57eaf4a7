// The page printer asks the preferences window for the data-entry font when
// it chooses its print font (it sits on a floor below the window).

#include "entry/EDC.h"
#include "output/gui/EdcPrint.h"
#include "prefs/gui/PreferenceForm.h"

QFont EdcPrint::dataEntryFont()
{
    const PreferenceForm *prefs = EDC::getPrefWin();
    return prefs ? prefs->dataEntryFont() : QFont();
}
