#pragma once

#include <QString>

// Query control number of a site and a yymmdd date: the site padded to five
// characters and a five-digit date code (years 1990 to 2089). Empty when
// the site or date is blank or the date is not a calendar date.
QString computeQCControlNumber(const QString &site, const QString &date);
// The printed form "sss-yymmdd" of an encoded or a plain control number.
QString QcCntlNo2SiteDate(const QString &number, bool encoded);

// Reads the SUCCESS and ERROR elements of an XML reply. A reply without a
// SUCCESS element is no success. Returns the final value of *ok.
bool parseXMLResponseHeader(const QString &xml, bool *ok, QString &error);
