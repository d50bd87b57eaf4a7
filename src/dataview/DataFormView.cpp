// The Data page's view controls: the user's display preferences, the page
// image window beside the data-entry view, full screen, image resolution,
// the record pane that hides itself on small screens, and the switch
// between the record tree and the key lists.
#include "dataview/DataForm.h"

#include "dataview/CrfView.h"
#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"
#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "qc/gui/QcForm.h"

void DataForm::setPreference(int preference)
{
    note(QStringLiteral("setPreference"));
    pref = preference;
    EDC::setAutoAdvanceField(preference & 0x200);
    if (qcForm)
        qcForm->setNewQcPreference(preference & 0x80 ? QC_USE_INTERNAL : QC_USE_EXTERNAL,
            preference & 0x100 ? QC_TYPE_CORRECTION : QC_TYPE_CLARIFICATION);
    if (preference == curr_prefer && preference != 0)
        return;

    curr_prefer = preference;
    if (tree)
        tree->setPreference(preference);

    // The field colours start black on black until a preference says how
    // the page is drawn: a black page with coloured fields, or a white or
    // coloured page with plain ones.
    EdcColor &colours = fieldColor();
    if (preference & 0x10) {
        colours.background_mode = 0;
        colours.black_background = true;
    } else {
        colours.background_mode = preference & 0x8 ? 1 : 2;
        colours.black_background = false;
    }
    // Past the test above the preference is new or 0: both views redraw.
    if (imgView)
        imgView->switchBackground();
    if (crfViewPtr)
        crfViewPtr->switchBackground();
}
