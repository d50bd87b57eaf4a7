#include "status/ListSelect.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char *const workModes[] = { QT_TRANSLATE_NOOP("ListSelect", "View"), QT_TRANSLATE_NOOP("ListSelect", "Edit"),
    QT_TRANSLATE_NOOP("ListSelect", "Modify"), QT_TRANSLATE_NOOP("ListSelect", "Validate") };

} // namespace

ListSelect::ListSelect(QWidget *parent, ListType)
    : QDialog(parent)
    , heading(new QLabel(this))
    , mesgLbl(new QLabel(this))
    , modeBox(new QComboBox(this))
    , levelBox(new QComboBox(this))
    , ecChk(new QCheckBox(tr("Enable edit checks"), this))
{
    setWindowTitle(tr("Ostrella - Task Mode"));
    setAttribute(Qt::WA_QuitOnClose, false);
    heading->setObjectName(QStringLiteral("heading"));
    mesgLbl->setObjectName(QStringLiteral("mesgLbl"));
    mesgLbl->setWordWrap(true);
    modeBox->setObjectName(QStringLiteral("modeBox"));
    levelBox->setObjectName(QStringLiteral("levelBox"));
    ecChk->setObjectName(QStringLiteral("ecChk"));
    auto *form = new QFormLayout;
    form->addRow(tr("Mode:"), modeBox);
    form->addRow(tr("Sign Off Level:"), levelBox);
    form->addRow(QString(), ecChk);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *box = new QVBoxLayout(this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    box->addWidget(heading);
    box->addWidget(mesgLbl);
    box->addLayout(form);
    box->addWidget(buttons);
    for (int i = 0; i < 4; ++i)
        modeBox->addItem(tr(workModes[i]), i);
    ecChk->setChecked(true);
}

void ListSelect::setStudy(Study *s)
{
    study = s;
    levelBox->clear();
    EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    const QList<int> levels = perm ? perm->signOffLevels() : QList<int>();
    for (int level : levels) {
        const QString label = s->levelLabels.value(unsigned(level));
        levelBox->addItem(
            label.isEmpty() ? QString::number(level) : QStringLiteral("%1 - %2").arg(level).arg(label), level);
    }
    // Without sign-off levels the user can only view.
    modeBox->clear();
    const int modes = levels.isEmpty() ? 1 : 4;
    for (int i = 0; i < modes; ++i)
        modeBox->addItem(tr(workModes[i]), i);
}

void ListSelect::presetLevel(int wanted)
{
    // The highest of the user's levels not above the one asked for, else
    // the lowest.
    int pick = -1;
    for (int i = 0; i < levelBox->count(); ++i)
        if (levelBox->itemData(i).toInt() <= wanted)
            pick = i;
    if (pick < 0 && levelBox->count() > 0)
        pick = 0;
    levelBox->setCurrentIndex(pick);
}

void ListSelect::setEdcTask(EdcTask *t)
{
    task = t;
    if (!t)
        return;
    const int mode = modeBox->findData(t->getPrefWorkMode());
    if (mode >= 0)
        modeBox->setCurrentIndex(mode);
    presetLevel(t->getPrefSaveLevel());
    ecChk->setChecked(t->isDoEc());
}

void ListSelect::setMesg(const QString &text, bool merge)
{
    mesgLbl->setText(text);
    heading->setText(merge ? tr("Merge with the task set") : tr("New task set"));
}

QString ListSelect::message() const
{
    return mesgLbl->text();
}

int ListSelect::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ListSelect"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("ListSelect"), windowTitle(), mesgLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

int ListSelect::getWorkMode() const
{
    return modeBox->currentIndex() < 0 ? 0 : modeBox->currentData().toInt();
}

int ListSelect::signOffLevel() const
{
    return levelBox->currentIndex() < 0 ? 1 : levelBox->currentData().toInt();
}

bool ListSelect::isDoEc() const
{
    return ecChk->isChecked();
}
