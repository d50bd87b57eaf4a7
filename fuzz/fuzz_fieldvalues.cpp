// Typed and imported cell texts through the field value coercion, the
// missing-value screening, the date conversion and the legality test. The
// first byte picks the editor kind, the study type and the record position;
// the rest is up to four lines: format, value, legal range, source date
// format. A refused value never leaves a text behind (the patient id and
// coded fields excepted), and a time once coerced stays as it is.

#include "entry/FieldData.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextStream>

#include <cstdint>
#include <cstdlib>

namespace {

struct Setup
{
    Study study;
    Plate *plate = nullptr;

    Setup()
    {
        study.startYear = 1990;
        plate = new Plate(&study);
        plate->number = 1;
        // The study's own missing-value map, read as a study open reads it.
        QString codes = QStringLiteral("-1|Not done\n");
        QTextStream lines(&codes);
        study.missingMap.load(lines);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size == 0 || size > 2048)
        return 0;
    const uint8_t selector = data[0];
    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)).split('\n');
    const QString format = QString::fromUtf8(lines.value(0));
    const QString value = QString::fromUtf8(lines.value(1));
    const QString legal = QString::fromUtf8(lines.value(2));
    const QString fromFormat = QString::fromUtf8(lines.value(3));

    const EDC_FieldType type = EDC_FieldType(selector % 10);
    static const Field::Field_Type studyTypes[10]
        = { Field::TYPE_UNKNOWN, Field::TYPE_NUMBER, Field::TYPE_STRING, Field::TYPE_DATE, Field::TYPE_VAS,
              Field::TYPE_CHOICE, Field::TYPE_CHECK, Field::TYPE_STRING, Field::TYPE_CHOICE, Field::TYPE_TIME };
    const bool patientId = (selector / 10) % 5 == 1;

    // Not registered with the plate: the input's field lives for one run.
    Field *field = new Field(static_cast<Plate *>(nullptr), false);
    field->plate = setup.plate;
    field->study = &setup.study;
    field->type = ((selector / 50) & 1) ? Field::TYPE_NUMBER : studyTypes[type];
    field->format = format;
    field->legal = legal;
    field->storeLen = unsigned(selector % 7);
    field->number = patientId ? 2 : 6;
    field->leftValue = short(selector % 3 == 0 ? 100 : 0);
    field->rightValue = 10;
    field->precision = ushort(selector % 3);
    field->setValue(0, 0);
    field->setValue(1, 1);
    field->setValue(2, 5);

    FieldData cell(type, int(field->getNumber(true)), false);
    cell.study = &setup.study;
    cell.plate = setup.plate;
    cell.field = (selector & 0x80) ? nullptr : field;
    cell.format = format;
    cell.store_length = selector % 11;
    cell.legal_range = legal;

    EDC_DataCode code = EDC_DATA_OK;
    const QString stored = cell.coerceValue(value, code);
    if (code >= EDC_DATA_TOO_LARGE && !stored.isEmpty() && code != EDC_DATA_BAD_CODE
        && !(code == EDC_DATA_NOT_NUMBER && stored == value))
        std::abort();
    if (code < EDC_DATA_TOO_LARGE && cell.field && type == EDC_TYPE_TIME && !patientId) {
        EDC_DataCode again = EDC_DATA_OK;
        if (cell.coerceValue(stored, again) != stored)
            std::abort();
    }
    (void)cell.formatValue(value, code);
    (void)cell.convertDate(value, fromFormat, code);
    (void)cell.isLegalValue(value);
    (void)cell.getFieldLabel(value);
    (void)cell.isNullValue(value);
    (void)cell.compTimestamp(value, legal);

    delete field;
    return 0;
}
