#include "model/LabelTemplate.h"

namespace LabelTemplate {

bool readChar(const QByteArray &b, int &pos, char &c)
{
    if (pos >= b.size())
        return false;
    c = b.at(pos++);
    return true;
}

bool readNumber(const QByteArray &b, int &pos, long long &n)
{
    int p = pos;
    while (p < b.size() && (b.at(p) == ' ' || b.at(p) == '\t' || b.at(p) == '\n'))
        ++p;
    bool neg = false;
    if (p < b.size() && (b.at(p) == '+' || b.at(p) == '-')) {
        neg = b.at(p) == '-';
        ++p;
    }
    const int start = p;
    long long v = 0;
    while (p < b.size() && b.at(p) >= '0' && b.at(p) <= '9') {
        if (v < 100000000000LL)
            v = v * 10 + (b.at(p) - '0');
        ++p;
    }
    if (p == start)
        return false;
    n = neg ? -v : v;
    pos = p;
    return true;
}

bool readDot(const QByteArray &b, int &pos)
{
    if (pos < b.size() && b.at(pos) == '.') {
        ++pos;
        return true;
    }
    return false;
}

bool visitSlice(const QByteArray &b, int i, const QByteArray &pad, int w, QByteArray &out)
{
    int pos = i + 2;
    char ch = 0;
    long long s = 0, k = 0;
    if (!(readChar(b, pos, ch) && readDot(b, pos) && readNumber(b, pos, s) && readDot(b, pos)
            && readNumber(b, pos, k) && ch == 'S' && s >= 1 && s <= w && k >= 1 && k <= w && s - 1 + k <= w))
        return false;
    out += pad.mid(int(s - 1), int(k));
    return true;
}

QByteArray padded(long long n, int width)
{
    QByteArray s = QByteArray::number(n);
    if (s.size() < width)
        s.prepend(QByteArray(width - s.size(), '0'));
    return s;
}

QByteArray cutUtf8(const QByteArray &text, int max)
{
    if (text.size() <= max)
        return text;
    int end = max;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text.at(end)) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

} // namespace LabelTemplate
