#pragma once

// Clicks and keys on the listing tables (the record table and the module
// table), sent the way a user's would arrive.

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

namespace tabletest {

inline void clickHeader(QTableView &t, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QHeaderView *h = t.horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, modifiers, at);
}

inline void clickCell(QTableView &t, int row, int column)
{
    QTest::mouseClick(
        t.viewport(), Qt::LeftButton, Qt::NoModifier, t.visualRect(t.model()->index(row, column)).center());
}

inline void key(QTableView &t, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(&t, &press);
}

// A pixel inside a cell, clear of its text.
inline QColor cellPixel(const QImage &img, const QTableView &t, int row, int column)
{
    const QRect r = t.visualRect(t.model()->index(row, column));
    return img.pixelColor(r.left() + 2, r.top() + 2);
}

} // namespace tabletest
