#pragma once

#include <QString>

class Field;
class Plate;
class Study;

// The two read-only reports of what the study setup defines for the fields
// of a CRF page: every setting of one field, and the main settings of all
// fields of a plate. Each is one HTML document, built anew on every request.
namespace PropertyPages {

// The header values both pages share: the date as the local display form of
// the server's present time stamp, the login name and the server host.
struct Header
{
    QString studyName;
    QString date;
    QString login;
    QString host;
};
Header headerOf(const Study *study);

// The type names of the field page ("String" for an unknown code) and of
// the page table ("Unknown").
QString fieldTypeName(int type);
QString tableTypeName(int type);
// "Essential", "Required" or "Optional".
QString needName(const Field *field);

// `field` is the field's position in the data record counted from 0.
QString fieldPage(const Header &header, Plate *plate, Field *field, int fieldPosition);
// Hidden fields are left out unless `blindedAccess`; masked ones always
// stay.
QString platePage(const Header &header, Plate *plate, bool blindedAccess);

} // namespace PropertyPages
