#pragma once

// The floors of src/ as src/layers.txt writes them, and the check that every
// include between two of them points down.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace layers {

struct Order
{
    QStringList nodes; // lowest first
    QSet<QString> pending; // "from -> to" pairs still allowed to point up

    int rank(const QString &node) const { return int(nodes.indexOf(node)); }
    // The longest node the path (relative to src/) begins with; empty when
    // no node holds it.
    QString nodeOf(const QString &path) const;
};

// Reads the order file; false with the reason when it cannot be read or is
// not well formed (a node named twice, a pending pair of unknown nodes or
// one that points down).
bool readOrder(const QString &fileName, Order *order, QString *error);

struct Finding
{
    enum Kind { Upward, UnknownNode, StalePending };
    Kind kind = Upward;
    QString file; // relative to src/
    int line = 0;
    QString from; // the including node (or the pending pair's)
    QString to; // the included node
    QString text() const;
};

// Every C++ source and header below the root: each quoted include of a file
// that exists below the root is checked against the order. Includes of a
// pending pair are allowed; a pending pair that no include uses is stale.
QList<Finding> check(const QString &srcRoot, const Order &order);

} // namespace layers
