// The study's shared saved lists with their locks, the data locks and the
// server's reports.

#include "net/DB.h"
#include "net/DBRequestParts.h"

using dbrequest::putStudyInfo;
using dbrequest::studyInfo;

// Pairs with putMzrStates() through the word "mzrstates", which must be the same in both. Unlike
// the four lists below, these states have no lock commands here.
quint16 DB::loadMzrStates(QObject *receiver)
{
    return enqueue(receiver, studyInfo("mzrstates"));
}

// Reads only and takes no lock. A caller that means to change the list and store it with
// putStudyViewLists() has to call lockStudyViewLists() itself.
quint16 DB::loadStudyViewLists(QObject *receiver)
{
    return enqueue(receiver, studyInfo("viewlists"));
}

// Names no study, although the lock does; the report list, fax task and task unlocks follow the
// same pattern.
quint16 DB::unlockStudyViewLists(QObject *receiver)
{
    return enqueue(receiver, RequestPath("unlockstudyviewlists"));
}

// Sent through enqueue directly, without the holder count that askLock() keeps for record locks.
// Two calls mean two requests, and a single unlock is not held back for a second holder.
quint16 DB::lockStudyViewLists(QObject *receiver, unsigned study)
{
    return enqueue(receiver, RequestPath("lockstudyviewlists").num("study", study));
}

quint16 DB::loadStudyReportLists(QObject *receiver)
{
    return enqueue(receiver, studyInfo("reportlists"));
}

quint16 DB::unlockStudyReportLists(QObject *receiver)
{
    return enqueue(receiver, RequestPath("unlockstudyreportlists"));
}

quint16 DB::lockStudyReportLists(QObject *receiver, unsigned study)
{
    return enqueue(receiver, RequestPath("lockstudyreportlists").num("study", study));
}

quint16 DB::loadStudyFaxTasks(QObject *receiver)
{
    return enqueue(receiver, studyInfo("faxtasks"));
}

quint16 DB::unlockStudyFaxTasks(QObject *receiver)
{
    return enqueue(receiver, RequestPath("unlockstudyfaxtasks"));
}

quint16 DB::lockStudyFaxTasks(QObject *receiver, unsigned study)
{
    return enqueue(receiver, RequestPath("lockstudyfaxtasks").num("study", study));
}

quint16 DB::loadStudyTasks(QObject *receiver)
{
    return enqueue(receiver, studyInfo("tasks"));
}

quint16 DB::unlockStudyTasks(QObject *receiver)
{
    return enqueue(receiver, RequestPath("unlockstudytasks"));
}

quint16 DB::lockStudyTasks(QObject *receiver, unsigned study)
{
    return enqueue(receiver, RequestPath("lockstudytasks").num("study", study));
}

// The body replaces nothing locally and goes out as the caller built it. The put methods that
// follow differ only in the word, which has to match the one their load method uses.
quint16 DB::putMzrStates(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("mzrstates"), body);
}

quint16 DB::putStudyViewLists(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("viewlists"), body);
}

quint16 DB::putStudyReportLists(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("reportlists"), body);
}

quint16 DB::putStudyFaxTasks(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("faxtasks"), body);
}

quint16 DB::putStudyTasks(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, putStudyInfo("tasks"), body);
}

// The type is named here as well as in the lock, so the caller must keep it and pass the same
// number to both.
quint16 DB::unlockStudyData(QObject *receiver, unsigned type)
{
    return enqueue(receiver, RequestPath("unlockstudydata").num("type", type));
}

quint16 DB::lockStudyData(QObject *receiver, unsigned type)
{
    return enqueue(receiver, RequestPath("lockstudydata").num("type", type));
}

// A separate pair of commands from the study data locks above: type 3 here and type 3 there make
// different requests, and an unlock of one kind does not name the other.
quint16 DB::unlockData(QObject *receiver, unsigned type)
{
    return enqueue(receiver, RequestPath("unlockdata").num("type", type));
}

quint16 DB::lockData(QObject *receiver, unsigned type)
{
    return enqueue(receiver, RequestPath("lockdata").num("type", type));
}

// Asks for the detail "info", where getReportsList() asks for "list". The type words are not those
// of runReport(), so they cannot be shared between the two.
quint16 DB::getReportsInfo(QObject *receiver, bool studyReports, bool compress)
{
    return enqueue(receiver,
        RequestPath("reportlist")
            .text("detail", QStringLiteral("info"))
            .text("type", studyReports ? QStringLiteral("study") : QStringLiteral("vessaro"))
            .flag("compress", compress));
}

// "param" goes even when empty, unlike in runSasJob(). For a study report named "x" the path
// begins "run&&type=studyreport&name=x"; the other run commands start from a plain "run". With
// compress set, the reply has to be read through uncompressedBody().
quint16 DB::runReport(
    QObject *receiver, bool studyReport, const QString &name, const QString &parameters, bool compress)
{
    // The server expects the empty parameter between "run" and "type".
    return enqueue(receiver,
        RequestPath("run&")
            .text("type", studyReport ? QStringLiteral("studyreport") : QStringLiteral("vxreport"))
            .text("name", name)
            .text("param", parameters)
            .flag("compress", compress));
}

// No "compress" flag is sent, so the reply is read as it comes, with bodyBytes().
quint16 DB::getReportsList(QObject *receiver, bool studyReports)
{
    return enqueue(receiver,
        RequestPath("reportlist")
            .text("detail", QStringLiteral("list"))
            .text("type", studyReports ? QStringLiteral("study") : QStringLiteral("vessaro")));
}
