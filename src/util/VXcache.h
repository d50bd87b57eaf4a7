#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One cached byte array with the two texts its user keeps beside it.
class VXcacheData
{
public:
    VXcacheData(const QString &key, const QByteArray &data, const QString &startText, const QString &endText)
        : key(key)
        , data(data)
        , startText(startText)
        , endText(endText)
    { }

    QString key;
    QByteArray data;
    QString startText;
    QString endText;
};

// Byte arrays under text keys within a limit on their total size; the least
// recently used go first. The cache owns its entries.
class VXcache
{
public:
    explicit VXcache(int limit);
    ~VXcache();
    VXcache(const VXcache &) = delete;
    VXcache &operator=(const VXcache &) = delete;

    int getLimit() const { return limit; }
    void setLimit(int limit);
    int usedBytes() const { return used; }
    void clear();
    bool contains(const QString &key) const;
    bool remove(const QString &key);
    void trim();
    VXcacheData *object(const QString &key);
    bool insert(VXcacheData *entry);
    bool insert(const QString &key, const QByteArray &data, const QString &startText, const QString &endText);
    QStringList keys() const;
    void dump() const;

private:
    int indexOf(const QString &key) const;

    QList<VXcacheData *> entries;
    int limit;
    int used = 0;
};
