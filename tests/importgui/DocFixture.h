#pragma once

// Rendered page files and a stand-in page renderer for the document import
// tests: the renderer script copies prepared PNG pages to the files its
// output pattern names, prints what it is told and ends as it is told.

#include "PageFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace docfixture {

// A page as the renderer writes it: a registration page with a V3 symbol of
// study and plate (and visit when it is 0 or more), at twice the size the
// reader reads it.
inline QImage renderedPage(int study, int plate, int visit = -1)
{
    QImage page(864, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.fillRect(60, 40, 740, 5, Qt::black);
    }
    if (study >= 0) {
        const auto wide
            = visit >= 0 ? pagefixture::v3WideBars(study, plate, visit) : pagefixture::v3WideBars(study, plate);
        pagefixture::paintRuns(page, 100, 50, 30, pagefixture::barRuns(visit >= 0 ? 26 : 17, wide, 0, 0));
    }
    return page.scaled(page.width() * 2, page.height() * 2);
}

struct FakeRenderer
{
    QTemporaryDir dir;
    QString script;
    QString argsFile;

    FakeRenderer()
    {
        script = dir.filePath(QStringLiteral("VXgs"));
        argsFile = dir.filePath(QStringLiteral("args.txt"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n"
                "for a in \"$@\"; do echo \"$a\" >> \"$FAKE_ARGS\"; done\n"
                "for a in \"$@\"; do case \"$a\" in -sOutputFile=*) pat=\"${a#-sOutputFile=}\";; esac; done\n"
                "n=1\n"
                "for f in $FAKE_PAGES; do\n"
                "  if [ \"$f\" != - ]; then cp \"$f\" \"$(printf \"$pat\" $n)\"; fi\n"
                "  n=$((n+1))\n"
                "done\n"
                "if [ -n \"$FAKE_OUT\" ]; then printf '%s\\n' \"$FAKE_OUT\"; fi\n"
                "if [ -n \"$FAKE_CRASH\" ]; then kill -SEGV $$; fi\n"
                "if [ -n \"$FAKE_SLEEP\" ]; then sleep \"$FAKE_SLEEP\"; fi\n"
                "exit ${FAKE_EXIT:-0}\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("FAKE_ARGS", argsFile.toLocal8Bit());
        setup(QStringList());
    }
    ~FakeRenderer()
    {
        for (const char *name : { "FAKE_ARGS", "FAKE_PAGES", "FAKE_OUT", "FAKE_CRASH", "FAKE_EXIT" })
            qunsetenv(name);
    }

    // The pages the next run writes, in order; "-" skips a page number.
    // Each other entry is the file name of a page made with page().
    void setup(const QStringList &pages, const QByteArray &out = QByteArray(), int exitCode = 0, bool crash = false)
    {
        QStringList paths;
        for (const QString &p : pages)
            paths << (p == QLatin1String("-") ? p : dir.filePath(p));
        qputenv("FAKE_PAGES", paths.join(QLatin1Char(' ')).toLocal8Bit());
        qputenv("FAKE_OUT", out);
        qputenv("FAKE_EXIT", QByteArray::number(exitCode));
        if (crash)
            qputenv("FAKE_CRASH", "1");
        else
            qunsetenv("FAKE_CRASH");
        QFile::remove(argsFile);
    }

    QString page(const QString &name, const QImage &image)
    {
        image.save(dir.filePath(name), "PNG");
        return name;
    }
    QString junk(const QString &name)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("not a picture");
        return name;
    }

    QStringList args() const
    {
        QFile f(argsFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// The real page renderer beside the client and the stand-in's document
// writer, or empty paths when the build or Debian's Ghostscript lacks them.
struct DemoCrfs
{
    QString vxgs;
    QString pdf;

    // Writes the demo's barcoded CRF pages of patient 1001 into dir, as
    // demo/start does.
    explicit DemoCrfs(const QTemporaryDir &dir)
    {
        const QString build = qEnvironmentVariable("OST_BUILD_DIR");
        const QString renderer = build + QStringLiteral("/bin/VXgs");
        const QString tool = build + QStringLiteral("/bin/vxdemodocs");
        if (!QFile::exists(renderer) || !QFile::exists(tool) || !QFile::exists(QStringLiteral("/usr/bin/gs")))
            return;
        const QString file = dir.filePath(QStringLiteral("crfs/1001-crfs.pdf"));
        if (QProcess::execute(
                tool, { QStringLiteral("--crfs"), QStringLiteral(OST_DEMO_SEED "/studies/254/bkgd"), file })
            != 0)
            return;
        vxgs = renderer;
        pdf = file;
    }
    bool ready() const { return !pdf.isEmpty(); }
};

} // namespace docfixture
