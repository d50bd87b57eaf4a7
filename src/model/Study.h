#pragma once

#include "model/CenterList.h"
#include "model/LutMap.h"
#include "model/MissingMap.h"
#include "model/PageMap.h"
#include "model/SortMap.h"
#include "model/VisitMap.h"

#include <QByteArray>
#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include "model/VXdateTime.h"
#include "qc/codes/QcProbMap.h"

class DB;
class EdcUserPerm;
class QEventLoop;
class StudyConnection;
struct StudyReply;
class VXwatermark;
class VXwatermarkList;
class Plate;
class Record;
class RecordFields;
class QC_record;
class RSN_record;
class Field;
class Module;
class QDataStream;
class QTextStream;
struct json_t;

// Labels of the study's "autoReason" setting: per field, never, always.
extern const char *const EDC_ReasonRequired[3];

// One page image fetch waiting for its reply.
class ImageRequest
{
public:
    ImageRequest(unsigned short id, QString name)
        : id(id)
        , name(std::move(name))
    { }

    unsigned short id;
    QString name;
};

// The ids of the study's requests still waiting for their reply, in the
// order sent, so that a failure can cancel the rest. Its hold on the
// connection is written with the connection (net/DBStudy.cpp).
class ReqList : public QObject, public QList<unsigned short>
{
public:
    explicit ReqList(DB *db);

    void removeReq(unsigned short id);
    // Cancels every listed request while the connection exists, then
    // empties the list.
    void cancelReq();

private:
    QPointer<DB> db;
};

// The open study: its setup of plates, modules and field styles with the
// study-wide settings the setup carries, its configuration tables, the
// user's permissions in it, the page image cache and the connection. The
// setup reader writes the setup-derived members directly. The study knows
// its connection and the user's permission set by name only: it asks them
// through StudyConnection and UserRights, and the few steps that need them
// whole are written with them (net/DBStudy.cpp, login/EdcUserPerm.cpp).
class Study : public QObject
{
    Q_OBJECT
public:
    explicit Study(DB *db = nullptr);
    ~Study() override;

    // Names the study and makes the signed-in user's permissions in it.
    void setNumberName(unsigned int number, QString name);
    unsigned int getNumber() const { return number; }
    QString getName() const { return name; }
    DB *getDB() const;
    QString getUserName() const;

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

    void setEditChecks(const QByteArray &bytes) { editChecks = QByteArray(bytes.constData(), bytes.size()); }
    void reloadLut() { lutMap.clear(); }

    // Image names for new records and documents: "0000" while no prefix is
    // held.
    QString getSequence();
    void setSeqPrefix(const QString &prefix) { seqPrefix = prefix; }

    // Server time stamps; empty while the local clock reads a year before
    // 2008. Query and reason stamps lead with the user's login name.
    QString getRecordTimestamp() const;
    QString getQueryTimestamp() const;
    QString getReasonTimestamp() const;
    void set_local_server_time_diff(int seconds) { dateTime.setTimeDiff(seconds); }

    // Inactivity time-out in minutes: the role's limit when it sets one.
    int getAutoLogoutMax() const;
    int getAutoLogoutDefault() const;
    // The watermark of the user's first role that has one, when it has text.
    VXwatermark *getWatermark() const;
    EdcUserPerm *getUserPerm() const { return userPerm; }
    // What of a page the user may not see: BlindingTable.

    // The server configuration for the study: time-out limits and the
    // study's directory.
    bool parseServerConfig(QTextStream &stream);

    // Loading (one request at a time, waiting for each).
    bool Load();
    bool exec();
    void LoadSetup(bool checkWritePerm, bool selectFirst);
    void LoadSetupForStudy(unsigned int study);
    void LoadMissingMap();
    void LoadCRFTypeMap();
    void LoadCRFBKGDMap();
    bool event(QEvent *e) override;

    // Page images: fetched once, kept by size, announced by ImageAvailable.
    QByteArray *getImageData(const QString &imageName);
    QByteArray *getMediaData(const QString &imageName, QString &type);
    QString getMediaType(const QString &imageName) const;
    QImage getImage(const QString &imageName, bool *pending);
    QPixmap *getPixmap(const QString &imageName, const QColor &foreground, const QColor &background);
    void clearFromCache(const QString &imageName);
    // The server's text when it refused the image's last fetch (a status
    // other than 200, 403 and 404, a lost connection); empty when the image
    // came or the server has none for the user. A refused image is held as no bytes, as a
    // missing one is, so that the windows waiting for it do not ask again
    // and again.
    QString imageRefusal(const QString &imageName) const { return imageRefusals.value(imageName); }
    // Drops a refused image from the cache, so that the next ask fetches
    // it again.
    void forgetRefusal(const QString &imageName);
    bool switchResolution(bool highRes, const QString &imageName);
    void clearCache();
    QString getPlateImageName(unsigned int plate, const QString &visit, QString type, bool usePlt) const;
    // The size of the plate's own page, its plain background, in whose
    // pixels the setup places the plate's field boxes: read from the
    // image's header. Invalid while it is being fetched (`pending` then
    // true: ImageAvailable names it when it comes) and when the study has
    // no background for the plate.
    QSize plateFrameSize(unsigned int plate, bool *pending = nullptr);
    int getResolution(const QString &imageName) const { return imageResolutions.value(imageName, 0); }
    void setResolution(const QString &imageName, int dpi);
    bool isHD300(const QString &imageName) const { return hd300Images.value(imageName, false); }
    double getCrfZoomFactor(const QString &key) const;
    void setCrfZoomFactor(const QString &key, double factor);
    void setCRFType(const QString &type, bool notify);
    QString getCRFType() const { return crfType; }

    // Setup comparison: one row of seven texts per difference between this
    // (newer) setup and the other (older) one.
    void getDiffsLog(Study *other, QList<QStringList> &rows);
    static QStringList buildLog(
        Plate *plate, Module *module, Field *field, QString label, QString oldValue, QString newValue, QString change);

    // Setup validation. `refusals`, when given, gets each critical finding
    // with where it lies, a placed field named by plate, number and name.
    bool isValidSetup(QString &messages, QStringList *refusals = nullptr);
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
    // The critical findings that refused the last validated setup load.
    QStringList setupRefusals;
    QStringList recoveryMessages;
    int pidCount = 5;
    bool addPidEnabled = true;
    bool viewModeEc = false;
    bool studyReadOnly = false;
    QMap<unsigned int, QString> levelLabels;
    QList<Module *> modules;

    QString studyDir;
    QCache<QString, QByteArray> imageCache;
    QList<ImageRequest *> imageRequests;
    bool switchPending = false;
    bool highResolution = false;
    QPointer<DB> db;
    // The study's sites; the permission set asks it for a patient's site.
    CenterList centers;
    LutMap lutMap;
    SortMap sortMap;
    PageMap pageMap;
    VisitMap visitMap;
    MissingMap missingMap;
    CRFTypeMap crfTypeMap;
    CRFBKGDMap crfBkgdMap;
    QHash<QString, QString> mediaTypes;
    QHash<QString, QString> imageRefusals;
    QHash<QString, double> crfZoomFactors;
    QHash<QString, bool> fetchedHighRes;
    QHash<QString, bool> hd300Images;
    QHash<QString, int> imageResolutions;
    QEventLoop *loadLoop = nullptr;
    int seqCount = 0;
    QString seqPrefix;
    EdcUserPerm *userPerm = nullptr;
    VXwatermarkList *watermarks = nullptr;
    ReqList *reqList = nullptr;
    QString crfType;
    // The last image too large for the cache, held aside so that it is not
    // fetched again at every ask.
    QString oversizeName;
    QByteArray oversizeBytes;

    // Query problem codes and their sort order.
    QcProbMap qcProbMap;
    // The order of two raster (image) names by full year: 1 when the first is
    // newer, -1 when older, 0 when they are the same.
    int rasterComp(const QString &a, const QString &b) const;
    // The local display text of a server time stamp.
    QString toLocalString(const QString &stamp, VXdateTime::DT_Type type) const;
    // The study's date converter: start year and local-minus-server time.
    VXdateTime dateTime;

public slots:
    void slotQuit(int status);
    void slotLostConnection();

signals:
    void StudyLoaded();
    void StudyLoadFailed();
    void StudyLoadFailed(int status, QString message);
    void SetupLoadFailed(int status, QString message);
    void ImageAvailable(QString name);
    void CRFTypeChanged();
    void RequestProcessed(int status);

private:
    // The connection while it exists, else null.
    StudyConnection *connection() const;
    // Keeps the connection guarded, takes its time difference and watches
    // for its loss.
    void holdConnection(DB *connection);
    // Fills reply from a reply event of the connection; false for any other
    // event.
    static bool readReply(QEvent *e, StudyReply &reply);
    // A new permission set of the user in this study.
    EdcUserPerm *newUserPerm(const QString &userName);
    bool connectionUp() const;
    bool waitFor(quint16 id);
    void imageReply(quint16 id, const QString &contentType, int status, const QString &message, const QByteArray &body);
    void setupReply(quint16 id, int status, const QString &message, const QByteArray &body);
    void loadedCheck();
};
