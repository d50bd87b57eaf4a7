#pragma once

// A small study for the field value tests: plate 1 with fields made to
// order, the query and reason plates, missing-value codes "-1" and "NA",
// and two sites, the second the error monitor.

#include "entry/FieldData.h"
#include "entry/StudyTables.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <QTextStream>

#include <memory>

namespace entryfixture {

struct StudyFixture
{
    Study study;
    Plate *plate = nullptr;
    Plate *queries = nullptr;
    Plate *reasons = nullptr;
    MissingMap missing;
    bool blindedVisible = false;
    bool maskedVisible = false;
    QString now = QStringLiteral("10/06/15 12:00:00");

    StudyFixture()
    {
        study.startYear = 1990;
        plate = new Plate(&study);
        plate->number = 1;
        queries = new Plate(&study);
        queries->number = 511;
        reasons = new Plate(&study);
        reasons->number = 510;
        missing.map.insert(QStringLiteral("-1"), QStringLiteral("Not done"));
        missing.map.insert(QStringLiteral("NA"), QStringLiteral("Not available"));
        const QStringList blanks(8);
        QString sites = (QStringList { QStringLiteral("1"), QStringLiteral("Site one") } + blanks
                            + QStringList { QStringLiteral("1000 1999") })
                            .join(QLatin1Char('|'))
            + QLatin1Char('\n')
            + (QStringList { QStringLiteral("99"), QStringLiteral("Monitor") } + blanks
                + QStringList { QStringLiteral("ERROR MONITOR"), QStringLiteral("2000 2999") })
                  .join(QLatin1Char('|'))
            + QLatin1Char('\n');
        QTextStream stream(&sites);
        study.centers.load(stream);
        StudyTables tables;
        tables.missingMap = &missing;
        tables.accessBlinded = [this](unsigned long long, unsigned int, unsigned int) { return blindedVisible; };
        tables.accessMasked = [this](unsigned long long, unsigned int, unsigned int) { return maskedVisible; };
        tables.problemLabel = [](int code) { return code == 1 ? QStringLiteral("Missing value") : QString(); };
        tables.recordTimestamp = [this]() { return now; };
        setStudyTables(&study, tables);
    }

    // A field of plate 1 at record position `position` (number + 4).
    Field *field(Field::Field_Type type, const QString &format = QString(), unsigned int storeLen = 0,
        unsigned int position = 10)
    {
        Field *f = new Field(plate, true);
        f->type = type;
        f->format = format;
        f->storeLen = storeLen ? storeLen : qMax(1u, unsigned(format.size()));
        f->number = position - 4;
        return f;
    }

    std::unique_ptr<FieldData> data(EDC_FieldType type, Field *f)
    {
        auto d = std::make_unique<FieldData>(type, f ? int(f->getNumber(true)) : 0, false);
        d->study = &study;
        d->plate = plate;
        d->field = f;
        return d;
    }

    std::unique_ptr<FieldData> column(EDC_FieldType type, Plate *p, int col)
    {
        auto d = std::make_unique<FieldData>(type, col, false);
        d->study = &study;
        d->plate = p;
        return d;
    }
};

} // namespace entryfixture
