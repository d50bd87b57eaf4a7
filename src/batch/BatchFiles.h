#pragma once

#include <QString>

class OutputFile;

// The names of the files a batch control file names: its LOG, its output
// retrieval file (ODRF) and its input retrieval file (IDRF). A file on the
// study server is held by its name relative to the study's batch or drf
// folder (the prefix); any other name is a path on this computer, resolved
// against the control file's folder.
//
// Nothing here creates a file or a folder: a missing folder is usable when
// its nearest existing parent may be written, and is made only when a run
// writes the file (makeFileFolder).

// Whether the name may be used: no reserved character, no blank, no ".." or
// hidden part, not only slashes; for the server no backslash either.
bool checkFileName(const QString &name, bool server);

// The resolved name of a batch file, empty when the name is refused. On the
// server a name starting with "/" must start with the prefix and comes back
// without it; locally a name that is not absolute comes back as its
// absolute path in the folder.
QString getFile(const QString &name, const QString &prefix, const QString &folder, bool server);

// Whether a batch action file can be used: 0 it can; 1 it cannot be
// written; 2 mode create and the file exists; 3 a server path outside the
// prefix; 4 a refused name, or a must-exist file that does not exist.
int checkFile(
    const QString &name, const QString &prefix, const QString &folder, bool create, bool server, bool mustExist);

// Whether the local file could be written: an existing file must be
// writable; a missing one needs its nearest existing parent folder to be a
// writable folder. Creates nothing.
bool isBatchFileWritable(const QString &path);
// Why the local file could not be written, the name as it is in the text;
// empty when it could.
QString whyNotWritable(const QString &path);

// Makes the missing folders of the file's path, for a run about to write it.
bool makeFileFolder(const QString &path);

// Opens a run's log or output retrieval file to be written (the file takes
// it whole at commit): a new one is the owner's alone while it is written,
// one written again keeps its old mode until then.
bool openRunFile(OutputFile &out);
// The run's file, put in place, takes its own mode: the owner's alone, and
// readable by the group when shared.
void setRunFileMode(const QString &path, bool share);

// What a run holds of a file the study server gives it for that run (a
// log's history, a retrieval file): ready once its copy is written here,
// else why not. The run uses the copy once.
struct RunCopy
{
    bool ready = false;
    QString error;

    // The fetch the server answered with status (not 200), and its cause.
    void refused(int status, const QString &cause);
    // The copy written to path, or not.
    void written(bool ok, const QString &path);
    // Empty when the copy is ready, else the text `unable` with the file's
    // name (%1) and why there is no copy (%2).
    QString refusal(const QString &unable, const QString &name) const;
};

// A fresh path in the process's private temporary folder for a temporary
// copy: the base name, or the base name with a number added when that name
// was handed out already or exists, then the extension (".drf").
QString batchTempPath(const QString &baseName, const QString &extension);
