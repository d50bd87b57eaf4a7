#include "model/PageReply.h"

#include "model/Study.h"
#include "model/WireText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>
#include <cstring>

namespace {

// The QC report plate: its pages are of no patient.
constexpr unsigned int qcReportPlate = 501;

// What a stream's device is read by at a time; a line longer than what is
// held asks for as much again.
constexpr qint64 readSize = 64 * 1024;

// A whole line of the reply, a line end after it. A byte-order mark at its
// start is the character U+FEFF, as the reply's text holds it there (the
// reply's own mark was passed over at its start).
QString lineText(QByteArrayView line)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(line);
}

// The reply's last line, without a line end: a character the end cuts off
// is no part of it, as a stream's decoder waits for its rest.
QString lastLineText(QByteArrayView line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(line);
}

// What the fields after the keys hold, in characters: withholding only
// empties fields.
qsizetype heldAfterKeys(const RecordFields &fields)
{
    qsizetype n = 0;
    for (qsizetype i = 7; i < fields.size(); ++i)
        n += fields.fieldSize(i);
    return n;
}

// The fields as a wire line's text after its tag, each closed by "|".
QString wireLine(const RecordFields &fields)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i)
        out += WireText::escape(fields.at(i)) + QLatin1Char('|');
    return out;
}

} // namespace

PageReply::PageReply(QTextStream &in, const Study *study)
    : study(study)
    , own(study)
{
    // The stream's device is read as the reply's bytes, from where the
    // stream stands: a stream's own decoder, which reads its device a piece
    // at a time, may lose the byte after a character cut at a piece's end.
    QIODevice *dev = in.device();
    const qint64 at = dev && dev->isReadable() ? in.pos() : -1;
    if (at >= 0 && (at == dev->pos() || (!dev->isSequential() && dev->seek(at)))) {
        atStart = at == 0;
        // A reply's buffer is read where its bytes are, without a copy.
        if (auto *buffer = qobject_cast<QBuffer *>(dev)) {
            held = buffer->data();
            rest = QByteArrayView(held).sliced(std::min(qsizetype(at), held.size()));
        } else {
            device = dev;
        }
        return;
    }
    stream = &in;
    // A reply is UTF-8 whatever its first bytes look like, as its bytes
    // are read.
    in.setEncoding(QStringConverter::Utf8);
    in.setAutoDetectUnicode(false);
}

PageReply::PageReply(QByteArrayView body, const Study *study)
    : rest(body)
    , study(study)
    , own(study)
{ }

PageReply::PageReply(QByteArrayView body, const BlindingTable &readers)
    : PageReply(body, nullptr)
{
    handed = &readers;
    recordFields = true;
}

const BlindingTable &PageReply::blinding() const
{
    // The study is not for a reader on a thread of its own to ask, nor is
    // a table that reads it.
    static const BlindingTable nothingKnown = BlindingTable::closed();
    if (handed)
        return handed->servesThreads() ? *handed : nothingKnown;
    return recordFields && study ? nothingKnown : own;
}

void PageReply::askedFor(long long pid, unsigned int visit, unsigned int plate)
{
    asked = true;
    askedPlateOnly = false;
    askedPid = pid;
    askedVisit = visit;
    askedPlate = plate;
}

void PageReply::askedForPlate(unsigned int plate)
{
    asked = true;
    askedPlateOnly = true;
    askedPid = 0;
    askedVisit = 0;
    askedPlate = plate;
}

void PageReply::readSearchRows(const QString &type)
{
    searchRows = true;
    searchWidth = BlindingTable::searchRowWidth(type);
    searchNotes = type != QLatin1String("data");
}

// Reads more of the stream's device behind what is not yet read; false
// once the device has no more.
bool PageReply::readMore()
{
    if (!device)
        return false;
    const QByteArray more = device->read(std::max(readSize, qint64(rest.size())));
    if (more.isEmpty()) {
        device = nullptr;
        return false;
    }
    QByteArray joined;
    joined.reserve(rest.size() + more.size());
    joined.append(rest.data(), rest.size());
    joined.append(more);
    held = std::move(joined);
    rest = held;
    return true;
}

// The end of the next line in rest; false where no line end is left.
bool PageReply::nextLineEnd(const char *&eol)
{
    if (atStart) {
        while (rest.size() < 3 && readMore()) { }
        atStart = false;
        if (rest.startsWith("\xEF\xBB\xBF"))
            rest = rest.sliced(3);
    }
    for (;;) {
        eol = rest.size() > scanned
            ? static_cast<const char *>(std::memchr(rest.data() + scanned, '\n', size_t(rest.size() - scanned)))
            : nullptr;
        if (eol) {
            scanned = 0;
            return true;
        }
        scanned = rest.size();
        if (!readMore())
            return false;
    }
}

bool PageReply::nextText(QString &text, QByteArrayView &bytes)
{
    bytes = QByteArrayView();
    plainLine = false;
    // The lines as a text stream reads them: each ends at "\n", one "\r"
    // before it or at the very end is no part of it (a second one is).
    if (stream)
        return stream->readLineInto(&text);
    const char *eol = nullptr;
    if (!nextLineEnd(eol)) {
        if (rest.isEmpty())
            return false;
        text = lastLineText(rest);
        rest = QByteArrayView();
        scanned = 0;
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return true;
    }
    const char *p = rest.data();
    QByteArrayView line(p, eol - p);
    rest = rest.sliced(eol - p + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    // A plain ASCII line reads alike from its bytes; its text is made only
    // where it is wanted.
    if (Record::readsAlikeFromBytes(line)) {
        bytes = line;
        text.clear();
        plainLine = true;
    } else {
        text = lineText(line);
    }
    return true;
}

bool PageReply::next(Line &line)
{
    QString text;
    QByteArrayView bytes;
    while (nextText(text, bytes)) {
        line = Line();
        if (take(line, text, bytes)) {
            if (copy)
                addToCopy(line);
            return true;
        }
    }
    return false;
}

QString PageReply::misfitCause(const Line &line) const
{
    if (line.fits)
        return QString();
    long long pid = pagePid;
    unsigned int visit = pageVisit;
    unsigned int plate = pagePlate;
    const char *what = QT_TRANSLATE_NOOP("PageReply", "record");
    if (line.query) {
        pid = line.query->pid;
        visit = line.query->visit;
        plate = line.query->plate;
        what = QT_TRANSLATE_NOOP("PageReply", "query");
    } else if (line.reason) {
        pid = line.reason->pid;
        visit = line.reason->visit;
        plate = line.reason->plate;
        what = QT_TRANSLATE_NOOP("PageReply", "reason");
    } else if (line.kind == 'i' || line.kind == 's') {
        const QStringList parts = line.kind == 'i' ? line.image.split(QLatin1Char('|')) : line.row;
        const bool image = line.kind == 'i';
        pid = parts.value(image ? 6 : 0).trimmed().toLongLong();
        visit = parts.value(image ? 5 : 1).trimmed().toUInt();
        plate = parts.value(image ? 4 : 2).trimmed().toUInt();
        what = image ? QT_TRANSLATE_NOOP("PageReply", "image") : QT_TRANSLATE_NOOP("PageReply", "row");
    }
    const auto keys
        = [](long long p, unsigned int v, unsigned int l) { return QStringLiteral("[%1,%2,%3]").arg(p).arg(v).arg(l); };
    const QString kind = QCoreApplication::translate("PageReply", what);
    // A record line too short to hold the keys names no page.
    const qsizetype fieldCount
        = line.record ? line.record->fields.size() : (line.kind == 'd' ? line.fields.texts().size() : qsizetype(7));
    if (asked && line.kind == 'd' && line.recordText.isNull() && fieldCount < 7)
        return QCoreApplication::translate("PageReply", "the server sent a record line that names no page for %1")
            .arg(askedPlateOnly
                    ? QCoreApplication::translate("PageReply", "plate %1").arg(askedPlate)
                    : QCoreApplication::translate("PageReply", "page %1").arg(keys(askedPid, askedVisit, askedPlate)));
    if (!ofItsPage(pid, visit, plate)) {
        if (askedPlateOnly)
            return QCoreApplication::translate(
                "PageReply", "the server sent a %1 line of page %2 in the listing of plate %3")
                .arg(kind, keys(pid, visit, plate))
                .arg(askedPlate);
        return QCoreApplication::translate("PageReply", "the server sent a %1 line of page %2 for page %3")
            .arg(kind, keys(pid, visit, plate), keys(askedPid, askedVisit, askedPlate));
    }
    return QCoreApplication::translate("PageReply", "the server's %1 line of page %2 does not fit plate %3")
        .arg(kind, keys(pid, visit, plate))
        .arg(plate);
}

void PageReply::keepCopy(PageCopy *into)
{
    copy = into;
    if (copy)
        *copy = PageCopy::nothingStored();
}

void PageReply::addToCopy(const Line &line)
{
    if (line.kind == 'd' && line.record)
        copy->add('d', line.record->getRecordString(), line.record->getModified());
    else if (line.query)
        copy->add('q', line.text, line.query->modified);
    else if (line.reason)
        copy->add('r', line.text, line.reason->modified);
}

bool PageReply::blindsNote(long long pid, unsigned int visit, unsigned int plate, int field) const
{
    if (field < 0)
        return false;
    // A note is withheld by its own keys, by those of the page it follows
    // and by those of the page asked for: wherever a reader may place it.
    const BlindingTable &table = blinding();
    return table.blindsField(pid, visit, plate, unsigned(field))
        || (inPage && table.blindsField(pagePid, pageVisit, pagePlate, unsigned(field)))
        || (asked
            && table.blindsField(
                askedPlateOnly ? pid : askedPid, askedPlateOnly ? visit : askedVisit, askedPlate, unsigned(field)));
}

// Whether a line of these keys is one of the page asked for (of the plate,
// where only the plate was asked); any is where nothing was asked.
bool PageReply::ofItsPage(long long pid, unsigned int visit, unsigned int plate) const
{
    return !asked || (plate == askedPlate && (askedPlateOnly || (pid == askedPid && visit == askedVisit)));
}

// Whether a line of these keys that does not fit is kept from the reader but
// for its keys: by its own keys, those of the page it follows and those of
// the page asked for, wherever a reader may place it.
bool PageReply::keepsMisfit(long long pid, unsigned int visit, unsigned int plate) const
{
    const BlindingTable &table = blinding();
    return table.keepsMisfitFrom(pid, visit, plate) || (inPage && table.keepsMisfitFrom(pagePid, pageVisit, pagePlate))
        || (asked
            && table.keepsMisfitFrom(askedPlateOnly ? pid : askedPid, askedPlateOnly ? visit : askedVisit, askedPlate));
}

bool PageReply::takeNote(Line &line, char kind)
{
    long long pid = 0;
    unsigned int visit = 0;
    unsigned int plate = 0;
    int field = -1;
    if (kind == 'q') {
        line.query = std::make_unique<QC_record>(line.text);
        pid = line.query->pid;
        visit = line.query->visit;
        plate = line.query->plate;
        field = line.query->field;
    } else {
        line.reason = std::make_unique<RSN_record>(line.text);
        pid = line.reason->pid;
        visit = line.reason->visit;
        plate = line.reason->plate;
        field = line.reason->field;
    }
    // A line too short to name its field names none.
    if (BlindingTable::fieldCount(line.text) < 8)
        field = -1;
    const BlindingTable &table = blinding();
    line.ofPage = ofItsPage(pid, visit, plate);
    line.fits = table.noteFits(kind, BlindingTable::fieldCount(line.text), plate, field) && line.ofPage
        && (!inPage || (pid == pagePid && visit == pageVisit && plate == pagePlate));
    // A listing of notes is of the patients' pages: one of the QC report
    // plate there stands for no page whose fields are known, and is none
    // for a user kept from blinded fields.
    if (bareKind && plate == qcReportPlate) {
        line.fits = false;
        if (table.keepsBlindedFrom(pid, visit, plate))
            return false;
    }
    if (!line.fits && keepsMisfit(pid, visit, plate))
        return false;
    return !blindsNote(pid, visit, plate, field);
}

bool PageReply::takeImage(Line &line, QString text)
{
    QStringList parts = text.split(QLatin1Char('|'));
    const bool closed = text.endsWith(QLatin1Char('|'));
    if (closed)
        parts.removeLast();
    const long long pid = parts.value(6).toLongLong();
    const unsigned int visit = parts.value(5).toUInt();
    const unsigned int plate = parts.value(4).toUInt();
    const BlindingTable &table = blinding();
    line.ofPage = ofItsPage(pid, visit, plate);
    line.fits = table.imageFits(parts.size(), plate) && line.ofPage;
    const bool keysOnly = !line.fits && keepsMisfit(pid, visit, plate);
    // The image's type, its last field, is no field of the plate.
    bool changed = false;
    for (qsizetype i = 7; i + 1 < parts.size(); ++i) {
        if (!parts.at(i).isEmpty() && (keysOnly || table.blindsField(pid, visit, plate, unsigned(i)))) {
            parts[i].clear();
            changed = true;
        }
    }
    if (changed)
        text = parts.join(QLatin1Char('|')) + (closed ? QStringLiteral("|") : QString());
    line.image = text;
    line.imageName = parts.value(2);
    return true;
}

bool PageReply::takeSearchRow(Line &line, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
        return false;
    line.row = trimmed.split(QLatin1Char('|'));
    if (trimmed.endsWith(QLatin1Char('|')))
        line.row.removeLast();
    bool okPid = false;
    bool okVisit = false;
    bool okPlate = false;
    const long long pid = line.row.value(0).trimmed().toLongLong(&okPid);
    const unsigned int visit = line.row.value(1).trimmed().toUInt(&okVisit);
    const unsigned int plate = line.row.value(2).trimmed().toUInt(&okPlate);
    // A row whose keys read as no page's names none.
    if (!okPid || !okVisit || !okPlate)
        return false;
    // A note's row names its field as the note's line does, the record
    // position less 2.
    bool okField = !searchNotes;
    const int field = searchNotes ? int(line.row.value(3).trimmed().toUInt(&okField) + 2u) : -1;
    const BlindingTable &table = blinding();
    const int plateWidth = table.recordFieldCount(plate);
    // A row of a plate the study lacks names no field the reader can know.
    const bool namesField = !searchNotes || plateWidth == 0 || (okField && table.namesField(plate, field));
    line.fits = searchWidth > 0 && line.row.size() == searchWidth && namesField && ofItsPage(pid, visit, plate);
    if (!line.fits && table.keepsMisfitFrom(pid, visit, plate))
        return false;
    return !(searchNotes && okField && table.blindsField(pid, visit, plate, unsigned(field)));
}

bool PageReply::takeRecordText(Line &line, QByteArrayView rest)
{
    if (rest.isEmpty() || rest.front() == '|' || rest.front() == '0')
        return false;
    if (std::memchr(rest.data(), '\\', size_t(rest.size())) || std::memchr(rest.data(), '\r', size_t(rest.size())))
        return false;
    const qsizetype lastBar = rest.lastIndexOf('|');
    if (lastBar < 0)
        return false;
    // The page's keys (plate, visit, patient id: fields 4 to 6) as its
    // record reads them; a page whose fields may be blinded is made a
    // record of, to be withheld.
    QByteArrayView keys[7];
    qsizetype from = 0;
    for (int i = 0; i < 7 && from <= rest.size(); ++i) {
        const qsizetype bar = rest.indexOf('|', from);
        keys[i] = rest.sliced(from, (bar < 0 ? rest.size() : bar) - from);
        from = bar < 0 ? rest.size() + 1 : bar + 1;
    }
    const long long pid = keys[6].toLongLong();
    const unsigned int visit = keys[5].toUInt();
    const unsigned int plate = keys[4].toUInt();
    // A line of a page that may be blinded, or that stands for one asked
    // that may be, is read whole to be judged and withheld.
    if (!ofItsPage(pid, visit, plate) || keepsMisfit(pid, visit, plate))
        return false;
    const qsizetype bars = rest.count('|');
    const int width = blinding().recordFieldCount(plate);
    line.fits = width == 0 || (rest.endsWith('|') ? bars : bars + 1) == width;
    line.recordText = QString::fromLatin1(rest.first(lastBar));
    inPage = true;
    pagePid = pid;
    pageVisit = visit;
    pagePlate = plate;
    return true;
}

bool PageReply::take(Line &line, const QString &text, QByteArrayView bytes)
{
    const bool plain = plainLine;
    const qsizetype size = plain ? bytes.size() : text.size();
    if (size == 0)
        return false;
    const auto at = [&](qsizetype i) { return plain ? QChar(QLatin1Char(bytes.at(i))) : text.at(i); };
    const QChar first = at(0);
    qsizetype skip = 2;
    if (searchRows) {
        line.kind = 's';
        return takeSearchRow(line, plain ? QString::fromLatin1(bytes) : text);
    }
    if (bareKind) {
        line.kind = bareKind;
        skip = 0;
    } else if ((bareRecords || newPages) && first.isDigit()) {
        line.kind = 'd';
        skip = 0;
    } else {
        if (size < 2 || at(1) != QLatin1Char('|') || first.unicode() > 0x7F)
            return false;
        line.kind = char(first.unicode());
    }
    if (recordsOnly && line.kind != 'd')
        return false;
    const auto restText = [&]() { return plain ? QString::fromLatin1(bytes.sliced(skip)) : text.mid(skip); };
    switch (line.kind) {
    case 'd': {
        if (plain && recordTexts && takeRecordText(line, bytes.sliced(skip)))
            return true;
        if (plain)
            line.bytes = bytes.sliced(skip);
        if (recordFields) {
            if (plain) {
                line.fields.fields = Record::readFields(line.bytes);
            } else {
                line.text = text.mid(skip);
                line.fields.fields = Record::readTextFields(line.text);
            }
        } else if (plain) {
            line.record.reset(new Record(line.bytes));
        } else {
            line.record.reset(new Record(text.mid(skip)));
        }
        // A lost page's marker: its status field is "0".
        const bool lost = !newPages && size > skip && at(skip) == QLatin1Char('0')
            && (size == skip + 1 || at(skip + 1) == QLatin1Char('|'));
        RecordFields &fields = line.record ? line.record->fields : line.fields.fields;
        const long long pid = Record::patientIdIn(fields);
        const unsigned int visit = Record::visitIn(fields);
        const unsigned int plate = Record::plateIn(fields);
        const BlindingTable &table = blinding();
        // The verdict comes before the line starts its page: a line of
        // another page than the one asked is judged by that one too.
        line.ofPage = ofItsPage(pid, visit, plate);
        line.fits = (newPages ? table.newPageFits(fields) : table.recordFits(fields)) && line.ofPage;
        const bool keysOnly = !line.fits && keepsMisfit(pid, visit, plate);
        inPage = true;
        pagePid = pid;
        pageVisit = visit;
        pagePlate = plate;
        const qsizetype held = lost ? heldAfterKeys(fields) : 0;
        if (keysOnly)
            BlindingTable::keepKeysOnly(fields);
        if (newPages)
            table.withholdNewPage(fields);
        else if (line.record)
            table.withhold(*line.record);
        else
            table.withhold(line.fields.fields);
        // A lost page's text is its line as the reader may see it.
        if (lost)
            line.lost = held == heldAfterKeys(fields) ? restText() : wireLine(fields);
        // A lost page's marker ends with its own stamps.
        line.plateWidth = lost ? 0 : table.recordFieldCount(pagePlate);
        if (line.record) {
            line.record->setPlateWidth(line.plateWidth);
            line.record->setReadFits(line.fits);
        } else {
            line.fields.width = line.plateWidth;
        }
        return true;
    }
    case 'i':
        return takeImage(line, restText());
    case 'q':
    case 'r':
        line.text = restText();
        return takeNote(line, line.kind);
    default:
        return false;
    }
}

Record *PageReply::imageRecord(const Line &line)
{
    return line.kind == 'i' ? Record::fromImageLine(line.image) : nullptr;
}
