#pragma once

// The List tab's key dialog (Fix Keys) answered as a user answers it.

#include "lists/gui/ListForm.h"
#include "lists/gui/ListKeyForm.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace listtest {

// Runs the key dialog with the answers `fill` gives, once it shows; a
// dialog still up after its OK says why and is closed.
inline void answerKeyDialog(ListForm &tab, const std::function<void(ListKeyForm *)> &fill)
{
    auto *timer = new QTimer(&tab);
    QObject::connect(timer, &QTimer::timeout, &tab, [&tab, timer, fill] {
        ListKeyForm *k = tab.keyDialog();
        if (!k->isVisible())
            return;
        timer->stop();
        fill(k);
        k->slotOk();
        if (k->isVisible()) {
            qWarning("%s", qPrintable(ModalSeam::lastText()));
            k->reject();
        }
    });
    timer->start(10);
}

// The key dialog's answers that move the page to study 25, the question
// whether to move it answered yes.
inline void toStudy25(ListKeyForm *k)
{
    k->studyCk->setChecked(true);
    k->newSnum->setText(QStringLiteral("25"));
    ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
}

} // namespace listtest
