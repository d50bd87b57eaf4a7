// The cell logic of the import data table: what each cell of the review grid
// shows, the key checks with their proposed corrections, and the row flags.

#include "import/core/ImpData.h"

#include "entry/FieldData.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "net/DB.h"
#include "util/DateFunctions.h"
#include "util/TextFunctions.h"

#include <QDate>

#include <algorithm>

namespace {

// Joins the three parts as "value|code|replacement", so "abc" with code 5 and no replacement
// becomes "abc|5|". checkFormatted reads the code back from between the bars and checkIllegal
// takes what follows the second one.
QString annotated(const QString &value, int code, const QString &replacement = QString())
{
    return value + QLatin1Char('|') + QString::number(code) + QLatin1Char('|') + replacement;
}

// Answers false for empty text, text such as "1.5" and numbers beyond the int range; n is then 0,
// so callers must look at the answer before using n.
bool wholeNumber(const QString &text, int &n)
{
    bool ok = false;
    n = text.toInt(&ok, 10);
    return ok;
}

// Text that is no whole number counts as 0, which callers cannot tell from a real "0".
int number(const QString &text)
{
    return text.toInt();
}

// Cuts out space-separated parts counted from 0; the default end of -1 runs to the end of the
// text. For "user1 today done", parts 1 to 1 give "today" and 2 onward give "done".
QString sections(const QString &text, int from, int to = -1)
{
    return text.section(QLatin1Char(' '), from, to);
}

const QString today = QStringLiteral("today");

// Whether a text holds the character: a cell is a few characters, which a
// plain walk passes sooner than a search made for long texts.
bool holds(const QString &text, char16_t c)
{
    return std::find(text.cbegin(), text.cend(), QChar(c)) != text.cend();
}

// Whether a text holds nothing but white space, as trimming would find it.
bool blank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

// Without a plate the number is 0, which matches neither 510 nor 511, so the cell logic then takes
// the data plate branches.
int ImpData::plateNumber() const
{
    return plate ? int(plate->getNumber()) : 0;
}

bool ImpData::isMetaPlate() const
{
    const int p = plateNumber();
    return p == 510 || p == 511;
}

// A negative entry in the field map means that no input column feeds this column. The range test
// also makes it safe to index fieldMap after a true answer.
bool ImpData::hasInput(int c) const
{
    return c >= 0 && c < fieldMap.size() && fieldMap.at(c) >= 0;
}

QString ImpData::inputValue(const ImpRec *rec, int c) const
{
    return rec && hasInput(c) ? rec->getField(fieldMap.at(c)) : QString();
}

// The reference points into the row itself or to a shared empty text, so it must not be held
// across a change of the row's values. A row shorter than the map expects reads as empty.
const QString &ImpData::inputText(const ImpRec *rec, int c) const
{
    static const QString none;
    if (!rec || !hasInput(c))
        return none;
    const int k = fieldMap.at(c);
    return k < rec->values.size() ? rec->values.at(k) : none;
}

// mapValues may be shorter than the field map; a column beyond its end has an empty fixed value.
QString ImpData::fixedValue(int c) const
{
    return c >= 0 && c < mapValues.size() ? mapValues.at(c) : QString();
}

// The input column decides alone once there is one: an empty input cell stays empty and does not
// fall back to the fixed value.
QString ImpData::fieldValue(const ImpRec *rec, int c) const
{
    return hasInput(c) ? inputValue(rec, c) : fixedValue(c);
}

const QString &ImpData::rawText(const ImpRec *rec, int col) const
{
    static const QString none;
    if (!rec || col < 0 || col >= fieldMap.size())
        return none;
    const int k = fieldMap.at(col);
    if (k < 0)
        return col < mapValues.size() ? mapValues.at(col) : none;
    return k < rec->values.size() ? rec->values.at(k) : none;
}

QString ImpData::rawValue(const ImpRec *rec, int col) const
{
    return rawText(rec, col);
}

namespace {

// The most answers a pass keeps for one column.
constexpr qsizetype kColumnAnswers = 4096;

} // namespace

// Looks the text up among the column's kept answers before asking the field. A column without
// field data hands the text back unchanged with code 0.
QString ImpData::formatted(int c, const QString &value, int &code) const
{
    const FieldData *fd = getFieldData(c);
    if (!fd) {
        code = 0;
        return value;
    }
    ColumnAnswers *kept = answersTaken && c < passAnswers.size() ? &passAnswers[c] : nullptr;
    if (kept) {
        const auto it = kept->formatted.constFind(value);
        if (it != kept->formatted.cend()) {
            code = it->code;
            return it->text;
        }
    }
    EDC_DataCode dc = EDC_DataCode(0);
    const QString out = fd->formatValue(value, dc);
    code = int(dc);
    // At the bound, new texts are still formatted but no longer stored, while those already stored
    // keep being answered. The legal mark stays at -1 here, and formattedLegal fills it in later.
    if (kept && kept->formatted.size() < kColumnAnswers)
        kept->formatted.insert(value, { out, code });
    return out;
}

// Tries the column's last text, then its hash, then the field itself, and remembers the result as
// the new last text on the way out. An empty formatted text is reported as not legal without
// asking the field.
QString ImpData::formattedLegal(int c, const FieldData *fd, const QString &value, int &code, bool &legal) const
{
    ColumnAnswers *kept = answersTaken && c >= 0 && c < passAnswers.size() ? &passAnswers[c] : nullptr;
    // Answers are kept by column number, so a field other than the column's own must neither read
    // nor add to them.
    if (kept && (!fd || fd != getFieldData(c)))
        kept = nullptr;
    // lastKnown is needed because lastText starts out empty and would otherwise match an empty
    // value that has not been answered yet.
    if (kept && kept->lastKnown && kept->lastText == value) {
        code = kept->last.code;
        legal = kept->last.legal > 0;
        return kept->last.text;
    }
    if (kept) {
        const auto it = kept->formatted.find(value);
        if (it != kept->formatted.end()) {
            code = it->code;
            // The legal-value test of the formatted text is kept with it
            // once asked: the key checks ask both of every key cell.
            if (it->legal < 0)
                it->legal = qint8(!it->text.isEmpty() && legalValue(c, fd, it->text));
            // The iterator is still good after the legalValue call, since that call adds only to
            // the column's separate hash of legal answers.
            legal = it->legal > 0;
            kept->lastText = value;
            kept->last = *it;
            kept->lastKnown = true;
            return it->text;
        }
    }
    // On this path formatted stores the text and code, while the legal answer goes into the
    // last-text entry and, through legalValue, into the legal hash.
    const QString out = formatted(c, value, code);
    legal = fd && !out.isEmpty() && legalValue(c, fd, out);
    if (kept) {
        kept->lastText = value;
        kept->last = { out, code, qint8(legal) };
        kept->lastKnown = true;
    }
    return out;
}

// A kept answer gives its code without copying the formatted text; otherwise formatted does the
// work and stores the result for the next row.
int ImpData::formattedCode(int c, const QString &value) const
{
    const ColumnAnswers *kept = answersTaken && c >= 0 && c < passAnswers.size() ? &passAnswers.at(c) : nullptr;
    if (kept) {
        const auto it = kept->formatted.constFind(value);
        if (it != kept->formatted.cend())
            return it->code;
    }
    int code = 0;
    formatted(c, value, code);
    return code;
}

// fd must not be null, as it is used without a test whenever the text has no kept answer. The key
// checks pass formatted text and checkIllegal passes cell text; both share one hash because the
// answer depends on the text alone.
bool ImpData::legalValue(int c, const FieldData *fd, const QString &value) const
{
    ColumnAnswers *kept = answersTaken && c >= 0 && c < passAnswers.size() ? &passAnswers[c] : nullptr;
    if (kept) {
        const auto it = kept->legal.constFind(value);
        if (it != kept->legal.cend())
            return *it;
    }
    const bool legal = fd->isLegalValue(value);
    if (kept && kept->legal.size() < kColumnAnswers)
        kept->legal.insert(value, legal);
    return legal;
}

// Switching off ends only the use of the answers; they stay in passAnswers for a later pass.
// answersKept tells markRows not to end the use after its own walk.
void ImpData::keepAnswers(bool on)
{
    answersKept = on;
    if (on)
        takeAnswers();
    else
        answersTaken = false;
}

void ImpData::takeAnswers()
{
    const QDate day = localToday();
    // Only the number of columns and the day are compared. Columns replaced by the same number of
    // others are not noticed here, so such a change relies on dropAnswers having been called.
    if (passAnswers.size() != fieldDataList.size() || answersDay != day) {
        passAnswers = QList<ColumnAnswers>(fieldDataList.size());
        answersDay = day;
    }
    answersTaken = true;
}

void ImpData::dropAnswers()
{
    passAnswers.clear();
    // The invalid day differs from any real one, so the next takeAnswers starts afresh even if the
    // column count happens to match.
    answersDay = QDate();
}

// Without a study or a database the name is empty, and a stamp built from it reads " today", whose
// part 1 is still "today".
QString ImpData::loginName() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db ? db->signedInUser() : QString();
}

// Whether a field number of a query or reason lies on the given plate: from
// 2 to the plate's field count plus 2, one more where the barcode holds the
// visit.
bool ImpData::fieldNumberInRange(int plateNo, int field) const
{
    Plate *target = study && plateNo > 0 ? study->getPlate(unsigned(plateNo)) : nullptr;
    if (!target)
        return false;
    // With 10 fields in the list the accepted numbers are 2 to 12, or 2 to 13 when sequenceCoded
    // is set.
    const int last = int(target->getFieldList(false).size()) + 2 + (target->sequenceCoded ? 1 : 0);
    return field >= 2 && field <= last;
}

QString ImpData::cell(int row, int col) const
{
    return cellOf(getImpRec(row), col);
}

QString ImpData::cellOf(const ImpRec *rec, int col) const
{
    QString scratch;
    return cellText(rec, col, scratch);
}

// The first rule that applies returns, so the order counts: import stamps, plain text while
// sorting, required cells, the checks by column, then derived texts. The result may refer to
// scratch, to the row or to mapValues, so scratch must outlive its use and the row must not change
// meanwhile.
const QString &ImpData::cellText(const ImpRec *rec, int col, QString &scratch) const
{
    if (!rec)
        return scratch = QString();
    const int n = int(fieldDataList.size());
    const int pn = plateNumber();
    const bool isQc = pn == 511;
    const bool isRsn = pn == 510;
    const bool dataPlate = !isQc && !isRsn;
    // On a data plate the third column from the end repeats column 0: with 20 columns, column 17
    // is shown and checked as column 0.
    if (dataPlate && n >= 3 && col == n - 3)
        col = 0;

    // Once a field map is set, the stamp columns show the signed-in user or the current day,
    // whatever the input holds for them.
    if (isMapped(-1)) {
        if (isQc) {
            if (col == 18 || col == 19)
                return scratch = loginName() + QStringLiteral(" today");
            if (col == 20) {
                // A status cell that was refused, such as "4.5|5|", reads as 0 here, so the stamp
                // stays empty just as for a status outside 3 to 5.
                const int status = number(cellOf(rec, 0));
                return scratch = status >= 3 && status <= 5 ? loginName() + QStringLiteral(" today") : QString();
            }
        } else if (isRsn) {
            if (col == 10 || col == 11)
                return scratch = loginName() + QStringLiteral(" today");
        } else if (n >= 2 && (col == n - 2 || col == n - 1)) {
            return scratch = today;
        }
    }

    // Sorting has to compare the values as read; codes and replacements joined to them would
    // disturb the order. The stamps above still take effect.
    if (isInSorting())
        return rawText(rec, col);

    // A required cell that is empty or holds a point is refused before any check of its column:
    // "12.5" shows as "12.5|5|".
    if (isReqField(col) && isMapped(col)) {
        const QString v = inputValue(rec, col);
        if (v.isEmpty() || holds(v, u'.'))
            return scratch = annotated(v, 5);
    }

    int whole = 0;
    switch (col) {
    case 0:
        // Status and level are judged together: a level of 0 goes only with status 3. With no
        // mapped level and a fixed one of 0 or empty, status "1" shows as "1|5|" while "3" passes.
        // checkQualify applies the same rule to the row.
        if (dataPlate && isMapped(0) && !isMapped(1)) {
            const QString v = inputValue(rec, 0);
            if (wholeNumber(v, whole) && whole != 3 && number(fixedValue(1)) == 0)
                return scratch = annotated(v, 5);
        }
        break;
    case 1:
        // The same rule seen from the level: a level of "0" is refused when the status is a whole
        // number other than 3. A status that is no number leaves the level unmarked here.
        if (dataPlate && isMapped(1)) {
            const QString v = inputValue(rec, 1);
            const QString status = isMapped(0) ? inputValue(rec, 0) : fixedValue(0);
            int s = 0;
            if (wholeNumber(v, whole) && whole == 0 && wholeNumber(status, s) && s != 3)
                return scratch = annotated(v, 5);
        }
        break;
    case 2:
        if (dataPlate && isMapped(2) && hasInput(2)) {
            const QString &v = inputText(rec, 2);
            if (!rasterValid(v))
                return scratch = annotated(v, 7, QStringLiteral("0000/0000000"));
        }
        break;
    case 3:
        // An empty cell passes here; any other must be the number of the open study, and without a
        // study none matches.
        if (isMapped(3) && hasInput(3)) {
            const QString v = inputValue(rec, 3);
            if (!v.isEmpty() && (!wholeNumber(v, whole) || !study || whole != int(study->getNumber())))
                return scratch = annotated(v, 5);
        }
        break;
    case 4:
        if (dataPlate) {
            // A data plate accepts its own number alone, whereas plates 510 and 511 refer to other
            // plates, so there the number is looked up in the study.
            if (isMapped(4) && hasInput(4)) {
                const QString v = inputValue(rec, 4);
                if (!v.isEmpty() && (!wholeNumber(v, whole) || whole != pn))
                    return scratch = annotated(v, 5);
            }
        } else if (hasInput(4)) {
            return scratch = plateNumberCheck(rec);
        }
        break;
    case 5:
        // An empty answer from visitCheck means no objection, and the cell goes on to the plain
        // text below.
        if (const std::optional<QString> refused = visitCheck(rec))
            return scratch = *refused;
        break;
    case 7:
        if (!dataPlate && !fieldValue(rec, 7).isEmpty() && !fieldValue(rec, 4).isEmpty())
            return scratch = fieldNumberCheck(rec);
        break;
    default:
        break;
    }

    // The site is looked up from the patient id in column 6, but only for a permitted row, so this
    // cell depends on checkQualify having run. Before that the column shows its raw text.
    if (isQc && col == 8 && rec->permitted && hasInput(6)) {
        bool ok = false;
        const long long id = inputValue(rec, 6).toLongLong(&ok, 10);
        return scratch = ok ? getSiteByPatient(id) : QString();
    }
    if (isQc && col == 12 && hasInput(4) && hasInput(7)) {
        // Field numbers from 1 up are shifted by 2 before the lookup, so 1 asks for index 3; 0 or
        // text that is no number asks for index 0.
        int g = number(inputValue(rec, 7));
        if (g >= 1)
            g += 2;
        return scratch = getQcName(number(inputValue(rec, 4)), g);
    }
    if (isQc && col == 11 && (isMapped(18) || isMapped(11)))
        return scratch = replyCheck(rec);
    // A blank choice, check or combo cell is shown as replaced by the field's value 0. If that
    // value is 0 the cell reads "|6|0": checkFormatted sees code 6 and checkIllegal tests "0".
    if (dataPlate && col >= 7 && isMapped(col)) {
        const FieldData *fd = getFieldData(col);
        if (fd && fd->field && (fd->type == EDC_TYPE_CHOICE || fd->type == EDC_TYPE_CHECK || fd->type == EDC_TYPE_COMBO)
            && blank(inputText(rec, col)))
            return scratch = QString::asprintf("|%d|%d", 6, fd->field->getValue(0));
    }
    return rawText(rec, col);
}

bool ImpData::rasterValid(const QString &image) const
{
    // rasterSeen makes the first call run the test even for an empty id, which would otherwise
    // equal the initial lastRaster.
    if (!rasterSeen || image != lastRaster) {
        lastRaster = image;
        lastRasterValid = isValidRaster(image);
        rasterSeen = true;
    }
    return lastRasterValid;
}

// The answer carries a code and replacement even for a good number. Code 5 without a replacement
// stands for an empty cell or a number the study has no plate for; otherwise the code is that of
// the formatting.
QString ImpData::plateNumberCheck(const ImpRec *rec) const
{
    const QString v = inputValue(rec, 4);
    int code = 5;
    QString replacement;
    if (!v.isEmpty()) {
        replacement = formatted(4, v, code);
        if (!replacement.isEmpty() && (!study || !study->getPlate(replacement.toUInt()))) {
            replacement.clear();
            code = 5;
        }
    }
    return annotated(v, code, replacement);
}

// Refuses a visit with code 5 when its number is negative, missing from the visit map, or not
// defined there for the row's plate. No value means no objection, which also covers a text whose
// formatting comes out empty.
std::optional<QString> ImpData::visitCheck(const ImpRec *rec) const
{
    QString text;
    if (hasInput(5))
        text = inputValue(rec, 5);
    else if (isMetaPlate())
        text = fixedValue(5);
    else
        return std::nullopt;
    const FieldData *fd5 = getFieldData(5);
    if (!fd5)
        return std::nullopt;
    int code = 0;
    const QString f = formatted(5, text, code);
    if (f.isEmpty())
        return std::nullopt;
    const int v = number(f);
    if (v < 0)
        return annotated(text, 5);
    // A plate number of 0 means the plate is not known, and the test of plate against visit below
    // is then left out.
    int p = 0;
    if (!hasInput(4)) {
        p = number(fixedValue(4));
    } else {
        const QString in = inputValue(rec, 4);
        p = in.isEmpty() ? 0 : number(formatted(4, in, code));
    }
    // Plate 501 is not bound to the visit map, so any visit that is not negative passes here;
    // checkQualify limits it to below 65536.
    if (p == 501)
        return std::nullopt;
    const VisitRecord *entry = study ? study->visitMap.getVisitRecord(v) : nullptr;
    if (!entry)
        return annotated(text, 5);
    // It is enough that the visit lists the plate as required, optional or missed.
    if (p >= 1 && !entry->isReqPlate(p) && !entry->isOptPlate(p) && !entry->isMissPlate(p))
        return annotated(text, 5);
    return std::nullopt;
}

// The field number can be judged only against its plate, so the plate is resolved first. A
// replacement is offered only if the plate exists and the formatted number lies in its range.
QString ImpData::fieldNumberCheck(const ImpRec *rec) const
{
    const QString fieldText = fieldValue(rec, 7);
    const QString plateText = fieldValue(rec, 4);
    int code = 5;
    QString replacement;
    if (getFieldData(4)) {
        const QString p = formatted(4, plateText, code);
        if (!p.isEmpty()) {
            if (!study || !study->getPlate(p.toUInt())) {
                code = 5;
            } else {
                // Formatting the plate has overwritten the code, so it is set back to 5 before the
                // field number is looked at.
                code = 5;
                replacement = formatted(7, fieldText, code);
                if (!replacement.isEmpty() && !fieldNumberInRange(number(p), number(replacement))) {
                    replacement.clear();
                    code = 5;
                }
            }
        }
    }
    return annotated(fieldText, code, replacement);
}

// A reply reads as name, date, time and text parted by spaces, such as "user1 24/03/05 10:00:00
// done", or "user1 today done". Bad stamps, a failed comparison with the creation stamp of column
// 18 and missing text give code 7.
QString ImpData::replyCheck(const ImpRec *rec) const
{
    const FieldData *fd = getFieldData(11);
    const QString dateFmt = QStringLiteral("yy/mm/dd");
    const QString timeFmt = QStringLiteral("hh:mm:ss");
    QString reply;
    if (hasInput(11)) {
        reply = inputValue(rec, 11);
        // An empty reply or a single word has no stamp to check and is shown as it is.
        if (reply.isEmpty() || !reply.contains(QLatin1Char(' ')))
            return reply;
        const QString date = sections(reply, 1, 1);
        const QString time = sections(reply, 2, 2);
        if (date != today && (!fd || !fd->isValidDate(date, dateFmt, 0) || !fd->isValidTime(time, timeFmt)))
            return annotated(reply, 7);
    } else {
        reply = fixedValue(11);
        if (reply.isEmpty() || !reply.contains(QLatin1Char(' ')))
            return reply;
    }
    // The creation stamp must be readable as well, since the two are compared further down; a bad
    // one is reported on the reply, not on column 18.
    if (hasInput(18)) {
        const QString created = inputValue(rec, 18);
        if (sections(created, 1) != today
            && (!fd || !fd->isValidDate(sections(created, 1, 1), dateFmt, 0)
                || !fd->isValidTime(sections(created, 2), timeFmt)))
            return annotated(reply, 7);
    }
    if (!isMapped(11))
        return rawValue(rec, 11);

    QString result = reply;
    // The reply's own stamp: "today" alone stands for date and time.
    const QString stamp = sections(reply, 1, 1) == today ? today : sections(reply, 1, 2);
    if (stamp != today && fd) {
        const QString created = sections(fieldValue(rec, 18), 1);
        // A comparison without a result counts as 0 and so passes. A passing reply is given as its
        // own replacement with code 0, which checkFormatted takes as unchanged.
        const int later = fd->compTimestamp(created, stamp).value_or(0);
        result = later <= 0 ? annotated(reply, 0, reply) : annotated(reply, 7);
    }
    if (hasInput(11)) {
        const QString trimmed = inputValue(rec, 11).trimmed();
        if (trimmed.contains(QLatin1Char(' '))) {
            // With "today" the text starts at part 2, with a written date and time at part 3. A
            // stamp without text is refused even if the comparison above passed.
            const QString text = sections(trimmed, 1, 1) == today ? sections(trimmed, 2) : sections(trimmed, 3);
            if (text.isEmpty())
                result = annotated(trimmed, 7);
        }
    }
    return result;
}

// Gathers the key values of the row, from the input or the fixed values, and then sets valid and
// permitted. A key left at -1 makes the row invalid, while good turns false for a bad required
// cell even when all keys are known.
bool ImpData::checkQualify(ImpRec *rec, bool count)
{
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!rec || !perm)
        return false;
    // The old state has to be read before the flags are set, as the running count changes only
    // when the row changes sides.
    const bool before = rec->valid && rec->permitted;
    const int pn = plateNumber();
    const bool meta = isMetaPlate();
    int status = -1;
    int level = -1;
    int plateNo = -1;
    int visit = -1;
    int field = -1;
    long long pid = -1;
    bool good = true;

    for (int j = 0; j < fieldDataList.size(); ++j) {
        // Columns without input supply their fixed value. Column 6 is not among them, so without
        // an input column for it pid stays -1 and no row qualifies.
        if (!hasInput(j)) {
            switch (j) {
            case 0:
                status = number(fixedValue(0));
                break;
            case 1:
                level = number(fixedValue(1));
                break;
            case 4:
                plateNo = meta ? number(fixedValue(4)) : pn;
                break;
            case 5:
                visit = number(fixedValue(5));
                break;
            case 7:
                if (meta)
                    field = number(fixedValue(7));
                break;
            default:
                break;
            }
            continue;
        }
        if (!isReqField(j))
            continue;
        const QString &v = inputText(rec, j);
        // The same test as in cellText, so a cell shown with code 5 for this reason also keeps its
        // row from qualifying.
        if (v.isEmpty() || holds(v, u'.')) {
            good = false;
            continue;
        }
        int code = 0;
        bool legal = false;
        const QString f = formattedLegal(j, getFieldData(j), v, code, legal);
        if (f.isEmpty()) {
            good = false;
            continue;
        }
        switch (j) {
        case 0:
            if (legal)
                status = number(f);
            break;
        case 1:
            if (legal)
                level = number(f);
            break;
        case 3:
            if (!legal || number(f) != int(study->getNumber()))
                good = false;
            break;
        case 4:
            if (legal) {
                plateNo = number(f);
                if (!meta && plateNo != pn)
                    plateNo = -1;
            }
            break;
        case 5:
            if (legal)
                visit = number(f);
            break;
        case 6:
            if (legal)
                pid = f.toLongLong();
            break;
        case 7:
            // Needs the plate number, which column 4 has already supplied because the loop goes up
            // by column. The number is not required to be legal here; its range is tested after
            // the loop.
            if (plateNo > 0)
                field = number(f);
            break;
        default:
            break;
        }
    }

    // A visit that the visit map does not allow for the plate is set back to -1, which the test of
    // the keys below turns into an invalid row.
    if (visit >= 0 && plateNo > 0) {
        if (plateNo == 501) {
            if (visit >= 65536)
                visit = -1;
        } else {
            const VisitRecord *entry = study->visitMap.getVisitRecord(visit);
            if (!entry || (!entry->isReqPlate(plateNo) && !entry->isOptPlate(plateNo) && !entry->isMissPlate(plateNo)))
                visit = -1;
        }
    }
    if (!meta && level == 0 && status != 3)
        level = -1;
    if (meta && !fieldNumberInRange(plateNo, field))
        plateNo = -1;

    // With a key missing there is nothing to ask permission for, so permitted is set to true and
    // the row fails through valid alone.
    if (visit < 0 || pid < 0 || plateNo <= 0 || level < 0 || status < 0) {
        rec->valid = false;
        rec->permitted = true;
    } else {
        rec->valid = good;
        // A patient that belongs to no known site is refused outright; otherwise the right asked
        // for depends on whether the plate is 511, 510 or a data plate.
        if (!study->centers.getCenter(study->centers.FindCenter(quint64(pid))))
            rec->permitted = false;
        else if (pn == 511)
            rec->permitted = perm->writeQc(quint64(pid), unsigned(visit), unsigned(plateNo), level);
        else if (pn == 510)
            rec->permitted = perm->writeRsn(quint64(pid), unsigned(visit), unsigned(plateNo), level);
        else
            rec->permitted = perm->writeData(quint64(pid), unsigned(visit), unsigned(plateNo), level);
    }

    const bool now = rec->valid && rec->permitted;
    // Keeps the total in step after a single row changes. markRows counts by itself, so its checks
    // pass false here.
    if (count) {
        if (now && !before)
            ++qualifyCount;
        else if (!now && before && qualifyCount > 0)
            --qualifyCount;
    }
    return now;
}

// Marks the row if at least one cell would be changed or refused, and stops at the first such
// column. Required columns are left out.
bool ImpData::checkFormatted(int row, bool count)
{
    ImpRec *rec = getImpRec(row);
    if (!rec)
        return false;
    const bool before = rec->formatted;
    bool changed = false;
    for (int c = 0; c < fieldDataList.size() && !changed; ++c) {
        if (!isMapped(c) || (plate && isReqField(c)))
            continue;
        QString scratch;
        const QString &t = cellText(rec, c, scratch);
        const FieldData *fd = getFieldData(c);
        int code = 0;
        if (holds(t, u'|')) {
            // The cell was already judged in cellText, and its code is the part between the bars:
            // "|6|0" gives 6.
            code = t.section(QLatin1Char('|'), 1, 1).toInt();
        } else {
            if (t.isEmpty())
                continue;
            const bool isDate = fd && fd->type == EDC_TYPE_DATE;
            if (isDate && fd->field && t == today)
                continue;
            // Dates are first read in the format of the input file. If that fails the field's own
            // formatting is tried, and a text it leaves unchanged counts as needing no correction.
            if (isDate && !inputDateFmt.isEmpty()) {
                EDC_DataCode dc = EDC_DataCode(0);
                const QString converted = fd->convertDate(t, inputDateFmt, dc);
                code = int(dc);
                if (converted.isEmpty()) {
                    const QString f = formatted(c, t, code);
                    if (f == t)
                        code = 0;
                }
            } else {
                code = formattedCode(c, t);
            }
        }
        if (code != 0)
            changed = true;
    }
    rec->formatted = changed;
    if (count) {
        if (changed && !before)
            ++formattedCount;
        else if (!changed && before && formattedCount > 0)
            --formattedCount;
    }
    return changed;
}

// Tests the values that would be stored, that is the replacement where a cell has one, and stops
// at the first illegal one. Plates 510 and 511 have no such test.
bool ImpData::checkIllegal(int row, bool count)
{
    ImpRec *rec = getImpRec(row);
    if (!rec || isMetaPlate())
        return false;
    const bool before = rec->illegal;
    bool bad = false;
    const int n = int(fieldDataList.size());
    // The first 7 columns and the last 3 are left out: with 20 columns the loop covers 7 to 16.
    for (int c = 7; c <= n - 4 && !bad; ++c) {
        const FieldData *fd = getFieldData(c);
        if (!isMapped(c) || !fd || !fd->field)
            continue;
        // The cell's own text unless a part of it, or a date written anew,
        // is what the test needs.
        QString scratch;
        const QString &cell = cellText(rec, c, scratch);
        QString own;
        const QString *text = &cell;
        if (holds(cell, u'|')) {
            // Everything after the second bar is tested, so a refused cell without a replacement
            // counts as empty.
            own = cell.section(QLatin1Char('|'), 2);
            text = &own;
        }
        const QString &t = *text;
        // An empty value is illegal only in a required or essential field and is not put to the
        // legal-value test.
        if (t.isEmpty()) {
            if (fd->field->isRequired() || fd->field->isEssential())
                bad = true;
            continue;
        }
        if (fd->type == EDC_TYPE_DATE) {
            if (t == today) {
                // Turns the letters of the field's format into those QDate expects, where MM is
                // the month and mm would be minutes: "YYYY/mm/DD" becomes "yyyy/MM/dd".
                QString fmt = fd->field->getFormat();
                if (!fmt.isEmpty()) {
                    fmt.replace(QLatin1Char('D'), QLatin1Char('d'));
                    fmt.replace(QLatin1Char('m'), QLatin1Char('M'));
                    fmt.replace(QLatin1Char('Y'), QLatin1Char('y'));
                }
                own = QDate::currentDate().toString(fmt);
                text = &own;
            } else if (!inputDateFmt.isEmpty()) {
                EDC_DataCode dc = EDC_DataCode(0);
                // The result goes into a text of its own first because t may refer to own. If the
                // conversion fails, the text as read is tested.
                QString converted = fd->convertDate(t, inputDateFmt, dc);
                if (!converted.isEmpty()) {
                    own = std::move(converted);
                    text = &own;
                }
            }
        }
        if (!legalValue(c, fd, *text))
            bad = true;
    }
    rec->illegal = bad;
    if (count) {
        if (bad && !before)
            ++illegalCount;
        else if (!bad && before && illegalCount > 0)
            --illegalCount;
    }
    return bad;
}

// Answers true only if the row really changed; an equal text, a column without input or a missing
// row leaves everything as it was.
bool ImpData::setFieldValue(int row, int col, const QString &text)
{
    ImpRec *rec = getImpRec(row);
    if (!isMapped(col) || !hasInput(col) || !rec)
        return false;
    const int k = fieldMap.at(col);
    if (rec->getField(k) == text)
        return false;
    rec->setField(k, text);
    // checkQualify goes first because it sets permitted, which cellText reads for column 8 of
    // plate 511 when checkFormatted asks for the cells. Passing true keeps the three totals in
    // step.
    checkQualify(rec, true);
    checkFormatted(row, true);
    checkIllegal(row, true);
    return true;
}

QString ImpData::getQcName(int plateNo, int field) const
{
    Plate *p = study && plateNo > 0 ? study->getPlate(unsigned(plateNo)) : nullptr;
    Field *f = p && field >= 0 ? p->getField(unsigned(field)) : nullptr;
    return f ? f->getDesc() : QString();
}

QString ImpData::getSiteByPatient(long long id) const
{
    // Negative ids are turned away before the cast to an unsigned type, which would make them huge
    // numbers.
    if (!study || id < 0)
        return QString();
    const CenterList &sites = study->centers;
    const unsigned int site = sites.FindCenter(quint64(id));
    return sites.getCenter(site) ? QString::number(site) : QString();
}

// Empty text, text that is no number and numbers beyond 64 bits give an empty site.
QString ImpData::getSiteByPatient(const QString &id) const
{
    bool ok = false;
    const long long n = id.toLongLong(&ok, 10);
    return id.isEmpty() || !ok ? QString() : getSiteByPatient(n);
}

// With stored set, or without a field map, the kept total is returned; otherwise the marks of the
// rows that numRows reports are counted afresh. formattedCnt and qualifyCnt work the same way.
int ImpData::illegalCnt(bool stored) const
{
    if (isMetaPlate())
        return 0;
    if (stored || !isMapped(-1))
        return illegalCount;
    int n = 0;
    for (int r = 0; r < numRows(); ++r)
        n += getImpRec(r)->illegal ? 1 : 0;
    return n;
}

int ImpData::formattedCnt(bool stored) const
{
    if (stored || !isMapped(-1))
        return formattedCount;
    int n = 0;
    for (int r = 0; r < numRows(); ++r)
        n += getImpRec(r)->formatted ? 1 : 0;
    return n;
}

int ImpData::qualifyCnt(bool stored) const
{
    if (stored || !isMapped(-1))
        return qualifyCount;
    int n = 0;
    for (int r = 0; r < numRows(); ++r) {
        const ImpRec *rec = getImpRec(r);
        n += rec->valid && rec->permitted ? 1 : 0;
    }
    return n;
}

// The loop passes positions in the full row list. checkIllegal and checkFormatted look their row
// up by that number and so run with the filter off, while checkQualify is handed the record
// itself.
int ImpData::markRows(bool on, bool filterOff, const std::function<void(ImpRec *)> &clearMark,
    const std::function<bool(int, ImpRec *)> &check)
{
    const bool mapped = isMapped(-1);
    const bool filterWas = showFilter;
    if (filterOff)
        showFilter = false;
    int marked = 0;
    // Takes the answers for this walk only if keepAnswers does not already hold them; otherwise
    // ending the walk would also end their use for the holder.
    const bool ownPass = mapped && on && !answersKept;
    if (ownPass)
        takeAnswers();
    fixColumns(mapped && on);
    for (int i = 0; i < rows.size(); ++i) {
        if (!mapped || !on)
            clearMark(rows.at(i));
        else if (check(i, rows.at(i)))
            ++marked;
    }
    // The column facts hold only while nothing changes the map, so they are released as soon as
    // the walk is over.
    fixColumns(false);
    if (ownPass)
        answersTaken = false;
    showFilter = filterWas;
    return marked;
}

void ImpData::setIllegal(bool on)
{
    // On plates 510 and 511 the total is 0 and the rows' marks are left untouched.
    illegalCount = 0;
    if (isMetaPlate())
        return;
    // The check runs without counting because markRows returns the total, which replaces the old
    // one; counting in both places would mix the two.
    illegalCount = markRows(
        on, true, [](ImpRec *rec) { rec->illegal = false; },
        [this](int row, ImpRec *) { return checkIllegal(row, false); });
}

void ImpData::setFormatted(bool on)
{
    formattedCount = markRows(
        on, true, [](ImpRec *rec) { rec->formatted = false; },
        [this](int row, ImpRec *) { return checkFormatted(row, false); });
}

// Clearing resets both flags, since a row qualifies only with the two together.
void ImpData::setQualify(bool on)
{
    qualifyCount = markRows(
        on, false,
        [](ImpRec *rec) {
            rec->valid = false;
            rec->permitted = false;
        },
        [this](int, ImpRec *rec) { return checkQualify(rec, false); });
}
