/*
 * Holds one user account and converts it to and from a field list of sixteen items, with a
 * password expiry as an optional seventeenth. Both the list constructor and the copy constructor
 * read through setValues, which first resets the account with init. The administration entries
 * stay in the comma text that was received and are split anew for each question.
 */
#include "login/VXuser.h"

#include "login/FieldListText.h"

using namespace FieldListText;

VXuser::VXuser(const QString &name)
    : login(name)
{ }

// setValues replaces the login only by a non-empty text, so "unknown" remains when the list brings
// none.
VXuser::VXuser(const QStringList &values)
    : newUser(false)
    , login(QStringLiteral("unknown"))
{
    setValues(values);
}

VXuser::VXuser(const VXuser *source, const QString &name)
{
    // The name and status are set after this step because setValues overwrites both. currentValues
    // leaves the expiry out, so the copy has none.
    if (source)
        setValues(source->currentValues());
    login = name;
    userStatus = EDC_STATUS_INACTIVE;
}

QString VXuser::pwdExpiry() const
{
    return expiry == QLatin1String("0000-00-00") ? QString() : expiry;
}

// The login is left alone, which lets setValues keep it when the new list has an empty first item.
void VXuser::init()
{
    expiry.clear();
    fullNameText.clear();
    affiliationText.clear();
    streetText.clear();
    cityText.clear();
    stateText.clear();
    postalText.clear();
    countryText.clear();
    phoneText.clear();
    faxText.clear();
    emailText.clear();
    lang = EDC_LANGUAGE_DEFAULT;
    receiptSetting = EDC_RECEIPT_DEFAULT;
    userStatus = EDC_STATUS_INACTIVE;
    router = false;
    adminList.clear();
}

// Whole entries are compared, so "-12" does not count as "-1"; blanks are kept, so " -1" does not
// either.
bool VXuser::isVXAdmin() const
{
    return splitList(adminList).contains(QStringLiteral("-1"));
}

bool VXuser::isAdmin(unsigned int study) const
{
    const QStringList entries = splitList(adminList);
    if (entries.isEmpty())
        return false;
    // Study 0 asks whether there is any entry at all. With "12,15", studies 0 and 12 give true and
    // study 1 gives false.
    if (study == 0)
        return true;
    return entries.contains(QStringLiteral("-1")) || entries.contains(QStringLiteral("*"))
        || entries.contains(QString::number(study));
}

bool VXuser::setValues(const QStringList &values)
{
    // The reset comes before the checks, so even an empty list, which returns false, has cleared
    // the old details.
    init();
    if (values.isEmpty())
        return false;
    if (!values.at(0).isEmpty())
        login = values.at(0);
    // With one to fifteen items only the login is taken; the rest stays as init left it.
    if (values.size() < 16)
        return true;
    fullNameText = values.at(2);
    affiliationText = values.at(3);
    streetText = values.at(4);
    cityText = values.at(5);
    stateText = values.at(6);
    postalText = values.at(7);
    countryText = values.at(8);
    phoneText = values.at(9);
    faxText = values.at(10);
    emailText = values.at(11);
    expiry = values.size() >= 17 ? values.at(16) : QString();
    lang = EDC_Language(toUnsigned(values.at(12)));
    receiptSetting = EDC_Receipt(toUnsigned(values.at(13)));
    userStatus = EDC_Status(toUnsigned(values.at(1)));
    router = toUnsigned(values.at(14)) != 0;
    adminList = values.at(15);
    return true;
}

QStringList VXuser::currentValues() const
{
    return { login, QString::number(unsigned(userStatus)), fullNameText, affiliationText, streetText, cityText,
        stateText, postalText, countryText, phoneText, faxText, emailText, QString::number(unsigned(lang)),
        QString::number(unsigned(receiptSetting)), router ? QStringLiteral("1") : QStringLiteral("0"), adminList };
}

// The tests cover the size, status, language, receipt and router items; names, address parts,
// expiry and administration text are accepted as they are.
bool VXuser::isRecordValid(const QStringList &values, unsigned int &failedIndex)
{
    unsigned int n = 0;
    auto fail = [&failedIndex](unsigned int index) {
        failedIndex = index;
        return false;
    };
    // Eighteen items report index 17, ten report 15.
    if (values.size() != 16 && values.size() != 17)
        return fail(sizeFailIndex(values, 15));
    if (!readUnsigned(values.at(1), n) || n >= 3)
        return fail(1);
    if (!readUnsigned(values.at(12), n) || n != 0)
        return fail(12);
    if (!readUnsigned(values.at(13), n) || n > 2)
        return fail(13);
    if (!readUnsigned(values.at(14), n) || n > 1)
        return fail(14);
    return true;
}
