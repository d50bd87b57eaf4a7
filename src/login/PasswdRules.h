#pragma once

#include <QString>

// The server's rules for a new password, as its sign-in reply sends them on
// the "PasswordRules:" line, and the client's check of a candidate password
// against them before the change is sent.
class PasswdRules
{
public:
    PasswdRules() = default;
    explicit PasswdRules(const QString &rules);

    // A text of fewer than seven items changes nothing.
    void load(const QString &rules);
    QString get() const;
    // The reasons of a refusal go to message (cleared first; empty when true).
    bool isAcceptable(const QString &password, QString &message) const;

    quint32 minLength = 8;
    quint32 reserved2 = 90;
    quint32 reserved3 = 3;
    quint32 reserved4 = 5;
    quint32 reserved5 = 5;
    bool needDigitAndLetter = true;
    bool needLowerAndUpper = false;
    bool needSpecial = false;
    bool reservedFlag = false;
    QString reservedText;
};
