// Writes the documents that the demo's record of patient 1001 carries as
// secondary images: a two-page PDF, a DICOM object of three frames and a
// short WAV tone. demo/start runs it when it makes a fresh seed:
//   vxdemodocs FOLDER
// writes FOLDER/2612_0600002.pdf, FOLDER/2612_0600003.dcm and
// FOLDER/2612_0600004.wav (the names the seed's "i|" lines give).

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>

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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vxdemodocs FOLDER\n");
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
