#include "router/core/RoutedImages.h"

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
