/*
 * Builds the HTML question shown when a host's certificate has errors. The subject's fields pass
 * through unQuote, which decodes escaped characters, and are then escaped for HTML. One
 * certificate is shown as a table, followed by the texts of all the errors.
 */
#include "net/CertificateText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSslCertificate>
#include <QStringList>

namespace {

// A character that is no hex digit counts as 0.
unsigned hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 0;
}

// Places past the end count as 0, so an escape cut short reads nothing outside the text: a final
// "\x4" gives 0x40.
unsigned hexValue(const QString &text, qsizetype from, int digits)
{
    unsigned v = 0;
    for (int k = 0; k < digits; ++k) {
        const qsizetype at = from + k;
        v = (v << 4) | (at < text.size() ? hexDigit(text.at(at)) : 0u);
    }
    return v;
}

QString subject(const QSslCertificate &cert, QSslCertificate::SubjectInfo what)
{
    // Decoding comes first because it can produce markup characters: "\x00\x3C" becomes "<", which
    // only a later escape can catch.
    return CertificateText::unQuote(cert.subjectInfo(what).join(QStringLiteral(", "))).toHtmlEscaped();
}

} // namespace

namespace CertificateText {

QString unQuote(const QString &text)
{
    // Needed because the loop below joins characters in pairs: a plain "AB" would become the
    // single character 0x4142.
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    quint32 acc = 0;
    int count = 0;
    // Two bytes make one UTF-16 unit, high byte first. "\x04\x1F" gives 0x041F, and "\x04A" gives
    // 0x0441, since an unescaped character counts as a byte too.
    auto addByte = [&](quint32 byte) {
        acc = (acc << 8) | byte;
        if (++count == 2) {
            out.append(QChar(ushort(acc & 0xFFFF)));
            acc = 0;
            count = 0;
        }
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < n && text.at(i + 1) == QLatin1Char('x')) {
            addByte(hexValue(text, i + 2, 2));
            i += 4;
        } else if (c == QLatin1Char('\\') && i + 1 < n && text.at(i + 1) == QLatin1Char('U')) {
            // Four digits fill a whole unit, so it is appended at once and pairing starts afresh.
            acc = (acc << 8) | hexValue(text, i + 2, 4);
            out.append(QChar(ushort(acc & 0xFFFF)));
            acc = 0;
            count = 0;
            i += 6;
        } else if (c == QLatin1Char('\\')) {
            ++i;
        } else {
            addByte(c.unicode());
            ++i;
        }
    }
    return out;
}

QString question(const QString &host, const QList<QSslError> &errors)
{
    QString table;
    for (const QSslError &e : errors) {
        const QSslCertificate cert = e.certificate();
        // Errors without a certificate are passed over; the first one that has it supplies the
        // table, and the loop ends there. With none, the question has only the list.
        if (cert.isNull())
            continue;
        // The eight values go in with one arg call, so a "%1" inside a certificate's text is not
        // taken for a placeholder.
        table
            = QCoreApplication::translate("DB",
                "<table border=1><tr><td>Organization</td><td>%1</td></tr><tr><td>Unit</td>"
                "<td>%2</td></tr><tr><td>Common Name</td><td>%3</td></tr><tr><td>Country</td>"
                "<td>%4</td></tr><tr><td>State</td><td>%5</td></tr><tr><td>Location</td><td>"
                "%6</td></tr><tr><td>Not valid before</td><td>%7</td></tr><tr><td>Not valid "
                "after</td><td>%8</td></tr></table>")
                  .arg(subject(cert, QSslCertificate::Organization),
                      subject(cert, QSslCertificate::OrganizationalUnitName),
                      subject(cert, QSslCertificate::CommonName), subject(cert, QSslCertificate::CountryName),
                      subject(cert, QSslCertificate::StateOrProvinceName), subject(cert, QSslCertificate::LocalityName),
                      cert.effectiveDate().toLocalTime().toString().toHtmlEscaped(),
                      cert.expiryDate().toLocalTime().toString().toHtmlEscaped());
        break;
    }
    table += QLatin1String("<ul>");
    for (const QSslError &e : errors)
        table += QLatin1String("<li><b>") + e.errorString().toHtmlEscaped() + QLatin1String("</b></li>");
    table += QLatin1String("</ul>");
    // arg applies to this sentence alone, before the table is joined on, so percent signs in the
    // table stay untouched.
    return QCoreApplication::translate("DB", "Could not confirm the identity of the host '%1'")
               .arg(host.toHtmlEscaped())
        + QLatin1String("<br><br>") + table + QLatin1String("<br>")
        + QCoreApplication::translate("DB", "Continue connecting to this server?");
}

} // namespace CertificateText
