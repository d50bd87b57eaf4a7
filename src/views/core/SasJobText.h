#pragma once

#include <QString>

class QTextStream;

// The lines of a VUrev job file that the client reads and corrects. A
// keyword is the word and one blank ("VXNUM ", "SASDIR ", "RUNDIR ",
// "SASJOB "), matched case-sensitively at the start of a line; its value is
// the rest of that line after the keyword and the blanks that follow it, up
// to the line feed (blanks at its end included).
namespace SasJobText {

struct Found
{
    bool found = false;
    int lineStart = -1; // offset of the keyword
    int valueStart = -1; // offset of the value
    int valueEnd = -1; // offset of the line feed, or the text's length
    QString value;
};

// The keyword line that the checks of a text use: the first one that
// follows a line feed, or the text's very first line when no later line
// carries the keyword.
Found findKeyword(const QString &text, const QString &keyword);

// The value of a keyword at the start of one trimmed line, or a null string.
QString lineValue(const QString &line, const QString &keyword);

// What reading a job file yields: its text with every line trimmed and the
// values of its last VXNUM, SASDIR and RUNDIR lines (runDir keeps the given
// default when the file has none).
struct JobFile
{
    QString text;
    QString studyNumber;
    QString sasDir;
    QString runDir;
};
JobFile readJobFile(QTextStream &in, const QString &defaultRunDir);

// A job name that can stand as one file name: not empty, no "/" or "\",
// and not "." or "..". Dots inside a name ("demo..v2") are a name's own.
bool isSafeJobName(const QString &name);
// A run folder none of whose parts is the parent folder ".."; a part that
// merely holds two dots ("run..v2") is a folder of its own.
bool isSafeRunDir(const QString &folder);

} // namespace SasJobText
