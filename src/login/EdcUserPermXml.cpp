/*
 * Turns the select-study reply into permission records and decides whether they open the study.
 * loadXml walks the reply as one forward stream and hands each permission record to parseXmlPerm,
 * which builds a role, an assignment and a row and appends them only if the record is complete and
 * names this user and study. Both share the one reader, so each must leave it where the other can
 * go on. The rights are derived once, after the whole reply is read.
 */
#include "login/EdcUserPerm.h"

#include "login/FieldListText.h"
#include "login/VXrole.h"
#include "login/VXrolePerm.h"
#include "login/VXuserRole.h"
#include "model/Study.h"

#include <QXmlStreamReader>

#include <memory>

using FieldListText::readUnsigned;
using FieldListText::splitList;
using FieldListText::toUnsigned;

namespace {

// Child elements of a permission record, in the order the reader compares
// their names.
enum PermRecElement {
    // Each value is also the index of its name in VX_PERMREC_names, so both lists must change
    // together: "VISITS" stands at index 4, which is PR_VISITS. A name left out in the middle
    // would shift all later elements to the wrong case.
    PR_USER,
    PR_STUDYID,
    PR_SITES,
    PR_PATIENTS,
    PR_VISITS,
    PR_PLATES,
    PR_DATA,
    PR_QC,
    PR_REASON,
    PR_GETLEVELS,
    PR_MODIFYLEVELS,
    PR_WRITELEVELS,
    PR_BLINDEDVAR,
    PR_INTERNALQC,
    PR_OSTTABS,
    PR_REPORTS,
    PR_STUDYREPORTS,
    PR_TASKINCLS,
    PR_TOOLS,
    PR_NAME,
    PR_AUTOLOGOUTDEF,
    PR_AUTOLOGOUTMAX,
    PR_COUNT
};

const char *const VX_PERMREC_names[PR_COUNT] = { "USER", "STUDYID", "SITES", "PATIENTS", "VISITS", "PLATES", "DATA",
    "QC", "REASON", "GETLEVELS", "MODIFYLEVELS", "WRITELEVELS", "BLINDEDVAR", "INTERNALQC", "OSTTABS", "REPORTS",
    "STUDYREPORTS", "TASKINCLS", "TOOLS", "NAME", "AUTOLOGOUTDEF", "AUTOLOGOUTMAX" };

int permRecElement(QStringView name)
{
    for (int i = 0; i < PR_COUNT; ++i) {
        if (name == QLatin1String(VX_PERMREC_names[i]))
            return i;
    }
    return -1;
}

// The text of the token right after a start tag, taken unchanged; empty when
// that token is not character text.
QString elementText(QXmlStreamReader &reader)
{
    // This moves the shared reader on. For an empty element the token taken is its own end tag,
    // and the caller's loop simply continues after it.
    reader.readNext();
    return reader.isCharacters() ? reader.text().toString() : QString();
}

} // namespace

bool EdcUserPerm::loadXml(const QByteArray &reply, bool setupOnly, QString &errorText, int &errorCode)
{
    return loadXml(reply, setupOnly, errorText, &errorCode);
}

bool EdcUserPerm::loadXml(const QByteArray &reply, bool setupOnly, QString &errorText, int *errorCode)
{
    errorText.clear();
    bool success = false;
    // Only records added by this reply may count, so the size is taken before reading; records
    // from an earlier load can't make this one succeed.
    const qsizetype recordsBefore = userRoles.size();

    QXmlStreamReader reader(reply);
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("SUCCESS")) {
            reader.readNext();
            if (reader.isCharacters())
                success = reader.text() == QLatin1String("yes");
        } else if (name == QLatin1String("ERROR")) {
            // An error that follows "SUCCESS" "yes" is passed over, so the order of the two
            // elements in the reply matters.
            if (success)
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            // A null errorCode means the caller does not want the code. A code that is not a
            // number is stored as 0, which is what toInt gives on failure.
            if (errorCode && attributes.hasAttribute(QLatin1String("CODE")))
                *errorCode = attributes.value(QLatin1String("CODE")).toInt();
            reader.readNext();
            if (reader.isCharacters()) {
                errorText = reader.text().toString();
                // True here does not mean access: the caller must look at errorText first.
                // applyPerm has not run for this reply.
                return true;
            }
        } else if (name == QLatin1String("PERMREC")) {
            parseXmlPerm(reader);
        } else if (name == QLatin1String("STUDYMODE")) {
            reader.readNext();
            // Only the exact text "RW" allows writing; other text or an empty element makes the
            // study read-only. Without this element the flag keeps the value it had before the
            // call.
            read_only = !(reader.isCharacters() && reader.text() == QLatin1String("RW"));
            if (study)
                study->studyReadOnly = read_only;
        }
    }

    // A reply that never said "SUCCESS" "yes" grants nothing, whatever
    // records it holds.
    if (userRoles.size() == recordsBefore || !success)
        return false;
    // Must come after the last record and before the tests below, which read the flags it derives.
    applyPerm();
    if (setupOnly)
        return hasToolPerm(EDC_TOOL_SETUP);
    // Only the tab pages open a study. A feature right such as import_data, held without one of
    // these tabs, still gives false.
    return dashboard_tab || info_tab || patient_tab || fax_tab || data_tab || query_tab || reason_tab || report_tab
        || status_tab || list_tab || batch_tab || history_tab;
}

void EdcUserPerm::parseXmlPerm(QXmlStreamReader &reader)
{
    if (reader.atEnd() || !reader.isStartElement() || reader.name() != QLatin1String("PERMREC"))
        return;

    // The three parts belong to these pointers until the record is accepted, so a refused or
    // cut-off record is freed on return.
    std::unique_ptr<VXrole> role;
    std::unique_ptr<VXuserRole> assignment;
    std::unique_ptr<VXrolePerm> row;
    // A record must name this user and this study; one that names another,
    // leaves either out or repeats one with another value is refused.
    bool refused = false;
    bool userSeen = false;
    bool studySeen = false;
    // A record cut off by the end of the reply or a fault in it is not taken.
    bool closed = false;

    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("PERMREC")) {
            closed = true;
            break;
        }
        if (!reader.isStartElement())
            continue;
        const int element = permRecElement(reader.name());
        if (element < 0)
            continue;
        const QString text = elementText(reader);
        // The parts are made at the first known child element, so a record without one leaves role
        // null and adds nothing.
        if (!role) {
            role = std::make_unique<VXrole>(study ? study->getNumber() : 0u, QString(), 0);
            assignment = std::make_unique<VXuserRole>(static_cast<VXuser *>(nullptr), nullptr, 0);
            row = std::make_unique<VXrolePerm>(nullptr, 0);
        }
        switch (element) {
        case PR_USER:
            userSeen = true;
            if (text.isEmpty() || text != userName)
                refused = true;
            break;
        case PR_STUDYID: {
            studySeen = true;
            unsigned int number = 0;
            // The order of the tests matters: number starts at 0 and is compared only after the
            // text was read as a number, so unreadable text can't match a study numbered 0.
            // Without a study every record is refused.
            if (!study || !readUnsigned(text, number) || number != study->getNumber())
                refused = true;
            break;
        }
        case PR_SITES:
            // As in most cases below, an empty element is skipped, so the part keeps what its
            // constructor or an earlier element gave it.
            if (!text.isEmpty())
                assignment->setSites(text);
            break;
        case PR_PATIENTS:
            if (!text.isEmpty())
                assignment->setPatients(text);
            break;
        case PR_VISITS:
            if (!text.isEmpty())
                row->setVisits(text);
            break;
        case PR_PLATES:
            if (!text.isEmpty())
                row->setPlates(text);
            break;
        case PR_DATA:
            if (!text.isEmpty())
                row->setData(splitList(text));
            break;
        case PR_QC:
            if (!text.isEmpty())
                row->setQC(splitList(text));
            break;
        case PR_REASON:
            if (!text.isEmpty())
                row->setReason(splitList(text));
            break;
        case PR_GETLEVELS:
            if (!text.isEmpty())
                row->setGetLevels(text);
            break;
        case PR_MODIFYLEVELS:
            if (!text.isEmpty())
                row->setModifyLevels(text);
            break;
        case PR_WRITELEVELS:
            if (!text.isEmpty())
                row->setWriteLevels(text);
            break;
        case PR_BLINDEDVAR:
            // Any number but 0 grants the right, so 2 counts the same as 1.
            if (!text.isEmpty())
                row->setBlindedVar(toUnsigned(text) != 0);
            break;
        case PR_INTERNALQC:
            if (!text.isEmpty())
                row->setInternalQC(EDC_View_InternalQC(toUnsigned(text)));
            break;
        case PR_OSTTABS:
            if (!text.isEmpty())
                role->setOstrellaTabs(text);
            break;
        case PR_REPORTS:
            if (!text.isEmpty())
                role->setVXReports(text);
            break;
        case PR_STUDYREPORTS:
            if (!text.isEmpty())
                role->setStudyReports(text);
            break;
        // Known but not kept: its text is read and dropped.
        case PR_TASKINCLS:
            break;
        case PR_TOOLS:
            if (!text.isEmpty())
                role->setVXTools(text);
            break;
        case PR_NAME:
            // The name is set even when the text is empty, so an empty element clears an earlier
            // name.
            role->setRoleName(text);
            break;
        case PR_AUTOLOGOUTDEF:
            if (!text.isEmpty())
                role->setAutoLogoutDefault(toUnsigned(text));
            break;
        case PR_AUTOLOGOUTMAX:
            if (!text.isEmpty())
                role->setAutoLogoutMaximum(toUnsigned(text));
            break;
        default:
            break;
        }
    }

    // Refusal alone is not enough: a record with USER but no STUDYID has refused still false and
    // is stopped by studySeen. release() hands the three objects to appendRecord, which puts them
    // in the lists; otherwise they would be deleted on return while still listed.
    if (role && closed && !refused && userSeen && studySeen)
        appendRecord(role.release(), assignment.release(), row.release());
}
