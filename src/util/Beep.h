#pragma once

#include <functional>

// The one way the client beeps. The GUI installs the application's beep
// (installApplicationBeep in util/gui/InputFilter.h); tests count beeps or
// install their own handler.
void systemBeep();
void setBeepHandler(std::function<void()> handler);
bool hasBeepHandler();
int beepCount();
