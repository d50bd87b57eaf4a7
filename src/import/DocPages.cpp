#include "import/DocPages.h"

#include "import/VXImage.h"

#include <QFile>
#include <QFileInfo>

namespace DocPages {

QStringList renderArguments(const QString &outputPattern, const QString &pdfFile)
{
    return { QStringLiteral("-r204x196"), QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
        QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-sOutputFile=") + outputPattern,
        QFileInfo(pdfFile).absoluteFilePath() };
}

QString pageFile(const QString &dir, const QString &prefix, int page)
{
    return dir + prefix + QStringLiteral("-") + QStringLiteral("%1").arg(page, 3, 10, QLatin1Char('0'))
        + QStringLiteral(".png");
}

QString rendererWarning(const QByteArray &output)
{
    const int zero = output.indexOf('\0');
    const QString text = QString::fromLatin1(zero < 0 ? output : output.left(zero)).trimmed();
    if (!text.startsWith(QLatin1String("****")))
        return QString();
    return QStringLiteral("VXgs: ") + text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QImage preparePage(const QImage &page)
{
    if (page.isNull())
        return QImage();
    QImage half = page.scaledToWidth(qMax(1, page.width() / 2), Qt::SmoothTransformation);
    if (half.isNull())
        return QImage();
    if (half.depth() == 1)
        return half.convertToFormat(QImage::Format_Mono);
    VXColorMap map;
    return map.convertImage(half, 64);
}

QImage loadImage(const QString &file)
{
    QImage page;
    if (!page.load(file, "PNG"))
        return QImage();
    return preparePage(page);
}

QString pageEntry(const QImage &prepared, const QString &file)
{
    VXImage image(prepared);
    int study = 0, plate = 0, visit = 0;
    bool hasVisit = false;
    if (!image.alignReadBarcode(false, study, plate, visit, hasVisit))
        return QStringLiteral("|||") + file;
    const QString plateText = plate > 0 ? QString::number(plate) : QString();
    const QString visitText = hasVisit ? QString::number(visit) : QString();
    const QString studyText = study > 0 ? QString::number(study) : QString();
    return plateText + QLatin1Char('|') + visitText + QLatin1Char('|') + studyText + QLatin1Char('|') + file;
}

} // namespace DocPages
