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
        // Each piece of a title carries its own byte order mark, which
        // reads as an invisible U+FEFF inside the text.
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
