#pragma once

// The typed access to a list's rows that the list's own files share: one
// record list per row type, of which the list kind uses one.

#include "lists/ListData.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

template <> inline QList<Record *> &ListData::rows<Record>()
{
    return recs;
}
template <> inline QList<QC_record *> &ListData::rows<QC_record>()
{
    return qcs;
}
template <> inline QList<RSN_record *> &ListData::rows<RSN_record>()
{
    return rsns;
}
template <> inline const QList<Record *> &ListData::rows<Record>() const
{
    return recs;
}
template <> inline const QList<QC_record *> &ListData::rows<QC_record>() const
{
    return qcs;
}
template <> inline const QList<RSN_record *> &ListData::rows<RSN_record>() const
{
    return rsns;
}

template <class T> T *ListData::rowAt(int row) const
{
    const int raw = rawIndex(row);
    const QList<T *> &list = rows<T>();
    return raw >= 0 && raw < list.size() ? list.at(raw) : nullptr;
}

namespace listrows {

// A record's patient id as the key compares it: unsigned 64-bit.
inline quint64 patientOf(const Record *r)
{
    return r->unsignedField(6);
}

} // namespace listrows
