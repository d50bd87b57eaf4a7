#pragma once

#include <QByteArray>
#include <QString>

class QObject;
class Study;

// What the open study asks of its connection to the server: the selection
// of the study, the loads of its setup and tables, its page images and who
// is signed in. The connection (DB) answers it with its own request
// operations; each returns the request's id at once, and the reply comes
// back to the receiver as an event that the study reads as a StudyReply.
class StudyConnection
{
public:
    virtual ~StudyConnection() = default;

    virtual quint16 selectStudy(QObject *receiver, unsigned study, bool keepExisting) = 0;
    // A study of 0 means the selected study.
    virtual quint16 loadSetup(QObject *receiver, bool checkWritePermission, unsigned study) = 0;
    virtual quint16 loadPageMap(QObject *receiver, bool compress, unsigned study) = 0;
    virtual quint16 loadVisitMap(QObject *receiver, bool compress, unsigned study) = 0;
    virtual quint16 loadMissingMap(QObject *receiver, bool compress, unsigned study) = 0;
    virtual quint16 loadCenters(QObject *receiver, bool compress, unsigned study) = 0;
    virtual quint16 loadStudyConfig(QObject *receiver) = 0;
    virtual quint16 loadEditChecks(QObject *receiver, unsigned study) = 0;
    virtual quint16 loadWatermark(QObject *receiver, bool compress, unsigned study) = 0;
    virtual quint16 loadQcProblemMap(QObject *receiver, bool compress, unsigned study) = 0;
    virtual quint16 loadCRFTypeMap(QObject *receiver, bool compress, unsigned study) = 0;
    virtual quint16 loadCRFBKGDMap(QObject *receiver, bool compress, unsigned study) = 0;
    virtual quint16 loadTips(QObject *receiver) = 0;
    virtual quint16 loadImage(QObject *receiver, const QString &imageId, bool highDefinition) = 0;
    // The study opened on the connection: where the connection reads a page
    // again for itself, it reads it as this study's user sees it.
    virtual void readPagesFor(Study *study) { Q_UNUSED(study) }

    // The login name of the signed-in user, and whether the sign-in holds.
    virtual QString signedInUser() const = 0;
    virtual bool isSignedIn() const = 0;
};

// One reply to a request of the study, as the connection delivers it.
struct StudyReply
{
    quint16 requestId = 0;
    QString contentType;
    int status = 200;
    QString message;
    QByteArray body;
};
