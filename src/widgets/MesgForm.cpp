/*
 * A modal message box with an icon, a text and one button. The static critical(), warning() and
 * information() all go through showStatic(), which builds a dialog on the stack and blocks in
 * exec() until it is closed. exec() first asks ModalSeam for a prepared answer and, if there is
 * one, returns it without showing the dialog.
 */
#include "widgets/MesgForm.h"

#include "widgets/MessagePane.h"
#include "widgets/ModalSeam.h"
#include "widgets/ScreenFit.h"

#include <QLayout>

#include "widgets/images/mac_error.xpm.h"
#include "widgets/images/mac_info.xpm.h"
#include "widgets/images/mac_warn.xpm.h"

#include <QShowEvent>

MesgForm::MesgForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    textPane = MessagePane::take(hboxLayout, mesgLbl);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    setIcon(QMessageBox::Information);
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, &MesgForm::slotOk);
}

void MesgForm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; refitting then would undo a size the user had set.
    if (!event->spontaneous())
        textPane->fitDialog();
    QDialog::showEvent(event);
}

void MesgForm::slotOk()
{
    accept();
}

void MesgForm::setMesg(const QString &text, bool wrap)
{
    mesgLbl->setWordWrap(wrap);
    mesgLbl->setText(text);
}

void MesgForm::fitToText()
{
    QLayout *box = layout();
    if (!box)
        return;
    // Brings the layout up to date with the current text before it is measured.
    box->activate();
    const QSize room = ScreenFit::availableSize(this);
    const auto heightAt
        = [box, this](int w) { return box->hasHeightForWidth() ? box->totalHeightForWidth(w) : sizeHint().height(); };
    // Starts at 440 pixels or the present width if larger, never wider than the screen offers.
    int w = qMin(qMax(width(), 440), room.width());
    int h = heightAt(w);
    // A text taller than the screen is given the width it needs instead.
    while (h > room.height() && w < room.width()) {
        // Grows by half each time: on a screen 1000 wide, 440 becomes 660, 990 and then 1000,
        // where the loop ends even if the text is still too tall. The height is then capped to the
        // screen.
        w = qMin(room.width(), w + w / 2);
        h = heightAt(w);
    }
    resize(qMax(w, minimumWidth()), qBound(minimumHeight(), h, room.height()));
}

void MesgForm::setIcon(QMessageBox::Icon icon)
{
    iconLbl->setPixmap(standardIcon(icon));
}

void MesgForm::setIcon(const QPixmap &picture)
{
    if (picture.isNull())
        iconLbl->clear();
    else
        iconLbl->setPixmap(picture);
}

void MesgForm::setButtonLabel(const QString &label)
{
    okBtn->setText(label);
}

void MesgForm::setButtonEnabled(bool enabled)
{
    okBtn->setEnabled(enabled);
}

QPixmap MesgForm::standardIcon(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Warning:
        return QPixmap(mac_warn_xpm);
    case QMessageBox::Critical:
        return QPixmap(mac_error_xpm);
    // Information, and also Question and NoIcon, get the information picture.
    default:
        return QPixmap(mac_info_xpm);
    }
}

void MesgForm::showStatic(
    QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text, const QString &button)
{
    MesgForm dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setIcon(icon);
    dialog.setMesg(text, true);
    // An empty label keeps the button text from the form.
    if (!button.isEmpty())
        dialog.setButtonLabel(button);
    dialog.exec();
}

void MesgForm::critical(QWidget *parent, const QString &title, const QString &text, const QString &button)
{
    showStatic(parent, QMessageBox::Critical, title, text, button);
}

void MesgForm::warning(QWidget *parent, const QString &title, const QString &text, const QString &button)
{
    showStatic(parent, QMessageBox::Warning, title, text, button);
}

void MesgForm::information(QWidget *parent, const QString &title, const QString &text, const QString &button)
{
    showStatic(parent, QMessageBox::Information, title, text, button);
}

void MesgForm::setNextAnswer(int answer)
{
    ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), answer);
}

int MesgForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("MesgForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("MesgForm"), windowTitle(), mesgLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
