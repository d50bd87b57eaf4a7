#pragma once

// What a window left on the screen, looked at as the tests of its painting
// do. Header only.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "widgets/ElidedLabel.h"

// Whether the screen holds what the window draws afresh once the pending
// paints are done: nothing left stale by a paint of too small a region.
inline bool screenIsDrawn(QWidget *window)
{
    QCoreApplication::processEvents();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
    const QImage fresh = window->grab().toImage();
    return !screen.isNull()
        && screen.convertToFormat(QImage::Format_RGB32) == fresh.convertToFormat(QImage::Format_RGB32);
}

// A window's area as "x,y wxh", for a failure's message.
inline QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A window grown while its frame stood against the bottom of area, its left
// edge at left, lies wholly on the area still, moved up by what it grew and
// no further, its left where it was.
inline void checkMovedUpOnto(const QWidget *window, const QRect &area, int left)
{
    const QRect frame = window->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(rectText(frame)));
    QCOMPARE(frame.bottom(), area.bottom());
    QCOMPARE(frame.left(), left);
}

// The first of the widgets whose text the window cuts: narrower than its
// text needs (within the widget's own maximum), reaching past the right edge
// of the window, or lying over the one before it (widgets are given left to
// right). Null when every one shows its whole text.
inline QWidget *firstCutWidget(QWidget *window, const QList<QWidget *> &widgets)
{
    // A layout request handled by a splitter posts the next one to its
    // parent: a few passes let the chain settle.
    for (int i = 0; i < 16; ++i)
        QCoreApplication::processEvents();
    // A layout given less room than it needs still sizes a widget to its
    // minimum but places it where the squeezed share ends: the widget then
    // covers its neighbour, which counts as cut too.
    QRect before;
    for (QWidget *w : widgets) {
        if (!w->isVisible())
            continue;
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        const int needed = qMin(w->minimumSizeHint().width(), w->maximumWidth());
        if (w->width() < needed || inWindow.right() >= window->width() || inWindow.intersects(before))
            return w;
        before = inWindow;
    }
    return nullptr;
}

// What a page's save bar cuts at the given window width, once its messages
// are long: the name of the first widget shown cut, a note when the status
// message shows a fragment of its text or when the messages widened the bar
// beyond what its buttons need, or empty. Form is a page whose form names
// its save bar as the Data and Faxes pages do.
template <class Form>
QString saveBarCut(Form &form, int width)
{
    // The main window sets its own minimum size, which the page's layout
    // then no longer widens; the record pane opens as the main window
    // opens it.
    form.setMinimumSize(1, 1);
    form.resize(width, 600);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return QStringLiteral("the window was not shown");
    form.mainSplitter->setSizes({ 222, width - 222 });
    form.saveLvl->setText(QStringLiteral("Save m[1->7]"));
    for (QWidget *b : { form.finalBtn, form.incompleteBtn, form.pendingBtn })
        static_cast<QAbstractButton *>(b)->setIcon(QIcon());
    firstCutWidget(&form, {});
    const int barWidth = form.btnFm->minimumSizeHint().width();

    form.statusMesg->setText(QStringLiteral("view only: record in use by Fax view"));
    form.formatMesg->setText(QStringLiteral("Last Save: 28/12/2026 15:15:15"));
    if (QWidget *cut = firstCutWidget(
            &form, { form.saveLvl, form.finalBtn, form.incompleteBtn, form.pendingBtn, form.rvwBtn, form.imgBtn }))
        return cut->objectName();
    // A message the bar squeezes shows its start and an ellipsis, or
    // nothing: never a fragment cut mid-letter.
    if (form.statusMesg->isVisible() && form.statusMesg->width() < form.statusMesg->minimumSizeHint().width()) {
        const auto *label = qobject_cast<const ElidedLabel *>(form.statusMesg);
        const QString shown = label ? label->shownText() : form.statusMesg->text();
        if (!shown.isEmpty() && !shown.endsWith(QChar(0x2026)))
            return QStringLiteral("statusMesg shows \"%1\" cut to %2 px").arg(shown).arg(form.statusMesg->width());
    }
    if (form.btnFm->minimumSizeHint().width() != barWidth)
        return QStringLiteral("the messages widen the bar from %1 to %2")
            .arg(barWidth)
            .arg(form.btnFm->minimumSizeHint().width());
    return QString();
}
