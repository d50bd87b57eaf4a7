/*
 * Keeps a record's field texts in one of two forms: a single malloc'd block, which reads take
 * without changing it, or a heap list of separate texts, which edits need. The two packing
 * functions build the block; the first edit turns it into the list, and nothing here packs a list
 * again in place. Block and list are never both set, and with neither set there are no fields, so
 * reads test the block first and then the list. The object owns what it points to, so copies are
 * deep and moves leave the source with no fields.
 */
#include "model/RecordFields.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// The block: its header, count + 1 offsets (in characters, a byte each
// while the texts of Latin-1 are shorter than 256 characters, as a
// record's usually are, 16 bits while they are shorter than 65,536, else
// 32), then the
// characters, a byte each when every one is Latin-1, else two.
struct RecordFields::Block
{
    quint32 count;
    quint8 wide;
    quint8 offsetBytes;
    // Brings the header to 8 bytes, so the 16-bit or 32-bit offsets that start right behind it are
    // aligned.
    quint16 unused;

    static size_t offsetsSize(qsizetype count, int offsetBytes) { return size_t(count + 1) * size_t(offsetBytes); }
    // Fills the header only: the caller must set all count + 1 offsets and the characters. Three
    // Latin-1 fields of 10 characters in all take 8 + 4 * 1 + 10 = 22 bytes; if one character is
    // wider, 8 + 4 * 2 + 10 * 2 = 36. The last offset equals the character total, so 255 still
    // fits one-byte offsets and 256 does not.
    static Block *make(qsizetype count, qsizetype chars, bool wide)
    {
        // Two-byte characters start on an even byte.
        const int offsetBytes = chars > 0xffff ? 4 : chars > 0xff || wide ? 2 : 1;
        const size_t bytes = sizeof(Block) + offsetsSize(count, offsetBytes) + size_t(chars) * (wide ? 2 : 1);
        auto *b = static_cast<Block *>(std::malloc(bytes));
        if (!b)
            throw std::bad_alloc();
        b->count = quint32(count);
        b->wide = wide;
        b->offsetBytes = quint8(offsetBytes);
        b->unused = 0;
        return b;
    }
    // Worked out from the closing offset, so it holds only once offset number count has been set.
    size_t bytes() const
    {
        const qsizetype chars = offset(qsizetype(count));
        return sizeof(Block) + offsetsSize(count, offsetBytes) + size_t(chars) * (wide ? 2 : 1);
    }
    uchar *offsetsAt() { return reinterpret_cast<uchar *>(this + 1); }
    const uchar *offsetsAt() const { return reinterpret_cast<const uchar *>(this + 1); }
    // Counts characters, not bytes, and i may equal count: that entry is the end of the last
    // field.
    qsizetype offset(qsizetype i) const
    {
        switch (offsetBytes) {
        case 1:
            return offsetsAt()[i];
        case 2:
            return reinterpret_cast<const quint16 *>(offsetsAt())[i];
        default:
            return reinterpret_cast<const quint32 *>(offsetsAt())[i];
        }
    }
    // The casts lose nothing as long as v is at most the character total given to make, which
    // chose the offset width by it.
    void setOffset(qsizetype i, qsizetype v)
    {
        switch (offsetBytes) {
        case 1:
            offsetsAt()[i] = uchar(v);
            break;
        case 2:
            reinterpret_cast<quint16 *>(offsetsAt())[i] = quint16(v);
            break;
        default:
            reinterpret_cast<quint32 *>(offsetsAt())[i] = quint32(v);
        }
    }
    // Where the characters start depends on count and offsetBytes, so both must be set before this
    // is called.
    uchar *chars() { return offsetsAt() + offsetsSize(count, offsetBytes); }
    const uchar *chars() const { return offsetsAt() + offsetsSize(count, offsetBytes); }
    QString text(qsizetype i) const
    {
        const qsizetype from = offset(i);
        const qsizetype len = offset(i + 1) - from;
        // An empty field reads as the empty text, not the null one, as the
        // reader made it.
        if (len == 0)
            return QString(QLatin1String(""));
        if (wide)
            return QString(reinterpret_cast<const QChar *>(chars()) + from, len);
        return QString::fromLatin1(reinterpret_cast<const char *>(chars()) + from, len);
    }
};

RecordFields::RecordFields(const QStringList &l)
    : list(l.isEmpty() ? nullptr : new QStringList(l))
{ }

RecordFields::RecordFields(QStringList &&l)
    : list(l.isEmpty() ? nullptr : new QStringList(std::move(l)))
{ }

// The members' initializers have already set both pointers to null, so the drop inside the
// assignment has nothing to free.
RecordFields::RecordFields(const RecordFields &other)
{
    *this = other;
}

RecordFields::RecordFields(RecordFields &&other) noexcept
    : block(std::exchange(other.block, nullptr))
    , list(std::exchange(other.list, nullptr))
{ }

RecordFields &RecordFields::operator=(const RecordFields &other)
{
    // Without this test, drop would free the very fields about to be copied.
    if (this == &other)
        return *this;
    // The old fields go before the new memory is asked for: if that fails, the object is left with
    // no fields.
    drop();
    if (other.block) {
        const size_t n = other.block->bytes();
        block = static_cast<Block *>(std::malloc(n));
        if (!block)
            throw std::bad_alloc();
        // A plain byte copy is enough, since the block holds offsets and no pointers.
        std::memcpy(block, other.block, n);
    } else if (other.list) {
        list = new QStringList(*other.list);
    }
    return *this;
}

RecordFields &RecordFields::operator=(RecordFields &&other) noexcept
{
    if (this != &other) {
        drop();
        block = std::exchange(other.block, nullptr);
        list = std::exchange(other.list, nullptr);
    }
    return *this;
}

RecordFields &RecordFields::operator=(const QStringList &l)
{
    drop();
    if (!l.isEmpty())
        list = new QStringList(l);
    return *this;
}

RecordFields::~RecordFields()
{
    drop();
}

void RecordFields::drop()
{
    // The block comes from malloc and the list from new, so each needs its own release. Both
    // accept null, and clearing the pointers lets drop run again.
    std::free(block);
    block = nullptr;
    delete list;
    list = nullptr;
}

// Two passes: the first finds the character total and width that fix the block's size, the second
// fills it. "ab", "" and "c" give the characters "abc" and the offsets 0, 2, 2, 3.
RecordFields RecordFields::packed(const QString *texts, qsizetype count)
{
    RecordFields out;
    if (count <= 0)
        return out;
    qsizetype chars = 0;
    bool wide = false;
    for (qsizetype i = 0; i < count; ++i) {
        const QString &t = texts[i];
        // A null field (a record made with empty fields) is told from an
        // empty one only by a list of texts.
        if (t.isNull())
            return QStringList(texts, texts + count);
        chars += t.size();
        // One character past Latin-1 makes the whole block wide, so the search stops at the first.
        if (!wide)
            for (const QChar c : t)
                if (c.unicode() > 0xff) {
                    wide = true;
                    break;
                }
    }
    Block *b = Block::make(count, chars, wide);
    qsizetype at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        b->setOffset(i, at);
        const QString &t = texts[i];
        if (wide) {
            // The position counts characters, hence the doubling to bytes.
            std::memcpy(b->chars() + at * 2, t.constData(), size_t(t.size()) * 2);
        } else {
            uchar *put = b->chars() + at;
            const QChar *c = t.constData();
            for (qsizetype k = 0; k < t.size(); ++k)
                put[k] = uchar(c[k].unicode());
        }
        at += t.size();
    }
    // The closing offset gives the last field its length and the block its total.
    b->setOffset(count, at);
    out.block = b;
    return out;
}

// The line must hold at least count bars, as the search for the next one does not check size.
// "a||bc|" with size 6 and count 3 leaves 3 characters, "abc", with offsets 0, 1, 1, 3.
RecordFields RecordFields::packedPlainLine(const char *line, qsizetype size, qsizetype count)
{
    RecordFields out;
    if (count <= 0)
        return out;
    // The characters are the line's less its bars.
    Block *b = Block::make(count, size - count, false);
    uchar *put = b->chars();
    qsizetype at = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < count; ++i) {
        b->setOffset(i, at);
        qsizetype bar = from;
        while (line[bar] != '|')
            ++bar;
        std::memcpy(put + at, line + from, size_t(bar - from));
        at += bar - from;
        from = bar + 1;
    }
    b->setOffset(count, at);
    out.block = b;
    return out;
}

qsizetype RecordFields::size() const
{
    if (block)
        return qsizetype(block->count);
    return list ? list->size() : 0;
}

QString RecordFields::at(qsizetype i) const
{
    // Q_ASSERT checks nothing in a release build, so the index must already be in range; value()
    // is the form that tests it.
    Q_ASSERT(i >= 0 && i < size());
    return block ? block->text(i) : list->at(i);
}

// Sets value only when it returns true. Nine digits reach at most 999,999,999, which fits 32 bits,
// while ten could overflow. Leading zeros pass, so "007" gives 7; a sign or a space does not.
bool RecordFields::plainDigits(qsizetype i, unsigned &value) const
{
    if (i < 0 || i >= size())
        return false;
    if (!block) {
        const QString &t = list->at(i);
        const qsizetype n = t.size();
        if (n == 0 || n > 9)
            return false;
        unsigned v = 0;
        for (const QChar c : t) {
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + unsigned(c.unicode() - u'0');
        }
        value = v;
        return true;
    }
    const qsizetype from = block->offset(i);
    const qsizetype n = block->offset(i + 1) - from;
    if (n == 0 || n > 9)
        return false;
    unsigned v = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const unsigned c
            = block->wide ? reinterpret_cast<const char16_t *>(block->chars())[from + k] : block->chars()[from + k];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// An index out of range gives 0, the same as an empty field.
qsizetype RecordFields::fieldSize(qsizetype i) const
{
    if (i < 0 || i >= size())
        return 0;
    return block ? block->offset(i + 1) - block->offset(i) : list->at(i).size();
}

bool RecordFields::fieldEquals(qsizetype i, QLatin1StringView text) const
{
    if (i < 0 || i >= size())
        return false;
    if (!block)
        return list->at(i) == text;
    const qsizetype from = block->offset(i);
    const qsizetype n = block->offset(i + 1) - from;
    // Equal lengths are needed before the comparison, which reads n characters from both sides.
    if (n != text.size())
        return false;
    if (!block->wide)
        return std::memcmp(block->chars() + from, text.data(), size_t(n)) == 0;
    return QStringView(reinterpret_cast<const char16_t *>(block->chars()) + from, n) == text;
}

namespace {
// Characters from 0x80 up count too, because UTF-8 writes them as more than one byte and a
// one-to-one copy would be wrong.
bool needsEscape(char16_t u)
{
    return u >= 0x80 || u == u'|' || u == u'\n' || u == u'\r' || u == u'\\';
}
} // namespace

// The whole text is checked before out grows, which is why a refusal leaves out untouched. "ab",
// "" and "c" append "ab||c|", 3 characters and 3 bars. With no fields it succeeds and appends
// nothing.
bool RecordFields::appendPlainFields(QByteArray &out) const
{
    const qsizetype n = size();
    if (block) {
        // A wide block holds a character past Latin-1: no plain ASCII.
        if (block->wide)
            return false;
        const uchar *c = block->chars();
        const qsizetype chars = block->offset(n);
        for (qsizetype k = 0; k < chars; ++k)
            if (needsEscape(c[k]))
                return false;
        const qsizetype start = out.size();
        out.resize(start + chars + n);
        // Taken after the resize, which may move the buffer.
        char *d = out.data() + start;
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype from = block->offset(i);
            const qsizetype len = block->offset(i + 1) - from;
            std::memcpy(d, c + from, size_t(len));
            d += len;
            *d++ = '|';
        }
        return true;
    }
    if (!list)
        return true;
    // Starts at one bar for each field; the loop adds the texts.
    qsizetype len = n;
    for (const QString &f : std::as_const(*list)) {
        len += f.size();
        for (const QChar ch : f)
            if (needsEscape(ch.unicode()))
                return false;
    }
    const qsizetype start = out.size();
    out.resize(start + len);
    char *d = out.data() + start;
    for (const QString &f : std::as_const(*list)) {
        const QChar *c = f.constData();
        const qsizetype fn = f.size();
        for (qsizetype k = 0; k < fn; ++k)
            d[k] = char(c[k].unicode());
        d += fn;
        *d++ = '|';
    }
    return true;
}

// Afterwards the list exists even when there were no fields, so the editing methods can use it
// unchecked. An existing list is left alone.
void RecordFields::unpack()
{
    if (list)
        return;
    auto *made = new QStringList;
    if (block) {
        made->reserve(block->count);
        for (qsizetype i = 0; i < qsizetype(block->count); ++i)
            made->append(block->text(i));
        std::free(block);
        block = nullptr;
    }
    list = made;
}

// On a non-const object this overload is chosen even for a plain read, and so unpacks; at() reads
// without that. The reference lasts only while the list is neither resized nor dropped.
QString &RecordFields::operator[](qsizetype i)
{
    unpack();
    return (*list)[i];
}

QString *RecordFields::data()
{
    unpack();
    return list->data();
}

void RecordFields::append(const QString &text)
{
    unpack();
    list->append(text);
}

void RecordFields::insert(qsizetype i, const QString &text)
{
    unpack();
    list->insert(i, text);
}

void RecordFields::removeAt(qsizetype i)
{
    unpack();
    list->removeAt(i);
}

// The record must have a field: unpacking an empty one gives an empty list with nothing to remove.
void RecordFields::removeLast()
{
    unpack();
    list->removeLast();
}

QString RecordFields::takeLast()
{
    unpack();
    return list->takeLast();
}

QString RecordFields::takeAt(qsizetype i)
{
    unpack();
    return list->takeAt(i);
}

// Growing adds null texts, which packed() would keep as a list.
void RecordFields::resize(qsizetype n)
{
    unpack();
    list->resize(n);
}

// Gives up the block even if no field is changed afterwards.
void RecordFields::reserve(qsizetype n)
{
    unpack();
    list->reserve(n);
}

void RecordFields::clear()
{
    drop();
}

// Leaves a packed record packed; the texts are made for the returned list alone.
QStringList RecordFields::toList() const
{
    if (list)
        return *list;
    QStringList out;
    if (block) {
        out.reserve(block->count);
        for (qsizetype i = 0; i < qsizetype(block->count); ++i)
            out.append(block->text(i));
    }
    return out;
}

bool RecordFields::contains(const QString &text) const
{
    return indexOf(text) >= 0;
}

// A negative start counts as 0, not from the end as in QList.
qsizetype RecordFields::indexOf(const QString &text, qsizetype from) const
{
    for (qsizetype i = qMax<qsizetype>(0, from); i < size(); ++i)
        if (at(i) == text)
            return i;
    return -1;
}

namespace {
// The same texts in the same order, whichever way either side holds them.
template <typename Fields> bool sameTexts(const RecordFields &a, const Fields &b)
{
    // Equal sizes keep every index valid on both sides. QString's comparison treats null and empty
    // texts as equal, so records differing only in that match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i) != b.at(i))
            return false;
    return true;
}
} // namespace

bool RecordFields::operator==(const RecordFields &other) const
{
    return sameTexts(*this, other);
}

bool RecordFields::operator==(const QStringList &other) const
{
    return sameTexts(*this, other);
}
