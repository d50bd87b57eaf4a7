#pragma once

#include <QString>

#include <functional>

class Study;
class MissingMap;
class CenterList;

// What field entry reads of the open study beyond its setup: the tables the
// study load fetches and the signed-in user's answers. Until the study object
// carries them itself, whoever loads them hands them over here for that
// study; the study's destruction forgets them. Only this file then changes.
struct StudyTables
{
    const MissingMap *missingMap = nullptr;
    const CenterList *centers = nullptr;
    // The user may see the blinded (hidden) fields of the record (patient id,
    // visit, plate). Unset: no.
    std::function<bool(unsigned long long, unsigned int, unsigned int)> accessBlinded;
    // The user may see the masked fields of the record. Unset: no.
    std::function<bool(unsigned long long, unsigned int, unsigned int)> accessMasked;
    // The label of a query problem code; empty for an unknown code.
    std::function<QString(int)> problemLabel;
    // The current server time as a record time stamp "yy/mm/dd hh:mm:ss";
    // unset: the local clock's.
    std::function<QString()> recordTimestamp;
};

void setStudyTables(Study *study, const StudyTables &tables);
// Null when none were handed over for the study (or the study is null).
const StudyTables *studyTables(const Study *study);

// Shorthands the value logic uses; each answers no when the table is absent.
bool isStudyMissingCode(const Study *study, const QString &text);
QString studyRecordTimestamp(const Study *study);
