// Field values on a printed page: the boxes of each field filled with its
// state colour, outlined, underlined or masked, and the value written into
// them by the field's type and format. Coordinates are page-image pixels.

#include "output/gui/EdcPrint.h"

#include "entry/EDC.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "util/TextFunctions.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <cmath>

namespace {

const int kLeftCentredUnclipped = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
const int kCentredUnclipped = Qt::AlignCenter | Qt::TextDontClip;
const int kLeftCentred = Qt::AlignLeft | Qt::AlignVCenter;
const int kCentred = Qt::AlignCenter;
const int kBottomLeft = Qt::AlignLeft | Qt::AlignBottom;
const int kWrappedBottomLeft = Qt::TextWordWrap | Qt::TextDontClip | Qt::AlignLeft | Qt::AlignBottom;
const int kWrappedFitted = Qt::TextWordWrap | Qt::TextDontClip | Qt::AlignLeft | Qt::AlignBottom | Qt::AlignVCenter;

QPen outlinePen()
{
    return QPen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QRect unionOf(const QList<QRect> &boxes)
{
    QRect u;
    for (const QRect &r : boxes)
        u = u.isValid() ? u.united(r) : r;
    return u;
}

// Character i of the text in box i.
void perCharacter(QPainter *p, const QList<QRect> &boxes, const QString &text)
{
    const int n = int(qMin<qsizetype>(boxes.size(), text.size()));
    for (int i = 0; i < n; ++i) {
        const QRect &b = boxes.at(i);
        p->drawText(b, b.width() < (3 * b.height()) / 2 ? kCentred : kLeftCentred, text.mid(i, 1));
    }
}

QFont fontOfSize(int size)
{
    QFont font(EDC_PRINT_FONT);
    font.setPointSize(qMax(1, size));
    return font;
}

// A reason of status "Pending delete" counts as none.
const RSN_record *fieldReason(const Record *r, unsigned int position)
{
    const RSN_record *rsn = r->getRSN(position, true);
    return rsn && rsn->status != 4 ? rsn : nullptr;
}

} // namespace

QFont EdcPrint::printFont(int size) const
{
    return fontOfSize(size);
}

bool EdcPrint::userSeesBlinded(const Record *r) const
{
    return seesBlindedValues(study.data(), r);
}

void EdcPrint::getFontSize(QPainter *p)
{
    const QStringList families = QFontDatabase::families();
    const bool mingLiU = dataEntryFont().family() == QLatin1String("MingLiU");
    const QStringList wanted
        = { QStringLiteral("Century Gothic"), QStringLiteral("MingLiU"), QStringLiteral("Lucida Console"),
              QStringLiteral("Futura"), QStringLiteral("Times [Adobe]"), QStringLiteral("Courier [Adobe]") };
    for (const QString &family : wanted) {
        if (family == QLatin1String("MingLiU") && !mingLiU)
            continue;
        if (families.contains(family)) {
            EDC_PRINT_FONT = family;
            break;
        }
    }
    fontSize = 18;
    if (!p || !p->isActive())
        return;
    for (int size : { 18, 16, 14, 12 }) {
        p->setFont(printFont(size));
        if (p->fontMetrics().boundingRect(QStringLiteral("P")).height() < 24)
            break;
        fontSize -= 2;
    }
}

void EdcPrint::draw_box(QPainter *p, const QRect &rect, const QRect &, const QColor &color)
{
    p->fillRect(rect, color);
    p->drawRect(rect);
}

void EdcPrint::draw_data(QPainter *p, Record *r)
{
    if (!p || !r || !study)
        return;
    Plate *plate = study->getPlate(r->getPlateNumber());
    if (!plate)
        return;
    const EdcUserPerm *perm = study->getUserPerm();
    const unsigned long long pid = (unsigned long long)r->getPatientID();
    if (perm)
        r->qcMap.setInterQcPerm(perm->viewInternalQc(pid, r->getVisitNumber(), r->getPlateNumber(), r->getLevel()),
            perm->viewResolvedInternalQc(pid, r->getVisitNumber(), r->getPlateNumber(), r->getLevel()));
    expandText = expPlates.isInRange(r->getPlateNumber());
    // A page image shows what was written on paper: blinded fields are
    // covered there too.
    if (drawMode == 4) {
        // Drawn on the painter's own device as the page image.
        const QSize device = p->device() ? QSize(p->device()->width(), p->device()->height()) : QSize();
        coverBlindedFields(p, r, device, QTransform());
        return;
    }
    const bool seesBlinded = userSeesBlinded(r);
    const QList<Field *> fields = plate->getFieldList(false);
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        Field *f = fields.at(i);
        if (!f)
            continue;
        const bool hidden = f->getHidden() == Field::HIDDEN_YES && !seesBlinded;
        if (drawMode != 2 && !hidden)
            for (const QRect *box : std::as_const(f->rects))
                if (box)
                    p->eraseRect(box->adjusted(-3, -3, 3, 3));
        draw_field(p, r, f);
    }
}

void EdcPrint::coverBlindedFields(QPainter *p, Record *r, const QSize &image, const QTransform &drawn)
{
    if (!study || !r || userSeesBlinded(r) || keepsOwnPixels(imageName, r))
        return;
    Plate *plate = study->getPlate(r->getPlateNumber());
    QList<QRect> boxes;
    QList<bool> masked;
    for (Field *f : plate ? plate->getFieldList(false) : QList<Field *>()) {
        if (!f || f->getHidden() == Field::HIDDEN_NO)
            continue;
        // A box of no size places its value nowhere known.
        for (const QRect *box : std::as_const(f->rects)) {
            boxes << (box && !box->isEmpty() ? *box : QRect());
            masked << (f->getHidden() == Field::HIDDEN_MASKED);
        }
        if (f->rects.isEmpty()) {
            boxes << QRect();
            masked << true;
        }
    }
    // A page of no plate of the study may show any plate's values.
    if (!plate)
        boxes << QRect();
    if (boxes.isEmpty())
        return;
    const QList<QRect> covers = blindedCovers(boxes, plateFrameSize(r->getPlateNumber()), image, drawn);
    const bool whole = covers.size() != boxes.size();
    for (qsizetype i = 0; i < covers.size(); ++i) {
        p->fillRect(covers.at(i), Qt::white);
        if (whole || masked.at(i))
            p->fillRect(covers.at(i), ecMaskBrush);
    }
}

bool EdcPrint::keepsOwnPixels(const QString &name, const Record *r) const
{
    // The record's own image is its page, whatever it came as (a fax, a
    // scan, or a photo or document attached and then made primary); of its
    // secondary images only those filed from pages are.
    const bool primary = r && r->getStatus() != 4 && r->getImageName() == name;
    return !primary && isAttachment(name);
}

bool EdcPrint::isAttachment(const QString &name) const
{
    if (!study || !isFaxImage(name))
        return false;
    const QString media = study->getMediaType(name);
    return !media.isEmpty() && media != QLatin1String("CRF");
}

namespace {

// What drawing a field shares between its kinds: its boxes and their union,
// the value as the record holds it, whether the value is masked from the
// user, the fill colour of its state and the print settings. Each kind of
// field has one step below that draws its boxes and writes its value; the
// rest (the pen, the stop for a masked or empty field, a missing-value
// code) is written here once.
struct FieldPaint
{
    EdcPrint *print = nullptr;
    QPainter *p = nullptr;
    Field *f = nullptr;
    QList<QRect> boxes;
    QRect U;
    int n = 0;
    QString value;
    bool empty = true;
    bool missing = false;
    bool masked = false;
    QColor fill = QColor(Qt::white);
    // Key fields only (drawMode 2) draw no boxes.
    bool drawBoxes = true;
    int fontSize = 18;
    bool expandText = false;

    QFont font(int size) const { return fontOfSize(size); }
    QFont smallFont() const { return fontOfSize(fontSize - 6); }

    void fillMasked(const QRect &rect) const
    {
        p->fillRect(rect, fill);
        if (masked)
            p->fillRect(rect, EdcPrint::ecMaskBrush);
    }
    void underline(const QRect &rect) const
    {
        p->drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
    }
    // The box filled, underlined and masked: a field of a single box.
    void underlinedBox(const QRect &rect) const
    {
        fillMasked(rect);
        underline(rect);
    }
    // Each box filled, outlined and masked.
    void eachBox() const
    {
        for (const QRect &b : boxes) {
            print->draw_box(p, b, U, fill);
            if (masked)
                p->fillRect(b, EdcPrint::ecMaskBrush);
        }
    }
    // Whether a value is written: not for a masked field, nor for an empty
    // one unless the kind writes its empty value too. The value is written
    // in black.
    bool writesValue(bool evenEmpty = false) const
    {
        if (masked || (empty && !evenEmpty))
            return false;
        p->setPen(QPen(Qt::black));
        return true;
    }
    // A missing-value code, in the small font into the first box; a short
    // one is centred, except in the single box of a number or string field.
    void writeMissing(bool textual) const
    {
        p->setFont(smallFont());
        const QRect &first = boxes.first();
        if (value.size() < 2 && (!textual || n > 1))
            p->drawText(first, kCentredUnclipped, value);
        else
            p->drawText(first, kLeftCentredUnclipped, value);
    }
};

// The field-state colour code of a field's value, 0 for none (white).
int stateColourCode(const Record *r, Field *f, unsigned int position, const QString &value, bool empty, bool missing,
    const RSN_record *rsn)
{
    const int pending = r->countPending(position);
    const int resolved = r->countResolved(position);
    const int outstanding = r->countOutstanding(position);
    const Field::Field_Type type = f->getType();
    const bool isChoice = type == Field::TYPE_CHOICE || type == Field::TYPE_CHECK;
    if (pending + resolved + outstanding > 0 || rsn) {
        if (outstanding > 0 || (rsn && rsn->status == 2))
            return 4;
        if (pending > 0)
            return 2;
        if (rsn && (rsn->status == 0 || rsn->status == 3))
            return 2;
        return 5;
    }
    if (missing)
        return f->isEssential() ? 3 : 5;
    if (empty) {
        if (f->isEssential() || f->isRequired())
            return 3;
        if (isChoice && !EDC::isLegalValue(f, value.isEmpty() ? QString::number(f->getValue(0)) : value))
            return 3;
        return 0;
    }
    return EDC::isLegalValue(f, value) ? 0 : 3;
}

// Number and time fields: a box per digit, the value shaped by the format
// (decimal point, colons, fixed dashes and leading digits) and padded.
void drawNumberField(const FieldPaint &d)
{
    if (d.drawBoxes) {
        if (d.n == 1 && d.f->getDisplayLen() > 1)
            d.underlinedBox(d.boxes.first());
        else
            d.eachBox();
    }
    if (!d.writesValue())
        return;
    if (d.missing) {
        d.writeMissing(d.f->getType() == Field::TYPE_NUMBER);
        return;
    }
    QPainter *p = d.p;
    const QList<QRect> &boxes = d.boxes;
    const int n = d.n;
    const QString format = d.f->getFormat();
    QString v = d.value;
    QString intPart = v.section(QLatin1Char(':'), 0, 0);
    QString fraction = v.section(QLatin1Char(':'), 1, 1);
    if (n >= 2 && !format.isEmpty()) {
        if (format.contains(QLatin1Char('.'))) {
            const bool signed_ = v.startsWith(QLatin1Char('+')) || v.startsWith(QLatin1Char('-'));
            const QString sign = signed_ ? v.left(1) : QString();
            int intWidth = int(format.section(QLatin1Char('.'), 0, 0).size());
            const int fracWidth = int(format.section(QLatin1Char('.'), 1, 1).size());
            intPart = v.section(QLatin1Char('.'), 0, 0);
            fraction = v.section(QLatin1Char('.'), 1, 1);
            bool signRemoved = false;
            if (intPart.size() < intWidth && signed_) {
                intPart.remove(0, 1);
                --intWidth;
                signRemoved = true;
            }
            intPart = intPart.rightJustified(intWidth, QLatin1Char('0'));
            if (signRemoved && !intPart.isEmpty() && intPart.at(0).isDigit())
                intPart.prepend(sign);
            fraction = fraction.leftJustified(fracWidth, QLatin1Char('0'));
            v = intPart + fraction;
        } else if (format.contains(QLatin1Char(':'))) {
            const QStringList formatParts = format.split(QLatin1Char(':'), Qt::KeepEmptyParts);
            QStringList parts = v.split(QLatin1Char(':'), Qt::KeepEmptyParts);
            bool shape = parts.size() <= formatParts.size();
            qsizetype front = 0;
            if (shape && parts.size() < formatParts.size()) {
                if (v.contains(QLatin1Char(':'))) {
                    for (qsizetype i = parts.size(); i < formatParts.size(); ++i)
                        parts.append(formatParts.at(i));
                } else {
                    front = formatParts.size() - parts.size();
                    parts = formatParts.mid(0, front) + parts;
                }
            }
            for (qsizetype i = 0; shape && i < parts.size(); ++i) {
                const qsizetype width = formatParts.at(i).size();
                if (parts.at(i).size() > width) {
                    shape = false;
                    break;
                }
                if (i == 0 || (front > 0 && i >= front))
                    parts[i] = parts.at(i).rightJustified(width, QLatin1Char('0'));
                else
                    parts[i] = parts.at(i).leftJustified(width, QLatin1Char('0'));
            }
            if (shape) {
                v = parts.join(QLatin1Char(':')).replace(QLatin1Char('n'), QLatin1Char('0'));
                intPart = v.section(QLatin1Char(':'), 0, 0);
                fraction = v.section(QLatin1Char(':'), 1, 1);
                if (format.size() - format.count(QLatin1Char(':')) == n)
                    v.remove(QLatin1Char(':'));
            }
        } else if (v.size() > n) {
            const qsizetype dashes = format.count(QLatin1Char('-'));
            if (dashes > 0 && format.size() == v.size()) {
                const qsizetype own = v.count(QLatin1Char('-'));
                if (own == dashes && v.size() == n + own)
                    v.remove(QLatin1Char('-'));
            } else if (format.count(QLatin1Char('n')) == n) {
                qsizetype lead = 0;
                while (lead < format.size() && format.at(lead).isDigit())
                    ++lead;
                v.remove(0, qMin(lead, v.size() - n));
            }
        }
    }
    if (v.size() > n) {
        if (n == 2 && (format.contains(QLatin1Char('.')) || format.contains(QLatin1Char(':')))) {
            p->drawText(boxes.at(0), kCentredUnclipped, intPart);
            p->drawText(boxes.at(1), kCentredUnclipped, fraction);
        } else {
            p->drawText(boxes.first(), kLeftCentredUnclipped, v);
        }
    } else {
        if (v.size() < n && !v.isEmpty() && v.at(0).isDigit()
            && (format.isEmpty() || !format.contains(QLatin1Char('.'))))
            v = v.rightJustified(n, QLatin1Char('0'));
        perCharacter(p, boxes, v);
    }
}

// String fields: a character a box, or a long text in a smaller font in its
// first box, or run down over the page from there.
void drawStringField(const FieldPaint &d)
{
    const Field *f = d.f;
    if (d.drawBoxes) {
        if (d.n == 1 && f->getDisplayLen() > 1)
            d.underlinedBox(d.boxes.first());
        else if (f->getStoreLen() > f->getDisplayLen())
            d.fillMasked(d.U);
        else
            d.eachBox();
    }
    if (!d.writesValue())
        return;
    if (d.missing) {
        d.writeMissing(true);
        return;
    }
    QPainter *p = d.p;
    const QRect &U = d.U;
    QString v = d.value;
    if (v.size() <= d.n) {
        perCharacter(p, d.boxes, v);
        return;
    }
    const bool multiLine = f->getStoreLen() > f->getDisplayLen() && U.height() >= 41;
    if (v.size() > int(f->getDisplayLen())) {
        const QRect B = p->boundingRect(U, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, v);
        int size = d.fontSize;
        if (B.height() > U.height()) {
            const int over = B.height() - U.height();
            size -= over > 18 ? 6 : over > 10 ? 4 : 2;
        } else if (B.width() > U.width()) {
            size -= B.width() > 2 * U.width() ? 6 : B.width() > (3 * U.width()) / 2 ? 4 : 2;
        }
        p->setFont(d.font(size));
    }
    const QRect &r0 = d.boxes.first();
    if (!d.expandText && !multiLine) {
        p->drawText(r0, kBottomLeft, v);
        return;
    }
    // The record's reader has already turned the stored "\n" into line
    // breaks: a backslash and "n" left in the value were typed so.
    QRect B = p->boundingRect(r0, kWrappedBottomLeft, v);
    int flags = kWrappedBottomLeft;
    if (multiLine && !d.expandText && B.height() > r0.height()) {
        B = r0;
        flags = kWrappedFitted;
    }
    const int top = r0.top() + (B.bottom() + 2 - r0.bottom());
    const QRect textRect(QPoint(B.left() - 2, top), QPoint(B.left() + r0.width() + 1, top + B.height() - 1));
    p->fillRect(
        QRect(QPoint(textRect.left(), textRect.top() - 1), QPoint(textRect.right(), textRect.bottom() - 3)), d.fill);
    p->drawText(textRect, flags, v);
}

// Date fields: the value by its letters and digits, one a box, or whole
// runs of them (a month name, a year) when there are more than boxes.
void drawDateField(const FieldPaint &d)
{
    if (d.drawBoxes) {
        if (d.n == 1)
            d.underlinedBox(d.boxes.first());
        else
            d.eachBox();
    }
    if (!d.writesValue())
        return;
    if (d.missing) {
        d.writeMissing(false);
        return;
    }
    QPainter *p = d.p;
    const QString &value = d.value;
    const int n = d.n;
    if (n < 2 && value.size() >= 2) {
        p->drawText(d.boxes.first(), kLeftCentred, value);
        return;
    }
    qsizetype signs = 0;
    for (const QChar c : value)
        if (c.isLetterOrNumber())
            ++signs;
    // More letters and digits than boxes: a month name or a year goes
    // whole into one box.
    const bool runs = signs > n;
    qsizetype i = 0;
    int box = 0;
    while (i < value.size() && box < n) {
        if (!value.at(i).isLetterOrNumber()) {
            ++i;
            continue;
        }
        if (runs) {
            const qsizetype start = i;
            while (i < value.size() && value.at(i).isLetterOrNumber())
                ++i;
            p->drawText(d.boxes.at(box), kCentredUnclipped, value.mid(start, i - start));
        } else {
            p->drawText(d.boxes.at(box), kCentred, value.mid(i, 1));
            ++i;
        }
        ++box;
    }
}

// Visual analogue scales: a line along the scale and a mark at the value's
// place on it, the value above the mark; a vertical scale is drawn turned.
void drawScaleField(const FieldPaint &d)
{
    QPainter *p = d.p;
    const QRect &U = d.U;
    if (d.drawBoxes) {
        d.fillMasked(U);
        if (U.height() >= 2 * U.width())
            p->drawLine(U.right() + 1, U.top(), U.right() + 1, U.bottom() + 1);
        else
            d.underline(U);
    }
    if (!d.writesValue())
        return;
    p->save();
    p->setPen(QPen(Qt::black));
    const bool vertical = U.height() >= 2 * U.width();
    const int L = qMax(U.width(), U.height());
    const int T = qMin(U.width(), U.height());
    if (vertical) {
        p->translate(U.left(), U.bottom() + 1);
        p->rotate(270);
        p->translate(-U.left(), -U.top());
    }
    if (d.missing) {
        p->setFont(d.smallFont());
        p->drawText(QRect(U.left(), U.top(), L, T), kLeftCentredUnclipped, d.value);
    } else if (d.n > 0) {
        const Field *f = d.f;
        const double v = d.value.toDouble();
        const int minimum = f->getMinValue();
        const int maximum = f->getMaxValue();
        // A scale without a span has no position: its mark stands at
        // the scale's start, and nothing is divided by zero.
        int percent = 0;
        if (maximum != minimum && std::isfinite(v)) {
            const double span = double(maximum - minimum);
            const double share
                = f->getLeftValue() > f->getRightValue() ? (maximum - v) * 100.0 / span : (v - minimum) * 100.0 / span;
            // A value far off the scale still puts its mark off it.
            percent = int(qBound(-100000.0, share, 100000.0));
        }
        const int offset = int((long long)L * percent / 100);
        p->fillRect(QRect(QPoint(U.left(), U.top() - 1), QPoint(U.left() + L - 1, U.top() + T)), d.fill);
        const int h = (T + 2) / 2;
        const int c = qBound(U.left() + 6, U.left() + offset, qMax(U.left() + 6, U.left() + L - 6));
        p->setFont(d.smallFont());
        p->drawText(QRect(QPoint(c - 6, U.top() - 1), QPoint(c + 5, U.top() + h - 2)), kCentredUnclipped, d.value);
        p->fillRect(
            QRect(QPoint(U.left() + offset - 1, U.top() + h + 1), QPoint(U.left() + offset + 1, U.top() + 2 * h + 2)),
            Qt::black);
        p->setPen(outlinePen());
        p->drawLine(U.left(), U.top() + T, U.left() + L, U.top() + T);
    }
    p->restore();
}

// Choice and check fields: a choice of a single box writes its code's label
// there; otherwise each box is a square and the chosen code's box is
// crossed.
void drawChoiceField(const FieldPaint &d)
{
    QPainter *p = d.p;
    Field *f = d.f;
    const bool singleChoice = f->getType() == Field::TYPE_CHOICE && d.n == 1;
    if (d.drawBoxes) {
        if (singleChoice) {
            d.underlinedBox(d.boxes.first());
        } else {
            for (const QRect &b : d.boxes) {
                const int s = qMin(b.width(), b.height());
                const QRect sq(b.topLeft(), QSize(s, s));
                p->fillRect(sq, d.fill);
                if (d.masked)
                    p->fillRect(sq, EdcPrint::ecMaskBrush);
                p->drawRect(sq);
            }
        }
    }
    // A single box writes its label even for the empty value, code 0.
    if (!d.writesValue(singleChoice))
        return;
    if (d.missing) {
        if (singleChoice) {
            p->setFont(d.font(d.fontSize));
            p->drawText(d.boxes.first(), kLeftCentredUnclipped, d.value);
        } else {
            d.writeMissing(false);
        }
        return;
    }
    if (singleChoice) {
        QString text = d.value;
        bool ok = false;
        const int number = d.value.toInt(&ok);
        if (ok) {
            const FieldCodings *codings = f->getCodings();
            const int count = codings ? int(codings->values.size()) : 0;
            for (int code = 0; code < count; ++code)
                if (f->getValue(code) == number) {
                    text = f->getLabel(code);
                    break;
                }
        }
        p->drawText(d.boxes.first(), kLeftCentredUnclipped, text);
        return;
    }
    const FieldCodings *codings = f->getCodings();
    const int count = codings ? int(codings->values.size()) : 0;
    const int number = d.value.toInt();
    p->setPen(QPen(QBrush(Qt::black), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int k = 0; k < d.n && k + 1 < count; ++k) {
        if (f->getValue(k + 1) != number)
            continue;
        const QRect &b = d.boxes.at(k);
        const int s = qMin(b.width(), b.height());
        p->drawLine(b.left() + 3, b.top() + 3, b.left() + s - 3, b.top() + s - 3);
        p->drawLine(b.left() + 3, b.top() + s - 3, b.left() + s - 3, b.top() + 3);
    }
}

} // namespace

void EdcPrint::draw_field(QPainter *p, Record *r, Field *f)
{
    if (!p || !r || !f)
        return;
    FieldPaint d;
    d.print = this;
    d.p = p;
    d.f = f;
    for (const QRect *box : std::as_const(f->rects))
        if (box)
            d.boxes.append(*box);
    d.U = unionOf(d.boxes);
    d.n = int(d.boxes.size());
    const unsigned int position = f->getNumber(true);
    if (!d.U.isValid()) {
        qDebug("Plate %03d, Field %d (%s): geometry is invalid.", int(r->getPlateNumber()), int(position),
            qPrintable(f->getName()));
        return;
    }
    p->setPen(outlinePen());
    p->setFont(printFont(fontSize));
    if (drawMode == 4)
        return;

    const RSN_record *rsn = nullptr;
    const bool keysOnly = drawMode == 2 && position >= 7;
    const bool visitLeftOut = !printVisitNumber && position == 5 && !f->isFixVisitNumber();
    if (!keysOnly && !visitLeftOut) {
        d.value = r->getField(position);
        d.empty = isNullValue(f, d.value);
        d.missing = isMissingValue(d.value);
        rsn = fieldReason(r, position);
    }

    const bool blinded = f->getHidden() != Field::HIDDEN_NO && !userSeesBlinded(r);
    if (blinded && f->getHidden() == Field::HIDDEN_YES)
        return;
    d.masked = blinded;

    // A masked field shows no colour either: its state would tell of its value.
    if (colorMode && drawMode == 1 && !d.masked) {
        const int code = stateColourCode(r, f, position, d.value, d.empty, d.missing, rsn);
        if (code != 0)
            d.fill = fieldStateColor(code);
    }
    d.drawBoxes = drawMode != 2;
    d.fontSize = fontSize;
    d.expandText = expandText;

    switch (f->getType()) {
    case Field::TYPE_NUMBER:
    case Field::TYPE_TIME:
        drawNumberField(d);
        break;
    case Field::TYPE_STRING:
        drawStringField(d);
        break;
    case Field::TYPE_DATE:
        drawDateField(d);
        break;
    case Field::TYPE_VAS:
        drawScaleField(d);
        break;
    case Field::TYPE_CHOICE:
    case Field::TYPE_CHECK:
        drawChoiceField(d);
        break;
    default:
        // A field of no known kind draws no boxes; a missing-value code
        // is still written.
        if (d.writesValue() && d.missing)
            d.writeMissing(false);
        break;
    }
}
