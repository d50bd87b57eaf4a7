#pragma once

// The password prompt answered with `answer` (1 OK, 2 Sign, 0 refused)
// while no window asks it, what it was asked kept; the prompt given back
// when it goes. Header only.

#include "entry/EDC.h"

#include <QString>

struct PasswordScript
{
    int answer = 1;
    int asked = 0;
    bool signMode = false;
    QString message;

    PasswordScript()
    {
        EDC::setPasswordPrompt([this](const QString &text, bool, bool sign, bool) {
            ++asked;
            signMode = sign;
            message = text;
            return answer;
        });
        EDC::setESigMode(EDC_SIGN_NONE);
    }
    ~PasswordScript() { EDC::setPasswordPrompt(nullptr); }
    PasswordScript(const PasswordScript &) = delete;
    PasswordScript &operator=(const PasswordScript &) = delete;
};
