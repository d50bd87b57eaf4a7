#pragma once

#include <QString>

#include <functional>

class Study;
class MissingMap;

// What field entry reads of the open study that the study object does not
// carry yet: the missing-value codes, the signed-in user's answers and the
// problem-code labels. Whoever loads them hands them over here for that
// study; the study's destruction forgets them. When the study holds them,
// only this file changes. (Sites and the server clock come from the study.)
struct StudyTables
{
    const MissingMap *missingMap = nullptr;
    // The user may see the blinded (hidden) fields of the record (patient id,
    // visit, plate). Unset: no.
    std::function<bool(unsigned long long, unsigned int, unsigned int)> accessBlinded;
    // The user may see the masked fields of the record. Unset: no.
    std::function<bool(unsigned long long, unsigned int, unsigned int)> accessMasked;
    // The label of a query problem code; empty for an unknown code.
    std::function<QString(int)> problemLabel;
    // The current server time as a record time stamp "yy/mm/dd hh:mm:ss";
    // unset: the study's date converter's.
    std::function<QString()> recordTimestamp;
};

void setStudyTables(Study *study, const StudyTables &tables);
// Null when none were handed over for the study (or the study is null).
const StudyTables *studyTables(const Study *study);

// Shorthands the value logic uses; each answers no when the table is absent.
bool isStudyMissingCode(const Study *study, const QString &text);
QString studyRecordTimestamp(const Study *study);
// The label of a missing-value code: the handed-over table's, else the study's own.
QString studyMissingLabel(const Study *study, const QString &code);
