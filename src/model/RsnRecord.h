#pragma once

#include <QString>

class Record;

// The reason given for one field's value. Status 4 (pending delete) travels
// as 7 on the wire.
class RSN_record
{
public:
    explicit RSN_record(unsigned int field);
    explicit RSN_record(const QString &line);
    ~RSN_record() = default;

    void setKeys(unsigned long long pid, unsigned int plate, unsigned int visit);
    void setText(const QString &text);
    int getStatusCode() const;
    QString getStatus() const;
    void wildcardTimestamp(RSN_record *saved);
    // The stamps the server stored for this reason after a save.
    void takeStoredStamps(const RSN_record &stored);
    // The "r|" line without prefix and line end.
    QString getRecordString(Record *record, int study) const;

    long long pid = 0;
    unsigned int plate = 0;
    unsigned int visit = 0;
    int field = 0;
    int status = 3;
    int level = 1;
    QString code;
    QString text;
    QString created;
    QString modified;
    bool changed = false;
    // Set, with changed, only on a reason the reason dialog made new.
    bool added = false;
    bool inTask = false;
    bool inFilter = false;
};

QString rsnStatusToLabels(const QString &codes);

// The lost-page marker of a record: a second "d|" line of status 0, or 7
// while the mark is being removed.
class LOST_record
{
public:
    LOST_record() = default;
    explicit LOST_record(const QString &line);
    ~LOST_record() = default;

    void setCreated(const QString &stamp) { created = stamp; }
    void setModified(const QString &stamp) { modified = stamp; }
    void wildcardTimestamp(LOST_record *saved);
    // The marker line without prefix, final "|" and line end; the record
    // supplies the keys.
    QString getRecordString(Record *record, int study) const;

    int status = 0;
    int level = 0;
    int reasonCode = 0;
    QString reasonText;
    QString created;
    QString modified;
};
