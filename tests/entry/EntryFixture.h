#pragma once

// A small study for the field value tests: plate 1 with fields made to
// order, the query and reason plates, missing-value codes "-1" and "NA",
// two sites (the second the error monitor), and on request the rights of
// the signed-in "monitor" in it, with or without the blinded right (none
// until then). The study holds its tables as a study open fills them: read
// from the server's lines into the study's own maps and permission set,
// which every reader asks.

#include "entry/FieldData.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/UserRights.h"
#include "model/VXdateTime.h"
#include "net/DB.h"

#include <QDateTime>
#include <QTextStream>

#include <memory>

namespace entryfixture {

struct StudyFixture
{
    // The study's connection, never connected: it names the signed-in user.
    DB db;
    Study study { &db };
    Plate *plate = nullptr;
    Plate *queries = nullptr;
    Plate *reasons = nullptr;

    StudyFixture()
    {
        db.userName = QStringLiteral("monitor");
        study.startYear = 1990;
        plate = new Plate(&study);
        plate->number = 1;
        queries = new Plate(&study);
        queries->number = 511;
        reasons = new Plate(&study);
        reasons->number = 510;
        QString codes = QStringLiteral("-1|Not done\nNA|Not available\n");
        QTextStream codeLines(&codes);
        study.missingMap.load(codeLines);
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
    }

    ~StudyFixture() { VXdateTime::setClockForTests(QDateTime()); }

    // The select-study reply of a user who may see every page, with or
    // without the right to blinded (hidden and masked) fields.
    bool setBlindedRight(bool on)
    {
        const QByteArray reply = QByteArrayLiteral("<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC>"
                                                   "<USER>monitor</USER><STUDYID>254</STUDYID><NAME>Entry</NAME>"
                                                   "<SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
                                                   "<PLATES>*</PLATES><DATA>1,2,3,4</DATA><GETLEVELS>0-7</GETLEVELS>"
                                                   "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>1-7</WRITELEVELS>"
                                                   "<BLINDEDVAR>")
            + (on ? "1" : "0") + QByteArrayLiteral("</BLINDEDVAR><OSTTABS>1-31</OSTTABS></PERMREC></VESSARO>");
        return setRights(reply);
    }

    // A new permission set of the user in the study, read from a
    // select-study reply.
    bool setRights(const QByteArray &reply)
    {
        study.setNumberName(254, QStringLiteral("Entry"));
        QString error;
        int code = 0;
        UserRights *rights = UserRights::of(study.getUserPerm());
        return rights && rights->loadXml(reply, false, error, code);
    }

    // Pins the local clock the server time follows (until the fixture
    // goes); one before 2008 gives no server time at all.
    static void setNow(const QDateTime &at) { VXdateTime::setClockForTests(at); }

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
