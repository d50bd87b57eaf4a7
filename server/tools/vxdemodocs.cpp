// Writes the documents that the demo's record of patient 1001 carries as
// secondary images: a two-page PDF, a DICOM object of three frames and a
// short WAV tone. demo/start runs it when it makes a fresh seed:
//   vxdemodocs FOLDER
// writes FOLDER/2612_0600002.pdf, FOLDER/2612_0600003.dcm and
// FOLDER/2612_0600004.wav (the names the seed's "i|" lines give).
// It also writes the barcoded CRF pages of patient 1001 that the demo offers
// to Import Patient CRFs, made by Ghostscript from PostScript:
//   vxdemodocs --crfs BKGD_FOLDER PDF
// draws each page's plate background from BKGD_FOLDER/pltNNN.png under the
// registration bar and the page's V3 symbol (the pages crfPages names).
// And it gives the vital signs plate of a copy of the demo study its
// electronic signature fields (name, date and time, after the smoker box),
// widening that plate's seed records to match, drawing the plate's page
// anew with their labels, and gives the monitor the right that asks the
// signature password at a save:
//   vxdemodocs --signature STUDY_FOLDER

#include "BarRows.h"
#include "PageLines.h"
#include "PlateBackground.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIODevice>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// ---- PDF: every object's offset goes into the cross-reference table ----

QByteArray pdfDocument()
{
    const QList<QByteArray> pageTexts
        = { "Demo patient 1001 - discharge letter, page 1", "Demo patient 1001 - discharge letter, page 2" };
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>";
    for (int i = 0; i < 2; ++i)
        objects << QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R "
                              ">> >> /Contents ")
                + QByteArray::number(6 + i) + " 0 R >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (const QByteArray &text : pageTexts) {
        const QByteArray stream = "BT /F1 20 Tf 72 700 Td (" + text + ") Tj ET\n0 0 1 RG 4 w 72 650 m 540 650 l S\n";
        objects << "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream";
    }
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << int(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = int(out.size());
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// ---- DICOM: explicit VR little endian, elements in tag order ----

void putTag(QByteArray &out, quint16 group, quint16 element, const char vr[2], const QByteArray &value)
{
    QByteArray v = value;
    if (v.size() % 2)
        v += (qstrncmp(vr, "UI", 2) == 0 || qstrncmp(vr, "OB", 2) == 0) ? '\0' : ' ';
    QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
    s.setByteOrder(QDataStream::LittleEndian);
    s << group << element;
    s.writeRawData(vr, 2);
    if (qstrncmp(vr, "OB", 2) == 0)
        s << quint16(0) << quint32(v.size());
    else
        s << quint16(v.size());
    s.writeRawData(v.constData(), int(v.size()));
}

QByteArray us(quint16 n)
{
    QByteArray b(2, '\0');
    b[0] = char(n & 0xff);
    b[1] = char(n >> 8);
    return b;
}

QByteArray dicomObject()
{
    const QByteArray sopClass = "1.2.840.10008.5.1.4.1.1.7";
    const QByteArray instance = "1.2.826.0.1.3680043.2.1125.254.1001.3";
    const int rows = 96;
    const int cols = 128;
    const int frames = 3;

    QByteArray meta;
    putTag(meta, 0x0002, 0x0001, "OB", QByteArray("\0\1", 2));
    putTag(meta, 0x0002, 0x0002, "UI", sopClass);
    putTag(meta, 0x0002, 0x0003, "UI", instance);
    putTag(meta, 0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1");
    putTag(meta, 0x0002, 0x0012, "UI", "1.2.826.0.1.3680043.2.1125.1");
    QByteArray length(4, '\0');
    for (int i = 0; i < 4; ++i)
        length[i] = char((meta.size() >> (8 * i)) & 0xff);

    QByteArray out(128, '\0');
    out += "DICM";
    putTag(out, 0x0002, 0x0000, "UL", length);
    out += meta;
    putTag(out, 0x0008, 0x0016, "UI", sopClass);
    putTag(out, 0x0008, 0x0018, "UI", instance);
    putTag(out, 0x0008, 0x0060, "CS", "OT");
    putTag(out, 0x0008, 0x103E, "LO", "Demo cine loop");
    putTag(out, 0x0008, 0x2144, "IS", "2");
    putTag(out, 0x0010, 0x0010, "PN", "DEMO^PATIENT");
    putTag(out, 0x0010, 0x0020, "LO", "1001");
    putTag(out, 0x0028, 0x0002, "US", us(1));
    putTag(out, 0x0028, 0x0004, "CS", "MONOCHROME2");
    putTag(out, 0x0028, 0x0008, "IS", QByteArray::number(frames));
    putTag(out, 0x0028, 0x0010, "US", us(rows));
    putTag(out, 0x0028, 0x0011, "US", us(cols));
    putTag(out, 0x0028, 0x0100, "US", us(8));
    putTag(out, 0x0028, 0x0101, "US", us(8));
    putTag(out, 0x0028, 0x0102, "US", us(7));
    putTag(out, 0x0028, 0x0103, "US", us(0));
    // Each frame a grey ramp with a bright disc that moves from frame to
    // frame, so the frames are told apart when they play.
    QByteArray pixels;
    pixels.reserve(rows * cols * frames);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const int cx = 24 + f * 40;
                const int d2 = (x - cx) * (x - cx) + (y - rows / 2) * (y - rows / 2);
                pixels += char(d2 < 18 * 18 ? 250 : (x * 160) / cols + 20);
            }
    putTag(out, 0x7FE0, 0x0010, "OB", pixels);
    return out;
}

// ---- WAV: mono 16-bit PCM ----

QByteArray wavTone()
{
    const int rate = 8000;
    const int samples = rate * 2;
    QByteArray pcm;
    QDataStream p(&pcm, QIODevice::WriteOnly);
    p.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < samples; ++i)
        p << qint16(6000 * std::sin(2 * M_PI * 440.0 * i / rate));
    QByteArray wav;
    QDataStream w(&wav, QIODevice::WriteOnly);
    w.setByteOrder(QDataStream::LittleEndian);
    w.writeRawData("RIFF", 4);
    w << quint32(36 + pcm.size());
    w.writeRawData("WAVEfmt ", 8);
    w << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    w.writeRawData("data", 4);
    w << quint32(pcm.size());
    wav += pcm;
    return wav;
}

// ---- Barcoded CRF pages: PostScript that Ghostscript turns into a PDF ----

struct CrfPage
{
    int plate;
    int visit;
};

// Week 4 of patient 1001 of study 254: the vital signs and an adverse event
// page, neither filed yet, both plates the visit map expects at that visit.
const int crfStudy = 254;
const CrfPage crfPages[] = { { 2, 4 }, { 3, 4 } };

// The plate's background under the symbol, one pixel to a pixel of the page
// as the import reads it: its top left at column 8, row 90 (below the
// symbol; rows beyond the page are cut), and painted only where the
// background is darker than mid grey, so that it covers no bar. Nothing
// when the background cannot be read.
QByteArray psBackground(const QString &file)
{
    const QImage page = QImage(file).convertToFormat(QImage::Format_Grayscale8);
    if (page.isNull())
        return QByteArray();
    const QByteArray w = QByteArray::number(page.width());
    const QByteArray h = QByteArray::number(page.height());
    QByteArray out = "gsave 8 90 translate " + w + " " + h + " scale\n" + w + " " + h + " true [" + w + " 0 0 " + h
        + " 0 0]\n{currentfile " + QByteArray::number((page.width() + 7) / 8)
        + " string readhexstring pop} imagemask\n";
    static const char hex[] = "0123456789abcdef";
    for (int y = 0; y < page.height(); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x0 = 0; x0 < page.width(); x0 += 8) {
            int byte = 0;
            for (int b = 0; b < 8; ++b)
                byte = (byte << 1) | (x0 + b < page.width() && line[x0 + b] < 128 ? 1 : 0);
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
        out += '\n';
    }
    return out + "grestore\n";
}

QByteArray crfPostScript(const QString &bkgdDir)
{
    QByteArray out = barrows::psProlog();
    for (const CrfPage &p : crfPages) {
        out += barrows::psPageBegin();
        out += barrows::psSymbol(barrows::v3Runs(crfStudy, p.plate, p.visit));
        out += psBackground(bkgdDir + QStringLiteral("/plt")
            + QString::number(p.plate).rightJustified(3, QLatin1Char('0')) + QStringLiteral(".png"));
        out += barrows::psPageEnd();
    }
    return out;
}

int writeCrfs(const QString &bkgdDir, const QString &pdf)
{
    QTemporaryDir tmp;
    const QString ps = tmp.path() + QStringLiteral("/crfs.ps");
    if (!tmp.isValid() || !writeFile(ps, crfPostScript(bkgdDir)) || !QDir().mkpath(QFileInfo(pdf).absolutePath())) {
        std::fprintf(stderr, "vxdemodocs: cannot write the CRF pages\n");
        return 1;
    }
    QProcess gs;
    gs.setProcessChannelMode(QProcess::ForwardedChannels);
    gs.start(QStringLiteral("/usr/bin/gs"),
        { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
            QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOutputFile=") + pdf, ps });
    if (!gs.waitForFinished(60000) || gs.exitStatus() != QProcess::NormalExit || gs.exitCode() != 0) {
        gs.kill();
        QFile::remove(pdf);
        std::fprintf(stderr, "vxdemodocs: Ghostscript could not write %s\n", qPrintable(pdf));
        return 1;
    }
    return 0;
}

// ---- the vital signs plate's signature fields ----

constexpr int vitalsPlate = 2;
constexpr int vitalsModule = 3;

// Each placed field's inheritance bits follow a field of the same kind that
// the demo places already (initials, visit date, time of consent).
QJsonObject moduleField(int id, const char *name, const char *alias, const char *description, const char *type,
    const char *style, const char *use)
{
    QJsonObject f;
    f.insert(QStringLiteral("id"), id);
    f.insert(QStringLiteral("name"), QLatin1String(name));
    f.insert(QStringLiteral("alias"), QLatin1String(alias));
    f.insert(QStringLiteral("description"), QLatin1String(description));
    f.insert(QStringLiteral("prompt"), QLatin1String(description));
    f.insert(QStringLiteral("type"), QLatin1String(type));
    f.insert(QStringLiteral("styleName"), QLatin1String(style));
    f.insert(QStringLiteral("lockedBitmap"), QStringLiteral("0"));
    f.insert(QStringLiteral("inheritedBitmap"), QStringLiteral("0"));
    f.insert(QStringLiteral("required"), QStringLiteral("Optional"));
    f.insert(QStringLiteral("use"), QLatin1String(use));
    return f;
}

QJsonObject placedField(const QJsonObject &source, int id, int number, int y, int width, const char *bitmap)
{
    QJsonObject f;
    for (const char *key : { "name", "alias", "description", "prompt", "required", "use", "store", "format" })
        if (source.contains(QLatin1String(key)))
            f.insert(QLatin1String(key), source.value(QLatin1String(key)));
    if (source.contains(QStringLiteral("store")))
        f.insert(QStringLiteral("display"), source.value(QStringLiteral("store")));
    f.insert(QStringLiteral("fieldId"), source.value(QStringLiteral("id")));
    f.insert(QStringLiteral("id"), id);
    f.insert(QStringLiteral("number"), number);
    f.insert(QStringLiteral("onCrfRect"), true);
    f.insert(
        QStringLiteral("rects"), QJsonArray { QJsonObject { { "x", 380 }, { "y", y }, { "w", width }, { "h", 32 } } });
    f.insert(QStringLiteral("inheritedBitmap"), QLatin1String(bitmap));
    return f;
}

int addSignatureFields(const QString &studyDir)
{
    const QString setupPath = studyDir + QStringLiteral("/setup.json");
    const QString recordsPath = studyDir + QStringLiteral("/records.txt");
    QFile setupFile(setupPath);
    QFile recordsFile(recordsPath);
    if (!setupFile.open(QIODevice::ReadOnly) || !recordsFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "vxdemodocs: %s holds no setup.json and records.txt\n", qPrintable(studyDir));
        return 1;
    }
    QJsonObject root = QJsonDocument::fromJson(setupFile.readAll()).object();
    setupFile.close();
    QJsonObject study = root.value(QStringLiteral("study")).toObject();
    QJsonArray modules = study.value(QStringLiteral("modules")).toArray();
    QJsonArray plates = study.value(QStringLiteral("plates")).toArray();

    int nextModuleFieldId = 0;
    int moduleAt = -1;
    for (int i = 0; i < modules.size(); ++i) {
        const QJsonObject m = modules.at(i).toObject();
        if (m.value(QStringLiteral("id")).toInt() == vitalsModule)
            moduleAt = i;
        for (const QJsonValue &f : m.value(QStringLiteral("fields")).toArray())
            nextModuleFieldId = qMax(nextModuleFieldId, f.toObject().value(QStringLiteral("id")).toInt() + 1);
    }
    int plateAt = -1;
    for (int i = 0; i < plates.size(); ++i)
        if (plates.at(i).toObject().value(QStringLiteral("number")).toInt() == vitalsPlate)
            plateAt = i;
    if (moduleAt < 0 || plateAt < 0) {
        std::fprintf(stderr, "vxdemodocs: the study has no vital signs plate\n");
        return 1;
    }
    QJsonObject module = modules.at(moduleAt).toObject();
    QJsonArray moduleFields = module.value(QStringLiteral("fields")).toArray();
    for (const QJsonValue &f : moduleFields)
        if (f.toObject().value(QStringLiteral("name")).toString() == QLatin1String("SIGNAME"))
            return 0; // given already

    QJsonObject name = moduleField(
        nextModuleFieldId, "SIGNAME", "SignatureName", "Signature name", "String", "SimpleString", "eSignature Name");
    name.insert(QStringLiteral("store"), 20);
    QJsonObject date = moduleField(
        nextModuleFieldId + 1, "SIGDATE", "SignatureDate", "Signature date", "Date", "SimpleDate", "eSignature Date");
    date.insert(QStringLiteral("store"), 10);
    date.insert(QStringLiteral("format"), QStringLiteral("dd/mm/yyyy"));
    QJsonObject time = moduleField(
        nextModuleFieldId + 2, "SIGTIME", "SignatureTime", "Signature time", "Time", "SimpleTime", "eSignature Time");
    time.insert(QStringLiteral("format"), QStringLiteral("hh:mm"));
    moduleFields << name << date << time;
    module.insert(QStringLiteral("fields"), moduleFields);
    modules.replace(moduleAt, module);

    QJsonObject plate = plates.at(plateAt).toObject();
    QJsonArray refs = plate.value(QStringLiteral("moduleRefs")).toArray();
    int placed = 0;
    int lastNumber = 0;
    int refAt = -1;
    for (int i = 0; i < refs.size(); ++i) {
        const QJsonObject ref = refs.at(i).toObject();
        if (ref.value(QStringLiteral("moduleId")).toInt() == vitalsModule)
            refAt = i;
        for (const QJsonValue &f : ref.value(QStringLiteral("fieldRefs")).toArray()) {
            ++placed;
            lastNumber = qMax(lastNumber, f.toObject().value(QStringLiteral("number")).toInt());
        }
    }
    if (refAt < 0) {
        std::fprintf(stderr, "vxdemodocs: the vital signs plate does not place its module\n");
        return 1;
    }
    const int nextId = study.value(QStringLiteral("nextFieldId")).toInt();
    QJsonObject ref = refs.at(refAt).toObject();
    QJsonArray fieldRefs = ref.value(QStringLiteral("fieldRefs")).toArray();
    fieldRefs << placedField(name, nextId, lastNumber + 1, 660, 220, "1110101111111111111110011000")
              << placedField(date, nextId + 1, lastNumber + 2, 730, 130, "1110101111001111111110011000")
              << placedField(time, nextId + 2, lastNumber + 3, 800, 80, "1110111111011111111110011000");
    ref.insert(QStringLiteral("fieldRefs"), fieldRefs);
    refs.replace(refAt, ref);
    plate.insert(QStringLiteral("moduleRefs"), refs);
    plates.replace(plateAt, plate);
    study.insert(QStringLiteral("modules"), modules);
    study.insert(QStringLiteral("plates"), plates);
    study.insert(QStringLiteral("nextFieldId"), nextId + 3);
    root.insert(QStringLiteral("study"), study);

    // A record of the plate has its placed fields, the keys and the three
    // stamps: the signature fields go before the stamps, empty. Lost-page
    // markers keep their own shorter form.
    const int oldCount = placed + 8;
    QByteArray records;
    const QList<QByteArray> lines = recordsFile.readAll().split('\n');
    recordsFile.close();
    for (int i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines.at(i));
        const bool page = line.startsWith(QLatin1String("d|")) || line.startsWith(QLatin1String("i|"));
        QStringList f = page ? splitFields(line.mid(2)) : QStringList();
        if (f.size() == oldCount && f.at(4).toInt() == vitalsPlate) {
            for (int k = 0; k < 3; ++k)
                f.insert(oldCount - 3, QString());
            line = line.left(2) + joinFields(f);
        }
        records += line.toUtf8();
        if (i + 1 < lines.size())
            records += '\n';
    }
    // A received page of the plate waiting in the fax queue has its keys,
    // its fax and time of receipt, and the values a record holds between
    // its keys and its stamps: it gains the signature fields at their end,
    // empty, so that the page fits the plate as it now is.
    const QString incomingPath = studyDir + QStringLiteral("/incoming");
    QFile incomingFile(incomingPath);
    QByteArray incoming;
    const bool queued = incomingFile.open(QIODevice::ReadOnly);
    if (queued) {
        const QList<QByteArray> faxLines = incomingFile.readAll().split('\n');
        incomingFile.close();
        for (int i = 0; i < faxLines.size(); ++i) {
            QByteArray line = faxLines.at(i);
            QList<QByteArray> f = line.split('|');
            if (!f.isEmpty() && f.last().isEmpty())
                f.removeLast();
            if (f.size() == 6 + oldCount - 10 && f.at(3).toInt() == vitalsPlate)
                line = f.join('|') + "||||";
            incoming += line;
            if (i + 1 < faxLines.size())
                incoming += '\n';
        }
    }
    // The monitor's data rights gain 5: a save asks for the signature
    // password, which a signed page needs.
    const QString permsPath = studyDir + QStringLiteral("/perms/monitor.xml");
    QFile permsFile(permsPath);
    QByteArray perms = permsFile.open(QIODevice::ReadOnly) ? permsFile.readAll() : QByteArray();
    permsFile.close();
    perms.replace("<DATA>1,2,3,4</DATA>", "<DATA>1,2,3,4,5</DATA>");
    // The plate's page is drawn again from the plate as it now is: the new
    // fields' labels stand beside their boxes, as every other field's do.
    if (!writeFile(setupPath, QJsonDocument(root).toJson(QJsonDocument::Indented)) || !writeFile(recordsPath, records)
        || perms.isEmpty() || !writeFile(permsPath, perms) || (queued && !writeFile(incomingPath, incoming))
        || !drawPlateBackground(
            plate, studyDir + QStringLiteral("/bkgd"), study.value(QStringLiteral("name")).toString())) {
        std::fprintf(stderr, "vxdemodocs: cannot write into %s\n", qPrintable(studyDir));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--crfs") == 0)
        return writeCrfs(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--signature") == 0) {
        // The plate's page is drawn with text, which needs the fonts of a
        // GUI application (one without a screen).
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return addSignatureFields(QString::fromLocal8Bit(argv[2]));
    }
    if (argc != 2) {
        std::fprintf(stderr,
            "usage: vxdemodocs FOLDER\n       vxdemodocs --crfs BKGD_FOLDER PDF\n       vxdemodocs --signature "
            "STUDY_FOLDER\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const bool ok = writeFile(dir + QStringLiteral("/2612_0600002.pdf"), pdfDocument())
        && writeFile(dir + QStringLiteral("/2612_0600003.dcm"), dicomObject())
        && writeFile(dir + QStringLiteral("/2612_0600004.wav"), wavTone());
    if (!ok) {
        std::fprintf(stderr, "vxdemodocs: cannot write the documents into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
