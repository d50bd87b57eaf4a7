// The page printer draws an attached DICOM object by its first frame; it
// sits on a floor below the DICOM source.

#include "media/gui/VXdcmMedia.h"
#include "output/gui/EdcPrint.h"

#include <memory>

QImage EdcPrint::dicomFirstFrame(const QString &name, const QByteArray &data)
{
    // The source's temporary frame files go with it.
    VXdcmMedia media(false, nullptr);
    if (!media.loadDcmData(name, data) || media.frameCount() <= 0)
        return QImage();
    std::unique_ptr<QImage> frame(media.getImage(0));
    return frame ? *frame : QImage();
}
