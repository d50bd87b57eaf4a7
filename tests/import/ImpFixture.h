#pragma once

// A study in memory for the import tests: plate 2 with the visit and patient
// keys, a number, a date ("yy/mm/dd"), a time, a one-box choice and a hidden text
// field; visits 1 and 2, and site 1 with patients 1000 to 1999.

#include "../model/ModelFixture.h"

#include "import/core/ImpData.h"
#include "login/EdcUserPerm.h"
#include "model/VXdateTime.h"

#include <QDateTime>
#include <QTextStream>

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
        style(study, QStringLiteral("SimpleChoice"), Field::TYPE_CHOICE);
        style(study, QStringLiteral("SimpleTime"), Field::TYPE_TIME, QStringLiteral("hh:mm"));
        Module *keys = fixture::keyModule(study);
        Module *vitals = fixture::module(study, QStringLiteral("VITALS"));
        fixture::moduleField(vitals, QStringLiteral("PULSE"), QStringLiteral("SimpleNumber"), 3);
        fixture::moduleField(vitals, QStringLiteral("SEEN"), QStringLiteral("SimpleDate"), 8)->format
            = QStringLiteral("yy/mm/dd");
        fixture::moduleField(vitals, QStringLiteral("AT"), QStringLiteral("SimpleTime"), 5)->format
            = QStringLiteral("hh:mm");
        fixture::moduleField(vitals, QStringLiteral("ARM"), QStringLiteral("SimpleChoice"), 1);
        Field *note = fixture::moduleField(vitals, QStringLiteral("NOTE"), QStringLiteral("SimpleString"), 20);
        note->hidden = Field::HIDDEN_YES;
        plate = fixture::plate(study, 2, barcode);
        fixture::place(keys, plate, 40);
        fixture::place(vitals, plate, 100);
        grant();
        QString visits = QStringLiteral("1|B|Baseline|||||2|||\n2|S|Week 2|||||3|2||\n");
        QTextStream vs(&visits);
        study.visitMap.load(vs);
        QString sites = QStringLiteral("1|x|One|||||||||1000 1999|3000000000 3000000010\n");
        QTextStream ss(&sites);
        study.centers.load(ss);
    }

    // The signed-in user "jo" with the data, query and reason rights, and
    // writing at the given levels.
    void grant(const QString &writeLevels = QStringLiteral("0-7"))
    {
        delete study.userPerm;
        study.userPerm = new EdcUserPerm(&study, QStringLiteral("jo"));
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID>"
            "<NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>*</PLATES>"
            "<DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON><GETLEVELS>0-7</GETLEVELS>"
            "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>%1</WRITELEVELS><OSTTABS>1-31</OSTTABS></PERMREC>"
            "</VESSARO>")
                                .arg(writeLevels);
        QString error;
        study.getUserPerm()->loadXml(xml.toUtf8(), false, error, nullptr);
        study.visitMap.setEdcUserPerm(study.userPerm);
        study.centers.setEdcUserPerm(study.userPerm);
    }
};

// The lines ('|' between columns) loaded as the import's input for the
// study's plate 2; mapped, the keys fed by input columns 0 to 6 and the
// pulse by column 7, the columns past those headed on a line of their own.
inline void loadVitals(ImpData &data, const VitalsStudy &s, const QStringList &lines, bool map = true)
{
    data.setDelimiter(QStringLiteral("|"));
    QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QTextStream in(&text);
    data.load(in, 0);
    data.initPlate(s.plate);
    if (!map)
        return;
    const int n = int(data.getAllFieldData().size());
    QList<int> fieldMap(n, -1);
    QStringList headers;
    for (int c = 0; c < n; ++c) {
        if (c <= 7)
            fieldMap[c] = c;
        headers.append((c <= 7 ? QString() : QStringLiteral("\n")) + QStringLiteral("col %1").arg(c));
    }
    data.applyFieldMap(fieldMap, headers, QStringList(n, QString()));
}

} // namespace impfixture
