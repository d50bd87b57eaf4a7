#pragma once

// The List tab's state kept beside the window (one List tab exists at a
// time): the current plate and module entries, the active view, the
// preference last applied, the fetches under way and the pane control.

#include <QRect>
#include <QString>

class QTreeWidgetItem;

namespace listform {

extern QTreeWidgetItem *pltNode;
extern QTreeWidgetItem *modNode;
extern QString curr_view_name;
extern int curr_prefer;
extern bool req_plt_in_progress;
extern bool req_mod_in_progress;
extern bool refresh_task_on_change;
extern bool first_open;
extern bool is_hd300_available;
extern int auto_state;
extern QRect auto_rect;
extern bool state_open;
extern bool is_imgFm_visible;
extern bool big_screen;

// A tree entry's plate or module number (column 1).
int itemNumber(const QTreeWidgetItem *item);

} // namespace listform
