#include "editcheck/gui/CaptureForm.h"

#include "widgets/ModalSeam.h"

#include <QLabel>
#include <QLineEdit>

CaptureForm::CaptureForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    for (int i = 0; i < MaxFields; ++i) {
        auto *label = new QLabel(this);
        auto *edit = new QLineEdit(this);
        fieldLayout->addRow(label, edit);
        labels << label;
        edits << edit;
    }
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString CaptureForm::setFields(const QString &heading, const QString &fieldText, const QString &defaults)
{
    shown = 0;
    const QString fieldList = fieldText.trimmed();
    if (fieldList.isEmpty() || fieldList.startsWith(QLatin1Char('|')))
        return tr("invalid fields specification.");
    const QStringList pieces = fieldList.split(QLatin1Char('|'));
    QStringList names;
    QList<int> lengths;
    for (int i = 0; i < pieces.size(); i += 2) {
        if (names.size() == MaxFields)
            return tr("Too many fields specified.");
        const QString name = pieces.at(i).trimmed();
        if (name.isEmpty())
            return tr("Field #%1 name not specified.").arg(names.size() + 1);
        bool ok = false;
        const int length = i + 1 < pieces.size() ? pieces.at(i + 1).trimmed().toInt(&ok) : 0;
        names << name;
        lengths << (ok && length >= 1 && length <= 2000 ? length : 2000);
    }
    const QStringList values = defaults.split(QLatin1Char('|'));
    for (int i = 0; i < MaxFields; ++i) {
        const bool used = i < names.size();
        labels[i]->setVisible(used);
        edits[i]->setVisible(used);
        if (!used)
            continue;
        labels[i]->setText(names.at(i).left(32));
        edits[i]->setMaxLength(lengths.at(i));
        edits[i]->setToolTip(tr("Maximum %1 characters").arg(lengths.at(i)));
        edits[i]->setText(values.value(i).left(lengths.at(i)));
    }
    shown = int(names.size());
    headingLbl->setText(heading.isEmpty() ? tr("Please enter the following values:") : heading);
    edits.first()->setFocus();
    return QString();
}

QString CaptureForm::getResult() const
{
    if (result() != QDialog::Accepted)
        return QString();
    QStringList values;
    for (int i = 0; i < shown; ++i)
        values << edits.at(i)->text().trimmed();
    return values.join(QLatin1Char('|'));
}

int CaptureForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("CaptureForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("CaptureForm"), windowTitle(), headingLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
