/*
 * Serves the query status menu and its text fields with translated labels, a drawn button icon and
 * a length limit for typed text.
 */
#include "qc/gui/QcStatusMenu.h"

#include "util/Beep.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

QString qcStatusMenuLabel(int index)
{
    static const char *const labels[] = { QT_TRANSLATE_NOOP("QcStatusMenu", "New query"),
        QT_TRANSLATE_NOOP("QcStatusMenu", "Revised query"), QT_TRANSLATE_NOOP("QcStatusMenu", "Outstanding"),
        QT_TRANSLATE_NOOP("QcStatusMenu", "Pending"), QT_TRANSLATE_NOOP("QcStatusMenu", "Resolved NA"),
        QT_TRANSLATE_NOOP("QcStatusMenu", "Resolved irrelevant"),
        QT_TRANSLATE_NOOP("QcStatusMenu", "Resolved corrected") };
    if (index < 0 || index >= QC_StatusCount)
        return QString();
    // The table only marks the texts for translation; looking them up here gives the language in
    // use at the time of the call.
    return QCoreApplication::translate("QcStatusMenu", labels[index]);
}

QIcon qcStatusButtonIcon()
{
    QPixmap picture(18, 18);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(QColor(40, 90, 200));
    painter.drawPolygon(QPolygon({ QPoint(5, 3), QPoint(14, 9), QPoint(5, 15) }));
    return QIcon(picture);
}

void qcTrimText(QTextEdit *edit)
{
    constexpr int limit = 500;
    const QString text = edit->toPlainText();
    if (text.size() <= limit)
        return;
    // Read before the text is replaced, because setPlainText moves the cursor to the start. A
    // cursor at 505 ends up at 500, one at 120 stays.
    const int position = std::min(int(edit->textCursor().position()), limit);
    {
        // Keeps textChanged from firing, which would call a connected handler again in the middle
        // of the change.
        const QSignalBlocker block(edit);
        edit->setPlainText(text.left(limit));
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    }
    systemBeep();
}
