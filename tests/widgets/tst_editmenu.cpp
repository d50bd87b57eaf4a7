/*
 * Drives a VXeditMenu against real editors in a shown window and checks which actions it enables,
 * what its Paste lets through, and what is stopped when keys go straight to an editor. The tests
 * attach one editor at a time with attachWidget(), then open the menu through enabled(), call its
 * slots or send key events. The clipboard and the beep handler are shared by the whole program, so
 * init() sets both up afresh before each test. Refused input is told by a beep, which is why beeps
 * are counted beside the text comparisons.
 */
#include "OstTest.h"

#include "util/Beep.h"
#include "widgets/VXeditMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// Enabled state of the seven actions after the menu is about to open, as
// "UR-C-PLS" style letters (a dot for a disabled action).
QString enabled(VXeditMenu &menu)
{
    // The signal stands in for opening the menu, so the states are read as the user would find
    // them, without a popup on screen.
    emit menu.menu()->aboutToShow();
    // The letters follow the order of actionList(): undo, redo, cut, copy, paste, clear, select
    // all. So "...C..S" means that Copy and Select All are enabled and the other five are not.
    const char letters[] = "URTCPLS";
    QString out;
    for (int i = 0; i < 7; ++i)
        out += menu.actionList().at(i)->isEnabled() ? QLatin1Char(letters[i]) : QLatin1Char('.');
    return out;
}
} // namespace

class EditMenuTest : public QObject
{
    Q_OBJECT
    int beeps = 0;

private slots:
    void init()
    {
        beeps = 0;
        // The handler counts into this object, so cleanup() has to take it off again before the
        // object goes away.
        setBeepHandler([this] { ++beeps; });
        // Text left over from an earlier test would change whether Paste is enabled.
        QApplication::clipboard()->clear();
    }
    void cleanup() { setBeepHandler(nullptr); }

    void actionsInOrder()
    {
        VXeditMenu menu(QStringLiteral("Edit"), nullptr);
        QCOMPARE(menu.menu()->title(), QStringLiteral("&Edit"));
        QStringList labels;
        for (QAction *a : menu.menu()->actions())
            labels << (a->isSeparator() ? QStringLiteral("-") : a->text().section(QLatin1Char('\t'), 0, 0));
        QCOMPARE(labels, QStringList({ "&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "Clear", "-", "Select All" }));
        // The shortcut follows a tab inside the action text, which is why the labels above are cut
        // at the tab. Its native spelling differs by platform, so the expected text is built the
        // same way.
        QCOMPARE(menu.actionList().at(0)->text(),
            QStringLiteral("&Undo\t") + QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText));
        // Separators are not in actionList(), so index 5 is Clear, the action without a shortcut.
        QVERIFY(!menu.actionList().at(5)->text().contains(QLatin1Char('\t')));
        QVERIFY(menu.actions().isEmpty());
    }

    void enabling()
    {
        QWidget window;
        auto *line = new QLineEdit(&window);
        auto *text = new QTextEdit(&window);
        auto *plain = new QPlainTextEdit(&window);
        // The editors are made before show() so that they become visible with the window; the last
        // check of this test shows that a hidden editor gets no enabled action.
        window.show();
        VXeditMenu menu(&window);
        QCOMPARE(enabled(menu), QStringLiteral("......."));

        line->setText(QStringLiteral("hello"));
        line->setReadOnly(true);
        line->setSelection(0, 2);
        QApplication::clipboard()->setText(QStringLiteral("x"));
        menu.attachWidget(line);
        QCOMPARE(enabled(menu), QStringLiteral("...C..S"));
        // Once the whole line is selected, Select All goes off for a QLineEdit; the QTextEdit
        // below keeps it on in the same state.
        line->selectAll();
        QCOMPARE(enabled(menu), QStringLiteral("...C..."));
        line->setReadOnly(false);
        // Undo stays off although the line has text, because QLineEdit::setText() clears the undo
        // history.
        QCOMPARE(enabled(menu), QStringLiteral("..TCPL."));

        text->setPlainText(QStringLiteral("some text"));
        menu.attachWidget(text);
        QCOMPARE(enabled(menu), QStringLiteral("....P.S"));
        text->selectAll();
        QCOMPARE(enabled(menu), QStringLiteral("..TCPLS"));
        menu.slotClear();
        QVERIFY(text->toPlainText().isEmpty());

        // A QPlainTextEdit gets no enabled action even though it is visible and the clipboard
        // holds text.
        menu.attachWidget(plain);
        QCOMPARE(enabled(menu), QStringLiteral("......."));
        line->hide();
        menu.attachWidget(line);
        QCOMPARE(enabled(menu), QStringLiteral("......."));
    }

    void menuPasteChecks_data()
    {
        QTest::addColumn<bool>("noPipe");
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("beepCount");
        QTest::newRow("pipe refused") << true << false << "a|b"
                                      << "" << 2;
        QTest::newRow("pipe allowed") << false << false << "a|b"
                                      << "a|b" << 0;
        QTest::newRow("accent passes unicode check")
            << true << false << QString::fromUtf8("café") << QString::fromUtf8("café") << 0;
        QTest::newRow("accent refused as ascii") << true << true << QString::fromUtf8("café") << "" << 2;
        QTest::newRow("tab refused as ascii") << true << true << "a\tb"
                                              << "" << 2;
        QTest::newRow("plain ascii") << true << true << "abc"
                                     << "abc" << 0;
    }

    void menuPasteChecks()
    {
        QFETCH(bool, noPipe);
        QFETCH(bool, ascii);
        QFETCH(QString, clip);
        QFETCH(QString, result);
        QWidget window;
        auto *line = new QLineEdit(&window);
        auto *text = new QTextEdit(&window);
        window.show();
        VXeditMenu menu(&window, noPipe, ascii);
        QApplication::clipboard()->setText(clip);
        menu.attachWidget(line);
        menu.slotPaste();
        QCOMPARE(line->text(), result);
        menu.attachWidget(text);
        menu.slotPaste();
        QCOMPARE(text->toPlainText(), result);
        QFETCH(int, beepCount);
        // The same clipboard text was pasted into two editors, so a refused row with beepCount 2
        // ends at 4 beeps.
        QCOMPARE(beeps, 2 * beepCount);
    }

    void guardRefusesTypedAndKeyPastedPipe()
    {
        QWidget window;
        auto *line = new QLineEdit(&window);
        auto *text = new QTextEdit(&window);
        window.show();
        VXeditMenu menu(&window, true, true);
        menu.attachWidget(line);
        QTest::keyClicks(line, QStringLiteral("a|b"));
        QCOMPARE(line->text(), QStringLiteral("ab"));
        QCOMPARE(beeps, 1);

        QApplication::clipboard()->setText(QStringLiteral("x|y"));
        // Each key paste is refused whole with one beep, giving 1 + 2 = 3, whereas a refusal by
        // the menu's Paste gives two beeps.
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(line->text(), QStringLiteral("ab"));
        QCOMPARE(beeps, 3);

        // Only the menu's Paste applies the ASCII check.
        QApplication::clipboard()->setText(QString::fromUtf8("é"));
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(line->text(), QString::fromUtf8("abé"));

        // The guard stays on an earlier editor and looks at the kind of the
        // editor attached now.
        menu.attachWidget(text);
        // Both pipes are refused, the one sent to the text edit's viewport and the one typed into
        // the line edit attached before, so the count goes from 3 to 5.
        QTest::keyClicks(text->viewport(), QStringLiteral("|"));
        QTest::keyClicks(line, QStringLiteral("|"));
        QCOMPARE(beeps, 5);
        QApplication::clipboard()->setText(QStringLiteral("p|q"));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(text->toPlainText().isEmpty());
    }

    void guardOffTypesPipe()
    {
        QWidget window;
        auto *line = new QLineEdit(&window);
        window.show();
        VXeditMenu menu(&window, false, false);
        menu.attachWidget(line);
        QTest::keyClicks(line, QStringLiteral("a|b"));
        QCOMPARE(line->text(), QStringLiteral("a|b"));
        QCOMPARE(beeps, 0);
    }
};

OST_TEST(EditMenuTest)
#include "tst_editmenu.moc"
