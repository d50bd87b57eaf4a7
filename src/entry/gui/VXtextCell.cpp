/*
 * Feeds a multi-line cell's text into its column and cuts what exceeds the column's limit. Both
 * steps run from textChanged, in the order in which the constructor and setFieldData connect them.
 * Key presses are screened in event() before QTextEdit sees them.
 */
#include "entry/gui/VXtextCell.h"

#include "entry/FieldData.h"
#include "entry/gui/CellColors.h"
#include "util/Beep.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

VXtextCell::VXtextCell(QWidget *parent)
    : VXcellEdit<QTextEdit>(parent)
{
    setMinimumSize(80, 48);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A QTextEdit gets its mouse events through the viewport, so double clicks have to be caught
    // there.
    viewport()->installEventFilter(this);
    connect(this, &QTextEdit::textChanged, this, &VXtextCell::slotValueChanged);
}

VXtextCell::~VXtextCell() = default;

void VXtextCell::setFieldData(FieldData *fd)
{
    takeFieldData(fd);
    max_length = CellColors::maxValueLength(fd);
    // After the value slot, so the column keeps the text as typed until the
    // next change.
    connect(this, &QTextEdit::textChanged, this, &VXtextCell::slotCheckLength, Qt::UniqueConnection);
}

QString VXtextCell::getValue() const
{
    return toPlainText();
}

void VXtextCell::setValue(const QString &value)
{
    putQuietly([this, &value] { setPlainText(value); });
}

void VXtextCell::slotValueChanged()
{
    CellColors::storeValue(field_data, toPlainText());
}

void VXtextCell::slotCheckLength()
{
    // A limit of 0 or less means no limit.
    if (max_length <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= max_length)
        return;
    // setPlainText moves the cursor to the start, so its place is saved and put back within the
    // cut text. With a limit of 10, a cursor at 12 ends at 10.
    const int p = textCursor().position();
    const bool wasBlocked = blockSignals(true);
    setPlainText(text.left(max_length));
    QTextCursor cursor = textCursor();
    cursor.setPosition(qMin(p, max_length));
    setTextCursor(cursor);
    blockSignals(wasBlocked);
    systemBeep();
}

bool VXtextCell::event(QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QTextEdit::event(e);
    auto *k = static_cast<QKeyEvent *>(e);
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In import mode the key is consumed and breaks no line; elsewhere it goes on to the
        // editor.
        if (field_data && field_data->import_mode) {
            emit ReturnKeyPressed(this);
            return true;
        }
        return QTextEdit::event(e);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QTextEdit::event(e);
    default:
        break;
    }
    if (refusesKey(k))
        return true;
    return QTextEdit::event(e);
}

bool VXtextCell::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == viewport() && e->type() == QEvent::MouseButtonDblClick) {
        // Consuming the double click also keeps QTextEdit from selecting the word under it.
        emit TextDoubleClicked();
        return true;
    }
    return QTextEdit::eventFilter(watched, e);
}
