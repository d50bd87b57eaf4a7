/*
 * Reads and writes the "|"-separated lines of two kinds of note: a reason attached to a field and
 * a lost-page marker. The constructors split a line by position and getRecordString joins the
 * values in the same order, so a change to one side has to be made on the other. Missing trailing
 * parts are tolerated and leave texts empty. Status 4 exists in memory, while the line carries 7
 * for it.
 */
#include "model/RsnRecord.h"

#include "model/NoteLine.h"
#include "model/Record.h"
#include "model/WireText.h"
#include "util/TextFunctions.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QCoreApplication", text);
}

} // namespace

RSN_record::RSN_record(unsigned int f)
    : field(int(f))
{ }

// Starts from status 0 and level 0 in place of the defaults 3 and 1 in the class. A line with no
// readable status therefore keeps 0, which getStatusCode reports as 3.
RSN_record::RSN_record(const QString &line)
    : status(0)
    , level(0)
{
    const QList<QStringView> p = WireText::splitFieldViews(line);
    const int n = int(p.size());
    auto text = [&](int i) { return i < n ? WireText::unescape(p.at(i)) : QString(); };
    if (n > 0)
        status = p.at(0).toInt();
    // The line "7|2|..." is held as status 4, level 2; getRecordString turns 4 back into 7.
    if (status == 7)
        status = 4;
    if (n > 1)
        level = p.at(1).toInt();
    NoteLine::readKeys(this, p);
    code = text(8);
    this->text = text(9);
    created = text(10);
    modified = text(11);
}

void RSN_record::setKeys(unsigned long long p, unsigned int pl, unsigned int v)
{
    NoteLine::setKeys(this, p, pl, v);
}

void RSN_record::setText(const QString &t)
{
    text = leftWhole(t, 500);
}

// Folds any status other than 1, 2 and 4 into 3, so 0 or 9 shows as pending while the stored
// number stays untouched.
int RSN_record::getStatusCode() const
{
    return (status == 1 || status == 2 || status == 4) ? status : 3;
}

QString RSN_record::getStatus() const
{
    switch (getStatusCode()) {
    case 1:
        return tr("Approved");
    case 2:
        return tr("Rejected");
    case 4:
        return tr("Pending delete");
    default:
        return tr("Pending");
    }
}

void RSN_record::wildcardTimestamp(RSN_record *saved)
{
    NoteLine::wildcardStamps(this, saved);
}

QString RSN_record::getRecordString(Record *record, int study) const
{
    QStringList p;
    p.reserve(12);
    // Four parts come first, then the keys, then the field. The constructor reads code at index 8,
    // so writeKeys has to add exactly three parts.
    p << QString::number(status == 4 ? 7 : status) << QString::number(level) << QLatin1String(NoteLine::noImage)
      << QString::number(study);
    NoteLine::writeKeys(this, p, record);
    // The line carries the field two lower than it is held: 5 is written as 3.
    p << QString::number(int(unsigned(field) - 2u)) << WireText::escape(code) << WireText::escape(text)
      << WireText::escape(created) << WireText::escape(modified);
    return p.join(QLatin1Char('|'));
}

// For "1,7" the result is "approved(1), deleted(7)", with each label translated.
QString rsnStatusToLabels(const QString &codes)
{
    QString s = codes;
    s.replace(QLatin1String(","), QLatin1String(", "));
    static const char *const labels[][2]
        = { { "1", "approved(1)" }, { "2", "rejected(2)" }, { "3", "pending(3)" }, { "7", "deleted(7)" } };
    // Replacing digit by digit would rewrite the digits inside labels put in
    // before; mark each code first, then put the labels in.
    for (int i = 0; i < 4; ++i) {
        if (s.contains(QLatin1String(labels[i][0])))
            s.replace(QLatin1String(labels[i][0]), QString(QChar(0xE000 + i)));
    }
    for (int i = 0; i < 4; ++i)
        s.replace(QChar(0xE000 + i), tr(labels[i][1]));
    return s;
}

LOST_record::LOST_record(const QString &line)
{
    const QList<QStringView> p = WireText::splitFieldViews(line);
    const int n = int(p.size());
    auto text = [&](int i) { return i < n ? WireText::unescape(p.at(i)) : QString(); };
    if (n > 0)
        status = p.at(0).toInt();
    if (n > 1)
        level = p.at(1).toInt();
    if (n > 7)
        reasonCode = p.at(7).toInt();
    reasonText = text(8);
    created = text(9);
    modified = text(10);
}

void LOST_record::wildcardTimestamp(LOST_record *saved)
{
    NoteLine::wildcardStamps(this, saved);
}

// Without a record the three keys are written as zeros, which keeps reasonCode at index 7 where
// the constructor looks for it.
QString LOST_record::getRecordString(Record *record, int study) const
{
    QStringList p;
    p.reserve(11);
    p << QString::number(status) << QString::number(level) << QLatin1String(NoteLine::noImage) << QString::number(study);
    if (record) {
        p << QString::number(record->getPlateNumber()) << QString::number(record->getVisitNumber())
          << QString::number(record->getPatientID());
    } else {
        p << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0");
    }
    p << QString::number(reasonCode) << WireText::escape(reasonText) << WireText::escape(created)
      << WireText::escape(modified);
    return p.join(QLatin1Char('|'));
}

void RSN_record::takeStoredStamps(const RSN_record &stored)
{
    created = stored.created;
    modified = stored.modified;
}
