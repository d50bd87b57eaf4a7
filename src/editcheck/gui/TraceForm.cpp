#include "editcheck/gui/TraceForm.h"

#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

TraceForm::TraceForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TraceForm"));
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Trace Edit Checks"));
    auto *form = new QFormLayout(this);
    levelBox = new QSpinBox(this);
    levelBox->setRange(0, 5);
    fileEdit = new QLineEdit(this);
    overwriteBox = new QCheckBox(tr("Overwrite existing file"), this);
    form->addRow(tr("Trace level:"), levelBox);
    form->addRow(tr("Output file:"), fileEdit);
    form->addRow(overwriteBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

int TraceForm::getTraceLevel() const
{
    return levelBox->value();
}

QString TraceForm::getTraceOutput(bool &overwrite) const
{
    overwrite = overwriteBox->isChecked();
    return fileEdit->text().trimmed();
}

void TraceForm::setTrace(int level, const QString &file, bool overwrite)
{
    levelBox->setValue(level);
    fileEdit->setText(file);
    overwriteBox->setChecked(overwrite);
}

int TraceForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("TraceForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("TraceForm"), windowTitle(), QString());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
