#pragma once

// The List tab's validate mode on the demo study's QC report pages: the two
// reports and the level dialog answered as a user answers it.

#include "lists/gui/LevelSelect.h"
#include "lists/gui/ListForm.h"
#include "tasks/gui/SelectModes.h"
#include "widgets/VXcomboBox.h"

#include <QTimer>

namespace listtest {

constexpr long long ReportA = 118789; // final, no queries
constexpr long long ReportB = 218796; // incomplete, an open query and a rejected reason

// Answers the level dialog with validate mode at the level when it shows.
inline void answerLevelDialog(ListForm &tab, int level)
{
    auto *timer = new QTimer(&tab);
    QObject::connect(timer, &QTimer::timeout, &tab, [&tab, timer, level] {
        LevelSelect *d = tab.levelDialog();
        if (!d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        d->getModeBox()->setCurrentIndex(1);
        SelectModes::selectLevel(d->levelBox, level);
        d->slotOkBtn();
    });
    timer->start(10);
}

} // namespace listtest
