#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <iterator>

// The field texts of one record. A record read from a reply keeps them in
// one block, the texts one after another with their offsets, and makes a
// field's text when it is asked for: a plate of 200,000 rows holds little
// more than its reply's own text, where a text of its own for every field
// cost several times that. Texts of plain Latin-1 take a byte a character.
// The first change of a field, or a reference to one that may be changed,
// unpacks the fields into a list of texts of their own; reads never do.
class RecordFields
{
public:
    RecordFields() = default;
    RecordFields(const QStringList &list);
    RecordFields(QStringList &&list);
    RecordFields(const RecordFields &other);
    RecordFields(RecordFields &&other) noexcept;
    RecordFields &operator=(const RecordFields &other);
    RecordFields &operator=(RecordFields &&other) noexcept;
    RecordFields &operator=(const QStringList &list);
    ~RecordFields();

    // The fields in one block, from their texts.
    static RecordFields packed(const QString *texts, qsizetype count);
    // The fields of a line of plain ASCII without "\\" (UTF-8 that reads as
    // Latin-1 and needs no unescaping): every "|" ends one field.
    static RecordFields packedPlainLine(const char *line, qsizetype size, qsizetype count);

    qsizetype size() const;
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool isPacked() const { return block != nullptr; }

    // A field's text; the field past the end is the null text, as
    // QStringList::value gives it.
    QString at(qsizetype i) const;
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : QString(); }
    QString value(qsizetype i, const QString &fallback) const { return i >= 0 && i < size() ? at(i) : fallback; }
    QString operator[](qsizetype i) const { return at(i); }
    QString first() const { return at(0); }
    QString constFirst() const { return at(0); }
    QString last() const { return at(size() - 1); }
    QString constLast() const { return at(size() - 1); }
    // Whether the field reads as a number of up to 9 plain digits, with its
    // value; false for any other text, which the caller reads as QString
    // does. Read from the block without making the text.
    bool plainDigits(qsizetype i, unsigned &value) const;
    // The field's length in characters, without making its text.
    qsizetype fieldSize(qsizetype i) const;
    // Whether the field's text equals the Latin-1 text, without making it.
    bool fieldEquals(qsizetype i, QLatin1StringView text) const;
    // Where every field is plain ASCII with no "|", line break or "\\"
    // (text that goes on the wire as it stands), appends each field and a
    // "|" after it, copied from the block without making the texts, and
    // says true; else appends nothing.
    bool appendPlainFields(QByteArray &out) const;

    // Unpacks.
    QString &operator[](qsizetype i);
    QString *data();
    void append(const QString &text);
    RecordFields &operator<<(const QString &text)
    {
        append(text);
        return *this;
    }
    void insert(qsizetype i, const QString &text);
    void removeAt(qsizetype i);
    void removeLast();
    QString takeLast();
    QString takeAt(qsizetype i);
    void resize(qsizetype n);
    void reserve(qsizetype n);
    void clear();

    QStringList toList() const;
    explicit operator QStringList() const { return toList(); }
    QString join(QChar separator) const { return toList().join(separator); }
    QString join(const QString &separator) const { return toList().join(separator); }
    RecordFields mid(qsizetype pos, qsizetype len = -1) const { return toList().mid(pos, len); }
    bool contains(const QString &text) const;
    qsizetype indexOf(const QString &text, qsizetype from = 0) const;
    bool operator==(const RecordFields &other) const;
    bool operator!=(const RecordFields &other) const { return !(*this == other); }
    bool operator==(const QStringList &other) const;
    bool operator!=(const QStringList &other) const { return !(*this == other); }

    // Reads each field's text in turn.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;
        const_iterator(const RecordFields *owner, qsizetype i)
            : owner(owner)
            , i(i)
        { }
        QString operator*() const { return owner->at(i); }
        const_iterator &operator++()
        {
            ++i;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return i == o.i; }
        bool operator!=(const const_iterator &o) const { return i != o.i; }

    private:
        const RecordFields *owner;
        qsizetype i;
    };
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    struct Block;
    void unpack();
    void drop();

    // One of the two holds the fields: the block as read, or the list once
    // a field may have been changed. Neither: no fields.
    Block *block = nullptr;
    QStringList *list = nullptr;
};
