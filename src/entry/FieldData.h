#pragma once

#include "entry/EntryTypes.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

class Study;
class Plate;
class Field;
class Record;
class MOD_record;
class RSN_record;

// The value logic of one field, or of one of a record's own columns, without
// an editor: one per column of the plate and module listings and of the
// data-import grid, one per field of a page the batch edit checks work on,
// and short-lived ones that data entry makes to format a value for a field.
// It tests, coerces, colours and labels values read from records; it keeps
// the column's value states but never changes a record.
//
// A FieldData with a field takes format, store length and legal range from
// the field; one for a record's own column (status, level, the columns of
// query, reason and lost-page listings) has them filled in by its creator.
class FieldData : public QObject
{
    Q_OBJECT
public:
    FieldData(EDC_FieldType type, int column, bool importMode);

    // The editor kind of a study field, as a page without a screen and the
    // listings' columns take it: a string whose display length differs from
    // its store length is multi-line text, a choice of one box a combo box.
    static EDC_FieldType editorTypeOf(const Field *field);

    // Value states.
    void reset();
    void initDbValue(const QString &value, const QString &missing);
    void initMemValue(const QString &value) { mem_value = value; }
    void updateLastValue();
    // The value a save writes: the missing-value code when the cell has one.
    QString fieldValueToSave() const;
    bool isMissingValue() const { return !missing_value.isEmpty(); }

    // The record form of a value typed into a cell.
    QString fieldValueToSave(const QString &value) const;

    // Tests on the value of `column` in a record or module record.
    bool isMissingValue(const QString &value) const;
    bool isMissingValue(Record *rec) const;
    bool isBlankRequired(Record *rec) const;
    bool isIllegalValue(Record *rec) const;
    ColorCode getColorCode(Record *rec, bool usePreference) const;
    bool isMissingValue(MOD_record *rec) const;
    bool isBlankRequired(MOD_record *rec) const;
    bool isIllegalValue(MOD_record *rec) const;
    ColorCode getColorCode(MOD_record *rec) const;
    ColorCode getColorCode(bool usePreference) const { return getColorCode(record, usePreference); }

    // Whether the signed-in user may see the value of a blinded or masked
    // field on the record with these keys; always true for other fields.
    // Cells, exports and expressions show nothing of a value it refuses.
    bool mayShowValue(unsigned long long patient, unsigned int visit, unsigned int plateNumber) const;
    bool mayShowValue(Record *rec) const;
    bool mayShowValue(MOD_record *rec) const;

    // The display label of a coded value; empty when there is none.
    QString getFieldLabel(const QString &value) const;
    bool isNullValue(const QString &value) const;
    bool isNullValue() const;
    bool isNumberType() const;
    bool isKeyField() const;
    bool isESigField() const;
    bool isMasked() const;
    bool isConstant() const;
    int maxMissingCodeSize();
    int fieldCount() const;

    // Legality: the field's test against this column's study.
    bool isLegalValue(Field *f, const QString &value) const;
    // True without a field, for an empty value and for a missing-value code.
    bool isLegalValue(const QString &value) const;

    // Coercion of a value that did not pass through the field's editor: the
    // text to store, with the outcome in code. Codes 4 and above refuse the
    // value (the text is then empty, except the patient id and code fields).
    QString coerceValue(const QString &value, EDC_DataCode &code) const;
    // Missing-value screening, then coerceValue.
    QString formatValue(const QString &value, EDC_DataCode &code) const;
    // Missing-value screening, a date written in fromFormat rewritten in the
    // field's date format, then coerceValue.
    QString convertDate(const QString &value, const QString &fromFormat, EDC_DataCode &code) const;

    // Dates, times and server time stamps ("yy/mm/dd hh:mm:ss" or "today").
    // startYear 0 or less takes the study's.
    bool isValidDate(const QString &text, const QString &format, int startYear) const;
    bool isValidTime(const QString &text, const QString &format) const;
    // Negative, zero or positive as the first stamp lies before, at or after
    // the second (a day count when the days differ); no value when either
    // stamp cannot be read, so an unreadable stamp never passes for equal.
    std::optional<int> compTimestamp(const QString &first, const QString &second) const;
    bool isFutureTime(const QString &stamp) const;

    static constexpr int ShowFieldColor = 0x100000;
    static constexpr int ExpandText = 0x200000;

    // Members, as the creator fills them.
    Study *study = nullptr;
    Plate *plate = nullptr;
    EDC_FieldType type;
    bool import_mode;
    QString name;
    QString alias;
    QString description;
    QString format;
    int store_length = 0;
    QString legal_range;
    // The column's box on the page image.
    QRect box;
    int column;
    Field *field = nullptr;
    Record *record = nullptr;
    int missing_code_size = -1;
    QString db_missing;
    QString db_value;
    QString last_value;
    QString last_missing;
    QString mem_value;
    QString missing_value;
    int preferences = 0;
    bool visible = true;

signals:
    void FieldDataChanged();

public slots:
    void slotFieldDataChanged() { emit FieldDataChanged(); }

private:
    ColorCode colorOf(const QString &value, RSN_record *rsn, int pending, int resolved, int outstanding,
        unsigned long long patient, unsigned int visit, unsigned int plateNumber) const;
    unsigned int recordPosition() const;
    int startYear() const;
    QString coerceStamp(const QString &value, EDC_DataCode &code, bool &handled) const;
    QString coerceNumeric(const QString &value, const QString &F, int L, EDC_DataCode &code) const;
    QString coercePattern(QString value, const QString &F, EDC_DataCode &code) const;
};
