/*
 * Gathers a study's metadata as a tree before it is written out: a study points to one version,
 * and the version to a protocol plus lists of event, form, item group, item and code list
 * definitions. Event, form and item group refs carry both the OID that goes into the file and a
 * pointer to the definition, null until it is set. Visits and plates go in through addMetaData
 * before createMetaData is called. The members are public, and the XML writer goes through the
 * lists in the order they are in.
 */
#pragma once

#include "model/MissingMap.h"
#include "odm/OdmItemDef.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class ModuleRef;
class Plate;
class Study;
class OdmStudyEventDef;
class OdmFormDef;
class OdmItemGroupDef;

// Whether every FormDef refers to the system item group; one switch for the
// whole program, set by the writer.
extern bool incl_sys_module;

// "Ref" objects stand for one occurrence (a plate at a visit, a module
// instance on a plate), "Def" objects for the shared definition, made from
// the first ref that names it.

class OdmFormRef : public QObject
{
    Q_OBJECT
public:
    explicit OdmFormRef(QObject *parent = nullptr)
        : QObject(parent)
    { }

    QString FormOID;
    // Written to the file as it stands, whereas event and item group refs have no such field and
    // are counted from 1 as they are written. A ref that nobody numbers goes out as 0.
    unsigned OrderNumber = 0;
    bool Mandatory = false;
    // Turns null by itself when the study is destroyed. The plain `plate` pointer gets no such
    // notice, so it must not be used after its plate is gone.
    QPointer<Study> study;
    Plate *plate = nullptr;
    OdmFormDef *definition = nullptr;
};

class OdmStudyEventRef : public QObject
{
    Q_OBJECT
public:
    explicit OdmStudyEventRef(QObject *parent = nullptr)
        : QObject(parent)
    { }

    QString OID;
    bool Mandatory = false;
    QPointer<Study> study;
    unsigned visit = 0;
    QString name;
    QList<Plate *> plates;
    OdmStudyEventDef *definition = nullptr;
};

class OdmStudyEventDef : public QObject
{
    Q_OBJECT
public:
    explicit OdmStudyEventDef(QObject *parent = nullptr)
        : QObject(parent)
    { }
    ~OdmStudyEventDef() override;

    void setStudyEventRef(OdmStudyEventRef *ref);
    // Hands out the list itself, not a copy: it is good only while this definition lives, and no
    // ref may be added while a caller loops over it.
    const QList<OdmFormRef *> &getFormRefs() const { return formRefs; }

    QString OID;
    QString Name;
    bool Repeating = false;
    QString Type = QStringLiteral("Common");
    QPointer<Study> study;
    unsigned visit = 0;
    QList<OdmFormRef *> formRefs;
    OdmStudyEventRef *ref = nullptr;
};

class OdmItemGroupRef
{
public:
    QString ItemGroupOID;
    bool Mandatory = false;
    bool system = false;
    ModuleRef *moduleRef = nullptr;
    OdmItemGroupDef *definition = nullptr;
};

class OdmFormDef : public QObject
{
    Q_OBJECT
public:
    explicit OdmFormDef(QObject *parent = nullptr)
        : QObject(parent)
    { }
    ~OdmFormDef() override;

    void setFormRef(OdmFormRef *ref);
    const QList<OdmItemGroupRef *> &getItemGroupRefs() const { return itemGroupRefs; }

    QString OID;
    QString Name;
    bool Repeating = false;
    QPointer<Study> study;
    Plate *plate = nullptr;
    MissingMap missingMap;
    OdmFormRef *ref = nullptr;
    QList<OdmItemGroupRef *> itemGroupRefs;
};

class OdmItemGroupDef
{
public:
    OdmItemGroupDef() = default;
    ~OdmItemGroupDef();
    // A copy would hold the same raw pointers in `ref` and `itemRefs` as the original, so copying
    // is ruled out and definitions are passed by pointer.
    OdmItemGroupDef(const OdmItemGroupDef &) = delete;
    OdmItemGroupDef &operator=(const OdmItemGroupDef &) = delete;

    void setItemGroupRef(OdmItemGroupRef *ref);
    const QList<OdmItemRef *> &getItemRefs() const { return itemRefs; }

    QString OID;
    bool Repeating = false;
    QString Name;
    QString Domain;
    QString Comment;
    QString Description;
    OdmItemGroupRef *ref = nullptr;
    QList<OdmItemRef *> itemRefs;
};

class OdmMetaDataProtocol : public QObject
{
    Q_OBJECT
public:
    explicit OdmMetaDataProtocol(QObject *parent = nullptr)
        : QObject(parent)
    { }
    ~OdmMetaDataProtocol() override;

    void setStudy(Study *s) { study = s; }
    const QList<OdmStudyEventRef *> &getStudyEventRefs() const { return studyEventRefs; }
    OdmStudyEventRef *findStudyEventRef(unsigned visit) const;
    void addVisitPlate(unsigned visit, Plate *plate);

    QPointer<Study> study;
    QList<OdmStudyEventRef *> studyEventRefs;
};

class OdmMetaDataVersion : public QObject
{
    Q_OBJECT
public:
    explicit OdmMetaDataVersion(QObject *parent = nullptr)
        : QObject(parent)
    { }
    ~OdmMetaDataVersion() override;

    void setStudy(Study *study);
    // Keeps the pointer, not a copy, so units added to the same object afterwards are seen here
    // too.
    void setBasicDefinitions(OdmBasicDefinitions *b) { basicDefinitions = b; }
    bool addMetaData(unsigned visit, unsigned plate);
    void createMetaData();
    void clear();
    // Counts definitions, not occurrences: three form refs that share one definition add 1 to
    // formCount, not 3.
    int eventCount() const { return int(studyEventDefs.size()); }
    int formCount() const { return int(formDefs.size()); }
    OdmMetaDataProtocol *getProtocol() const { return protocol; }

    // Also handed to the clinical data as the version it refers to, so a change has to come before
    // createClinicalData.
    QString OID = QStringLiteral("v1.0.0");
    QString Name = QStringLiteral("Version 1.0.0");
    QString Description;
    QPointer<Study> study;
    QList<OdmStudyEventDef *> studyEventDefs;
    QList<OdmFormDef *> formDefs;
    QList<OdmItemGroupDef *> itemGroupDefs;
    QList<OdmItemDef *> itemDefs;
    QList<OdmCodeList *> codeLists;
    OdmMetaDataProtocol *protocol = nullptr;
    OdmBasicDefinitions *basicDefinitions = nullptr;
    bool created = false;

private:
    void createItemDef(OdmItemRef *ref);
};

class OdmStudy : public QObject
{
    Q_OBJECT
public:
    explicit OdmStudy(QObject *parent = nullptr)
        : QObject(parent)
    { }
    ~OdmStudy() override;

    void setStudy(Study *study);
    OdmBasicDefinitions *getBasicDefinitions() const { return basicDefinitions; }
    OdmMetaDataVersion *getMetaDataVersion() const { return metaDataVersion; }

    QString OID;
    QString StudyName;
    QString StudyDescription;
    QString ProtocolName;
    QPointer<Study> study;
    OdmBasicDefinitions *basicDefinitions = nullptr;
    OdmMetaDataVersion *metaDataVersion = nullptr;
};
