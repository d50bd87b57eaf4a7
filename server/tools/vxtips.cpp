// Writes the field recognition tips of a study setup: per plate a page
// header and per placed field its type, format, legal range and the part
// lines of its boxes, so the demo's tips always match its setup.
//   vxtips SETUP.json TIPSFILE
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// The order matters: writeField uses these values as indexes into its table of type words.
enum Type { Unknown, Number, String, Date, Vas, Choice, Check, Time };

// The match is exact and case-sensitive, so "VAS" is found while "Vas" falls back to Unknown, as
// does a missing type.
Type typeOf(const QString &name)
{
    static const QHash<QString, Type> types = { { "Number", Number }, { "String", String }, { "Date", Date },
        { "VAS", Vas }, { "Choice", Choice }, { "Check", Check }, { "Time", Time } };
    return types.value(name, Unknown);
}

// A placed field with what it takes from its module field and style: the
// first definition in that order that holds a key gives its value.
struct Placed
{
    QList<QJsonObject> chain;
    int recordNumber = 0; // position in the record line plus one
    int fieldNumber = 0;
    Type type = Unknown;
    QList<QRect> boxes;
    QRect own; // the field's own rectangle; invalid when not set

    // A key that is present wins even when its value is empty or null, so an empty "legal" on the
    // placed field hides one in the style. A key found nowhere gives a null value, which the
    // helpers below turn into an empty text or the fallback.
    QJsonValue value(const QString &key) const
    {
        for (const QJsonObject &o : chain)
            if (o.contains(key))
                return o.value(key);
        return QJsonValue();
    }
    QString text(const QString &key) const { return value(key).toString(); }
    int number(const QString &key, int fallback = 0) const { return value(key).toInt(fallback); }
    // Position 0 holds the code for no box marked and box k has position k + 1. A position past
    // the end of the list reads as 0, and label() likewise gives an empty text.
    int code(int position) const
    {
        return value(QStringLiteral("codes")).toArray().at(position).toObject().value("number").toInt();
    }
    QString label(int position) const
    {
        return value(QStringLiteral("codes")).toArray().at(position).toObject().value("label").toString();
    }
};

int rounding(const QString &text)
{
    return text == QLatin1String("Beginning") ? 1
        : text == QLatin1String("Middle")     ? 2
        : text == QLatin1String("End")        ? 3
                                              : 0;
}

// Plate 7 becomes "7" for $(rplate) and "007" for $(plate). $(field) takes the record number, not
// the smaller number written on the FIELD line.
QString decodedName(const Placed &f, int plate)
{
    QString name = f.text(QStringLiteral("alias"));
    name.replace(QLatin1String("$(rplate)"), QString::number(plate));
    name.replace(QLatin1String("$(plate)"), QStringLiteral("%1").arg(plate, 3, 10, QLatin1Char('0')));
    name.replace(QLatin1String("$(field)"), QString::number(f.recordNumber));
    return name;
}

// For choice and check fields a single '$' anywhere replaces the whole text with the list of
// codes, each followed by a comma. Other types keep their text, apart from the two limits of a VAS
// field.
QString decodedLegal(const Placed &f)
{
    QString legal = f.text(QStringLiteral("legal"));
    if ((f.type == Choice || f.type == Check) && legal.contains(QLatin1Char('$'))) {
        // With two or more boxes there is one code per box plus the one for no mark: three boxes
        // coded 1 to 3 with 0 for none give "0,1,2,3,". With fewer boxes the code list itself sets
        // the count.
        const int n = f.boxes.size() >= 2 ? int(f.boxes.size()) + 1 : int(f.value("codes").toArray().size());
        legal.clear();
        for (int i = 0; i < n; ++i)
            legal += QString::number(f.code(i)) + QLatin1Char(',');
    } else if (f.type == Vas) {
        // The scale may run downwards, so the limits are ordered first: left 100 and right 0 still
        // give a minimum of 0 and a maximum of 100.
        const int l = f.number("leftValue");
        const int r = f.number("rightValue");
        legal.replace(QLatin1String("$(min)"), QString::number(qMin(l, r)));
        legal.replace(QLatin1String("$(max)"), QString::number(qMax(l, r)));
    }
    return legal;
}

// A field without boxes or without a valid rectangle of its own is skipped whatever its type; the
// size tests further down concern only number, string, date, choice and check fields.
bool skipRecognition(const Placed &f)
{
    const QRect &F = f.own;
    if (f.boxes.isEmpty() || !F.isValid())
        return true;
    if (f.type == Unknown || f.type == Vas || f.type == Time)
        return false;
    const QRect &R = f.boxes.first();
    // Differences of up to 5 in both width and height count as the same size. Beyond that, an own
    // width of 90 against a first box of 100 is skipped, since 90 < 95.
    if (qAbs(R.width() - F.width()) <= 5 && qAbs(R.height() - F.height()) <= 5)
        return false;
    return F.width() < R.width() - 5 || F.height() < R.height() - 5 || F.height() > 50;
}

// The tail of a part line for one box of a choice or check field, or for
// a group of number, string and date boxes.
QString choiceTail(const Placed &f, int k, const QRect &box)
{
    // The box size is the mean of width and height, each less one: a box of 21 by 19 gives (20 +
    // 18) / 2 = 19.
    QString out = QStringLiteral(" %1 %2").arg(f.code(k + 1)).arg((box.width() - 1 + box.height() - 1) / 2);
    if (!f.label(k + 1).isEmpty())
        out += QStringLiteral(" # ") + f.label(k + 1);
    return out;
}

// The two codes must differ for a mark to mean anything, so when both read 0, as they do without a
// code list, the marked code becomes 1. An unmarked code of 1 with a marked code of 0 is kept as
// it is.
QString checkTail(const Placed &f, const QRect &bounds)
{
    const int off = f.code(0);
    const int on = off == 0 && f.code(1) == 0 ? 1 : f.code(1);
    return QStringLiteral(" %1 %2 %3").arg(off).arg(on).arg((bounds.width() + bounds.height()) / 2);
}

// One wide number box can stand for several digits: with display 3, a box of 60 by 20 counts as 3
// because 60 >= 2 * 20, while one of 30 by 20 keeps the count of its group.
int boxCount(const Placed &f, int inGroup)
{
    const int display = f.number("display");
    if (f.type == Number && display >= 2 && f.boxes.size() == 1
        && f.boxes.first().width() >= 2 * f.boxes.first().height())
        return display;
    return inGroup;
}

void writeField(QTextStream &out, const Placed &f, int plate)
{
    out << "FIELD\t" << f.fieldNumber << " # " << decodedName(f, plate) << '\n';
    static const char *words[] = { "unknown", "int", "numeric", "date", "vas", "choice", "check", "time" };
    if (f.type == String) {
        out << "TYPE\tstring\tskip\n";
    } else {
        // A number is written as "int" unless it has exactly one box and stores more than one; a
        // missing "store" reads as 1 and so stays "int".
        const char *word = words[f.type];
        if (f.type == Number && f.boxes.size() == 1 && f.number("store", 1) > 1)
            word = "numeric";
        out << "TYPE\t" << word << (skipRecognition(f) ? "\tskip" : "") << '\n';
    }
    const QString format = f.text(QStringLiteral("format"));
    if (!format.isEmpty())
        out << "FORMAT\t" << format << '\n';
    if (f.type == Date)
        out << "DATES\t" << f.number("yearCutoff") << ' ' << rounding(f.text(QStringLiteral("dateRounding"))) << '\n';
    const QString legal = decodedLegal(f);
    if (!legal.isEmpty())
        out << "LEGAL\t" << legal << '\n';
    // The code for no mark has no box, so it gets a part line with zero coordinates ahead of the
    // lines for the real boxes.
    if (f.type == Choice) {
        out << "PART\t0 0 0 " << f.code(0) << " 0";
        if (!f.label(0).isEmpty())
            out << " # " << f.label(0);
        out << '\n';
    }

    // Uniting with the initially null rectangle yields the other one, so the first box sets the
    // bounds and the origin is not drawn in.
    QRect bounds;
    for (const QRect &b : f.boxes)
        bounds = bounds.united(b);
    // Parts start 8 to the left of the box but never below 0: a left edge of 30 gives 22, one of 5
    // gives 0.
    auto xStart = [](const QRect &b) { return qMax(b.left() - 8, 0); };
    if (f.type == Vas) {
        const QRect r = f.own.isValid() ? f.own : bounds;
        out << "PART\t" << xStart(r) << ' ' << r.bottom() << ' ' << (r.right() - r.left()) << ' '
            << f.number("leftValue") << ' ' << f.number("rightValue") << ' ' << f.number("precision") << '\n';
    } else if (!f.boxes.isEmpty() && bounds.width() >= bounds.height()) {
        // Boxes laid out in a row are merged into one part while they adjoin; choice boxes stay
        // apart because each has its own code. Only neighbours in list order are compared, so the
        // order of the rectangles decides the groups.
        int i = 0;
        while (i < f.boxes.size()) {
            int last = i;
            if (f.type != Choice)
                while (last + 1 < f.boxes.size()) {
                    // QRect's right edge is left + width - 1, so touching boxes give -1. After a
                    // box at 10 that is 20 wide, one at 33 gives 29 - 33 = -4 and joins, one at 34
                    // gives -5 and starts a new part.
                    const int gap = f.boxes.at(last).right() - f.boxes.at(last + 1).left();
                    if (gap < -4 || gap > 4)
                        break;
                    ++last;
                }
            const QRect &first = f.boxes.at(i);
            out << "PART\t" << xStart(first) << ' ' << (first.top() + first.height() / 2) << ' '
                << boxCount(f, last - i + 1);
            // The width spans the whole group: boxes 20 wide at 10 and 30 give 49 - 10 - 1 = 38.
            // Unknown and time fields end after the box count.
            if (f.type == Number || f.type == String || f.type == Date)
                out << ' ' << (f.boxes.at(last).right() - first.left() - 1) << ' ' << (first.height() - 1);
            else if (f.type == Choice)
                out << choiceTail(f, i, first);
            else if (f.type == Check)
                out << checkTail(f, bounds);
            out << '\n';
            i = last + 1;
        }
    } else {
        // In a column each box is a part of its own. A field without boxes also comes here and
        // writes no part.
        for (int k = 0; k < f.boxes.size(); ++k) {
            const QRect &b = f.boxes.at(k);
            out << "PART\t" << xStart(b) << ' ' << (b.top() + b.height() / 2) << ' ' << boxCount(f, 1);
            if (f.type == Number || f.type == String || f.type == Date)
                out << ' ' << (b.right() - b.left()) << ' ' << (b.height() - 1);
            else if (f.type == Choice)
                out << choiceTail(f, k, b);
            else if (f.type == Check)
                out << checkTail(f, bounds);
            out << '\n';
        }
    }
    out << ".\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: vxtips SETUP.json TIPSFILE\n", stderr);
        return 2;
    }
    QFile setup(QString::fromLocal8Bit(argv[1]));
    if (!setup.open(QIODevice::ReadOnly)) {
        std::fputs("vxtips: cannot read the setup\n", stderr);
        return 1;
    }
    // Input that does not parse gives an empty study, which leaves just the header lines, with
    // number 0 and 0 pages.
    const QJsonObject study = QJsonDocument::fromJson(setup.readAll()).object().value("study").toObject();

    QHash<QString, QJsonObject> styles;
    for (const QJsonValue &v : study.value("styles").toArray())
        styles.insert(v.toObject().value("name").toString(), v.toObject());
    // The key pairs module id and field id, so equal field ids in different modules stay apart. A
    // repeated pair keeps the last definition.
    QHash<QPair<int, int>, QJsonObject> moduleFields;
    for (const QJsonValue &mv : study.value("modules").toArray()) {
        const QJsonObject m = mv.toObject();
        for (const QJsonValue &fv : m.value("fields").toArray())
            moduleFields.insert({ m.value("id").toInt(), fv.toObject().value("id").toInt(-1) }, fv.toObject());
    }

    // The output is opened only after the setup has been read, so an unreadable setup leaves an
    // existing tips file untouched.
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fputs("vxtips: cannot write the tips file\n", stderr);
        return 1;
    }
    QTextStream out(&file);
    const QJsonArray plates = study.value("plates").toArray();
    out << "# Study Number: " << study.value("number").toInt() << '\n';
    if (!study.value("name").toString().trimmed().isEmpty())
        out << "# Study Name: " << study.value("name").toString() << '\n';
    // This counts the plates of the setup, including those that get no page below.
    out << "# Total Pages: " << plates.size() << '\n';
    out << "# Created: " << QDateTime::currentDateTime().toString(Qt::TextDate) << '\n';
    out << "DELIMITER \t|\n";

    int order = 0;
    for (const QJsonValue &pv : plates) {
        const QJsonObject plate = pv.toObject();
        // Counted before a plate can be passed over, so PAGE stays the plate's position in the
        // setup: if the second of three plates is left out, the pages are 1 and 3.
        ++order;
        const int number = plate.value("number").toInt();
        const bool barcode = plate.value("sequenceCoded").toString() == QLatin1String("Barcode");
        QList<Placed> fields;
        for (const QJsonValue &rv : plate.value("moduleRefs").toArray()) {
            const QJsonObject ref = rv.toObject();
            const int moduleId = ref.value("moduleId").toInt();
            if (moduleId <= 0)
                continue;
            for (const QJsonValue &fv : ref.value("fieldRefs").toArray()) {
                const QJsonObject o = fv.toObject();
                Placed f;
                // The chain must be filled from the most specific to the most general source, as
                // the first one holding a key wins.
                f.chain << o;
                const QJsonObject mf = moduleFields.value({ moduleId, o.value("fieldId").toInt(-1) });
                f.chain << mf;
                const QJsonObject style = styles.value(mf.value("styleName").toString());
                if (!style.isEmpty())
                    f.chain << style;
                // The type bypasses the chain: an existing style decides it, otherwise the module
                // field does, and a "type" on the placed field has no effect.
                f.type = typeOf(style.isEmpty() ? mf.value("type").toString() : style.value("type").toString());
                f.recordNumber = o.value("number").toInt();
                // Record number 8 becomes field 3, or field 2 on a plate with a barcode.
                f.fieldNumber = f.recordNumber - 5 - (barcode ? 1 : 0);
                for (const QJsonValue &b : o.value("rects").toArray()) {
                    const QJsonObject r = b.toObject();
                    f.boxes << QRect(
                        r.value("x").toInt(), r.value("y").toInt(), r.value("w").toInt(), r.value("h").toInt());
                }
                if (o.value("onCrfRect").toBool() && !f.boxes.isEmpty())
                    f.own = f.boxes.first();
                fields << f;
            }
        }
        // Fields are written in record order, whichever module reference they came from; the order
        // of equal numbers is not defined.
        std::sort(fields.begin(), fields.end(),
            [](const Placed &a, const Placed &b) { return a.recordNumber < b.recordNumber; });
        if (fields.size() < 2 || (barcode && fields.isEmpty()))
            continue;
        const QString description = plate.value("description").toString();
        const QString icr = plate.value("icr").toString();
        out << "PAGE\t" << order << '\n';
        out << "PLATE\t" << number << "\t# " << (description.isEmpty() ? QStringLiteral("(no label)") : description)
            << '\n';
        out << "SEQ_CODE\t" << (barcode ? 1 : 2) << '\n';
        if (!plate.value("arrivalTrigger").toString().isEmpty())
            out << "POSTOP\t" << plate.value("arrivalTrigger").toString() << '\n';
        out << "DO_ICR\t" << (icr == QLatin1String("Standard") || icr == QLatin1String("Merge") ? 1 : 2) << '\n';
        out << "# FAX: " << QStringLiteral("plt%1").arg(number, 3, 10, QLatin1Char('0')) << '\n';
        for (const Placed &f : fields)
            writeField(out, f, number);
    }
    // The stream buffers its text, so a failed write may show in the file's error state only after
    // this flush.
    out.flush();
    return file.error() == QFile::NoError ? 0 : 1;
}
