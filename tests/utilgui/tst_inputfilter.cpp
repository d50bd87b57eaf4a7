/*
 * Checks that an event filter on the whole application keeps the "|" character out of text fields
 * unless setAllowPipe permits it for the field. One PipeFilter serves all tests, and a beep
 * handler counts the refusals. The tests for typing, pasting, input methods, drops and the context
 * menu share one data table and run once with the character refused and once with it allowed. The
 * last two switch the filter off and try the edit helpers.
 */
#include "OstTest.h"

#include "util/Beep.h"
#include "util/KeyFilters.h"
#include "util/gui/InputFilter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

// Looks for the object name Qt gives its standard Paste action, since the visible label depends on
// the language. Returns null if the menu has none.
QAction *pasteAction(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste"))
            return action;
    }
    return nullptr;
}

} // namespace

class InputFilterTest : public QObject
{
    Q_OBJECT

    PipeFilter *filter = nullptr;
    // A running total over all tests, so a test compares it with the value it noted before.
    int beeps = 0;

private slots:
    void initTestCase()
    {
        setBeepHandler([this] { ++beeps; });
        filter = new PipeFilter(qApp);
        // Installed on the application object, the filter sees the events of every widget the
        // tests create.
        qApp->installEventFilter(filter);
    }

    void cleanupTestCase()
    {
        qApp->removeEventFilter(filter);
        // The filter is a child of qApp; deleting it here also takes it off its parent, so it is
        // not deleted twice.
        delete filter;
    }

    void typing_data()
    {
        QTest::addColumn<bool>("allowPipe");
        QTest::newRow("plain field") << false;
        QTest::newRow("expression field") << true;
    }
    void typing()
    {
        QFETCH(bool, allowPipe);
        QLineEdit edit;
        setAllowPipe(&edit, allowPipe);
        edit.show();
        const int before = beeps;
        // Keys arrive one by one, so only the "|" is lost and the letters around it stay: "ab",
        // with one beep for the one refused key.
        QTest::keyClicks(&edit, QStringLiteral("a|b"));
        QCOMPARE(edit.text(), allowPipe ? QStringLiteral("a|b") : QStringLiteral("ab"));
        QCOMPARE(beeps - before, allowPipe ? 0 : 1);

        QTextEdit text;
        setAllowPipe(&text, allowPipe);
        text.show();
        QTest::keyClicks(&text, QStringLiteral("x|"));
        QCOMPARE(text.toPlainText(), allowPipe ? QStringLiteral("x|") : QStringLiteral("x"));
    }

    void pasting_data() { typing_data(); }
    void pasting()
    {
        QFETCH(bool, allowPipe);
        QLineEdit edit;
        setAllowPipe(&edit, allowPipe);
        edit.show();
        QApplication::clipboard()->setText(QStringLiteral("1|2"));
        // Both paste shortcuts are tried, so an allowed text arrives twice. A refused one is
        // dropped whole: the field stays empty and does not get "12".
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(edit.text(), allowPipe ? QStringLiteral("1|21|2") : QString());

        edit.clear();
        QApplication::clipboard()->setText(QStringLiteral("12"));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("12"));
        QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());
    }

    void inputMethodAndDrop_data() { typing_data(); }
    void inputMethodAndDrop()
    {
        QFETCH(bool, allowPipe);
        QLineEdit edit;
        setAllowPipe(&edit, allowPipe);
        edit.show();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("a|b"));
        // The committed text comes as a single event and is refused as a whole, unlike typed keys,
        // which leave "ab".
        QApplication::sendEvent(&edit, &commit);
        QCOMPARE(edit.text(), allowPipe ? QStringLiteral("a|b") : QString());

        edit.clear();
        QMimeData mime;
        mime.setText(QStringLiteral("c|d"));
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        // The refusal already shows when the drag enters, before anything is dropped.
        QCOMPARE(enter.isAccepted(), allowPipe);
        // A drop that comes all the same is refused.
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &drop);
        QCOMPARE(edit.text(), allowPipe ? QStringLiteral("c|d") : QString());

        QMimeData clean;
        clean.setText(QStringLiteral("cd"));
        QDragEnterEvent cleanEnter(QPoint(2, 2), Qt::CopyAction, &clean, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &cleanEnter);
        QDropEvent ok(QPointF(2, 2), Qt::CopyAction, &clean, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &ok);
        // The drop point is at the very left, so the new text goes in front of what is there: "cd"
        // before "c|d".
        QCOMPARE(edit.text(), allowPipe ? QStringLiteral("cdc|d") : QStringLiteral("cd"));
    }

    void contextMenuPaste_data() { typing_data(); }
    void contextMenuPaste()
    {
        QFETCH(bool, allowPipe);
        QLineEdit edit;
        setAllowPipe(&edit, allowPipe);
        edit.show();
        QApplication::clipboard()->setText(QStringLiteral("p|q"));

        // The menu the filter shows for a right click: its Paste is checked.
        bool menuSeen = false;
        // The timer is set before the event is sent, because an open menu may hold sendEvent until
        // it is closed. The callback then runs inside the menu's own event loop, triggers Paste
        // and closes it.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuSeen = true;
            if (QAction *paste = pasteAction(menu))
                paste->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&edit, &event);
        if (!allowPipe) {
            QVERIFY(menuSeen);
            QCOMPARE(edit.text(), QString());
        }

        QTextEdit text;
        // The caller owns the returned menu, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(PipeFilter::guardedContextMenu(&text));
        QVERIFY(menu);
        QAction *paste = pasteAction(menu.get());
        QVERIFY(paste);
        // The permission is set after the menu was built, so Paste has to look it up when it is
        // triggered.
        setAllowPipe(&text, allowPipe);
        paste->trigger();
        QCOMPARE(text.toPlainText(), allowPipe ? QStringLiteral("p|q") : QString());
        QVERIFY(!PipeFilter::guardedContextMenu(nullptr));
    }

    void inactiveFilterPassesEverything()
    {
        QLineEdit edit;
        edit.show();
        filter->setActive(false);
        QTest::keyClicks(&edit, QStringLiteral("a|b"));
        // The filter is switched on again before the comparison, since a failed QCOMPARE returns
        // at once and would leave it off for later tests.
        filter->setActive(true);
        QCOMPARE(edit.text(), QStringLiteral("a|b"));
    }

    void editActions()
    {
        QLineEdit edit(QStringLiteral("hello"));
        // Copy and cut act on the selection, so without this line nothing would reach the
        // clipboard.
        edit.selectAll();
        editCopy(&edit);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hello"));
        editCut(&edit);
        QCOMPARE(edit.text(), QString());
        editPaste(&edit);
        QCOMPARE(edit.text(), QStringLiteral("hello"));
        editClear(&edit);
        QCOMPARE(edit.text(), QString());
        // A widget that is no text field, or no widget at all, is left alone.
        QPushButton button(QStringLiteral("text"));
        editCut(&button);
        editClear(nullptr);
        QCOMPARE(button.text(), QStringLiteral("text"));
    }
};

OST_TEST(InputFilterTest)
#include "tst_inputfilter.moc"
