#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// What the Queries and Reasons views share: their pictures, the reading of
// a site's compressed list, the site labels and the day count of a stamp.
namespace QcListCommon {

// A picture by its name: "folder_closed_xpm", "folder_open_xpm",
// "green_ck_xpm", "yellow_dash_xpm", "red_x_xpm" and their "T_" (task page
// not done) and "t_" (task page done) forms. An unknown name gives a null
// pixmap.
QPixmap picture(const QString &name);
// The status picture's name with its task form: 0 not in the task set,
// 1 in it and not done, 2 in it and done.
QString taskPictureName(const char *base, int task);

// The site list's body as sent with "&compress": false when it does not
// uncompress (a failed fetch, never an empty site).
bool uncompressList(const QByteArray &raw, QByteArray &text);

// The site-label bits of a preference word: 0x10000000 "number",
// 0x20000000 "label", 0 "number - label".
int siteLabelBits(int preferenceWord);
// A site's label in the form the bits choose; the name carries
// " (Error Monitor)" for the error-monitor center.
QString siteLabel(int bits, int number, const QString &name);
// The label of a site in the "number - label" form.
QString siteLabel(int number, const QString &name);

// The days from the date of a "user yy/MM/dd HH:mm:ss" stamp to today, as
// text; empty when the stamp carries no valid date. Two-digit years below
// 90 are 20yy, the others 19yy.
QString dayCount(const QString &stamp);
// The longest text seen in a column: a text longer than the widest so far
// replaces it.
void keepWidest(QString &widest, const QString &text);

// The first site of the tree, or the first child of a site, that the show
// mode leaves visible; null when every one is hidden.
QTreeWidgetItem *firstShownSite(const QTreeWidget *tree);
QTreeWidgetItem *firstShownChild(const QTreeWidgetItem *parent);

// The lists keep their sites, and each site its rows, sorted by the key
// column: the position of the first site, or the first child of a site,
// whose key is not below key.
int keyLowerBound(const QTreeWidget *tree, int column, const QString &key);
int keyLowerBound(const QTreeWidgetItem *parent, int column, const QString &key);

} // namespace QcListCommon
