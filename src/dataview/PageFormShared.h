#pragma once

#include <functional>

#include "entry/EdcWork.h"

#include <QCoreApplication>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

class DataView;
class DispForm;
class EmailForm;
class FieldWidget;
class MediaStack;
class QAbstractButton;
class QAbstractScrollArea;
class QSplitter;
class QRect;
class Study;
class QLineEdit;
class QObject;
class QPushButton;
class QToolButton;
class QWidget;
class QcForm;
class RSN_record;
struct RouteStop;
class ReasonForm;
class Record;
class ReplyQuery;
struct qcedit_data;

// Bits of the user's preference mask that both pages read.
namespace pagepref {
constexpr int Toggle = 0x1; // one pane at a time
constexpr int StickyToggle = 0x10000; // the same, a page without media keeps the pane
constexpr int SideBySide = 0x2 | 0x4000000;
constexpr int AboveBelow = 0x4 | 0x8000000;
constexpr int MediaFirst = 0x4000000 | 0x8000000;
constexpr int WhitePage = 0x8;
constexpr int PlainFields = 0x10; // coloured fields on a black page
constexpr int FollowMedia = 0x20;
constexpr int InternalQuery = 0x80;
constexpr int CorrectionQuery = 0x100;
constexpr int AutoAdvance = 0x200;
} // namespace pagepref

// What the two tab pages over a plate's fields (the Data page DataForm and
// the Faxes page FaxForm) do alike with a field's queries and reasons, the
// help line and the focus along the save buttons. Each page makes its own
// dialogs, connects them to its own slots and passes in its work mode and
// level; the steps here are the same for both.
class PageFormShared
{
    Q_DECLARE_TR_FUNCTIONS(PageFormShared)
public:
    // ---- titles ----
    // The name of the edit check that is running.
    static QString runningCheck();
    // "Ostrella - <built-in>: <running check>".
    static QString ecTitle(const QString &builtin);
    // The reason dialog an edit check opens.
    static QString ecReasonTitle();
    // The problem code option (key 14) of the query-editing built-in; 0 when
    // the options hold none.
    static int editedProblem(const qcedit_data *options);

    // ---- the edit checks' dialogs (made, connected and given the work
    // mode and level by the page) ----
    static bool ecAddQuery(QcForm &form, FieldWidget *w, Record *r, int code, const QString &text, int type, int use,
        const QString &note, const QString &builtin);
    // The reply dialog saves at once without showing itself.
    static bool ecReplyQuery(ReplyQuery &reply, FieldWidget *w, Record *r, int code, const QString &text, int type,
        int use, const QString &note, const QString &builtin);
    static bool ecModifyQuery(
        QcForm &form, FieldWidget *w, Record *r, const qcedit_data *options, const QString &builtin, bool ask);
    static bool ecDeleteQuery(QcForm &form, FieldWidget *w, int code, Record *r, const QString &builtin, bool ask);
    // The reason text saved, or empty.
    static QString ecAddReason(
        ReasonForm &form, FieldWidget *w, Record *r, EDC_Work mode, int level, const QString &text, bool ask);

    // ---- the user's dialogs; the query panel moves to the code the
    // dialog worked on when it saved ----
    static void runQueryDialog(
        QcForm *form, DataView *queries, EDC_Work mode, int level, FieldWidget *w, Record *r, int qcMode, int code);
    static void runReplyDialog(
        ReplyQuery &reply, DataView *queries, EDC_Work mode, int level, FieldWidget *w, Record *r, int code);
    static void runReasonDialog(
        ReasonForm *form, DataView *queries, EDC_Work mode, int level, FieldWidget *w, Record *r, int code);
    // The reply button of a query or reason panel: enabled or not, and
    // "Permission denied" with the red circled cross (circle_x_xpm) when the
    // user may not.
    static void setReplyPermission(DataView *panel, bool enable, bool allowed, const QString &tip);
    static QPixmap crossedCircle(const QWidget *w);

    // ---- deleting a reason ----
    // The confirmation's message for the field; `revertNote` adds the line
    // on the auto-resolved query.
    static QString reasonDeletionMessage(FieldWidget *w, bool revertNote);
    // Whether a reason of field `n` can be deleted: one in the stored record
    // or the working copy that is not deleted already.
    static bool hasDeletableReason(Record *r, int n);
    // Marks the reason of field `n` deleted in the working copy: a copy of
    // the stored reason (taken from the stored record) carries the deletion,
    // or else the copy's own reason; the queries of the field it resolved
    // go back to their status. Returns the deleted reason, or null.
    static RSN_record *deleteReason(Record *r, int n, int studyNumber);
    // Asks the confirmation of a deletion.
    static bool confirmReasonDeletion(QWidget *parent, const QString &message);

    // Says where a move of the page to the study stopped when its
    // connection was lost, and what the router holds (RouteStop).
    static void sayRouteStopped(QWidget *parent, const RouteStop &stop, int toStudy);

    // Gives a widget a tool tip; a tip set tells the widget and its
    // watchers even when unchanged, so a widget showing it keeps it.
    static void showTip(QWidget *w, const QString &tip);

    // ---- the help line ----
    // Shows a text from its start in a line the user only reads, with its
    // tip; a line already showing them so is not set again.
    static void showLine(QLineEdit *line, const QString &text, const QString &tip);
    // Shows `text` in the help line; an edit check's help ("EC_HELP:" and
    // the help) also goes to the help window, made on first use. Returns
    // whether it was an edit check's help, with the help in `help`.
    static bool showHelp(const QString &text, QWidget *page, DispForm *&helpWin, EmailForm *mail, QToolButton *icon,
        QLineEdit *line, QString &help);
    // Whether a text is an edit check's help ("EC_HELP:" and the help).
    static bool isEcHelp(const QString &text);
    // The same for the page's help line; an edit check's help goes to the
    // main window with the current field's description by `fieldHelp`
    // (both empty without a field).
    static void showFieldHelp(const QString &text, QWidget *page, DispForm *&helpWin, EmailForm *mail,
        QToolButton *icon, QLineEdit *line,
        const std::function<void(const QString &help, const QString &desc)> &fieldHelp);
    template <class Page>
    static void showFieldHelp(Page *page, void (Page::*fieldHelp)(const QString &, const QString &),
        const QString &text, DispForm *&helpWin, EmailForm *mail, QToolButton *icon, QLineEdit *line)
    {
        // Only an edit check's help goes on to the main window: the help
        // line's other texts, the empty one of every page opened among them,
        // need no call to pass it on.
        if (!isEcHelp(text)) {
            QString help;
            showHelp(text, page, helpWin, mail, icon, line, help);
            return;
        }
        showFieldHelp(text, page, helpWin, mail, icon, line,
            [page, fieldHelp](const QString &help, const QString &desc) { (page->*fieldHelp)(help, desc); });
    }
    // The help window of the last edit check's help, when there is one.
    static void execHelpWindow(DispForm *helpWin);
    // What a one-line display shows of a text that may be HTML.
    static QString plainText(const QString &text);

    // ---- the focus along the save buttons ----
    // Leaves the field with the focus (clearing the editor's focus when
    // asked) while keeping the edit-check direction.
    static void releaseFieldFocus(bool clearFocus);
    // The button the focus goes to from `from` along the final, incomplete
    // and pending buttons, disabled ones skipped; null to leave the buttons
    // (to the first field forwards, the last backwards). `known` tells
    // whether `from` is one of the three.
    static QPushButton *saveButtonStep(
        QObject *from, bool forward, QPushButton *final, QPushButton *incomplete, QPushButton *pending, bool &known);
    // Out of the first field: the field left and the focus on the save
    // button `target` gives then; false when none takes it (the focus goes
    // round to the last field).
    static bool focusOutFirstField(const std::function<QPushButton *()> &target);
    // Out of the last field: the field left (a field an edit check moved to
    // keeps its focus), the page image scrolled to its bottom and the focus
    // on the save button; false when none takes it.
    static bool focusOutLastField(const std::function<QPushButton *()> &target, QAbstractScrollArea *image);
    // Tab or Return on save button `button`: the focus steps along the
    // buttons; true when it leaves them (the page moves it to the first
    // field forwards, the last backwards), the button's focus cleared and
    // the edit-check direction set, but from `lost` (the lost-page button
    // of a page that has one), which keeps the direction.
    static bool leaveSaveButton(QObject *button, bool forward, QPushButton *final, QPushButton *incomplete,
        QPushButton *pending, QWidget *lost = nullptr);

    // ---- the page image beside the entry view ----
    // After a switch of resolution: the received page shown beside the entry
    // view (`record`'s, while `mediaShown`) is fetched again at the new
    // resolution and shown with the page's blinded rectangles covered.
    static void refetchAtResolution(
        Study *study, bool high, Record *record, bool mediaShown, MediaStack *media, QList<QRect> *blinded);
    // The page image scrolled to its top or its bottom; false when the view
    // or its vertical scroll bar is not shown.
    static bool scrollImage(QAbstractScrollArea *view, bool top);
    // Full screen keeps only the media pane: the save row, the side panes
    // and the entry view go (`canvasShown` remembers whether the entry view
    // showed) and the media pane loses its margins.
    static void hideForFullScreen(QWidget *buttons, QWidget *side, QWidget *canvas, QWidget *media, bool &canvasShown);
    // And back.
    static void showAfterFullScreen(QWidget *buttons, QWidget *side, QWidget *canvas, QWidget *media, bool canvasShown);
    // Full screen asked for (`enter`), left, or with `toggle` switched:
    // the page's panes hidden or shown back around `tell`, which gives the
    // main window the word (true on the way in).
    struct FullScreenPanes
    {
        QWidget *buttons, *side, *canvas, *media;
        bool *canvasShown;
    };
    static void fullScreen(QWidget *form, bool toggle, bool enter, const FullScreenPanes &panes,
        const std::function<void(bool entering)> &tell);
    // The same, the main window told by the page's own signals.
    template <class Page>
    static void fullScreen(Page *form, bool toggle, bool enter, const FullScreenPanes &panes, void (Page::*entered)(),
        void (Page::*left)())
    {
        fullScreen(form, toggle, enter, panes,
            [form, entered, left](bool entering) { (form->*(entering ? entered : left))(); });
    }

    // ---- the resolution button (checked: high resolution) ----
    // The button, its three looks and whether the study offers the high
    // resolution of the page shown.
    struct ResolutionButton
    {
        QAbstractButton *button;
        QIcon high, highUnavailable, standard;
        const bool *highAvailable;
    };
    // The user switched: the button shows the choice while `switched` tells
    // the main window and fetches the page again, then whether the high
    // resolution came.
    static void switchResolution(const ResolutionButton &b, const std::function<void(bool high)> &switched);
    // The main window set the resolution: shown without a toggle.
    static void showResolution(const ResolutionButton &b, bool high);
    // The study tells whether the high resolution is there.
    static void showHighAvailable(const ResolutionButton &b);

    // ---- the preference mask ----
    // Auto-advance and the new queries' use and type.
    static void applyEntryPreference(int mask, QcForm *qcForm);
    // The field colours: coloured fields on a black page, or plain fields on
    // a white or a coloured page.
    static void applyFieldColours(int mask);
    // The entry view and the media pane laid out as the mask asks. `reset`
    // (a first mask, or a toggle layout) shows the entry view alone;
    // otherwise the panes the user opened stay, turned to the mask's
    // orientation, at `sizes` (two equal halves until the user drags).
    // Either way the mask decides which pane comes first.
    // Two equal halves of the panes' extent along the mask's orientation
    // (the splitter's own without one); a pane not laid out yet still gets
    // its half.
    static QList<int> equalHalves(int mask, const QSplitter *splitter, const QWidget *canvas, const QWidget *media);
    static void layOutPanes(int mask, bool reset, QSplitter *splitter, QWidget *canvas, QWidget *media,
        QAbstractButton *mediaBtn, QList<int> &sizes);
};
