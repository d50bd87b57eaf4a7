#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ost {

// Folder of the fixtures under tests/data (set by CTest, with the source
// tree's copy as the fall-back).
QString testDataDir();

// Full path of a fixture, "model/visitmap.txt" for tests/data/model/visitmap.txt.
QString fixturePath(const QString &relative);

// The bytes of a fixture; an empty array (and a test warning) when missing.
QByteArray readFixture(const QString &relative);

// The build folder, where the programs and generated certificates live.
QString buildDir();

// Writes a stand-in for the mail packer at binDir/mpack: it adds each of its
// arguments as a line to argsFile, copies the attachment (the argument before
// the address) to keptFile, prints output and ends with exitCode. False when
// the script could not be written.
bool writeFakeMailPacker(const QString &binDir, const QString &argsFile, const QString &keptFile, int exitCode,
    const QByteArray &output = QByteArray());

// A batch run log's root and all within it as the batch runner writes them:
// every element on a line of its own, indented a blank a level, a text
// element on one line, its attributes by name, comments kept; white space
// between elements, and what stands before the root, aside. Two logs of one
// tree give one text; a log that is not well-formed gives the reader's
// error.
QByteArray runLogTree(const QByteArray &log);

// The runs a batch run log lists in its HL: the number (fd) of each HN, in
// their order.
QList<int> runLogRuns(const QByteArray &log);

// A batch control file of one batch, "bydrf", that fills the start date of
// each adverse event page the retrieval file drf names (applied at level
// 1) and logs every page it takes up to "bydrf.xml".
QByteArray retrievalFileControl(const QByteArray &drf);

// A batch control file of one batch, "keys", that changes nothing and keeps
// every vital signs page it takes up: its log in "keys.xml" and its output
// retrieval file in "keys.drf", beside the control file.
QByteArray keepingControl();

// Whether the stand-in's request log shows a batch run that stopped before
// it began: the file of the type ("drf", "batchlog") fetched, and no record
// key asked for, no record locked and no file stored.
bool runStoppedBeforeItBegan(const QByteArray &requestLog, const QByteArray &fileType);

// A file a save must keep, written before the save: bytes written whole to
// path, in place of what was there; false when they could not be.
bool writeFileBytes(const QString &path, const QByteArray &bytes);

// The bytes the file at path holds; null when it does not read.
QByteArray fileBytes(const QString &path);

// The names of the files in folder, hidden ones too, sorted: what a save
// left beside the file it wrote.
QStringList filesIn(const QString &folder);

// One file a run writes, for a run cut part way by a disk that fills: where
// it is, what it held before, whether the bytes there now are a whole new
// file, and what the run says when it could not write it.
struct RunFile
{
    QString path;
    QByteArray old;
    std::function<bool(const QByteArray &)> whole;
    QString failure;
};

// What is wrong with the files a run wrote in this order (each whole or
// not at all) when the disk failed at one write and every write after it:
// each file is whole and new, up to the first that is old byte for byte,
// and from there each is old and `said` gives its failure and the disk's
// `cause`. Empty when all holds; `cut` tells whether a file was old.
QString cutRunProblem(const QList<RunFile> &files, const QString &said, const QString &cause, bool *cut);

// The run log and output retrieval file a run of keepingControl() in folder
// writes, in their order, each with old bytes of its kind that tell it apart
// from what the run writes: the log a whole run left, and the retrieval
// file `keys` that the run writes again.
QList<RunFile> keepingRunFiles(const QString &folder, const QByteArray &keys);
// An edit-check trace of a batch run to `path`, over `old` bytes.
RunFile batchTraceFile(const QString &path, const QByteArray &old);

} // namespace ost
