#pragma once

// Saved PDF files looked at with qpdf and gs, as the tests of the print runs
// and their callers do. Header only.

#include <QByteArray>
#include <QDebug>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>

// The number of pages qpdf counts, or -1 when qpdf cannot read the file.
inline int pdfPageCount(const QString &pdf)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--show-npages"), pdf });
    if (!qpdf.waitForFinished(30000) || qpdf.exitStatus() != QProcess::NormalExit || qpdf.exitCode() != 0)
        return -1;
    bool ok = false;
    const int pages = qpdf.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? pages : -1;
}

// qpdf --check passes (exit 0; 3 is warnings only).
inline bool pdfChecks(const QString &pdf, QByteArray *output = nullptr)
{
    QProcess qpdf;
    qpdf.setProcessChannelMode(QProcess::MergedChannels);
    qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), pdf });
    const bool done = qpdf.waitForFinished(30000) && qpdf.exitStatus() == QProcess::NormalExit;
    if (output)
        *output = qpdf.readAll();
    return done && qpdf.exitCode() == 0;
}

// Page `page` (from 1) rendered by gs at 50 dpi in grey; null when gs fails.
inline QImage pdfPageImage(const QString &pdf, int page)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    QProcess gs;
    gs.start(QStringLiteral("gs"),
        { QStringLiteral("-q"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dSAFER"),
            QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-r50"), QStringLiteral("-dFirstPage=%1").arg(page),
            QStringLiteral("-dLastPage=%1").arg(page), QStringLiteral("-sOutputFile=") + png, pdf });
    if (!gs.waitForFinished(60000) || gs.exitStatus() != QProcess::NormalExit || gs.exitCode() != 0)
        return QImage();
    return QImage(png);
}

// qpdf --check's exit code; what qpdf said goes to the test log when it fails.
inline int qpdfCheck(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), pdf });
    p.waitForFinished(30000);
    if (p.exitCode() != 0)
        qWarning().noquote() << p.readAllStandardOutput();
    return p.exitCode();
}

// The outline as qpdf reads it: each item's title with its children in
// brackets, "|" between siblings.
inline QString pdfOutlineText(const QJsonArray &items)
{
    QStringList parts;
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        // A byte order mark inside a title reads as an invisible U+FEFF;
        // the writer's own tests look for one, the outline's text leaves it.
        QString s = o.value(QStringLiteral("title")).toString().remove(QChar(0xFEFF));
        const QJsonArray kids = o.value(QStringLiteral("kids")).toArray();
        if (!kids.isEmpty())
            s += QStringLiteral("[") + pdfOutlineText(kids) + QStringLiteral("]");
        parts << s;
    }
    return parts.join(QLatin1Char('|'));
}

// The outline of the file at `path`, opened with `password` where it has one.
inline QString outlineOf(const QString &path, const QString &password = QString())
{
    QStringList args { QStringLiteral("--json"), QStringLiteral("--json-key=outlines") };
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password;
    QProcess p;
    p.start(QStringLiteral("qpdf"), args << path);
    p.waitForFinished(30000);
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return pdfOutlineText(root.value(QStringLiteral("outlines")).toArray());
}

// The picture of each page (its first image) as the file holds it, decoded
// by qpdf: 8-bit grey or RGB samples; a page without one gives a null image.
inline QList<QImage> pdfPagePictures(const QString &pdf)
{
    QList<QImage> pictures;
    QProcess pages;
    pages.start(QStringLiteral("qpdf"), { QStringLiteral("--json"), QStringLiteral("--json-key=pages"), pdf });
    if (!pages.waitForFinished(30000) || pages.exitCode() != 0)
        return pictures;
    const QJsonObject root = QJsonDocument::fromJson(pages.readAllStandardOutput()).object();
    for (const QJsonValue &page : root.value(QStringLiteral("pages")).toArray()) {
        const QJsonArray images = page.toObject().value(QStringLiteral("images")).toArray();
        const QJsonObject image = images.isEmpty() ? QJsonObject() : images.first().toObject();
        const int width = image.value(QStringLiteral("width")).toInt();
        const int height = image.value(QStringLiteral("height")).toInt();
        const bool rgb = image.value(QStringLiteral("colorspace")).toString() == QLatin1String("/DeviceRGB");
        QImage picture;
        if (image.value(QStringLiteral("bitspercomponent")).toInt() == 8 && width > 0 && height > 0) {
            QProcess show;
            show.start(QStringLiteral("qpdf"),
                { QStringLiteral("--show-object=")
                        + image.value(QStringLiteral("object")).toString().section(QLatin1Char(' '), 0, 0),
                    QStringLiteral("--filtered-stream-data"), pdf });
            const QByteArray samples = show.waitForFinished(30000) ? show.readAllStandardOutput() : QByteArray();
            const int row = width * (rgb ? 3 : 1);
            if (samples.size() == qsizetype(row) * height) {
                picture = QImage(width, height, rgb ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
                for (int y = 0; y < height; ++y)
                    std::memcpy(picture.scanLine(y), samples.constData() + qsizetype(row) * y, size_t(row));
            }
        }
        pictures << picture;
    }
    return pictures;
}

// A text of the document information ("/Creator", "/Producer" ...) as qpdf
// reads it; empty when the file or the entry is missing.
inline QString pdfInfoText(const QString &pdf, const QString &key)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--json"), QStringLiteral("--json-key=qpdf"), pdf });
    if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
        return QString();
    const QJsonArray parts
        = QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object().value(QStringLiteral("qpdf")).toArray();
    const QJsonObject objects = parts.size() > 1 ? parts.at(1).toObject() : QJsonObject();
    const QString info = objects.value(QStringLiteral("trailer"))
                             .toObject()
                             .value(QStringLiteral("value"))
                             .toObject()
                             .value(QStringLiteral("/Info"))
                             .toString();
    const QString text = objects.value(QStringLiteral("obj:") + info)
                             .toObject()
                             .value(QStringLiteral("value"))
                             .toObject()
                             .value(key)
                             .toString();
    // qpdf marks a text string "u:" and one it cannot read as text "b:".
    return text.startsWith(QLatin1String("u:")) ? text.mid(2) : QString();
}
