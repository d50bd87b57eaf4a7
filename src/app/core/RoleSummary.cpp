/*
 * Builds the role table as one HTML document: a heading with user and study, a title row, then a
 * row per assignment in the order given. The caller keeps the assignments; they are only read.
 */
#include "app/core/RoleSummary.h"

#include "app/core/ReportHtml.h"
#include "login/VXrole.h"
#include "login/VXrolePerm.h"
#include "login/VXuserRole.h"

#include <QCoreApplication>
#include <QStringList>

using ReportHtml::esc;

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("DEdid", text);
}

// Only the exact text "*" becomes "all"; other ranges are shown as they are, escaped.
QString rangeCell(const QString &ranges)
{
    return ranges == QLatin1String("*") ? QStringLiteral("all") : esc(ranges);
}

QString row(const QString &attribute, const QStringList &cells)
{
    return QStringLiteral("<tr %1><td>%2&nbsp;</td>\n<td>%3&nbsp;&nbsp;</td>\n<td>%4&nbsp;&nbsp;</td>\n"
                          "<td>%5&nbsp;&nbsp;</td>\n<td>%6&nbsp;&nbsp;</td>\n<td>%7&nbsp;</td></tr>\n")
        .arg(attribute, cells.value(0), cells.value(1), cells.value(2), cells.value(3), cells.value(4), cells.value(5));
}
} // namespace

QString buildRoleSummary(const QString &login, const QString &studyName, const QList<VXuserRole *> &assignments)
{
    QString html = ReportHtml::opening();
    // Each arg call belongs to the literal just before it, so the translated words are never
    // searched for places to fill.
    html += QStringLiteral("<table border=0>\n<tr><td>") + tr("User")
        + QStringLiteral(":&nbsp;</td><td>%1</td></tr>\n<tr><td>").arg(esc(login)) + tr("Study")
        + QStringLiteral(":&nbsp;</td><td>%1</td></tr>\n</table><hr>\n").arg(esc(studyName));
    html += QStringLiteral("<table border=0>\n");
    html += row(QString(),
        { QStringLiteral("&nbsp;"), tr("<b>Role Name</b>"), tr("<b>Sites</b>"), tr("<b>Patients</b>"),
            tr("<b>Visits</b>"), tr("<b>Plates</b>") });

    QStringList listed;
    for (int i = 0; i < assignments.size(); ++i) {
        const VXuserRole *a = assignments.at(i);
        // A null entry gets no row but still uses up a position, so the shading can then repeat.
        if (!a)
            continue;
        const QString name = a->role() ? a->role()->roleName(false) : QString();
        // Numbers count runs of one role name: roles A, A, B, A show 1, blank, 2, 3. Only the last
        // listed name is compared, so a role that returns later is numbered anew. An assignment
        // without a role counts as an empty name.
        QString number = QString::number(listed.size() + 1);
        QString shownName = esc(name);
        if (!listed.isEmpty() && listed.last() == name) {
            number.clear();
            shownName.clear();
        } else {
            listed.append(name);
        }
        // Without a permission entry the visits and plates cells stay blank, which differs from
        // "all".
        const VXrolePerm *perm = a->rolePerm;
        html += row(i % 2 == 0 ? ReportHtml::evenRowShade() : QString(),
            { number, shownName, rangeCell(a->sites().GetRangeString()), rangeCell(a->patients().GetRangeString()),
                perm ? rangeCell(perm->visits()->GetRangeString()) : QString(),
                perm ? rangeCell(perm->plates()->GetRangeString()) : QString() });
    }
    html += QStringLiteral("</table>\n</body></html>");
    return html;
}
