#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts of the main window's exports that need no window: the patient
// package summary, log names and log lines, the ODM export summary and
// report, and the check a PDF file passes before it is sent.
namespace ExportTexts {

struct PackageOptions
{
    QString patients, sites, visits, plates, prefix, folder;
    bool rawData = false, faxData = false, lostData = false, allImages = false, prmImages = false, audit = false;
};
// Plain text, lines joined by line feeds, ending with two line feeds.
QString packageSummary(const PackageOptions &o);
QString packageLogPath(const QString &folder, const QString &prefix, const QDateTime &start);
QString packagePdfPath(const QString &folder, const QString &prefix, quint64 patientId);
// "ID %1 (%2 pages): %3", the page count right-aligned in three places.
QString packageLogLine(quint64 patientId, int pages, const QString &outcome);

struct OdmSummary
{
    QString study, studyDescription, outputFile, visits, plates, patients, sites;
    bool systemModule = false;
};
// The summary rows shown for confirmation and again in the report; values
// escaped.
QString odmSummaryRows(const OdmSummary &s);
// `subjects` < 0 leaves out the subjects line (metadata only). `unread`
// names the forms left out because their reply line did not fit the page,
// each with why.
QString odmReport(const QString &summaryRows, const QString &fileOid, int events, int forms, int subjects,
    const QStringList &unread = {});

enum class PdfCheck { Ok, Unreadable, NotPdf };
// More than 8 bytes that begin with "%PDF-" pass; 8 or fewer (an unreadable
// or empty file holds none) cannot be a PDF file worth sending.
PdfCheck checkPdf(const QByteArray &data);
QString pdfCheckStatus(PdfCheck check);

} // namespace ExportTexts
