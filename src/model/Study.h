#pragma once

#include "model/CenterList.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "model/VXdateTime.h"
#include "qc/QcProbMap.h"

class Plate;
class Field;
class Module;
class QDataStream;
class QTextStream;
struct json_t;

// The open study: its setup of plates, modules and field styles with the
// study-wide settings the setup carries. The setup reader writes the
// setup-derived members directly.
class Study : public QObject
{
    Q_OBJECT
public:
    Study();
    ~Study() override;

    unsigned int getNumber() const { return number; }
    QString getName() const { return name; }

    // Plates (the study owns them; a plate registers itself).
    void addPlate(Plate *plate);
    void removePlate(Plate *plate);
    Plate *getPlate(unsigned int plateNumber) const;
    void sortPlatesByNumber();
    QList<Plate *> getPlateListByValue(bool skipNew501) const;

    // Modules (the study owns them).
    void addModule(Module *module);
    void deleteModule(Module *module);
    Module *getModule(const QString &moduleName) const;
    Module *getModuleByID(unsigned int moduleId) const;
    QList<Module *> getModuleListByValue(bool skipSystem) const;
    void setNextModuleID(unsigned int nextId);
    void setNextFieldID(unsigned int nextId);
    unsigned int getNextFieldID() const { return nextFieldID; }
    unsigned int getNextModuleID() const { return nextModuleID; }

    // Fields and setup.
    Field *findField(const QString &fieldName, bool placedOnly) const;
    void resetSetup();
    int getStartYear() const;

    // Styles.
    Field *getStyle(const QString &styleName) const;
    void addStyle(QString styleName, Field *style);
    int removeStyle(QString styleName);
    void renameStyle(QString oldName, QString newName);
    QStringList styleNames() const;
    Field *getMappedNumberStyle(const QString &styleName) const;
    void addMappedNumberStyle(QString styleName, Field *numberStyle);
    void addDefaultStyles();
    void applyFieldStyle();
    void dumpStyles() const;
    void addESignatureModule();
    QString generateStyleName(const QString &base) const;
    QString generateModuleName(const QString &base) const;

    // Setup validation.
    bool isValidSetup(QString &messages);
    bool verifyUniqueIds(QString &code) const;

    // Setup texts: the JSON setup, the older binary setup, the tips text,
    // the schema texts and the plate file map (src/setup).
    bool loadJSON(QTextStream &stream, bool validate);
    bool saveJSON(QTextStream &stream, bool indent, bool verify);
    bool insertSystemModuleRef(json_t *array, Plate *plate, unsigned int plateNumber);
    bool isBinarySetup(QDataStream &stream);
    bool LoadV3(QDataStream &stream);
    bool LoadV3ValidationLevelLabels(QDataStream &stream);
    bool LoadV3Catalog(QDataStream &stream);
    void LoadTips(QTextStream &stream);
    bool saveTips(QTextStream &stream);
    bool saveSchema(QTextStream &stream, bool verify);
    bool saveStyleSchema(QTextStream &stream);
    bool saveFileMap(QTextStream &stream);

    // Members, as the setup reader fills them.
    unsigned int number = 0;
    QString name;
    QList<Plate *> plates;
    QHash<QString, Field *> styles;
    QHash<QString, Field *> mappedNumberStyles;
    int startYear;
    QByteArray editChecks;
    QString studyHelp;
    int autoReason = 0;
    int reasonLevel = 1;
    bool reasonIfNonBlank = false;
    int dateRounding = 0;
    int autoLogoutDefault = 10;
    int autoLogoutMax = 10;
    bool multipleQC = false;
    bool snap = true;
    bool crfGuides = true;
    bool varGuides = true;
    bool uniqueFieldNames = false;
    bool descriptionLen40 = true;
    int boxHeight = 25;
    int yearCutoff = 1940;
    int useAliasCharacters = 0;
    int autoGenerateName = 0;
    int autoGenerateAlias = 0;
    bool autoHelp = false;
    QColor variablesColor = QColor(0, 100, 255);
    QColor foregroundColor = QColor(255, 255, 0);
    bool setupVersionCurrent = false;
    bool setupVersionNewer = false;
    bool binarySetupBefore38 = false;
    bool binarySetupUpTo38 = false;
    bool binarySetup38to44 = false;
    bool setupEmpty = false;
    bool setupOnlyLoad = false;
    int developmentStudy = 0;
    int productionStudy = 0;
    unsigned int nextFieldID = 10001;
    unsigned int nextModuleID = 5000;
    int fileVersion = 0;
    QString creator;
    QString createVersion;
    QString modifyVersion;
    QString loadError;
    QStringList recoveryMessages;
    int pidCount = 5;
    bool addPidEnabled = true;
    bool viewModeEc = false;
    bool studyReadOnly = false;
    // The study's sites; the permission set asks it for a patient's site.
    CenterList centers;
    QMap<unsigned int, QString> levelLabels;
    QList<Module *> modules;

    // Query problem codes and their sort order.
    QcProbMap qcProbMap;
    // The order of two raster (image) names by full year: 1 when the first is
    // newer, -1 when older, 0 when they are the same.
    int rasterComp(const QString &a, const QString &b) const;
    // The local display text of a server time stamp.
    QString toLocalString(const QString &stamp, VXdateTime::DT_Type type) const;
    // The study's date converter: start year and local-minus-server time.
    VXdateTime dateTime;
};
