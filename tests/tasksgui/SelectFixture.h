#pragma once

// The demo study's setup read from the seed folder, with the monitor's
// rights (sign-off levels as asked), its sites and visit map, and a task set
// over it that has no server: enough for the selection dialogs' forms,
// checks, lookups and criteria texts. A plate of twenty fields can be added
// for the field limit.

#include "TaskFixture.h"

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"

#include <QFile>
#include <QRect>
#include <QTextStream>

inline QByteArray demoSeedFile(const QString &name)
{
    QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct DemoBench : ScriptedTaskSet
{
    // writeLevels: the levels the user may sign off at ("" for none).
    explicit DemoBench(const QString &writeLevels = QStringLiteral("1-7"), bool disableEc = false)
    {
        db = std::make_unique<DB>();
        db->host = QStringLiteral("localhost");
        db->userName = QStringLiteral("monitor");
        study = std::make_unique<Study>(db.get());
        QByteArray setup = demoSeedFile(QStringLiteral("setup.json"));
        QTextStream stream(&setup, QIODevice::ReadOnly);
        study->loadJSON(stream, true);
        study->setNumberName(254, QStringLiteral("Demo"));
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
            "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>1,2,4</PLATES><DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON>"
            "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>%1</WRITELEVELS>"
            "<BLINDEDVAR>0</BLINDEDVAR><OSTTABS>%2</OSTTABS><TOOLS>1-30</TOOLS></PERMREC></VESSARO>")
                                .arg(writeLevels, disableEc ? QStringLiteral("1-31") : QStringLiteral("1-22,24-31"));
        QString error;
        int code = 0;
        study->getUserPerm()->loadXml(xml.toUtf8(), false, error, code);
        QString centers = QString::fromUtf8(demoSeedFile(QStringLiteral("centers")));
        QTextStream c(&centers);
        study->centers.load(c);
        QString visits = QString::fromUtf8(demoSeedFile(QStringLiteral("visitmap")));
        QTextStream v(&visits);
        study->visitMap.load(v);
        makeTask();
    }

    // Plate 4 with twenty fields whose visit is not in the barcode.
    Plate *addTwentyFieldPlate()
    {
        Plate *p = new Plate(study.get());
        p->number = 4;
        p->description = QStringLiteral("Twenty");
        auto *ref = new ModuleRef(p);
        for (int i = 0; i < 20; ++i) {
            Field *f = new Field(ref, true);
            f->number = unsigned(1 + i);
            f->rects.append(new QRect(10 * i, 10, 8, 8));
        }
        p->getFieldList(true);
        return p;
    }
};
