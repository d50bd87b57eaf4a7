#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Field;
class OdmItemDef;
class OdmCodeList;
class OdmMeasurementUnit;

// The export's tables, one copy for the whole program: the names of the
// record's system items, the labels of the record statuses and of the
// study's validation levels, and the code list that serves each distinct
// coding (keyed by its values and labels). One export runs at a time.
extern QStringList DOvorozu_fields;
extern QStringList VXstatus_labels;
extern QStringList VXlevel_labels;
extern QMap<QString, QString> CodingOID_map;

// One item of an item group: a placed field of a module instance, or one of
// the record's system items.
class OdmItemRef
{
public:
    QString ItemOID;
    unsigned OrderNumber = 0;
    bool Mandatory = false;
    // The value's index in the data record; 99998 and 99999 stand for the
    // creation and modification stamps, wherever the record's plate puts
    // them (Record::getCreated, getModified).
    int recordPosition = 0;
    bool system = false;
    Field *field = nullptr;
    OdmItemDef *definition = nullptr;
};

class OdmMeasurementUnit
{
public:
    QString OID;
    QString units;
};

class OdmMeasurementUnitRef
{
public:
    QString OID;
    OdmMeasurementUnit *unit = nullptr;
};

class OdmCodeListRef
{
public:
    QString CodeListOID;
    bool system = false;
    // 0 the record status, 1 the validation level.
    int systemIndex = 0;
    Field *field = nullptr;
    OdmCodeList *codeList = nullptr;
};

class OdmCodeListItem
{
public:
    QString codedValue;
    QString decode;
};

class OdmCodeList
{
public:
    OdmCodeList() = default;
    ~OdmCodeList();
    OdmCodeList(const OdmCodeList &) = delete;
    OdmCodeList &operator=(const OdmCodeList &) = delete;

    void setCodeListRef(OdmCodeListRef *ref);
    const QList<OdmCodeListItem *> &getItems() const { return items; }

    QString OID;
    QString Name;
    QString DataType = QStringLiteral("integer");
    OdmCodeListRef *ref = nullptr;
    QList<OdmCodeListItem *> items;

private:
    void clearItems();
};

class OdmItemDef
{
public:
    OdmItemDef() = default;
    ~OdmItemDef();
    OdmItemDef(const OdmItemDef &) = delete;
    OdmItemDef &operator=(const OdmItemDef &) = delete;

    void setItemRef(OdmItemRef *ref);
    const QList<OdmCodeListRef *> &getCodeListRefs() const { return codeListRefs; }
    // Takes the unit (null for none); the definition owns the reference.
    void setMeasurementUnit(OdmMeasurementUnit *unit);

    QString OID;
    QString Name;
    QString DataType;
    int Length = 0;
    QString Comment;
    QString Description;
    QList<OdmCodeListRef *> codeListRefs;
    OdmItemRef *ref = nullptr;
    OdmMeasurementUnitRef *unitRef = nullptr;

private:
    void clearChildren();
};

class OdmBasicDefinitions
{
public:
    OdmBasicDefinitions() = default;
    ~OdmBasicDefinitions() { clear(); }
    OdmBasicDefinitions(const OdmBasicDefinitions &) = delete;
    OdmBasicDefinitions &operator=(const OdmBasicDefinitions &) = delete;

    const QList<OdmMeasurementUnit *> &getMeasurementUnits() const { return units; }
    OdmMeasurementUnit *findMeasurementUnit(const QString &text) const;
    void clear();

    QList<OdmMeasurementUnit *> units;
};

// The number of codes a Choice or Check field exports: the codes of its
// coding table for a Check field and for a Choice field with one box, else
// one more than its boxes (code 0 is the empty choice).
int odmCodeCount(Field *field);
// The key that tells two codings apart: "code-label" and one line per code
// with its stored value and label.
QString odmCodingKey(Field *field);
