// The Status tab's criteria: reading and checking them, the lookups that
// fill them, the patient criteria and the patients of chosen sites.

#include "status/StatusForm.h"

#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskData.h"
#include "tasks/gui/SubjectForm.h"
#include "tasks/gui/TaskSelect.h"
#include "util/ClientModes.h"
#include "util/RangeLists.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QTextStream>

#include <cstdlib>

namespace {

// Turns what the user typed or picked into selection strings, where "*" stands for no restriction.
// The getters read the fields of the face on show, verifySpec checks them and fills the shared
// range lists, and isSpecChanged compares them with the stored specs. The lookup slots write their
// choice back into the same fields. Accepted patient criteria take over from the typed patient
// field until they are emptied, so the getters and verifySpec both test use_criteria_pids first.
// reqSubjects and buildSubjects handle the request for records and the reading of ids from a
// reply.
QString specOf(const QLineEdit *field)
{
    const QString text = field->text().simplified();
    return text.isEmpty() ? QStringLiteral("*") : text;
}

} // namespace

QString StatusForm::getSiteList() const
{
    return specOf(isShowDashView() ? sidVa2 : sidVal);
}

// The dashboard answer comes before the criteria test, so criteria in force don't narrow the
// dashboard. With criteria in force the field holds only a label such as "42 patients from
// criteria", hence the list comes from criteriaPids.
QString StatusForm::getPatientList() const
{
    if (isShowDashView())
        return QStringLiteral("*");
    if (use_criteria_pids)
        return criteriaPids.simplified().isEmpty() ? QStringLiteral("*") : criteriaPids.simplified();
    return specOf(pidVal);
}

QString StatusForm::getVisitList() const
{
    return isShowDashView() ? QStringLiteral("*") : specOf(vstVal);
}

QString StatusForm::getPlateList() const
{
    return isShowDashView() ? QStringLiteral("*") : specOf(pltVal);
}

// Fills all five output strings even when it returns false. The checks don't stop at the first
// error: messages are collected and shown in one modal box. As a side effect visitRanges and
// plateRanges are reparsed, and idRanges holds either patients or sites, depending on which was
// given.
bool StatusForm::verifySpec(QString &sites, QString &patients, QString &plates, QString &visits, QString &taskName)
{
    QString error;
    bool focused = false;
    // Only the first failing field gets the focus; later calls find the flag set and leave it
    // there.
    auto focus = [&](QWidget *w) {
        if (!focused)
            w->setFocus(Qt::OtherFocusReason);
        focused = true;
    };
    sites = getSiteList();
    patients = getPatientList();
    visits = getVisitList();
    plates = getPlateList();
    // With criteria in force the caller receives the criteria's task spec here, not the id list
    // that getPatientList returns. That text isn't parsed as ranges, which is why the patient
    // check below is skipped.
    if (use_criteria_pids)
        patients = criteriaSpec;

    unsigned pos = 0;
    if (sites != QLatin1String("*") && patients != QLatin1String("*")) {
        error += tr("<br>- specify at most one of 'Site' or 'Patient ID'");
        focus(sidVal);
    }
    if (sites == QLatin1String("*") && !use_criteria_pids) {
        if (!idRanges.updateList(patients, pos)) {
            error += tr("<br>- invalid patient specified");
            focus(pidVal);
        }
    }
    // Reuses idRanges, so once a site is given the list holds site numbers. A site of 21460 passes
    // and 21461 is refused.
    if (sites != QLatin1String("*")) {
        bool bad = false;
        if (!idRanges.updateList(sites, pos)) {
            error += tr("<br>- invalid site specified");
            bad = true;
        } else if (idRanges.getMax() > 21460) {
            error += tr("<br>- site is out of range; valid range is %1").arg(QStringLiteral("0~21460"));
            bad = true;
        }
        if (bad)
            focus(isShowDashView() ? static_cast<QWidget *>(sidVa2) : sidVal);
    }
    {
        bool bad = false;
        if (!visitRanges.updateList(visits, pos)) {
            error += tr("<br>- invalid assessment specified");
            bad = true;
        } else if (visits != QLatin1String("*") && visitRanges.getMax() > 65535) {
            error += tr("<br>- assessment is out of range; valid range is %1").arg(QStringLiteral("0~65535"));
            bad = true;
        }
        if (bad)
            focus(vstVal);
    }
    {
        bool bad = false;
        if (!plateRanges.updateList(plates, pos)) {
            error += tr("<br>- invalid page specified");
            bad = true;
        } else if (plates != QLatin1String("*")) {
            bool outside = false;
            // Looks at each range's own ends, so a zero is caught as well as a high page: 1 to 501
            // passes, 0 to 5 fails on its low end and 500 to 502 on its high end.
            for (const Q_UINT32Range *r : plateRanges.ranges)
                outside = outside || r->low == 0 || r->high > 501;
            if (outside) {
                error += tr("<br>- page is out of range; valid range is %1").arg(QStringLiteral("1~501"));
                bad = true;
            }
        }
        if (bad)
            focus(pltVal);
    }
    taskName = taskVal->text().trimmed();
    // An empty name means no task and passes. A named task must exist even for an administrator;
    // system and study administrators skip just the permission test.
    if (!taskName.isEmpty()) {
        TaskList *list = task ? task->getTaskData() : nullptr;
        TaskData *data = list ? list->getTaskData(taskName) : nullptr;
        DB *db = study ? study->getDB() : nullptr;
        const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        if (!data) {
            error += tr("<br>- invalid task name specified.");
        } else if (!(db && (db->isSysAdmin() || db->isStudyAdmin(study->getNumber())))) {
            // The task name is escaped because the message is built as HTML.
            const QString user = study ? study->getUserName() : QString();
            if (!perm || !data->useTask(user, perm->getRoleNames()))
                error += tr("<br>- no permission to use task <b>%1</b>").arg(taskName.toHtmlEscaped());
        }
    }
    if (error.isEmpty())
        return true;
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella") + tr(" - Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(tr("<b>Error found in the selection criteria:</b>") + error, true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
    return false;
}

// Compares text, not meaning: "1,2" against a stored "2,1" counts as changed.
bool StatusForm::isSpecChanged() const
{
    return getSiteList() != siteSpec || getPatientList() != pidSpec || getVisitList() != visitSpec
        || getPlateList() != plateSpec;
}

bool StatusForm::reqSubjects(
    const QString &sites, const QString &patients, const QString &visits, const QString &plates)
{
    // Cleared before the early returns, so a failed request leaves no ids from an earlier one.
    subjectIds.clear();
    if (!study)
        return false;
    DB *db = study->getDB();
    if (!db || !db->connected)
        return false;
    QByteArray body;
    const QList<QPair<const char *, QString>> lines
        = { { "centers ", sites }, { "pids ", patients }, { "visits ", visits }, { "plates ", plates } };
    // Empty values send no line, but "*" does: sites "3" with patients "*" gives "centers 3" and
    // then "pids *".
    for (const auto &line : lines)
        if (!line.second.isEmpty())
            body += QByteArray(line.first) + line.second.toUtf8() + "\r\n";
    body += "type data\r\n";
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int status = waitReply(db->getRecordsByFields(this, body));
    QApplication::restoreOverrideCursor();
    // A 404 counts as success along with 200, so the caller can't tell the two apart from the
    // result.
    return status == 200 || status == 404;
}

void StatusForm::buildSubjects(QTextStream &reply)
{
    subjectIds.clear();
    reply.setEncoding(QStringConverter::Utf8);
    QString line;
    while (reply.readLineInto(&line)) {
        line = line.trimmed();
        // A record needs at least two bars: "12|3|4" yields id 12, while "12|3" and lines starting
        // with "#" are skipped.
        if (line.startsWith(QLatin1Char('#')) || line.count(QLatin1Char('|')) < 2)
            continue;
        bool ok = false;
        const unsigned long long id = line.section(QLatin1Char('|'), 0, 0).toULongLong(&ok, 10);
        // Several records may carry the same id; it is kept once, in order of first appearance.
        if (ok && !subjectIds.contains(id))
            subjectIds.append(id);
    }
}

LookForm *StatusForm::makeLookup(const QStringList &entries, const QString &suffix)
{
    auto *lookup = new LookForm(this, true);
    lookup->addValueList(entries, true);
    lookup->setWindowTitle(tr("Ostrella") + suffix);
    return lookup;
}

void StatusForm::runLookup(LookForm *lookup, QWidget *at)
{
    lookup->move(at->mapToGlobal(QPoint(at->width(), 0)));
    lookup->exec();
}

void StatusForm::slotSiteLookup()
{
    // The entries are built on the first call and reused while siteLookup is set.
    if (!siteLookup && study) {
        const CenterList sites = study->centers;
        QStringList entries;
        for (unsigned id : sites.getVisibleCenters()) {
            const Center *c = sites.getCenter(id);
            if (!c)
                continue;
            QString name = c->getName();
            if (c->isErrorMonitor())
                name += tr(" (Error Monitor)");
            entries << QStringLiteral("%1 - %2").arg(c->getNumber()).arg(name);
        }
        siteLookup = makeLookup(entries, tr(" - Sites..."));
        connect(siteLookup, &LookForm::ValueSelected, this, &StatusForm::slotSiteValueSelected);
    }
    if (siteLookup)
        runLookup(siteLookup, sidVal->isVisible() ? static_cast<QWidget *>(sidVal) : sidVa2);
}

void StatusForm::slotVisitLookup()
{
    if (!visitLookup && study) {
        visitLookup = makeLookup(study->visitMap.getRangeLabels(), tr(" - Assessments..."));
        connect(visitLookup, &LookForm::ValueSelected, this, &StatusForm::slotVisitValueSelected);
    }
    if (visitLookup)
        runLookup(visitLookup, vstVal);
}

void StatusForm::slotPlateLookup()
{
    if (!plateLookup && study) {
        const EdcUserPerm *perm = study->getUserPerm();
        QStringList entries;
        for (const Plate *p : study->plates) {
            const unsigned n = p->getNumber();
            // Page 501 isn't offered here, though verifySpec accepts it when typed. Without a
            // permission object the list stays empty.
            if (n == 501 || !perm || !perm->isPlateVisible(n))
                continue;
            entries << QString::asprintf("%03u - ", n) + p->description;
        }
        // The three-digit padding makes this text sort numeric: "002" comes before "010", whereas
        // "10" would come before "2".
        entries.sort();
        plateLookup = makeLookup(entries, tr(" - Pages..."));
        connect(plateLookup, &LookForm::ValueSelected, this, &StatusForm::slotPlateValueSelected);
    }
    if (plateLookup)
        runLookup(plateLookup, pltVal);
}

void StatusForm::slotTaskLookup()
{
    if (!taskPicker && study && task) {
        taskPicker = new TaskSelect(this, false);
        taskPicker->setStudy(study, TaskSelect::LOOKUP_MODE);
        taskPicker->setEdcTask(task);
        taskPicker->setWindowTitle(tr("Ostrella") + tr(" - Tasks..."));
        connect(taskPicker, &TaskSelect::TaskSelected, this, &StatusForm::slotTaskValueSelected);
    }
    if (!taskPicker)
        return;
    // Refreshed at every opening, unlike the other lookups, whose entries are kept.
    taskPicker->setTaskList(task ? task->getTaskData() : nullptr, false);
    taskPicker->exec();
}

void StatusForm::slotSiteValueSelected(const QString &value)
{
    if (!value.isEmpty())
        (has_mgr_perm ? sidVal : sidVa2)->setText(value);
}

void StatusForm::slotVisitValueSelected(const QString &value)
{
    if (!value.isEmpty())
        vstVal->setText(value);
}

void StatusForm::slotPlateValueSelected(const QString &value)
{
    if (!value.isEmpty())
        pltVal->setText(value);
}

// For example, "AE-1 - weekly" gives "AE-1".
void StatusForm::slotTaskValueSelected(const QString &value)
{
    // A picker entry is the task name, then " - " and its second field; the
    // name itself may hold a hyphen.
    if (!value.isEmpty())
        taskVal->setText(value.section(QStringLiteral(" - "), 0, 0).trimmed());
}

void StatusForm::slotPatientLookup()
{
    if (!subjectForm)
        return;
    // Brings the form back to the last accepted criteria, since a cancelled visit may have left
    // other entries in it.
    if (!criteria.isEmpty() && criteria != subjectForm->getCriteria()) {
        subjectForm->clear();
        subjectForm->setCriteria(criteria);
    } else if (criteria.isEmpty()) {
        subjectForm->clear();
    }
    // Any other result leaves the criteria, the field and the flag as they were.
    if (subjectForm->exec() != 1)
        return;
    criteria = subjectForm->getCriteria();
    criteriaSpec.clear();
    criteriaPids = QStringLiteral("*");
    // Accepting empty criteria switches back to typed patients: the field is emptied and enabled
    // again.
    if (criteria.isEmpty()) {
        pidVal->clear();
        pidVal->setEnabled(true);
        use_criteria_pids = false;
        criteriaLbl->hide();
        return;
    }
    const unsigned long long n = rl_nvalues(subjectForm->pidList, 1);
    if (n > 0 && subjectForm->pidList) {
        // The text is a C allocation owned here; QString copies it before it is freed.
        char *text = rl_tostring(subjectForm->pidList, 1);
        criteriaPids = QString::fromLatin1(text);
        std::free(text);
    }
    pidVal->setText(tr("%1 patients from criteria").arg(n));
    pidVal->setEnabled(false);
    use_criteria_pids = true;
    criteriaLbl->show();
    criteriaSpec = subjectForm->getTaskSpec(int(n));
}
