#pragma once

// A study in memory for the import tests: plate 2 with the visit and patient
// keys, a number, a date ("yy/mm/dd"), a time and a hidden text field.

#include "../model/ModelFixture.h"

#include <memory>

namespace impfixture {

inline Field *style(Study &study, const QString &name, Field::Field_Type type, const QString &format = QString())
{
    Field *s = new Field(&study, name, true);
    s->type = type;
    s->format = format;
    return s;
}

struct VitalsStudy
{
    Study study;
    Plate *plate = nullptr;

    explicit VitalsStudy(bool barcode = false)
    {
        study.number = 254;
        style(study, QStringLiteral("SimpleNumber"), Field::TYPE_NUMBER, QStringLiteral("nnnnnnnnn"));
        style(study, QStringLiteral("SimpleString"), Field::TYPE_STRING);
        style(study, QStringLiteral("SimpleDate"), Field::TYPE_DATE, QStringLiteral("yy/mm/dd"));
        style(study, QStringLiteral("SimpleTime"), Field::TYPE_TIME, QStringLiteral("hh:mm"));
        Module *keys = fixture::keyModule(study);
        Module *vitals = fixture::module(study, QStringLiteral("VITALS"));
        fixture::moduleField(vitals, QStringLiteral("PULSE"), QStringLiteral("SimpleNumber"), 3);
        fixture::moduleField(vitals, QStringLiteral("SEEN"), QStringLiteral("SimpleDate"), 8)->format
            = QStringLiteral("yy/mm/dd");
        fixture::moduleField(vitals, QStringLiteral("AT"), QStringLiteral("SimpleTime"), 5)->format
            = QStringLiteral("hh:mm");
        Field *note = fixture::moduleField(vitals, QStringLiteral("NOTE"), QStringLiteral("SimpleString"), 20);
        note->hidden = Field::HIDDEN_YES;
        plate = fixture::plate(study, 2, barcode);
        fixture::place(keys, plate, 40);
        fixture::place(vitals, plate, 100);
    }
};

} // namespace impfixture
