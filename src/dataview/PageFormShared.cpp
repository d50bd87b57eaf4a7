/*
 * Drives query and reason dialogs, the help line, save-button focus, pane layout and preference
 * settings for the pages that call it. It keeps no members: the functions work on the widgets and
 * records passed in, on EDC's shared focus state and on the shared field colours. What must
 * outlast a call, such as the help window, the pane sizes or whether the entry view was shown, is
 * written back through the caller's references and pointers. The query dialogs follow a fixed
 * order: bind field and record, select the problem code, and only then set options or run. The
 * focus functions return a bool that tells the caller whether it must place the focus itself.
 */
#include "dataview/PageFormShared.h"

#include "app/core/AppInfo.h"
#include "editcheck/EcHandler.h"
#include "editcheck/EcInterp.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/FieldWidget.h"
#include "media/gui/MediaStack.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "qc/gui/QcForm.h"
#include "qc/gui/ReplyQuery.h"
#include "router/core/RoutedImages.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/DataView.h"
#include "widgets/MesgForm.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>

// ---- titles ----

QString PageFormShared::runningCheck()
{
    // The buffer is read anew on each call, so a title names whatever check it holds at that
    // moment.
    return QString::fromStdString(exec_data.callbuf);
}

QString PageFormShared::ecTitle(const QString &builtin)
{
    return AppInfo::clientName() + QStringLiteral(" - ") + builtin + QStringLiteral(": ") + runningCheck();
}

QString PageFormShared::ecReasonTitle()
{
    return AppInfo::clientName() + QStringLiteral(" - vxaddreason: ") + runningCheck();
}

int PageFormShared::editedProblem(const qcedit_data *options)
{
    // The array must end with an entry of position -1, which is the only thing that stops the
    // loop. The first entry at position 14 decides: " 12 " gives 12, while a null or non-numeric
    // value gives 0, the same as no entry at all.
    for (const qcedit_data *o = options; o && o->position != -1; ++o) {
        if (o->position == 14)
            return QString::fromUtf8(o->value ? o->value : "").trimmed().toInt();
    }
    return 0;
}

// ---- the edit checks' dialogs ----

bool PageFormShared::ecAddQuery(QcForm &form, FieldWidget *w, Record *r, int code, const QString &text, int type,
    int use, const QString &note, const QString &builtin)
{
    form.setFieldWidget(w, r, QC_MODE_ADD);
    // A code the form does not take ends the call with false, before options are set or a window
    // is shown.
    if (!form.setEditProb(code))
        return false;
    form.setEcOptions(code, text, type, use, note);
    form.setWindowTitle(ecTitle(builtin));
    return form.exec() == QDialog::Accepted;
}

bool PageFormShared::ecReplyQuery(ReplyQuery &reply, FieldWidget *w, Record *r, int code, const QString &text, int type,
    int use, const QString &note, const QString &builtin)
{
    reply.setFieldWidget(w, r);
    if (!reply.setEditProb(code))
        return false;
    reply.setEcOptions(code, text, type, use, note);
    reply.setWindowTitle(ecTitle(builtin));
    return reply.showEcDialog();
}

// With `ask` the result tells whether the user accepted. Without it, true means that the code was
// found and the step was run.
bool PageFormShared::ecModifyQuery(
    QcForm &form, FieldWidget *w, Record *r, const qcedit_data *options, const QString &builtin, bool ask)
{
    form.setFieldWidget(w, r, QC_MODE_EDIT);
    // The code is not a parameter here but comes out of the options, so a list without one asks
    // the form for problem 0.
    if (!form.setEditProb(editedProblem(options)))
        return false;
    form.setEcOptions(options);
    form.setWindowTitle(ecTitle(builtin));
    if (ask)
        return form.exec() == QDialog::Accepted;
    // Options that delete the query make it a deletion; without the user
    // nobody is there to confirm it.
    if (form.currentMode() == QC_MODE_DELETE)
        form.ecDeleteQc();
    else
        form.slotOk();
    return true;
}

bool PageFormShared::ecDeleteQuery(QcForm &form, FieldWidget *w, int code, Record *r, const QString &builtin, bool ask)
{
    form.setFieldWidget(w, r, QC_MODE_DELETE);
    if (!form.setEditProb(code))
        return false;
    form.setWindowTitle(ecTitle(builtin));
    if (ask)
        return form.exec() == QDialog::Accepted;
    form.ecDeleteQc();
    return true;
}

// Both branches read the text back from the form, so the caller gets what the form holds at the
// end, which the user may have edited, and not `text`. A dialog turned down gives an empty string.
QString PageFormShared::ecAddReason(
    ReasonForm &form, FieldWidget *w, Record *r, EDC_Work mode, int level, const QString &text, bool ask)
{
    form.setFieldWidget(w, r, mode, level);
    form.setEcOptions(text);
    form.setWindowTitle(ecReasonTitle());
    if (ask) {
        form.setMinimumSize(form.sizeHint());
        form.resize(form.sizeHint());
        if (form.exec() == QDialog::Accepted)
            return form.getReasonText();
    } else if (form.ecAddReason()) {
        return form.getReasonText();
    }
    return QString();
}

// ---- the user's dialogs ----

namespace {

// The user's dialogs return silently on a null record or one without fields, since there is no
// field to work on.
bool hasFields(const Record *r)
{
    return r && r->count() > 0;
}

} // namespace

// For QC_MODE_ADD the `code` argument is ignored and 0 is passed on. The panel is moved to the
// code the form reports after exec(), not to the one passed in.
void PageFormShared::runQueryDialog(
    QcForm *form, DataView *queries, EDC_Work mode, int level, FieldWidget *w, Record *r, int qcMode, int code)
{
    if (!form || !w || !hasFields(r))
        return;
    const QcMode m = QcMode(qcMode);
    form->setWorkModeLevel(mode, level);
    form->setFieldWidget(w, r, m);
    // A dialog that found no query of the code would edit nothing.
    if (!form->setEditProb(m == QC_MODE_ADD ? 0 : code))
        return;
    if (form->exec() == QDialog::Accepted && queries)
        queries->setCurrentCode(form->getEditProb());
}

void PageFormShared::runReplyDialog(
    ReplyQuery &reply, DataView *queries, EDC_Work mode, int level, FieldWidget *w, Record *r, int code)
{
    if (!w || !hasFields(r))
        return;
    reply.workMode = mode;
    reply.signLevel = level;
    // Cleared on each run, so that a reply object left in edit-check mode opens here in the user's
    // mode.
    reply.ecMode = false;
    reply.setFieldWidget(w, r);
    if (!reply.setEditProb(code))
        return;
    // Read before exec(), so the panel goes to the query the dialog opened on, whatever the dialog
    // holds once it has closed.
    const int shown = reply.getEditProb();
    if (reply.exec() == QDialog::Accepted && queries)
        queries->setCurrentCode(shown);
}

void PageFormShared::runReasonDialog(
    ReasonForm *form, DataView *queries, EDC_Work mode, int level, FieldWidget *w, Record *r, int code)
{
    if (!form || !w || !hasFields(r))
        return;
    form->setFieldWidget(w, r, mode, level);
    form->setWindowTitle(AppInfo::clientName() + tr(" - Reason for Data Value"));
    form->setMinimumSize(form->sizeHint());
    form->resize(form->sizeHint());
    if (form->exec() == QDialog::Accepted && queries)
        queries->setCurrentCode(code);
}

QPixmap PageFormShared::crossedCircle(const QWidget *w)
{
    return w->style()
        ->standardPixmap(QStyle::SP_BrowserStop)
        .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// `enable` and `allowed` work independently: a refused permission replaces the tip and its
// picture, but whether the button is enabled follows `enable` alone.
void PageFormShared::setReplyPermission(DataView *panel, bool enable, bool allowed, const QString &tip)
{
    if (!panel)
        return;
    if (allowed)
        panel->setReplyToolTip(tip, QPixmap());
    else
        panel->setReplyToolTip(tr("Permission denied"), QPixmap(QStringLiteral(":/recordtree/circle_x_xpm")));
    panel->setReplyEnabled(enable);
}

// ---- deleting a reason ----

QString PageFormShared::reasonDeletionMessage(FieldWidget *w, bool revertNote)
{
    const Field *f = w ? w->getField() : nullptr;
    // The message is rich text, so the description is escaped and a "<" in it shows as typed.
    // Without a widget or a field the name is left empty.
    QString message = tr("You are about to delete reason for data value:")
        + tr("<br><b>Field:</b> %1").arg(f ? f->getDesc().toHtmlEscaped() : QString());
    if (revertNote)
        message += tr("<br><br>The unsaved query which was auto-resolved by this reason will be reverted to its "
                      "previous status.");
    return message;
}

bool PageFormShared::hasDeletableReason(Record *r, int n)
{
    // The sign of `n` is tested here because the calls below cast it to unsigned, where -1 would
    // become a huge field number.
    Record *work = r && n >= 0 ? r->getNewRecPtr() : nullptr;
    // The deletion travels in the working copy; without one it could never
    // reach the server.
    if (!work)
        return false;
    // A stored reason, an unsaved one or both will do. A working reason with status 4, the mark
    // deleteReason() sets, turns the answer to no, so deleting twice has no further effect.
    RSN_record *saved = r->getRSN(unsigned(n), true);
    RSN_record *unsaved = work->getRSN(unsigned(n), true);
    // A deletion already in the working copy hides the stored reason.
    return (saved || unsaved) && !(unsaved && unsaved->status == 4);
}

RSN_record *PageFormShared::deleteReason(Record *r, int n, int studyNumber)
{
    // Past this test the working copy exists and at least one of the two reasons does, which is
    // why the pointers below are used without a check.
    if (!hasDeletableReason(r, n))
        return nullptr;
    Record *work = r->getNewRecPtr();
    RSN_record *saved = r->getRSN(unsigned(n), true);
    RSN_record *deleted = nullptr;
    // The stored reason decides the case even when the working copy holds one too, so the deletion
    // is built from the stored reason and not from an unsaved edit. The stored record itself is
    // not changed.
    if (saved) {
        // The server's reason goes as a deletion of its own copy.
        deleted = new RSN_record(saved->getRecordString(r, studyNumber));
        deleted->changed = true;
        deleted->added = false;
        work->addRSN(deleted);
    } else {
        // A reason the server never had leaves nothing to send.
        deleted = work->getRSN(unsigned(n), true);
        deleted->changed = false;
        deleted->added = false;
    }
    deleted->status = 4;
    // Queries this reason had resolved would otherwise stay resolved with no reason behind them.
    // Those resolved in another way are left alone.
    for (QC_record *q : work->getQcList(unsigned(n))) {
        if (q->resolveMethod == QC_RESOLVE_REASON)
            q->revertAutoResolveByRsn();
    }
    return deleted;
}

bool PageFormShared::confirmReasonDeletion(QWidget *parent, const QString &message)
{
    AskForm ask(parent);
    ask.setMesg(
        AppInfo::clientName() + tr(" - Confirm"), message, tr("Are you sure you want to delete this reason?"), true);
    ask.setButtonLabel(tr("Yes, Delete It"), tr("No, Do Not Delete"));
    ask.setMinimumSize(ask.sizeHint());
    // Only the result 1 confirms; whatever else exec() returns keeps the reason.
    return ask.exec() == 1;
}

void PageFormShared::sayRouteStopped(QWidget *parent, const RouteStop &stop, int toStudy)
{
    MesgForm box(parent);
    box.setWindowTitle(AppInfo::clientName() + tr(" - Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(stop.text(toStudy), true);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}

// ---- the help line ----

QString PageFormShared::plainText(const QString &text)
{
    // Only text that looks like HTML goes through the document. Plain text parsed as HTML would
    // lose its line breaks and runs of spaces.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

void PageFormShared::showLine(QLineEdit *line, const QString &text, const QString &tip)
{
    // The line shows text and is not typed in: one already showing it from
    // its start is left as it stands.
    if (line->text() != text || line->cursorPosition() != 0 || line->hasSelectedText()) {
        line->setText(text);
        // setText() leaves the cursor at the end, which would show the tail of a text longer than
        // the line.
        line->setCursorPosition(0);
    }
    // Checked apart from the text, because the two can differ: for help in HTML the line shows the
    // plain form while the tip keeps the markup.
    showTip(line, tip);
}

void PageFormShared::showTip(QWidget *w, const QString &tip)
{
    if (w->toolTip() != tip)
        w->setToolTip(tip);
}

namespace {

QLatin1String ecHelpPrefix()
{
    return QLatin1String("EC_HELP:");
}

} // namespace

bool PageFormShared::isEcHelp(const QString &text)
{
    // The match is case sensitive and only at the very start, so a leading space makes the text
    // ordinary help.
    return text.startsWith(ecHelpPrefix());
}

bool PageFormShared::showHelp(const QString &text, QWidget *page, DispForm *&helpWin, EmailForm *mail,
    QToolButton *icon, QLineEdit *line, QString &help)
{
    const bool ecHelp = isEcHelp(text);
    if (ecHelp) {
        // "EC_HELP:Enter the weight" leaves "Enter the weight".
        help = text.mid(ecHelpPrefix().size());
        // The pointer is the caller's, taken by reference: the window made here is stored there
        // and reused by later calls, and execHelpWindow() does nothing until it exists.
        if (!helpWin) {
            helpWin = new DispForm(page);
            helpWin->setEmailWin(mail);
            helpWin->setShowPrint(true, false);
            helpWin->setWindowTitle(AppInfo::clientName() + tr(" - vxhelp"));
        }
        // An edit check's HTML goes to the help window's text browser, which
        // runs nothing and loads nothing from outside.
        helpWin->setText(help, !isHtmlText(help), false);
        icon->show();
        showLine(line, plainText(help), help);
    } else {
        // The help window is not touched here, so it keeps the last edit check's help while the
        // icon is hidden.
        help.clear();
        icon->hide();
        showLine(line, plainText(text), text);
    }
    return ecHelp;
}

void PageFormShared::showFieldHelp(const QString &text, QWidget *page, DispForm *&helpWin, EmailForm *mail,
    QToolButton *icon, QLineEdit *line, const std::function<void(const QString &help, const QString &desc)> &fieldHelp)
{
    QString help;
    if (!showHelp(text, page, helpWin, mail, icon, line, help))
        return;
    FieldWidget *w = EDC::currentField();
    if (w && w->getField())
        fieldHelp(help, w->getField()->getDesc());
    else
        fieldHelp(QString(), QString());
}

void PageFormShared::execHelpWindow(DispForm *helpWin)
{
    if (helpWin)
        helpWin->exec();
}

// ---- the focus along the save buttons ----

void PageFormShared::releaseFieldFocus(bool clearFocus)
{
    // The direction is saved first and put back last, so whatever the calls in between do to it
    // does not reach the caller.
    const int direction = EDC::getEcDirection();
    if (clearFocus) {
        if (QWidget *editor = EDC::currentFocus())
            editor->clearFocus();
    }
    EDC::highlightField(nullptr, false);
    EDC::resetField();
    EDC::setEcDirection(direction);
}

QPushButton *PageFormShared::saveButtonStep(
    QObject *from, bool forward, QPushButton *final, QPushButton *incomplete, QPushButton *pending, bool &known)
{
    // A button the page does not have counts as a disabled one, so null may be passed for each of
    // the three.
    const auto enabled = [](QPushButton *b) { return b && b->isEnabled() ? b : nullptr; };
    known = true;
    // The second test keeps a null `from` from matching a missing button. Going forward from final
    // with incomplete disabled, the step lands on pending; from pending it gives null with `known`
    // true, which means the end of the row.
    if (from == final && final) {
        if (!forward)
            return nullptr;
        if (QPushButton *b = enabled(incomplete))
            return b;
        return enabled(pending);
    }
    if (from == incomplete && incomplete)
        return forward ? enabled(pending) : enabled(final);
    if (from == pending && pending) {
        if (forward)
            return nullptr;
        if (QPushButton *b = enabled(incomplete))
            return b;
        return enabled(final);
    }
    known = false;
    return nullptr;
}

// On false the field has already been released and no widget has been given the focus, so the
// caller must place it.
bool PageFormShared::focusOutFirstField(const std::function<QPushButton *()> &target)
{
    releaseFieldFocus(true);
    QPushButton *b = target();
    if (!b)
        return false;
    b->setFocus(Qt::OtherFocusReason);
    return true;
}

bool PageFormShared::focusOutLastField(const std::function<QPushButton *()> &target, QAbstractScrollArea *image)
{
    releaseFieldFocus(!EDC::isEcMoveField());
    QPushButton *b = target();
    if (!b)
        return false;
    // The image moves only when a button takes the focus. `image` is used without a check, so it
    // must not be null when target() can give a button.
    QScrollBar *bar = image->verticalScrollBar();
    bar->setValue(bar->maximum());
    b->setFocus(Qt::OtherFocusReason);
    return true;
}

// False covers two cases: the focus was moved to the next button here, or `button` is neither one
// of the three nor `lost` and nothing was done. On true the caller has to move the focus on.
bool PageFormShared::leaveSaveButton(
    QObject *button, bool forward, QPushButton *final, QPushButton *incomplete, QPushButton *pending, QWidget *lost)
{
    auto *from = qobject_cast<QWidget *>(button);
    if (!from)
        return false;
    bool known = false;
    if (QPushButton *next = saveButtonStep(from, forward, final, incomplete, pending, known)) {
        next->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A null step with `known` true is the end of the row and goes on below. `from` is not null
    // here, so with a null `lost` an unknown button stops at this test.
    if (!known && from != lost)
        return false;
    from->clearFocus();
    // Leaving final forwards with the other two disabled sets the direction to 1; leaving it
    // backwards sets -1.
    if (from != lost)
        EDC::setEcDirection(forward ? 1 : -1);
    return true;
}

// ---- the page image beside the entry view ----

void PageFormShared::refetchAtResolution(
    Study *study, bool high, Record *record, bool mediaShown, MediaStack *media, QList<QRect> *blinded)
{
    if (!study)
        return;
    // Only a received page shown beside the entry view is fetched again.
    QString image;
    if (record && record->count() > 0 && mediaShown && isFaxImage(record->getImageName()))
        image = record->getImageName();
    // The study is told of the switch even when no page qualified and `image` stayed empty. The
    // image is drawn again only when that call returns true.
    if (study->switchResolution(high, image) && isFaxImage(image) && media)
        media->viewMedia(image, blinded);
}

bool PageFormShared::scrollImage(QAbstractScrollArea *view, bool top)
{
    QScrollBar *bar = view ? view->verticalScrollBar() : nullptr;
    if (!bar || !view->isVisible() || !bar->isVisible())
        return false;
    bar->setValue(top ? bar->minimum() : bar->maximum());
    return true;
}

void PageFormShared::hideForFullScreen(
    QWidget *buttons, QWidget *side, QWidget *canvas, QWidget *media, bool &canvasShown)
{
    buttons->hide();
    side->hide();
    // This has to be read before hide() below. isHidden() is true only for a widget hidden itself,
    // so an entry view whose page is not on screen still counts as shown.
    canvasShown = !canvas->isHidden();
    canvas->hide();
    if (QLayout *l = media->layout())
        l->setContentsMargins(0, 0, 0, 0);
}

void PageFormShared::showAfterFullScreen(
    QWidget *buttons, QWidget *side, QWidget *canvas, QWidget *media, bool canvasShown)
{
    side->show();
    buttons->show();
    // An entry view that was hidden before full screen stays hidden afterwards.
    if (canvasShown)
        canvas->show();
    // The margins return as a fixed 1 on each side, not as a remembered value.
    if (QLayout *l = media->layout())
        l->setContentsMargins(1, 1, 1, 1);
}

// ---- the preference mask ----

void PageFormShared::applyEntryPreference(int mask, QcForm *qcForm)
{
    EDC::setAutoAdvanceField(mask & pagepref::AutoAdvance);
    // A clear bit is a choice as well. A mask of 0x280 turns on auto-advance (0x200) and internal
    // use (0x80), and since 0x100 is missing new queries get the clarification type.
    if (qcForm)
        qcForm->setNewQcPreference(mask & pagepref::InternalQuery ? QC_USE_INTERNAL : QC_USE_EXTERNAL,
            mask & pagepref::CorrectionQuery ? QC_TYPE_CORRECTION : QC_TYPE_CLARIFICATION);
}

void PageFormShared::applyFieldColours(int mask)
{
    EdcColor &colours = fieldColor();
    // This bit wins over WhitePage: 0x18 holds both and gives mode 0 with the black background.
    // Both fields are set in each branch, so nothing remains of an earlier mask.
    if (mask & pagepref::PlainFields) {
        colours.background_mode = 0;
        colours.black_background = true;
    } else {
        colours.background_mode = mask & pagepref::WhitePage ? 1 : 2;
        colours.black_background = false;
    }
}

QList<int> PageFormShared::equalHalves(int mask, const QSplitter *splitter, const QWidget *canvas, const QWidget *media)
{
    int total = 0;
    if (mask & pagepref::AboveBelow)
        total = canvas->width() + media->width();
    else if (mask & pagepref::SideBySide)
        total = canvas->height() + media->height();
    else
        total = splitter->orientation() == Qt::Vertical ? canvas->height() + media->height()
                                                        : canvas->width() + media->width();
    // A size of 0 would collapse a pane in the splitter, so each half is at least 1. Extents of
    // 640 and 0 give 320 and 320, and two panes without any extent give 1 and 1.
    const int half = qMax(total / 2, 1);
    return { half, half };
}

void PageFormShared::layOutPanes(int mask, bool reset, QSplitter *splitter, QWidget *canvas, QWidget *media,
    QAbstractButton *mediaBtn, QList<int> &sizes)
{
    // Each of these constants joins two bits, and either one is enough. 0x4000000 alone makes
    // `sideBySide` true and, being part of MediaFirst too, also puts the media pane first.
    const bool aboveBelow = mask & pagepref::AboveBelow;
    const bool sideBySide = mask & pagepref::SideBySide;
    if (reset) {
        // With neither layout in the mask the splitter keeps the orientation it has, unlike the
        // branch below, which then turns it horizontal.
        if (aboveBelow)
            splitter->setOrientation(Qt::Vertical);
        else if (sideBySide)
            splitter->setOrientation(Qt::Horizontal);
        // Unchecked before the panes are set, so that hide() and show() have the last word over a
        // slot directly connected to the button.
        mediaBtn->setChecked(false);
        media->hide();
        canvas->show();
    } else {
        const bool canvasShown = !canvas->isHidden();
        const bool mediaShown = !media->isHidden();
        // The list belongs to the caller. Once filled it is used again by later calls, along with
        // whatever the caller has stored in it since.
        if (sizes.isEmpty())
            sizes = equalHalves(mask, splitter, canvas, media);
        splitter->setOrientation(aboveBelow ? Qt::Vertical : Qt::Horizontal);
        if (canvasShown)
            canvas->show();
        if (mediaShown) {
            media->show();
            mediaBtn->setChecked(true);
            // Sizes are applied only when the media pane is open, as a single pane has nothing to
            // share.
            splitter->setSizes(sizes);
        }
    }
    QWidget *first = mask & pagepref::MediaFirst ? media : canvas;
    // insertWidget() moves a pane that is already in the splitter, so the other one becomes the
    // second. The test avoids a needless move.
    if (splitter->widget(0) != first)
        splitter->insertWidget(0, first);
}

void PageFormShared::fullScreen(QWidget *form, bool toggle, bool enter, const FullScreenPanes &panes,
    const std::function<void(bool entering)> &tell)
{
    // The state is taken before tell() runs, since that call may change it. With `toggle` and
    // `enter` both false, a window that is not full screen is left alone, and so `canvasShown` is
    // not read without a preceding hide.
    const bool isFull = form->window()->isFullScreen();
    // Asking for full screen again leaves it.
    if (toggle || enter)
        enter = !isFull;
    if (enter) {
        hideForFullScreen(panes.buttons, panes.side, panes.canvas, panes.media, *panes.canvasShown);
        tell(true);
    } else if (isFull) {
        // The order mirrors the way in: there the panes are hidden before the main window is told,
        // here they return after it, so they are out of the way during both calls.
        tell(false);
        showAfterFullScreen(panes.buttons, panes.side, panes.canvas, panes.media, *panes.canvasShown);
    }
}

// ---- the resolution button ----

void PageFormShared::switchResolution(const ResolutionButton &b, const std::function<void(bool high)> &switched)
{
    // While `switched` runs, a checked button shows the unavailable look. The flag behind
    // `highAvailable` is a pointer so that it can be read afterwards, when the callback may have
    // changed it.
    const bool high = b.button->isChecked();
    b.button->setIcon(high ? b.highUnavailable : b.standard);
    switched(high);
    if (high)
        b.button->setIcon(*b.highAvailable ? b.high : b.highUnavailable);
}

void PageFormShared::showResolution(const ResolutionButton &b, bool high)
{
    // Without the blocker setChecked() would emit the button's signals, and a resolution set from
    // outside would look like a switch by the user.
    const QSignalBlocker quiet(b.button);
    b.button->setChecked(high);
    // High resolution starts with the unavailable look here too, until showHighAvailable() is
    // called with the flag set.
    b.button->setIcon(high ? b.highUnavailable : b.standard);
}

void PageFormShared::showHighAvailable(const ResolutionButton &b)
{
    // An unchecked button keeps its standard look, whatever the flag says.
    if (b.button->isChecked())
        b.button->setIcon(*b.highAvailable ? b.high : b.highUnavailable);
}
