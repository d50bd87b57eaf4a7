#pragma once

// Small helpers of the field editor tests: a shown, active page and the
// count of refusal beeps.

#include "EntryGuiFixture.h"

#include "util/Beep.h"

#include <QApplication>
#include <QTest>

namespace editortest {

// Beeps since the object was made.
struct Beeps
{
    int start = beepCount();
    int count() const { return beepCount() - start; }
};

// True when the window became active; the tests that need the focus check it.
inline bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace editortest
