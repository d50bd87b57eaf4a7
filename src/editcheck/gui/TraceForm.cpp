#include "editcheck/gui/TraceForm.h"

#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

TraceForm::TraceForm(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Trace Edit Checks"));
    auto *form = new QFormLayout(this);
    levelBox = new QComboBox(this);
    levelBox->addItems({ tr("Off"), tr("1 - procedures"), tr("2 - edit checks"), tr("3 - assignments"),
        tr("4 - statements"), tr("5 - everything") });
    fileEdit = new QLineEdit(this);
    fileEdit->setPlaceholderText(tr("Message log"));
    overwriteBox = new QCheckBox(tr("Overwrite the file"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(tr("Trace level:"), levelBox);
    form->addRow(tr("Trace file:"), fileEdit);
    form->addRow(QString(), overwriteBox);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int TraceForm::getTraceLevel() const
{
    return levelBox->currentIndex();
}

QString TraceForm::getTraceOutput(bool &overwrite) const
{
    overwrite = overwriteBox->isChecked();
    return fileEdit->text().trimmed();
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
