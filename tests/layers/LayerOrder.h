#pragma once

// The floors of src/ as src/layers.txt writes them, and the check that every
// include between two of them points down.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace layers {

struct Order
{
    QStringList nodes; // lowest first

    int rank(const QString &node) const { return int(nodes.indexOf(node)); }
    // The longest node the path (relative to src/) begins with; empty when
    // no node holds it.
    QString nodeOf(const QString &path) const;
};

// Reads the order file; false with the reason when it cannot be read or is
// not well formed (a node named twice, or a line that is no folder path).
bool readOrder(const QString &fileName, Order *order, QString *error);

struct Finding
{
    enum Kind { Upward, UnknownNode };
    Kind kind = Upward;
    QString file; // relative to src/
    int line = 0;
    QString from; // the including node
    QString to; // the included node
    QString text() const;
};

// The C++ sources and headers below the root, by their paths relative to
// it, sorted.
QStringList sourceFiles(const QString &srcRoot);

// Every C++ source and header below the root: each quoted include of a file
// that exists below the root is checked against the order; no include may
// point up.
QList<Finding> check(const QString &srcRoot, const Order &order);

} // namespace layers
