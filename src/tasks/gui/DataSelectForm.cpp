/*
 * Turns the widgets of a record selection form into criteria strings and fills its entries from
 * lookup lists and an expression editor. Each criteria getter takes a new snapshot through the
 * virtual controls(), so nothing is cached and an override of controls() changes what all the
 * getters return. What a lookup or the expression editor yields is written into an entry, where
 * the next getter finds it. The state kept here is where lookups open and the lookup dialogs that
 * are reused until dropKeptLookups.
 */
#include "tasks/gui/DataSelectForm.h"

#include "expr/ExprEval.h"
#include "expr/gui/ExprForm.h"
#include "lists/ListData.h"
#include "lists/gui/common/QcSpecForm.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "tasks/gui/SubjectForm.h"
#include "tasks/gui/TaskLookupRows.h"
#include "widgets/LookForm.h"

#include <QCoreApplication>
#include <memory>

// Copies the widget state as it stands, without trimming or checking; TaskCriteria turns the copy
// into criteria.
TaskControls DataSelectForm::controls() const
{
    TaskControls c;
    c.name = taskVal->text();
    c.description = taskDesc->text();
    c.instructions = taskInst->toPlainText();
    c.userRoles = userRole->text();
    c.userLogins = userLogin->text();
    c.ownerRoles = ownerRole->text();
    c.ownerLogins = ownerLogin->text();
    c.levelText = levelBox->currentText();
    c.doEc = ecChk->isChecked();
    // The first checked box in this order wins. useRecCk is not read: with none of these three
    // checked the result is "data".
    c.useType = useQryCk->isChecked() ? QStringLiteral("qcs")
        : useRsnCk->isChecked()       ? QStringLiteral("reasons")
        : useProgCk->isChecked()      ? QStringLiteral("program")
                                      : QStringLiteral("data");
    c.lostChk = lostCk->isChecked();
    c.finalChk = finalCk->isChecked();
    c.incompChk = incompCk->isChecked();
    c.pendingChk = pendingCk->isChecked();
    c.sites = sidVal->text();
    c.patients = pidVal->text();
    c.visits = vstVal->text();
    c.plates = pltVal->text();
    c.fields = fldVal->text();
    c.levels = lvlVal->text();
    c.creations = crtVal->text();
    c.modifications = mdfVal->text();
    c.resolutions = resVal->text();
    c.creators = crtBy->text();
    c.modifiers = mdfBy->text();
    c.resolvers = resBy->text();
    c.pattern = ptnVal->text();
    c.expression = expVal->text();
    c.expressionEnabled = expVal->isEnabled();
    c.program = progVal->text();
    return c;
}

QString DataSelectForm::getUseType() const
{
    return controls().useType;
}

QString DataSelectForm::getSiteList() const
{
    return TaskCriteria::siteList(controls());
}

QString DataSelectForm::getPatientList() const
{
    return TaskCriteria::patientList(controls());
}

QString DataSelectForm::getVisitList() const
{
    return TaskCriteria::visitList(controls());
}

QString DataSelectForm::getPlateList() const
{
    return TaskCriteria::plateList(controls());
}

QString DataSelectForm::getFieldList() const
{
    return TaskCriteria::fieldList(controls());
}

QString DataSelectForm::getLevelList() const
{
    return TaskCriteria::levelList(controls());
}

QString DataSelectForm::getStatusList() const
{
    return TaskCriteria::statusList(controls());
}

QString DataSelectForm::getCreateList() const
{
    return TaskCriteria::createList(controls());
}

QString DataSelectForm::getModifyList() const
{
    return TaskCriteria::modifyList(controls());
}

QString DataSelectForm::getResolveList() const
{
    return TaskCriteria::resolveList(controls());
}

QString DataSelectForm::getPattern() const
{
    return TaskCriteria::pattern(controls());
}

QString DataSelectForm::getExpression() const
{
    return TaskCriteria::expression(controls());
}

QString DataSelectForm::getProgram() const
{
    return TaskCriteria::program(controls());
}

void DataSelectForm::clearCriteriaEntries()
{
    pidVal->setEnabled(true);
    // Clearing a non-empty entry emits textChanged at once, so a connected handler can run while
    // later entries still hold their old text.
    for (QLineEdit *e : { sidVal, pidVal, vstVal, pltVal, fldVal, lvlVal, crtVal, mdfVal, ptnVal, expVal, progVal })
        e->clear();
    for (QCheckBox *c : { finalCk, incompCk, pendingCk, lostCk })
        c->setChecked(false);
    // The labels of the status boxes are the data records' own again.
    finalCk->setText(QCoreApplication::translate("DataSelect", "Final"));
    incompCk->setText(QCoreApplication::translate("DataSelect", "Incomplete"));
    lostCk->show();
    useRecCk->setChecked(true);
}

// ---- lookups -----------------------------------------------------------------------

void DataSelectForm::takeChoice(QLineEdit *entry, const QString &value)
{
    if (!value.isEmpty())
        entry->setText(value);
}

// Call this before the first criteriaLookup. Parent, sorting and owner are read when a lookup is
// built, so a kept one goes on with the old values until it is dropped; only `below` is read at
// each showing.
void DataSelectForm::setLookupPlace(const LookupPlace &where, QObject *owner)
{
    place = where;
    lookupOwner = owner;
}

void DataSelectForm::dropKeptLookups()
{
    // The loop variable is a reference, so the null goes into the array slot itself.
    // criteriaLookup builds a lookup only for a null slot and would otherwise use a deleted one.
    for (LookForm *&look : kept) {
        delete look;
        look = nullptr;
    }
}

void DataSelectForm::criteriaLookup(CriteriaLookup kind, const Study *study, const ListData *fields, bool blinded)
{
    if (!study)
        return;
    auto tr = [](const char *text) { return QCoreApplication::translate("DataSelect", text); };
    static const char *const titles[]
        = { " - Sites...", " - Assessments...", " - Pages...", " - Fields...", " - Levels..." };
    // `kind` indexes titles, entries and kept, so these lists must follow the order of the enum:
    // LevelLookup is 4 and picks lvlVal and " - Levels...".
    QLineEdit *const entries[] = { sidVal, vstVal, pltVal, fldVal, lvlVal };
    QLineEdit *entry = entries[kind];
    // A kept lookup is not compared with `study`, so the caller must drop the kept ones when the
    // study changes, or the old study's rows appear.
    const bool keep = kind == SiteLookup || kind == VisitLookup || kind == LevelLookup;
    // Owns a page or field lookup until this function returns, which is after exec() has ended.
    std::unique_ptr<LookForm> once;
    LookForm *look = keep ? kept[kind] : nullptr;
    if (!look) {
        QStringList rows;
        switch (kind) {
        case SiteLookup:
            rows = TaskLookupRows::sites(study, tr(" (Error Monitor)"));
            break;
        case VisitLookup:
            rows = study->visitMap.getRangeLabels();
            break;
        case PlateLookup:
            rows = TaskLookupRows::plates(study);
            break;
        case FieldLookup:
            rows = TaskLookupRows::fields(fields, blinded, 1, 2);
            break;
        case LevelLookup:
            rows = TaskLookupRows::levels(study);
            break;
        }
        look = new LookForm(place.parent, true);
        look->addValueList(rows, place.sorted || kind == PlateLookup);
        // The owner is the context of the connection, so Qt ends the connection when the owner is
        // destroyed. The entry pointer is captured by value because a kept lookup outlives this
        // call.
        QObject::connect(look, &LookForm::ValueSelected, lookupOwner ? lookupOwner : look,
            [entry](const QString &value) { takeChoice(entry, value); });
        if (keep)
            kept[kind] = look;
        else
            once.reset(look);
    }
    look->setWindowTitle(QStringLiteral("Ostrella") + tr(titles[kind]));
    // The position is worked out at each showing, since the form may have moved since a kept
    // lookup was last open.
    look->move(
        place.below ? entry->mapToGlobal(QPoint(0, entry->height())) : entry->mapToGlobal(QPoint(entry->width(), 0)));
    look->exec();
}

// ---- sub-dialogs -------------------------------------------------------------------

bool DataSelectForm::editPatientCriteria(SubjectForm *form, QString &criteria)
{
    // The form is reloaded only when it differs from `criteria`. A cancel leaves the caller's
    // string alone while the form may still hold the abandoned edits; the comparison catches that
    // at the next call and loads the caller's criteria again.
    if (criteria.isEmpty())
        form->clear();
    else if (criteria != form->getCriteria()) {
        form->clear();
        form->setCriteria(criteria);
    }
    if (form->exec() != 1)
        return false;
    criteria = form->getCriteria();
    return true;
}

void DataSelectForm::editExpression(ListData *list, ExprEval *eval, ExprForm *editor)
{
    if (!list)
        return;
    // Evaluator and editor work on the same list, and the editor has it before the expression and
    // the fields are filled in.
    eval->setListData(list, 0);
    editor->setListData(list, 0);
    editor->setExpression(getExpression());
    editor->populateFields();
    if (editor->exec() == 1)
        expVal->setText(editor->getExpression());
}

void DataSelectForm::readQcDetails(const QcSpecForm *form, bool clearOnly, QString *const (&details)[8])
{
    // Clearing first means that the early return leaves eight empty strings. With `clearOnly` true
    // `form` is not read at all.
    for (QString *s : details)
        s->clear();
    if (clearOnly || !form->isSpecified()) {
        qcDetailInfo->setText(QCoreApplication::translate("DataSelect", "No criteria specified"));
        return;
    }
    // The caller's pointers must come in this order: details[0] receives the usage and details[7]
    // the reply.
    const QString read[] = { form->getQcUsage(), form->getQcType(), form->getQcStatus(), form->getQcProb(),
        form->getQcReport(), form->getQcQuery(), form->getQcNote(), form->getQcReply() };
    for (int i = 0; i < 8; ++i)
        *details[i] = read[i];
    qcDetailInfo->setText(QCoreApplication::translate("DataSelect", "Criteria have been specified"));
}
