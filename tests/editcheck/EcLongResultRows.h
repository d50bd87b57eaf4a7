#pragma once

// Query notes longer than the interpreter's result buffer (16384 bytes with
// the closing zero), for the look-ups of both edit-check handlers: a
// two-byte character that ends the 16383 bytes a result keeps is kept; one
// the cut would split is left out whole.

#include <QByteArray>
#include <QString>
#include <QTest>

namespace ectest {

inline void longNoteRows()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QByteArray>("kept");
    const QString e = QString::fromUtf8("\xc3\xa9");
    QTest::newRow("character ends at the cut")
        << QString(16381, QLatin1Char('a')) + e + QStringLiteral("tail") << QByteArray(16381, 'a') + "\xc3\xa9";
    QTest::newRow("character split by the cut")
        << QString(16382, QLatin1Char('a')) + e + QStringLiteral("tail") << QByteArray(16382, 'a');
    QTest::newRow("short") << e << QByteArray("\xc3\xa9");
}

} // namespace ectest
