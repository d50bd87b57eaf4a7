// The ODM export's clinical data. First 100,000 generated records through
// the clinical data writer (FormData, its item groups and the values kept)
// into a file, against a bare QXmlStreamWriter writing the same elements
// from the same records, each side's fastest of three rounds in turn;
// records per second and the process's peak memory (VmHWM) after 10,000
// and after 100,000 records of the first round. Then a 10,000-record
// export from vxserver (the records seeded into its data folder) against
// the export's subject search sent again bare, as the server logged it, and
// bare getrecord round trips for the pages of the subjects it finds, each
// page's record written by the bare writer as it comes, the two taking
// turns pass by pass within each round; the forms of both files are checked
// alike, and the row fails where they differ. Targets: the writer within
// 1.5 times its yardstick, the export within 1.1; the peak at 100,000
// records within 16 MB of that at 10,000.

#include "../tests/odm/OdmFixture.h"
#include "BenchSeed.h"
#include "BenchServer.h"
#include "BenchSummary.h"
#include "DemoSession.h"

#include "model/Record.h"
#include "odm/OdmClinicalData.h"
#include "odm/OdmMetaData.h"
#include "odm/VXodm.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using bench::peakKb;
using bench::vitalsLine;

constexpr int writerRecords = 100000;
constexpr int firstMark = 10000;

// The bare writer's document, laid out as the export lays out its own, up to
// its clinical data.
void startBareDocument(QXmlStreamWriter &w)
{
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ClinicalData"));
}

// The elements of one form's data for a record, with no rules.
void writeBareForm(QXmlStreamWriter &w, const OdmFormData *form, const Record &r)
{
    w.writeStartElement(QStringLiteral("FormData"));
    w.writeAttribute(QStringLiteral("FormOID"), form->FormOID);
    for (const OdmItemGroupData *g : form->getItemGroupDataList()) {
        w.writeStartElement(QStringLiteral("ItemGroupData"));
        w.writeAttribute(QStringLiteral("ItemGroupOID"), g->ItemGroupOID);
        for (const OdmItemData *item : g->getItemDataList()) {
            int p = item->ref->recordPosition;
            p = p == 99998 ? r.count() - 2 : p == 99999 ? r.count() - 1 : p;
            w.writeEmptyElement(QStringLiteral("ItemData"));
            w.writeAttribute(QStringLiteral("ItemOID"), item->ItemOID);
            w.writeAttribute(QStringLiteral("Value"), r.getField(unsigned(p)));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

constexpr int writerRounds = 3;

// The first form of an export's clinical data.
OdmFormData *firstForm(const VXodm &odm)
{
    return odm.getClinicalData()->getStudyEventDataList().first()->getFormDataList().first();
}

// An export's document model of the study's first form, its clinical data
// made; its first form is what both sides write.
OdmFormData *prepareOdm(VXodm &odm, Study *study, const QString &outputFile)
{
    odm.setStudy(study);
    if (!outputFile.isEmpty())
        odm.setOutputFile(outputFile);
    odm.addMetaData(1, 2);
    odm.createMetaData();
    odm.createClinicalData();
    return firstForm(odm);
}

// The records through the clinical data writer, into a file; its seconds.
// Where asked, the process's peak after the first mark and at the end.
double writeWithWriter(const QTemporaryDir &dir, Study *study, const std::vector<std::unique_ptr<Record>> &pool,
    long *peakAtFirst, long *peakAtLast)
{
    VXodm odm;
    OdmFormData *form = prepareOdm(odm, study, dir.filePath(QStringLiteral("writer.xml")));
    odm.saveOdmStart();
    odm.saveMetaData();
    std::vector<OdmFormKeys> keys;
    for (const auto &r : pool)
        keys.push_back({ quint64(r->getPatientID()), r->getVisitNumber(), r->getPlateNumber() });
    const auto t0 = Clock::now();
    for (int i = 0; i < writerRecords; ++i) {
        const size_t at = size_t(i % 1000);
        form->writeFormData(pool[at].get(), true, keys[at]);
        if (peakAtFirst && i + 1 == firstMark)
            *peakAtFirst = peakKb();
    }
    odm.saveOdmEnd();
    const auto t1 = Clock::now();
    if (peakAtLast)
        *peakAtLast = peakKb();
    return seconds(t0, t1);
}

// The same elements of the form from the same records, with no rules; its
// seconds.
double writeBare(const QTemporaryDir &dir, const OdmFormData *form, const std::vector<std::unique_ptr<Record>> &pool)
{
    QFile file(dir.filePath(QStringLiteral("bare.xml")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QXmlStreamWriter w(&file);
    startBareDocument(w);
    const auto t0 = Clock::now();
    for (int i = 0; i < writerRecords; ++i)
        writeBareForm(w, form, *pool[size_t(i % 1000)]);
    w.writeEndDocument();
    file.close();
    return seconds(t0, Clock::now());
}

void BM_OdmClinicalWriter(benchmark::State &state)
{
    bench::app();
    std::unique_ptr<Study> study = odmtest::demoStudy();
    QTemporaryDir dir;
    std::vector<std::unique_ptr<Record>> pool;
    for (int i = 0; i < 1000; ++i)
        pool.emplace_back(new Record(LocalLine::ofFile(vitalsLine(1001 + quint64(i), 1, i))));
    // The bare side's form, made as the writer's is.
    VXodm bareOdm;
    const OdmFormData *bareForm = prepareOdm(bareOdm, study.get(), QString());
    double writerTime = 1e9, bareTime = 1e9;
    long peakAtFirst = 0, peakAtLast = 0;
    for (auto _ : state) {
        // Three rounds, the two sides taking turns to go first, each side's
        // fastest counted: one busy moment of the disk under a single run
        // would decide the row alone. The peaks are those of the first
        // round, where the writer's memory grows if it grows at all.
        for (int round = 0; round < writerRounds; ++round)
            takeTurns(
                round,
                [&] {
                    writerTime = std::min(writerTime,
                        writeWithWriter(dir, study.get(), pool, round == 0 ? &peakAtFirst : nullptr,
                            round == 0 ? &peakAtLast : nullptr));
                },
                [&] { bareTime = std::min(bareTime, writeBare(dir, bareForm, pool)); });
    }
    const double ratio = bareTime > 0 ? writerTime / bareTime : 0;
    state.counters["records/s"] = writerRecords / writerTime;
    state.counters["bare records/s"] = writerRecords / bareTime;
    state.counters["peak kB at 10k"] = double(peakAtFirst);
    state.counters["peak kB at 100k"] = double(peakAtLast);
    benchSummary("ODM clinical data writer, 100,000 records",
        BenchFigure("%.0f records/s", writerRecords / writerTime).text,
        BenchFigure("%.0f records/s bare", writerRecords / bareTime).text, ratio, 1.5);
    // A ratio of the peaks would say nothing: the row shows the growth
    // against the 16 MB it may reach.
    const double growthMb = double(peakAtLast - peakAtFirst) / 1024.0;
    benchSummary("ODM writer peak memory, 10,000 to 100,000 records", BenchFigure("%+.1f MB", growthMb).text,
        "16 MB allowed", growthMb / 16.0 > 0 ? growthMb / 16.0 : 0.01, 1.0);
}
BENCHMARK(BM_OdmClinicalWriter)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int serverRecords = 10000;

// 2,500 subjects of sites 1 to 3, each with vital signs at visits 1 to 4.
QList<quint64> seededSubjects()
{
    QList<quint64> ids;
    for (quint64 base : { 1100ull, 2100ull, 3100ull })
        for (quint64 i = 0; i < 834 && ids.size() < serverRecords / 4; ++i)
            ids << base + i;
    return ids;
}

// Counts getrecord replies and keeps the record of the last one ("d|"
// line), null when it held none.
class RecordReader : public bench::Waiter
{
public:
    std::unique_ptr<Record> record;
    int records = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == DBEvent::EventType) {
            const QByteArray body = static_cast<DBEvent *>(e)->bodyBytes();
            record.reset();
            if (body.startsWith("d|")) {
                const qsizetype end = body.indexOf('\n');
                record = std::make_unique<Record>(
                    LocalLine::ofFile(QString::fromUtf8(body.mid(2, end < 0 ? -1 : end - 2)).trimmed()));
                ++records;
            }
        }
        return bench::Waiter::event(e);
    }
};

// A request of the server's log with the body it logged ("  body" line,
// line ends shown as \r and \n), empty when it logged none.
struct SentRequest
{
    QByteArray method;
    QByteArray target;
    QByteArray body;
};

// The export's subject search as the server logged it: every request before
// the first getrecord.
QList<SentRequest> loggedSearch(const QByteArray &log)
{
    QList<SentRequest> out;
    for (const QByteArray &line : log.split('\n')) {
        if (line.startsWith("  body ") && !out.isEmpty()) {
            out.last().body = line.mid(7).replace("\\r", "\r").replace("\\n", "\n");
            continue;
        }
        const qsizetype space = line.indexOf(' ');
        if (space <= 0 || line.startsWith(' '))
            continue;
        const QByteArray target = line.mid(space + 1);
        if (bench::commandOf(target) == "getrecord")
            break;
        out.append({ line.left(space), target, QByteArray() });
    }
    return out;
}

// Keeps the body of the last reply.
class ReplyKeeper : public bench::Waiter
{
public:
    QByteArray body;
    bool event(QEvent *e) override
    {
        if (e->type() == DBEvent::EventType)
            body = static_cast<DBEvent *>(e)->bodyBytes();
        return bench::Waiter::event(e);
    }
};

// The subjects of a search reply, a line per record ("id|..."), each once
// and in the order first named.
QList<quint64> bareSubjects(const QByteArray &reply)
{
    QList<quint64> out;
    QSet<quint64> seen;
    for (qsizetype at = 0; at < reply.size();) {
        qsizetype end = reply.indexOf('\n', at);
        end = end < 0 ? reply.size() : end;
        const QByteArray line = QByteArray::fromRawData(reply.constData() + at, end - at);
        at = end + 1;
        const qsizetype bar = line.indexOf('|');
        if (line.startsWith('#') || bar < 0 || line.indexOf('|', bar + 1) < 0)
            continue;
        bool ok = false;
        const quint64 id = line.left(bar).trimmed().toULongLong(&ok);
        if (ok && !seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
    }
    return out;
}

// The lines of a file's FormData elements, each without its indent.
QList<QByteArray> formDataOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> out;
    bool inForm = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        inForm = inForm || line.startsWith("<FormData ");
        if (inForm)
            out.append(line);
        if (line == "</FormData>")
            inForm = false;
    }
    return out;
}

// Whether the export wrote the forms the yardstick wrote: as many of them,
// and each of its lines in the yardstick's in the same order (the
// yardstick also writes the items the export's rules leave out, such as a
// choice left at its "no choice" code).
bool sameForms(const QList<QByteArray> &exported, const QList<QByteArray> &bare)
{
    const auto forms = [](const QList<QByteArray> &lines) {
        return std::count_if(
            lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("<FormData "); });
    };
    if (exported.isEmpty() || forms(exported) != forms(bare))
        return false;
    qsizetype at = 0;
    for (const QByteArray &line : exported) {
        while (at < bare.size() && bare.at(at) != line)
            ++at;
        if (at++ == bare.size())
            return false;
    }
    return true;
}

void BM_OdmServerExport(benchmark::State &state)
{
    ost::VxServerProcess *server = bench::server();
    if (!server) {
        state.SkipWithError("vxserver did not start");
        return;
    }
    const QList<quint64> ids = seededSubjects();
    {
        QFile records(server->dataDir() + QStringLiteral("/studies/254/records.txt"));
        records.open(QIODevice::Append);
        int i = 0;
        for (quint64 id : ids)
            for (unsigned visit = 1; visit <= 4; ++visit)
                records.write("d|" + vitalsLine(id, visit, i++).toUtf8() + "\n");
        records.close();
        QFile::remove(server->dataDir() + QStringLiteral("/store.sqlite"));
        if (!server->restart()) {
            state.SkipWithError("vxserver did not start again");
            return;
        }
    }
    QTemporaryDir dir;
    int written = 0;
    int bareRecords = 0;
    DemoSession s;
    if (!s.openStudy(server->port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))) {
        state.SkipWithError("no session");
        return;
    }
    // The export; the last one's writer stays, as the yardstick writes the
    // elements of its form.
    std::unique_ptr<VXodm> odm;
    QList<SentRequest> search;
    const auto runExport = [&]() {
        server->clearLog();
        const auto t0 = Clock::now();
        odm = std::make_unique<VXodm>();
        odm->setStudy(s.study.get());
        odm->setOutputFile(dir.filePath(QStringLiteral("export.xml")));
        odm->getSubjects(QString(),
            QStringLiteral("%1-%2,%3-%4,%5-%6")
                .arg(ids.first())
                .arg(1999)
                .arg(2100)
                .arg(2999)
                .arg(3100)
                .arg(ids.last()),
            QString(), QStringLiteral("2"));
        for (unsigned visit = 1; visit <= 4; ++visit)
            odm->addMetaData(visit, 2);
        odm->createMetaData();
        odm->createClinicalData();
        odm->saveOdmStart();
        odm->saveMetaData();
        written = odm->saveClinicalData();
        odm->saveOdmEnd();
        const double took = seconds(t0, Clock::now());
        search = loggedSearch(server->requestLog());
        return took;
    };
    // The yardstick: the export's subject search, the very request(s) it
    // sent as the server logged them, sent again as bare round trips and
    // the subjects read from the reply; then a getrecord round trip for
    // each of their pages, each reply's record line read, and the same
    // elements written from them by a bare QXmlStreamWriter into a file.
    QList<quint64> bareIds;
    const auto runBare = [&]() {
        OdmFormData *form = firstForm(*odm);
        RecordReader reader;
        QFile file(dir.filePath(QStringLiteral("bare.xml")));
        const auto t0 = Clock::now();
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QXmlStreamWriter w(&file);
        startBareDocument(w);
        ReplyKeeper found;
        for (const SentRequest &q : search) {
            const QString target = QString::fromUtf8(q.target);
            if (q.method == "POST")
                s.db->enqueue(&found, target, q.body);
            else
                s.db->enqueue(&found, target);
            found.waitFor(found.replies + 1);
        }
        bareIds = bareSubjects(found.body);
        int sent = 0;
        for (quint64 id : bareIds)
            for (unsigned visit = 1; visit <= 4; ++visit) {
                s.db->getRecord(&reader, id, 2, visit);
                reader.waitFor(++sent);
                if (reader.record)
                    writeBareForm(w, form, *reader.record);
            }
        w.writeEndDocument();
        file.close();
        bareRecords = reader.records;
        return seconds(t0, Clock::now());
    };
    // A round is two passes of each side, taking turns pass by pass, which
    // goes first changing from pass to pass (export, yardstick, yardstick,
    // export), so that neither finds the pages in the server's cache more
    // often and a burst of load on a shared machine falls on both; each
    // side's time a round is its two passes'.
    constexpr int passes = 2;
    RoundTimes exportTimes;
    RoundTimes bareTimes;
    int pass = 0;
    for (auto _ : state) {
        double exported = 0;
        double bare = 0;
        for (int turn = 0; turn < passes; ++turn) {
            takeTurns(
                pass++, [&] { exported += runExport(); }, [&] { bare += runBare(); });
        }
        exportTimes.add(exported);
        bareTimes.add(bare);
    }
    state.counters["subjects"] = written;
    QByteArray searched;
    for (const SentRequest &q : search)
        searched += (searched.isEmpty() ? "" : ", ") + q.method + ' ' + bench::commandOf(q.target);
    const bool alike = sameForms(
        formDataOf(dir.filePath(QStringLiteral("export.xml"))), formDataOf(dir.filePath(QStringLiteral("bare.xml"))));
    const double perRound = double(serverRecords) * passes;
    std::printf("ODM export: %d subjects written, %.0f records/s, median %.0f; bare: search sent again (%s), %lld "
                "subjects found, %d records read and written, %.0f records/s, median %.0f; the FormData of both "
                "files %s\n",
        written, perRound / exportTimes.best(), perRound / exportTimes.median(), searched.constData(),
        (long long)bareIds.size(), bareRecords, perRound / bareTimes.best(), perRound / bareTimes.median(),
        alike ? "alike" : "DIFFER");
    const BenchFigure figure("%.0f records/s", perRound / exportTimes.best());
    const BenchFigure yard("%.0f records/s (getrecord, bare writer)", perRound / bareTimes.best());
    if (!alike || bareIds != ids)
        benchSummaryMismatch("ODM export from vxserver, 10,000 records", figure.text, yard.text, 1.1,
            "the yardstick did not write what the export wrote");
    else
        benchSummaryRounds(
            "ODM export from vxserver, 10,000 records", figure.text, yard.text, exportTimes, bareTimes, 1.1);
}
BENCHMARK(BM_OdmServerExport)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
