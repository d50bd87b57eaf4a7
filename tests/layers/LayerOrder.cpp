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
    bool inPending = false;
    QTextStream in(&file);
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QLatin1String("[pending]")) {
            inPending = true;
            continue;
        }
        if (!inPending) {
            if (order->nodes.contains(line)) {
                *error = QStringLiteral("line %1: %2 is named twice").arg(number).arg(line);
                return false;
            }
            order->nodes.append(line);
            continue;
        }
        const QStringList pair = line.split(QStringLiteral("->"));
        const QString from = pair.value(0).trimmed();
        const QString to = pair.value(1).trimmed();
        if (pair.size() != 2 || order->rank(from) < 0 || order->rank(to) < 0) {
            *error = QStringLiteral("line %1: \"%2\" is not a pair of nodes").arg(number).arg(line);
            return false;
        }
        if (order->rank(to) <= order->rank(from)) {
            *error = QStringLiteral("line %1: %2 already points down").arg(number).arg(line);
            return false;
        }
        order->pending.insert(from + QLatin1String(" -> ") + to);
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
    case StalePending:
        return QStringLiteral("pending %1 -> %2: no include points that way any more; remove it").arg(from, to);
    }
    return QString();
}

QList<Finding> check(const QString &srcRoot, const Order &order)
{
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    const QDir root(srcRoot);
    QStringList files;
    QDirIterator it(srcRoot, { "*.h", "*.hpp", "*.cpp", "*.c" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    std::sort(files.begin(), files.end());

    QList<Finding> found;
    QSet<QString> used;
    for (const QString &path : files) {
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
            if (to.isEmpty() || to == from || order.rank(to) < order.rank(from))
                continue;
            const QString pair = from + QLatin1String(" -> ") + to;
            if (order.pending.contains(pair)) {
                used.insert(pair);
                continue;
            }
            found.append({ Finding::Upward, path, number, from, to });
        }
    }
    QStringList stale(order.pending.begin(), order.pending.end());
    std::sort(stale.begin(), stale.end());
    for (const QString &pair : stale) {
        if (used.contains(pair))
            continue;
        const QStringList ends = pair.split(QStringLiteral(" -> "));
        found.append({ Finding::StalePending, QString(), 0, ends.value(0), ends.value(1) });
    }
    return found;
}

} // namespace layers
