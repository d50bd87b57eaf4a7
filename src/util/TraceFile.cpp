/*
 * Passes writes to an OutputFile part that settle() commits before it opens the next one. start()
 * must come first and end() last; the first failure drops the part and sets broken, which blocks
 * later writes.
 */
#include "util/TraceFile.h"

#include "util/OutputFile.h"

TraceFile::TraceFile(const QString &fileName, QObject *parent)
    : QIODevice(parent)
    , name(fileName)
{ }

TraceFile::~TraceFile() = default;

bool TraceFile::start(bool overwrite)
{
    if (!reopen(!overwrite))
        return false;
    unsettled = true;
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool TraceFile::reopen(bool append)
{
    part = std::make_unique<OutputFile>(name);
    return part->open(append) || fail();
}

bool TraceFile::fail()
{
    // The message is copied before the part that holds it goes.
    if (part) {
        setErrorString(part->errorString());
        part.reset();
    }
    broken = true;
    return false;
}

qint64 TraceFile::writeData(const char *data, qint64 size)
{
    if (broken || !part)
        return -1;
    if (!OutputFile::writeAll(*part->device(), data, size)) {
        fail();
        return -1;
    }
    unsettled = true;
    return size;
}

bool TraceFile::settle()
{
    if (broken || !part)
        return !broken;
    if (!unsettled)
        return true;
    if (!part->commit())
        return fail();
    unsettled = false;
    // Later parts append even after start(true), or they would replace what is already settled.
    return reopen(true);
}

bool TraceFile::end()
{
    // A part without news is dropped uncommitted.
    const bool settled = broken || !part || !unsettled || part->commit() || fail();
    part.reset();
    close();
    return settled && !broken;
}
