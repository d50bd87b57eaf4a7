/*
 * Asks for a sign-off level and for lists of patients, visits and plates, and turns them into text
 * lines for raw data entry. An edit to one of the lists clears the last message and decides again
 * whether OK can be pressed. Pressing it has buildLines parse the lists, combine them with the
 * study's visit map and the user's plate permissions, and append the result to rawList; the dialog
 * is accepted only once the user confirms the count. setStudy has to come first, since no line is
 * built without a study. getSettings and setSettings carry the typed values as one string.
 */
#include "fax/RawSelect.h"

#include "fax/FaxLevelItems.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "widgets/AskForm.h"
#include "widgets/FocusKeys.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/SunkenLine.h"
#include "widgets/VXeditMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

namespace {

// Exclusive bound: buildLines tests with >=, so the highest id taken is 281474976710655.
constexpr unsigned long long patientLimit = 281474976710656ULL; // 2^48

QToolButton *lookupButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    b->setFixedSize(22, 22);
    // Without focus of its own the button stays out of the keyboard order; the lookup slots put
    // the focus on the matching line themselves.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A labelled line of the grid's row; the third column stays for a button.
QLineEdit *lineRow(QGridLayout *grid, int row, const char *labelName, const QString &text, const char *name)
{
    // The layout must already be installed on its widget, as otherwise there is no parent here for
    // the label and the edit.
    QWidget *parent = grid->parentWidget();
    grid->addWidget(label(parent, labelName, text), row, 0);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    grid->addWidget(edit, row, 1);
    return edit;
}

// A lone star means the same as nothing typed: no restriction. Outer blanks go first, so " * "
// also gives an empty string, while a star inside a longer text is kept and left for the range
// parser.
QString starIsEmpty(const QString &text)
{
    const QString s = text.simplified();
    return s == QLatin1String("*") ? QString() : s;
}

// Does the visit-map entry of a visit list the plate as one to enter?
bool countingPlate(const Study *study, const VisitRecord *entry, int plate)
{
    // Plate 501 is let through without being listed for the visit, but like the others it must
    // still exist in the study and have a field 6. The caller in buildLines relies on that second
    // test when it reads the field's length.
    if (plate != 501 && !(entry->isReqPlate(plate) || entry->isOptPlate(plate) || entry->isMissPlate(plate)))
        return false;
    Plate *p = study->getPlate(unsigned(plate));
    return p && p->getField(6);
}

// Adds the numbers of a typed range list, up to the highest one allowed,
// that the test takes, each once; false when the list does not parse.
bool typedNumbers(const QString &text, unsigned highest, const std::function<bool(unsigned)> &take, QList<int> &out)
{
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    if (!list.updateList(text, pos))
        return false;
    for (const Q_UINT32Range *r : list.ranges) {
        // A reversed range, or one that ends above the limit, is dropped whole and not cut short:
        // with a limit of 501, "500-510" adds nothing, not even 500. As high never exceeds the
        // limit, ++n cannot wrap round.
        if (r->low > r->high || r->high > highest)
            continue;
        for (unsigned int n = r->low; n <= r->high; ++n)
            if (take(n) && !out.contains(int(n)))
                out.append(int(n));
    }
    // True means only that the text parsed. The result can still be empty when no number passed
    // the test, which the callers report with a message of its own.
    return true;
}

// Typed plates replace the visit's own list without being compared with it, so callers still have
// to run countingPlate on each one. Otherwise the required plates come first, then the optional
// ones, then the missing plate if its number is positive.
QList<int> platesOfVisit(const VisitRecord *entry, const QList<int> &typed)
{
    if (!typed.isEmpty())
        return typed;
    QList<int> out = entry->reqPlates;
    out += entry->optPlates;
    if (entry->missPlate > 0)
        out.append(entry->missPlate);
    return out;
}

} // namespace

RawSelect::RawSelect(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RawSelect"));
    resize(476, 245);
    setMinimumSize(470, 240);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Raw Data Entry"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(4);
    grid->addWidget(label(this, "lvlLbl", tr("Sign off Level:")), 0, 0);
    levelBox = new QComboBox(this);
    levelBox->setObjectName(QStringLiteral("levelBox"));
    levelBox->setMaxCount(8);
    auto *top = new QHBoxLayout;
    top->addWidget(levelBox, 1);
    ecCk = new QCheckBox(tr("Enable Edit Checks"), this);
    ecCk->setObjectName(QStringLiteral("ecCk"));
    ecCk->setChecked(true);
    top->addSpacing(12);
    top->addWidget(ecCk);
    grid->addLayout(top, 0, 1, 1, 2);
    grid->addWidget(sunkenLine(this, "line"), 1, 0, 1, 3);

    pidVal = lineRow(grid, 2, "pidLbl", tr("Patient IDs:"), "pidVal");
    vstVal = lineRow(grid, 3, "vstLbl", tr("Assessments:"), "vstVal");
    visitBtn = lookupButton(this, "visitBtn");
    grid->addWidget(visitBtn, 3, 2);
    pltVal = lineRow(grid, 4, "pltLbl", tr("Plates:"), "pltVal");
    plateBtn = lookupButton(this, "plateBtn");
    grid->addWidget(plateBtn, 4, 2);
    grid->addWidget(label(this, "caseLbl", tr("# of Cases:")), 5, 0);
    caseVal = new QSpinBox(this);
    caseVal->setObjectName(QStringLiteral("caseVal"));
    caseVal->setRange(1, 999);
    caseVal->setValue(1);
    auto *cases = new QHBoxLayout;
    cases->addWidget(caseVal);
    cases->addStretch();
    grid->addLayout(cases, 5, 1);
    msgLbl = label(this, "msgLbl", QString());
    msgLbl->setWordWrap(true);
    grid->addWidget(msgLbl, 6, 0, 1, 3);
    grid->setRowStretch(6, 1);
    grid->addWidget(sunkenLine(this, "line_2"), 7, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    okBtn = new QPushButton(tr("&OK"), this);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    // With auto-default off on both buttons, Enter in one of the lines does not press OK or
    // Cancel.
    okBtn->setAutoDefault(false);
    cancelBtn = new QPushButton(tr("&Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(okBtn);
    buttons->addWidget(cancelBtn);
    grid->addLayout(buttons, 8, 0, 1, 3);
    setTabChain({ levelBox, ecCk, pidVal, vstVal, pltVal, caseVal, okBtn, cancelBtn });

    QPalette red = msgLbl->palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        red.setColor(group, QPalette::WindowText, Qt::red);
    msgLbl->setPalette(red);
    msgLbl->clear();
    // These levels stand only until setStudy clears the box and fills it from the study.
    for (int i = 1; i <= 7; ++i)
        levelBox->addItem(QString::number(i));
    levelBox->setCurrentIndex(0);

    // One menu serves the lines: eventFilter attaches it to whichever has just taken the focus, so
    // the filter must be installed on them for the menu to act on the right one.
    editMenu = new VXeditMenu(this, true, false);
    for (QWidget *w : { static_cast<QWidget *>(pidVal), static_cast<QWidget *>(vstVal), static_cast<QWidget *>(pltVal),
             static_cast<QWidget *>(caseVal) }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        w->installEventFilter(this);
    }
    connect(pidVal, &QLineEdit::textChanged, this, &RawSelect::slotPatientChanged);
    connect(vstVal, &QLineEdit::textChanged, this, &RawSelect::slotVisitChanged);
    connect(pltVal, &QLineEdit::textChanged, this, &RawSelect::slotPlateChanged);
    connect(okBtn, &QPushButton::clicked, this, &RawSelect::slotOkBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &RawSelect::slotCancelBtn);
    connect(plateBtn, &QToolButton::clicked, this, &RawSelect::slotPlateLookup);
    connect(visitBtn, &QToolButton::clicked, this, &RawSelect::slotVisitLookup);
    for (QLineEdit *e : { pidVal, vstVal, pltVal })
        connect(e, &QWidget::customContextMenuRequested, this, &RawSelect::slotCustomContextMenuRequested);
    // All three lists are empty at this point, so OK starts out disabled.
    slotEnableOk();
}

void RawSelect::setStudy(Study *s)
{
    study = s;
    levelBox->clear();
    ecCk->setChecked(true);
    // The check box is locked in its checked state first and unlocked only for a user with the
    // permission to disable edit checks, so a missing study or permission object leaves the checks
    // on.
    ecCk->setEnabled(false);
    levelBox->setEnabled(false);
    caseVal->setEnabled(getPatients().isEmpty());
    if (study) {
        levelBox->addItems(faxSignOffItems(study));
        const EdcUserPerm *perm = study->getUserPerm();
        if (perm && perm->hasDisableEcPerm())
            ecCk->setEnabled(true);
        if (!study->addPidEnabled) {
            pidVal->setEnabled(false);
            // Clearing typed text emits textChanged, so slotPatientChanged runs and makes the
            // number of cases available again.
            pidVal->clear();
        }
    }
    if (levelBox->count() > 0) {
        levelBox->setEnabled(true);
        levelBox->setCurrentIndex(0);
        levelBox->setFocus();
    }
    slotEnableOk();
}

QString RawSelect::getSettings() const
{
    // Patients 100-105, visit 1, plates "*" and one case give "r|100-105|1||1": a star is stored
    // as empty. Passing the strings in a single arg() call keeps a "%2" typed by the user from
    // being filled in as a placeholder.
    return QStringLiteral("r|%1|%2|%3|%4").arg(getPatients(), getVisits(), getPlates(), QString::number(getCases()));
}

void RawSelect::setSettings(const QString &settings)
{
    if (settings.isEmpty())
        return;
    const QStringList parts = settings.split(QLatin1Char('|'));
    // Anything without the leading "r" or with fewer than five parts leaves the dialog as it was.
    // The split keeps empty parts, so an empty list still holds its position.
    if (parts.size() < 5 || parts.at(0) != QLatin1String("r"))
        return;
    pidVal->setText(parts.at(1));
    vstVal->setText(parts.at(2));
    pltVal->setText(parts.at(3));
    const int cases = parts.at(4).toInt();
    // Text that is no number converts to 0 and, like other values outside 2 to 999, becomes one
    // case.
    caseVal->setValue(cases >= 2 && cases <= 999 ? cases : 1);
    slotEnableOk();
}

int RawSelect::signOffLevel() const
{
    // An empty box gives level 0.
    return levelBox->count() > 0 ? faxLevelOfItem(levelBox->currentText()) : 0;
}

bool RawSelect::isEcEnabled() const
{
    return ecCk->isChecked();
}

int RawSelect::getCases() const
{
    return caseVal->value();
}

QString RawSelect::getPatients() const
{
    return starIsEmpty(pidVal->text());
}

QString RawSelect::getVisits() const
{
    return starIsEmpty(vstVal->text());
}

QString RawSelect::getPlates() const
{
    return starIsEmpty(pltVal->text());
}

void RawSelect::slotEnableOk()
{
    // One restriction in any of the three lists is enough. A star counts as empty, so stars alone
    // keep OK disabled.
    okBtn->setEnabled(!getPatients().isEmpty() || !getVisits().isEmpty() || !getPlates().isEmpty());
}

void RawSelect::slotPatientChanged()
{
    // The number of cases matters only for lines without a patient; buildLines ignores it once ids
    // are typed.
    caseVal->setEnabled(getPatients().isEmpty());
    msgLbl->clear();
    slotEnableOk();
}

void RawSelect::slotVisitChanged()
{
    msgLbl->clear();
    slotEnableOk();
}

void RawSelect::slotPlateChanged()
{
    msgLbl->clear();
    slotEnableOk();
}

void RawSelect::slotVisitLookup()
{
    if (!study)
        return;
    vstVal->setFocus();
    runFaxLookup(this, vstVal, study->visitMap.getRangeLabels(), tr(" - Assessments..."), this,
        &RawSelect::slotVisitValueSelected);
}

void RawSelect::slotVisitValueSelected(const QString &value)
{
    // An empty value leaves the line alone; any other replaces its whole text, and textChanged
    // then updates the message and OK.
    if (!value.isEmpty())
        vstVal->setText(value);
}

void RawSelect::slotPlateLookup()
{
    if (!study)
        return;
    pltVal->setFocus();
    runFaxLookup(this, pltVal, faxPlateLookupRows(study), tr(" - Plates..."), this, &RawSelect::slotPlateValueSelected);
}

void RawSelect::slotPlateValueSelected(const QString &value)
{
    if (!value.isEmpty())
        pltVal->setText(value);
}

void RawSelect::slotCustomContextMenuRequested()
{
    editMenu->menu()->exec(QCursor::pos());
}

bool RawSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *w = qobject_cast<QLineEdit *>(watched))
            editMenu->attachWidget(w);
        else if (auto *t = qobject_cast<QTextEdit *>(watched))
            editMenu->attachWidget(t);
    }
    // The event is only observed: passing it on lets the widget handle its focus change as usual.
    return QDialog::eventFilter(watched, event);
}

void RawSelect::fail(const QString &message, QWidget *focus)
{
    msgLbl->setText(message);
    if (focus)
        focus->setFocus();
    // OK stays disabled until one of the lists is edited, whose slot also clears the message.
    okBtn->setEnabled(false);
}

// Returns false with message and focus set when a list is unusable, and all of those checks come
// before the first append. True says nothing about the number of lines: there may be none, or
// building may have stopped at MaxLines. The caller has to empty rawList beforehand.
bool RawSelect::buildLines(QString &message, QWidget *&focus)
{
    const VisitMap map = study ? study->visitMap : VisitMap();
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const int cases = caseVal->value();
    unsigned int pos = 0;

    QList<unsigned long long> patients;
    if (!getPatients().isEmpty()) {
        Q_UINT64RangeList list;
        if (!list.updateList(getPatients(), pos)) {
            message = tr("Error in patient ID list specification.");
            focus = pidVal;
            return false;
        }
        for (const Q_UINT64Range *r : list.ranges) {
            // Ranges are dropped whole here too, so one reaching 2^48 adds no ids at all.
            if (r->low > r->high || r->high >= patientLimit)
                continue;
            for (unsigned long long id = r->low;; ++id) {
                if (!patients.contains(id)) {
                    patients.append(id);
                    // Testing after each new id ends a huge range such as 1-281474976710655 early,
                    // before it can fill memory. Reaching MaxPatients already fails, so at most
                    // MaxPatients - 1 distinct ids get through; repeated ids do not count.
                    if (patients.size() >= MaxPatients) {
                        message = tr("Too many patient IDs specified.");
                        focus = pidVal;
                        return false;
                    }
                }
                if (id == r->high)
                    break;
            }
        }
        if (patients.isEmpty()) {
            message = tr("Invalid patient ID list specified.");
            focus = pidVal;
            return false;
        }
    }

    QList<int> visits;
    const bool visitsTyped = !getVisits().isEmpty();
    if (visitsTyped) {
        // Visits missing from the map are left out silently. With only visit 1 in the map, "1-3"
        // yields just 1, and "2-3" leads to the invalid-list message below.
        if (!typedNumbers(
                getVisits(), 65535, [&](unsigned v) { return map.getVisitRecord(int(v)) != nullptr; }, visits)) {
            message = tr("Error in assessment list specification.");
            focus = vstVal;
            return false;
        }
        if (visits.isEmpty()) {
            message = tr("Invalid assessment list specified.");
            focus = vstVal;
            return false;
        }
    } else {
        // Nothing typed means every visit of the map, in its order. Only the branch with patients
        // uses this list; the one without them looks at visitsTyped.
        for (const VisitRecord *entry : map.records)
            visits.append(entry->visit);
    }

    QList<int> plates;
    // An empty plate list is left empty on purpose: platesOfVisit then takes the plates of each
    // visit.
    if (!getPlates().isEmpty()) {
        const auto enterable = [&](unsigned p) {
            Plate *plate = study ? study->getPlate(p) : nullptr;
            return plate && plate->getField(6);
        };
        if (!typedNumbers(getPlates(), 501, enterable, plates)) {
            message = tr("Error in plate list specification.");
            focus = pltVal;
            return false;
        }
        if (plates.isEmpty()) {
            message = tr("Invalid plate list specified.");
            focus = pltVal;
            return false;
        }
    }

    const QString rawName = tr("raw data");
    // Plate 5, visit 1 and patient 1001 give "0|0|raw data||5|1|1001|" when the name is
    // untranslated. An empty visit or patient keeps its separators, so the later positions do not
    // shift.
    auto line = [&](int plate, const QString &visit, const QString &pid) {
        return QStringLiteral("0|0|%1||%2|%3|%4|").arg(rawName, QString::number(plate), visit, pid);
    };
    auto full = [&] { return rawList.size() >= MaxLines; };

    if (patients.isEmpty()) {
        // Each case repeats the whole set with a blank patient: visit 1, plates 5 and 6 and three
        // cases give 5, 6, 5, 6, 5, 6, provided both plates are listed for the visit and visible
        // to the user.
        for (int c = 0; c < cases && !full(); ++c) {
            if (visitsTyped) {
                for (int v : visits) {
                    const VisitRecord *entry = map.getVisitRecord(v);
                    if (!entry)
                        continue;
                    for (int p : platesOfVisit(entry, plates)) {
                        if (full())
                            break;
                        if (countingPlate(study, entry, p) && perm && perm->isPlateVisible(unsigned(v), unsigned(p)))
                            rawList.append(line(p, QString::number(v), QString()));
                    }
                }
            } else {
                // With neither patients nor visits there is no map entry to compare with, so the
                // typed plates are used directly, with a blank visit and the permission asked by
                // plate alone. Their field 6 was already checked while parsing.
                for (int p : plates) {
                    if (full())
                        break;
                    if (perm && perm->isPlateVisible(unsigned(p)))
                        rawList.append(line(p, QString(), QString()));
                }
            }
        }
        return true;
    }
    // Lines are grouped by patient, then visit, then plate. Two patients, two visits and three
    // plates make at most twelve lines, less those refused below.
    for (unsigned long long id : patients) {
        for (int v : visits) {
            const VisitRecord *entry = map.getVisitRecord(v);
            if (!entry)
                continue;
            for (int p : platesOfVisit(entry, plates)) {
                if (full())
                    return true;
                // countingPlate has to pass before the lines below, which use the plate and its
                // field 6 without a null test. The permission here also depends on the patient id.
                if (!countingPlate(study, entry, p) || !perm || !perm->isPlateVisible(id, unsigned(v), unsigned(p)))
                    continue;
                // An id with more digits than the page shows is no patient
                // of that page.
                const unsigned int digits = study->getPlate(unsigned(p))->getField(6)->getDisplayLen();
                // With a display length of 4, id 1234 is kept and 12345 skipped for this plate
                // only; another plate may still take it. A length of 0, or of 20 and more, sets no
                // limit.
                if (digits > 0 && digits < 20 && QString::number(id).size() > int(digits))
                    continue;
                rawList.append(line(p, QString::number(v), QString::number(id)));
            }
        }
    }
    return true;
}

void RawSelect::slotOkBtn()
{
    // buildLines only appends, so lines from an earlier press, such as one answered with No, have
    // to go first.
    rawList.clear();
    QString message;
    QWidget *focus = nullptr;
    if (!buildLines(message, focus)) {
        rawList.clear();
        fail(message, focus);
        return;
    }
    if (rawList.isEmpty()) {
        pidVal->setFocus();
        okBtn->setEnabled(false);
        MesgForm m(this);
        m.setWindowTitle(windowTitle());
        m.setIcon(QMessageBox::Critical);
        m.setMesg(tr("No records match the specification."), true);
        m.exec();
        return;
    }
    AskForm ask(this);
    ask.setMesg(windowTitle(), tr("<b>%1</b> records match the specification.").arg(rawList.size()),
        tr("Continue - and do raw data entry?"), false);
    ask.setButtonLabel(tr("&Yes"), tr("&No"));
    ask.setMinimumSize(ask.sizeHint());
    // Answering No keeps the dialog open with its lists unchanged, ready for another try.
    if (ask.exec() == QDialog::Accepted)
        accept();
}

void RawSelect::slotCancelBtn()
{
    reject();
}
