// Labels of the record tree's nodes in the user's label modes, and the main
// window title that names the task set.

#include "dataview/RecordDialogs.h"
#include "dataview/RecordTree.h"

#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/Record.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"

#include <QMainWindow>

namespace {

// Certain bits of the preference word choose how sites, visits and pages are labelled: by number,
// by label or by both. The label functions build a text for the current word, while setPreference
// finds which modes changed and rewrites only those rows. The modes last applied are kept in
// visitPrefer, platePrefer and sitePrefer, and they must stay unchanged until the rows are
// rewritten, since a page's new text may be made from its old one.
int visitModeOf(int word)
{
    // 0x800 is tested first and wins if both bits are set. The result 0 means neither, which shows
    // the number and the label together.
    return (word & 0x800) ? 0x800 : (word & 0x1000) ? 0x1000 : 0;
}

// Same scheme for pages: 0x2000 is the number alone, 0x4000 the label alone, 0 both.
int pageModeOf(int word)
{
    return (word & 0x2000) ? 0x2000 : (word & 0x4000) ? 0x4000 : 0;
}

int siteModeOf(int word)
{
    return (word & 0x10000000) ? 0x10000000 : (word & 0x20000000) ? 0x20000000 : 0;
}

} // namespace

// For plate 12 with the label "Vitals", the modes give "12", "Vitals" or "12 : Vitals". The tip,
// which may be null, gets the bare label, or is emptied when the number alone is shown. Record and
// showValues go on to the page map, whose labels can draw on a field of the record.
QString RecordTree::plateLabelText(int plate, int visit, const Record *record, bool showValues, QString *tip) const
{
    const int mode = pageModeOf(preference);
    if (mode == 0x2000) {
        if (tip)
            tip->clear();
        return QString::number(plate);
    }
    QString label;
    if (study) {
        const PlateLabel def(study->getPlate(unsigned(plate)));
        label = study->pageMap.getLabel(&def, visit, QStringLiteral("???"), record, showValues);
    }
    // Covers both no study and a plate without a label, so the row does not end in a bare colon.
    if (label.isEmpty())
        label = tr("(none)");
    if (tip)
        *tip = label;
    return mode == 0x4000 ? label : QString::number(plate) + QStringLiteral(" : ") + label;
}

// Follows the page's rules: visit 30 without a label reads "30 : (none)" when both parts are
// shown.
QString RecordTree::visitLabelText(int visit, QString *tip) const
{
    const int mode = visitModeOf(preference);
    if (mode == 0x800) {
        if (tip)
            tip->clear();
        return QString::number(visit);
    }
    QString label = study ? study->visitMap.getLabel(visit) : QString();
    if (label.isEmpty())
        label = tr("(none)");
    if (tip)
        *tip = label;
    return mode == 0x1000 ? label : QString::number(visit) + QStringLiteral(" : ") + label;
}

void RecordTree::setPreference(int word)
{
    // The new word can be stored at once because the comparisons below use the modes last applied,
    // not the old word.
    preference = word;
    const int visitMode = visitModeOf(word);
    const int pageMode = pageModeOf(word);
    const int siteMode = siteModeOf(word);
    if (visitMode != visitPrefer || pageMode != platePrefer)
        updateVisitPlateLabels(visitMode, pageMode);
    if (siteMode != sitePrefer)
        updateSiteLabels(siteMode);
    visitDlg->setPreference(word);
}

void RecordTree::updateSiteLabels(int mode)
{
    // Without a study there are no labels to set; the mode is still noted, so it is not taken for
    // a change later.
    if (mode == sitePrefer || !study) {
        sitePrefer = mode;
        return;
    }
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        const int site = siteKey(item);
        // A site that is not among the study's centers keeps its present text.
        if (!study->centers.getCenter(unsigned(site)))
            continue;
        item->setText(COL_LABEL, siteLabel(site, mode));
    }
    sitePrefer = mode;
}

// Rewrites only the rows of the open patient, and only while it is expanded. The visit and page
// modes are handled apart, so a change in one leaves the texts of the other as they are.
void RecordTree::updateVisitPlateLabels(int visitMode, int pageMode)
{
    if (patientItem && isItemExpanded(patientItem) && study) {
        for (int i = 0; i < patientItem->childCount(); ++i) {
            QTreeWidgetItem *v = patientItem->child(i);
            const int visit = numberKey(v);
            if (visitMode != visitPrefer) {
                QString label = study->visitMap.getLabel(visit);
                if (label.isEmpty())
                    label = tr("(none)");
                if (visitMode == 0x800) {
                    v->setText(COL_LABEL, QString::number(visit));
                    v->setToolTip(COL_LABEL, QString());
                } else {
                    v->setText(COL_LABEL,
                        visitMode == 0x1000 ? label : QString::number(visit) + QStringLiteral(" : ") + label);
                    v->setToolTip(COL_LABEL, label);
                }
            }
            if (pageMode == platePrefer)
                continue;
            for (int j = 0; j < v->childCount(); ++j) {
                auto *p = static_cast<RecordTreeItem *>(v->child(j));
                const int plate = numberKey(p);
                // A plate the study does not define keeps its text.
                if (!study->getPlate(unsigned(plate)))
                    continue;
                const QString present = p->text(COL_LABEL);
                QString label;
                // What can be reused depends on the mode the row was written in: a bare number
                // holds no label, the other two do.
                if (platePrefer == 0x2000) {
                    // From the number alone the label is made afresh.
                    const int saved = preference;
                    // plateLabelText reads the member, so the page bits are switched to label
                    // alone for this call and put back afterwards. The other bits are kept: 0x2800
                    // becomes 0x4800.
                    preference = (preference & ~0x6000) | 0x4000;
                    // Only the open page's record is used for values in the label; for other pages
                    // null is passed, and there is then nothing to ask permission for.
                    Record *record = p == plateItem ? p->getRecord() : nullptr;
                    const bool allowed = !record || pageLabelShowsValues(study, plate, visit, patientKey(patientItem));
                    label = plateLabelText(plate, visit, record, allowed, nullptr);
                    preference = saved;
                    p->setToolTip(COL_LABEL, label);
                    p->setText(
                        COL_LABEL, pageMode == 0x4000 ? label : QString::number(plate) + QStringLiteral(" : ") + label);
                } else if (platePrefer == 0x4000) {
                    if (pageMode == 0x2000) {
                        p->setText(COL_LABEL, QString::number(plate));
                        p->setToolTip(COL_LABEL, QString());
                    } else {
                        p->setText(COL_LABEL, QString::number(plate) + QStringLiteral(" : ") + present);
                    }
                } else {
                    if (pageMode == 0x2000) {
                        p->setText(COL_LABEL, QString::number(plate));
                        p->setToolTip(COL_LABEL, QString());
                    } else {
                        // The first colon is the one after the number, so a colon inside the label
                        // survives: "12 : Ratio 1:2" becomes "Ratio 1:2".
                        const int colon = int(present.indexOf(QLatin1Char(':')));
                        p->setText(COL_LABEL, colon < 0 ? present : present.mid(colon + 1).trimmed());
                    }
                }
            }
        }
        viewport()->update();
    }
    // Stored last, as the loops above compare with the old modes, and stored also when no patient
    // is open.
    visitPrefer = visitMode;
    platePrefer = pageMode;
}

// Rewrites the label of a page whose label refers to one of its fields, after the record may have
// changed. Other pages' labels do not depend on the record and are left alone, as are rows that
// show the number only.
void RecordTree::updatePlateLabel(RecordTreeItem *item)
{
    if (!item || !study || (preference & 0x2000))
        return;
    const int plate = numberKey(item);
    const int visit = numberKey(item->parent());
    const qint64 id = patientKey(item->parent() ? item->parent()->parent() : nullptr);
    int field = 0;
    if (!study->pageMap.isRefField(plate, visit, field))
        return;
    // Whether the value may appear in the label is asked for this patient, visit and plate on each
    // rewrite.
    const bool allowed = pageLabelShowsValues(study, plate, visit, id);
    const PlateLabel def(study->getPlate(unsigned(plate)));
    QString label = study->pageMap.getLabel(&def, visit, QStringLiteral("???"), item->getRecord(), allowed);
    if (!(preference & 0x4000))
        label = QString::number(plate) + QStringLiteral(" : ") + label;
    item->setText(COL_LABEL, label);
    item->setToolTip(COL_LABEL, label);
}

// Climbs from the tree to the nearest enclosing main window and stops there. Without a task the
// title stays as it is.
void RecordTree::updateWindowTitle()
{
    if (!task)
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QMainWindow *>(w)) {
            w->setWindowTitle(getMainWindowTitle() + task->getTitleInfo());
            return;
        }
    }
}
