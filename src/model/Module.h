/*
 * Models a group of fields and its placements on plates with one base class and one derived class.
 * Code holding a Module pointer can ask for order number, instance number or root through virtual
 * calls, which a plain module answers with neutral values and a ModuleRef from its own members.
 * The link runs both ways: a ModuleRef points to its root through rootModule, and a module keeps
 * the refs handed to addRef in instanceRefs until removeRef takes them out.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

class Study;
class Plate;
class Field;
class ModuleRef;
class QDataStream;
class QTextStream;
struct json_t;

// A reusable group of field definitions of the study setup.
class Module : public QObject
{
    Q_OBJECT
public:
    Module(Study *study, bool assignId, bool addToStudy);
    Module(Study *study, Module *source, QString newName);
    ~Module() override;

    void setID(unsigned int newId);
    Field *getFieldByID(unsigned int fieldId) const;
    Field *getField(const QString &shortName) const;
    static bool nameCompare(const Module *a, const Module *b);
    bool isQCPlateMod() const;
    QString generateFieldShortName(const QString &base) const;
    Study *getStudy() const { return study; }
    // Hands out the list itself, not a copy, so adding or deleting fields while looping over it
    // invalidates the loop's iterators.
    const QList<Field *> &getFields() const { return moduleFields; }

    // Setup texts (src/setup).
    bool loadJSON(json_t *object);
    bool saveJSON(json_t *object);
    bool LoadV3(QDataStream &stream);
    // Appends HTML table rows for the differences to the other module.
    bool isDifferent(Module *other, QString &html);

    virtual unsigned int getOrderNumber() const { return 0; }
    virtual unsigned int getInstanceNumber() const { return 0; }
    // Null for a plain module, but also for a ModuleRef whose rootModule has not been set yet, so
    // null alone does not prove which of the two it is.
    virtual Module *getRootModule() const { return nullptr; }
    // Does nothing here, so a number set on a plain module is dropped and getInstanceNumber still
    // returns 0.
    virtual void setInstanceNumber(unsigned int) { }
    virtual void setOrderNumber(unsigned int) { }

public slots:
    void setName(QString newName) { name = newName; }
    unsigned int getID() const { return id; }
    QString getName() const { return name; }
    void setDescription(QString text) { description = text; }
    QString getDescription() const { return description; }
    void setLocked(bool on) { lockedFlag = on; }
    bool isLocked() const { return lockedFlag; }
    bool addField(Field *field);
    bool deleteField(Field *field, bool fromInstances);
    // Being a set, instanceRefs counts a ref added twice once, and removing an unknown ref changes
    // nothing.
    void addRef(ModuleRef *ref) { instanceRefs.insert(ref); }
    void removeRef(ModuleRef *ref) { instanceRefs.remove(ref); }
    int moduleRefCount() const { return int(instanceRefs.size()); }
    // A copy in unspecified order, since it comes from a hash set; sort it where the order
    // matters.
    QList<ModuleRef *> getModuleRefs() const { return instanceRefs.values(); }
    bool recovered() const { return recoveredFlag; }
    void setRecovered(bool on) { recoveredFlag = on; }

public:
    QList<Field *> moduleFields;
    unsigned int id = 0;
    QString name;
    QString description;
    QSet<ModuleRef *> instanceRefs;
    Study *study = nullptr;
    bool lockedFlag = false;
    bool recoveredFlag = false;
};

// One placement of a module on a plate: a field reference per module field,
// each with its own boxes and number on the plate.
class ModuleRef : public Module
{
    Q_OBJECT
public:
    explicit ModuleRef(Plate *plate);
    ModuleRef(Module *root, Plate *plate, bool assignId);
    ModuleRef(ModuleRef *source, Plate *plate, bool assignIds);
    ModuleRef(const QHash<unsigned int, Field *> &fieldMap, Module *root, ModuleRef *source, Plate *plate);
    ~ModuleRef() override;

    Module *getRootModule() const override { return rootModule; }
    unsigned int getOrderNumber() const override { return orderNumber; }
    unsigned int getInstanceNumber() const override { return instanceNumber; }
    void setInstanceNumber(unsigned int n) override { instanceNumber = n; }
    void setOrderNumber(unsigned int n) override;
    void setRootModule(Module *root);

    unsigned int getUniqueInstanceNumber() const;
    static bool numberCompare(const ModuleRef *a, const ModuleRef *b);
    QList<Field *> getFieldRefs(bool placedOnly) const;
    Field *getFieldRef(const Field *moduleField) const;
    bool createModuleFieldsRefs();
    QRect getModuleRect(bool grown) const;
    QRect getModuleRectHandle() const;
    Plate *getPlate() const { return plate; }

    // Setup texts (src/setup).
    bool loadJSON(json_t *object);
    // The JSON and V3 methods are not virtual: they hide those of Module, so the static type of
    // the pointer decides which version runs.
    bool saveJSON(json_t *object);
    bool LoadV3(QDataStream &stream);

    Module *rootModule = nullptr;
    Plate *plate = nullptr;
    Study *refStudy = nullptr;
    unsigned int instanceNumber = 1;
    unsigned int orderNumber = 0;

private:
    void placeLast();
    void addReferenceFor(Field *moduleField);
};
