/*
 * Shows one entry at a time from a list of HTML texts, with buttons to step through them and a
 * code for each entry. dataList and codeList run in parallel under currentIndex, and CodeChanged
 * tells listeners which code is shown. Whole new lists go through takeOver, which clears, stores,
 * shows and signals in that order. setDataList keeps the position for an unchanged set of codes,
 * while updateDataList moves to an added entry. breakLine is a separate helper that wraps plain
 * text.
 */
#include "widgets/DataView.h"

#include "widgets/images/arrow_left_blue.xpm.h"
#include "widgets/images/arrow_right_blue.xpm.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

DataView::DataView(QWidget *parent)
    : QWidget(parent)
    , currentIndex(0)
{
    setupUi(this);
    prevBtn->setText(QString());
    nextBtn->setText(QString());
    prevBtn->setIcon(QIcon(QPixmap(arrow_left_blue_xpm)));
    nextBtn->setIcon(QIcon(QPixmap(arrow_right_blue_xpm)));
    prevBtn->setIconSize(QSize(18, 18));
    nextBtn->setIconSize(QSize(18, 18));
    QPalette palette = numLbl->palette();
    palette.setColor(QPalette::Window, Qt::darkGray);
    palette.setColor(QPalette::WindowText, Qt::white);
    numLbl->setPalette(palette);
    numLbl->setAutoFillBackground(true);
    connect(prevBtn, &QToolButton::clicked, this, &DataView::slotPrevData);
    connect(nextBtn, &QToolButton::clicked, this, &DataView::slotNextData);
    connect(replyBtn, &QToolButton::clicked, this, &DataView::ReplyRequest);
    // Brings the buttons and labels to the empty state before anything is shown.
    clear();
    setNavigate(false);
    browser->installEventFilter(this);
    // Tool tips over the text arrive at the browser's viewport.
    browser->viewport()->installEventFilter(this);
    numLbl->installEventFilter(this);
}

void DataView::setNavigate(bool on)
{
    spLbl->setVisible(on);
    numLbl->setVisible(on);
    prevBtn->setVisible(on);
    nextBtn->setVisible(on);
}

void DataView::setReplyVisible(bool on)
{
    replyBtn->setVisible(on);
}

namespace {

// A tool tip set tells the widget and its watchers even when unchanged:
// only a new one is set.
void showTip(QWidget *w, const QString &tip)
{
    if (w->toolTip() != tip)
        w->setToolTip(tip);
}

} // namespace

void DataView::setReplyEnabled(bool on)
{
    replyBtn->setEnabled(on);
}

void DataView::setReplyToolTip(const QString &text, const QPixmap &icon)
{
    showTip(replyBtn, text);
    // A new icon paints the button again: the page's checks pass this once
    // for every field they visit, mostly with no icon on either side.
    if (!icon.isNull() || !replyBtn->icon().isNull())
        replyBtn->setIcon(QIcon(icon));
    // Without an icon the button shows "..." so that it is not blank.
    replyBtn->setText(icon.isNull() ? QStringLiteral("...") : QString());
}

void DataView::setDataName(const QString &name)
{
    dataLbl->setText(name);
}

// Returns 0 when there is no code for the index, as with setData, which supplies a text but no
// codes.
int DataView::codeAt(int index) const
{
    return index >= 0 && index < codeList.size() ? codeList.at(index) : 0;
}

int DataView::getCurrentCode() const
{
    return codeAt(currentIndex);
}

// The index must lie within dataList, since at() does no fallback. The label counts from 1: index
// 0 of 3 reads "1/3".
void DataView::showEntry(int index)
{
    browser->setHtml(dataList.at(index));
    numLbl->setText(tr("%1/%2").arg(index + 1).arg(dataList.size()));
}

void DataView::setButtons()
{
    const int n = int(dataList.size());
    nextBtn->setEnabled(n > 1 && currentIndex + 1 < n);
    prevBtn->setEnabled(n > 1 && currentIndex > 0);
}

// Emits no CodeChanged; callers send the signal once the new state is in place.
void DataView::clear()
{
    currentIndex = 0;
    // An empty view stays as it is: clearing it again would only paint it
    // again.
    if (!browser->document()->isEmpty())
        browser->clear();
    dataList.clear();
    codeList.clear();
    prevBtn->setEnabled(false);
    nextBtn->setEnabled(false);
    replyBtn->setEnabled(false);
    numLbl->setText(QString());
    showTip(browser, QString());
}

// The index must be valid for texts unless texts is empty. It is assigned after clear(), which
// resets currentIndex to 0.
void DataView::takeOver(const QStringList &texts, const QList<int> &codes, int index)
{
    clear();
    dataList = texts;
    codeList = codes;
    currentIndex = index;
    if (!dataList.isEmpty()) {
        showEntry(currentIndex);
        setButtons();
        emit CodeChanged(getCurrentCode());
    } else {
        emit CodeChanged(0);
    }
}

namespace {

// Qt compares lists of int with memcmp, which must not be handed the null
// data of an empty list.
bool sameCodes(const QList<int> &a, const QList<int> &b)
{
    return a.size() == b.size() && (a.isEmpty() || a == b);
}

} // namespace

void DataView::setDataList(const QStringList &texts, const QList<int> &codes)
{
    // Equal content is not set again, so the browser keeps its document, but listeners still get
    // the current code.
    if (texts == dataList && sameCodes(codes, codeList)) {
        emit CodeChanged(dataList.isEmpty() ? 0 : getCurrentCode());
        return;
    }
    // The same codes with changed texts mean the same entries, so the user stays on the one being
    // read. Any other set of codes starts at the first entry.
    const int index = (sameCodes(codes, codeList) && currentIndex < texts.size()) ? currentIndex : 0;
    takeOver(texts, codes, index);
}

// Compares the numbers of codes to choose the entry to show: fewer means a removal, more means an
// addition, and an equal number keeps the position.
void DataView::updateDataList(const QStringList &texts, const QList<int> &codes)
{
    int index = currentIndex;
    const int newCount = int(texts.size());
    if (codes.size() < codeList.size()) {
        // Steps back to the last remaining entry: at index 2 with two texts left, it becomes 1.
        while (index >= newCount && index > 0)
            --index;
    } else if (codes.size() > codeList.size()) {
        if (codeList.isEmpty()) {
            index = 0;
        } else {
            // Finds the first code that was not there before: going from 4, 7 to 4, 9, 7 shows
            // index 1. If every code was already known, the position stays.
            for (int i = 0; i < codes.size(); ++i) {
                if (!codeList.contains(codes.at(i))) {
                    index = i;
                    break;
                }
            }
        }
    }
    takeOver(texts, codes, qMax(0, index));
}

void DataView::setData(const QString &text, const QString &toolTip)
{
    clear();
    if (!text.isEmpty())
        setDataList(QStringList { text }, QList<int>());
    // Has to follow clear(), which removes the browser's tool tip.
    showTip(browser, toolTip);
    emit CodeChanged(0);
}

void DataView::setCurrentCode(int code)
{
    if (codeList.isEmpty()) {
        emit CodeChanged(0);
        return;
    }
    // An unknown code falls back to the first entry, so the signal below may carry a different
    // code from the one asked for.
    int position = int(codeList.indexOf(code));
    if (position < 0)
        position = 0;
    // The codes may outnumber the texts; a position without a text is not shown.
    if (position != currentIndex && position < dataList.size()) {
        currentIndex = position;
        showEntry(currentIndex);
        setButtons();
    }
    emit CodeChanged(getCurrentCode());
}

void DataView::slotNextData()
{
    if (currentIndex + 1 >= dataList.size())
        return;
    ++currentIndex;
    showEntry(currentIndex);
    // Only the end just reached is disabled. The other direction is always possible after a step.
    if (currentIndex + 1 == dataList.size())
        nextBtn->setEnabled(false);
    prevBtn->setEnabled(true);
    emit CodeChanged(getCurrentCode());
}

void DataView::slotPrevData()
{
    if (currentIndex == 0)
        return;
    --currentIndex;
    showEntry(currentIndex);
    if (currentIndex == 0)
        prevBtn->setEnabled(false);
    nextBtn->setEnabled(true);
    emit CodeChanged(getCurrentCode());
}

bool DataView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == browser || watched == browser->viewport()) && event->type() == QEvent::ToolTip) {
        const QTextCursor found = browser->document()->find(QStringLiteral("Status:"), 0);
        // Returning true swallows the event, so a text without "Status:" shows no tool tip at all.
        if (found.isNull())
            return true;
        // cursorRect gives viewport coordinates, so a position reported for the browser itself is
        // mapped to the viewport before comparing.
        const QRect line = browser->cursorRect(found);
        auto *help = static_cast<QHelpEvent *>(event);
        // The tool tip belongs to the status line only.
        const QPoint at = watched == browser ? browser->viewport()->mapFrom(browser, help->pos()) : help->pos();
        if (at.y() >= line.top() && at.y() <= line.bottom())
            return QWidget::eventFilter(watched, event);
        return true;
    }
    if (watched == numLbl && event->type() == QEvent::Paint) {
        // Draws two nested one-pixel frames, one and two pixels in from the edge, which together
        // look like a single thicker one. The event then goes on to the label, which paints its
        // number afterwards.
        QPainter painter(numLbl);
        painter.setPen(QColor(248, 248, 248));
        painter.drawRect(numLbl->rect().adjusted(1, 1, -2, -2));
        painter.drawRect(numLbl->rect().adjusted(2, 2, -3, -3));
    }
    return QWidget::eventFilter(watched, event);
}

// Wraps by looking back from the width limit for a blank. With width 12, "The quick brown fox" is
// searched from index 12 down to 7, the blank at 9 becomes the line break, and the next limit is 9
// + 1 + 12 = 22, past the end. Widths below 10 leave the text as it is.
QString breakLine(QString text, int width)
{
    if (text.isEmpty() || width < 10 || text.size() <= width)
        return text;
    const int t = width / 3;
    int p = width;
    while (p < text.size()) {
        int found = -1;
        for (int k = p; k >= p - t - 1 && k >= 0; --k) {
            if (text.at(k).isSpace()) {
                found = k;
                break;
            }
        }
        if (found >= 0) {
            text[found] = QLatin1Char('\n');
            p = found + 1 + width;
        } else {
            // With no blank in reach the word is cut. The inserted break counts towards the next
            // width, so 30 letters at width 12 become pieces of 12, 11 and 7.
            text.insert(p, QLatin1Char('\n'));
            p = p + width;
        }
    }
    return text;
}
