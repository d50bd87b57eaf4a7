#pragma once

// The files that read a server reply's body make no record of a line
// themselves: a reply's lines are read by the one page reader, which judges
// each (model/PageReply), and a record of any other line names its source
// as a local line (model/Record.h: LocalLine). The compiler keeps the
// record's line constructors to the reader; this check keeps a reply's text
// out of a local line.

#include <QList>
#include <QString>

namespace replylines {

struct Finding
{
    QString file; // relative to src/
    int line = 0; // where the line is made
    QString makes; // what makes it
    int readLine = 0; // where the file reads a reply
    QString reads; // how it reads it
    QString text() const;
};

// Every C++ source and header below the root, but the page reader and the
// record themselves: in a file that reads a reply's body (a DBEvent's body
// or its accessors, a DBconn's reply text), every line that makes a local
// line of a text, or a record's fields of one, is named.
QList<Finding> check(const QString &srcRoot);

} // namespace replylines
