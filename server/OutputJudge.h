#pragma once

#include <QString>

#include <functional>

// What a row of a program's output names, as the server read it: a
// patient's page (the visit and the plate -1 when the row names none), a
// site, or nothing it can place (a total, a row whose keys are not given).
struct OutputRowKeys
{
    enum Kind { Patient, Site, Unplaced };
    Kind kind = Unplaced;
    quint64 pid = 0;
    qint64 visit = -1;
    qint64 plate = -1;
    unsigned site = 0;
};

// How a column of a row stands for the reader, by the column's name: a
// name that names no field where the row stands, a field the reader may
// see there, or one it may not (a name that mentions such a field among its
// words, "Mean weight (kg)", holds what was taken from it).
enum class ColumnSight { NoField, Shown, Hidden };

// The server's judgement of the rows it read, handed to the writers of the
// outputs a reader short of a right gets (filterReportLayout,
// filterOutputRows). Each is asked only of what the writer read, and the
// writers hold nothing else of the server's: they may run on any thread
// while the callbacks may.
struct OutputJudge
{
    // Whether the reader may read the record the row names (its patient at
    // the visit and plate, when known, at the stored page's level), or
    // reach the site; never asked of an unplaced row.
    std::function<bool(const OutputRowKeys &)> readable;
    // Whether the reader may see the values of the field (a field's name,
    // or its position in the record line plus one; empty for a text that
    // names none) where the row places it.
    std::function<bool(const OutputRowKeys &, const QString &field)> values;
    // Whether the column's name names a field where the row stands (by its
    // name, alias or label, on the row's plate or, where that places none,
    // wherever the setup defines it), and whether the reader may see it
    // there.
    std::function<ColumnSight(const OutputRowKeys &, const QString &column)> column;
    // Whether the text is one the setup itself gives (a visit's or plate's
    // label, a site's name, a missing-value label): the one text a cell
    // under a column that names no field may hold and still go, the server
    // knowing it to be no value of a page. None given, no text is.
    std::function<bool(const QString &text)> setupText;

    // Whether a cell of a row that names no record may go: only a text the
    // setup gives, or one of no letter and no digit (a rule, a dash). Such a
    // row stands under no record the server placed, so what it holds could
    // be any record's value, whatever its column.
    bool freeOfValues(const QString &text) const
    {
        for (const QChar c : text)
            if (c.isLetterOrNumber())
                return setupText && setupText(text);
        return true;
    }
};
