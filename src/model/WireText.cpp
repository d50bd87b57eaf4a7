#include "model/WireText.h"

#include <QByteArray>
#include <QStringList>

#include <cstring>

namespace WireText {

QString escape(const QString &text)
{
    if (!needsEscape(text))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'|') {
            out += u'?';
        } else if (c == u'\r') {
            out += QLatin1String("\\n");
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString unescape(QStringView text)
{
    qsizetype at = text.indexOf(QLatin1String("\\n"));
    if (at < 0)
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        out += text.mid(from, at - from);
        out += u'\n';
        from = at + 2;
        at = text.indexOf(QLatin1String("\\n"), from);
    }
    out += text.mid(from);
    return out;
}

QString unescapeUtf8(const char *data, qsizetype size)
{
    if (size == 0)
        return QString(QLatin1String(""));
    const void *bs = std::memchr(data, '\\', size_t(size));
    if (!bs)
        return QString::fromUtf8(data, size);
    return unescape(QString::fromUtf8(data, size));
}

void appendEscapedUtf8(QByteArray &out, QStringView text)
{
    const QChar *p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u >= 0x80 || u == u'|' || u == u'\n' || u == u'\r')
            break;
    }
    if (i == n) {
        // The usual case: plain ASCII, copied byte by byte.
        const qsizetype start = out.size();
        out.resize(start + n);
        char *dst = out.data() + start;
        for (qsizetype k = 0; k < n; ++k)
            dst[k] = char(p[k].unicode());
        return;
    }
    if (needsEscape(text))
        out += escape(text.toString()).toUtf8();
    else
        out += text.toUtf8();
}

QStringList splitFields(const QString &line)
{
    return line.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

} // namespace WireText
