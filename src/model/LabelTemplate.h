#pragma once

#include <QByteArray>

// Pieces shared by the visit and page label templates.
namespace LabelTemplate {

// Reads "%c.%d" style values from a label's bytes at pos, as the C library
// scanner would: a character, or a number with optional blanks and sign.
bool readChar(const QByteArray &b, int &pos, char &c);
bool readNumber(const QByteArray &b, int &pos, long long &n);
bool readDot(const QByteArray &b, int &pos);

// The directive "%{S.s.k}" standing at i (its "}" at i + 7): k characters
// of the padded visit pad from the s-th, both within the width w. False,
// with nothing added, where the directive does not read so.
bool visitSlice(const QByteArray &b, int i, const QByteArray &pad, int w, QByteArray &out);

// n zero-padded to at least width digits.
QByteArray padded(long long n, int width);

// The first max bytes of text, never cutting a UTF-8 character in two.
QByteArray cutUtf8(const QByteArray &text, int max);

} // namespace LabelTemplate
