/*
 * Keeps data entries under a limit counted in bytes, the most recently used first. object() and
 * insert() move an entry to the front, and trim() deletes from the back. The cache owns its
 * entries, and used must equal the sum of their data sizes.
 */
#include "util/VXcache.h"

#include <QDebug>

VXcache::VXcache(int limit)
    : limit(limit)
{ }

VXcache::~VXcache()
{
    clear();
}

void VXcache::setLimit(int newLimit)
{
    limit = newLimit;
    trim();
}

void VXcache::clear()
{
    used = 0;
    qDeleteAll(entries);
    entries.clear();
}

int VXcache::indexOf(const QString &key) const
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i)->key == key)
            return i;
    }
    return -1;
}

bool VXcache::contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

bool VXcache::remove(const QString &key)
{
    const int i = indexOf(key);
    if (i < 0)
        return false;
    VXcacheData *entry = entries.takeAt(i);
    // Subtracts the present size, so data must not be resized while its entry is in the cache.
    used -= int(entry->data.size());
    delete entry;
    return true;
}

void VXcache::trim()
{
    while (used > limit && !entries.isEmpty()) {
        VXcacheData *entry = entries.takeLast();
        used -= int(entry->data.size());
        delete entry;
    }
}

VXcacheData *VXcache::object(const QString &key)
{
    const int i = indexOf(key);
    if (i < 0)
        return nullptr;
    // The pointer returned stays the cache's own and ends when the entry is removed, replaced or
    // trimmed.
    entries.move(i, 0);
    return entries.first();
}

bool VXcache::insert(VXcacheData *entry)
{
    if (!entry)
        return false;
    // The same entry given again must not be deleted by its own replacement.
    const int same = int(entries.indexOf(entry));
    if (same >= 0) {
        entries.takeAt(same);
        used -= int(entry->data.size());
    } else {
        remove(entry->key);
    }
    const int size = int(entry->data.size());
    // An entry above the limit empties the cache and raises the limit for good: 250 bytes against
    // 100 leave a limit of 250.
    if (limit < size) {
        clear();
        limit = size;
        used = size;
    } else {
        used += size;
        // Trimming before the entry is added means it cannot be evicted itself.
        trim();
    }
    entries.prepend(entry);
    return true;
}

bool VXcache::insert(const QString &key, const QByteArray &data, const QString &startText, const QString &endText)
{
    return insert(new VXcacheData(key, data, startText, endText));
}

QStringList VXcache::keys() const
{
    QStringList list;
    for (const VXcacheData *entry : entries)
        list.append(entry->key);
    return list;
}

void VXcache::dump() const
{
    qDebug("Cache info: limit=%d bytes, used=%d bytes, keys=%d", limit, used, int(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        qDebug("  key %d: '%s'", i + 1, entries.at(i)->key.toLocal8Bit().constData());
}
