/*
 * Asks how to go on with a change of keys, in one of two forms chosen by setMesg(): a choice of
 * which record stays primary, or a warning with an option to remain on the page. The caller sets
 * the message, runs exec() and then reads keepExisting() or remainOnPage(), which report the
 * buttons' state. exec() can also take an answer prepared in ModalSeam and return without opening
 * the window.
 */
#include "fax/review/DupForm.h"

#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Word wrap makes the label's height depend on its width, which showEvent() takes into account.
QLabel *wrapped(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    l->setTextFormat(Qt::RichText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

} // namespace

DupForm::DupForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DupForm"));
    resize(440, 263);
    setMinimumSize(440, 250);
    setModal(true);
    // Closing this dialog as the last window must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(4);
    iconLbl = new QLabel(this);
    iconLbl->setObjectName(QStringLiteral("iconLbl"));
    iconLbl->setPixmap(MesgForm::standardIcon(QMessageBox::Information));
    iconLbl->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(iconLbl, 0, 0, 3, 1);
    mesgLbl = wrapped(this, "mesgLbl");
    grid->addWidget(mesgLbl, 0, 1);
    selectLbl = wrapped(this, "selectLbl");
    grid->addWidget(selectLbl, 1, 1);

    selectBox = new QGroupBox(tr("Options"), this);
    selectBox->setObjectName(QStringLiteral("selectBox"));
    auto *choice = new QVBoxLayout(selectBox);
    choice->setContentsMargins(8, 4, 8, 4);
    choice->setSpacing(2);
    existChk = new QRadioButton(tr("keep the existing primary record."), selectBox);
    existChk->setObjectName(QStringLiteral("existChk"));
    existLbl = wrapped(selectBox, "existLbl");
    existLbl->setIndent(20);
    currChk = new QRadioButton(tr("make the current record the new primary."), selectBox);
    currChk->setObjectName(QStringLiteral("currChk"));
    currLbl = wrapped(selectBox, "currLbl");
    currLbl->setIndent(20);
    choice->addWidget(existChk);
    choice->addWidget(existLbl);
    choice->addWidget(currChk);
    choice->addWidget(currLbl);
    grid->addWidget(selectBox, 2, 1);

    remainChk = new QCheckBox(tr("Remain on this page when it is saved"), this);
    remainChk->setObjectName(QStringLiteral("remainChk"));
    remainChk->setAutoExclusive(false);
    grid->addWidget(remainChk, 3, 1);
    // The empty row 4 takes up spare height, keeping the line and the buttons at the bottom.
    grid->setRowStretch(4, 1);

    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    okBtn = new QPushButton(tr("&OK"), this);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    cancelBtn = new QPushButton(tr("&Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    okBtn->setMinimumWidth(120);
    cancelBtn->setMinimumWidth(120);
    buttons->addStretch();
    buttons->addWidget(okBtn);
    buttons->addWidget(cancelBtn);
    grid->addLayout(buttons, 6, 0, 1, 2);
    setTabOrder(existChk, currChk);
    setTabOrder(currChk, remainChk);
    setTabOrder(remainChk, okBtn);
    setTabOrder(okBtn, cancelBtn);

    mesgLbl->clear();
    selectLbl->clear();
    existLbl->setText(tr("The current data and metadata will be deleted, but all images attached to the current "
                         "record will be saved as secondaries."));
    currLbl->setText(tr("The existing data and metadata will be deleted, but all images attached to the existing "
                        "record will be saved as secondaries."));
    connect(okBtn, &QPushButton::clicked, this, &DupForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &DupForm::slotCancel);
}

// An empty warning shows the two record options with "keep existing" preselected; any other text
// shows the warning and the remain box, checked. Both branches set the visibility of all three
// widgets, so the form can be reused in either mode.
void DupForm::setMesg(const QString &mesg, const QString &warning)
{
    mesgLbl->setText(mesg);
    if (warning.isEmpty()) {
        selectLbl->clear();
        selectLbl->hide();
        remainChk->hide();
        selectBox->show();
        existChk->setChecked(true);
    } else {
        selectLbl->setText(warning);
        remainChk->setChecked(true);
        selectBox->hide();
        remainChk->show();
        selectLbl->show();
    }
}

// Has to follow setMesg(), which sets the visibility of the box itself. Hiding the box leaves its
// check state, and so remainOnPage(), unchanged.
void DupForm::setShowRemainOnPage(bool show)
{
    remainChk->setVisible(show);
}

// Meaningful only when setMesg() had no warning, as the other mode does not set the radio buttons.
bool DupForm::keepExisting() const
{
    return existChk->isChecked();
}

bool DupForm::remainOnPage() const
{
    return remainChk->isChecked();
}

void DupForm::showEvent(QShowEvent *event)
{
    // Long texts may need more than the initial height: if the layout wants 310 at width 440, a
    // window 263 high grows to 310. A window already tall enough keeps its size.
    const int w = qMax(width(), 440);
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height();
    if (h > height())
        resize(w, h);
    QDialog::showEvent(event);
}

void DupForm::slotOk()
{
    accept();
}

void DupForm::slotCancel()
{
    reject();
}

// A prepared answer of 0 rejects, 1 accepts with the preselected choice, and 2 accepts with the
// opposite one.
int DupForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("DupForm"), &answer)) {
        ModalSeam::noteShown(
            QStringLiteral("DupForm"), windowTitle(), mesgLbl->text() + QLatin1Char('\n') + selectLbl->text());
        if (answer == 2) {
            // The dialog itself is not shown on this path, so isVisible() would be false in both
            // modes; isVisibleTo(this) tells which one setMesg() chose.
            if (selectBox->isVisibleTo(this))
                currChk->setChecked(true);
            else
                remainChk->setChecked(false);
        }
        // setResult() stores the code without closing anything, so accepted() and rejected() are
        // not emitted here.
        setResult(answer ? QDialog::Accepted : QDialog::Rejected);
        return result();
    }
    return QDialog::exec();
}
