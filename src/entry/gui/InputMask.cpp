#include "entry/InputMask.h"

#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXtextWidget.h"
#include "model/Field.h"
#include "model/Plate.h"

#include <QRegularExpressionValidator>

// Installed once, right after the field is placed on the page; the value
// logic lifts and restores the mask later, it is never rebuilt.
void FieldWidget::installMask()
{
    if (!field)
        return;
    InputMaskSource src;
    src.type = type;
    src.format = field->getFormat();
    src.storeLen = int(field->getStoreLen());
    src.displayLen = int(field->getDisplayLen());
    src.mapType = int(field->getMapType());
    src.recordPos = int(field->getNumber(true));
    src.keyField = src.recordPos >= 4 && src.recordPos <= 6;
    src.fixVisit = field->isFixVisitNumber();
    src.fixVisitNumber = field->getFixVisitNumber();
    const Plate *plate = field->getPlate();
    src.new501Date = src.recordPos == 8 && plate && plate->getNumber() == 501 && plate->isNew501Plate();
    src.hasLineEditor = line_widget != nullptr;
    src.hasTextEditor = text_widget != nullptr;

    const InputMaskPlan plan = planInputMask(src);
    if (plan.textEditor) {
        text_widget->setMaxLength(plan.maxLength);
        if (plan.setBlankText) {
            blank_text = plan.blankText;
            text_widget->text_template = plan.textTemplate;
        }
        return;
    }
    if (!plan.lineEditor)
        return;

    type = plan.type;
    if (plan.validator) {
        auto *validator = new QRegularExpressionValidator(
            QRegularExpression(QRegularExpression::anchoredPattern(numberValidatorPattern())), line_widget);
        line_widget->setValidator(validator);
    }
    if (plan.maxLength > 0)
        line_widget->setMaxLength(plan.maxLength);
    if (plan.setHasMask) {
        line_widget->has_mask = true;
        line_widget->mask_blank = plan.maskBlank;
    }
    if (!plan.toolTip.isEmpty())
        line_widget->setToolTip(plan.toolTip);
    if (plan.maskRestore)
        mask_restore = true;
    if (!plan.mask.isEmpty()) {
        input_mask = plan.mask;
        line_widget->setInputMask(plan.mask);
    }
    // What the editor shows when blank depends on the platform's mask
    // handling, so it is read back rather than worked out.
    blank_text = line_widget->text();
    if (blank_text == plan.format)
        blank_text.clear();
    mask_blank_text = blank_text;
    if (plan.centre)
        line_widget->setAlignment(Qt::AlignCenter);
}
