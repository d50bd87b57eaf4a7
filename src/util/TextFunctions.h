#pragma once

#include <QString>
#include <QStringList>

// Line and page breaks become blanks.
QString toSimpleString(QString text);
QString toHtmlString(QString text);
// A plain text for a rich-text message, file names and server words among
// it, shown as it is: markup in it shows as written, and every blank, tab and
// line break is kept, while long lines still wrap at blanks.
QString toHtmlAsWritten(const QString &text);
bool isHtmlText(const QString &text);
// A received-page image name ("yyww/nnnnnnn").
bool isFaxImage(const QString &name);
// The form of any page image name (four digits, "/" or "R", four digits or
// capitals, three digits).
bool isValidRaster(const QString &name);

// Report program parameters: no unquoted or unescaped shell character.
// parameters is turned into its one-line form.
bool checkPara(QString &parameters, QString &message);
bool checkPara(QString &parameters);
// A program name without path or shell characters.
bool checkProg(QString &program);

// The edit-check calls of an entry or exit action text.
QStringList getEcList(const QString &text);

QStringList parseCSV(const QString &line);
QString protectCSV(const QString &value);

bool sortStyleNames(const QString &a, const QString &b);
bool sortNumDashStrAsULongLong(const QString &a, const QString &b);
bool sortNumDashStrAsULong(const QString &a, const QString &b);

// result is range with value in it; false when range does not read.
bool addToRange(unsigned value, QString range, QString &result);

QString generate_password(int length);

// Two texts of one number, as a field's format may show the stored one
// ("01001" for "1001", "072.5" for "72.5"): blanks around either are
// ignored, whole numbers compare exactly, and a text that is not a number
// is the same as no other.
bool sameNumber(const QString &a, const QString &b, bool whole);

// The value of a text of one to `most` plain digits (at most 19), read
// without the general conversion; false for any other text, which the
// caller reads as QString does. Keys, codes and counts are such texts, and
// are read by the hundred thousand.
inline bool readPlainDigits(QStringView text, int most, unsigned long long &value)
{
    const qsizetype n = text.size();
    if (n == 0 || n > most)
        return false;
    unsigned long long v = 0;
    for (const QChar c : text) {
        const unsigned d = unsigned(c.unicode()) - u'0';
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    value = v;
    return true;
}

// The first count UTF-16 units of the text, one fewer when the cut would
// fall inside a surrogate pair: a cut never splits a character.
QString leftWhole(const QString &text, int count);
