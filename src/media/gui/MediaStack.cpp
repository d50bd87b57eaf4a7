#include "media/gui/MediaStack.h"

#include "dataview/canvas/CrfView.h"
#include "media/gui/MediaManager.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/TextFunctions.h"

#include <QVBoxLayout>

MediaStack::MediaStack(MediaManager *m, QWidget *parent)
    : QWidget(parent)
    , manager(m)
{
    if (manager)
        manager->addMediaStack(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    crf = new CrfView(this);
    layout->addWidget(crf);
    connect(crf, &CrfView::CRFisAvailable, this, &MediaStack::MediaIsAvailable);
    connect(crf, &CrfView::FullScreen, this, &MediaStack::FullScreen);
}

void MediaStack::setStudy(Study *s)
{
    study = s;
    crf->setStudy(s);
}

void MediaStack::viewMedia(Record *record, QList<QRect> *blinded)
{
    note(QString(), blinded, true);
    crf->drawCRF(record, blinded);
}

void MediaStack::viewMedia(const QString &image, QList<QRect> *blinded)
{
    note(image, blinded, false);
    if (image.isEmpty()) {
        crf->drawCRF(image, blinded);
        return;
    }
    const bool fax = isFaxImage(image);
    crf->drawCRF(image, blinded);
    if (fax) {
        const QString type = study ? study->getMediaType(image) : QString();
        emit UpdateMediaType(image, type.isEmpty() ? QStringLiteral("CRF") : type);
    }
}

void MediaStack::note(const QString &name, const QList<QRect> *blinded, bool record)
{
    // Only the latest requests matter; a long session keeps no history.
    if (asked.size() >= 50)
        asked.removeFirst();
    asked.append({ name, blinded, record });
}
