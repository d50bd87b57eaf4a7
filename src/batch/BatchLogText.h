#pragma once

// The XML text of a batch run log, held as UTF-8 in pieces of 64 kB, each
// compressed once it is full: a run over a large study builds a log of tens
// of megabytes, which in memory takes a small part of that. The text reads
// back, and is written to a file, byte for byte as it was given.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

class QIODevice;

class BatchLogText
{
public:
    BatchLogText() = default;

    BatchLogText &operator=(const QString &text);
    void clear();
    bool isEmpty() const { return bytes == 0; }
    // The length of the text in UTF-8 bytes.
    qsizetype utf8Size() const { return bytes; }

    QString text() const;
    QByteArray toUtf8() const;
    // Writes the text as UTF-8, a piece at a time; false when the device
    // took less.
    bool write(QIODevice &out) const;

    void append(QStringView text);
    void appendUtf8(const QByteArray &utf8);
    // Ends the piece being filled, so that later text can be put in front
    // of what follows; the number of pieces before that point.
    qsizetype endPiece();
    // Puts text in at a point endPiece gave.
    void insert(qsizetype piece, const QString &text);

    bool operator==(const BatchLogText &other) const;
    bool operator!=(const BatchLogText &other) const { return !(*this == other); }

private:
    // A piece, compressed or not yet: full pieces are compressed.
    struct Piece
    {
        QByteArray data;
        bool packed = false;
    };
    static QByteArray unpacked(const Piece &piece);
    void pack();

    QList<Piece> pieces;
    qsizetype bytes = 0;
};
