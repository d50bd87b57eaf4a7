/*
 * Builds the texts of the patient package and ODM exports from option structs and plain values,
 * without reading or writing a file. Package texts are plain text, while the ODM pieces are HTML,
 * so values there are escaped on the way in. The rows from odmSummaryRows go unchanged into
 * odmReport, which wraps them in a full page. checkPdf judges bytes its caller has already read,
 * and pdfCheckStatus turns the result into a status text.
 */
#include "app/core/ExportTexts.h"

#include "app/core/ReportHtml.h"
#include "util/TextFunctions.h"

#include <QCoreApplication>
#include <QStringList>

using ReportHtml::esc;

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("DEdid", text);
}
} // namespace

QString ExportTexts::packageSummary(const PackageOptions &o)
{
    QStringList lines;
    // A patient list wins over a site list: with both set only the patients are named, and "all
    // patients" needs both to be empty.
    if (!o.patients.isEmpty())
        lines << tr("Package for patients: %1").arg(o.patients);
    else if (o.sites.isEmpty())
        lines << tr("Package for all patients");
    else
        lines << tr("Package for patients in sites: %1").arg(o.sites);
    lines << tr("Options: ");
    const QString indent = QStringLiteral("  ");
    if (o.rawData)
        lines << indent + tr("- EDC data entry records");
    if (o.faxData)
        lines << indent + tr("- fax data records");
    if (o.lostData)
        lines << indent + tr("- lost records");
    if (o.allImages)
        lines << indent + tr("- all images");
    if (o.prmImages)
        lines << indent + tr("- primary images");
    if (!o.visits.isEmpty())
        lines << indent + tr("- visits %1").arg(o.visits);
    if (!o.plates.isEmpty())
        lines << indent + tr("- plates %1").arg(o.plates);
    if (o.audit)
        lines << indent + tr("- data and metadata change history");
    lines << tr("Output folder: %1").arg(o.folder);
    // The "####" stays in the text as it is; packagePdfPath puts the patient ID in that place,
    // without padding.
    lines << tr("File names: %1####.pdf").arg(o.prefix);
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
}

QString ExportTexts::packageLogPath(const QString &folder, const QString &prefix, const QDateTime &start)
{
    // One arg call fills the four places in a single pass, so a "%3" inside the folder or prefix
    // is not replaced. A start at 9:05:07 gives "090507".
    return QStringLiteral("%1/%2log_%3_%4.txt")
        .arg(folder, prefix, start.date().toString(QStringLiteral("yyMMdd")),
            start.time().toString(QStringLiteral("hhmmss")));
}

QString ExportTexts::packagePdfPath(const QString &folder, const QString &prefix, quint64 patientId)
{
    return QStringLiteral("%1/%2%3.pdf").arg(folder, prefix, QString::number(patientId));
}

QString ExportTexts::packageLogLine(quint64 patientId, int pages, const QString &outcome)
{
    // Seven pages show as "  7"; a count above 999 widens the column and is not cut.
    return tr("ID %1 (%2 pages): %3")
        .arg(QString::number(patientId), QStringLiteral("%1").arg(pages, 3, 10, QLatin1Char(' ')), outcome);
}

QString ExportTexts::odmSummaryRows(const OdmSummary &s)
{
    // Takes `shown` as finished HTML; a plain value must go through `row`, which escapes it first.
    const auto shownRow = [](const QString &label, const QString &shown) {
        return QStringLiteral("<tr><td><b>%1&nbsp;</b></td><td>%2</td></tr>\n").arg(label, shown);
    };
    const auto row = [&](const QString &label, const QString &value) { return shownRow(label, esc(value)); };
    // The file's name as it is, its blanks kept.
    QString rows = row(tr("Study:"), s.study) + row(tr("Description:"), s.studyDescription)
        + shownRow(tr("Output File:"), toHtmlAsWritten(s.outputFile))
        + row(tr("System Module:"), s.systemModule ? tr("Yes") : tr("No")) + row(tr("Study Events:"), s.visits)
        + row(tr("Forms:"), s.plates);
    if (!s.patients.isEmpty())
        rows += row(tr("Subjects:"), s.patients);
    if (!s.sites.isEmpty())
        rows += row(tr("Subjects in Sites:"), s.sites);
    return rows;
}

QString ExportTexts::odmReport(
    const QString &summaryRows, const QString &fileOid, int events, int forms, int subjects, const QStringList &unread)
{
    // The summary rows go in unescaped because they are markup already, so they must come from
    // odmSummaryRows or be escaped alike.
    QString html = ReportHtml::opening() + QStringLiteral("<table border=0>\n") + summaryRows
        + QStringLiteral("</table>\n") + QStringLiteral("<p>FileOID: ") + esc(fileOid) + QStringLiteral("</p>");
    html += QStringLiteral("<p>") + tr("Number of events: %1").arg(events) + QStringLiteral("<br>")
        + tr("Number of forms: %1").arg(forms);
    // Zero subjects still get their line; a negative count alone drops it.
    if (subjects >= 0)
        html += QStringLiteral("<br>") + tr("Number of subjects: %1").arg(subjects);
    html += QStringLiteral("</p>");
    if (!unread.isEmpty()) {
        html += QStringLiteral("<p>") + tr("Forms not exported: %1").arg(unread.size());
        for (const QString &why : unread)
            html += QStringLiteral("<br>") + esc(why);
        html += QStringLiteral("</p>");
    }
    html += QStringLiteral("<p>") + tr("ODM export completed!") + QStringLiteral("</p>\n</body>\n</html>");
    return html;
}

ExportTexts::PdfCheck ExportTexts::checkPdf(const QByteArray &data)
{
    // The length is tested first, so the eight bytes "%PDF-1.4" alone count as Unreadable, and so
    // does a short text that is no PDF.
    if (data.size() <= 8)
        return PdfCheck::Unreadable;
    if (!data.startsWith("%PDF-"))
        return PdfCheck::NotPdf;
    return PdfCheck::Ok;
}

QString ExportTexts::pdfCheckStatus(PdfCheck check)
{
    switch (check) {
    case PdfCheck::Unreadable:
        return tr("failed: unable to read file");
    case PdfCheck::NotPdf:
        return tr("failed: invalid PDF file");
    case PdfCheck::Ok:
        break;
    }
    // A file that passed has no status text, so an empty result means there is no failure to show.
    return QString();
}
