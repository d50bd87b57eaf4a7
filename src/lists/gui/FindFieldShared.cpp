// The criteria helpers that the plate listing's field search and the module
// search share on the field search form.

#include "lists/gui/FindFieldShared.h"

#include "lists/gui/SearchShared.h"
#include "model/QcRecord.h"
#include "model/RsnRecord.h"
#include "views/core/ViewDataList.h"

#include <QCoreApplication>
#include <QFontDatabase>

namespace fieldsearch {

namespace {

QString tr(const char *text)
{
    // These are free functions without a QObject's tr(), so the context is given by name and the
    // texts are looked up under FindField for both searches.
    return QCoreApplication::translate("FindField", text);
}

// Adds a test to a description line, or starts the line with it.
void addTo(QString &line, const QString &more, const QString &first)
{
    // Ticking illegal and missing gives "value=illegal, missing"; ticking missing alone starts the
    // line with "value=missing".
    if (line.isEmpty())
        line = first;
    else
        line += more;
}

void endLine(QString &spec, const QString &line)
{
    if (!line.isEmpty())
        spec += line + QLatin1Char('\n');
}

bool has(const QString &text, const QString &part, Qt::CaseSensitivity cs)
{
    return text.contains(part, cs);
}

} // namespace

QFont lookupFont()
{
    const QString family = QStringLiteral("Courier");
    if (QFontDatabase::hasFamily(family))
        return QFont(family);
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

ValueTests readValueTests(const Ui::FindField &form, const QString &fieldList)
{
    ValueTests t;
    // The texts are trimmed here once, so the matching functions and the description lines work
    // with the same strings.
    t.findValue = form.findVal->text().trimmed();
    t.rsnText = form.rsnVal->text().trimmed();
    t.qcText = form.qcVal->text().trimmed();
    if (fieldList != QLatin1String("*"))
        t.spec += tr("    field#=") + fieldList + QLatin1Char('\n');

    QString line;
    // The value tests are set by their tick boxes, and findValue counts only under fldCk or anyCk.
    // The query and reason texts further down have no box: a non-empty text sets its bit.
    if (form.viCk->isChecked()) {
        t.bits |= 0x4;
        line = tr("    value=illegal");
    }
    if (form.vmCk->isChecked()) {
        t.bits |= 0x8;
        addTo(line, tr(", missing"), tr("    value=missing"));
    }
    if (form.vbCk->isChecked()) {
        t.bits |= 0x10;
        addTo(line, tr(", blank required"), tr("    value=blank required"));
    }
    if (form.fldCk->isChecked()) {
        t.bits |= 0x1;
        addTo(line, QStringLiteral(", '") + t.findValue + QLatin1Char('\''), tr("    value=") + t.findValue);
    }
    endLine(t.spec, line);
    // Contains gets a line of its own with "~" in place of "=", so the description tells it apart
    // from equals.
    if (form.anyCk->isChecked()) {
        t.bits |= 0x2;
        t.spec += tr("    field~'") + t.findValue + QStringLiteral("'\n");
    }

    // The same string builds the next group, so it has to be emptied after endLine() has written
    // the value tests.
    line.clear();
    if (form.qpCk->isChecked()) {
        t.bits |= 0x20;
        line = tr("    qc status=pending(0)");
    }
    if (form.qoCk->isChecked()) {
        t.bits |= 0x40;
        addTo(line, tr(", outstanding(1,2,6)"), tr("    qc status=outstanding(1,2,6)"));
    }
    if (form.qrCk->isChecked()) {
        t.bits |= 0x80;
        addTo(line, tr(", resolved(3,4,5)"), tr("    qc status=resolved(3,4,5)"));
    }
    endLine(t.spec, line);
    line.clear();
    if (form.qiCk->isChecked()) {
        t.bits |= 0x100;
        line = tr("    qc use=internal(2)");
    }
    if (form.qeCk->isChecked()) {
        t.bits |= 0x200;
        addTo(line, tr(", external(1)"), tr("    qc use=external(1)"));
    }
    endLine(t.spec, line);
    if (!t.qcText.isEmpty()) {
        t.bits |= 0x400;
        t.spec += tr("    qc~'") + t.qcText + QStringLiteral("'\n");
    }

    line.clear();
    if (form.rpCk->isChecked()) {
        t.bits |= 0x800;
        line = tr("    reason status=pending(3)");
    }
    if (form.rrCk->isChecked()) {
        t.bits |= 0x1000;
        addTo(line, tr(", rejected(2)"), tr("    reason status=rejected(2)"));
    }
    if (form.raCk->isChecked()) {
        t.bits |= 0x2000;
        addTo(line, tr(", approved(1)"), tr("    reason status=approved(1)"));
    }
    endLine(t.spec, line);
    if (!t.rsnText.isEmpty()) {
        t.bits |= 0x4000;
        t.spec += tr("    reason~'") + t.rsnText + QStringLiteral("'\n");
    }
    return t;
}

bool valueTextMatches(int bits, const QString &cell, const QString &value, Qt::CaseSensitivity cs)
{
    // The exact comparison comes first and also lets an empty value find empty cells when equals
    // is set.
    if ((bits & 0x1) && cell == value)
        return true;
    if (!(bits & 0x3) || cell.isEmpty())
        return false;
    // At equal length, containing the value means being equal to it under the case rule, so this
    // serves both tests: "YES" matches "yes" when case is ignored.
    if (cell.size() == value.size())
        return has(cell, value, cs);
    // A longer cell needs the contains test: "headache" holds "ache" with bit 0x2 set, but is no
    // match with 0x1 alone.
    return cell.size() > value.size() && (bits & 0x2) && has(cell, value, cs);
}

bool queryMatches(int bits, const QC_record *q, const QString &text, Qt::CaseSensitivity cs)
{
    if (!q)
        return false;
    // A group with no bit set puts no limit on the query. Within a group one hit is enough, while
    // the groups must all hold: bits 0x20 and 0x200 together ask for status 0 and usage 1.
    bool ok = true;
    if (bits & QueryStatusBits)
        ok = ((bits & 0x20) && q->status == 0) || ((bits & 0x40) && q->isOutstanding())
            || ((bits & 0x80) && q->isResolved(false));
    if (ok && (bits & QueryUseBits))
        ok = ((bits & 0x100) && q->usage == 2) || ((bits & 0x200) && q->usage == 1);
    // The text may stand in the query, its note, its reply or one of the three stamps.
    if (ok && (bits & 0x400))
        ok = has(q->query, text, cs) || has(q->note, text, cs) || has(q->getQcReply(false), text, cs)
            || has(q->created, text, cs) || has(q->modified, text, cs) || has(q->resolved, text, cs);
    return ok;
}

bool reasonMatches(int bits, const RSN_record *rsn, const QString &text, Qt::CaseSensitivity cs)
{
    // A deleted reason (7 on its line) is held as 4.
    if (!rsn || rsn->status == 4)
        return false;
    const bool statusSet = bits & ReasonStatusBits;
    // Statuses 0 and 3 both count as pending.
    const bool statusOk = ((bits & 0x800) && (rsn->status == 0 || rsn->status == 3))
        || ((bits & 0x1000) && rsn->status == 2) || ((bits & 0x2000) && rsn->status == 1);
    // Without a text test the status alone decides, and with no status bit either the result is
    // false.
    if (!(bits & 0x4000))
        return statusOk;
    // With a text and no status box ticked, a reason of any status but deleted goes on to the text
    // test.
    if (statusSet && !statusOk)
        return false;
    return has(rsn->code, text, cs) || has(rsn->text, text, cs) || has(rsn->created, text, cs)
        || has(rsn->modified, text, cs);
}

void storeValueTests(const Ui::FindField &form, int searchAlg, ViewData *view)
{
    // The fields are written by index and the list does not grow, so the view must already have at
    // least 28 entries. The three bit sets go through the view's own setters, which receive the
    // whole searchAlg.
    QStringList &f = view->fields;
    f[21] = form.listVal->text().simplified();
    view->set_DV_spec(searchAlg);
    f[23] = form.findVal->text().trimmed();
    view->set_QV_spec(searchAlg);
    f[25] = form.qcVal->text().trimmed();
    view->set_RV_spec(searchAlg);
    f[27] = form.rsnVal->text().trimmed();
}

bool valueTestsDiffer(const Ui::FindField &form, int searchAlg, const ViewData *view)
{
    const QStringList &f = view->fields;
    // The texts are cleaned just as storeValueTests() cleans them, so added outer blanks do not
    // count as a change.
    return form.listVal->text().simplified() != f.at(21) || searchAlg != view->get_DV_spec()
        || form.findVal->text().trimmed() != f.at(23) || form.qcVal->text().trimmed() != f.at(25)
        || form.rsnVal->text().trimmed() != f.at(27);
}

void loadViewTexts(Ui::FindField &form, const ViewData *view, bool withPlates)
{
    const QStringList &f = view->fields;
    form.sidVal->setText(f.at(15));
    form.pidVal->setText(f.at(16));
    form.vstVal->setText(f.at(17));
    if (withPlates)
        form.pltVal->setText(view->getPltList());
    form.lvlVal->setText(f.at(18));
    form.crtVal->setText(f.at(19));
    form.mdfVal->setText(f.at(20));
    form.expVal->setText(f.at(28));
    form.progVal->setText(f.at(13));
}

void loadValueTests(Ui::FindField &form, const ViewData *view, int numberMask)
{
    const QStringList &f = view->fields;
    form.caseChk->setChecked(f.at(11).toInt() > 0);
    form.listVal->setText(f.at(21));
    const int dv = view->get_DV_spec();
    form.fldCk->setChecked(dv & 0x1);
    form.anyCk->setChecked(dv & 0x2);
    form.viCk->setChecked(dv & 0x4);
    form.vmCk->setChecked(dv & 0x8);
    form.vbCk->setChecked(dv & 0x10);
    form.findVal->setText(f.at(23));
    // The stored number is read bit by bit: 96 is 0x20 plus 0x40 and ticks pending and
    // outstanding. A mask of ~0 keeps it whole.
    const int qv = f.at(24).toInt() & numberMask;
    form.qpCk->setChecked(qv & 0x20);
    form.qoCk->setChecked(qv & 0x40);
    form.qrCk->setChecked(qv & 0x80);
    form.qiCk->setChecked(qv & 0x100);
    form.qeCk->setChecked(qv & 0x200);
    form.qcVal->setText(f.at(25));
    const int rv = f.at(26).toInt() & numberMask;
    form.rpCk->setChecked(rv & 0x800);
    form.rrCk->setChecked(rv & 0x1000);
    form.raCk->setChecked(rv & 0x2000);
    form.rsnVal->setText(f.at(27));
}

void showCriteriaError(QWidget *parent, const QString &text)
{
    searchshared::showErrorBox(parent, QStringLiteral("Ostrella") + tr(" - Error"), text, true, 20);
}

} // namespace fieldsearch
