#pragma once

#include "model/RangeList.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QTextStream;
class Record;

// What a page label reads of the page's plate and of its fields by record
// index. The study's plates answer it; it keeps the label code free of the
// plate and field classes.
class PageLabelPlate
{
public:
    enum FieldKind { NoField = 0, CheckField = 1, ChoiceField = 2, OtherField = 3 };

    virtual ~PageLabelPlate() = default;
    virtual unsigned int labelPlateNumber() const = 0;
    virtual QString labelDescription() const = 0;
    // The visit number is coded in the page's barcode.
    virtual bool labelSequenceCoded() const = 0;
    virtual FieldKind labelFieldKind(int recordIndex) const = 0;
    virtual int labelFieldStoreLen(int recordIndex) const = 0;
    // Codings of a check or choice field: their number, and the value and
    // label of coding i (0 and the empty text for an index without coding).
    virtual int labelCodingCount(int recordIndex) const = 0;
    virtual int labelCodingValue(int recordIndex, int coding) const = 0;
    virtual QString labelCodingLabel(int recordIndex, int coding) const = 0;
};

// One page-map entry: the plates and visits it applies to and its label.
class PageRecord
{
public:
    explicit PageRecord(const QString &line);

    QString getLabel(
        const PageLabelPlate *plate, int visit, const QString &defaultText, const Record *record, bool showValues);
    QByteArray get_substituted_label(
        const PageLabelPlate *plate, int visit, int width, const Record *record, bool showValues) const;
    bool hasPlate(unsigned int plate) const { return plates.isInRange(plate); }
    bool hasVisit(unsigned int visit) const { return visits.isInRange(visit); }

    QString plateText;
    QString visitText;
    QString label;
    bool valid = false;
    QString defaultText;
    Q_UINT32RangeList plates;
    Q_UINT32RangeList visits;
};

// The study's page map. The study owns the entries; copies share them.
class PageMap
{
public:
    PageMap() = default;
    PageMap(const PageMap &) = default;
    PageMap &operator=(const PageMap &) = default;

    void load(QTextStream &stream);
    bool load(const QString &fileName);
    QString getLabel(const PageLabelPlate *plate, int visit, const QString &defaultText, const Record *record,
        bool showValues) const;
    QString getLabel4pdf(
        const PageLabelPlate *plate, int visit, const QString &defaultText, const Record *record) const;
    bool isRefField(int plate, int visit, int &index) const;
    PageRecord *getPageRecord(int plate, int visit) const;
    void dump() const;
    // Destroys the entries: only the owner (the study) calls it.
    void deleteRecords();

    QList<PageRecord *> records;
};
