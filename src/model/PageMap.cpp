/*
 * Loads page-map lines of the form plates|visits|label and turns the label of a matching entry
 * into the text shown for a page. A lookup takes the first entry covering the plate and visit,
 * then replaces the % directives in its label with plate, visit or record values. An empty result
 * means that no label could be built: getLabel then uses the plate's description, while
 * getLabel4pdf returns the empty text. Map copies share the entry pointers, and expanding a label
 * through PageRecord::getLabel also stores the default text in the entry.
 */
#include "model/PageMap.h"

#include "model/LabelTemplate.h"
#include "model/MapFile.h"
#include "model/Record.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QtDebug>

PageRecord::PageRecord(const QString &line)
{
    // Exactly three non-empty parts are needed, so a label containing a bar is rejected too. The
    // entry then stays invalid and PageMap::load deletes it.
    const QStringList f = line.split(QLatin1Char('|'));
    if (f.size() != 3 || f.at(0).isEmpty() || f.at(1).isEmpty() || f.at(2).isEmpty())
        return;
    plateText = f.at(0);
    visitText = f.at(1);
    label = f.at(2);
    unsigned int pos = 0;
    valid = plates.updateList(plateText, pos) && visits.updateList(visitText, pos);
}

QString PageRecord::getLabel(
    const PageLabelPlate *plate, int visit, const QString &def, const Record *record, bool showValues)
{
    // get_substituted_label reads the default from this member, so it must be set before that
    // call.
    defaultText = def;
    if (!plate)
        return QString();
    // Visits are padded to five digits unless the visit is not in the barcode and record index 5
    // has a field; then that field's store length counts.
    int w = 5;
    if (!plate->labelSequenceCoded() && plate->labelFieldKind(5) != PageLabelPlate::NoField)
        w = plate->labelFieldStoreLen(5);
    return QString::fromUtf8(get_substituted_label(plate, visit, w, record, showValues));
}

namespace {

// The leading decimal digits of a value, as the C library would read them.
long long leadingNumber(const QString &v)
{
    long long n = 0;
    for (QChar c : v) {
        if (c < u'0' || c > u'9')
            break;
        // Once n reaches 100000000000 further digits are skipped, so a long run of digits cannot
        // overflow. "12abc" gives 12 and "abc" gives 0.
        if (n < 100000000000LL)
            n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

QByteArray PageRecord::get_substituted_label(
    const PageLabelPlate *plate, int visit, int w, const Record *record, bool showValues) const
{
    using namespace LabelTemplate;
    if (!plate)
        return QByteArray();
    const unsigned int P = plate->labelPlateNumber();
    // The scan works on bytes. The directive characters are ASCII, which never occurs inside a
    // multibyte UTF-8 character, so other text passes through whole.
    const QByteArray b = cutUtf8(label.toUtf8(), 255);
    const QByteArray pText = QByteArray::number(P);
    const QByteArray vText = QByteArray::number(visit);
    // A directive picks at most nine digits near either end of the padded
    // visit, so padding past 64 digits would add only zeros no directive
    // can reach; a store length from the setup never sizes a huge text.
    const QByteArray padV = padded(visit, qMin(w, 64));
    const QByteArray padP = padded(P, 3);
    const QByteArray def = defaultText.toUtf8();
    QByteArray out;
    const int n = int(b.size());
    for (int i = 0; i < n; ++i) {
        const char c = b.at(i);
        if (c != '%' || i + 1 >= n) {
            out += c;
            continue;
        }
        const char d = b.at(i + 1);
        if (d >= '0' && d <= '9') {
            int end = i + 1;
            long long N = 0;
            while (end < n && b.at(end) >= '0' && b.at(end) <= '9') {
                // The cap keeps N below 1000000000, so the later casts to int hold, while the
                // remaining digits are still consumed as part of the directive.
                if (N < 100000000LL)
                    N = N * 10 + (b.at(end) - '0');
                ++end;
            }
            const bool decode = end + 1 < n && b.at(end) == ':' && b.at(end + 1) == 'd';
            // With neither a default nor a usable record the whole label is given up, even for %5
            // and %6, which could be answered from the plate and visit.
            if (def.isEmpty() && (!record || record->isLost(false) || record->count() == 0))
                return QByteArray();
            bool have = false;
            QString value;
            // N counts from 1 and getField from 0. Of a lost record only the first seven fields
            // are used; %5 and %6 fall back to the arguments when the record does not supply them.
            if (record && N >= 1 && N <= record->count() && !(record->isLost(false) && N > 7)) {
                value = record->getField(unsigned(N - 1));
                have = true;
            } else if (N == 5) {
                value = QString::number(P);
                have = true;
            } else if (N == 6) {
                value = QString::number(visit);
                have = true;
            }
            // Masking comes before the test for an empty value, so an empty field shows XXX rather
            // than the default. As XXX starts with no digit, it is not decoded either.
            if (have && !showValues)
                value = QStringLiteral("XXX");
            // Leaves i on the directive's last byte, as the loop adds one. For "%12:d" at 0, end
            // is 3 and i becomes 4, the d.
            i = (decode ? end + 2 : end) - 1;
            // One directive without a value empties the whole label, unless a default can take its
            // place.
            if (!have || value.isEmpty()) {
                if (def.isEmpty())
                    return QByteArray();
                out += def;
                continue;
            }
            // isDigit also accepts digits of other scripts, which leadingNumber does not read,
            // hence the limit to ASCII. Values starting otherwise stay as stored.
            if (decode && !value.isEmpty() && value.at(0).isDigit() && value.at(0).unicode() < 128) {
                const int idx = int(N - 1);
                const long long num = leadingNumber(value);
                switch (plate->labelFieldKind(idx)) {
                case PageLabelPlate::CheckField:
                    // Anything but the value of coding 1 counts as unchecked and gets the label of
                    // coding 0.
                    value = plate->labelCodingLabel(idx, num == plate->labelCodingValue(idx, 1) ? 1 : 0);
                    break;
                case PageLabelPlate::ChoiceField: {
                    const int codings = plate->labelCodingCount(idx);
                    // The count itself is included as an index. The first matching coding wins,
                    // and without a match the stored value is shown.
                    for (int k = 0; k <= codings; ++k) {
                        if (plate->labelCodingValue(idx, k) == num) {
                            value = plate->labelCodingLabel(idx, k);
                            break;
                        }
                    }
                    break;
                }
                default:
                    break;
                }
            }
            out += value.toUtf8();
            continue;
        }
        if (d == 'P') {
            out += pText;
            i += 1;
            continue;
        }
        if (d == 'S') {
            out += vText;
            i += 1;
            continue;
        }
        if (d == '{') {
            if (i + 7 < n && b.at(i + 7) == '}') {
                // When the slice cannot be read only the percent sign is copied, and the rest of
                // the directive follows as plain text.
                if (visitSlice(b, i, padV, w, out))
                    i += 7;
                else
                    out += c;
                continue;
            }
            if (i + 5 < n && b.at(i + 5) == '}') {
                int pos = i + 2;
                char ch = 0;
                long long k = 0;
                bool done = false;
                if (readChar(b, pos, ch) && readDot(b, pos) && readNumber(b, pos, k)) {
                    if (k >= 1 && ch == 'P' && k <= 3) {
                        // Letter first takes the last k digits: plate 7 is padded to 007, so k = 2
                        // gives 07. Number first, handled further down, takes the first k and
                        // gives 00.
                        out += padP.mid(int(3 - k), int(k));
                        done = true;
                    } else if (k >= 1 && ch == 'S' && k <= w) {
                        // Beyond a width of 64 padV is shorter than w, so an offset of w - k would
                        // miss the digits; counting from the right still finds them.
                        out += w > 64 ? padV.right(int(k)) : padV.mid(int(w - k), int(k));
                        done = true;
                    }
                } else {
                    // The failed first attempt may have moved pos, so the number-first reading
                    // starts again after the brace.
                    pos = i + 2;
                    if (readNumber(b, pos, k) && readDot(b, pos) && readChar(b, pos, ch) && k >= 1) {
                        if (ch == 'P' && k <= 3) {
                            out += padP.left(int(k));
                            done = true;
                        } else if (ch == 'S' && k <= w) {
                            out += padV.left(int(k));
                            done = true;
                        }
                    }
                }
                if (done) {
                    i += 5;
                    continue;
                }
                out += c;
                continue;
            }
            if (i + 3 < n && b.at(i + 3) == '}' && (b.at(i + 2) == 'S' || b.at(i + 2) == 'P')) {
                out += b.at(i + 2) == 'S' ? vText : pText;
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return cutUtf8(out, 16383);
}

void PageMap::load(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        // Lines are appended in file order to entries already present, and that order decides
        // which entry a lookup finds.
        auto *r = new PageRecord(stream.readLine());
        if (r->valid)
            records.append(r);
        else
            delete r;
    }
}

bool PageMap::load(const QString &fileName)
{
    return loadMapFile(*this, fileName, true);
}

PageRecord *PageMap::getPageRecord(int plate, int visit) const
{
    // The first match wins, so an entry for a few visits must stand before one whose ranges also
    // cover them.
    for (PageRecord *r : records) {
        if (r->hasPlate(unsigned(plate)) && r->hasVisit(unsigned(visit)))
            return r;
    }
    return nullptr;
}

QString PageMap::getLabel(
    const PageLabelPlate *plate, int visit, const QString &defaultText, const Record *record, bool showValues) const
{
    if (!plate)
        return QString();
    QString label;
    if (PageRecord *r = getPageRecord(int(plate->labelPlateNumber()), visit))
        label = r->getLabel(plate, visit, defaultText, record, showValues);
    if (label.isEmpty())
        label = plate->labelDescription();
    return label;
}

QString PageMap::getLabel4pdf(
    const PageLabelPlate *plate, int visit, const QString &defaultText, const Record *record) const
{
    if (!plate)
        return QString();
    // Values are always shown here, with no masking.
    if (PageRecord *r = getPageRecord(int(plate->labelPlateNumber()), visit))
        return r->getLabel(plate, visit, defaultText, record, true);
    return QString();
}

bool PageMap::isRefField(int plate, int visit, int &index) const
{
    const PageRecord *r = getPageRecord(plate, visit);
    if (!r)
        return false;
    const QString &l = r->label;
    qsizetype i = 0;
    while (i < l.size()) {
        if (l.at(i) != u'%') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        QString digits;
        while (j < l.size() && l.at(j).isNumber()) {
            digits += l.at(j);
            ++j;
        }
        if (!digits.isEmpty()) {
            // Only the first numbered directive is reported, as a zero-based index: "Visit %S %12"
            // gives 11. Without one, index is left untouched.
            index = digits.toInt() - 1;
            return true;
        }
        i += 2;
    }
    return false;
}

void PageMap::dump() const
{
    qDebug("\nVXpage_map: %d valid entries", int(records.size()));
    qDebug("  Plate  Visit  Label");
    qDebug("  -----  -----  --------------------------");
    for (const PageRecord *r : records)
        qDebug("  %-5s  %-5s  %s", r->plateText.toUtf8().constData(), r->visitText.toUtf8().constData(),
            r->label.toUtf8().constData());
}

void PageMap::deleteRecords()
{
    // Copies of the map still list the destroyed entries afterwards, so they must not be used any
    // more.
    qDeleteAll(records);
    records.clear();
}
