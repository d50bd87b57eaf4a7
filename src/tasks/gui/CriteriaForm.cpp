/*
 * Edits one search criterion: a plate, one of its fields, a condition and a value, optionally
 * narrowed by visits, levels and status. Text or condition changes lead to slotEnableRetrieve,
 * which judges the whole criterion, switches the retrieve button and reports a change of state
 * through CriteriaChanged. A new plate clears the field and a new field clears the value, so code
 * that fills the form must go in that order. Retrieval asks the task for the matching patients and
 * keeps them in pidList until the next retrieval or destruction. The criterion can also be written
 * to and read from a string of seven parts.
 */
#include "tasks/gui/CriteriaForm.h"

#include "entry/FieldData.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SelectModes.h"
#include "tasks/gui/TaskLookupRows.h"
#include "util/Beep.h"
#include "util/RangeLists.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>
#include <QWidgetAction>

namespace {

// The position in this table is the condition code that goes into the request and into stored
// criteria, so reordering the entries would change what saved criteria mean. conditionSymbols must
// keep the same order and length, as the constructor pairs the two by index.
const char *const conditionWords[]
    = { QT_TRANSLATE_NOOP("CriteriaForm", "less than"), QT_TRANSLATE_NOOP("CriteriaForm", "less than or equal"),
          QT_TRANSLATE_NOOP("CriteriaForm", "equal"), QT_TRANSLATE_NOOP("CriteriaForm", "greater than or equal"),
          QT_TRANSLATE_NOOP("CriteriaForm", "greater than"), QT_TRANSLATE_NOOP("CriteriaForm", "not equal") };
// Padded to three characters so that the words after them line up in the fixed-width font. getOp
// cuts at the first space, so a symbol must not contain one inside.
const char *const conditionSymbols[] = { "<  ", "<= ", "== ", ">= ", ">  ", "!= " };

// The criteria string separates criteria by "VX_CRITERIA=" and fields by
// "|", so a value may hold neither: reading the string back would split it.
class CriterionValueValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Invalid makes the line edit refuse the change, so the text stays as it was before the key or
    // paste. An empty value is acceptable.
    State validate(QString &input, int &) const override
    {
        if (input.contains(QLatin1Char('|')) || input.contains(QLatin1String("VX_CRITERIA="))) {
            systemBeep();
            return Invalid;
        }
        return Acceptable;
    }
};

bool validRange(const QString &text)
{
    // An empty range means no restriction, so it passes without being parsed.
    if (text.isEmpty())
        return true;
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    return list.updateList(text, pos);
}

// "*" and a blank box both come back as an empty string, which the rest of the form takes as no
// restriction.
QString boxText(const QLineEdit *box)
{
    const QString text = box->text().trimmed();
    return text == QLatin1String("*") ? QString() : text;
}

} // namespace

// The condition list is filled before its signal is connected, so adding the rows does not start a
// check. slotClear comes last because it needs the finished widgets and leaves the opening message
// and disabled buttons in place.
CriteriaForm::CriteriaForm(int number, QWidget *parent, bool retrieve)
    : QWidget(parent)
    , criterionNumber(number)
    , retrieveMode(retrieve)
{
    setupUi(this);
    setAutoFillBackground(true);
    criteriaBox->setTitle(tr("Criterion #%1").arg(criterionNumber));
    getBtn->setText(retrieveMode ? tr("&Retrieve") : tr("&Test"));
    valBtn->setText(QString());
    valBtn->setIcon(QIcon(SelectModes::rightTriangle(18)));
    valBtn->setIconSize(QSize(18, 18));
    for (int code = 0; code < 6; ++code)
        opVal->addItem(QLatin1String(conditionSymbols[code]) + tr(conditionWords[code]));
    opVal->setFont(SelectModes::courierFont(opVal->font().pointSizeF()));
    valVal->setValidator(new CriterionValueValidator(valVal));
    // The read-only boxes look inert.
    for (QLineEdit *box : { pltVal, fldVal }) {
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        box->setPalette(pal);
    }
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(staVal);
    // These four boxes can be typed in. Plate and field are read-only and get their text from the
    // lookups or from setCriteria.
    for (QLineEdit *box : { staVal, lvlVal, vstVal, valVal }) {
        box->installEventFilter(this);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, &CriteriaForm::slotCustomContextMenuRequested);
    }
    // This signal covers the whole application, so the form hears of focus moves elsewhere too;
    // checkActive sorts out its own.
    connect(qApp, &QApplication::focusChanged, this, &CriteriaForm::checkActive);
    connect(staBtn, &QToolButton::clicked, this, &CriteriaForm::slotStatusLookup);
    connect(lvlBtn, &QToolButton::clicked, this, &CriteriaForm::slotLevelLookup);
    connect(vstBtn, &QToolButton::clicked, this, &CriteriaForm::slotVisitLookup);
    connect(pltBtn, &QToolButton::clicked, this, &CriteriaForm::slotPlateLookup);
    connect(fldBtn, &QToolButton::clicked, this, &CriteriaForm::slotFieldLookup);
    connect(valBtn, &QToolButton::clicked, this, &CriteriaForm::slotValueLookup);
    connect(getBtn, &QPushButton::clicked, this, &CriteriaForm::slotRetrieve);
    connect(clearBtn, &QPushButton::clicked, this, &CriteriaForm::slotClear);
    for (QLineEdit *box : { staVal, lvlVal, vstVal })
        connect(box, &QLineEdit::textChanged, this, &CriteriaForm::slotEnableRetrieve);
    connect(opVal, &QComboBox::currentIndexChanged, this, &CriteriaForm::slotEnableRetrieve);
    connect(pltVal, &QLineEdit::textChanged, this, &CriteriaForm::slotPlateChanged);
    connect(fldVal, &QLineEdit::textChanged, this, &CriteriaForm::slotFieldChanged);
    connect(valVal, &QLineEdit::textChanged, this, &CriteriaForm::slotValueChanged);
    paintActive();
    slotClear();
}

CriteriaForm::~CriteriaForm()
{
    pidList = rl_free(pidList);
}

// Call this before setCriteria, which rejects the plate when there is no study. The lookups also
// do nothing without one, and a field's data is found only when both pointers are set.
void CriteriaForm::setEdcTask(Study *s, EdcTask *task)
{
    study = s;
    edcTask = task;
}

// Takes the part before the first hyphen: "007 - Vitals" gives "007".
QString CriteriaForm::getPlate() const
{
    return pltVal->text().section(QLatin1Char('-'), 0, 0).trimmed();
}

// An empty or non-numeric text gives 0, which callers treat as no plate.
int CriteriaForm::getPlateNumber() const
{
    return getPlate().toInt();
}

QString CriteriaForm::getField() const
{
    return fldVal->text().section(QLatin1Char('-'), 0, 0).trimmed();
}

// The box shows fields counted from 1, while the code counts from 0: "3 - PULSE" gives 2. An empty
// or unreadable number gives -1, so 0 is a valid result and callers must test for >= 0.
int CriteriaForm::getFieldNumber() const
{
    const QString text = getField();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n - 1 : -1;
}

// This is the field's id in the setup, not its position on the plate as in getFieldNumber. It is 0
// while no field data has been found.
unsigned CriteriaForm::getFieldID() const
{
    return fieldData && fieldData->field ? fieldData->field->getID() : 0;
}

// Cuts the symbol off the row text: ">= greater than or equal" gives ">=".
QString CriteriaForm::getOp() const
{
    return opVal->currentText().section(QLatin1Char(' '), 0, 0);
}

int CriteriaForm::getOpCode() const
{
    return opVal->currentIndex();
}

QString CriteriaForm::getValue() const
{
    return valVal->text().trimmed();
}

QString CriteriaForm::getVisits() const
{
    return boxText(vstVal);
}

QString CriteriaForm::getLevels() const
{
    return boxText(lvlVal);
}

QString CriteriaForm::getStatus() const
{
    return boxText(staVal);
}

void CriteriaForm::setMesg(const QString &text, bool error)
{
    QPalette pal = pidMsg->palette();
    pal.setColor(QPalette::WindowText, error ? QColor(Qt::red) : QColor(Qt::black));
    pidMsg->setPalette(pal);
    pidMsg->setText(text);
}

void CriteriaForm::paintActive()
{
    // The link colour, as a tint over the window colour so that the labels
    // and the red message stay readable on it.
    const QColor window = QApplication::palette().color(QPalette::Window);
    const QColor link = QApplication::palette().color(QPalette::Link);
    // One part link colour to three parts window colour, per channel: a link value of 0 over a
    // window value of 240 gives 720 / 4 = 180.
    const QColor colour = isActive ? QColor((link.red() + 3 * window.red()) / 4,
                              (link.green() + 3 * window.green()) / 4, (link.blue() + 3 * window.blue()) / 4)
                                   : window;
    for (QWidget *w : { static_cast<QWidget *>(this), static_cast<QWidget *>(borderFm) }) {
        // The criteria frame behind is dark; its role must not be inherited.
        w->setBackgroundRole(QPalette::Window);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, colour);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
}

// Sets the flag and the tint without emitting Activated. checkActive and event do the reverse:
// they set the flag and emit, and the tint follows when this is called.
void CriteriaForm::setActive(bool active)
{
    isActive = active;
    paintActive();
}

// Emits only if the criterion was complete or retrieved before, so typing in an unfinished
// criterion does not repeat the signal.
void CriteriaForm::becomeIncomplete()
{
    if (isComplete || isRetrieved) {
        isComplete = false;
        isRetrieved = false;
        emit CriteriaChanged(false);
    }
}

// Runs after every edit and first wipes the message, so a patient count from an earlier retrieval
// does not stay beside changed input. If several ranges are bad, the last one tested keeps the
// message and the focus: status over level, level over visits.
void CriteriaForm::slotEnableRetrieve()
{
    pidMsg->clear();
    getBtn->setEnabled(false);
    const bool visitsOk = validRange(getVisits());
    const bool levelsOk = validRange(getLevels());
    const bool statusOk = validRange(getStatus());
    if (!visitsOk) {
        setMesg(tr("invalid assessment specified"), true);
        vstVal->setFocus();
    }
    if (!levelsOk) {
        setMesg(tr("invalid level specified"), true);
        lvlVal->setFocus();
    }
    if (!statusOk) {
        setMesg(tr("invalid status specified"), true);
        staVal->setFocus();
        becomeIncomplete();
        return;
    }
    // Field 0 is the first field, hence >= 0 there but > 0 for the plate. The value may be empty.
    if (levelsOk && visitsOk && getPlateNumber() > 0 && getFieldNumber() >= 0) {
        pidMsg->clear();
        getBtn->setEnabled(true);
        // An edit after a retrieval also counts as a change, because the patients found belong to
        // the old input. While the criterion is complete and not yet retrieved, further edits emit
        // nothing.
        if (!isComplete || isRetrieved) {
            isComplete = true;
            isRetrieved = false;
            emit CriteriaChanged(true);
        }
        return;
    }
    becomeIncomplete();
}

void CriteriaForm::slotPlateChanged()
{
    // The old field data belongs to the previous plate, so it is dropped before anything else
    // runs.
    fieldData = nullptr;
    fldVal->clear();
    fldBtn->setEnabled(getPlateNumber() > 0);
    valBtn->setEnabled(false);
    // Needed even though clearing the field can lead to the same check: a field box that was
    // already empty sends no textChanged.
    slotEnableRetrieve();
}

// Looks up the field's data by plate and zero-based number. If any link is missing, fieldData
// stays null and the value button is off.
void CriteriaForm::slotFieldChanged()
{
    fieldData = nullptr;
    const int plate = getPlateNumber();
    const int field = getFieldNumber();
    if (study && edcTask && plate > 0 && field >= 0) {
        if (ListDataMap *map = edcTask->getDataMap()) {
            if (ListData *list = TaskLookupRows::plateData(map, plate))
                fieldData = list->getFieldDataByNumber(field);
        }
    }
    // The old value was meant for another field. setCriteria therefore sets the value after the
    // field.
    valVal->clear();
    valBtn->setEnabled(fieldData && fieldData->field);
    slotEnableRetrieve();
}

void CriteriaForm::slotValueChanged()
{
    slotEnableRetrieve();
}

void CriteriaForm::slotClear()
{
    isRetrieved = false;
    if (isComplete) {
        isComplete = false;
        emit CriteriaChanged(false);
    }
    staVal->clear();
    lvlVal->clear();
    vstVal->clear();
    pltVal->clear();
    fldVal->clear();
    valVal->clear();
    opVal->setCurrentIndex(0);
    // Set outright, because boxes that were already empty send no signal and their handlers would
    // not switch the buttons off.
    fldBtn->setEnabled(false);
    valBtn->setEnabled(false);
    getBtn->setEnabled(false);
    // Must come last: the handlers run by the clearing above wipe the message.
    setMesg(tr("Page and Field are required"), true);
}

void CriteriaForm::slotRetrieve()
{
    const QString statuses = getStatus();
    const QString levels = getLevels();
    const QString visits = getVisits();
    const int plate = getPlateNumber();
    // The server is asked by the field's id in the setup; it finds the
    // field's place in the record from the plate itself.
    const unsigned fieldId = getFieldID();
    const int op = getOpCode();
    const QString value = getValue();
    // Freed before the request, so a failed one does not leave the previous patients in the list.
    pidList = rl_free(pidList);
    QString reply;
    if (!edcTask
        || !edcTask->requestIDsByField(
            reply, unsigned(plate), fieldId, visits, levels, statuses, unsigned(op), value)) {
        setMesg(tr("Error: unable to retrieve PIDs"), true);
        return;
    }
    reply = reply.trimmed();
    // An empty reply is a valid answer: the list stays empty and the message reports 0 patients.
    if (!reply.isEmpty()) {
        // Parsed into a local pointer, so that whatever was built before a parse error is freed
        // and does not reach pidList.
        rl_node *list = nullptr;
        if (rl_fromstring(&list, reply.toUtf8().constData()) != 0) {
            rl_free(list);
            setMesg(tr("Error: unable to retrieve patient"), true);
            return;
        }
        pidList = list;
    }
    setMesg(tr("%1 patients match").arg(pidList ? rl_nvalues(pidList, 1) : 0), false);
    // Both flags are set before the signal, so a receiver already sees the finished state.
    isComplete = true;
    isRetrieved = true;
    emit CriteriaRetrieved();
}

// The order is plate, visits, status, levels, field, condition, value, with the field counted from
// 0. "7|1-5||2|2|3|90" means plate 7, visits 1-5, any status, level 2, the third field, code 3
// (>=) and value 90. setCriteria depends on this order.
QString CriteriaForm::getCriteria() const
{
    return QStringList { QString::number(getPlateNumber()), getVisits(), getStatus(), getLevels(),
        QString::number(getFieldNumber()), QString::number(getOpCode()), getValue() }
        .join(QLatin1Char('|'));
}

// Returns false with the reason in errorText. Boxes filled before the failure keep their new text,
// so a failed call can leave the form partly changed.
bool CriteriaForm::setCriteria(const QString &text)
{
    errorText.clear();
    // Empty parts are kept by the split, so a criterion without visits or levels still has seven.
    const QStringList f = text.split(QLatin1Char('|'));
    if (f.size() != 7) {
        errorText = tr("Criterion #%1: incorrect fields").arg(criterionNumber);
        return false;
    }
    staVal->setText(f.at(2));
    lvlVal->setText(f.at(3));
    vstVal->setText(f.at(1));
    bool ok = false;
    const unsigned plateNumber = f.at(0).trimmed().toUInt(&ok);
    // Without a study the plate is null and the function returns below, which is why study can be
    // used unchecked after that.
    Plate *plate = ok && study ? study->getPlate(plateNumber) : nullptr;
    if (!plate) {
        errorText = tr("Criterion #%1: invalid plate '%2'").arg(criterionNumber).arg(f.at(0));
        return false;
    }
    pltVal->setText(QString::asprintf("%03u - ", plateNumber) + plate->description);
    const unsigned position = f.at(4).trimmed().toUInt(&ok);
    Field *field = ok ? plate->getField(position) : nullptr;
    // A stored criterion may name a field whose values this user may not
    // see (another role saved it): it is refused as the lookup leaves it out.
    const EdcUserPerm *perm = study->getUserPerm();
    if (perm && fieldHiddenFrom(field, perm->accessBlinded(int(plateNumber), false)))
        field = nullptr;
    if (!field) {
        errorText = tr("Criterion #%1: invalid field '%2'").arg(criterionNumber).arg(f.at(4));
        return false;
    }
    // Stored position 2 is shown as "3 - ...", and getFieldNumber turns it back into 2.
    QString fieldText = QStringLiteral("%1 - %2").arg(position + 1).arg(field->getShortName());
    if (!field->getDesc().isEmpty())
        fieldText += QStringLiteral(" (%1)").arg(field->getDesc());
    fldVal->setText(fieldText);
    const int op = f.at(5).trimmed().toInt(&ok);
    // The code must be an existing row, 0 to 5, before it is used as the index.
    if (!ok || op < 0 || op >= opVal->count()) {
        errorText = tr("Criterion #%1: invalid condition '%2'").arg(criterionNumber).arg(f.at(5));
        return false;
    }
    opVal->setCurrentIndex(op);
    valVal->setText(f.at(6));
    // The handlers have run directly during the calls above, so the button now carries the verdict
    // of slotEnableRetrieve. This is where a bad visit, level or status range is caught.
    if (!getBtn->isEnabled()) {
        errorText = tr("Criterion #%1: specification error").arg(criterionNumber);
        return false;
    }
    return true;
}

// Builds a readable line and leaves out blank restrictions, for example "plate=7 (Vitals),
// visit=1-5, level=2, PULSE >= '90'". The plate text is taken from the first hyphen to the end, so
// a description with hyphens stays whole.
QString CriteriaForm::getTaskSpec() const
{
    QString spec
        = tr("plate=%1 (%2), ").arg(getPlateNumber()).arg(pltVal->text().section(QLatin1Char('-'), 1).trimmed());
    if (!getVisits().isEmpty())
        spec += tr("visit=") + getVisits() + QStringLiteral(", ");
    if (!getStatus().isEmpty())
        spec += tr("status=") + getStatus() + QStringLiteral(", ");
    if (!getLevels().isEmpty())
        spec += tr("level=") + getLevels() + QStringLiteral(", ");
    const QString shortName = fldVal->text().section(QLatin1Char('-'), 1).trimmed().section(QLatin1Char(' '), 0, 0);
    return spec + QStringLiteral("%1 %2 '%3'").arg(shortName, getOp(), getValue());
}

void CriteriaForm::checkActive(QWidget *, QWidget *now)
{
    if (isActive || !isVisible() || !now)
        return;
    // Climbs from the newly focused widget to see whether it lies inside this form. Parent links
    // also cross window borders, so focus in a dialog parented to the form counts.
    for (QWidget *w = now; w; w = w->parentWidget()) {
        if (w == this) {
            isActive = true;
            emit Activated(this);
            return;
        }
    }
}

// Catches clicks that move no focus, such as on the background or a label, which checkActive would
// not notice.
bool CriteriaForm::event(QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease && !isActive) {
        isActive = true;
        emit Activated(this);
    }
    return QWidget::event(e);
}

// The one edit menu is shared by the four boxes, so it is attached anew to the box that gets the
// focus. A typed "|" is swallowed in all four, since it would split the criteria string; the
// validator sits on the value box alone.
bool CriteriaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *w = qobject_cast<QLineEdit *>(watched))
            editMenu->attachWidget(w);
    } else if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->text().contains(QLatin1Char('|'))) {
            systemBeep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CriteriaForm::slotCustomContextMenuRequested()
{
    editMenu->menu()->exec(QCursor::pos());
}

// Puts the dialog's top left corner at the button's top right corner, in screen coordinates.
void CriteriaForm::placeLookup(QWidget *dialog, QWidget *button) const
{
    dialog->move(button->mapToGlobal(QPoint(button->width(), 0)));
}

void CriteriaForm::slotStatusLookup()
{
    if (!study)
        return;
    // Built on first use and then reused, with its rows and connection, as are the level, visit
    // and plate lookups.
    if (!statusLook) {
        statusLook = new LookForm(this, true);
        statusLook->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Status..."));
        statusLook->addValueList({ QStringLiteral("1 - ") + tr("Final"), QStringLiteral("2 - ") + tr("Incomplete"),
                                     QStringLiteral("3 - ") + tr("Pending") },
            true);
        connect(statusLook, &LookForm::ValueSelected, this, &CriteriaForm::slotStatusSelected);
    }
    placeLookup(statusLook, staBtn);
    statusLook->exec();
}

void CriteriaForm::slotStatusSelected(const QString &value)
{
    // An empty pick leaves the box as it is; the other lookups treat it the same way.
    if (!value.isEmpty())
        staVal->setText(value);
}

void CriteriaForm::slotLevelLookup()
{
    if (!study)
        return;
    if (!levelLook) {
        levelLook = new LookForm(this, true);
        levelLook->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Levels..."));
        levelLook->addValueList(TaskLookupRows::levels(study), true);
        connect(levelLook, &LookForm::ValueSelected, this, &CriteriaForm::slotLevelSelected);
    }
    placeLookup(levelLook, lvlBtn);
    levelLook->exec();
}

void CriteriaForm::slotLevelSelected(const QString &value)
{
    if (!value.isEmpty())
        lvlVal->setText(value);
}

void CriteriaForm::slotVisitLookup()
{
    if (!study)
        return;
    if (!visitLook) {
        visitLook = new LookForm(this, true);
        visitLook->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Assessments..."));
        visitLook->addValueList(study->visitMap.getRangeLabels(), true);
        connect(visitLook, &LookForm::ValueSelected, this, &CriteriaForm::slotVisitSelected);
    }
    placeLookup(visitLook, vstBtn);
    visitLook->exec();
}

void CriteriaForm::slotVisitSelected(const QString &value)
{
    if (!value.isEmpty())
        vstVal->setText(value);
}

void CriteriaForm::slotPlateLookup()
{
    if (!study)
        return;
    if (!plateLook) {
        plateLook = new LookForm(this, false);
        plateLook->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Pages..."));
        plateLook->addValueList(TaskLookupRows::plates(study), true);
        connect(plateLook, &LookForm::ValueSelected, this, &CriteriaForm::slotPlateValueSelected);
    }
    placeLookup(plateLook, pltBtn);
    plateLook->exec();
}

void CriteriaForm::slotPlateValueSelected(const QString &value)
{
    if (!value.isEmpty())
        pltVal->setText(value);
}

void CriteriaForm::slotFieldLookup()
{
    const int plate = getPlateNumber();
    if (!study || !edcTask || plate <= 0 || !edcTask->getDataMap())
        return;
    ListData *list = TaskLookupRows::plateData(edcTask->getDataMap(), plate);
    if (!list)
        return;
    const EdcUserPerm *perm = study->getUserPerm();
    // Without a permission object no field is held back, which matches the check in setCriteria.
    const bool blinded = !perm || perm->accessBlinded(plate, false);
    // Built afresh on each call, unlike the other lookups, because the rows depend on the chosen
    // plate.
    LookForm look(this, false);
    look.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Fields..."));
    look.addValueList(TaskLookupRows::fields(list, blinded, 6, 3), true);
    connect(&look, &LookForm::ValueSelected, this, &CriteriaForm::slotFieldValueSelected);
    placeLookup(&look, fldBtn);
    look.exec();
}

void CriteriaForm::slotFieldValueSelected(const QString &value)
{
    if (value.isEmpty())
        return;
    QString text = value;
    // getTaskSpec ends the short name at the first space, so a tab left in the text would pull the
    // description into the name.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    fldVal->setText(text);
}

// Adds a submenu of missing codes to the owner and hands back its entry, so the caller can enable
// or disable it. With no study or no codes, nothing is added and both results are null. Picks in
// the submenu also reach the owner's triggered signal, so connecting the owner is enough.
QMenu *CriteriaForm::missingMenu(QMenu *owner, QAction **entry)
{
    *entry = nullptr;
    if (!study || study->missingMap.map.isEmpty())
        return nullptr;
    QMenu *sub = owner->addMenu(tr("Select Field Missing Code"));
    for (auto it = study->missingMap.map.cbegin(); it != study->missingMap.map.cend(); ++it)
        sub->addAction(it.key() + QLatin1Char('\t') + (it.value().isEmpty() ? tr("(none)") : it.value()));
    *entry = sub->menuAction();
    return sub;
}

// Opens a calendar, a list of codes or just the missing codes, depending on the field type. The
// three menus are built once and kept; the code rows are replaced on every call because they
// belong to the current field.
void CriteriaForm::slotValueLookup()
{
    if (!fieldData || !study)
        return;
    const Field *field = fieldData->field;
    const int kind = field ? int(fieldData->type) : -1;
    QMenu *menu = nullptr;
    QAction *missing = nullptr;
    if (kind == EDC_TYPE_DATE) {
        if (!calendarMenu) {
            calendarMenu = new QMenu(this);
            missingMenu(calendarMenu, &calendarMissing);
            if (calendarMissing)
                calendarMenu->addSeparator();
            auto *calendar = new QCalendarWidget(calendarMenu);
            calendar->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
            calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
            calendar->setGridVisible(true);
            calendar->setDateEditEnabled(false);
            auto *action = new QWidgetAction(calendarMenu);
            action->setObjectName(QStringLiteral("Criteria_Canlendar"));
            action->setDefaultWidget(calendar);
            calendarMenu->addAction(action);
            connect(calendar, &QCalendarWidget::clicked, this, &CriteriaForm::slotCalendarSelected);
            connect(calendar, &QCalendarWidget::activated, this, &CriteriaForm::slotCalendarSelected);
            connect(calendarMenu, &QMenu::triggered, this, &CriteriaForm::slotCodeSelected);
        }
        menu = calendarMenu;
        missing = calendarMissing;
    } else if (kind == EDC_TYPE_CHOICE || kind == EDC_TYPE_CHECK || kind == EDC_TYPE_COMBO) {
        if (!codingMenu) {
            codingMenu = new QMenu(this);
            missingMenu(codingMenu, &codingMissing);
            if (codingMissing)
                codingMenu->addSeparator();
            connect(codingMenu, &QMenu::triggered, this, &CriteriaForm::slotCodeSelected);
        }
        const QList<QAction *> old = codingMenu->actions();
        for (QAction *a : old) {
            // The separator and the missing-code submenu are shared by all fields and stay in
            // place.
            if (a->isSeparator() || a == codingMissing)
                continue;
            codingMenu->removeAction(a);
            // Removing an action from the menu does not delete it, so without this old rows would
            // pile up until the menu is destroyed.
            a->deleteLater();
        }
        // Choice and check fields have one more row than boxes: three boxes give indexes 0 to 3,
        // while a combo with three codings gives 0 to 2.
        const int count = (kind == EDC_TYPE_COMBO) ? int(field->codings.values.size()) : int(field->rects.size()) + 1;
        for (int i = 0; i < count; ++i) {
            const QString label = field->getLabel(i);
            codingMenu->addAction(
                QString::number(field->getValue(i)) + QLatin1Char('\t') + (label.isEmpty() ? tr("(none)") : label));
        }
        menu = codingMenu;
        missing = codingMissing;
    } else {
        if (!genericMenu) {
            genericMenu = new QMenu(this);
            missingMenu(genericMenu, &genericMissing);
            connect(genericMenu, &QMenu::triggered, this, &CriteriaForm::slotCodeSelected);
        }
        menu = genericMenu;
        missing = genericMissing;
    }
    // Set on every call, since the kept menu may last have served another field. Essential fields
    // cannot take a missing code.
    if (missing)
        missing->setEnabled(field && !field->isEssential());
    menu->popup(valBtn->mapToGlobal(QPoint(valBtn->width(), 0)));
}

// Passes over entries that carry no code: separators, the submenu's own entry and the calendar.
// From the rest it takes the part before the tab, so "2" followed by a tab and a label gives "2".
void CriteriaForm::slotCodeSelected(QAction *action)
{
    if (!action || action->isSeparator() || action->menu() || qobject_cast<QWidgetAction *>(action))
        return;
    valVal->setText(action->text().section(QLatin1Char('\t'), 0, 0).trimmed());
}

void CriteriaForm::slotCalendarSelected(const QDate &date)
{
    if (!date.isValid() || !fieldData || !fieldData->field || fieldData->type != EDC_TYPE_DATE)
        return;
    QString pattern = fieldData->field->getFormat();
    // Qt wants d for days, M for months and y for years, and reads a small m as minutes.
    // "DD/mm/YYYY" becomes "dd/MM/yyyy", so 5 March 2024 is entered as "05/03/2024".
    pattern.replace(QLatin1Char('D'), QLatin1Char('d'));
    pattern.replace(QLatin1Char('m'), QLatin1Char('M'));
    pattern.replace(QLatin1Char('Y'), QLatin1Char('y'));
    valVal->setText(date.toString(pattern));
    // A click inside an embedded calendar does not close the menu by itself.
    if (calendarMenu)
        calendarMenu->close();
}
