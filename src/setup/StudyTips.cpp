// The field recognition tips text: per plate a page header and per field
// its type, format, legal range and box positions on the CRF image. Reading
// it only learns which fields' own rectangle is their first box.

#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <QDateTime>
#include <QTextStream>

namespace {

const char *const EDC_TIPS_FIELDTYPES[8] = { "unknown", "int", "numeric", "date", "vas", "choice", "check", "time" };

bool isProper(const QRect &r)
{
    return r.left() <= r.right() && r.top() <= r.bottom();
}

int leftMargin(const QRect &r)
{
    return qMax(r.left() - 8, 0);
}

} // namespace

void Study::LoadTips(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString text = stream.readLine();
        if (!text.startsWith(QLatin1String("PLATE")))
            continue;
        const QStringList parts = text.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const unsigned int plateNumber = parts.at(1).toUInt(&ok, 10);
        if (!ok)
            continue;
        if (Plate *plate = getPlate(plateNumber))
            plate->LoadTips(stream);
    }
}

void Plate::LoadTips(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString text = stream.readLine();
        if (text.startsWith(QLatin1String("PAGE")))
            return;
        if (!text.startsWith(QLatin1String("FIELD")))
            continue;
        const qsizetype hash = text.indexOf(QLatin1Char('#'));
        const QString fieldName = (hash < 0 ? text : text.mid(hash + 1)).trimmed();
        if (Field *field = findField(fieldName, false))
            field->LoadTips(stream);
    }
}

void Field::LoadTips(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    if (stream.atEnd())
        return;
    const QString text = stream.readLine();
    if (text.startsWith(QLatin1String("TYPE")) && !text.endsWith(QLatin1String("skip")) && !rects.isEmpty()) {
        hasCrfRect = true;
        setCrfRect(*rects.first());
    }
}

bool Field::saveTips(QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    const Field_Type t = getType();
    out << "FIELD\t" << number << " # " << getDecodedName() << '\n';

    const QRect own = crfRect;
    if (t == TYPE_STRING) {
        out << "TYPE\tstring\tskip\n";
    } else {
        bool skip = false;
        if (rects.isEmpty() || !isProper(own)) {
            skip = true;
        } else if (t == TYPE_NUMBER || t == TYPE_DATE || t == TYPE_CHOICE || t == TYPE_CHECK) {
            const QRect &first = *rects.first();
            const bool close = qAbs(first.width() - own.width()) <= 5 && qAbs(first.height() - own.height()) <= 5;
            if (!close)
                skip = own.width() < first.width() - 5 || own.height() < first.height() - 5 || own.height() > 50;
        }
        const char *word = EDC_TIPS_FIELDTYPES[t >= TYPE_UNKNOWN && t <= TYPE_TIME ? t : 0];
        if (t == TYPE_NUMBER && rects.size() == 1 && getStoreLen() > 1)
            word = "numeric";
        out << "TYPE\t" << word << (skip ? "\tskip" : "") << '\n';
    }

    const QString fmt = getFormat();
    if (!fmt.isEmpty())
        out << "FORMAT\t" << fmt << '\n';
    if (t == TYPE_DATE)
        out << "DATES\t" << getCutoffYear() << ' ' << int(getRounding()) << '\n';
    const QString legalText = decodeLegalRange();
    if (!legalText.isEmpty())
        out << "LEGAL\t" << legalText << '\n';
    if (t == TYPE_CHOICE) {
        out << "PART\t0 0 0 " << getValue(0) << " 0";
        const QString label = getLabel(0);
        if (!label.isEmpty())
            out << " # " << label;
        out << '\n';
    }

    const QRect bounds = getBoundingRect();
    // The part count of a single box: a wide Number box holds display-length digits.
    auto partCount = [&](int boxesInGroup, const QRect &box) {
        if (t == TYPE_NUMBER && displayLen >= 2 && rects.size() == 1 && box.width() >= 2 * box.height())
            return int(displayLen);
        return boxesInGroup;
    };
    auto choiceTail = [&](int k, const QRect &box) {
        out << ' ' << getValue(k + 1) << ' ' << ((box.width() - 1 + box.height() - 1) / 2);
        const QString label = getLabel(k + 1);
        if (!label.isEmpty())
            out << " # " << label;
    };
    auto checkTail = [&]() {
        const int second = getValue(0) == 0 && getValue(1) == 0 ? 1 : getValue(1);
        out << ' ' << getValue(0) << ' ' << second << ' ' << ((bounds.width() + bounds.height()) / 2);
    };
    const bool textual = t == TYPE_NUMBER || t == TYPE_STRING || t == TYPE_DATE;

    if (t == TYPE_VAS) {
        const QRect r = isProper(own) ? own : bounds;
        out << "PART\t" << leftMargin(r) << ' ' << r.bottom() << ' ' << (r.right() - r.left()) << ' ' << getLeftValue()
            << ' ' << getRightValue() << ' ' << getPrecisionValue() << '\n';
    } else if (!rects.isEmpty() && bounds.width() >= bounds.height()) {
        int k = 0;
        while (k < rects.size()) {
            int end = k + 1;
            if (t != TYPE_CHOICE)
                while (end < rects.size()) {
                    const int gap = rects.at(end - 1)->right() - rects.at(end)->left();
                    if (gap < -4 || gap > 4)
                        break;
                    ++end;
                }
            const QRect &first = *rects.at(k);
            const QRect &lastBox = *rects.at(end - 1);
            out << "PART\t" << leftMargin(first) << ' ' << (first.top() + first.height() / 2) << ' '
                << partCount(end - k, first);
            if (textual)
                out << ' ' << (lastBox.right() - first.left() - 1) << ' ' << (first.height() - 1);
            else if (t == TYPE_CHOICE)
                choiceTail(k, first);
            else if (t == TYPE_CHECK)
                checkTail();
            out << '\n';
            k = end;
        }
    } else {
        for (int k = 0; k < rects.size(); ++k) {
            const QRect &box = *rects.at(k);
            out << "PART\t" << leftMargin(box) << ' ' << (box.top() + box.height() / 2) << ' ' << partCount(1, box);
            if (textual)
                out << ' ' << (box.right() - box.left()) << ' ' << (box.height() - 1);
            else if (t == TYPE_CHOICE)
                choiceTail(k, box);
            else if (t == TYPE_CHECK)
                checkTail();
            out << '\n';
        }
    }
    out << ".\n";
    return true;
}

bool Plate::saveTips(QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    const QList<Field *> fields = getFieldList(true);
    if (fields.size() < (sequenceCoded ? 1 : 2))
        return true;
    out << "PAGE\t" << setupOrder << '\n';
    out << "PLATE\t" << number << "\t# " << (description.isEmpty() ? QStringLiteral("(no label)") : description)
        << '\n';
    out << "SEQ_CODE\t" << (sequenceCoded ? 1 : 2) << '\n';
    if (!arrivalTrigger.isEmpty())
        out << "POSTOP\t" << arrivalTrigger << '\n';
    out << "DO_ICR\t" << (icr == ICR_STANDARD || icr == ICR_MERGE ? 1 : 2) << '\n';
    out << "# FAX:" << ' ' << bkgdName().mid(1) << '\n';
    for (Field *field : fields)
        field->saveTips(out);
    return true;
}

bool Study::saveTips(QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    out << "# Study Number: " << number << '\n';
    if (!name.trimmed().isEmpty())
        out << "# Study Name: " << name << '\n';
    out << "# Total Pages: " << plates.size() << '\n';
    out << "# Created: " << QDateTime::currentDateTime().toString(Qt::TextDate) << '\n';
    out << "DELIMITER \t|" << '\n';
    for (int i = 0; i < plates.size(); ++i) {
        plates.at(i)->setupOrder = unsigned(i + 1);
        plates.at(i)->saveTips(out);
    }
    return true;
}
