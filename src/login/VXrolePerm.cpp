/*
 * Holds one permission row and converts it to and from a field list of exactly thirteen items.
 * Right codes live as bits of a word: codeWord sets them from texts, gen_Perms turns them back
 * into texts, and a code's bit number is the code itself. isRecordValid looks at the form of the
 * code lists only, so a code outside its kind's set passes there and is dropped on reading. The
 * role is a plain pointer that the row reads for its number.
 */
#include "login/VXrolePerm.h"

#include "login/FieldListText.h"
#include "login/VXrole.h"
#include "util/ClientModes.h"

using namespace FieldListText;

namespace {

void setRanges(Q_UINT32RangeList &list, const QString &text)
{
    unsigned int pos = 0;
    list.updateList(text, pos);
}

// Data codes 1 to 5 and their edit-check forms 6 to 10.
bool isDataCode(unsigned int c)
{
    return c >= 1 && c <= 10;
}

// Query codes 1 to 5 and their edit-check forms 7 to 11.
bool isQcCode(unsigned int c)
{
    // 6 lies between the two groups and belongs to neither.
    return c >= 1 && c <= 11 && c != 6;
}

// Reason codes 1 to 4 and their edit-check forms 6 to 9.
bool isReasonCode(unsigned int c)
{
    // Here 5 is the number that belongs to neither group.
    return c >= 1 && c <= 9 && c != 5;
}

// The accepted test also bounds the bit number: no kind goes beyond 11, so the bit stays inside
// the word. With isDataCode, the codes "1", "3", "3" and "12" set bits 1 and 3, which is the word
// 10; a repeated code changes nothing.
unsigned int codeWord(const QStringList &codes, bool (*accepted)(unsigned int))
{
    unsigned int word = 0;
    for (const QString &text : codes) {
        unsigned int code = 0;
        if (readUnsigned(text, code) && accepted(code))
            setBit(&word, code, true);
    }
    return word;
}

} // namespace

VXrolePerm::VXrolePerm(VXrole *r, unsigned int number)
    : rowNumber(number)
    , ownerRole(r)
{ }

VXrolePerm::VXrolePerm(VXrole *r, const QStringList &values)
    : ownerRole(r)
{
    // The role number at index 0 is not read: the row belongs to the role passed in, whatever the
    // list says.
    rowNumber = toUnsigned(values.value(1));
    rowStatus = EDC_Status(toUnsigned(values.value(2)));
    setVisits(values.value(3));
    setPlates(values.value(4));
    setData(splitList(values.value(5)));
    setQC(splitList(values.value(6)));
    setReason(splitList(values.value(7)));
    setGetLevels(values.value(8));
    setModifyLevels(values.value(9));
    setWriteLevels(values.value(10));
    blinded = toUnsigned(values.value(11)) != 0;
    internalView = EDC_View_InternalQC(toUnsigned(values.value(12)));
}

// The copy belongs to the role passed in, not to the source's role, but keeps the source's status.
// A null source leaves an empty row with status EDC_STATUS_NEW.
VXrolePerm::VXrolePerm(VXrole *r, const VXrolePerm *source, unsigned int number)
    : rowNumber(number)
    , ownerRole(r)
{
    if (!source)
        return;
    rowStatus = source->rowStatus;
    // The words are rebuilt from their code texts, so the copy goes through the same filter as
    // codes read from a list.
    setData(source->dataSL());
    setQC(source->qcSL());
    setReason(source->reasonSL());
    setVisits(source->visitList.GetRangeString());
    setPlates(source->plateList.GetRangeString());
    setGetLevels(source->getList.GetRangeString());
    setModifyLevels(source->modifyList.GetRangeString());
    setWriteLevels(source->writeList.GetRangeString());
    blinded = source->blinded;
    internalView = source->internalView;
}

QStringList VXrolePerm::gen_Perms(const unsigned int *word, unsigned int count)
{
    QStringList out;
    if (!word)
        return out;
    unsigned int w = *word;
    // The limit of 32 keeps a larger count from asking for bits beyond the word. The word 10 gives
    // "1" and "3".
    for (unsigned int bit = 0; bit < count && bit < 32; ++bit) {
        if (testBit(&w, bit))
            out.append(QString::number(bit));
    }
    return out;
}

void VXrolePerm::setVisits(const QString &ranges)
{
    setRanges(visitList, ranges);
}

void VXrolePerm::setPlates(const QString &ranges)
{
    setRanges(plateList, ranges);
}

void VXrolePerm::setGetLevels(const QString &ranges)
{
    setRanges(getList, ranges);
}

void VXrolePerm::setModifyLevels(const QString &ranges)
{
    setRanges(modifyList, ranges);
}

void VXrolePerm::setWriteLevels(const QString &ranges)
{
    setRanges(writeList, ranges);
}

// The whole word is replaced, so codes missing from the new list are lost; the same holds for the
// query and reason setters.
void VXrolePerm::setData(const QStringList &codes)
{
    dataBits = codeWord(codes, isDataCode);
}

void VXrolePerm::setQC(const QStringList &codes)
{
    qcBits = codeWord(codes, isQcCode);
}

void VXrolePerm::setReason(const QStringList &codes)
{
    reasonBits = codeWord(codes, isReasonCode);
}

// A role that is set must still exist here, as its number is read from it at each call. Codes come
// out ascending and single, so "3,1,3" is written back as "1,3".
QStringList VXrolePerm::currentValues() const
{
    // A row without a role (none in this client) writes role number 0.
    return { QString::number(ownerRole ? ownerRole->roleID() : 0u), QString::number(rowNumber),
        QString::number(unsigned(rowStatus)), compactRange(visitList), compactRange(plateList),
        dataSL().join(QLatin1Char(',')), qcSL().join(QLatin1Char(',')), reasonSL().join(QLatin1Char(',')),
        compactRange(getList), compactRange(modifyList), compactRange(writeList),
        blinded ? QStringLiteral("1") : QStringLiteral("0"), QString::number(unsigned(internalView)) };
}

bool VXrolePerm::isRecordValid(const QStringList &values, unsigned int &failedIndex)
{
    unsigned int n = 0;
    int s = 0;
    // Returns false itself, so that each test can set the index and leave in one statement.
    auto fail = [&failedIndex](unsigned int index) {
        failedIndex = index;
        return false;
    };
    // No item is optional here. Five items report index 12, fourteen report 13.
    if (values.size() != 13)
        return fail(sizeFailIndex(values, 12));
    if (!readUnsigned(values.at(0), n))
        return fail(0);
    if (!readSigned(values.at(2), s) || s > 2)
        return fail(2);
    if (!readUnsigned(values.at(1), n))
        return fail(1);
    for (unsigned int i : { 3u, 4u }) {
        if (!isRangeText(values.at(int(i))))
            return fail(i);
    }
    // Codes must be written out one by one: "1-5" and "*" are refused here, though the range
    // fields accept both.
    for (unsigned int i : { 5u, 6u, 7u }) {
        if (!isCodeText(values.at(int(i))))
            return fail(i);
    }
    for (unsigned int i : { 8u, 9u, 10u }) {
        if (!isRangeText(values.at(int(i))))
            return fail(i);
    }
    if (!readUnsigned(values.at(11), n) || n > 1)
        return fail(11);
    if (!readSigned(values.at(12), s) || s > 2)
        return fail(12);
    return true;
}
