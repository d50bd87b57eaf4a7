// The bookmarked-PDF builder's reply reading on any bytes: a record reply,
// a query sort map and a change-history report (compressed, as asked) go
// through its event handler against a small study. Nothing it reads may
// crash it, and the record set keeps its size.

#include "output/core/BookmarkBuilder.h"

#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DBEvent.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_bookmarkreplies";
    static char *argv[] = { name, nullptr };
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);
    if (size < 1 || size > 65536)
        return 0;

    Study study;
    study.setNumberName(254, QStringLiteral("Fuzz"));
    for (unsigned int n : { 1u, 2u, 501u }) {
        auto *p = new Plate(&study);
        p->number = n;
    }
    BookmarkBuilder builder(&study);
    SortMap sort;
    BookmarkWriter::sortmap = &sort;
    builder.setRecords({ QStringLiteral("1001|1|0"), QStringLiteral("1001|2|1") });
    builder.faxData = builder.lostData = builder.rawData = builder.allImages = true;
    builder.colorPdf = (data[0] & 1) != 0;
    builder.fetchIndex = data[0] >> 7;

    static const char *const types[] = { "vessaro/record", "vessaro/qcsort", "vessaro/runreport", "" };
    const char *type = types[(data[0] >> 1) & 3];
    QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (qstrcmp(type, "vessaro/runreport") == 0 && (data[0] & 8))
        body = qCompress(body);
    DBEvent reply(&builder, QStringLiteral("/DEdid?cmd=fuzz&compress"));
    reply.contentType = QString::fromLatin1(type);
    reply.status = (data[0] & 16) ? 404 : 200;
    reply.body.setData(body);
    builder.event(&reply);
    BookmarkWriter::sortmap = nullptr;
    if (builder.records.size() != 2)
        std::abort();
    return 0;
}
