#pragma once

#include <QString>

// The opening every HTML report of the main window starts with (property
// pages, role summary, ODM export report), and the shade of its even rows.
namespace ReportHtml {
QString opening();
inline QString evenRowShade()
{
    return QStringLiteral("bgcolor=#E8EFFE");
}
// Setup texts, user and server names go into the reports escaped, so a
// text holding markup shows as written and can never change the page.
inline QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}
} // namespace ReportHtml
