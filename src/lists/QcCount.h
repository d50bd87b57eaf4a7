#pragma once

#include <QHash>
#include <QString>

// How many live queries each field of the query listing carries, for the
// query search's "Fields contain two or more QCs". A field is keyed by its
// key text "pid|visit|plate|field" itself, so two fields never share a
// count. After finalize() only fields with two or more queries remain.
class QcCount
{
public:
    static QString keyText(long long pid, int visit, int plate, int field);

    void addQc(long long pid, int visit, int plate, int field);
    bool findQc(long long pid, int visit, int plate, int field) const;
    void finalize();
    void clear() { counts.clear(); }
    int size() const { return int(counts.size()); }
    int count(long long pid, int visit, int plate, int field) const;

private:
    QHash<QString, int> counts;
};
