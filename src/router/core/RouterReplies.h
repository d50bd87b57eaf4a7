#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The readers of the fax router's server replies. Each takes the reply body
// as it came and never reads past it: a short line or a missing field reads
// as empty (or 0).
namespace RouterReplies {

// The page list (getrouterids): line 1 the generation, line 2 the page
// count (not used), then one "|" line per page whose first field is the
// page name. Lines without a name are skipped.
struct PageList
{
    unsigned generation = 0;
    QStringList names;
};
PageList readPageList(const QByteArray &body);

// The lock state (getrouterlocks): line 1 the generation, line 2 a count
// (not used), then "fax|flag" per locked fax, the flag not 0 when the lock
// is the requesting user's. A line without a fax is skipped; a missing flag
// reads as 0 (held by somebody else).
struct LockState
{
    unsigned generation = 0;
    QMap<QString, unsigned> locks;
};
LockState readLockState(const QByteArray &body);

// The first line of a receipt (getincomingreceipt): "sender|received|pages".
struct Receipt
{
    QString sender;
    QString received;
    unsigned pages = 0;
};
// The first line of the body, as it is kept between request and use.
QString firstLine(const QByteArray &body);
// False for a line of fewer than three fields.
bool readReceipt(const QString &line, Receipt &receipt);

// The study list (getstudylist): one "number|name" line per study. The
// combo's items "number - name" in ascending study order, equal numbers in
// arrival order; lines of fewer than two fields or study 0 are skipped.
QStringList studyItems(const QByteArray &body);
// The item's leading number: its text up to the first space.
unsigned leadingNumber(const QString &item);

// The plate information (getplateinfo): a plain "|" line whose second
// field is not 0 when the plate codes the visit in its barcode, or an XML
// answer with SUCCESS and ERROR. A plain first line of fewer than two
// fields counts as visit coded.
struct PlateInfo
{
    bool accepted = true;
    bool visitCoded = false;
    QString error;
};
PlateInfo readPlateInfo(const QByteArray &body);

// The generation texts a client sends back.
inline QString generationText(unsigned generation)
{
    return QString::number(generation);
}

} // namespace RouterReplies
