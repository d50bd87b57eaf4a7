// The fax router's unidentified pages, the incoming-page list of the Faxes
// page and the receipts of the faxes the pages came with. Every text value
// is percent-encoded, also the program-made ones (last image id, the
// router's study, plate and visit texts), so none can add a parameter.

#include "net/DB.h"
#include "net/DBRequestParts.h"

// The fax name travels on the path and no body is given. The number returned is the one enqueue
// gives the request, as in the other requests here.
quint16 DB::getFaxID(QObject *receiver, const QString &faxName)
{
    return enqueue(receiver, RequestPath("getfaxid").text("faxyyww", faxName));
}

quint16 DB::incomingReceipt(QObject *receiver, const QString &faxId)
{
    return enqueue(receiver, RequestPath("getincomingreceipt").text("faxid", faxId));
}

quint16 DB::routerLocks(QObject *receiver, const QString &generation)
{
    return enqueue(receiver, RequestPath("getrouterlocks").text("genid", generation));
}

// Both numbers go on the path as given, a study of 0 too: dbrequest::study, which leaves 0 out, is
// not used here.
quint16 DB::getPlateInfo(QObject *receiver, unsigned study, unsigned plate)
{
    return enqueue(receiver, RequestPath("getplateinfo").num("study", study).num("plate", plate));
}

quint16 DB::unlockRouterFax(QObject *receiver, const QString &faxId)
{
    return enqueue(receiver, RequestPath("unlockrouterfax").text("faxid", faxId));
}

quint16 DB::lockRouterFax(QObject *receiver, const QString &faxId)
{
    return enqueue(receiver, RequestPath("lockrouterfax").text("faxid", faxId));
}

quint16 DB::deleteRouterImage(QObject *receiver, const QString &imageId)
{
    return enqueue(receiver, RequestPath("deleterouterimage").text("imgid", imageId));
}

// The command is the one identifyRouterImage uses, but here everything is on the path and no image
// is sent. The parameters alone tell the two forms apart, so their names must stay distinct.
quint16 DB::identifyRouterImages(
    QObject *receiver, const QString &study, const QString &plate, const QString &visit, const QString &faxList)
{
    RequestPath p("identifyrouterimage");
    p.text("faxlist", faxList).text("study", study).text("plate", plate);
    // An empty visit drops the parameter altogether instead of sending it without a value: study
    // "12", plate "3" and visit "" leave just faxlist, study and plate.
    if (!visit.isEmpty())
        p.text("visit", visit);
    return enqueue(receiver, p);
}

quint16 DB::getRouterImage(QObject *receiver, const QString &imageId, const QString &format)
{
    return enqueue(receiver, RequestPath("getrouterimage").text("imgid", imageId).text("format", format));
}

quint16 DB::routerRecords(QObject *receiver, const QString &generation)
{
    return enqueue(receiver, RequestPath("getrouterids").text("genid", generation));
}

quint16 DB::logRouterAction(QObject *receiver, const QString &imageId, const QString &action)
{
    return enqueue(receiver, RequestPath("logrouteraction").text("imgid", imageId).text("action", action));
}

quint16 DB::getNewRecordCount(QObject *receiver)
{
    return enqueue(receiver, RequestPath("newrecordcount"));
}

// Asks for incoming pages after lastImage. Empty texts are replaced by defaults, while a false
// manual or readOnly keeps its parameter on the path without a value.
quint16 DB::newRecords(QObject *receiver, const QString &lastImage, const QString &plates, const QString &visits,
    bool ascending, bool byFax, int count, bool manual, bool readOnly)
{
    const QString star = QStringLiteral("*");
    // Each of ascending and byFax picks one of two flag names, so one of each pair is present.
    // With lastImage and visits empty, plates "7", count 50, ascending true and byFax false, the
    // values are 0000/0000000, 7, * and 50, followed by the flags ascending and by_record.
    return enqueue(receiver,
        RequestPath("newrecords")
            .text("last_raster", lastImage.isEmpty() ? QStringLiteral("0000/0000000") : lastImage)
            .text("plates", plates.isEmpty() ? star : plates)
            .text("visits", visits.isEmpty() ? star : visits)
            .snum("count", count)
            .flag(ascending ? "ascending" : "descending")
            .flag(byFax ? "by_fax" : "by_record")
            .text("manual", manual ? QStringLiteral("1") : QString())
            .text("readonly", readOnly ? QStringLiteral("1") : QString()));
}

// The null visits text passed on becomes "*" in the longer form, so this one does not narrow by
// visit.
quint16 DB::newRecords(
    QObject *receiver, const QString &lastImage, const QString &plates, bool ascending, bool byFax, int count)
{
    return newRecords(receiver, lastImage, plates, QString(), ascending, byFax, count, false, false);
}

quint16 DB::notifyReceipt(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, RequestPath("notifyreceipt"), body);
}

quint16 DB::identifyRouterImage(
    QObject *receiver, const QString &record, const QString &format, const QByteArray &image)
{
    return enqueue(receiver, RequestPath("identifyrouterimage").text("record", record).text("format", format), image);
}

// The overload taking a WrittenPage passes the page check first and reaches this one from its send
// step. A direct call does not go through writeChecked.
quint16 DB::addRouterImage(QObject *receiver, const QString &info, const QString &format, const QByteArray &image)
{
    RequestPath p("newrouterimage");
    p.text("info", info);
    if (!format.isEmpty())
        p.text("format", format);
    // Without bytes the server takes the page image it already holds.
    p.flag("useserverimage", image.isEmpty());
    return enqueue(receiver, p, image);
}

// The empty image is what sets useserverimage in the longer form, and the empty format keeps that
// parameter off the path.
quint16 DB::addRouterImage(QObject *receiver, const QString &info)
{
    return addRouterImage(receiver, info, QString(), QByteArray());
}

// The numbers are what callers pass to newRecordOperation, so renumbering a case changes the
// command they send.
QString DB::newRecordOp(int operation)
{
    switch (operation) {
    case 0:
        return QStringLiteral("lock");
    case 1:
        return QStringLiteral("unlock");
    case 2:
        return QStringLiteral("unlockall");
    case 3:
        return QStringLiteral("remove");
    case 4:
        return QStringLiteral("removewithimage");
    case 5:
        return QStringLiteral("lockandfetch");
    // A number outside 0 to 5 is not refused here: newRecordOperation still queues the request,
    // with operation "error".
    default:
        return QStringLiteral("error");
    }
}

// The operation goes on the path by its word, so 3 is sent as "remove"; the body goes as given.
quint16 DB::newRecordOperation(QObject *receiver, const QByteArray &body, int operation)
{
    return enqueue(receiver, RequestPath("newrecordop").text("operation", newRecordOp(operation)), body);
}
