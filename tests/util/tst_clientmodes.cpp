/*
 * Checks the client's process-wide modes, its stored settings and command log, the filters for
 * typed and pasted text, and the input font and page scaling helpers. Much of what is tested is
 * global state that outlives a single call, so slots put back what they change or compare against
 * a value read first. Settings go to a temporary folder, set up before the other slots of the
 * first class run. The filters are judged by their result and by how far the running beep count
 * moves.
 */
#include "OstTest.h"

#include "util/Beep.h"
#include "util/ClientModes.h"
#include "util/KeyFilters.h"
#include "util/ScreenFonts.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

class ClientModeTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Qt Test runs this slot first. The path must be set before a QSettings object is created,
    // since it has no effect on existing ones; without it the slots below would write to the
    // user's real settings.
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("native")));
    }

    void flagsAndBits()
    {
        QVERIFY(!isWebClient() && !isCmdClient() && !isDEdavorClient() && !isVXpdfpkgClient());
        setShowDashView(true);
        QVERIFY(isShowDashView());
        // The flag is global, so it is put back for whatever runs next.
        setShowDashView(false);

        // Bits 0 and 2 are set. Positions 32 and 40 lie outside the word and must leave it alone,
        // as a shift that wide is undefined in C++.
        unsigned word = 0x5;
        setBit(&word, 32, true);
        clearBit(&word, 40);
        QCOMPARE(word, 0x5u);
        QVERIFY(!testBit(&word, 32));
        setBit(&word, 31, true);
        QVERIFY(testBit(&word, 31));
        clearBit(&word, 0);
        // 0x5 with bit 31 set and bit 0 cleared leaves bits 31 and 2.
        QCOMPARE(word, 0x80000004u);

        // Holds only while nothing in the process has saved a title yet.
        QVERIFY(getMainWindowTitle().isNull());
        saveMainWindowTitle(QStringLiteral("Ostrella - Trial"));
        QCOMPARE(getMainWindowTitle(), QStringLiteral("Ostrella - Trial"));

        // The value 2 is taken; 3 and -1 are out of range and leave it standing.
        setReviewSplitMode(2);
        setReviewSplitMode(3);
        setReviewSplitMode(-1);
        QCOMPARE(getReviewSplitMode(), 2);
    }

    void keyValueStoreAndLog()
    {
        QCOMPARE(getKeyValue(QStringLiteral("Other"), QStringLiteral("never")), QString());
        putKeyValue(QStringLiteral("Other"), QStringLiteral("Server"), QStringLiteral("a|b"));
        // A separate QSettings object shows under which organisation, application and key the
        // value was stored.
        QSettings second(
            QSettings::NativeFormat, QSettings::UserScope, settingsOrganisation(), QStringLiteral("Other"));
        QCOMPARE(second.value(QStringLiteral("Server")).toString(), QStringLiteral("a|b"));
        QCOMPARE(getKeyValue(QStringLiteral("Other"), QStringLiteral("Server")), QStringLiteral("a|b"));

        const QString logPath = dir.filePath(QStringLiteral("cmd.log"));
        FILE *log = std::fopen(logPath.toLocal8Bit().constData(), "w");
        QVERIFY(log);
        setLogCmd(log);
        logCmdMsg("Error: %s\n", "disk full");
        // Closing flushes the text, so the file can be read below. The log must then be set to
        // null before another message is written, because it would still point to the closed
        // stream.
        std::fclose(log);
        setLogCmd(nullptr);
        QFile file(logPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The first line goes on with the time, so just its beginning is compared.
        QVERIFY(lines.at(0).startsWith(QStringLiteral("The following error occurred at ")));
        QCOMPARE(lines.at(1), QStringLiteral("Error: disk full"));
    }
};

OST_TEST(ClientModeTest)

class KeyFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void pipeRule()
    {
        QObject o;
        QVERIFY(!isAllowPipe(nullptr));
        // Forbidding the bar on an object that never allowed it must not create the property;
        // isValid() tells an absent property from one holding false.
        setAllowPipe(&o, false);
        QVERIFY(!o.property("VX_allow_pipe").isValid());
        setAllowPipe(&o, true);
        QVERIFY(isAllowPipe(&o));

        // The count runs on through the whole process, so differences are compared, not totals.
        const int beeps = beepCount();
        QVERIFY(isValidUtfPaste(QStringLiteral("a|b"), false));
        // The flag refuses the bar alone: accented and Japanese characters still pass.
        QVERIFY(isValidUtfPaste(QString::fromUtf8("caf\xc3\xa9 \xe6\x97\xa5"), true));
        QCOMPARE(beepCount(), beeps);
        QVERIFY(!isValidUtfPaste(QStringLiteral("a|b"), true));
        QCOMPARE(beepCount(), beeps + 1);

        QKeyEvent pipe(QEvent::KeyPress, Qt::Key_Bar, Qt::ShiftModifier, QStringLiteral("|"));
        QVERIFY(!isValidUtfKey(&pipe, true));
        QVERIFY(isValidUtfKey(&pipe, false));

        // Both paste shortcuts carry no text of their own, so the clipboard's content decides.
        QGuiApplication::clipboard()->setText(QStringLiteral("x|y"));
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString());
        QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier, QString());
        QVERIFY(!isValidUtfKey(&paste, true));
        QVERIFY(!isValidUtfKey(&insert, true));
        QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
        QVERIFY(isValidUtfKey(&paste, true));
        // Looking at the clipboard must not change it.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("plain"));
    }

    void sevenBitChecks()
    {
        // The first flag refuses the bar, the second control characters such as tab and 127.
        // Characters above 127 are refused even with both flags off, and an empty text passes with
        // both on.
        QVERIFY(isValidPaste(QString(), true, true));
        QVERIFY(!isValidPaste(QString(QChar(233)), false, false));
        QVERIFY(!isValidPaste(QString(QChar(0x65e5)), false, true));
        QVERIFY(!isValidPaste(QStringLiteral("a\tb"), false, true));
        QVERIFY(isValidPaste(QStringLiteral("a\tb"), false, false));
        QVERIFY(!isValidPaste(QString(QChar(127)), false, true));
        QVERIFY(isValidPaste(QStringLiteral("~"), true, true));
        QVERIFY(!isValidPaste(QStringLiteral("|"), true, false));

        const int beeps = beepCount();
        // A key with Alt is refused without a beep, unlike the refused paste in pipeRule.
        QKeyEvent alt(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, QStringLiteral("a"));
        QVERIFY(!isValidKey(&alt, true, false));
        QCOMPARE(beepCount(), beeps);
        // A function key brings no text and passes even under both flags; the media key, also
        // without text, does not.
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString());
        QVERIFY(isValidKey(&f5, true, true));
        QKeyEvent media(QEvent::KeyPress, Qt::Key_MediaPlay, Qt::NoModifier, QString());
        QVERIFY(!isValidKey(&media, true, true));
    }
};

OST_TEST(KeyFilterTest)

class ScreenFontTest : public QObject
{
    Q_OBJECT

private slots:
    void inputFont()
    {
        // The first call must come before the application font is changed below: the font is
        // chosen once, and later calls return the same one.
        const QFont first = getInputFont();
        QVERIFY(QFontMetrics(first).height() < 22 || first == QFont());
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 30));
        QCOMPARE(getInputFont(), first);
        const int digit = QFontMetrics(first).horizontalAdvance(QLatin1Char('0'));
        // The width is the number of digits plus 0.8 of one, cut to whole pixels. With a digit 10
        // pixels wide, 0 gives 8 and 10 gives 108.
        QCOMPARE(getBoxWidth(0), int(digit * 0.8));
        QCOMPARE(getBoxWidth(10), int(digit * 10.8));
        // The way back rounds down: one pixel more than seven digits still holds seven.
        QCOMPARE(getCharactersCount(digit * 7 + 1), 7);
        QCOMPARE(getInputFontName(), QStringLiteral("Courier"));
    }

    void scalableFonts() { QCOMPARE(getScalableFont(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans")); }

    void pageResolution()
    {
        QImage image(2550, 3300, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        changeHD300ImageRes(image, 306, 294);
        // Each side is scaled by its own measured resolution over 300: 2550 * 306 / 300 = 2601 and
        // 3300 * 294 / 300 = 3234.
        QCOMPARE(image.size(), QSize(2601, 3234));
        // Dots per metre are rounded up: 306 / 0.0254 is about 12047.2 and becomes 12048, 294 /
        // 0.0254 is about 11574.8 and becomes 11575.
        QCOMPARE(image.dotsPerMeterX(), 12048);
        QCOMPARE(image.dotsPerMeterY(), 11575);
    }
};

OST_TEST(ScreenFontTest)
#include "tst_clientmodes.moc"
