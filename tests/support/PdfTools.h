#pragma once

// Saved PDF files looked at with qpdf and gs, as the tests of the print runs
// and their callers do. Header only.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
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
