// The Reports tab's readers of server text: the report catalogue and the
// report-list records. No crash on any bytes; every catalogue entry sits
// under its own name and only reports the roles list are taken; names are
// listed only for study reports, once each; every report list keeps at
// least one report field and writes back the fields it read.

#include "FuzzCheck.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "views/core/ReportData.h"
#include "views/core/ReportInfo.h"

#include <QByteArray>
#include <QIODevice>
#include <QSet>
#include <QString>
#include <QTextStream>

#include <cstdlib>

using ostfuzz::check;

namespace {

// One role runs the Vessaro reports A and B and every study report.
const EdcUserPerm *permissions()
{
    static Study study;
    static EdcUserPerm *perm = [] {
        study.number = 254;
        QString sites = QStringLiteral("1|x|One|||||||||1001 1999\n");
        QTextStream in(&sites, QIODevice::ReadOnly);
        study.centers.load(in);
        auto *p = new EdcUserPerm(&study, QStringLiteral("jo"));
        QString error;
        int code = 200;
        const bool loaded
            = p->loadXml("<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER>"
                         "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS>"
                         "<VISITS>*</VISITS><PLATES>*</PLATES><DATA>1</DATA><QC>1</QC><REASON>1</REASON>"
                         "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>1-7</WRITELEVELS>"
                         "<BLINDEDVAR>1</BLINDEDVAR><INTERNALQC>2</INTERNALQC><OSTTABS>9</OSTTABS>"
                         "<REPORTS>A,B</REPORTS><STUDYREPORTS>*</STUDYREPORTS>"
                         "<AUTOLOGOUTDEF>15</AUTOLOGOUTDEF><AUTOLOGOUTMAX>60</AUTOLOGOUTMAX></PERMREC></VESSARO>",
                false, error, &code);
        check(loaded);
        return p;
    }();
    return perm;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const int pick = data[0] % 3;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    if (pick < 2) {
        const bool studyReports = pick == 1;
        ReportInfoList list;
        list.setUserPerm(permissions());
        QStringList names;
        QTextStream in(body);
        list.load(in, studyReports, names);
        for (auto it = list.reports.cbegin(); it != list.reports.cend(); ++it) {
            check(it.value() && it.value()->name == it.key());
            check(studyReports || it.key() == QLatin1String("A") || it.key() == QLatin1String("B"));
        }
        check(studyReports || names.isEmpty());
        check(QSet<QString>(names.cbegin(), names.cend()).size() == names.size());
        return 0;
    }

    ReportDataList lists;
    QTextStream in(body);
    check(lists.load(in));
    QSet<QString> seen;
    for (const ReportData *r : lists.getRecords()) {
        check(!r->getName().isEmpty() && !seen.contains(r->getName()));
        seen.insert(r->getName());
        check(lists.getReportData(r->getName()) == r);
        check(r->getNumOfReports() >= 1);
        // A carriage return is a line break like any other: it is written
        // "\n" and reads back as a line feed.
        QStringList read = r->fields;
        for (QString &f : read)
            f.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const ReportData again(r->getRecordString());
        check(again.fields == read);
        QString type, name, params;
        for (int i = 0; i < r->getNumOfReports(); ++i) {
            r->getReport(i, type, name, params);
            check(!type.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char(' ')));
        }
    }
    return 0;
}
