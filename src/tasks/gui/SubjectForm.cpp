#include "tasks/gui/SubjectForm.h"

#include "util/RangeLists.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

SubjectForm::SubjectForm(QWidget *parent, bool retrieveIds)
    : QDialog(parent)
    , retrieve(retrieveIds)
    , edit(new QLineEdit(this))
{
    setWindowTitle(tr("Ostrella - Patient Criteria"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SubjectForm::slotDone);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *box = new QVBoxLayout(this);
    box->addWidget(edit);
    box->addWidget(buttons);
}

SubjectForm::~SubjectForm()
{
    rl_free(pidList);
}

void SubjectForm::clear()
{
    criteria.clear();
    edit->clear();
    errorText.clear();
    rl_free(pidList);
    pidList = nullptr;
}

bool SubjectForm::setCriteria(const QString &text)
{
    errorText.clear();
    if (text.contains(QLatin1Char('\n'))) {
        errorText = tr("The criteria cannot be read.");
        return false;
    }
    criteria = text;
    edit->setText(text);
    return true;
}

QString SubjectForm::getTaskSpec(int count) const
{
    if (criteria.isEmpty())
        return QString();
    return count > 0 ? tr("%1 patients by criteria").arg(count) : tr("patients by criteria");
}

void SubjectForm::slotDone()
{
    criteria = edit->text().trimmed();
    rl_free(pidList);
    pidList = nullptr;
    if (retrieve && !criteria.isEmpty()) {
        // Patients are not fetched by criteria yet: nothing matches.
        MesgForm::critical(this, tr("Ostrella - Patient Criteria"), tr("No patients match the criteria."));
        return;
    }
    accept();
}

int SubjectForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("SubjectForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("SubjectForm"), windowTitle(), criteria);
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
