/*
 * Checks the results and settings of the message dialogs MesgForm, AskForm and QuestionForm, and
 * which window a modal dialog is stacked over once DialogActivation is installed. For results,
 * whenShown() queues an action, exec() or a static function then blocks, and the action runs
 * inside that dialog's own event loop and closes it. For stacking, most tests use showModal()
 * instead, which returns at once, so that several dialogs can be up together and their transient
 * parents followed with stackedOver(). Answers prepared through the seam are cleared after each
 * test.
 */
#include "HangGuard.h"
#include "OstTest.h"
#include "TestSupport.h"

#include "widgets/AskForm.h"
#include "widgets/DialogActivation.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/QuestionForm.h"

#include <QApplication>
#include <QMainWindow>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

namespace {
// Runs `act` on the active modal dialog once exec() has started.
void whenShown(std::function<void(QDialog *)> act)
{
    // The call must come before exec(), which blocks; the zero timer fires in the event loop that
    // exec() starts. By then whenShown() has returned, so the lambda holds its own copy of `act`.
    // If no modal dialog is up, the check fails and `act` is not run.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(dialog);
    });
}

// Keys go to the widget with the focus, as they would from a keyboard, and to the dialog itself
// when nothing in it has the focus.
void pressKey(QDialog *dialog, Qt::Key key)
{
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key);
}

// QPixmap has no comparison by content, so the pixels are compared as images.
bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return a.toImage() == b.toImage();
}

// Gives null in two cases, when the dialog has no native window yet and when it stands on its own,
// so a test that expects null has to check that the dialog is visible too.
QWindow *shownOver(QDialog &dialog)
{
    return dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr;
}

// A modal dialog shown as the program shows one, without a loop of its own.
void showModal(QDialog &dialog)
{
    // Modality has to be set before show(); on a visible window the change has no effect until it
    // is hidden and shown again.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
}

// The windows the window is stacked over, nearest first, up to the first
// that comes round again (a circle: the window system would follow it for
// ever); `circle` says whether one did.
QList<QWindow *> stackedOver(QWindow *window, bool &circle)
{
    // With a dialog over the main window the list is just that window and `circle` is false. If A
    // is over B and B over A, then starting from A the list holds B, and the walk stops with
    // `circle` true when it meets A again.
    QList<QWindow *> chain;
    circle = false;
    for (QWindow *w = window ? window->transientParent() : nullptr; w; w = w->transientParent()) {
        if (w == window || chain.contains(w)) {
            circle = true;
            break;
        }
        chain << w;
    }
    return chain;
}

} // namespace

class MessageDialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ModalSeam::clear(); }

    void mesgFormPicturesAndLabels()
    {
        const QPixmap info = MesgForm::standardIcon(QMessageBox::Information);
        QCOMPARE(info.size(), QSize(64, 64));
        QVERIFY(!samePicture(info, MesgForm::standardIcon(QMessageBox::Warning)));
        QVERIFY(!samePicture(info, MesgForm::standardIcon(QMessageBox::Critical)));
        // Question and NoIcon have no picture of their own and share the one for Information.
        QVERIFY(samePicture(info, MesgForm::standardIcon(QMessageBox::Question)));
        QVERIFY(samePicture(info, MesgForm::standardIcon(QMessageBox::NoIcon)));

        MesgForm form;
        QVERIFY(!form.testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(form.isModal());
        QVERIFY(form.okBtn->isDefault());
        form.setIcon(QMessageBox::Question);
        QVERIFY(samePicture(form.iconLbl->pixmap(), info));
        // A null pixmap empties the label rather than leaving the last picture in place.
        form.setIcon(QPixmap());
        QVERIFY(form.iconLbl->pixmap().isNull());
        form.setMesg(QStringLiteral("one<br>two"), true);
        // The label stays on AutoText, so whether the message shows as rich text depends on how Qt
        // judges the string itself.
        QVERIFY(Qt::mightBeRichText(form.mesgLbl->text()));
        QCOMPARE(form.mesgLbl->textFormat(), Qt::AutoText);
    }

    void staticShortcutKeepsOkWhenLabelEmpty()
    {
        QString label;
        // The static function makes and owns its dialog, so the label has to be read while the
        // dialog is up. Capturing `label` by reference works because critical() does not return
        // before the dialog is closed.
        whenShown([&label](QDialog *d) {
            label = d->findChild<QPushButton *>(QStringLiteral("okBtn"))->text();
            d->accept();
        });
        MesgForm::critical(nullptr, QStringLiteral("Ostrella - Error"), QStringLiteral("x"), QString());
        QCOMPARE(label, QStringLiteral("&OK"));
    }

    void mesgFormClosedWithDisabledButtonReturnsZero()
    {
        MesgForm form;
        // The OK button cannot be used now, which leaves closing the window as the way out, and
        // that gives 0.
        form.setButtonEnabled(false);
        whenShown([](QDialog *d) { d->close(); });
        QCOMPARE(form.exec(), 0);
        // The seam answers without showing and keeps what would be shown.
        MesgForm::setNextAnswer(1);
        form.setWindowTitle(QStringLiteral("Ostrella - Save"));
        form.setMesg(QStringLiteral("Saving changes. Please wait..."), true);
        QCOMPARE(form.exec(), 1);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Saving changes. Please wait..."));
    }

    void askFormResults_data()
    {
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("expected");
        for (bool swap : { false, true }) {
            const char *s = swap ? "swapped " : "";
            // Swapping turns round the answers of the two buttons, so Yes gives 0 and No gives 1.
            QTest::addRow("%syes", s) << swap << "yes" << 0 << (swap ? 0 : 1);
            QTest::addRow("%sno", s) << swap << "no" << 0 << (swap ? 1 : 0);
            // Escape and closing the window give 0 whether the answers are swapped or not.
            QTest::addRow("%sescape", s) << swap << "escape" << 0 << 0;
            QTest::addRow("%sclose", s) << swap << "close" << 0 << 0;
            // The default button is chosen by number, 0 for No and 1 for Yes, and swapping does
            // not change which button that is. Return on No therefore gives 1 when swapped.
            QTest::addRow("%sreturn on no", s) << swap << "return" << 0 << (swap ? 1 : 0);
            QTest::addRow("%sreturn on yes", s) << swap << "return" << 1 << (swap ? 0 : 1);
        }
    }

    void askFormResults()
    {
        QFETCH(bool, swap);
        QFETCH(QString, action);
        QFETCH(int, defaultButton);
        QFETCH(int, expected);
        AskForm form;
        form.swapYesNo = swap;
        form.setDefaultButton(defaultButton);
        whenShown([action, &form](QDialog *d) {
            if (action == QLatin1String("yes"))
                QTest::mouseClick(form.yesBtn, Qt::LeftButton);
            else if (action == QLatin1String("no"))
                QTest::mouseClick(form.noBtn, Qt::LeftButton);
            else if (action == QLatin1String("escape"))
                pressKey(d, Qt::Key_Escape);
            else if (action == QLatin1String("close"))
                d->close();
            else
                pressKey(d, Qt::Key_Return);
        });
        QCOMPARE(form.exec(), expected);
    }

    void askFormSetters()
    {
        AskForm form;
        // The form is never shown, so isVisible() would be false for any child; isHidden() tells
        // whether the box itself was hidden.
        QVERIFY(form.optChk->isHidden());
        QVERIFY(!form.isOptionSelected());
        QVERIFY(form.noBtn->isDefault());
        // An empty label leaves the text of the button as it is.
        form.setButtonLabel(QString(), QStringLiteral("Exit"));
        QCOMPARE(form.yesBtn->text(), QStringLiteral("&Yes"));
        QCOMPARE(form.noBtn->text(), QStringLiteral("Exit"));
        for (int button : { 0, 2 }) {
            // Yes is made the default first, so that the next call has something to change;
            // without this the check would pass even if the call did nothing.
            form.setDefaultButton(1);
            form.setDefaultButton(button);
            QVERIFY(form.noBtn->isDefault());
            QVERIFY(!form.yesBtn->isDefault());
        }
        const QString before = form.optChk->text();
        // An empty text shows the box but keeps the label it has.
        form.setOptionVisible(true, QString());
        QVERIFY(!form.optChk->isHidden());
        QCOMPARE(form.optChk->text(), before);
        form.setOptionVisible(true, QStringLiteral("Do not show this message again"));
        QCOMPARE(form.optChk->text(), QStringLiteral("Do not show this message again"));
    }

    void askFormStaticsEscape()
    {
        whenShown([](QDialog *d) { pressKey(d, Qt::Key_Escape); });
        QVERIFY(!AskForm::warning(nullptr, QStringLiteral("Ostrella - Warning"), QStringLiteral("i"),
            QStringLiteral("q"), QString(), QString()));
        whenShown([](QDialog *d) { pressKey(d, Qt::Key_Escape); });
        QVERIFY(!AskForm::question(nullptr, QStringLiteral("t"), QStringLiteral("i"), QStringLiteral("q")));
        AskForm::setNextAnswer(1);
        QVERIFY(AskForm::question(nullptr, QStringLiteral("t"), QStringLiteral("info"), QStringLiteral("ask")));
        // The seam records the information and the question as one text, joined by a line break.
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("info\nask"));
    }

    void questionFormResults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("expected");
        // The results are numbered 0 for Yes, 1 for No and 2 for Cancel, and the default button
        // uses the same numbers. Escape and closing the window count as Cancel.
        QTest::newRow("yes") << "yes" << 0 << 0;
        QTest::newRow("no") << "no" << 0 << 1;
        QTest::newRow("cancel") << "cancel" << 0 << 2;
        QTest::newRow("escape") << "escape" << 0 << 2;
        QTest::newRow("close") << "close" << 0 << 2;
        QTest::newRow("return default yes") << "return" << 0 << 0;
        QTest::newRow("return default cancel") << "return" << 2 << 2;
        QTest::newRow("return default no") << "return" << 1 << 1;
    }

    void questionFormResults()
    {
        QFETCH(QString, action);
        QFETCH(int, defaultButton);
        QFETCH(int, expected);
        QStringList labels;
        whenShown([action, &labels](QDialog *d) {
            // The labels are read before the action below closes the dialog. The static function
            // owns the form, so the buttons can be reached only by their object names.
            for (const char *name : { "yesBtn", "noBtn", "cancelBtn" })
                labels << d->findChild<QPushButton *>(QLatin1String(name))->text();
            if (action == QLatin1String("yes") || action == QLatin1String("no") || action == QLatin1String("cancel"))
                QTest::mouseClick(d->findChild<QPushButton *>(action + QLatin1String("Btn")), Qt::LeftButton);
            else if (action == QLatin1String("escape"))
                QTest::keyClick(d, Qt::Key_Escape);
            else if (action == QLatin1String("close"))
                d->close();
            else
                QTest::keyClick(d, Qt::Key_Return);
        });
        // The three empty labels leave the buttons with their own texts, which the last check
        // compares.
        const int got = QuestionForm::question(nullptr, QStringLiteral("Ostrella - Save"), QStringLiteral("i"),
            QStringLiteral("q"), QString(), QString(), QString(), QuestionForm::Buttons(defaultButton));
        QCOMPARE(got, expected);
        QCOMPARE(labels, QStringList({ QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Cancel") }));
    }

    void questionFormKeptInstanceEscapeAnswersCancel()
    {
        QuestionForm form;
        whenShown([&form](QDialog *) { QTest::mouseClick(form.noBtn, Qt::LeftButton); });
        form.exec();
        QCOMPARE(form.choice, 1);
        // The first round left `choice` at 1. Escape has to set it to 2, or a form used again
        // would report the answer given before.
        whenShown([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
        form.exec();
        QCOMPARE(form.choice, 2);
        QuestionForm::setNextAnswer(1);
        QCOMPARE(QuestionForm::question(
                     nullptr, QString(), QString(), QString(), QString(), QString(), QString(), QuestionForm::Yes),
            1);
    }

    void questionFollowsAShortMessageWithoutAGap()
    {
        QuestionForm form;
        form.setMesg(QStringLiteral("Confirmation"), QStringLiteral("Study view lists already locked by monitor"),
            QStringLiteral("Open the view in view mode?"), true);
        form.show();
        // The labels have their final places only after the layout has run for the shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // QRect::bottom() is the last row inside the rectangle, so two labels that touch give a
        // gap of 1: one from 10 to 29, the next from 30.
        const int gap = form.askLbl->geometry().top() - form.infoLbl->geometry().bottom();
        QVERIFY2(gap <= 8, qPrintable(QString::number(gap)));
    }

    // A modal dialog is stacked over the window the user works in, whatever
    // it was made for: none (a message of a run that ended), a window that
    // is hidden, or a window other than the one in use.
    void aDialogGoesOverTheWindowInUse_data()
    {
        QTest::addColumn<int>("parentKind");
        QTest::newRow("no parent") << 0;
        QTest::newRow("a hidden window") << 1;
        QTest::newRow("a page of the window in use") << 2;
        QTest::newRow("another window on screen") << 3;
    }
    void aDialogGoesOverTheWindowInUse()
    {
        QFETCH(int, parentKind);
        DialogActivation::install();
        QMainWindow main;
        auto *page = new QWidget;
        main.setCentralWidget(page);
        main.resize(400, 300);
        main.show();
        QWidget hidden;
        QWidget other;
        if (parentKind == 3)
            other.show();
        QWidget *parent = parentKind == 1 ? &hidden : parentKind == 2 ? page : parentKind == 3 ? &other : nullptr;
        // Two rounds cover two ways to show a dialog: a form made here and run with exec(), and a
        // static function that makes its own.
        for (int asks = 0; asks < 2; ++asks) {
            // The other window may have taken the focus when it was shown, and the dialog closed
            // in the first round had it too, so the main window is made the active one again
            // before each dialog.
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
            QWindow *over = nullptr;
            bool shown = false;
            whenShown([&](QDialog *dialog) {
                // Without this flag, a dialog that never came up could not be told from one with
                // no window under it, as `over` is null in both cases.
                shown = true;
                // The window has to be read here, while the dialog is up: once it is rejected, the
                // dialog made by the static function is out of reach.
                over = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
                dialog->reject();
            });
            if (asks == 0) {
                MesgForm form(parent);
                form.setMesg(QStringLiteral("Completed pages: 2 requested, 2 printed"), true);
                form.exec();
            } else {
                AskForm::question(parent, QStringLiteral("Confirm"), QStringLiteral("OK to continue?"), QString());
            }
            QVERIFY2(shown, asks == 0 ? "the message never showed" : "the question never showed");
            QVERIFY2(over == main.windowHandle(),
                asks == 0 ? "the message is not over the window in use" : "the question is not over the window in use");
        }
    }

    // A dialog that shows while another runs modally goes over that one,
    // the dialog the user must answer first: also when the program is not
    // in use (a run's message that comes while the user works in another
    // program), where over the main window it would lie under the dialog it
    // waits behind.
    void aDialogGoesOverTheModalDialog_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::newRow("the program in use") << true;
        QTest::newRow("the program not in use") << false;
    }
    void aDialogGoesOverTheModalDialog()
    {
        QFETCH(bool, inUse);
        DialogActivation::install();
        QMainWindow main;
        main.resize(400, 300);
        main.show();
        QDialog asking(&main);
        // This dialog stays up without blocking, so that a second one can be shown from the same
        // test.
        showModal(asking);
        QVERIFY(QTest::qWaitForWindowExposed(&asking));
        QCOMPARE(shownOver(asking), main.windowHandle());
        if (!inUse) {
            // Stands in for the user working in another program: with no active window, the dialog
            // cannot find its place by asking which window is in use.
            QApplication::setActiveWindow(nullptr);
            QVERIFY(!QApplication::activeWindow());
        }
        // The message has no parent, so its place over `asking` comes from the stacking rule, not
        // from how it was made.
        QDialog message;
        showModal(message);
        QCOMPARE(shownOver(message), asking.windowHandle());
    }

    // A minimised main window is no window to go over: a dialog stacked for
    // it is minimised with it, out of sight, and the program waits on a
    // dialog the user cannot see. The dialog stands on its own.
    void aDialogIsNotStackedOverAMinimisedMainWindow()
    {
        DialogActivation::install();
        QMainWindow main;
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.showMinimized();
        // The window system may report the new state a little later, so the check is repeated
        // until it holds or times out.
        QTRY_VERIFY(main.isMinimized());
        QDialog message;
        showModal(message);
        // Checked first because shownOver() also gives null for a dialog that has no window yet.
        QVERIFY(message.isVisible());
        QCOMPARE(shownOver(message), nullptr);
    }

    // A dialog hidden and shown again while a dialog shown over it is still
    // up is not stacked over that dialog: each would be stacked over the
    // other, and the next modal dialog would hang the program. It goes over
    // its own window again, and the next dialog shows.
    void aDialogShownAgainIsNotStackedOverTheDialogOverIt()
    {
        const ost::HangGuard guard("aDialogShownAgainIsNotStackedOverTheDialogOverIt", 60);
        DialogActivation::install();
        QMainWindow main;
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QDialog first(&main);
        showModal(first);
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        // Made without a parent, it goes over `first` because that is the modal dialog in front.
        // This is the link that would close a circle if `first` were then stacked over it.
        QDialog over;
        showModal(over);
        QVERIFY(QTest::qWaitForWindowExposed(&over));
        QCOMPARE(shownOver(over), first.windowHandle());

        // Hiding `first` leaves `over` on screen, so when `first` comes back, the modal dialog
        // already up is the one that was stacked over it.
        first.hide();
        showModal(first);
        QVERIFY(first.isVisible() && over.isVisible());
        bool circle = false;
        const QList<QWindow *> chain = stackedOver(first.windowHandle(), circle);
        // A circle left standing would hang the closing of these dialogs too.
        auto untie = qScopeGuard([&first] { first.windowHandle()->setTransientParent(nullptr); });
        QVERIFY2(!circle, "the dialog shown again is stacked over the dialog stacked over it");
        untie.dismiss();
        QCOMPARE(chain, QList<QWindow *>({ main.windowHandle() }));

        QDialog next;
        showModal(next);
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        // Only some window under the new dialog is asked for here, not which one; what counts is
        // that it shows at all.
        QVERIFY(next.windowHandle()->transientParent());
        // The dialogs are hidden in the reverse order of showing, so none is taken away from under
        // another.
        next.hide();
        over.hide();
        first.hide();
    }

    // The same through a chain: a dialog hidden and shown again while two
    // dialogs are stacked over it, one over the other, goes over neither,
    // the nearer or the farther, and over its own window again.
    void aDialogShownAgainIsNotStackedOverAChainOverIt()
    {
        const ost::HangGuard guard("aDialogShownAgainIsNotStackedOverAChainOverIt", 60);
        DialogActivation::install();
        QMainWindow main;
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QDialog first(&main);
        showModal(first);
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QDialog second;
        showModal(second);
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QDialog third;
        showModal(third);
        QVERIFY(QTest::qWaitForWindowExposed(&third));
        bool circle = false;
        // Each new dialog went over the one before it, which gives the full chain third, second,
        // first, main. Without this starting point the check after showing `first` again would
        // prove nothing about the farther dialog.
        QCOMPARE(stackedOver(third.windowHandle(), circle),
            QList<QWindow *>({ second.windowHandle(), first.windowHandle(), main.windowHandle() }));

        first.hide();
        showModal(first);
        QVERIFY(first.isVisible() && second.isVisible() && third.isVisible());
        // Looking at the direct parent alone would not do: `first` over `third` closes a circle
        // through `second`, and only following the chain finds it.
        const QList<QWindow *> chain = stackedOver(first.windowHandle(), circle);
        auto untie = qScopeGuard([&first] { first.windowHandle()->setTransientParent(nullptr); });
        QVERIFY2(!circle, "the dialog shown again is stacked over a dialog stacked over it");
        untie.dismiss();
        QCOMPARE(chain, QList<QWindow *>({ main.windowHandle() }));

        QDialog next;
        showModal(next);
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QVERIFY(next.windowHandle()->transientParent());
        next.hide();
        third.hide();
        second.hide();
        first.hide();
    }

    void closingNeverEndsTheProgram()
    {
        bool quit = false;
        // The signal tells that the program is about to end, without the test having to let it
        // end.
        QMetaObject::Connection c = connect(qApp, &QCoreApplication::aboutToQuit, this, [&quit] { quit = true; });
        whenShown([](QDialog *d) { d->close(); });
        // The message is the only window of the program here, the case in which Qt would normally
        // quit when the last window closes.
        MesgForm::information(nullptr, QStringLiteral("Ostrella - Information"), QStringLiteral("only window"));
        // A quit may be waiting in the event queue, so the events are handled before the flag is
        // read.
        QCoreApplication::processEvents();
        QVERIFY(!quit);
        // The lambda writes to a local variable, and the signal does come when the program really
        // ends, so the connection must not outlive this test.
        disconnect(c);
    }
};

OST_TEST(MessageDialogsTest)
#include "tst_messagedialogs.moc"
