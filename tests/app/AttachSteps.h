#pragma once

// The steps of an attach from the Data page's menu, as the monitor takes
// them: the password prompt answered, a small picture chosen in the file
// dialog and attached. Header only.

#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "login/gui/InputForm.h"
#include "media/gui/MediaForm.h"
#include "util/gui/FileDialogs.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace attachsteps {

// Answers the password prompt with the monitor's password.
inline void answerPassword()
{
    whenModal<InputForm>([](InputForm *prompt) {
        if (prompt->nameVal->isVisible())
            prompt->nameVal->setText(QStringLiteral("monitor"));
        prompt->inputVal->setText(QStringLiteral("Monitor254!"));
        prompt->okBtn->click();
    });
}

// Attaches a small picture, saved to the file, to the open page through
// Page > Attach, its dialog and the password prompt; false when the
// dialog's Attach was not reached.
inline bool attachPicture(DataMenu *menu, const QString &file)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    if (!image.save(file, "PNG"))
        return false;
    FileDialogSeam::setNextAnswer({ file });
    bool pressed = false;
    whenModal<MediaForm>([&pressed](MediaForm *dialog) {
        answerPassword();
        dialog->slotAttach();
        pressed = true;
    });
    menu->slotPageAttach();
    FileDialogSeam::clearAnswers();
    return pressed;
}

} // namespace attachsteps
