#include "odm/OdmBlockOutput.h"

#include "util/OutputFile.h"

#include <cstring>

namespace {

// Large enough that a file write is rare beside the writer's many small
// ones, small enough to hold nothing of the export in memory.
constexpr qsizetype blockSize = 256 * 1024;

} // namespace

OdmBlockOutput::OdmBlockOutput(QIODevice *file)
    : file(file)
    , block(blockSize, Qt::Uninitialized)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// What is gathered and not yet written goes with it: the owner writes it
// (writeGathered) before it puts the file in place, and a file that could
// not be put in place may be gone by now.
OdmBlockOutput::~OdmBlockOutput() = default;

bool OdmBlockOutput::writeGathered()
{
    if (!refused && !OutputFile::writeAll(*file, block.constData(), used))
        refused = true;
    used = 0;
    return !refused;
}

qint64 OdmBlockOutput::readData(char *, qint64)
{
    return -1;
}

qint64 OdmBlockOutput::writeData(const char *data, qint64 size)
{
    if (refused)
        return -1;
    // The writer's pieces are a few bytes each: copied, not appended
    // through the array's growth checks.
    for (qint64 left = size; left > 0;) {
        const qsizetype n = qsizetype(qMin<qint64>(left, blockSize - used));
        std::memcpy(block.data() + used, data, size_t(n));
        used += n;
        data += n;
        left -= n;
        if (used == blockSize && !writeGathered())
            return -1;
    }
    return size;
}
