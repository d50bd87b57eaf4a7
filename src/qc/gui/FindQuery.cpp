/*
 * Searches or filters the queries listed under one site item of a tree, by criteria typed, ticked
 * or picked from lookup dialogs. Any change to a criterion marks the specification as changed; the
 * next Find then has verifySpec() turn the fields into range lists, user lists and a set of flags,
 * which searchItem() tests against the text columns of a tree item. From there Find either steps
 * to the next match and emits QueryFound, or, after a confirmation, hides the items that do not
 * match and emits FilterApplied. The site item must be set and expanded before Find does anything.
 * Items that are already hidden are skipped throughout, so successive filters narrow the list.
 */
#include "qc/gui/FindQuery.h"

#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "qc/gui/images/qclist_icons.xpm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SubjectForm.h"
#include "util/Beep.h"
#include "util/RangeLists.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPalette>
#include <QTreeWidget>

#include <cstdlib>
#include <tuple>

namespace {

// One flag for every query find dialog: the patient criterion comes from the
// patient criteria dialog instead of the patient field.
bool use_criteria_pids = false;

const QString clientName = QStringLiteral("Ostrella");

// Section n of an item key "pid:visit:plate:field:order:code".
unsigned keySection(const QTreeWidgetItem *item, int n)
{
    // For a key "1001:5:12:3:1:4", section 1 gives visit 5 and section 2 gives plate 12. A missing
    // or non-numeric section gives 0.
    return item->text(4).section(QLatin1Char(':'), n, n).toUInt();
}

// A stamp "user yy/mm/dd hh:mm:ss": its first and second words.
QString stampWord(const QTreeWidgetItem *item, int column, int n)
{
    // Runs of blanks are collapsed first, so the words keep their positions however the stamp is
    // padded. A missing word comes back empty.
    return item->text(column).simplified().section(QLatin1Char(' '), n, n);
}

// An item without text is rejected here, so it cannot match whatever is wanted.
bool containsText(const QString &text, const QString &wanted, Qt::CaseSensitivity cs)
{
    return !text.isEmpty() && text.contains(wanted, cs);
}

// Compares whole names, unlike the text criteria: "ann" does not match "anna". An empty user, as
// in a stamp that is not there, matches nobody.
bool userMatches(const QString &user, const QStringList &users, Qt::CaseSensitivity cs)
{
    if (user.isEmpty())
        return false;
    for (const QString &u : users) {
        if (user.compare(u, cs) == 0)
            return true;
    }
    return false;
}

} // namespace

FindQuery::FindQuery(Study *s, QWidget *parent)
    : QDialog(parent)
    , study(s)
{
    setupUi(this);
    // Closing this dialog must not count as closing the last window and so end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    use_criteria_pids = false;
    if (study) {
        // Builds the problem lookup at once, while the visit and plate lookups wait for their
        // first use.
        setProbList(study->qcProbMap.getSortedCodeList(true), study->qcProbMap.getSortedLabelList(true));
        startYear = study->getStartYear();
    }
    criteriaLbl->setPixmap(QPixmap(link_go_xpm));
    criteriaLbl->hide();
    subjectForm = new SubjectForm(this, true);
    editMenu = new VXeditMenu(this, true, false);
    const int boxWidth = sunrCk->sizeHint().width();
    uexCk->setMinimumWidth(boxWidth);
    tqaCk->setMinimumWidth(boxWidth);
    speCk->setMinimumWidth(boxWidth);
    for (QLineEdit *edit : criterionEdits()) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, &FindQuery::slotCustomContextMenuRequested);
        connect(edit, &QLineEdit::textChanged, this, &FindQuery::slotSpecChanged);
    }
    connect(findBtn, &QPushButton::clicked, this, &FindQuery::slotFind);
    connect(cancelBtn, &QPushButton::clicked, this, &FindQuery::slotCancel);
    connect(pidBtn, &QToolButton::clicked, this, &FindQuery::slotPatientLookup);
    connect(plateBtn, &QToolButton::clicked, this, &FindQuery::slotPlateLookup);
    connect(visitBtn, &QToolButton::clicked, this, &FindQuery::slotVisitLookup);
    connect(probBtn, &QToolButton::clicked, this, &FindQuery::slotQcProbLookup);
    for (QCheckBox *box : { uexCk, uinCk, tqaCk, trfCk, sresCk, sunrCk, speCk })
        connect(box, &QCheckBox::toggled, this, &FindQuery::slotSpecChanged);
    // Find stays disabled until slotSpecChanged() reports a first change to a criterion.
    findBtn->setEnabled(false);
    for (QLineEdit *edit : criterionEdits())
        edit->installEventFilter(this);
}

FindQuery::~FindQuery() = default;

// This one list drives the context menu, the change signal and the event filter. A criterion field
// left out of it would get none of them, and editing it would not cause the criteria to be
// verified again.
QList<QLineEdit *> FindQuery::criterionEdits() const
{
    return { pidVal, vstVal, pltVal, qryVal, rplVal, noteVal, crtVal, mdfVal, resVal, crtBy, mdfBy, resBy, probVal };
}

bool FindQuery::usesCriteriaPids()
{
    return use_criteria_pids;
}

QTreeWidgetItem *FindQuery::setSiteItem(QTreeWidgetItem *item)
{
    return siteItem = item;
}

// Goes back to the typed patient field as the source of patients. The study handed to the patient
// criteria dialog is the one given to the constructor.
void FindQuery::setEdcTask(EdcTask *task)
{
    use_criteria_pids = false;
    edcTask = task;
    subjectForm->setStudy(study);
    subjectForm->setEdcTask(task);
}

namespace {
// "*" stands for no restriction; verifySpec() sets no flag for a criterion that reads so.
QString orAll(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("*") : text;
}
} // namespace

// With patient criteria in use the field shows only a count, such as "25 patients from criteria",
// which is not a list that could be parsed. The real list is then in criteriaPids.
QString FindQuery::getPatientList() const
{
    return use_criteria_pids ? criteriaPids : orAll(pidVal->text().simplified());
}

QString FindQuery::getVisitList() const
{
    return orAll(vstVal->text().simplified());
}
QString FindQuery::getPlateList() const
{
    return orAll(pltVal->text().simplified());
}
QString FindQuery::getQcProb() const
{
    return orAll(probVal->text().simplified());
}
QString FindQuery::getCreateList() const
{
    return orAll(crtVal->text().simplified());
}
QString FindQuery::getModifyList() const
{
    return orAll(mdfVal->text().simplified());
}
QString FindQuery::getResolveList() const
{
    return orAll(resVal->text().simplified());
}

// Each box adds its group of status codes: the second and third boxes together give "1,2,6,3,4,5".
// No box and all three boxes both mean no restriction. The comparison below relies on the order in
// which the groups are appended, so a change to the order or to the codes has to be made in both
// places.
QString FindQuery::getQcStatus() const
{
    QStringList codes;
    if (speCk->isChecked())
        codes << QStringLiteral("0");
    if (sunrCk->isChecked())
        codes << QStringLiteral("1,2,6");
    if (sresCk->isChecked())
        codes << QStringLiteral("3,4,5");
    const QString joined = codes.join(QLatin1Char(','));
    return joined.isEmpty() || joined == QLatin1String("0,1,2,6,3,4,5") ? QStringLiteral("*") : joined;
}

// The two boxes restrict the search only when exactly one is ticked; both or neither give "*".
QString FindQuery::getQcUsage() const
{
    if (uexCk->isChecked() && !uinCk->isChecked())
        return QStringLiteral("1");
    if (uinCk->isChecked() && !uexCk->isChecked())
        return QStringLiteral("2");
    return QStringLiteral("*");
}

QString FindQuery::getQcType() const
{
    if (tqaCk->isChecked() && !trfCk->isChecked())
        return QStringLiteral("1");
    if (trfCk->isChecked() && !tqaCk->isChecked())
        return QStringLiteral("2");
    return QStringLiteral("*");
}

// The colour is set for each of the three colour groups, so the message looks the same when the
// window is inactive or disabled. It persists in the palette until the next call, and code that
// sets the label text directly inherits it.
void FindQuery::showMesg(const QString &text, bool red)
{
    QPalette p = mesgLbl->palette();
    const QColor colour = red ? QColor(Qt::red) : QColor(Qt::black);
    for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        p.setBrush(g, QPalette::WindowText, colour);
    mesgLbl->setPalette(p);
    mesgLbl->setText(text);
}

// Marks the criteria as unverified and the search as starting over, which also ends a "Find Next"
// run. The empty message resets the label colour to black after a red one.
void FindQuery::slotSpecChanged()
{
    showMesg(QString());
    searchFromStart = true;
    specChanged = true;
    findBtn->setText(tr("Find"));
    findBtn->setEnabled(true);
}

void FindQuery::slotFind()
{
    mesgLbl->clear();
    // A collapsed site counts as inactive, so nothing is searched or hidden in a list the user
    // does not have open.
    if (!siteItem || !siteItem->treeWidget() || !siteItem->isExpanded()) {
        mesgLbl->setText(tr("No active site."));
        return;
    }
    // Repeated Find clicks reuse the verified criteria. The mark is cleared only on success, so
    // failed criteria are checked again on the next click.
    if (specChanged) {
        if (!verifySpec())
            return;
        specChanged = false;
    }
    // Without criteria searchItem() rejects every item, so this case is caught before the search.
    // If any item is visible, all of them would match, and the user is asked to narrow the
    // criteria.
    if (criteriaFlags == 0) {
        if (currItem())
            showMesg(tr("All queries match the search criteria. Please refine the criteria."), true);
        else
            mesgLbl->setText(tr("No queries match the search criteria."));
        pidVal->setFocus();
        return;
    }
    if (filterCk->isChecked())
        doFilter();
    else
        doSearch();
}

// Turns the fields into the lists and flags that searchItem() uses. A flag is set for each
// criterion that restricts the search. Most errors are collected and shown together, with the
// focus on the first bad field.
bool FindQuery::verifySpec()
{
    // Criteria that fail leave the last verified ones in force, which a
    // refresh of the filter goes on applying.
    const auto verified = std::make_tuple(criteriaFlags, pidList, visitList, plateList, statusList, probList, usageList,
        typeList, createDays, modifyDays, resolveDays, createUsers, modifyUsers, resolveUsers, startYear);
    auto restore = [&] {
        std::tie(criteriaFlags, pidList, visitList, plateList, statusList, probList, usageList, typeList, createDays,
            modifyDays, resolveDays, createUsers, modifyUsers, resolveUsers, startYear)
            = verified;
    };
    VXdateTime dt;
    if (study)
        dt.setStartYear(study->getStartYear());
    // Kept so that searchItem() reads two-digit years with the same start year as the ranges built
    // here.
    startYear = dt.getStartYear();
    criteriaFlags = 0;
    QString errors;
    QWidget *focus = nullptr;
    // Adds a line to the message and remembers only the first field that failed.
    auto fail = [&](const QString &line, QWidget *field) {
        errors += line;
        if (!focus)
            focus = field;
    };
    unsigned pos = 0;

    const QString pids = getPatientList();
    if (pids != QLatin1String("*")) {
        // Set before the text is parsed; if parsing fails, restore() takes the flag back along
        // with the list.
        criteriaFlags |= CritPatient;
        if (!pidList.updateList(pids, pos))
            fail(tr("<br>- invalid patient specified"), pidVal);
    }

    const QString visits = getVisitList();
    if (visits != QLatin1String("*")) {
        criteriaFlags |= CritVisit;
        if (!visitList.updateList(visits, pos)) {
            fail(tr("<br>- invalid assessment specified"), vstVal);
        } else {
            // A list can parse and still hold impossible values, so it is intersected with
            // everything above the limit. "10~70000" overlaps 65536~2147483647 and is refused,
            // while "10~20" passes.
            Q_UINT32RangeList beyond;
            beyond.updateList(QStringLiteral("%1~%2").arg(65536).arg(2147483647), pos);
            if (beyond.isIntersecting(&visitList))
                fail(tr("<br>- assessment is out of range; valid range is %1").arg(QStringLiteral("0~65535")), vstVal);
        }
    }

    const QString plates = getPlateList();
    if (plates != QLatin1String("*")) {
        criteriaFlags |= CritPlate;
        if (!plateList.updateList(plates, pos)) {
            fail(tr("<br>- invalid page specified"), pltVal);
        } else {
            // The forbidden set is 0 and everything from 502 up, which leaves 1~501. Thus "0~5"
            // fails because of the 0.
            Q_UINT32RangeList beyond;
            beyond.updateList(QStringLiteral("0,%1~%2").arg(502).arg(2147483647), pos);
            if (beyond.isIntersecting(&plateList))
                fail(tr("<br>- page is out of range; valid range is %1").arg(QStringLiteral("1~501")), pltVal);
        }
    }

    struct DateCriterion
    {
        QString text;
        Q_UINT64RangeList *days;
        unsigned flag;
        QString error;
        QLineEdit *field;
    };
    const DateCriterion dates[] = {
        { getCreateList(), &createDays, CritCreateDate, tr("<br>- invalid creation specified"), crtVal },
        { getModifyList(), &modifyDays, CritModifyDate, tr("<br>- invalid modification specified"), mdfVal },
        { getResolveList(), &resolveDays, CritResolveDate, tr("<br>- invalid resolution specified"), resVal },
    };
    for (const DateCriterion &d : dates) {
        if (d.text == QLatin1String("*"))
            continue;
        QString text = d.text;
        // Each "today" in the text is replaced before validation, so it can also be one end of a
        // range. The match is case-sensitive.
        text.replace(QLatin1String("today"), dt.today(QStringLiteral("YY/MM/DD")));
        QString julian;
        // The validated range comes back in julian as day numbers, the form that the day lists
        // hold and searchItem() compares. An invalid range stops here and does not touch the list.
        if (dt.isValidRange(text, julian, QStringLiteral("YY/MM/DD")) && d.days->updateList(julian, pos))
            criteriaFlags |= d.flag;
        else
            fail(d.error, d.field);
    }

    struct UserCriterion
    {
        QLineEdit *field;
        QStringList *users;
        unsigned flag;
    };
    const UserCriterion userFields[] = {
        { crtBy, &createUsers, CritCreateUser },
        { mdfBy, &modifyUsers, CritModifyUser },
        { resBy, &resolveUsers, CritResolveUser },
    };
    for (const UserCriterion &u : userFields) {
        // Cleared even when the field is empty, so names from an earlier search do not linger.
        u.users->clear();
        const QString text = u.field->text().simplified();
        if (text.isEmpty())
            continue;
        // Each name stays as typed: a blank after a comma belongs to the next name.
        *u.users = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // A field holding only commas splits to an empty list and sets no flag; otherwise it would
        // demand a user that no item could match.
        if (!u.users->isEmpty())
            criteriaFlags |= u.flag;
    }

    struct CodeCriterion
    {
        QString text;
        Q_UINT32RangeList *list;
        unsigned flag;
    };
    const CodeCriterion codes[] = {
        { getQcStatus(), &statusList, CritStatus },
        { getQcUsage(), &usageList, CritUsage },
        { getQcType(), &typeList, CritType },
    };
    // These texts are built from check boxes, not typed, so a list that does not parse simply sets
    // no flag and raises no error.
    for (const CodeCriterion &c : codes) {
        if (c.text != QLatin1String("*") && c.list->updateList(c.text, pos))
            criteriaFlags |= c.flag;
    }

    const QString problems = getQcProb();
    if (problems != QLatin1String("*")) {
        // A bad problem list is reported in the label, not in the message box, and ends the check
        // at once, before any errors gathered above are shown.
        if (!probList.updateList(problems, pos)) {
            mesgLbl->setText(tr("Error: invalid problem code list."));
            probVal->setFocus();
            probVal->selectAll();
            restore();
            return false;
        }
        criteriaFlags |= CritProblem;
    }

    // For the three text criteria only the flag is set here. searchItem() reads the wanted text
    // from the field each time it tests an item.
    if (!qryVal->text().trimmed().isEmpty())
        criteriaFlags |= CritDetail;
    if (!noteVal->text().trimmed().isEmpty())
        criteriaFlags |= CritNote;
    if (!rplVal->text().trimmed().isEmpty())
        criteriaFlags |= CritReply;

    if (errors.isEmpty())
        return true;
    restore();
    if (focus)
        focus->setFocus();
    MesgForm mesg(this);
    mesg.setWindowTitle(clientName + tr(" - Error"));
    mesg.setIcon(QMessageBox::Critical);
    mesg.setMesg(tr("<b>Error found in the search criteria:</b> %1").arg(errors), true);
    mesg.setMinimumSize(mesg.sizeHint() + QSize(20, 20));
    mesg.exec();
    return false;
}

// An item matches only if it passes every flagged criterion; the first failure ends the test. No
// criteria at all means no match, which slotFind() handles before searching. The item's columns
// must keep the layout read here, since values are taken by column number.
bool FindQuery::searchItem(QTreeWidgetItem *item) const
{
    if (!item || criteriaFlags == 0)
        return false;
    // Read on each call, so toggling the box takes effect without the criteria being verified
    // again. It governs the text and user criteria alike.
    const Qt::CaseSensitivity cs = caseChk->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const unsigned f = criteriaFlags;
    // Patient numbers are compared as 64-bit values, unlike the 32-bit codes of the other columns.
    if ((f & CritPatient) && !pidList.isInRange(item->text(0).toULongLong()))
        return false;
    if ((f & CritVisit) && !visitList.isInRange(keySection(item, 1)))
        return false;
    if ((f & CritPlate) && !plateList.isInRange(keySection(item, 2)))
        return false;
    if ((f & CritStatus) && !statusList.isInRange(item->text(5).toUInt()))
        return false;
    if ((f & CritUsage) && !usageList.isInRange(item->text(10).toUInt()))
        return false;
    if ((f & CritType) && !typeList.isInRange(item->text(11).toUInt()))
        return false;
    if ((f & CritProblem) && !probList.isInRange(item->text(9).toUInt()))
        return false;
    if (f & CritDetail) {
        const QString block = item->text(2);
        const int nl = block.indexOf(QLatin1Char('\n'));
        // The first line of the block is not searched. For "Heading\nsome  text" the details are
        // "some text"; a block of one line has no details and fails the criterion.
        const QString details = nl < 0 ? QString() : block.mid(nl + 1).simplified();
        if (!containsText(details, qryVal->text().trimmed(), cs))
            return false;
    }
    if ((f & CritNote) && !containsText(item->text(15), noteVal->text().trimmed(), cs))
        return false;
    if (f & CritReply) {
        const QString block = item->text(3);
        // The marker must start a line and is translated, so it is found only if the column text
        // carries the label in the same language. Without it there is no reply to search, and the
        // item fails.
        const QString mark = QLatin1Char('\n') + tr("Reply Text") + QLatin1Char(':');
        const int at = block.indexOf(mark);
        const QString reply = at < 0 ? QString() : block.mid(at + mark.size()).trimmed();
        if (!containsText(reply, rplVal->text().trimmed(), cs))
            return false;
    }
    VXdateTime dt;
    dt.setStartYear(startYear);
    struct Stamp
    {
        int column;
        unsigned dateFlag;
        const Q_UINT64RangeList *days;
        unsigned userFlag;
        const QStringList *users;
    };
    // Ties each stamp column to its date and user criteria, so that creation, modification and
    // resolution share one test below.
    const Stamp stamps[] = {
        { 12, CritCreateDate, &createDays, CritCreateUser, &createUsers },
        { 13, CritModifyDate, &modifyDays, CritModifyUser, &modifyUsers },
        { 14, CritResolveDate, &resolveDays, CritResolveUser, &resolveUsers },
    };
    for (const Stamp &s : stamps) {
        if (f & s.dateFlag) {
            const int day = dt.toVXjulian(stampWord(item, s.column, 1), QStringLiteral("YY/MM/DD"), 0, 0);
            // The sign is checked before the cast, because a negative day would turn into a huge
            // unsigned number.
            if (day < 0 || !s.days->isInRange((unsigned long long)day))
                return false;
        }
        if ((f & s.userFlag) && !userMatches(stampWord(item, s.column, 0), *s.users, cs))
            return false;
    }
    return true;
}

// Returns the next visible child in the chosen direction, or null at the end of the list; it does
// not wrap. A null item or one outside the site gives index -1: going down, the scan then starts
// at child 0, while going up it finds nothing. From child 3 upward it tries 2, 1 and 0.
QTreeWidgetItem *FindQuery::nextItem(QTreeWidgetItem *item) const
{
    if (!siteItem)
        return nullptr;
    const int step = upChk->isChecked() ? -1 : 1;
    const int index = item ? siteItem->indexOfChild(item) : -1;
    for (int i = index + step; i >= 0 && i < siteItem->childCount(); i += step) {
        if (!siteItem->child(i)->isHidden())
            return siteItem->child(i);
    }
    return nullptr;
}

// Chooses where a search begins. A continued search goes on from the tree's current item, not from
// the last one found, so moving the selection moves the starting point. With a fresh start, no
// current item or a top-level one selected, it begins at the first visible child, or at the last
// when searching up.
QTreeWidgetItem *FindQuery::currItem() const
{
    if (!siteItem || !siteItem->treeWidget())
        return nullptr;
    QTreeWidgetItem *current = siteItem->treeWidget()->currentItem();
    if (!searchFromStart && current && current->parent())
        return nextItem(current);
    const bool up = upChk->isChecked();
    const int count = siteItem->childCount();
    for (int i = up ? count - 1 : 0; i >= 0 && i < count; i += up ? -1 : 1) {
        if (!siteItem->child(i)->isHidden())
            return siteItem->child(i);
    }
    return nullptr;
}

// Steps from the starting item until one matches. On success the match is handed out through
// QueryFound, and later clicks continue from the tree's current item.
void FindQuery::doSearch()
{
    QTreeWidgetItem *item = currItem();
    while (item && !searchItem(item))
        item = nextItem(item);
    if (item) {
        findBtn->setText(tr("&Find Next"));
        mesgLbl->setText(tr("Found: <b>Patient:</b> ") + item->text(0).toHtmlEscaped() + tr(", <b>Assessment:</b> ")
            + QString::number(keySection(item, 1)) + tr(", <b>Page:</b> ") + QString::number(keySection(item, 2)));
        emit QueryFound(item);
        searchFromStart = false;
        return;
    }
    if (searchFromStart) {
        findBtn->setText(tr("&Find"));
        mesgLbl->setText(tr("No queries match the search criteria."));
        searchFromStart = false;
    } else {
        // A continued search ran out of items. Setting searchFromStart makes the next click, on
        // the button now labelled OK, begin again from the end of the list where the search
        // direction starts.
        findBtn->setText(tr("&OK"));
        mesgLbl->setText(tr("Finished searching the query list. OK to search from the beginning?"));
        searchFromStart = true;
    }
    systemBeep();
}

// Returns the indexes of visible matches in ascending order, which applyFilter() relies on. Hidden
// children are left out even if they match.
QList<int> FindQuery::matchingChildren() const
{
    QList<int> shown;
    if (!siteItem)
        return shown;
    for (int i = 0; i < siteItem->childCount(); ++i) {
        QTreeWidgetItem *child = siteItem->child(i);
        if (!child->isHidden() && searchItem(child))
            shown << i;
    }
    return shown;
}

// Hides every item not collected; a filter never shows an item again.
void FindQuery::applyFilter(const QList<int> &shown)
{
    // Walks children and kept indexes side by side in one pass. With five children and shown = {1,
    // 4}, items 0, 2 and 3 are hidden. An unsorted list would hide items that should stay.
    for (int i = 0, next = 0; i < siteItem->childCount(); ++i) {
        const bool keep = next < shown.size() && shown.at(next) == i;
        if (keep)
            ++next;
        siteItem->child(i)->setHidden(!keep);
    }
    emit FilterApplied(int(shown.size()));
}

// Nothing is hidden until the user confirms. Having no match leaves the list as it was, and a
// refusal keeps the dialog open for other criteria.
void FindQuery::doFilter()
{
    const QList<int> shown = matchingChildren();
    if (shown.isEmpty()) {
        mesgLbl->setText(tr("No queries match the search criteria."));
        return;
    }
    AskForm ask(this);
    ask.setMesg(windowTitle(), tr("<b>%1</b> queries match the selection critera.").arg(shown.size()),
        tr("Do you wish to apply the filter?"), false);
    ask.setButtonLabel(tr("&Yes"), tr("&No"));
    ask.setMinimumSize(ask.sizeHint());
    // 1 is the value of QDialog::Accepted.
    if (ask.exec() != 1)
        return;
    applyFilter(shown);
    accept();
}

// Applies the verified criteria again without asking. Unlike doFilter() it also goes ahead when
// nothing matches, which hides every child. The check of siteItem is needed because applyFilter()
// uses it unchecked.
void FindQuery::refreshFilter()
{
    if (criteriaFlags == 0 || !filterCk->isChecked() || !siteItem)
        return;
    applyFilter(matchingChildren());
}

void FindQuery::slotCancel()
{
    reject();
}

// Puts the top left corner of the lookup at the bottom left corner of the field, in screen
// coordinates.
void FindQuery::placeBelow(QDialog *lookup, QWidget *field)
{
    lookup->move(field->mapToGlobal(QPoint(0, field->height())));
}

void FindQuery::slotVisitLookup()
{
    // Built on first use and kept for later calls, so its labels are those the study had at that
    // moment. Without a study there is no lookup and the button does nothing.
    if (!visitLookup && study) {
        visitLookup = new LookForm(this, true);
        visitLookup->addValueList(study->visitMap.getRangeLabels(), true);
        visitLookup->setWindowTitle(clientName + tr(" - Assessments..."));
        connect(visitLookup, &LookForm::ValueSelected, this, &FindQuery::slotVisitSelected);
    }
    if (!visitLookup)
        return;
    placeBelow(visitLookup, vstVal);
    visitLookup->exec();
}

void FindQuery::slotPlateLookup()
{
    if (!plateLookup && study) {
        QStringList values;
        const EdcUserPerm *perm = study->getUserPerm();
        for (const Plate *plate : study->plates) {
            const unsigned number = plate->getNumber();
            // Pages the user may not see are never offered.
            if (number == 501 || !perm || !perm->isPlateVisible(number))
                continue;
            // The number is padded to three digits so that the text sort below is also numeric:
            // "002 - " comes before "010 - ", whereas "10" would sort before "2".
            values << QString::asprintf("%03d - ", number) + plate->description;
        }
        values.sort();
        plateLookup = new LookForm(this, true);
        plateLookup->addValueList(values, true);
        plateLookup->setWindowTitle(clientName + tr(" - Pages..."));
        connect(plateLookup, &LookForm::ValueSelected, this, &FindQuery::slotPlateSelected);
    }
    if (!plateLookup)
        return;
    placeBelow(plateLookup, pltVal);
    plateLookup->exec();
}

// Only the first call has an effect; once the lookup exists, later lists are ignored. Codes and
// labels are paired by index, and surplus entries of the longer list are dropped.
void FindQuery::setProbList(const QList<int> &codes, const QStringList &labels)
{
    if (probLookup)
        return;
    QStringList values;
    for (int i = 0; i < codes.size() && i < labels.size(); ++i)
        values << QString::number(codes.at(i)) + QStringLiteral(" - ") + labels.at(i);
    probLookup = new LookForm(this, true);
    probLookup->addValueList(values, false);
    probLookup->setHorizontalHeaderLabels({ tr("Code"), tr("Label") });
    probLookup->setHorizontalHeaderToolTip(tr("Click header to sort current column") + QLatin1Char('\n')
        + tr("Shift-Click header to sort by QC sort order"));
    probLookup->setWindowTitle(tr("Ostrella - QC Problem Codes..."));
    connect(probLookup, &LookForm::ValueSelected, this, &FindQuery::slotQcProbSelected);
}

void FindQuery::slotQcProbLookup()
{
    if (!probLookup)
        return;
    placeBelow(probLookup, probVal);
    probLookup->exec();
}

void FindQuery::slotVisitSelected(const QString &value)
{
    // An empty selection leaves the field as it was. Text that differs from the current text fires
    // textChanged and so marks the criteria as changed.
    if (!value.isEmpty())
        vstVal->setText(value);
}

void FindQuery::slotPlateSelected(const QString &value)
{
    if (!value.isEmpty())
        pltVal->setText(value);
}

void FindQuery::slotQcProbSelected(const QString &value)
{
    if (!value.isEmpty())
        probVal->setText(value);
}

void FindQuery::slotPatientLookup()
{
    if (!subjectForm)
        return;
    // Brings the dialog back to the criteria last accepted, so edits made in a run that was
    // cancelled do not reappear.
    if (criteriaSpec.isEmpty()) {
        subjectForm->clear();
    } else if (criteriaSpec != subjectForm->getCriteria()) {
        subjectForm->clear();
        subjectForm->setCriteria(criteriaSpec);
    }
    // Cancelling keeps the patient list, the field and the flag as they were.
    if (subjectForm->exec() != 1)
        return;
    criteriaSpec = subjectForm->getCriteria();
    criteriaPids.clear();
    // Accepting empty criteria returns control to the patient field, which is cleared and can be
    // typed in again.
    if (criteriaSpec.isEmpty()) {
        pidVal->clear();
        pidVal->setEnabled(true);
        use_criteria_pids = false;
        criteriaLbl->hide();
        return;
    }
    // The string belongs to this method and is released with free() once copied; a null result
    // becomes an empty list.
    char *text = rl_tostring(subjectForm->pidList, 1);
    criteriaPids = QString::fromLatin1(text ? text : "");
    std::free(text);
    const unsigned long long count = rl_nvalues(subjectForm->pidList, 1);
    pidVal->setText(tr("%1 patients from criteria").arg(count));
    // The field now shows a count and not a list, so typing in it is blocked until the criteria
    // are emptied.
    pidVal->setEnabled(false);
    use_criteria_pids = true;
    criteriaLbl->show();
}

void FindQuery::slotCustomContextMenuRequested()
{
    if (editMenu && editMenu->menu())
        editMenu->menu()->popup(QCursor::pos());
}

bool FindQuery::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && criterionEdits().contains(edit)) {
        if (event->type() == QEvent::FocusIn) {
            // The one edit menu serves all criterion fields, so it is attached to whichever field
            // gains the focus.
            editMenu->attachWidget(edit);
        } else if (event->type() == QEvent::KeyPress) {
            // Returning true swallows the key, so a typed "|" does not reach the field.
            if (static_cast<QKeyEvent *>(event)->text() == QLatin1String("|")) {
                systemBeep();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FindQuery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}
