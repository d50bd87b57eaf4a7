/*
 * Derives from an item reference what the export declares for it: name, data type, length, unit
 * and code lists. OdmItemDef::setItemRef creates the code list references, and
 * OdmCodeList::setCodeListRef turns such a reference into coded values with their labels. Both
 * read the program-wide tables below, which must be filled before either runs; CodingOID_map
 * carries list identifiers from one item to the next. Setting a new reference first frees the
 * children owned so far, while pointers to references, fields and units are borrowed.
 */
#include "odm/OdmItemDef.h"

#include "model/Field.h"

QStringList DOvorozu_fields;
QStringList VXstatus_labels;
QStringList VXlevel_labels;
QMap<QString, QString> CodingOID_map;

int odmCodeCount(Field *field)
{
    if (!field)
        return 0;
    const int codes = field->getCodings() ? int(field->getCodings()->values.size()) : 0;
    if (field->getType() == Field::TYPE_CHECK || field->rects.size() == 1)
        return codes;
    // A Choice field with three boxes gives 4, codes 0 to 3, of which setCodeListRef exports 1 to
    // 3.
    return int(field->rects.size()) + 1;
}

QString odmCodingKey(Field *field)
{
    QString key = QStringLiteral("code-label");
    const int n = odmCodeCount(field);
    // The cast brings values into 0 to 65535 exactly as setCodeListRef does, so the key compares
    // what is exported. Code 0 takes part too: codings that differ only in their empty choice keep
    // separate lists.
    for (int c = 0; c < n; ++c)
        key += QStringLiteral("\n%1-%2").arg(quint16(field->getValue(c))).arg(field->getLabel(c));
    return key;
}

// --- code lists ---

OdmCodeList::~OdmCodeList()
{
    clearItems();
}

void OdmCodeList::clearItems()
{
    qDeleteAll(items);
    items.clear();
}

void OdmCodeList::setCodeListRef(OdmCodeListRef *r)
{
    clearItems();
    ref = r;
    if (!r)
        return;
    r->codeList = this;
    OID = r->CodeListOID;
    DataType = QStringLiteral("integer");
    const auto add = [this](const QString &value, const QString &decode) {
        auto *item = new OdmCodeListItem;
        item->codedValue = value;
        item->decode = decode;
        items.append(item);
    };
    // System lists have no field behind them; their entries come from the label tables, and with
    // the names table not filled the list stays without entries.
    if (r->system) {
        if (DOvorozu_fields.size() <= 1)
            return;
        if (r->systemIndex == 0) {
            Name = DOvorozu_fields.at(0);
            // Statuses are numbered from 1, levels further down from 0: Final becomes 1,
            // Incomplete 2 and Pending 3, but the first level label gets 0.
            for (int i = 0; i < VXstatus_labels.size(); ++i)
                add(QString::number(i + 1), VXstatus_labels.at(i));
        } else if (r->systemIndex == 1) {
            Name = DOvorozu_fields.at(1);
            for (int i = 0; i < VXlevel_labels.size(); ++i)
                add(QString::number(i), VXlevel_labels.at(i));
        }
        return;
    }
    Field *f = r->field;
    if (!f)
        return;
    // The first usable text wins: a style other than the two general ones, then the description,
    // the decoded name and the short name. A list shared by several fields keeps the name found
    // for the field that created it.
    const QString style = f->getStyle();
    if (!style.isEmpty() && style != QLatin1String("SimpleChoice") && style != QLatin1String("SimpleCheck"))
        Name = style;
    else if (!f->getDesc().isEmpty())
        Name = f->getDesc();
    else if (!f->getDecodedName().isEmpty())
        Name = f->getDecodedName();
    else
        Name = f->getDecodedShortName();
    const int n = odmCodeCount(f);
    // Code 0 is the empty choice: it belongs to the coding's key but is no
    // value a record exports.
    for (int c = 1; c < n; ++c)
        add(QString::number(quint16(f->getValue(c))), f->getLabel(c));
}

// --- item definitions ---

OdmItemDef::~OdmItemDef()
{
    clearChildren();
}

void OdmItemDef::clearChildren()
{
    qDeleteAll(codeListRefs);
    codeListRefs.clear();
    delete unitRef;
    unitRef = nullptr;
}

void OdmItemDef::setMeasurementUnit(OdmMeasurementUnit *unit)
{
    // Frees the reference alone; the unit belongs to OdmBasicDefinitions and may serve other
    // items.
    delete unitRef;
    unitRef = nullptr;
    if (!unit)
        return;
    unitRef = new OdmMeasurementUnitRef;
    unitRef->OID = unit->OID;
    unitRef->unit = unit;
}

void OdmItemDef::setItemRef(OdmItemRef *r)
{
    clearChildren();
    ref = r;
    if (!r)
        return;
    r->definition = this;
    OID = r->ItemOID;
    // Several types below set no length, so a value left from an earlier reference would otherwise
    // survive.
    Length = 0;
    const auto addCodeList = [this](const QString &oid, bool system, int index, Field *field) {
        auto *c = new OdmCodeListRef;
        c->CodeListOID = oid;
        c->system = system;
        c->systemIndex = index;
        c->field = field;
        codeListRefs.append(c);
    };

    if (r->system) {
        const int n = int(DOvorozu_fields.size());
        if (n <= 1)
            return;
        const int p = r->recordPosition;
        // The two stamps are found from the end of the names table, matching setItemGroupRef: with
        // nine names, 99998 takes index 7 and 99999 index 8.
        if (p == 99998) {
            Name = DOvorozu_fields.at(n - 2);
            DataType = QStringLiteral("text");
            Length = 17;
        } else if (p == 99999) {
            Name = DOvorozu_fields.at(n - 1);
            DataType = QStringLiteral("text");
            Length = 17;
        } else if (p >= 0 && p < n) {
            Name = DOvorozu_fields.at(p);
            DataType = p == 2 ? QStringLiteral("text") : QStringLiteral("integer");
            if (p == 2)
                Length = 12;
            if (p == 0 || p == 1)
                addCodeList(QStringLiteral("CL.%1").arg(p), true, p, nullptr);
        }
        return;
    }

    Field *f = r->field;
    if (!f)
        return;
    Name = f->getDecodedShortName();
    Comment = f->getComment();
    Description = f->getDesc();
    if (Description == Name)
        Description.clear();
    const QString format = f->getFormat();
    switch (f->getType()) {
    case Field::TYPE_NUMBER:
        // A colon, a dash or a second dot makes the value unfit for a numeric type: "nn:nn"
        // becomes text of length 5, "nn.n" float and "nnn" integer.
        if (format.contains(QLatin1Char(':')) || format.contains(QLatin1Char('-'))
            || format.count(QLatin1Char('.')) > 1) {
            DataType = QStringLiteral("text");
            Length = int(format.size());
        } else if (format.contains(QLatin1Char('.'))) {
            DataType = QStringLiteral("float");
        } else {
            DataType = QStringLiteral("integer");
        }
        break;
    case Field::TYPE_STRING:
        DataType = QStringLiteral("text");
        Length = int(f->getStoreLen());
        break;
    case Field::TYPE_DATE:
    case Field::TYPE_TIME:
        DataType = QStringLiteral("text");
        Length = int(format.size());
        break;
    case Field::TYPE_VAS:
        DataType = f->getPrecisionValue() > 0 ? QStringLiteral("float") : QStringLiteral("integer");
        break;
    case Field::TYPE_CHOICE:
    case Field::TYPE_CHECK: {
        DataType = QStringLiteral("integer");
        // The first field with a coding names the list and later ones reuse it: if fields 12 and
        // 30 have equal keys and 12 comes first, both refer to CL.12.
        const QString key = odmCodingKey(f);
        QString oid = CodingOID_map.value(key);
        if (oid.isEmpty()) {
            oid = QStringLiteral("CL.%1").arg(f->getID());
            CodingOID_map.insert(key, oid);
        }
        addCodeList(oid, false, 0, f);
        break;
    }
    default:
        // ItemDef must name a data type: a field of no known type exports
        // its value as text.
        DataType = QStringLiteral("text");
        break;
    }
}

// --- units ---

OdmMeasurementUnit *OdmBasicDefinitions::findMeasurementUnit(const QString &text) const
{
    for (OdmMeasurementUnit *u : units)
        if (u->units == text)
            return u;
    return nullptr;
}

void OdmBasicDefinitions::clear()
{
    qDeleteAll(units);
    units.clear();
}
