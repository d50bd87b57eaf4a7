#pragma once

#include "entry/EntryTypes.h"

#include <QChar>
#include <QString>

// What a field's format makes of its editor: the input mask (or the number
// validator) of a line editor, or the length limit and fixed prefix of a
// multi-line text editor. Worked out from the field's definition alone, so
// that the widgets only install the result.
struct InputMaskSource
{
    EDC_FieldType type = EDC_TYPE_UNKNOWN;
    QString format;
    int storeLen = 0;
    int displayLen = 0;
    int mapType = 0; // 1 to upper, 2 to lower
    int recordPos = 0; // the field's position in the record line
    bool keyField = false;
    bool fixVisit = false; // the plate fixes the visit number
    int fixVisitNumber = 0;
    bool new501Date = false; // position 8 of a plate 501 of the newer kind
    bool hasLineEditor = true;
    bool hasTextEditor = false;
};

struct InputMaskPlan
{
    EDC_FieldType type = EDC_TYPE_UNKNOWN; // a format-driven number turns into a string
    QString format; // the format as rewritten on the way
    bool lineEditor = false; // the plan is for a line editor
    bool textEditor = false; // the plan is for a text editor
    QString mask; // the input mask to install; empty for none
    bool validator = false; // the sign-and-decimals validator of number fields
    int maxLength = -1; // -1 leaves the maximum length alone
    bool centre = false;
    bool maskRestore = false;
    bool setHasMask = false; // the line editor's has_mask becomes true ...
    QChar maskBlank; // ... with this mask_blank
    QString toolTip; // the fixed visit number's tool tip
    // Text editors: the fixed start shown when blank and the template.
    bool setBlankText = false;
    QString blankText;
    QString textTemplate;
};

InputMaskPlan planInputMask(const InputMaskSource &src);

// The pattern of the validator a number field without format gets: an
// optional sign, digits and at most one decimal point.
QString numberValidatorPattern();

// The mask metacharacters that a literal format character is escaped for.
bool isMaskMetaCharacter(QChar c);
