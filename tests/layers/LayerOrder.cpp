/*
 * Reads an order of folders, lowest first, and finds the quoted includes that point from a lower
 * folder up to a higher one. readOrder fills an Order whose list position is the rank. check then
 * walks the sorted paths from sourceFiles, maps both the including file and its target to nodes
 * through nodeOf, and compares their ranks. Nothing is shared between calls but the compiled
 * patterns.
 */
#include "LayerOrder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace layers {

QString Order::nodeOf(const QString &path) const
{
    QString best;
    // The added slash keeps "basement/Other.h" out of node "base". The longest match wins wherever
    // it stands in the list, so "base/gui/Form.h" belongs to "base/gui", not "base".
    for (const QString &node : nodes)
        if (path.startsWith(node + QLatin1Char('/')) && node.size() > best.size())
            best = node;
    return best;
}

bool readOrder(const QString &fileName, Order *order, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(fileName);
        return false;
    }
    *order = Order();
    QTextStream in(&file);
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Counted before blank and comment lines are skipped, so an error gives the line's real
        // place in the file.
        ++number;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        static const QRegularExpression nodeName(QStringLiteral("^[A-Za-z0-9_]+(/[A-Za-z0-9_]+)*$"));
        if (!nodeName.match(line).hasMatch()) {
            *error = QStringLiteral("line %1: \"%2\" is no folder of src/").arg(number).arg(line);
            return false;
        }
        if (order->nodes.contains(line)) {
            *error = QStringLiteral("line %1: %2 is named twice").arg(number).arg(line);
            return false;
        }
        order->nodes.append(line);
    }
    if (order->nodes.isEmpty()) {
        *error = QStringLiteral("%1 names no node").arg(fileName);
        return false;
    }
    return true;
}

QString Finding::text() const
{
    switch (kind) {
    case Upward:
        return QStringLiteral("%1:%2: %3 includes %4, which is above it").arg(file).arg(line).arg(from, to);
    case UnknownNode:
        return QStringLiteral("%1: its folder is no node of the order").arg(file);
    }
    return QString();
}

QStringList sourceFiles(const QString &srcRoot)
{
    const QDir root(srcRoot);
    QStringList files;
    QDirIterator it(srcRoot, { "*.h", "*.hpp", "*.cpp", "*.c" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    // QDirIterator promises no order; sorting keeps the findings in the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

QList<Finding> check(const QString &srcRoot, const Order &order)
{
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    const QDir root(srcRoot);
    const QStringList files = sourceFiles(srcRoot);

    QList<Finding> found;
    for (const QString &path : files) {
        // A file directly in the root lies in no folder, so it is skipped, not reported as
        // UnknownNode.
        if (!path.contains(QLatin1Char('/')))
            continue;
        const QString from = order.nodeOf(path);
        if (from.isEmpty()) {
            found.append({ Finding::UnknownNode, path, 0, QString(), QString() });
            continue;
        }
        QFile file(root.filePath(path));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        int number = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++number;
            const QRegularExpressionMatch m = includeLine.match(line);
            if (!m.hasMatch())
                continue;
            const QString target = m.captured(1);
            // Only headers of the tree itself count: Qt's, generated forms
            // and files beside the includer are no nodes.
            if (!target.contains(QLatin1Char('/')) || !QFileInfo::exists(root.filePath(target)))
                continue;
            const QString to = order.nodeOf(target);
            // Both names come from the order's own list here, so neither rank is -1. With base,
            // base/gui, top, an include from base (0) to top (2) is reported; top to base passes.
            if (to.isEmpty() || to == from || order.rank(to) < order.rank(from))
                continue;
            found.append({ Finding::Upward, path, number, from, to });
        }
    }
    return found;
}

} // namespace layers
