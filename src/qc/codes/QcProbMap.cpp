/*
 * Holds a study's problem codes in one owned list and serves lookups, ordered lists, range texts
 * and the reading and writing of code lines. The constructor fills in the built-in codes; load()
 * and insertUserCode() add to them, and the list stays ascending by code, which the range texts
 * build on. Built-in codes have two labels: the stored English one, which is compared and written
 * out, and a translated one for display. Loading and checking share one error text, which each new
 * run starts afresh.
 */
#include "qc/codes/QcProbMap.h"

#include "util/OutputFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>

const int QC_Problem_ID[10] = { 0, 1, 2, 3, 4, 5, 6, 21, 22, 23 };

namespace {

// The stored (untranslated) labels of the built-in slots.
const char *const builtInText[10] = { "", QT_TRANSLATE_NOOP("QCoreApplication", "Missing"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Illegal"), QT_TRANSLATE_NOOP("QCoreApplication", "Inconsistent"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Illegible"), QT_TRANSLATE_NOOP("QCoreApplication", "Fax Noise"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Other"), QT_TRANSLATE_NOOP("QCoreApplication", "Missing Page"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Overdue Visit"), QT_TRANSLATE_NOOP("QCoreApplication", "EC Missing Page") };

constexpr int labelLimit = 20;

bool isBuiltIn(int code)
{
    return (code >= 1 && code <= 6) || (code >= 21 && code <= 23);
}

bool isStudyCode(int code)
{
    return code >= 30 && code <= 99;
}

bool isPageLevel(int code)
{
    return code >= 21 && code <= 23;
}

bool sameLabel(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QcProb::QcProb(int c, const QString &l, QC_AutoResolve r, int s)
    : code(c)
    , label(l)
    , resolve(r)
    , sort(s)
{ }

// The bar separates the fields of a code line, so it may not stay in a label: "a|b" becomes "a?b".
QString QcProb::cleanLabel(const QString &text)
{
    QString out = text.simplified();
    out.replace(QLatin1Char('|'), QLatin1Char('?'));
    return out.left(labelLimit);
}

// Other codes are not consulted, so a label that is already taken is noticed only by isValid().
void QcProb::setLabel(const QString &text)
{
    if (!isStudyCode(code) || text.isEmpty())
        return;
    label = cleanLabel(text);
}

void QcProb::setResolve(QC_AutoResolve r)
{
    if (isStudyCode(code))
        resolve = r;
}

// The display labels are translated once, here; a translator installed later does not change them
// for this map.
QcProbMap::QcProbMap()
{
    for (const char *text : builtInText)
        builtInLabels << (*text ? QCoreApplication::translate("QCoreApplication", text) : QString());
    initVXcodes();
}

QcProbMap::~QcProbMap()
{
    clear();
}

// The map owns its codes, so pointers handed out by getProblem() or getSortedList() are dead after
// this. The translated labels stay.
void QcProbMap::clear()
{
    qDeleteAll(problems);
    problems.clear();
}

void QcProbMap::initVXcodes()
{
    clear();
    // Starts at 1 to pass over the unused slot. The table ascends, so plain appending keeps the
    // list in code order. Field-level codes resolve by themselves, page-level ones do not, and all
    // start with sort value 0.
    for (int i = 1; i < 10; ++i) {
        const int code = QC_Problem_ID[i];
        problems.append(new QcProb(
            code, QString::fromLatin1(builtInText[i]), isPageLevel(code) ? QC_AUTORESOLVE_NO : QC_AUTORESOLVE_YES, 0));
    }
}

// Takes any legal code that is not held, so a built-in one can return this way after clear(). A
// refusal is silent: a caller who needs a reason has to check first, as load() does.
bool QcProbMap::insertUserCode(int code, const QString &label, QC_AutoResolve resolve, int sort)
{
    const QString clean = QcProb::cleanLabel(label);
    if (!isLegal(code) || isDefined(code) || clean.isEmpty() || getProblem(clean))
        return false;
    int at = 0;
    // Stops at the first code that is not lower. With the nine built-in codes and 40 held, 35 goes
    // in at index 9, just before 40.
    while (at < problems.size() && problems.at(at)->code < code)
        ++at;
    problems.insert(at, new QcProb(code, clean, resolve, sort));
    return true;
}

// Built-in codes cannot be removed. The code object is deleted, so pointers to it must not be kept
// across this call.
bool QcProbMap::removeUserCode(int code)
{
    if (code < 30)
        return false;
    for (int i = 0; i < problems.size(); ++i) {
        if (problems.at(i)->code == code) {
            delete problems.takeAt(i);
            return true;
        }
    }
    return false;
}

bool QcProbMap::isUserCode(int code) const
{
    return isStudyCode(code);
}

bool QcProbMap::isLegal(int code) const
{
    return isBuiltIn(code) || isStudyCode(code);
}

bool QcProbMap::isDefined(int code) const
{
    return getProblem(code) != nullptr;
}

// The pointer still belongs to the map and holds until the code is removed or the map is cleared.
QcProb *QcProbMap::getProblem(int code) const
{
    if (code == 0)
        return nullptr;
    for (QcProb *p : problems) {
        if (p->code == code)
            return p;
    }
    return nullptr;
}

// Built-in codes answer true without a lookup, even when the map does not hold them; the stored
// flag counts only for study codes.
bool QcProbMap::isAutoResolve(int code) const
{
    if (isBuiltIn(code))
        return true;
    if (!isStudyCode(code))
        return false;
    const QcProb *p = getProblem(code);
    return p && p->resolve == QC_AUTORESOLVE_YES;
}

// The code has to be held first, so after clear() even a built-in code has no label.
QString QcProbMap::getLabel(int code) const
{
    const QcProb *p = getProblem(code);
    if (!p)
        return QString();
    for (int i = 1; i < 10; ++i) {
        if (QC_Problem_ID[i] == code)
            return builtInLabels.at(i);
    }
    return p->label;
}

bool QcProbMap::hasUserCode() const
{
    for (const QcProb *p : problems) {
        if (isStudyCode(p->code))
            return true;
    }
    return false;
}

// Compares the stored labels, so a built-in code is found by its English label and not by its
// translation; getCode() covers both.
QcProb *QcProbMap::getProblem(const QString &label) const
{
    for (QcProb *p : problems) {
        if (sameLabel(p->label, label))
            return p;
    }
    return nullptr;
}

bool QcProbMap::isDefined(const QString &label) const
{
    return getProblem(label) != nullptr;
}

// Searches the translated labels. The search includes slot 0, whose code is 0, so "not found" has
// to be -1 and callers test for 0 or above.
int QcProbMap::builtInCode(const QString &label) const
{
    for (int i = 0; i < 10; ++i) {
        if (sameLabel(builtInLabels.at(i), label))
            return QC_Problem_ID[i];
    }
    return -1;
}

// Translated built-in labels win over stored ones, so a study code whose label equals such a
// translation is not reached by its label. The stored labels come second and also catch the
// English built-in ones. The answer is 0 when nothing matches.
int QcProbMap::getCode(const QString &label) const
{
    const int builtIn = builtInCode(label);
    if (builtIn >= 0)
        return builtIn;
    const QcProb *p = getProblem(label);
    return p ? p->code : 0;
}

bool QcProbMap::isUserCode(const QString &label) const
{
    if (builtInCode(label) >= 0)
        return false;
    const QcProb *p = getProblem(label);
    return p && isStudyCode(p->code);
}

// Follows the list, so the codes ascend. With only the built-in codes this gives six codes, or
// nine with the page-level ones.
QList<int> QcProbMap::getCodeList(bool withPageLevel) const
{
    QList<int> out;
    for (const QcProb *p : problems) {
        if (withPageLevel || !isPageLevel(p->code))
            out.append(p->code);
    }
    return out;
}

QString QcProbMap::getCodeRange(bool withPageLevel) const
{
    return toRangeString(getCodeList(withPageLevel));
}

int QcProbMap::count(bool withPageLevel) const
{
    return int(getCodeList(withPageLevel).size());
}

QStringList QcProbMap::getLabelList(bool withPageLevel) const
{
    QStringList out;
    for (int code : getCodeList(withPageLevel))
        out << getLabel(code);
    return out;
}

// The list is new but the codes in it are the map's own. A study code 30 with sort value -1 comes
// before all built-in codes while those keep 0.
QList<QcProb *> QcProbMap::getSortedList(bool withPageLevel) const
{
    QList<QcProb *> out;
    for (QcProb *p : problems) {
        if (withPageLevel || !isPageLevel(p->code))
            out.append(p);
    }
    // Codes are unique, so (sort, code) orders every pair.
    std::sort(out.begin(), out.end(),
        [](const QcProb *a, const QcProb *b) { return a->sort != b->sort ? a->sort < b->sort : a->code < b->code; });
    return out;
}

QList<int> QcProbMap::getSortedCodeList(bool withPageLevel) const
{
    QList<int> out;
    for (const QcProb *p : getSortedList(withPageLevel))
        out.append(p->code);
    return out;
}

// Runs are formed in sort order here, so the same codes can give a different text than
// getCodeRange().
QString QcProbMap::getSortedCodeRange(bool withPageLevel) const
{
    return toRangeString(getSortedCodeList(withPageLevel));
}

QStringList QcProbMap::getSortedLabelList(bool withPageLevel) const
{
    QStringList out;
    for (int code : getSortedCodeList(withPageLevel))
        out << getLabel(code);
    return out;
}

// A code given twice comes back once, so the result can be shorter than the input.
QList<int> QcProbMap::sortCodeList(const QList<int> &codes) const
{
    if (codes.size() < 2)
        return codes;
    QList<int> out;
    for (int code : getSortedCodeList(false)) {
        if (codes.contains(code))
            out.append(code);
    }
    if (out.size() < codes.size()) {
        // Each leftover code is put in front of the one before, which reverses them. With all sort
        // values 0, the codes 21, 3, 1, 22 first give 1, 3 and end as 22, 21, 1, 3.
        for (int code : codes) {
            if (!out.contains(code))
                out.prepend(code);
        }
    }
    return out;
}

QList<int> QcProbMap::exceptCodeList(const QList<int> &codes) const
{
    QList<int> out = getSortedCodeList(false);
    // Codes are unique in the list, so removing one match is enough; a code that is not there
    // changes nothing.
    for (int code : codes)
        out.removeOne(code);
    return out;
}

// A run's first code is written when the run opens and its end only when the run breaks. For 1, 2,
// 3, 5 the text starts as "1", 5 adds "~3" and ",5", and the result is "1~3,5". A code equal to
// the last one is skipped, and a falling order such as 3, 2 stays "3,2".
QString QcProbMap::toRangeString(const QList<int> &codes)
{
    if (codes.isEmpty())
        return QString();
    QString out = QString::number(codes.first());
    int first = codes.first();
    int last = first;
    for (int i = 1; i < codes.size(); ++i) {
        const int code = codes.at(i);
        if (code == last)
            continue;
        if (code == last + 1) {
            last = code;
            continue;
        }
        if (last != first)
            out += QLatin1Char('~') + QString::number(last);
        out += QLatin1Char(',') + QString::number(code);
        first = last = code;
    }
    // The last run has no following code to close it, so it is closed here.
    if (last != first)
        out += QLatin1Char('~') + QString::number(last);
    return out;
}

void QcProbMap::addMessage(const QString &message)
{
    if (!errors.isEmpty())
        errors += QLatin1Char('\n');
    errors += message;
}

// Messages of an earlier load are dropped, but the codes held stay and the lines add to them.
void QcProbMap::load(QTextStream &in)
{
    errors.clear();
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The fourth field runs to the end of the line, so a fifth field
        // makes the sort field invalid.
        QStringList fields;
        int from = 0;
        for (int i = 0; i < 3; ++i) {
            const int bar = line.indexOf(QLatin1Char('|'), from);
            if (bar < 0)
                break;
            fields << line.mid(from, bar - from).trimmed();
            from = bar + 1;
        }
        // The rest of the line is the last field found. "30|Late" gives two fields, and value()
        // below supplies empty texts for the missing ones, which stand for no auto-resolve and
        // sort value 0.
        fields << line.mid(from).trimmed();
        if (!load(fields.value(0), fields.value(1), fields.value(2), fields.value(3))) {
            // The messages of a refused line end with a colon and the line itself follows them.
            // insertUserCode() refuses without a message, so a general heading is needed when no
            // text is held yet.
            if (errors.isEmpty())
                errors = QStringLiteral("Error: invalid record, ignore line:");
            errors += QStringLiteral("\n       ") + line;
        }
    }
}

// An unusable code, an empty label or a duplicate refuses the line; a bad resolve or sort text
// only warns and falls back to 0.
bool QcProbMap::load(const QString &codeText, const QString &label, const QString &resolveText, const QString &sortText)
{
    const QString clean = label.simplified().left(labelLimit);
    bool ok = false;
    const int code = codeText.toInt(&ok, 10);
    if (!ok || !isLegal(code)) {
        addMessage(QStringLiteral("Error: invalid problem code '%1', ignore line:").arg(codeText));
        return false;
    }
    if (clean.isEmpty()) {
        addMessage(QStringLiteral("Error: problem label is empty, ignore line:"));
        return false;
    }
    // Built-in codes skip this test, since their own label is normally in the map already and
    // would count as a duplicate.
    if (code >= 30 && getProblem(clean)) {
        addMessage(QStringLiteral("Error: duplicate problem label '%1', ignore line:").arg(clean));
        return false;
    }
    QC_AutoResolve resolve = QC_AUTORESOLVE_NO;
    if (!resolveText.isEmpty()) {
        const int value = resolveText.toInt(&ok, 10);
        if (ok && (value == 0 || value == 1))
            resolve = QC_AutoResolve(value);
        else
            addMessage(QStringLiteral("Warning: invalid auto-resolve code '%1', converted to '%2'")
                           .arg(resolveText, QStringLiteral("0")));
    }
    int sort = 0;
    if (!sortText.isEmpty()) {
        sort = sortText.toInt(&ok, 10);
        if (!ok) {
            sort = 0;
            addMessage(QStringLiteral("Warning: invalid sort code '%1', converted to '0'").arg(sortText));
        }
    }
    // For a built-in code that is held, only the sort value is taken from the line. "21|Late|1|5"
    // moves code 21 to sort value 5, warns about the label, and leaves label and resolve flag as
    // they were.
    if (QcProb *held = getProblem(code)) {
        if (code >= 30) {
            addMessage(QStringLiteral("Error: duplicate problem code '%1', ignore line:").arg(codeText));
            return false;
        }
        if (getCode(label) != code)
            addMessage(
                QStringLiteral("Warning: label '%1' does not match Vessaro problem code '%2', use pre-defined label")
                    .arg(label, QString::number(code)));
        held->setSort(sort);
        return true;
    }
    return insertUserCode(code, clean, resolve, sort);
}

// True means the file could be opened, not that every line was taken; errorString() has the
// refusals. Reading the same file twice refuses its study codes as duplicates unless initVXcodes()
// runs in between.
bool QcProbMap::read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errors = QStringLiteral("Error: unable to open file '%1'").arg(fileName);
        return false;
    }
    QTextStream in(&file);
    load(in);
    return true;
}

// Replaces the error text, so the messages of a load have to be fetched before this is called,
// directly or through data() or save().
bool QcProbMap::isValid()
{
    if (problems.isEmpty()) {
        errors = QStringLiteral("Error: no code defined.");
        return false;
    }
    errors.clear();
    for (int i = 0; i < problems.size(); ++i) {
        const QcProb *p = problems.at(i);
        if (p->label.isEmpty()) {
            addMessage(QStringLiteral("Error: code '%1' without label defined").arg(p->code));
            continue;
        }
        // Looks only at later codes, so each pair is compared once and the higher code is the one
        // reported.
        for (int j = i + 1; j < problems.size(); ++j) {
            const QcProb *later = problems.at(j);
            if (sameLabel(p->label, later->label))
                addMessage(QStringLiteral("Error: code '%1' duplicate label '%2'")
                               .arg(QString::number(later->code), later->label));
        }
    }
    return errors.isEmpty();
}

// An invalid map gives no bytes, with the reasons in errorString(). The stored labels are written,
// so the output does not depend on the user's language: a fresh map starts with "1|Missing|1|0".
QByteArray QcProbMap::data()
{
    if (!isValid())
        return QByteArray();
    QString out;
    for (const QcProb *p : std::as_const(problems))
        out += QStringLiteral("%1|%2|%3|%4\n")
                   .arg(QString::number(p->code), p->label, QString::number(int(p->resolve)), QString::number(p->sort));
    return out.toUtf8();
}

bool QcProbMap::save(const QString &fileName)
{
    // Checked before writing, so an invalid map leaves the file alone and its messages stay
    // readable for the caller.
    if (!isValid())
        return false;
    QString cause;
    if (OutputFile::save(fileName, data(), &cause))
        return true;
    errors = QStringLiteral("Error: unable to write to file '%1'").arg(fileName) + QStringLiteral(": ") + cause;
    return false;
}
