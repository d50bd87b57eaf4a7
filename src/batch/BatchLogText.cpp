#include "batch/BatchLogText.h"

#include <QIODevice>

namespace {

constexpr qsizetype pieceSize = 1 << 16;
// Quick over strong: the text is packed as fast as the run writes it.
constexpr int packLevel = 1;

QByteArray packed(const QByteArray &data)
{
    // The compressor's buffer is made for the worst case: only what it
    // filled is kept.
    QByteArray out = qCompress(data, packLevel);
    out.squeeze();
    return out;
}

} // namespace

BatchLogText &BatchLogText::operator=(const QString &text)
{
    clear();
    append(text);
    return *this;
}

void BatchLogText::clear()
{
    pieces.clear();
    bytes = 0;
}

QByteArray BatchLogText::unpacked(const Piece &piece)
{
    return piece.packed ? qUncompress(piece.data) : piece.data;
}

QString BatchLogText::text() const
{
    return QString::fromUtf8(toUtf8());
}

QByteArray BatchLogText::toUtf8() const
{
    QByteArray out;
    out.reserve(bytes);
    for (const Piece &p : pieces)
        out += unpacked(p);
    return out;
}

bool BatchLogText::write(QIODevice &out) const
{
    for (const Piece &p : pieces) {
        const QByteArray data = unpacked(p);
        if (out.write(data) != data.size())
            return false;
    }
    return true;
}

void BatchLogText::append(QStringView text)
{
    if (!text.isEmpty())
        appendUtf8(text.toUtf8());
}

void BatchLogText::appendUtf8(const QByteArray &utf8)
{
    if (utf8.isEmpty())
        return;
    bytes += utf8.size();
    if (pieces.isEmpty() || pieces.last().packed)
        pieces.append(Piece { utf8, false });
    else
        pieces.last().data += utf8;
    if (pieces.last().data.size() >= pieceSize)
        pack();
}

void BatchLogText::pack()
{
    if (pieces.isEmpty() || pieces.last().packed)
        return;
    Piece &last = pieces.last();
    last.data = packed(last.data);
    last.packed = true;
}

qsizetype BatchLogText::endPiece()
{
    pack();
    return pieces.size();
}

void BatchLogText::insert(qsizetype piece, const QString &text)
{
    if (text.isEmpty())
        return;
    piece = qBound(qsizetype(0), piece, pieces.size());
    const QByteArray utf8 = text.toUtf8();
    QList<Piece> added;
    for (qsizetype at = 0; at < utf8.size(); at += pieceSize)
        added.append(Piece { packed(utf8.mid(at, pieceSize)), true });
    pieces.insert(piece, added.size(), Piece());
    for (qsizetype i = 0; i < added.size(); ++i)
        pieces[piece + i] = added.at(i);
    bytes += utf8.size();
}

bool BatchLogText::operator==(const BatchLogText &other) const
{
    return bytes == other.bytes && toUtf8() == other.toUtf8();
}
