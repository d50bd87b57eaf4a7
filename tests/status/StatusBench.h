#pragma once

// A study in memory with its task set (TaskBench) whose user may sign off
// at the levels given, for the Status tab's dialogs and page.

#include "TaskFixture.h"

inline void setSignOffLevels(Study *study, const QString &levels)
{
    const QString xml = QStringLiteral(
        "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
        "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
        "<PLATES>*</PLATES><DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON>"
        "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>%1</WRITELEVELS>"
        "<OSTTABS>1-31</OSTTABS><TOOLS>1-30</TOOLS></PERMREC></VESSARO>")
                            .arg(levels);
    QString error;
    int code = 0;
    study->getUserPerm()->loadXml(xml.toUtf8(), false, error, code);
}
