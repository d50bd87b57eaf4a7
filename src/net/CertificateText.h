#pragma once

#include <QList>
#include <QSslError>
#include <QString>

// The texts of the certificate question.
namespace CertificateText {

// Decodes the escaped bytes of a certificate subject text: "\xHH" bytes and
// plain characters pair into UTF-16 code units (high byte first), "\UHHHH"
// is one code unit; a text without a backslash is returned unchanged.
QString unQuote(const QString &text);

// The question's message for the host and the problems found.
QString question(const QString &host, const QList<QSslError> &errors);

} // namespace CertificateText
