/*
 * Builds the study wholly in code, so that no server or sign-in is involved. The constructor makes
 * a DB and a Study on top of it, adds plates and their signature fields, then loads rights, sites
 * and visits from text through the model's own loaders. Last it hands the study to EDC, whose
 * static pointer is the state shared with the code under test; the destructor takes it back.
 * Records are made separately by a static helper and are not added to the study.
 */
#pragma once

// A small study in memory for the record dialogs: plates 1 (no signature),
// 2 (signed when final) and 3 (signed when final or incomplete), three
// sites, a visit map with two interim entries, and the monitor's rights
// with the data rights the test asks for ("5" adds the password).

#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

struct DialogStudy
{
    // Declared before the study, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the study goes first.
    std::unique_ptr<DB> db;
    std::unique_ptr<Study> study;

    explicit DialogStudy(const QString &dataRights = QStringLiteral("1,2,3,4"),
        const QString &patients = QStringLiteral("*"), const QString &writeLevels = QStringLiteral("1-7"))
    {
        db = std::make_unique<DB>();
        db->host = QStringLiteral("localhost");
        db->userName = QStringLiteral("monitor");
        study = std::make_unique<Study>(db.get());
        study->setNumberName(254, QStringLiteral("Demo"));
        study->addDefaultStyles();
        study->addESignatureModule();
        Module *sig = study->getModule(QStringLiteral("eSignature"));
        const char *names[] = { "Enrolment", "Vital <signs>", "Adverse event" };
        for (unsigned n : { 1u, 2u, 3u }) {
            Plate *p = new Plate(study.get());
            p->number = n;
            p->description = QString::fromLatin1(names[n - 1]);
            if (n > 1 && sig) {
                auto *ref = new ModuleRef(sig, p, true);
                // Numbering starts again at 8 on each signed plate, since a record line has seven
                // key fields, status to patient, ahead of its data.
                unsigned number = 8;
                for (Field *f : ref->moduleFields) {
                    f->rects.append(new QRect(0, 0, 10, 10));
                    f->setNumber(number++);
                }
                p->getFieldList(true);
            }
            if (n == 3)
                p->eligibleForSigning = EFS_FINAL_OR_INCOMPLETE;
        }
        // The marker numbers, not their order in the text, pick the arguments: %1 is the data
        // rights, %2 the patients, %3 the write levels.
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
            "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>%2</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>*</PLATES><DATA>%1</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON>"
            "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>%3</WRITELEVELS>"
            "<OSTTABS>1-31</OSTTABS><TOOLS>1-30</TOOLS></PERMREC></VESSARO>")
                                .arg(dataRights, patients, writeLevels);
        QString error;
        int code = 0;
        study->getUserPerm()->loadXml(xml.toUtf8(), false, error, code);
        QString centers = QStringLiteral("1|NF|North||||||||1001 1999\n2|HH|Harbour||||||||2001 2999\n"
                                         "3|RC|River||||||||3001 3499|3500 3999\n");
        QTextStream c(&centers);
        study->centers.load(c);
        QString visits = QStringLiteral("0|X|Screening|||||1\n1|B|Baseline <1>|||||2|3\n2-4|S|Week %S|||||2|3\n"
                                        "50~52|I|Extra %S|||||1\n60~61|I|Call %S|||||1\n");
        QTextStream v(&visits);
        study->visitMap.load(v);
        EDC::setStudy(study.get());
    }
    // Runs before the members are destroyed, so EDC drops its pointer while the study still
    // exists. The pointer is shared, so keep one DialogStudy alive at a time.
    ~DialogStudy() { EDC::setStudy(nullptr); }

    // A record of the page with the status; plate 1 has 3 user fields.
    static Record *record(int status, int plate, int visit, qint64 patient)
    {
        // The caller owns the result. For example, record(1, 2, 0, 1001) gives
        // "1|1|0000/0000000|254|2|0|1001|a|b|c|0|x|y": plate comes before visit.
        return new Record(LocalLine::ofFile(QStringLiteral("%1|1|0000/0000000|254|%2|%3|%4|a|b|c|0|x|y")
                                                .arg(status)
                                                .arg(plate)
                                                .arg(visit)
                                                .arg(patient)));
    }
};
