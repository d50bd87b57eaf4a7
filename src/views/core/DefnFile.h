#pragma once

#include <QStringList>

class QTextStream;

// Reading back a file of saved definitions (data tasks, fax tasks, views or
// report lists) as the kind's export command wrote it: comment lines
// starting with "#", one of them the kind's header, then one record line
// per definition, its field 0 the definition's name.
namespace DefnFile {

enum class Result { Ok, NotValid };

struct Lines
{
    Result result = Result::Ok;
    // The usable record lines, trimmed, in file order; of two lines of one
    // name only the first.
    QStringList lines;
    QStringList names;
};

// headerPrefix: the kind's header ("# Views for study"); shortest: the
// shortest record line read. A data line before the header makes the file
// not valid; lines too short or with an empty name are skipped.
Lines read(QTextStream &in, const QString &headerPrefix, int shortest);

} // namespace DefnFile
