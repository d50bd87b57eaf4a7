/*
 * Builds a complete study in memory, so that tests need no study files or server reply. The
 * constructor goes from connection data to plates, level labels, user permissions and visit map,
 * feeding the last two through the parsers the study itself offers.
 */
#pragma once

// A study built in memory for the batch editor: plates 7, 12 and 501, level
// labels, a visit map, and a user who may sign off at the given levels.

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchList.h"
#include "batch/gui/BatchWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"

#include <QTextStream>

#include <memory>

struct BatchStudy
{
    // Declared before study, which is given a raw pointer to it: members are destroyed in reverse
    // order, so the study goes first.
    std::unique_ptr<DB> db;
    std::unique_ptr<Study> study;

    explicit BatchStudy(const QString &writeLevels = QStringLiteral("1-3"))
    {
        db = std::make_unique<DB>();
        db->host = QStringLiteral("localhost");
        db->userName = QStringLiteral("monitor");
        study = std::make_unique<Study>(db.get());
        study->setNumberName(254, QStringLiteral("Demo"));
        study->studyDir = QStringLiteral("/studies/s1");
        // Deliberately out of numeric order, so list order and plate order differ.
        for (unsigned n : { 12u, 7u, 501u }) {
            Plate *p = new Plate(study.get());
            p->number = n;
            p->description = QStringLiteral("Plate %1").arg(n);
        }
        // Level 2 gets no label, which leaves a gap between 1 and 3.
        study->levelLabels.clear();
        study->levelLabels.insert(0, QStringLiteral("New"));
        study->levelLabels.insert(1, QStringLiteral("Entered"));
        study->levelLabels.insert(3, QStringLiteral("Verified"));
        // The user and study number repeat those set above; only the write levels vary.
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
            "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>*</PLATES><DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON>"
            "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>%1</WRITELEVELS>"
            "<OSTTABS>1-31</OSTTABS><TOOLS>1-30</TOOLS></PERMREC></VESSARO>")
                                .arg(writeLevels);
        QString error;
        int code = 0;
        study->getUserPerm()->loadXml(xml.toUtf8(), false, error, code);
        // Plate 7 belongs to both visits, 12 to visit 1 alone, and 501 to neither.
        QString visits = QStringLiteral("0|X|Screening|||||7\n1|B|Baseline|||||7,12\n");
        QTextStream v(&visits);
        study->visitMap.load(v);
    }
};
