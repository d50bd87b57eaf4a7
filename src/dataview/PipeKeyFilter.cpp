/*
 * Tests an event for "|" by key code and by produced text, since either alone may miss it, and
 * beeps on a match.
 */
#include "dataview/PipeKeyFilter.h"

#include "util/Beep.h"

#include <QEvent>
#include <QKeyEvent>

namespace PipeKeyFilter {

bool refuse(QEvent *event)
{
    if (!event || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Bar && key->text() != QLatin1String("|"))
        return false;
    systemBeep();
    return true;
}

} // namespace PipeKeyFilter
