// Study selection, study lists and the study's configuration tables.

#include "net/DB.h"
#include "net/DBRequestParts.h"

using dbrequest::compressed;
using dbrequest::putStudyInfo;
using dbrequest::studyInfo;

// Takes no study number: what is released is left to the connection's own selection.
quint16 DB::releaseStudy(QObject *receiver)
{
    return enqueue(receiver, RequestPath("releasestudy"));
}

// The number is sent as given, 0 included. Loads called later with study 0 leave the number out
// and so mean the study selected on the connection.
quint16 DB::selectStudy(QObject *receiver, unsigned study, bool keepExisting)
{
    return enqueue(receiver, RequestPath("setstudy").num("study", study).flag("keepexisting", keepExisting));
}

// The three study list requests share one command and differ only in their flags. This one has
// checktoolperms in every case, nosetup by the argument.
quint16 DB::getToolsStudyList(QObject *receiver, bool noSetup)
{
    return enqueue(receiver, RequestPath("getstudylist").flag("checktoolperms").flag("nosetup", noSetup));
}

quint16 DB::getFullStudyList(QObject *receiver)
{
    return enqueue(receiver, RequestPath("getstudylist").flag("all"));
}

quint16 DB::getStudyList(QObject *receiver, bool admin, bool noSetup)
{
    // The admin flag comes first among the arguments but last on the path.
    return enqueue(receiver, RequestPath("getstudylist").flag("nosetup", noSetup).flag("admin", admin));
}

// No compress flag is sent for this table, unlike the maps below.
quint16 DB::loadEditChecks(QObject *receiver, unsigned study)
{
    // The path needs a name: dbrequest::study takes a non-const reference, which a temporary
    // cannot bind to. It returns that same path, so it can be handed straight to enqueue. Study 12
    // adds "&study=12", study 0 adds nothing.
    RequestPath p = studyInfo("editchecks");
    return enqueue(receiver, dbrequest::study(p, study));
}

// The four maps below always come compressed; the study goes after the flag.
quint16 DB::loadCPlateMap(QObject *receiver, unsigned study)
{
    RequestPath p = studyInfo("cplatemap");
    // The flag is added while the argument is worked out, before dbrequest::study runs, and that
    // fixes the order on the path.
    return enqueue(receiver, dbrequest::study(p.flag("compress"), study));
}

quint16 DB::loadCVisitMap(QObject *receiver, unsigned study)
{
    RequestPath p = studyInfo("cvisitmap");
    return enqueue(receiver, dbrequest::study(p.flag("compress"), study));
}

quint16 DB::loadCCycleMap(QObject *receiver, unsigned study)
{
    RequestPath p = studyInfo("ccyclemap");
    return enqueue(receiver, dbrequest::study(p.flag("compress"), study));
}

// There is no compress argument, so a receiver of this map has no plain form to expect.
quint16 DB::loadCTermMap(QObject *receiver, unsigned study)
{
    RequestPath p = studyInfo("ctermmap");
    return enqueue(receiver, dbrequest::study(p.flag("compress"), study));
}

quint16 DB::loadCenters(QObject *receiver, bool compress, unsigned study)
{
    // Unlike the other loads the sites put the study before the flag.
    RequestPath p = studyInfo("centers");
    // With study 5 and compress true the order is info, study, compress, where flaggedLoad would
    // give info, compress, study. Moving this load onto that helper would change the path.
    dbrequest::study(p, study).flag("compress", compress);
    return enqueue(receiver, p);
}

namespace {

// The flagged loads: the compress flag, then the study.
RequestPath flaggedLoad(const char *table, bool compress, unsigned study)
{
    // For "qcsort", compress true and study 12 the path carries info, compress and study 12; with
    // study 0 it ends after the flag.
    RequestPath p = studyInfo(table);
    p.flag("compress", compress);
    // The returned reference is to p itself, so it can be dropped; p is then returned by value, as
    // a reference to it would dangle.
    dbrequest::study(p, study);
    return p;
}

} // namespace

quint16 DB::loadQCMessages(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("qcmessages", compress, study));
}

quint16 DB::loadQCCovers(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("qccovers", compress, study));
}

quint16 DB::loadQCTitles(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("qctitles", compress, study));
}

// The caller may ask for this table compressed, yet saveQCSort sends it plain: the form of a load
// says nothing about the form of its save.
quint16 DB::loadQCSort(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("qcsort", compress, study));
}

quint16 DB::loadLUTMap(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("lutmap", compress, study));
}

quint16 DB::loadQcProblemMap(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("qcproblemmap", compress, study));
}

quint16 DB::loadCRFBKGDMap(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("crfbkgdmap", compress, study));
}

quint16 DB::loadCRFTypeMap(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("crftypemap", compress, study));
}

quint16 DB::loadMissingMap(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("missingmap", compress, study));
}

// As with the sort table, compression is a choice on loading only; savePageMap sends the body as
// given.
quint16 DB::loadPageMap(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("pagemap", compress, study));
}

quint16 DB::loadVisitMap(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("visitmap", compress, study));
}

quint16 DB::loadWatermark(QObject *receiver, bool compress, unsigned study)
{
    return enqueue(receiver, flaggedLoad("watermark", compress, study));
}

// Has no study argument, so it reads the tips of the selected study, the one putTips also writes
// to.
quint16 DB::loadTips(QObject *receiver)
{
    return enqueue(receiver, studyInfo("tips").flag("compress"));
}

quint16 DB::loadSetup(QObject *receiver, bool checkWritePermission, unsigned study)
{
    RequestPath p = studyInfo("setup");
    // The study goes between the two flags: compress, study, checkwriteperm. Compression is not
    // the caller's choice here, the permission check is.
    dbrequest::study(p.flag("compress"), study).flag("checkwriteperm", checkWritePermission);
    return enqueue(receiver, p);
}

// Neither a flag nor a study number is sent; putStudyConfig is the plain counterpart for storing.
quint16 DB::loadStudyConfig(QObject *receiver)
{
    return enqueue(receiver, studyInfo("server.config"));
}

// Saves. The tables marked "&compressed" go compressed; the others as given.

quint16 DB::putFileMap(QObject *receiver, const QByteArray &body)
{
    // The flag and the call to compressed belong together: with one of them dropped, the path no
    // longer describes the body. A body of 1000 bytes starts with 00 00 03 E8, its length before
    // compression, followed by the zlib stream. The flag on saves is "compressed", on loads
    // "compress".
    return enqueue(receiver, putStudyInfo("filemap").flag("compressed"), compressed(body));
}

quint16 DB::putTips(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("tips").flag("compressed"), compressed(body));
}

// The table name "schema.stl" is separate from the "schema" of putSchema; storing one does not
// send the other.
quint16 DB::putSchemaStl(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("schema.stl").flag("compressed"), compressed(body));
}

quint16 DB::putSchema(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("schema").flag("compressed"), compressed(body));
}

quint16 DB::putSetup(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("setup").flag("compressed"), compressed(body));
}

// The body goes plain, so the compressed flag must stay off the path.
quint16 DB::putStudyConfig(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("server.config"), body);
}

// No save takes a study number. A map loaded from another study by number is therefore stored into
// the selected one, so the selection must be right before saving.
quint16 DB::saveCPlateMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("cplatemap").flag("compressed"), compressed(body));
}

quint16 DB::saveCVisitMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("cvisitmap").flag("compressed"), compressed(body));
}

quint16 DB::saveCCycleMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("ccyclemap").flag("compressed"), compressed(body));
}

quint16 DB::saveCTermMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("ctermmap").flag("compressed"), compressed(body));
}

// Compressed in every case, though loadCenters lets the caller choose the form.
quint16 DB::saveCenters(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("centers").flag("compressed"), compressed(body));
}

quint16 DB::saveQCMessages(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("qcmessages").flag("compressed"), compressed(body));
}

quint16 DB::saveQCCovers(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("qccovers").flag("compressed"), compressed(body));
}

quint16 DB::saveQCTitles(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("qctitles").flag("compressed"), compressed(body));
}

// One of five tables stored plain, with server.config, pagemap, visitmap and watermark. Adding the
// flag alone would misdescribe the body.
quint16 DB::saveQCSort(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("qcsort"), body);
}

quint16 DB::saveLUTMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("lutmap").flag("compressed"), compressed(body));
}

quint16 DB::saveQcProblemMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("qcproblemmap").flag("compressed"), compressed(body));
}

quint16 DB::saveCRFBKGDMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("crfbkgdmap").flag("compressed"), compressed(body));
}

quint16 DB::saveCRFTypeMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("crftypemap").flag("compressed"), compressed(body));
}

quint16 DB::saveMissingMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("missingmap").flag("compressed"), compressed(body));
}

quint16 DB::savePageMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("pagemap"), body);
}

quint16 DB::saveVisitMap(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("visitmap"), body);
}

// Uses a command of its own, not putstudyinfo, so it names no table on the path; the body goes
// uncompressed and reverse is passed on as a flag.
quint16 DB::copyStudyConfig(QObject *receiver, const QByteArray &body, bool reverse)
{
    return enqueue(receiver, RequestPath("copystudyinfo").flag("reverse", reverse), body);
}

// The bytes go unchanged, although loadWatermark can ask for them compressed.
quint16 DB::saveWatermark(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("watermark"), body);
}
