/*
 * Turns a comma-separated rule text into fields and back, and checks a candidate password against
 * them. load and get share one item order: minimum length, a word of three flag bits, four
 * numbers, a text and a 0/1 flag. isAcceptable stops at a forbidden character, but collects unmet
 * requirements so that message can name several at once.
 */
#include "login/PasswdRules.h"

#include "util/ClientModes.h"

#include <QObject>
#include <QStringList>

namespace {

// A text that is no number, or one beyond 32 bits, gives 0.
quint32 number(const QString &text)
{
    bool ok = false;
    const quint32 n = text.toUInt(&ok);
    return ok ? n : 0;
}

} // namespace

PasswdRules::PasswdRules(const QString &rules)
{
    load(rules);
}

void PasswdRules::load(const QString &rules)
{
    // Empty parts are kept because items are found by position; dropping one would shift all those
    // behind it.
    const QStringList items = rules.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (items.size() < 7)
        return;
    minLength = number(items.at(0));
    unsigned flags = number(items.at(1));
    // Counting from the lowest bit, flags 5 asks for digit and letter (1) and a special character
    // (4), but not for mixed case.
    needDigitAndLetter = testBit(&flags, 0);
    needLowerAndUpper = testBit(&flags, 1);
    needSpecial = testBit(&flags, 2);
    reserved2 = number(items.at(2));
    reserved3 = number(items.at(3));
    reserved4 = number(items.at(4));
    reserved5 = number(items.at(5));
    reservedText = items.at(6);
    // Without an eighth item reservedFlag keeps its earlier value.
    if (items.size() >= 8)
        reservedFlag = number(items.at(7)) != 0;
}

// Eight items are written even when the loaded text had seven.
QString PasswdRules::get() const
{
    unsigned flags = 0;
    setBit(&flags, 0, needDigitAndLetter);
    setBit(&flags, 1, needLowerAndUpper);
    setBit(&flags, 2, needSpecial);
    return QStringList { QString::number(minLength), QString::number(flags), QString::number(reserved2),
        QString::number(reserved3), QString::number(reserved4), QString::number(reserved5), reservedText,
        QString::number(reservedFlag ? 1 : 0) }
        .join(QLatin1Char(','));
}

bool PasswdRules::isAcceptable(const QString &password, QString &message) const
{
    message.clear();
    // A space (32) passes this loop and is refused by the next test, which has its own message.
    for (QChar c : password) {
        if (c.unicode() < 32 || c.unicode() > 126) {
            message = QObject::tr("Invalid character (only ASCII is allowed)");
            return false;
        }
    }
    if (password.contains(QLatin1Char(' ')) || password.contains(QLatin1Char('&'))
        || password.contains(QLatin1Char('='))) {
        message = QObject::tr("Invalid characters (space, & or = not allowed)");
        return false;
    }
    bool digit = false, nonDigit = false, lower = false, upper = false, special = false;
    for (QChar c : password) {
        const ushort u = c.unicode();
        const bool isDigit = u >= '0' && u <= '9';
        const bool isLower = u >= 'a' && u <= 'z';
        const bool isUpper = u >= 'A' && u <= 'Z';
        digit = digit || isDigit;
        nonDigit = nonDigit || !isDigit;
        lower = lower || isLower;
        upper = upper || isUpper;
        // The underscore is not special: "abc_1" fails needSpecial, "abc#1" meets it.
        special = special || (!isDigit && !isLower && !isUpper && u != '_');
    }
    bool ok = true;
    // From here each unmet rule appends its line, and ok remembers the failure while the later
    // tests still run.
    if (needDigitAndLetter && !(digit && nonDigit)) {
        message += QObject::tr("Must contain number and letter\n");
        ok = false;
    }
    if (needLowerAndUpper && !(lower && upper)) {
        message += QObject::tr("Must contain lower case and upper case letter\n");
        ok = false;
    }
    if (needSpecial && !special) {
        message += QObject::tr("Must contain a special character Eg.(!@#$)\n");
        ok = false;
    }
    // Spaces were refused above, so trimmed() removes nothing here. The lines already in message
    // are kept on this return.
    if (quint32(password.trimmed().size()) < minLength) {
        message += QObject::tr("Must contain at least ") + QString::number(minLength) + QObject::tr(" characters\n");
        return false;
    }
    return ok;
}
