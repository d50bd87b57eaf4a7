#include "OutputRows.h"

#include "OutputText.h"

#include <QList>
#include <QStringList>

#include <limits>

bool hasColumnHeader(const QByteArray &output)
{
    for (qsizetype from = 0; from < output.size();) {
        qsizetype nl = output.indexOf('\n', from);
        if (nl < 0)
            nl = output.size();
        const QByteArray line = output.mid(from, nl - from).trimmed();
        if (!line.isEmpty())
            return line.startsWith('#');
        from = nl + 1;
    }
    return false;
}

namespace {

// What a column holds.
enum class Role { Pid, Visit, Plate, Site, Field, Value, Stamp, Other };

struct Layout
{
    QList<Role> roles;
    QStringList names;
    // The role of the cells past the columns named.
    Role past = Role::Other;
    int at(Role r) const { return int(roles.indexOf(r)); }
};

Layout fixedLayout(RowsForm form)
{
    Layout l;
    l.roles = { Role::Pid, Role::Visit, Role::Plate };
    l.roles.append(form == RowsForm::KeyList ? Role::Field : Role::Stamp);
    l.past = Role::Value;
    return l;
}

// The columns a "#" header names; a key named twice counts once, its
// second column one the server does not know.
Layout headedLayout(const QString &header)
{
    Layout l;
    for (const QString &column : header.mid(1).split(QLatin1Char('|'))) {
        const QString name = withoutControls(column).simplified();
        const QString n = name.toLower();
        const KeyColumn key = keyColumnOf(name);
        Role r = Role::Other;
        if (key == KeyColumn::Pid)
            r = Role::Pid;
        else if (key == KeyColumn::Visit)
            r = Role::Visit;
        else if (key == KeyColumn::Plate)
            r = Role::Plate;
        else if (key == KeyColumn::Site)
            r = Role::Site;
        else if (n == QLatin1String("field"))
            r = Role::Field;
        else if (n == QLatin1String("old") || n == QLatin1String("new") || n == QLatin1String("value"))
            r = Role::Value;
        else if (n == QLatin1String("who") || n == QLatin1String("when"))
            r = Role::Stamp;
        if (r != Role::Other && r != Role::Value && r != Role::Stamp && l.roles.contains(r))
            r = Role::Other;
        l.roles.append(r);
        l.names.append(holdsNumber(name) ? QString() : name);
    }
    return l;
}

// A row as written, or false when it is left out.
bool writeRow(const QString &line, const Layout &l, RowsForm form, const OutputJudge &judge, QString &out)
{
    QStringList cells = line.split(QLatin1Char('|'));
    for (QString &c : cells)
        c = c.trimmed();
    OutputRowKeys k;
    quint64 n = 0;
    constexpr quint64 mostUnsigned = std::numeric_limits<unsigned>::max();
    const int pidAt = l.at(Role::Pid);
    const bool bySite = pidAt < 0 && l.at(Role::Site) >= 0;
    const int keyAt = bySite ? l.at(Role::Site) : pidAt;
    const int key = keyAt < 0 ? 0 : outputKeyOf(cells.value(keyAt), bySite ? mostUnsigned : ~quint64(0), n);
    if (key < 0)
        return false;
    if (key > 0) {
        k.kind = bySite ? OutputRowKeys::Site : OutputRowKeys::Patient;
        k.pid = bySite ? 0 : n;
        k.site = bySite ? unsigned(n) : 0;
    }
    for (const auto &[role, into] : { std::pair<Role, qint64 *>(Role::Visit, &k.visit), { Role::Plate, &k.plate } }) {
        const int at = l.at(role);
        const int v = at < 0 ? 0 : outputKeyOf(cells.value(at), mostUnsigned, n);
        if (v < 0)
            return false;
        if (v > 0 && key > 0 && !bySite)
            *into = qint64(n);
    }
    const bool keyed = key > 0;
    if (keyed && !judge.readable(k))
        return false;
    if (!keyed)
        k = OutputRowKeys();
    const int fieldAt = l.at(Role::Field);
    const QString field = fieldAt >= 0 ? cells.value(fieldAt) : QString();
    int valuesShown = -1;
    for (int i = 0; i < cells.size(); ++i) {
        QString &c = cells[i];
        const Role r = i < l.roles.size() ? l.roles.at(i) : l.past;
        bool shown = false;
        switch (r) {
        case Role::Pid:
        case Role::Visit:
        case Role::Plate:
        case Role::Site:
            // Plain digits or no number at all, or the row was left out.
            shown = true;
            break;
        case Role::Field: {
            quint64 position = 0;
            shown = outputKeyOf(c, mostUnsigned, position) >= 0;
            break;
        }
        case Role::Value:
            if (valuesShown < 0)
                valuesShown = judge.values(k, form == RowsForm::Retrieval ? QString() : field) ? 1 : 0;
            shown = valuesShown == 1;
            break;
        case Role::Stamp:
            shown = keyed || !holdsNumber(c);
            break;
        case Role::Other: {
            // A cell goes where its column names a field the reader may see
            // there, or where the server knows its text to be no value: a
            // text the setup itself gives, a site's count (plain digits); a
            // total of every site's is no site's to show.
            const QString name = l.names.value(i);
            if (name.isEmpty())
                break;
            switch (judge.column(k, name)) {
            case ColumnSight::Hidden:
                break;
            case ColumnSight::Shown:
                // A row that names no record stands under none the reader
                // may read: what it holds could be any record's value.
                shown = !keyed ? judge.freeOfValues(c) : !bySite || outputKeyOf(c, ~quint64(0), n) >= 0;
                break;
            case ColumnSight::NoField:
                shown = !keyed
                    ? judge.freeOfValues(c)
                    : (bySite && outputKeyOf(c, ~quint64(0), n) > 0) || (judge.setupText && judge.setupText(c));
                break;
            }
            break;
        }
        }
        if (!shown)
            c.clear();
    }
    out = cells.join(QLatin1Char('|'));
    return true;
}

} // namespace

QByteArray filterOutputRows(const QByteArray &output, RowsForm form, const OutputJudge &judge)
{
    Layout layout = form == RowsForm::Headed ? Layout() : fixedLayout(form);
    bool headerRead = form != RowsForm::Headed;
    bool pendingFormFeed = false;
    QStringList written;
    const auto write = [&](const QString &line) {
        written.append(pendingFormFeed ? QLatin1Char('\f') + line : line);
        pendingFormFeed = false;
    };
    qint64 noPlate = -1;
    const qsizetype size = output.size();
    // A retrieval file's head is its first line that is not blank.
    bool head = form == RowsForm::Retrieval;
    for (qsizetype from = 0; from < size;) {
        qsizetype nl = output.indexOf('\n', from);
        if (nl < 0)
            nl = size;
        QString line = QString::fromUtf8(output.constData() + from, nl - from);
        from = nl + 1;
        pendingFormFeed = pendingFormFeed || line.contains(QLatin1Char('\f'));
        line = withoutControls(line).trimmed();
        if (line.isEmpty()) {
            write(QString());
            continue;
        }
        const bool atHead = head;
        head = false;
        if (line.startsWith(QLatin1Char('#'))) {
            if (!headerRead) {
                headerRead = true;
                layout = headedLayout(line);
                write(QLatin1String("# ") + layout.names.join(QLatin1Char('|')));
            } else if (atHead) {
                // The head the file listing gives every reader of the files.
                write(QLatin1Char('#') + line.mid(1).section(QLatin1Char('|'), 0, 0).simplified() + QLatin1Char('|')
                    + line.mid(1).section(QLatin1Char('|'), 1, 1).simplified());
            } else if (form != RowsForm::Retrieval && passesAsText(line, noPlate)) {
                write(line);
            }
            continue;
        }
        QString row;
        if (writeRow(line, layout, form, judge, row))
            write(row);
    }
    if (pendingFormFeed)
        write(QString());
    QByteArray out = written.join(QLatin1Char('\n')).toUtf8();
    if (!written.isEmpty() && output.endsWith('\n'))
        out += '\n';
    return out;
}
