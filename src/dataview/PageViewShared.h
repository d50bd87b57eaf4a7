#pragma once

#include "dataview/PageSave.h"
#include "entry/EdcWork.h"
#include "qc/QcDecode.h"
#include "qc/QcSave.h"
#include "qc/gui/ReplyQuery.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class DataWidget;
class DB;
class EdcRequest;
class MesgForm;
class Plate;
class FieldWidget;
class QcDecode;
class RSN_record;
class Record;
class Study;
class QScrollArea;
class QWidget;
struct TrigData;
class EcTrigger;

// What the two page views over a plate's fields keep alike while a page is
// saved and checked: the request to the server, the timers of the page image
// and of the progress dialog, the trigger run, the page's problems at the
// last re-evaluation and the query codes read and saved, and the page's
// save while it runs.
struct PageSaveState
{
    PageSave pageSave;
    EdcRequest *request = nullptr;
    QTimer imageTimer;
    QTimer progressTimer;
    TrigData *trigData = nullptr;
    int illegalCount = 0;
    int queryCount = 0;
    int requiredCount = 0;
    int rejectedCount = 0;
    QcDecode qcDecode;
    QcSave qcSave;
    // The progress window follows the connection's wait reason.
    QMetaObject::Connection saveWaitWatch;
};

// What the two page views over a plate's fields (the Data page's ImgView and
// the fax page view FaxView) do alike: resolving a field's queries when its
// value changes, keeping the automatic ones in step, which internal queries
// the user may see, whether the page changed, the field to enter first, the
// problem list's heading, and the level and reasons of a page an edit check
// changed. Each view keeps its own records, levels and signals and passes
// them in.
class PageViewShared
{
    Q_DECLARE_TR_FUNCTIONS(PageViewShared)
public:
    // Resolves the queries of field `index` in `record` by `method`; a
    // corrected value resolves only the external, answered-by-correction
    // queries of a missing or illegal value.
    static void resolveFieldQueries(ReplyQuery *reply, FieldWidget *w, Record *record, unsigned index,
        EDC_Work workMode, int signLevel, const QString &text, QC_ResolveMethod method);
    // What a view's field events need of the view: its study, the field
    // being entered, and its own steps.
    struct FieldEvents
    {
        Study *study = nullptr;
        // The view's field being entered, read at each step.
        FieldWidget *const *current = nullptr;
        // The field's queries resolved for its new value (the view's
        // autoResolveQuery), and its automatic queries of a kind reset.
        std::function<void(const QString &text, QC_ResolveMethod method)> resolve;
        std::function<void(QC_ResolveMethod method)> dropAutoQueries;
        // The missing-value line of the view's window says this label.
        std::function<void(const QString &label)> missingMessage;
        // The field was edited: the page counts as changed, its checks run
        // and the page is drawn again.
        std::function<void()> edited;
    };
    // The field gets the missing-value code `label` names; `noCode` takes
    // a code away, or blanks a field that held a value (`wasBlank` false).
    static void markMissing(const FieldEvents &view, const QString &label, const QString &noCode, bool wasBlank);
    // The field gets the last missing-value code used.
    static void setLastMissing(const FieldEvents &view, const QString &code);
    // Resolves the queries of the field being entered, `w`, when its value
    // changed: by `resolve` unless an edit check assigned the value, and
    // once more when the resolution itself ran a check that assigned it
    // (`current` still naming `w`).
    static void resolveChanged(
        FieldWidget *w, Study *study, FieldWidget *const *current, const std::function<void(FieldWidget *)> &resolve);

    // The reason line of a field's reason: its text, status, creation and
    // review; empty for none or a deleted one. The review stamp follows an
    // approved or rejected reason, and with `stampUnlessPending` (the Data
    // page) every reason that is not pending (stored 0 or 3).
    static QString reasonText(const RSN_record *rsn, Study *study, bool stampUnlessPending = false);
    // Makes the first (or with `fromEnd` the last) field of `page` the user
    // may enter current; the field, or null when there is none.
    static FieldWidget *enterField(DataWidget *page, bool fromEnd);
    // Scrolls `view` so that the field `w` of `page` (with a margin) is
    // seen, unless another field is highlighted; true when the view went
    // on to the field. The view scrolls down once the field's bottom is
    // more than `bottomReach` pixels short of the seen height.
    static bool scrollToField(QScrollArea *view, QWidget *page, FieldWidget *w, int bottomReach);
    // The same, and the view scrolls to the field and selects it.
    template <class View> static void enterField(View *view, DataWidget *page, bool fromEnd)
    {
        if (FieldWidget *w = enterField(page, fromEnd)) {
            view->slotFocusWidgetChanged(w);
            view->slotFieldSelected(w);
        }
    }

    // Runs the page enter (or with `leave` the page leave) checks of every
    // field the user may see, in order, each field in turn the one being
    // entered (`current`). False when a check stopped the run: a check that
    // failed, or on leaving one that keeps the user on a field. `clearMove`
    // clears the moved-field mark after each field; `changed`, when given,
    // tells whether any field's value changed.
    static bool runPageChecks(DataWidget *page, FieldWidget **current, bool leave, bool clearMove, bool *changed);

    // The number of the field an editor shows; -1 for none.
    static int fieldNumber(const FieldWidget *w);
    // The field's queries in a page's record resolved for its new value
    // (resolveFieldQueries); nothing without a field, a record or a reply.
    static void resolveQueries(ReplyQuery *reply, FieldWidget *w, Record *record, EDC_Work workMode, int signLevel,
        const QString &text, QC_ResolveMethod method);
    // The field's automatic queries made by `method` reset in the working
    // record (resetAutoQueries); a reply's are kept, and nothing happens
    // without a field or a working record.
    static void dropAutoQueries(FieldWidget *w, Study *study, Record *work, Record *stored, QC_ResolveMethod method);

    // Whether the field's new value, missing codes shown by their labels,
    // differs from its value before the edit.
    static bool valueChanged(FieldWidget *w, Study *study);
    // Sets the automatic queries of field `index` made by `method` in the
    // working record back to the stored status, with the field's new value.
    static void resetAutoQueries(
        FieldWidget *w, Study *study, Record *work, Record *stored, unsigned index, QC_ResolveMethod method);
    // Which internal queries of `record` the user sees, at sign level
    // `signLevel`, and points the decoder at its queries.
    static void updateQcDecode(QcDecode &decode, Record *record, Study *study, int signLevel);
    // Whether a field editor of `page` holds a value other than the stored
    // `record` has; a blank choice shown as its first value, the same key
    // number written otherwise and a text differing only in case count as
    // unchanged.
    // A page moved to another plate: its line fitted to the new plate's
    // field count after the patient id; a new-style QC report page keeps
    // its control texts (fields 7 and 8) from the working record.
    static QString fitKeyChangeLine(
        const QString &text, Plate *oldDef, Plate *newDef, bool control501, const Record *work);
    static bool fieldsChanged(DataWidget *page, Record *record);
    // The index of the first field editor of `page` the user may enter
    // (from the end with `fromEnd`); -1 when there is none.
    static int enterableField(DataWidget *page, bool fromEnd);
    // Whether a query of `work` was changed.
    static bool queriesChanged(Record *work);

    // The opening of a page's problem list: its site, patient, assessment
    // and page, the page label given (an empty one shown by its number).
    static QString problemHeading(Study *study, int site, qint64 id, int visit, int plate, QString pageLabel);

    // The level an edit check asked for in `trig`, brought within the levels
    // the user may sign off at for the page: above them the highest, below
    // them the lowest, between two of them the one below.
    static int triggerLevel(Study *study, const TrigData *trig);
    // Whether a page an edit check asked to change is left as it is: no value
    // changed, the page was entered before, and it holds the status asked
    // for at `level`, the level the page saves at (triggerLevel).
    static bool triggerKeepsPage(const Record *record, const TrigData *trig, int level, bool changed, bool fresh);
    // The same for a level asked for the page at these keys.
    static int signOffLevel(Study *study, qint64 id, int visit, int plate, int level);
    // Adds to `lines` the reasons of a page an edit check changed that are
    // new or changed, at `level`, under the keys of `work`.
    static void addTriggerReasons(QByteArray &lines, Record *record, Record *work, int level, int studyNumber);
    // A page an edit check changed, its checks run on the hidden canvas of
    // a view (the Data page's or the Faxes tab's), and the view's own steps
    // for it: whether its image needs a name, a new name from the study's
    // sequence (false when none could be had), its keys written in their
    // fields' widths, and its changed flag.
    struct TriggerPage
    {
        Study *study = nullptr;
        Record *record = nullptr;
        Record *work = nullptr;
        DataWidget *canvas = nullptr;
        const TrigData *trig = nullptr;
        QcSave *qcSave = nullptr;
        int level = 0;
        int site = 0;
        // The checks left problems on the page: a final save goes incomplete.
        bool problems = false;
        // The page was never entered: it is saved even when nothing changed.
        bool fresh = false;
        std::function<bool(const QString &image)> needsName;
        std::function<bool(QString &name)> newName;
        std::function<void(Record *work, int plate)> padKeys;
        // The view's flag that the page changed: set by the checks, given
        // back by a stop, cleared when the page is saved.
        bool *changed = nullptr;
        // The queue's save of the lines (`EcTrigger::saveTrigData`); false
        // when the server refused them or could not be reached. Without it
        // the lines are only handed back.
        std::function<bool(const QByteArray &lines)> send;
    };
    // The lines that save such a page: the working copy takes its image
    // name, keys, values, status and stamps, then its record line (when it
    // changed), its queries and its new or changed reasons at the page's
    // level. False, with no lines, when a new image name could not be had.
    static bool triggerLines(const TriggerPage &page, QByteArray &lines);
    // How the save of a page an edit check changed ended.
    enum class TriggerSave {
        // Saved, or left as it was (no lines).
        Saved,
        // No image name could be had: nothing was sent.
        Unnamed,
        // The queue's save of the lines stopped.
        Refused
    };
    // The save of such a page, in the view's page save `save`: the page is
    // left as it is when the checks changed nothing (triggerKeepsPage);
    // otherwise the save starts before any step changes the working copy,
    // its lines are made (triggerLines) and sent, and a stop (no name, a
    // refusal, no connection) puts back the records, their queries and
    // reasons, and the view's changed flag. `lines` holds what was sent.
    static TriggerSave saveTriggerPage(const TriggerPage &page, PageSave &save, QByteArray &lines);
    // A trigger queue's save of one entry's lines, which a view's
    // runTrigger sends inside its page save, and the entry's problem line
    // when its page was not saved: refused by the queue or the server, or
    // its checks not run.
    class TriggerSend
    {
    public:
        TriggerSend(EcTrigger *queue, TrigData *entry)
            : queue(queue)
            , entry(entry)
        { }
        std::function<bool(const QByteArray &lines)> sender();
        QString problem(const QString &keys) const;

    private:
        EcTrigger *queue;
        TrigData *entry;
        bool refused = false;
    };
    // Tells the user which pages of a trigger run kept their queued change
    // (one line each); nothing when the list is empty.
    static void reportTriggerProblems(QWidget *parent, const QStringList &problems);
    // Shows why a page or its keys were not written (rich text) as a save
    // error sized to its whole text, in the window the user works in.
    static void showSaveError(QWidget *parent, const QString &why);
    // Tells the user why a page whose lock the session lost was not saved
    // (PageAnew's words) and, where open is allowed, asks whether to open
    // the page as the server now holds it, letting go of what was typed (or
    // the question given); true for yes. Otherwise says how to see it.
    static bool offerPageAsStored(QWidget *parent, const QString &why, bool open, const QString &question = QString());

    // The password and signature step before a save by status: without the
    // password requirement a page eligible for signing goes out confirmed
    // but unsigned; otherwise the prompt asks for the password, offering
    // the signature when this save signs the page.
    static bool verifySavePassword(
        bool passwordRequired, bool signatureEligible, bool signThisSave, const QString &message);
    // "'label: n'" with the study's label of the level, else "': n'".
    static QString decodeLevelLabel(Study *study, int level);
    // What keeps a page from being saved Final, for the focused Pending or
    // Incomplete button: "n illegal values, n required values, ...".
    static QString problemSummary(int illegal, int required, int unresolved, int rejected);
    // The save's progress window shows `text` (the view's own "Saving
    // changes" line) and below it what the connection says the save waits
    // for, kept up to date as that changes.
    static void followSaveWait(PageSaveState &state, MesgForm *form, DB *db, const QString &text);
};
