#pragma once

#include <QString>

// A text from the server (its message, a page name, receipt fields) shown
// in a message box that may read rich text: escaped, its line breaks kept.
inline QString routerHtml(const QString &plain)
{
    QString html = plain.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<qt>") + html + QStringLiteral("</qt>");
}
