#pragma once

#include "lists/gui/SearchDialog.h"
#include "lists/gui/SearchShared.h"
#include "model/RangeList.h"
#include "ui_FindField.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class AskForm;
class ListSelect;
class LookForm;
class Study;
class SubjectForm;
class EdcTask;
class VXeditMenu;
class VXgridView;

// What the field search of a plate listing and the search of the listing
// by module do alike on their one form: the record criteria as texts and
// as range lists with their membership tests, the selections of the
// lookups, the edit menus of the criteria editors and the walk over the
// table's shown cells. Each dialog tests its own cells and names its own
// field, plate, patient and program criteria.
class FieldSearchForm : public SearchDialog, public Ui::FindField
{
    Q_OBJECT
public:
    explicit FieldSearchForm(QWidget *parent);
    ~FieldSearchForm() override;

    // Criteria texts: the editor's text simplified, "*" when empty.
    QString getSidList() const;
    QString getVstList() const;
    QString getLvlList() const;
    QString getCrtList() const;
    QString getMdfList() const;
    QString getExpList() const;
    // The patients: the editor's, or while patient criteria are in force
    // the ids they found (the view's, in a view definition).
    QString getPidList() const;
    virtual QString getPltList() const = 0;
    virtual QString getFldList() const = 0;
    virtual QString getStaList() const = 0;
    // The program named to filter by (none while its group is unticked,
    // unless the dialog is embedded in a view definition).
    QString getProgName() const;

    // Membership in the criteria the last check read. A patient's site is
    // the study's center of the id; a stamp's day is its date.
    bool isSidInList(long long patientId) const;
    bool isPidInList(long long patientId) const;
    bool isVstInList(int visit) const;
    bool isPltInList(int plate) const;
    bool isLvlInList(int level) const;
    bool isStaInList(int status) const;
    bool isCrtInList(const QString &stamp) const;
    bool isMdfInList(const QString &stamp) const;
    virtual bool isFldInList(int column) const = 0;

    // The criteria check; validateSpec checks only after a change.
    virtual bool verifySpec(bool showErrors) = 0;
    virtual void clearSpec() = 0;
    bool validateSpec(bool showErrors);

    // The cell Find starts at and the one after a cell in the search
    // direction; false past the table's end.
    bool currCell(int *row, int *col);
    bool nextCell(int row, int col, int *nextRow, int *nextCol);
    virtual bool searchData(int row, int col) = 0;
    virtual bool searchMeta(int row, int col) = 0;

    // The next match from the current cell, and the table filtered down to
    // the matching records.
    virtual void doSearch() = 0;
    virtual bool doFilter() = 0;

    // The task set that matches make or grow; Add to Task Set only while
    // the task has a set.
    void setEdcTask(EdcTask *task);
    void setEnableMergeTask();
    void clearExpression() { expVal->clear(); }

    // What both dialogs hold, for their owners and tests.
    int getSearchAlg() const { return searchAlg; }
    QString getRecordSpec() const { return recordSpec; }
    bool isNewSearch() const { return newSearch; }
    // The task mode, sign-off level and edit-check choice a saved view
    // asked for.
    int viewTaskLevel() const { return viewSignOffLevel; }
    int viewTaskMode() const { return viewWorkMode; }
    bool viewTaskEc() const { return viewDoEc; }
    bool usesCriteriaPids() const { return use_criteria_pids; }

    // The error text of the last criteria check.
    QString errorText;

signals:
    void ApplyFilter();
    void ShowAllRecord();
    void TaskCreated(bool byView);
    void SpecChanged();
    void ViewCancelled();

public slots:
    // The dialog's own steps behind the form's buttons and editors.
    virtual void slotEnableFindValue() = 0;
    virtual void slotSetSearchAlg() = 0;
    virtual void slotSetSearchRecAlg() = 0;
    virtual void slotFieldLookup() = 0;
    virtual void slotExpressionEditor() = 0;
    // Find: after the checks, the filter when it is ticked, else the next
    // match.
    void slotFind();

    void slotFieldSelected(const QString &value);
    void slotPatientLookup();
    void slotCustomContextMenuRequested();
    void slotToggleFilter();
    // After the user agrees (or asked not to be asked again): the criteria
    // cleared and the table showing all records again.
    void slotReset();
    void slotCancel();
    void slotFieldListChanged();
    void slotSetFindLabel();
    void slotToggleProgram();
    // A new task set of the matching records, or the matches added to the
    // task set there is.
    void slotNewTask();
    void slotAddTask();
    // Shown or run, each time with the dialog's state made ready first.
    int exec() override;
    void show();

protected:
    // Readies the dialog each time it is shown.
    virtual void prepare() = 0;
    // After setupUi: a modeless window that "|" may be typed into for the
    // expression, its buttons off until criteria are set, the check boxes
    // in columns, and the criteria editors with their edit menus.
    void layOutForm();
    // The editors, check boxes and buttons to the dialog's slots; the
    // lost-record status box only where the dialog lists lost records.
    void wireForm(bool lostStatus);
    // The least size the form needs; embedded in a view definition the
    // program group has no tick and the record and button frames go.
    void fitForm(bool embedded);

    // Before Find, Filter or a task set: a value to find when "contains"
    // asks for one, the criteria checked, and a table with rows to act on.
    bool prepareAction();
    virtual bool doTask(bool add) = 0;
    // Whether the criteria give Find anything to look for.
    virtual bool hasFindCriteria() const { return true; }
    virtual VXgridView *searchTable() const = 0;
    // False: record criteria alone, which walk the rows.
    virtual bool walksByCell() const = 0;
    // The record criteria bits every criterion text that is not "*" sets
    // (sites 0x2, patients 0x4, visits 0x8, levels 0x10, created 0x20,
    // modified 0x40, expression 0x80, plates 0x100).
    int recordCriteriaBits() const;
    // The form's criteria cleared (signals held by the caller): no cell
    // criteria, Find afresh and off, every test unticked and every editor
    // empty.
    void clearFormCriteria();
    // No patient criteria: the patient editor's own ids count again.
    void clearPatientCriteria();
    // A new study for the table's search: Find starts afresh, no patient
    // criteria are in force and the task set dialog reads the new study.
    void takeStudy(Study *s);
    // A criterion changed: Find starts afresh and waits, disabled, until
    // criteriaTaken has the new ones; otherBits are the criteria bits of the
    // kind that did not change.
    void startCriteriaChange();
    void criteriaTaken(int otherBits);
    // A matching record counted, and its key "patient|visit|plate" kept when
    // keys are asked for.
    template <class R> static void countMatch(R *r, QStringList *keys, int *count)
    {
        ++*count;
        if (keys)
            keys->append(
                QStringLiteral("%1|%2|%3").arg(r->getPatientID()).arg(r->getVisitNumber()).arg(r->getPlateNumber()));
    }
    // A row's record against the record criteria, then against the
    // expression when bits holds it (0x80).
    template <class R, class Eval> bool rowMeets(R *r, Eval *eval, int row, int bits) const
    {
        return meetsRecordCriteria(r, bits) && (!(bits & 0x080) || eval->isMatch(row));
    }
    // Whether the filter that found count records is to be applied.
    bool confirmFilter(int count);
    // A record (a plate's or a module's) against the record criteria that
    // bits names; a record without a status field never matches.
    template <class R> bool meetsRecordCriteria(R *r, int bits) const
    {
        if (!r || bits <= 0 || r->getField(1).isEmpty())
            return false;
        if ((bits & 0x001) && !isStaInList(r->getStatus()))
            return false;
        if ((bits & 0x002) && !isSidInList(qint64(r->getPatientID())))
            return false;
        if ((bits & 0x004) && !isPidInList(qint64(r->getPatientID())))
            return false;
        if ((bits & 0x008) && !isVstInList(int(r->getVisitNumber())))
            return false;
        if ((bits & 0x100) && !isPltInList(int(r->getPlateNumber())))
            return false;
        if ((bits & 0x010) && !isLvlInList(r->getLevel()))
            return false;
        if ((bits & 0x020) && !isCrtInList(r->getCreated()))
            return false;
        return !(bits & 0x040) || isMdfInList(r->getModified());
    }

    // The end of a Find walk without a hit: after a fresh start nothing
    // matches and Find waits for new criteria; else Find offers to start
    // again from the beginning.
    void endWalk(bool fresh);
    // A hit: the record's patient, visit and plate, with the column's header
    // when cell criteria found it, and the cell made current and in view.
    void showHit(
        int row, int col, const QString &patient, const QString &visit, const QString &plate, const QString &field);
    // The first steps of a dialog's construction: its form laid out,
    // embedded in a view definition or not, the parent of the dialogs it
    // opens (subParent, else parent for a search, else itself) and the
    // field picker.
    void startForm(bool embeddedForm, QWidget *parent, QWidget *subParent);
    // The end of a criteria check: true without errors; else the first
    // editor at fault takes the focus and errorText, shown in an error box
    // over boxParent when asked, sums them up.
    bool endCheck(const QString &errors, QWidget *focus, bool showErrors, QWidget *boxParent);
    // How one dialog checks its record criteria.
    struct CheckRules
    {
        // The messages that do not read in the dialog's own words too.
        bool translateAll = true;
        // The first value past the range of an assessment, page or level
        // list, and of a site list.
        quint32 top32 = ~0u;
        quint64 top64 = ~0ull;
        // The line that names the table's source, when there is one.
        QString sourceLine;
        // An unreadable field list drops the errors before it and takes the
        // focus.
        bool fieldListResets = false;
        // The status criterion counts even when it is "*".
        bool statusAlways = false;
        // Dates start with a digit and hold at least eight characters.
        bool dateLeadDigit = true;
        // Without any criterion, or a program, recordSpec stays empty.
        bool clearBare = false;
    };
    // Checks the record criteria by rules into recordAlg and recordSpec;
    // then as endCheck().
    bool checkCriteria(const CheckRules &rules, bool showErrors);
    // The error of an expression, empty when it reads.
    virtual QString expressionError(const QString &text) = 0;
    // A date criterion of the record criteria, "*" for none: "today" stands
    // for today's date, the days go into days and the criterion's line, as
    // shown, into recordSpec with bit in recordAlg. False when the dates do
    // not read; with leadDigit they must also start with a digit and hold
    // at least eight characters.
    bool takeDates(const QString &text, int bit, Q_UINT64RangeList &days, const QString &line, bool leadDigit);
    // A range criterion of the record criteria, "*" for none: read into
    // list with bit in recordAlg; when no value falls in low..high (nor, with
    // zeroOut, is 0) its line joins recordSpec. The error found: unread when
    // the text does not read, outside when a value is out of range; else an
    // empty text.
    template <class L, class V>
    QString takeRanges(const QString &text, int bit, L &list, V low, V high, bool zeroOut, const QString &line,
        const QString &unread, const QString &outside)
    {
        if (text == QLatin1String("*"))
            return QString();
        recordAlg |= bit;
        if (!searchshared::parseRanges(list, text))
            return unread;
        if ((zeroOut && searchshared::meets(list, V(0), V(0))) || searchshared::meets(list, low, high))
            return outside;
        recordSpec += line + text + QLatin1Char('\n');
        return QString();
    }
    // The first lines of a task set's description: made from a view, from
    // the data list, or records added ("+"); a new set takes the view's name
    // or none. Then the value, query and reason tests when there are any.
    QString taskSpecHeading(
        EdcTask *task, bool fresh, bool byView, const QString &view, const QString &valueSpec) const;
    // A text in the dialog's own translation context.
    QString trForm(const char *text) const;

    bool isUp() const;
    bool isRowVisible(int row) const;
    bool isColumnVisible(int col) const;
    // A shown cell of a field in the criteria whose value or, failing that,
    // queries and reasons match the cell tests.
    bool cellMatches(int row, int col);

    // The criteria have changed since the last check.
    bool specDirty = true;
    // Embedded in a view definition: criteria only, reported as they change.
    bool embedded = false;
    // The parent of the dialogs this one opens.
    QWidget *dlgParent = nullptr;
    // Without a dialog parent the dialogs this one opens are top-level
    // windows, and it deletes them.
    bool ownsSubDialogs = false;
    AskForm *resetAsk = nullptr;
    LookForm *fieldLook = nullptr;
    SubjectForm *subjectForm = nullptr;
    // The patient criteria and the ids they found; the view's ids in a view
    // definition. Whether they are in force is one flag per dialog, so
    // criteria accepted in a view definition never change what a search of
    // the List tab uses.
    QString pidCriteriaSpec;
    QString pidCriteria;
    QString pidCriteriaIds = QStringLiteral("*");
    QString viewPidCriteria;
    bool use_criteria_pids = false;
    QPointer<EdcTask> edcTask;
    // The task set dialog a new or grown set goes through.
    ListSelect *listSelect = nullptr;
    // The task mode a saved view asks for, taken when it is applied.
    int viewWorkMode = 0;
    int viewSignOffLevel = 1;
    bool viewDoEc = false;
    VXeditMenu *editMenu = nullptr;
    VXeditMenu *expEditMenu = nullptr;
    int searchAlg = 0;
    // The record criteria of the last check: one bit for each in use, and
    // their lines for a task set's description.
    int recordAlg = 0;
    QString recordSpec;
    bool newSearch = true;
    Q_UINT32RangeList fldList;
    Q_UINT32RangeList vstList;
    Q_UINT32RangeList pltList;
    Q_UINT32RangeList staList;
    Q_UINT64RangeList sidList;
    Q_UINT64RangeList pidList;
    Q_UINT64RangeList crtList;
    Q_UINT64RangeList mdfList;
    Q_UINT32RangeList lvlList;

private:
    bool stampInList(const QString &stamp, const Q_UINT64RangeList &list) const;
};
