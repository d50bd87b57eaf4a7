#include "editcheck/gui/ReasonForm.h"

#include "entry/gui/FieldWidget.h"
#include "model/Field.h"
#include "widgets/ModalSeam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReasonForm::ReasonForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReasonForm"));
    setWindowTitle(tr("Ostrella - Reason for Data Change"));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    fieldLbl = new QLabel(this);
    fieldLbl->setWordWrap(true);
    // Descriptions and values are shown as they are, never read as markup.
    fieldLbl->setTextFormat(Qt::PlainText);
    layout->addWidget(fieldLbl);
    reasonEdt = new QLineEdit(this);
    layout->addWidget(reasonEdt);
    auto *buttons = new QHBoxLayout;
    auto *saveBtn = new QPushButton(tr("Save"), this);
    auto *revertBtn = new QPushButton(tr("Revert"), this);
    auto *cancelBtn = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(saveBtn);
    buttons->addWidget(revertBtn);
    buttons->addWidget(cancelBtn);
    layout->addLayout(buttons);
    saveBtn->setDefault(true);
    connect(saveBtn, &QPushButton::clicked, this, &ReasonForm::slotSave);
    connect(revertBtn, &QPushButton::clicked, this, &ReasonForm::slotRevert);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void ReasonForm::setFieldWidget(FieldWidget *w, Record *rec, EDC_Work mode, int level)
{
    field_widget = w;
    record = rec;
    work_mode = mode;
    sign_level = level;
    reason_mode = 0;
    reasonEdt->clear();
    QString text;
    if (w) {
        bool missing = false;
        const QString last = w->decodeLastValue(missing);
        const QString now = w->decodeNewValue(missing);
        text = tr("%1: %2 changed to %3").arg(w->field ? w->field->getDesc() : w->objectName(), last, now);
    }
    fieldLbl->setText(text);
}

QString ReasonForm::reasonText() const
{
    return reasonEdt->text();
}

int ReasonForm::exec()
{
    reason_mode = 0;
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ReasonForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("ReasonForm"), windowTitle(), fieldLbl->text());
        if (answer == 1)
            slotSave();
        else if (answer == Revert)
            slotRevert();
        else
            reject();
        return result();
    }
    return QDialog::exec();
}

void ReasonForm::slotSave()
{
    reason_mode = 2;
    if (field_widget) {
        // The explained value becomes the one confirmed.
        field_widget->ec_reason_added = false;
        field_widget->updateMemValue();
        field_widget->updateLastValue();
    }
    done(1);
}

void ReasonForm::slotRevert()
{
    reason_mode = 1;
    if (field_widget)
        field_widget->revertToLastValue();
    done(0);
}
