#pragma once

#include <QByteArray>
#include <QList>

// Reply bodies in qCompress form. A large body asked for again unchanged
// (a study's setup, read whole by every program that opens the study) is
// compressed once: the bodies compressed before are kept with their plain
// bytes, and a body is taken from them only when its bytes are the same,
// so a setup changed in any way, by a command or on disk, is compressed
// anew.
class CompressedBodies
{
public:
    QByteArray compress(const QByteArray &plain);

private:
    struct Kept
    {
        QByteArray plain;
        QByteArray packed;
    };
    QList<Kept> kept; // the last used first
    qsizetype held = 0;
};
