#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class Study;
class Field;
class Module;
class ModuleRef;
class QDataStream;
class QTextStream;
struct json_t;

enum ICR_Type { ICR_NONE = 0, ICR_STANDARD = 1, ICR_MERGE = 2 };
enum EFS_Type { EFS_FINAL = 0, EFS_FINAL_OR_INCOMPLETE = 1 };

extern const char *const ICR_Type_Str[3];
extern const char *const EFS_Type_Str[2];
// Indexed by the plate's sequenceCoded flag.
extern const char *const sequenceCoded[2];

// One page type of the study's CRF. Its fields are the field references of
// the module instances placed on it, ordered by their record index.
class Plate : public QObject
{
    Q_OBJECT
public:
    explicit Plate(Study *study);
    Plate(Study *study, unsigned int number);
    ~Plate() override;

    void copy(const Plate *other);
    void import(const Plate *other, const QHash<unsigned int, Field *> &fieldMap);
    static bool numberCompare(const Plate *a, const Plate *b);

    unsigned int getNumber() const { return number; }
    Study *getStudy() const { return study; }

    // Field lists and lookups.
    QList<Field *> getFieldRefList() const;
    QList<Field *> &getFieldList(bool rebuild);
    Field *getField(unsigned int recordIndex);
    Field *getFieldByID(unsigned int id) const;
    Field *findField(const QString &name, bool placedOnly);
    Field *findField(const QPoint &point);
    unsigned int maxFieldNumber(bool recordIndex);
    // The number of fields of a record line of the plate: the status,
    // level, image, study and plate, its fields (the visit, unless the
    // barcode codes it, and the patient id among them), then the screen
    // status and the creation and modification stamps.
    int recordFieldCount();
    void updateFieldNumbers();
    void addField(Field *field);

    // Module instances.
    void addModule(ModuleRef *ref);
    void deleteModule(ModuleRef *ref);
    Module *getModuleByID(unsigned int id) const;
    ModuleRef *findModuleRef(const QPoint &point) const;
    void sortModuleList();
    bool isUniqueInstanceNumber(const ModuleRef *ref, unsigned int instance) const;
    unsigned int getMaxModuleInstanceNumber(const Module *module) const;
    const QList<ModuleRef *> &getModuleRefs() const { return moduleRefs; }

    // Key fields, signatures and names.
    bool isKeyFieldValid(Field *field, long low, long high, unsigned int maxStore, QString rangeText, QString label,
        QString &message, bool *error);
    bool isValid(QString &message, bool *critical);
    bool reqSignature();
    void getSigFields(QList<int> &names, QList<int> &dates, QList<int> &times);
    bool sigWhenFinal() const { return eligibleForSigning == EFS_FINAL; }
    QString bkgdName() const;
    // The key of plate `number`'s plain background image.
    static QString bkgdName(unsigned int number);
    // Whether an image key names a plate's plain background.
    static bool isBkgdName(const QString &imageName);
    bool isNew501Plate() const;

    QRect getFieldsBoundingRect() const;

    // Setup texts (src/setup).
    bool loadJSON(json_t *object);
    bool saveJSON(json_t *object);
    bool LoadV3(QDataStream &stream);
    void LoadTips(QTextStream &stream);
    bool saveTips(QTextStream &stream);
    bool saveSchema(QTextStream &stream);

public slots:
    void updateCrfRects(QImage image, bool *changed = nullptr);

signals:
    void imageLoaded();

public:
    // Members as the setup reader fills them.
    unsigned int setupOrder = 0;
    unsigned int number = 0;
    Study *study = nullptr;
    QString description;
    ICR_Type icr = ICR_STANDARD;
    EFS_Type eligibleForSigning = EFS_FINAL;
    bool sequenceCoded = false;
    bool termPlate = false;
    QList<ModuleRef *> moduleRefs;
    QList<Field *> plateFields;
    QList<Field *> fieldList;
    bool fixVisit = false;
    int fixVisitNumber = 0;
    QString arrivalTrigger;
    QString help;
    QList<int> sigNameFields;
    QList<int> sigDateFields;
    QList<int> sigTimeFields;
    bool sigFieldsDirty = true;

private:
    void copyProperties(const Plate *other);
};
