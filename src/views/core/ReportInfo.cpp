/*
 * Reads a catalogue of report descriptions, made of blocks from ".BEGIN" to ".END", into one
 * ReportInfo per permitted name. setStudy() or setUserPerm() must come first, since without
 * permissions load() takes nothing in. Repeated loads add to the same collection until clear()
 * deletes it.
 */
#include "views/core/ReportInfo.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"

#include <QStringConverter>
#include <QTextStream>

void ReportInfo::addExplain(const QString &line)
{
    if (explanation.isEmpty())
        explanation = line;
    else
        explanation += QLatin1Char('\n') + line;
}

void ReportInfoList::setStudy(Study *s)
{
    study = s;
    perm = s ? s->getUserPerm() : nullptr;
}

void ReportInfoList::clear()
{
    qDeleteAll(reports);
    reports.clear();
}

void ReportInfoList::load(QTextStream &stream, bool studyReports, QStringList &names)
{
    stream.setEncoding(QStringConverter::Utf8);
    ReportInfo *open = nullptr;
    // A refused block is skipped up to its end as if no block were open.
    QString line;
    while (stream.readLineInto(&line)) {
        if (line.startsWith(QLatin1String(".BEGIN"))) {
            open = nullptr;
            const QString simple = line.simplified();
            const qsizetype blank = simple.indexOf(QLatin1Char(' '));
            // A ".BEGIN" without a name yields an empty one, which still goes through the
            // permission test.
            const QString name = blank < 0 ? QString() : simple.mid(blank + 1).trimmed();
            if (!perm || !perm->hasReportPerm(name, studyReports))
                continue;
            // A second block of a known name continues the same entry: a title replaces the old
            // one, while options and explanation are added to it.
            open = reports.value(name);
            if (!open) {
                open = new ReportInfo(name);
                reports.insert(name, open);
                if (studyReports)
                    names.append(name);
            }
            continue;
        }
        if (line.startsWith(QLatin1String(".END"))) {
            open = nullptr;
            continue;
        }
        if (!open)
            continue;
        // The 6 and the 7 below are the lengths of ".TITLE" and ".OPTION".
        if (line.startsWith(QLatin1String(".TITLE")))
            open->setTitle(line.simplified().mid(6).trimmed());
        else if (line.startsWith(QLatin1String(".OPTION")))
            open->addOption(line.simplified().mid(7).simplified());
        else
            open->addExplain(line);
    }
}
