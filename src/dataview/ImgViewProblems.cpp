// The page's list of outstanding problems and its double-entry summary.

#include "dataview/ImgView.h"

#include "dataview/PageViewShared.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/gui/FieldWidget.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "qc/QcDecode.h"

// Builds one rich-text list: a heading with the page's keys and label, an entry for each problem,
// and the total. It returns an empty string when the canvas, item, record or study is missing. It
// reads the state the widgets and qcDecode hold at the time and evaluates nothing itself.
QString ImgView::getProblemList()
{
    if (!canvas || !item || !hasRecord() || !study)
        return QString();

    int plate = 0, visit = 0, site = 0;
    qint64 id = 0;
    itemKeys(item, plate, visit, id, site);

    Plate *def = study->getPlate(unsigned(plate));
    const PlateLabel label(def);
    // A label made of a field's value shows it only to a user who may see
    // that field.
    const bool showValues = pageLabelShowsValues(study, plate, visit, id);
    const QString pageLabel = study->pageMap.getLabel(&label, visit, QStringLiteral("???"), record, showValues);
    QString text = PageViewShared::problemHeading(study, site, id, visit, plate, pageLabel);

    int count = 0;
    // Must run before count is raised: it adds the blank line only when an entry already stands in
    // the text, so the first one follows the heading directly.
    auto separate = [&text, &count] {
        if (count > 0)
            text += QStringLiteral("<br><br>");
    };
    for (FieldWidget *w : canvas->fieldWidgets) {
        Field *f = w->field;
        if (!f)
            continue;
        // Nothing of a field whose value the user may not see goes into
        // the list: its problems would tell of the value.
        const EDC_FieldMode mode = w->getFieldMode();
        if (mode == EDC_FIELD_HIDDEN || mode == EDC_FIELD_MASKED || w->isMasked() || !w->hasAccessBlinded())
            continue;
        const int index = int(f->getNumber(true));
        const QString desc = f->getDesc().toHtmlEscaped();
        const QString value = w->fieldValueToSave().toHtmlEscaped();
        const QString fieldText = tr("<b><i>Field:</i></b> ") + desc;

        RSN_record *rsn = record->getRSN(unsigned(index), false);
        // Status 2 is a rejected reason. It is listed apart from the chain below, so a field with
        // a rejected reason and two query messages adds three to the total.
        if (rsn && rsn->status == 2) {
            separate();
            ++count;
            text += fieldText + QStringLiteral(" <b>=</b> ") + value + tr("<br><b>Problem:</b> Reason is rejected")
                + tr("<br><b>Details:</b> ") + rsn->text.toHtmlEscaped() + tr("<br><b>Rejected:</b> ")
                + study->toLocalString(rsn->modified, VXdateTime::DT_UserStamp2).toHtmlEscaped();
        }

        const bool ecIllegal = w->ec_illegal || w->ec_leave_illegal;
        // One branch at most applies: outstanding queries hide the illegal and blank entries of
        // the same field, and an illegal value hides a blank one.
        if (record->countOutstanding(unsigned(index)) > 0) {
            const QStringList messages = qcDecode.getMesgList(index, true);
            separate();
            // Each message counts as a problem. When the record has an outstanding query but the
            // decoder gives no text, the field still counts as one.
            count += qMax(1, int(messages.size()));
            text += fieldText + QStringLiteral("<br>") + messages.join(QStringLiteral("<br><br>"));
        } else if (w->value_illegal || ecIllegal) {
            separate();
            ++count;
            text += fieldText + QStringLiteral(" <b>=</b> ") + value + tr("<br><b>Problem:</b> Value is illegal");
            if (ecIllegal)
                text += tr(" (set by <b>vxillegal()</b>)");
            // The legal range is preferred and the format is used only without one; with neither,
            // the entry has no details line.
            const QString legal = f->decodeLegalRange();
            if (!legal.isEmpty())
                text += tr("<br><b>Details:</b> Legal values are: ") + legal.toHtmlEscaped();
            else if (!f->getFormat().isEmpty())
                text += tr("<br><b>Details:</b> Format is: ") + f->getFormat().toHtmlEscaped();
        } else if (w->required_blank) {
            separate();
            ++count;
            text += fieldText + tr("<br><b>Problem:</b> No value") + tr("<br><b>Details:</b> Value is required");
        }
    }
    // The total is written even when it is 0, so a page without problems still gives the heading
    // and this line.
    text += tr("<br><br>Total: %1 outstanding problems on this page</p> ").arg(count);
    return text;
}

QString ImgView::getDdeInfo()
{
    return canvas ? canvas->getDdeInfo() : QString();
}
