#pragma once

// The demo's QC report row of the List tab, opened as a user opens it in the
// real main window, and the monitor's right to write level 0 that a key
// change of the row needs.

#include "../listsgui/ValidateMode.h"
#include "MainWindowSession.h"
#include "TestSupport.h"

#include "lists/ListData.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/common/VXtableView.h"

#include <QDir>
#include <QDirIterator>

namespace reportrow {

// The monitor may create a report at level 0, as a key change of the List
// tab needs (the demo's monitor writes levels 1-7 only); false where the
// rights file could not be changed.
inline bool monitorWritesLevelZero(const ost::VxServerProcess &server)
{
    bool changed = false;
    QDirIterator it(server.dataDir(), { QStringLiteral("monitor.xml") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray xml = ost::fileBytes(path);
        changed = xml.contains("<WRITELEVELS>1-7</WRITELEVELS>");
        xml.replace("<WRITELEVELS>1-7</WRITELEVELS>", "<WRITELEVELS>0-7</WRITELEVELS>");
        if (!ost::writeFileBytes(path, xml))
            return false;
    }
    return changed;
}

// The main window signed in as the monitor, its List view on the QC
// reports in validate mode at level 3 with the report's row open, the
// report's page locked for the list; null where a step failed.
inline ListForm *reportRowOpen(DEdid &w, quint16 port)
{
    if (!signedInDataView(w, port, QStringLiteral("monitor"), QStringLiteral("Monitor254!")) || !showView(w, 9))
        return nullptr;
    ListForm *list = w.listForm;
    list->slotAboutToChange(list->plateItem(501));
    listtest::answerLevelDialog(*list, 3);
    list->slotChangeLevel();
    if (list->workMode() != 3 || !list->recordTable()->selectRecord(listtest::ReportA, 1, 501, 0, 0)
        || !list->recordTable()->dataSource()->isLocked(listtest::ReportA, 1, 501)) {
        qWarning("the report's row did not open in validate mode under its lock");
        return nullptr;
    }
    return list;
}

} // namespace reportrow
