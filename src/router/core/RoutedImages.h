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
