#include "prefs/gui/PreferenceForm.h"

#include "model/Study.h"
#include "util/Beep.h"
#include "widgets/ModalSeam.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QStringList yesNo { QStringLiteral("Yes"), QStringLiteral("No") };

// The values each preference an edit check may set takes; an empty list
// takes a number, and BackgroundType one of the offered types.
const QMap<QString, QStringList> &ecChoices()
{
    static const QMap<QString, QStringList> choices = [] {
        QMap<QString, QStringList> m;
        for (const char *n : { "ExpandVisits", "OpenFirstPage", "AdvanceField", "OpenTaskPage", "WarnTraverse",
                 "RetainPosition", "OpenDashboard", "AutoOpenImage", "ShowFieldColor", "ExpandText", "ReviewOnLoaded",
                 "ReviewOnSaved", "RecordListNavigation" })
            m.insert(QString::fromLatin1(n), yesNo);
        m.insert(QStringLiteral("ScreenSplit"),
            { QStringLiteral("Toggle"), QStringLiteral("StickyToggle"), QStringLiteral("DataLeft"),
                QStringLiteral("DataRight"), QStringLiteral("DataTop"), QStringLiteral("DataBottom") });
        const QStringList show { QStringLiteral("NumberLabel"), QStringLiteral("Number"), QStringLiteral("Label") };
        for (const char *n : { "ShowVisit", "ShowPlate", "ShowSite" })
            m.insert(QString::fromLatin1(n), show);
        m.insert(QStringLiteral("QueryUsage"), { QStringLiteral("External"), QStringLiteral("Internal") });
        m.insert(QStringLiteral("QueryType"), { QStringLiteral("Clarification"), QStringLiteral("Correction") });
        m.insert(QStringLiteral("ShowFieldName"),
            { QStringLiteral("Name"), QStringLiteral("Generic"), QStringLiteral("Alias"), QStringLiteral("Unique"),
                QStringLiteral("NumberName"), QStringLiteral("NumberGeneric"), QStringLiteral("NumberAlias"),
                QStringLiteral("NumberUnique") });
        m.insert(QStringLiteral("ShowCodedField"), { QStringLiteral("Code"), QStringLiteral("Label") });
        m.insert(QStringLiteral("ShowDateField"),
            { QStringLiteral("CalendarImpute"), QStringLiteral("JulianImpute"), QStringLiteral("Julian"),
                QStringLiteral("Calendar"), QStringLiteral("Default") });
        m.insert(QStringLiteral("BackgroundColor"),
            { QStringLiteral("Black"), QStringLiteral("White"), QStringLiteral("Color") });
        m.insert(QStringLiteral("BackgroundType"), {});
        m.insert(QStringLiteral("AutoLogout"), {});
        return m;
    }();
    return choices;
}

// Minutes up to the role's maximum. A plain spin box refuses the key that
// would pass the maximum and leaves what came before it ("120" against 60
// stays 12); here the entry becomes the maximum itself, with a beep, and
// the label beside the box names it.
class MinutesBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString &input, int &pos) const override
    {
        bool ok = false;
        const qlonglong typed = input.trimmed().toLongLong(&ok);
        if (ok && typed > maximum()) {
            input = QString::number(maximum());
            pos = int(input.size());
            systemBeep();
            return QValidator::Acceptable;
        }
        return QSpinBox::validate(input, pos);
    }
};

// The list's own spelling of a name, empty when it is none.
QString knownName(const QString &name)
{
    for (auto it = ecChoices().cbegin(); it != ecChoices().cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return QString();
}

} // namespace

PreferenceForm::PreferenceForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PreferenceForm"));
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Preferences"));
    auto *layout = new QVBoxLayout(this);
    studyLbl = new QLabel(this);
    layout->addWidget(studyLbl);
    auto *form = new QFormLayout;
    timeoutBox = new MinutesBox(this);
    timeoutBox->setObjectName(QStringLiteral("timeoutBox"));
    timeoutBox->setRange(1, 1440);
    timeoutBox->setValue(10);
    timeoutMaxLbl = new QLabel(this);
    timeoutMaxLbl->setObjectName(QStringLiteral("timeoutMaxLbl"));
    auto *timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(timeoutBox);
    timeoutRow->addWidget(timeoutMaxLbl);
    timeoutRow->addStretch();
    form->addRow(tr("Auto logout (minutes):"), timeoutRow);
    setMaxTimeout(1440);
    daysBox = new QSpinBox(this);
    daysBox->setRange(0, 3650);
    form->addRow(tr("Session days:"), daysBox);
    bkgdBox = new QComboBox(this);
    bkgdBox->addItem(tr("Default"));
    form->addRow(tr("Background type:"), bkgdBox);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void PreferenceForm::setStudy(Study *s)
{
    study = s;
    ecPrefs.clear();
}

void PreferenceForm::setBkgdTypes(const QStringList &types)
{
    bkgdBox->clear();
    bkgdBox->addItems(types.isEmpty() ? QStringList { tr("Default") } : types);
}

void PreferenceForm::setMaxTimeout(int minutes)
{
    timeoutBox->setMaximum(qMax(1, minutes));
    timeoutMaxLbl->setText(tr("at most %1").arg(timeoutBox->maximum()));
}

void PreferenceForm::populate(const QString &studyName, const QString &login, int preference, int preference2,
    int preferLock, int timeout, int days, const QString &bkgdType)
{
    studyLbl->setText(tr("Study: %1, Login: %2").arg(studyName, login));
    pref = preference;
    pref2 = preference2;
    lock = preferLock;
    timeoutBox->setValue(timeout);
    daysBox->setValue(days);
    const int index = bkgdType.isEmpty() ? 0 : bkgdBox->findText(bkgdType);
    bkgdBox->setCurrentIndex(index < 0 ? 0 : index);
}

void PreferenceForm::updatePreference(bool)
{
    // The lock mask disables the rows whose group an edit check locked.
    timeoutBox->setEnabled(
        !ecPrefs.contains(QStringLiteral("AutoLogout")) || ecPrefs.value(QStringLiteral("AutoLogout")).second != 2);
}

int PreferenceForm::timeOut() const
{
    return timeoutBox->value();
}

int PreferenceForm::sessionDays() const
{
    return daysBox->value();
}

QString PreferenceForm::getBkgdType(bool ecValue) const
{
    if (ecValue && ecPrefs.contains(QStringLiteral("BackgroundType"))) {
        const QString v = ecPrefs.value(QStringLiteral("BackgroundType")).first;
        return v.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ? QString() : v;
    }
    return bkgdBox->currentIndex() <= 0 ? QString() : bkgdBox->currentText();
}

bool PreferenceForm::setEcPref(const QString &name, const QString &value, int duration)
{
    errorString.clear();
    if (name.trimmed().isEmpty() || value.trimmed().isEmpty()) {
        errorString = tr("Preference attribute and value are required.");
        return false;
    }
    if (duration < 0 || duration > 2) {
        errorString = tr("Invalid preference scope specified.");
        return false;
    }
    const QString key = knownName(name.trimmed());
    if (key.isEmpty()) {
        errorString = tr("Invalid preference attribute: %1").arg(name);
        return false;
    }
    const QString v = value.trimmed();
    QString stored;
    if (key == QLatin1String("AutoLogout")) {
        bool ok = false;
        const double minutes = v.toDouble(&ok);
        if (!ok || minutes < 1) {
            errorString = tr("Invalid preference %1: %2").arg(key, value);
            return false;
        }
        stored = QString::number(int(minutes));
    } else if (key == QLatin1String("BackgroundType")) {
        bool found = v.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0;
        for (int i = 1; i < bkgdBox->count() && !found; ++i)
            if (bkgdBox->itemText(i).compare(v, Qt::CaseInsensitive) == 0) {
                found = true;
                stored = bkgdBox->itemText(i);
            }
        if (!found) {
            errorString = tr("Invalid preference %1: %2").arg(key, value);
            return false;
        }
        if (stored.isEmpty())
            stored = QStringLiteral("Default");
    } else {
        for (const QString &choice : ecChoices().value(key))
            if (choice.compare(v, Qt::CaseInsensitive) == 0)
                stored = choice;
        if (stored.isEmpty()) {
            errorString = tr("Invalid preference %1: %2").arg(key, value);
            return false;
        }
        // Each pair of names is one setting, kept under its second name.
        static const QMap<QString, QString> pairs { { QStringLiteral("Name"), QStringLiteral("Generic") },
            { QStringLiteral("Alias"), QStringLiteral("Unique") },
            { QStringLiteral("NumberName"), QStringLiteral("NumberGeneric") },
            { QStringLiteral("NumberAlias"), QStringLiteral("NumberUnique") } };
        if (key == QLatin1String("ShowFieldName") && pairs.contains(stored))
            stored = pairs.value(stored);
    }
    ecPrefs.insert(key, { stored, duration });
    if (key == QLatin1String("AutoLogout"))
        emit AutoLogoutChanged(stored.toInt(), false);
    else if (key == QLatin1String("BackgroundType"))
        emit PreferBkgdChanged(getBkgdType(true), true);
    updatePreference(true);
    return true;
}

QString PreferenceForm::getEcPref(const QString &name) const
{
    const QString key = knownName(name.trimmed());
    if (key.isEmpty())
        return QString();
    if (ecPrefs.contains(key))
        return ecPrefs.value(key).first;
    if (key == QLatin1String("AutoLogout"))
        return QString::number(timeOut());
    if (key == QLatin1String("BackgroundType"))
        return bkgdBox->currentIndex() <= 0 ? QStringLiteral("Default") : bkgdBox->currentText();
    return QString();
}

void PreferenceForm::clearEcPref()
{
    bool logout = false;
    bool bkgd = false;
    for (auto it = ecPrefs.begin(); it != ecPrefs.end();) {
        if (it.value().second == 0) {
            logout = logout || it.key() == QLatin1String("AutoLogout");
            bkgd = bkgd || it.key() == QLatin1String("BackgroundType");
            it = ecPrefs.erase(it);
        } else {
            ++it;
        }
    }
    if (logout)
        emit AutoLogoutChanged(timeOut(), false);
    if (bkgd)
        emit PreferBkgdChanged(getBkgdType(false), true);
    updatePreference(true);
}

int PreferenceForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("PreferenceForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("PreferenceForm"), windowTitle(), studyLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
