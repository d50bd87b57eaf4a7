/*
 * Asks the user how to go on after a change of keys, with a layout built entirely in code. setMesg
 * must run before each exec: a warning text shows the message with the remain check box, and an
 * empty one shows the two choices about the primary record. After an accepted exec the caller
 * reads remainOnPage in the first case and keepExisting in the second.
 */
#include "fax/DupForm.h"

#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Rich text means that markup in a message takes effect, so a literal < or & has to be escaped by
// the caller, and plain line breaks are shown as spaces.
QLabel *wrapped(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::RichText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

} // namespace

DupForm::DupForm(QWidget *parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    infoLbl = wrapped(this);
    infoLbl->setObjectName(QStringLiteral("infoLbl"));
    layout->addWidget(infoLbl);
    warnLbl = wrapped(this);
    warnLbl->setObjectName(QStringLiteral("warnLbl"));
    layout->addWidget(warnLbl);
    remainChk = new QCheckBox(tr("Remain on this page when it is saved"), this);
    remainChk->setObjectName(QStringLiteral("remainChk"));
    layout->addWidget(remainChk);

    // One container holds both choices and their notes so that setMesg can show or hide them
    // together. Radio buttons with the same parent exclude each other, so no button group is
    // needed.
    options = new QWidget(this);
    auto *choice = new QVBoxLayout(options);
    choice->setContentsMargins(0, 0, 0, 0);
    keepBtn = new QRadioButton(tr("keep the existing primary record."), options);
    keepBtn->setObjectName(QStringLiteral("keepBtn"));
    QLabel *keepNote = wrapped(options);
    keepNote->setText(tr("The current data and metadata will be deleted, but all images attached to the current "
                         "record will be saved as secondaries."));
    keepNote->setIndent(20);
    replaceBtn = new QRadioButton(tr("make the current record the new primary."), options);
    replaceBtn->setObjectName(QStringLiteral("replaceBtn"));
    QLabel *replaceNote = wrapped(options);
    replaceNote->setText(tr("The existing data and metadata will be deleted, but all images attached to the "
                            "existing record will be saved as secondaries."));
    replaceNote->setIndent(20);
    choice->addWidget(keepBtn);
    choice->addWidget(keepNote);
    choice->addWidget(replaceBtn);
    choice->addWidget(replaceNote);
    layout->addWidget(options);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(tr("&OK"), this);
    auto *cancel = new QPushButton(tr("&Cancel"), this);
    ok->setMinimumWidth(100);
    cancel->setMinimumWidth(100);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Puts the dialog into a defined state, with the choices shown and keepBtn checked, before a
    // caller sets any text.
    setMesg(QString(), QString());
}

// Resets the answers as well as the texts, so a reused dialog does not carry over what the user
// chose last time. Checking keepBtn also unchecks replaceBtn.
void DupForm::setMesg(const QString &info, const QString &warning)
{
    infoLbl->setText(info);
    const bool warned = !warning.isEmpty();
    warnLbl->setText(warning);
    warnLbl->setVisible(warned);
    remainChk->setChecked(true);
    remainChk->setVisible(warned);
    options->setVisible(!warned);
    keepBtn->setChecked(true);
}

// Also true while a warning is shown, because setMesg checks the button even when the choices are
// hidden.
bool DupForm::keepExisting() const
{
    return keepBtn->isChecked();
}

// Stays true when the check box is hidden, as setMesg checks it in both cases.
bool DupForm::remainOnPage() const
{
    return remainChk->isChecked();
}

// A queued 0 means Cancel, 1 means OK with the preset answers, and 2 means OK with the other
// answer of the current layout: replace the record, or do not remain on the page.
int DupForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("DupForm"), &answer)) {
        ModalSeam::noteShown(
            QStringLiteral("DupForm"), windowTitle(), infoLbl->text() + QLatin1Char('\n') + warnLbl->text());
        if (answer == 2) {
            // isHidden reflects the setVisible call in setMesg even though the dialog is not on
            // screen; isVisible would be false for every child here.
            if (remainChk->isHidden())
                replaceBtn->setChecked(true);
            else
                remainChk->setChecked(false);
        }
        // Both 1 and 2 become Accepted, so callers see the same result codes as from a real run.
        setResult(answer ? QDialog::Accepted : QDialog::Rejected);
        return result();
    }
    return QDialog::exec();
}
