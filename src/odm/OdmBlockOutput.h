#pragma once

#include <QByteArray>
#include <QIODevice>

// What the XML writer writes into on its way to the export file: the
// writer hands over every name, value and quote mark as a write of its own,
// and this gathers them in memory and passes them to the file in large
// blocks, each one write of the file's. A block the file refuses fails
// that write and every one after it.
class OdmBlockOutput : public QIODevice
{
public:
    // The file opened for writing; it must outlive every write.
    explicit OdmBlockOutput(QIODevice *file);
    // Writes nothing: what is still gathered is dropped.
    ~OdmBlockOutput() override;

    // Writes what is gathered to the file; false once a block failed.
    bool writeGathered();
    bool failed() const { return refused; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice *file;
    QByteArray block; // always blockSize long, its first `used` bytes gathered
    qsizetype used = 0;
    bool refused = false;
};
