#pragma once

#include <QByteArray>

#include <functional>

// The keys a row of a report laid out for reading names: a patient's page
// (the visit -1 when the row names none, the plate 0 when neither the row
// nor a heading above it names one) or, in a table of sites, a site.
struct LayoutRowKeys
{
    bool bySite = false;
    quint64 pid = 0;
    qint64 visit = -1;
    unsigned plate = 0;
    unsigned site = 0;
};

// Whether the client shows the report as HTML: it begins with a document
// type or an html, table or p element. Any other report it shows as text,
// a "<" in it never taken for markup.
bool reportIsHtml(const QByteArray &report);

// A report laid out for reading (no "#" header naming its columns) as a
// reader may read it: the rows of its tables whose keys readable refuses
// left out, the rest byte for byte. A text table begins with a line of
// column names led by "Patient" or "Site" ("Patient  Visit  Page") and runs
// to a blank line, a row a line of words in those columns. An HTML table's
// header row (<th> cells) names the columns of its <td> rows, each row read
// from its <tr> to its </tr> however it is laid out over lines; a row alone
// on its lines is left out with them. A heading "... plate N" gives the
// plate of the rows below it. A row whose patient or site cell holds no
// number at all (a total, a repeated header) is no row of a record and
// stays. False when the report cannot be read row by row: a key written as
// anything but plain decimal digits ("2001x", "+2001", full-width digits),
// a row or cell left open or standing outside its table or row, a table
// within a table, text between a row's cells, and in HTML a tag left open
// or a script.
bool filterReportLayout(
    const QByteArray &report, const std::function<bool(const LayoutRowKeys &)> &readable, QByteArray &out);
