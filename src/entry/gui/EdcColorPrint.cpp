// The printed page's field-state colours come from the one colour table of
// field entry (the page printer sits on a floor below it).

#include "entry/gui/EdcColor.h"
#include "output/gui/EdcPrint.h"

QColor EdcPrint::fieldStateColor(int code)
{
    return fieldColor().color(code);
}
