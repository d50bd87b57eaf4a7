#include "model/ModRecord.h"

#include "model/WireText.h"
#include "util/TextFunctions.h"


MOD_record::MOD_record(int n)
{
    const int size = n + 12 > 0 ? n + 12 : 0;
    texts.reserve(size);
    numbers.reserve(size);
    for (int i = 0; i < size; ++i) {
        texts.append(QString());
        numbers.append(i <= 6 ? i : -1);
    }
}

MOD_record::~MOD_record()
{
    deleteQCs();
    deleteRSNs();
}

QString MOD_record::getField(unsigned int i) const
{
    return i < unsigned(texts.size()) ? texts.at(i) : QString();
}

void MOD_record::setField(unsigned int i, const QString &text)
{
    if (i < unsigned(texts.size()))
        texts[i] = text;
}

int MOD_record::getFieldNumber(unsigned int i) const
{
    return i < unsigned(numbers.size()) ? numbers.at(i) : -1;
}

void MOD_record::setFieldNumber(unsigned int i, int number)
{
    if (i < unsigned(numbers.size()))
        numbers[i] = number;
}

QString MOD_record::getRecordString() const
{
    QString out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('|');
        out += WireText::escape(texts.at(i));
    }
    return out;
}

int MOD_record::getStatus() const
{
    return getField(0).toInt();
}

int MOD_record::getLevel() const
{
    return getField(1).toInt();
}

QString MOD_record::getImageName() const
{
    return getField(2);
}

unsigned int MOD_record::getPlateNumber() const
{
    return getField(4).toUInt();
}

unsigned int MOD_record::getVisitNumber() const
{
    return getField(5).toUInt();
}

unsigned long long MOD_record::getPatientID() const
{
    return getField(6).toULongLong();
}

QString MOD_record::getModName() const
{
    return getField(7);
}

int MOD_record::getModID() const
{
    return getField(8).toInt();
}

int MOD_record::getModRefID() const
{
    return getField(9).toInt();
}

QString MOD_record::getCreated() const
{
    return texts.size() >= 2 ? texts.at(texts.size() - 2) : QString();
}

QString MOD_record::getModified() const
{
    return texts.isEmpty() ? QString() : texts.last();
}

bool MOD_record::addQC(QC_record *q)
{
    if (!q || q->field < 0 || !numbers.contains(q->field))
        return false;
    qcMap.addQc(q);
    return true;
}

QList<QC_record *> MOD_record::getQcList(unsigned int i) const
{
    const int f = getFieldNumber(i);
    if (f < 0)
        return {};
    return qcMap.getQcList(f, false);
}

QList<QC_record *> MOD_record::getQcList() const
{
    return qcMap.getAllQc(false);
}

int MOD_record::countOutstanding(unsigned int i) const
{
    const int f = getFieldNumber(i);
    return f < 0 ? 0 : qcMap.countOutstanding(f);
}

int MOD_record::countResolved(unsigned int i) const
{
    const int f = getFieldNumber(i);
    return f < 0 ? 0 : qcMap.countResolved(f);
}

int MOD_record::countPending(unsigned int i) const
{
    const int f = getFieldNumber(i);
    return f < 0 ? 0 : qcMap.countPending(f);
}

void MOD_record::deleteQCs()
{
    qcMap.clear();
}

bool MOD_record::addRSN(RSN_record *r)
{
    if (!r || r->field < 0 || !numbers.contains(r->field))
        return false;
    for (int i = 0; i < reasons.size(); ++i) {
        if (reasons.at(i)->field == r->field) {
            if (reasons.at(i) == r)
                return true;
            delete reasons.takeAt(i);
            break;
        }
    }
    reasons.append(r);
    return true;
}

RSN_record *MOD_record::getRSN(unsigned int i) const
{
    const int f = getFieldNumber(i);
    if (f < 0)
        return nullptr;
    for (RSN_record *r : reasons) {
        if (r->field == f)
            return r;
    }
    return nullptr;
}

void MOD_record::deleteRSNs()
{
    qDeleteAll(reasons);
    reasons.clear();
}

void MOD_record::addSecImage(const QString &name, const QString &type)
{
    if (secImages.contains(name) || !isFaxImage(name))
        return;
    secImages.append(name);
    secTypes.append(type);
}

int MOD_record::imageCount() const
{
    int n = isFaxImage(getImageName()) ? 1 : 0;
    for (const QString &s : secImages) {
        if (isFaxImage(s))
            ++n;
    }
    return n;
}

void MOD_record::deleteSecImages()
{
    secImages.clear();
    secTypes.clear();
}
