#pragma once

#include "login/PermTypes.h"

#include <QString>
#include <QStringList>

// One user account as the server's user records describe it. The type of a
// role assignment's user, and the form in which accounts travel as field
// lists.
class VXuser
{
public:
    explicit VXuser(const QString &loginName);
    // An account read from a field list.
    explicit VXuser(const QStringList &values);
    // A copy of another account under a new login name: status 1, no
    // password expiry.
    VXuser(const VXuser *source, const QString &loginName);

    QString loginName() const { return login; }
    // Empty when the server wrote "0000-00-00" (no expiry).
    QString pwdExpiry() const;
    QString fullName() const { return fullNameText; }
    QString affiliation() const { return affiliationText; }
    QString street() const { return streetText; }
    QString city() const { return cityText; }
    QString state() const { return stateText; }
    QString postal() const { return postalText; }
    QString country() const { return countryText; }
    QString phone() const { return phoneText; }
    QString fax() const { return faxText; }
    QString email() const { return emailText; }
    EDC_Language language() const { return lang; }
    EDC_Receipt receipt() const { return receiptSetting; }
    EDC_Status status() const { return userStatus; }
    bool routerPerm() const { return router; }
    QString studyAdmin() const { return adminList; }
    bool isNew() const { return newUser; }

    void setLoginName(const QString &t) { login = t; }
    void setPwdExpiry(const QString &t) { expiry = t; }
    void setFullName(const QString &t) { fullNameText = t; }
    void setAffiliation(const QString &t) { affiliationText = t; }
    void setStreet(const QString &t) { streetText = t; }
    void setCity(const QString &t) { cityText = t; }
    void setState(const QString &t) { stateText = t; }
    void setPostal(const QString &t) { postalText = t; }
    void setCountry(const QString &t) { countryText = t; }
    void setPhone(const QString &t) { phoneText = t; }
    void setFax(const QString &t) { faxText = t; }
    void setEmail(const QString &t) { emailText = t; }
    void setLanguage(EDC_Language v) { lang = v; }
    void setReceipt(EDC_Receipt v) { receiptSetting = v; }
    void setStatus(EDC_Status v) { userStatus = v; }
    void setRouterPerm(bool on) { router = on; }
    // Entries separated by ",": a study number, "*" for every study, "-1" for
    // an administrator of the whole system.
    void setStudyAdmin(const QString &t) { adminList = t; }

    // Every field but the login name and the new flag back to its default.
    void init();
    bool isVXAdmin() const;
    // Study 0 asks whether the user administers any study.
    bool isAdmin(unsigned int study) const;

    // Field list: login name, status, full name, affiliation, street, city,
    // state, postal code, country, phone, fax, e-mail, language, receipt,
    // router right, study-admin list, and optionally the password expiry.
    bool setValues(const QStringList &values);
    QStringList currentValues() const;
    static bool isRecordValid(const QStringList &values, unsigned int &failedIndex);

private:
    bool newUser = true;
    QString login;
    QString expiry;
    QString fullNameText;
    QString affiliationText;
    QString streetText;
    QString cityText;
    QString stateText;
    QString postalText;
    QString countryText;
    QString phoneText;
    QString faxText;
    QString emailText;
    EDC_Language lang = EDC_LANGUAGE_DEFAULT;
    EDC_Receipt receiptSetting = EDC_RECEIPT_DEFAULT;
    EDC_Status userStatus = EDC_STATUS_INACTIVE;
    bool router = false;
    QString adminList;
};
