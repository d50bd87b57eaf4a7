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

// A reason of status "Pending delete" counts as none.
const RSN_record *fieldReason(const Record *r, unsigned int position)
{
    const RSN_record *rsn = r->getRSN(position, true);
    return rsn && rsn->status != 4 ? rsn : nullptr;
}

} // namespace

QFont EdcPrint::printFont(int size) const
{
    QFont font(EDC_PRINT_FONT);
    font.setPointSize(qMax(1, size));
    return font;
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
        coverBlindedFields(p, r);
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

void EdcPrint::coverBlindedFields(QPainter *p, Record *r, const QTransform &toPicture)
{
    if (!study || userSeesBlinded(r) || isAttachment(imageName))
        return;
    Plate *plate = study->getPlate(r->getPlateNumber());
    if (!plate)
        return;
    for (Field *f : plate->getFieldList(false)) {
        if (!f || f->getHidden() == Field::HIDDEN_NO)
            continue;
        for (const QRect *box : std::as_const(f->rects)) {
            if (!box)
                continue;
            // Every pixel the box reaches on the picture is covered.
            const QRect where = toPicture.mapRect(QRectF(*box)).toAlignedRect();
            p->fillRect(where, Qt::white);
            if (f->getHidden() == Field::HIDDEN_MASKED)
                p->fillRect(where, ecMaskBrush);
        }
    }
}

bool EdcPrint::isAttachment(const QString &name) const
{
    if (!study || !isFaxImage(name))
        return false;
    const QString media = study->getMediaType(name);
    return !media.isEmpty() && media != QLatin1String("CRF");
}

void EdcPrint::draw_field(QPainter *p, Record *r, Field *f)
{
    if (!p || !r || !f)
        return;
    QList<QRect> boxes;
    for (const QRect *box : std::as_const(f->rects))
        if (box)
            boxes.append(*box);
    const QRect U = unionOf(boxes);
    const unsigned int position = f->getNumber(true);
    if (!U.isValid()) {
        qDebug("Plate %03d, Field %d (%s): geometry is invalid.", int(r->getPlateNumber()), int(position),
            qPrintable(f->getName()));
        return;
    }
    p->setPen(outlinePen());
    p->setFont(printFont(fontSize));
    if (drawMode == 4)
        return;

    const Field::Field_Type type = f->getType();
    const int n = int(boxes.size());
    QString value;
    bool empty = true;
    bool missing = false;
    const RSN_record *rsn = nullptr;
    const bool keysOnly = drawMode == 2 && position >= 7;
    const bool visitLeftOut = !printVisitNumber && position == 5 && !f->isFixVisitNumber();
    if (!keysOnly && !visitLeftOut) {
        value = r->getField(position);
        empty = isNullValue(f, value);
        missing = isMissingValue(value);
        rsn = fieldReason(r, position);
    }

    const bool blinded = f->getHidden() != Field::HIDDEN_NO && !userSeesBlinded(r);
    if (blinded && f->getHidden() == Field::HIDDEN_YES)
        return;
    const bool masked = blinded;

    // A masked field shows no colour either: its state would tell of its value.
    QColor fill(Qt::white);
    if (colorMode && drawMode == 1 && !masked) {
        int code = 0;
        const int pending = r->countPending(position);
        const int resolved = r->countResolved(position);
        const int outstanding = r->countOutstanding(position);
        const bool isChoice = type == Field::TYPE_CHOICE || type == Field::TYPE_CHECK;
        if (pending + resolved + outstanding > 0 || rsn) {
            if (outstanding > 0 || (rsn && rsn->status == 2))
                code = 4;
            else if (pending > 0)
                code = 2;
            else if (rsn && (rsn->status == 0 || rsn->status == 3))
                code = 2;
            else
                code = 5;
        } else if (missing) {
            code = f->isEssential() ? 3 : 5;
        } else if (empty) {
            if (f->isEssential() || f->isRequired())
                code = 3;
            else if (isChoice && !EDC::isLegalValue(f, value.isEmpty() ? QString::number(f->getValue(0)) : value))
                code = 3;
        } else if (!EDC::isLegalValue(f, value)) {
            code = 3;
        }
        if (code != 0)
            fill = fieldStateColor(code);
    }

    auto fillMasked = [&](const QRect &rect) {
        p->fillRect(rect, fill);
        if (masked)
            p->fillRect(rect, ecMaskBrush);
    };
    auto underline
        = [&](const QRect &rect) { p->drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1); };
    auto eachBox = [&]() {
        for (const QRect &b : std::as_const(boxes)) {
            draw_box(p, b, U, fill);
            if (masked)
                p->fillRect(b, ecMaskBrush);
        }
    };
    auto square = [](const QRect &b) {
        const int s = qMin(b.width(), b.height());
        return QRect(b.topLeft(), QSize(s, s));
    };

    if (drawMode != 2) {
        switch (type) {
        case Field::TYPE_NUMBER:
        case Field::TYPE_TIME:
        case Field::TYPE_STRING:
            if (n == 1 && f->getDisplayLen() > 1) {
                fillMasked(boxes.first());
                underline(boxes.first());
            } else if (type == Field::TYPE_STRING && f->getStoreLen() > f->getDisplayLen()) {
                fillMasked(U);
            } else {
                eachBox();
            }
            break;
        case Field::TYPE_DATE:
            if (n == 1) {
                fillMasked(boxes.first());
                underline(boxes.first());
            } else {
                eachBox();
            }
            break;
        case Field::TYPE_VAS:
            fillMasked(U);
            if (U.height() >= 2 * U.width())
                p->drawLine(U.right() + 1, U.top(), U.right() + 1, U.bottom() + 1);
            else
                underline(U);
            break;
        case Field::TYPE_CHOICE:
            if (n == 1) {
                fillMasked(boxes.first());
                underline(boxes.first());
                break;
            }
            [[fallthrough]];
        case Field::TYPE_CHECK:
            for (const QRect &b : std::as_const(boxes)) {
                const QRect sq = square(b);
                p->fillRect(sq, fill);
                if (masked)
                    p->fillRect(sq, ecMaskBrush);
                p->drawRect(sq);
            }
            break;
        default:
            break;
        }
    }

    const bool singleChoice = type == Field::TYPE_CHOICE && n == 1;
    if (masked || (empty && !singleChoice))
        return;
    p->setPen(QPen(Qt::black));
    const QFont small = printFont(fontSize - 6);

    if (type == Field::TYPE_VAS) {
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
        if (missing) {
            p->setFont(small);
            p->drawText(QRect(U.left(), U.top(), L, T), kLeftCentredUnclipped, value);
        } else if (n > 0) {
            const double v = value.toDouble();
            const int minimum = f->getMinValue();
            const int maximum = f->getMaxValue();
            // A scale without a span has no position: its mark stands at
            // the scale's start, and nothing is divided by zero.
            int percent = 0;
            if (maximum != minimum && std::isfinite(v)) {
                const double span = double(maximum - minimum);
                const double share = f->getLeftValue() > f->getRightValue() ? (maximum - v) * 100.0 / span
                                                                            : (v - minimum) * 100.0 / span;
                // A value far off the scale still puts its mark off it.
                percent = int(qBound(-100000.0, share, 100000.0));
            }
            const int offset = int((long long)L * percent / 100);
            p->fillRect(QRect(QPoint(U.left(), U.top() - 1), QPoint(U.left() + L - 1, U.top() + T)), fill);
            const int h = (T + 2) / 2;
            const int c = qBound(U.left() + 6, U.left() + offset, qMax(U.left() + 6, U.left() + L - 6));
            p->setFont(small);
            p->drawText(QRect(QPoint(c - 6, U.top() - 1), QPoint(c + 5, U.top() + h - 2)), kCentredUnclipped, value);
            p->fillRect(QRect(QPoint(U.left() + offset - 1, U.top() + h + 1),
                            QPoint(U.left() + offset + 1, U.top() + 2 * h + 2)),
                Qt::black);
            p->setPen(outlinePen());
            p->drawLine(U.left(), U.top() + T, U.left() + L, U.top() + T);
        }
        p->restore();
        return;
    }

    if (missing) {
        const QRect &first = boxes.first();
        if (singleChoice) {
            p->setFont(printFont(fontSize));
            p->drawText(first, kLeftCentredUnclipped, value);
            return;
        }
        p->setFont(small);
        const bool textual = type == Field::TYPE_NUMBER || type == Field::TYPE_STRING;
        if (value.size() < 2 && (!textual || n > 1))
            p->drawText(first, kCentredUnclipped, value);
        else
            p->drawText(first, kLeftCentredUnclipped, value);
        return;
    }

    switch (type) {
    case Field::TYPE_NUMBER:
    case Field::TYPE_TIME: {
        const QString format = f->getFormat();
        QString v = value;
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
        break;
    }
    case Field::TYPE_STRING: {
        QString v = value;
        if (v.size() <= n) {
            perCharacter(p, boxes, v);
            break;
        }
        const bool multiLine = f->getStoreLen() > f->getDisplayLen() && U.height() >= 41;
        if (v.size() > int(f->getDisplayLen())) {
            const QRect B = p->boundingRect(U, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, v);
            int size = fontSize;
            if (B.height() > U.height()) {
                const int over = B.height() - U.height();
                size -= over > 18 ? 6 : over > 10 ? 4 : 2;
            } else if (B.width() > U.width()) {
                size -= B.width() > 2 * U.width() ? 6 : B.width() > (3 * U.width()) / 2 ? 4 : 2;
            }
            p->setFont(printFont(size));
        }
        const QRect &r0 = boxes.first();
        if (!expandText && !multiLine) {
            p->drawText(r0, kBottomLeft, v);
            break;
        }
        v.replace(QLatin1String("\\n"), QLatin1String("\n"));
        QRect B = p->boundingRect(r0, kWrappedBottomLeft, v);
        int flags = kWrappedBottomLeft;
        if (multiLine && !expandText && B.height() > r0.height()) {
            B = r0;
            flags = kWrappedFitted;
        }
        const int top = r0.top() + (B.bottom() + 2 - r0.bottom());
        const QRect textRect(QPoint(B.left() - 2, top), QPoint(B.left() + r0.width() + 1, top + B.height() - 1));
        p->fillRect(
            QRect(QPoint(textRect.left(), textRect.top() - 1), QPoint(textRect.right(), textRect.bottom() - 3)), fill);
        p->drawText(textRect, flags, v);
        break;
    }
    case Field::TYPE_DATE: {
        if (n < 2 && value.size() >= 2) {
            p->drawText(boxes.first(), kLeftCentred, value);
            break;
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
                p->drawText(boxes.at(box), kCentredUnclipped, value.mid(start, i - start));
            } else {
                p->drawText(boxes.at(box), kCentred, value.mid(i, 1));
                ++i;
            }
            ++box;
        }
        break;
    }
    case Field::TYPE_CHOICE:
        if (n == 1) {
            QString text = value;
            bool ok = false;
            const int number = value.toInt(&ok);
            if (ok) {
                const FieldCodings *codings = f->getCodings();
                const int count = codings ? int(codings->values.size()) : 0;
                for (int code = 0; code < count; ++code)
                    if (f->getValue(code) == number) {
                        text = f->getLabel(code);
                        break;
                    }
            }
            p->drawText(boxes.first(), kLeftCentredUnclipped, text);
            break;
        }
        [[fallthrough]];
    case Field::TYPE_CHECK: {
        const FieldCodings *codings = f->getCodings();
        const int count = codings ? int(codings->values.size()) : 0;
        const int number = value.toInt();
        p->setPen(QPen(QBrush(Qt::black), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (int k = 0; k < n && k + 1 < count; ++k) {
            if (f->getValue(k + 1) != number)
                continue;
            const QRect &b = boxes.at(k);
            const int s = qMin(b.width(), b.height());
            p->drawLine(b.left() + 3, b.top() + 3, b.left() + s - 3, b.top() + s - 3);
            p->drawLine(b.left() + 3, b.top() + s - 3, b.left() + s - 3, b.top() + 3);
        }
        break;
    }
    default:
        break;
    }
}
