#pragma once

#include "OutputJudge.h"

#include <QByteArray>

// Whether the client shows the report as HTML: it begins with a document
// type or an html, table or p element. Any other report it shows as text,
// a "<" in it never taken for markup.
bool reportIsHtml(const QByteArray &report);

// A report laid out for reading (no "#" header naming its columns) as the
// server writes it for a reader short of a right: read into the text,
// headings and tables the server knows, each row judged, and written anew
// from what passed, never the stored text with parts cut out. What it does
// not know is left out.
//
// Tables: a text table begins with a line of column names that holds no
// digit and names a patient ("Patient", "pid", "Patient ID") or a site
// ("Site") in any column ("Due  Patient  Visit"), its cells parted by two
// blanks or a tab (or by one blank where its column line is), and runs to
// a blank line; an HTML table's header row is one whose cells hold no
// digit and name such a column, <th> or <td> cells alike. A row names the
// record in those columns (its visit and plate too, when named; a heading
// "... plate N" above it gives the plate otherwise) and goes only when
// readable passes it; of its other cells only those of a column that
// column() shows there go (in a row of a site, its counts, plain digits,
// and words), and under a column that names no field only a text
// setupText() knows, or a site's count: a date, a number or words there
// could be any field's value. A cell under an empty heading or past the
// header's cells, whose column the server cannot tell, goes blank. A row
// that names no record (its patient or site cell holds no number, a table
// whose columns name neither, a line that does not part into the table's
// columns, a row with a spanned cell and the rows below one that spans
// rows) goes with only a text setupText() knows and cells of no letter and
// no digit, under a key column none holding a digit: what it holds could
// be any record's, and written so, read again without its spans, it still
// names no record. A table within a cell is left out whole.
//
// Text outside the tables goes when it holds no digit, a heading "... plate
// N" when nothing but its plate does; in HTML the text of headings,
// paragraphs (a text table there too, its lines parted by <br>) and <pre>
// blocks, the title, and no other element's: a script, a style, a raw-text
// element (xmp, textarea, iframe, noscript, noembed, noframes) and an
// element the server does not know are left out with what they hold.
//
// Written: a text report as lines (a table's columns lined up, a form feed
// kept on the line that follows it), never beginning as HTML; an HTML one
// as a document of the server's own (headings, paragraphs and <pre> blocks
// of escaped text, tables of escaped cells). False when the report cannot
// be placed at all: a key written as anything but plain decimal digits
// ("2001x", "+2001", full-width digits), and in HTML a tag, comment or
// raw-text element left open at its end.
bool filterReportLayout(const QByteArray &report, const OutputJudge &judge, QByteArray &out);
