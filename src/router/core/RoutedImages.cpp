/*
 * Remembers the sent images as a string list in a dynamic property of the study object, so the
 * record lasts as long as that object does. A change reads the list, edits the copy and writes it
 * back; a property not set yet reads as an empty list. RouteStop turns an interrupted move into
 * its closing message.
 */
#include "router/core/RoutedImages.h"

#include <QCoreApplication>

#include <QObject>
#include <QVariant>

namespace {

const char *const property = "routedImages";

} // namespace

bool RoutedImages::contains(const QObject *study, const QString &image)
{
    return study && study->property(property).toStringList().contains(image);
}

void RoutedImages::add(QObject *study, const QString &image)
{
    if (!study)
        return;
    QStringList images = study->property(property).toStringList();
    if (!images.contains(image))
        images.append(image);
    study->setProperty(property, images);
}

void RoutedImages::forget(QObject *study, const QStringList &images)
{
    if (!study)
        return;
    QStringList kept = study->property(property).toStringList();
    for (const QString &image : images)
        kept.removeAll(image);
    study->setProperty(property, kept);
}

QString RouteStop::text(int toStudy) const
{
    const QString why = QCoreApplication::translate("RouteStop", "the connection to the server is lost (%1)")
                            .arg(cause.toHtmlEscaped());
    // With removing set, the images got through and only taking the page off failed, so no count
    // of unsent ones is given.
    if (removing)
        return QCoreApplication::translate("RouteStop",
            "The page <b>%1</b> was sent to the router for study %2, but it could not be taken off the new pages: "
            "%3.<br><br>%4 images sent to the router.")
            .arg(image.toHtmlEscaped())
            .arg(toStudy)
            .arg(why)
            .arg(sent);
    return QCoreApplication::translate("RouteStop",
        "Sending the page to the router for study %1 stopped at image <b>%2</b>: %3.<br><br>%4 images sent to "
        "the router, %5 not sent; the page stays in this study.")
        .arg(toStudy)
        .arg(image.toHtmlEscaped())
        .arg(why)
        .arg(sent)
        .arg(notSent);
}
