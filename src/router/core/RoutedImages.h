#pragma once

#include <QString>
#include <QStringList>

class QObject;

// The page images this session sent to the fax router for a page moved to
// another study, kept with the open study. A move is two steps, the images
// to the router and then the page's delete here: when the server refuses
// the delete, the move tried again (from the Data page, the Faxes tab, the
// List tab or the image review) sends none of them a second time. The
// delete that goes through forgets them.
namespace RoutedImages {

bool contains(const QObject *study, const QString &image);
void add(QObject *study, const QString &image);
void forget(QObject *study, const QStringList &images);

} // namespace RoutedImages

// Where a move of a page to another study stopped when its connection was
// lost: the image it was sending (the page's own name when the page itself
// could not be taken off the new pages), the connection's cause, and the
// images sent before and those not sent. The Data page, the Faxes tab and
// the List tab keep one each and say it in their closing message.
struct RouteStop
{
    QString image;
    QString cause;
    int sent = 0;
    int notSent = 0;
    bool removing = false;

    bool lost() const { return !cause.isEmpty(); }
    // The closing message of the move to the study (HTML).
    QString text(int toStudy) const;
};
