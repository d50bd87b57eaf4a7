#pragma once

#include <QIODevice>
#include <QString>

#include <memory>
#include <utility>

class OutputFile;

// A file the user named that a run writes as it goes (an edit-check
// trace). What is written reaches the file only at settle(), whole: the
// first part replaces the old file (or is appended to it), each later part
// is appended after the file's last byte, where another run tracing into
// the same file may have put its own lines meanwhile. A disk that refuses a
// part takes back only that part's bytes, leaving the file as the last
// settle() and the other runs left it, and every write after that fails
// with the cause; a part with nothing new changes nothing.
class TraceFile : public QIODevice
{
    Q_OBJECT

public:
    explicit TraceFile(const QString &fileName, QObject *parent = nullptr);
    // What is not settled yet goes.
    ~TraceFile() override;

    QString fileName() const { return name; }

    // Opens the file to be written anew (`overwrite`) or appended to;
    // false, with errorString(), when it cannot be.
    bool start(bool overwrite);
    // Puts what was written since the last settle() in the file; false,
    // with errorString(), once the disk refused a part.
    bool settle();
    // Settles the last part and closes the file.
    bool end();
    // True once, when a part could not be written or the file opened:
    // the failure to tell (errorString()); false before and ever after.
    bool failureToTell() { return broken && !std::exchange(told, true); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail();
    // The next part, appended to what is settled.
    bool reopen(bool append);

    QString name;
    std::unique_ptr<OutputFile> part;
    // Written since the last settle(), or nothing settled yet: a file
    // written anew is made even when the run writes nothing.
    bool unsettled = false;
    bool broken = false;
    bool told = false;
};
