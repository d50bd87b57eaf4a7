/*
 * Exercises a pager that shows one text of a list at a time, each with an integer code, and
 * announces the current code by a signal. The tests differ mainly in how entries arrive:
 * setDataList keeps the position while the codes stay the same, updateDataList moves to an added
 * entry, and setData shows a single text under code 0. The spies keep the codes in order, so a
 * comparison checks how often the signal came as well as its value. The last tests cover tooltips
 * over the text and the free function breakLine.
 */
#include "OstTest.h"

#include "widgets/DataView.h"

#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>

namespace {
// Collects the first argument of each recorded signal in the order sent, so that a whole run of
// codes is compared at once.
QList<int> codes(const QSignalSpy &spy)
{
    QList<int> out;
    for (const auto &args : spy)
        out << args.at(0).toInt();
    return out;
}
} // namespace

class DataViewTest : public QObject
{
    Q_OBJECT
private slots:
    void startsEmptyWithoutNavigation()
    {
        DataView view;
        // isHidden is asked rather than isVisible because the view is not shown here, and
        // isVisible would be false for its children either way.
        QVERIFY(view.numLbl->isHidden());
        QVERIFY(view.prevBtn->isHidden());
        QVERIFY(!view.replyBtn->isEnabled());
        view.setNavigate(true);
        QVERIFY(!view.numLbl->isHidden());
        QSignalSpy reply(&view, &DataView::ReplyRequest);
        view.setReplyEnabled(true);
        // click() does nothing on a disabled button, so the count of 1 also proves that
        // setReplyEnabled took effect.
        view.replyBtn->click();
        QCOMPARE(reply.count(), 1);
        // A null pixmap leaves the button with "..." as its text; a real icon takes the place of
        // the text.
        view.setReplyToolTip(QStringLiteral("Reply to query"), QPixmap());
        QCOMPARE(view.replyBtn->text(), QStringLiteral("..."));
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        view.setReplyToolTip(QStringLiteral("Reply to query"), icon);
        QVERIFY(view.replyBtn->text().isEmpty());
    }

    void pagingAndCodes()
    {
        DataView view;
        // The spy has to exist before the list is set, since setDataList itself announces the
        // first code, 11.
        QSignalSpy spy(&view, &DataView::CodeChanged);
        view.setDataList({ "<b>one</b>", "two", "three" }, { 11, 22, 33 });
        QCOMPARE(codes(spy), QList<int>({ 11 }));
        QCOMPARE(view.numLbl->text(), QStringLiteral("1/3"));
        QCOMPARE(view.browser->toPlainText(), QStringLiteral("one"));
        QVERIFY(!view.prevBtn->isEnabled());
        QVERIFY(view.nextBtn->isEnabled());
        spy.clear();

        view.slotPrevData(); // on the first entry: nothing
        QCOMPARE(spy.count(), 0);
        view.slotNextData();
        view.slotNextData();
        QCOMPARE(codes(spy), QList<int>({ 22, 33 }));
        QCOMPARE(view.numLbl->text(), QStringLiteral("3/3"));
        QVERIFY(!view.nextBtn->isEnabled());
        spy.clear();
        view.slotNextData();
        QCOMPARE(spy.count(), 0);

        // Same texts and codes: kept; new texts for the same codes: position kept.
        view.setDataList({ "<b>one</b>", "two", "three" }, { 11, 22, 33 });
        QCOMPARE(view.getCurrentIndex(), 2);
        view.setDataList({ "1", "2", "3" }, { 11, 22, 33 });
        QCOMPARE(view.getCurrentIndex(), 2);
        QCOMPARE(view.browser->toPlainText(), QStringLiteral("3"));
        // One code differs, 44 in place of 33, so the position goes back to 0. The setDataList
        // calls since the last clear give 33, 33 and 11: keeping the position does not silence the
        // signal.
        view.setDataList({ "1", "2", "3" }, { 11, 22, 44 });
        QCOMPARE(view.getCurrentIndex(), 0);
        QCOMPARE(codes(spy), QList<int>({ 33, 33, 11 }));
        spy.clear();

        // Choosing the code that is already current signals again, and the unknown code 99 falls
        // back to the first entry, 11.
        view.setCurrentCode(44);
        view.setCurrentCode(44);
        view.setCurrentCode(99);
        QCOMPARE(codes(spy), QList<int>({ 44, 44, 11 }));
        QCOMPARE(view.getCurrentIndex(), 0);
    }

    void updateShowsTheAddedEntry()
    {
        DataView view;
        view.updateDataList({ "a", "b" }, { 1, 2 });
        QCOMPARE(view.getCurrentIndex(), 0);
        // Code 5 was not in the list before, so its entry at index 1 is shown in place of the one
        // on display.
        view.updateDataList({ "a", "new", "b" }, { 1, 5, 2 });
        QCOMPARE(view.getCurrentIndex(), 1);
        QCOMPARE(view.getCurrentCode(), 5);
        // Moves on to index 2, so that the list of one entry has to bring the position back to 0.
        view.slotNextData();
        view.updateDataList({ "a" }, { 1 });
        QCOMPARE(view.getCurrentIndex(), 0);
        QSignalSpy spy(&view, &DataView::CodeChanged);
        view.updateDataList({}, {});
        QCOMPARE(codes(spy), QList<int>({ 0 }));
    }

    void setDataShowsOneEntry()
    {
        DataView view;
        view.setDataList({ "x", "y" }, { 1, 2 });
        QSignalSpy spy(&view, &DataView::CodeChanged);
        view.setData(QString(), QString());
        QCOMPARE(codes(spy), QList<int>({ 0 }));
        QVERIFY(view.numLbl->text().isEmpty());
        QVERIFY(!view.prevBtn->isEnabled());
        QVERIFY(!view.nextBtn->isEnabled());
        QCOMPARE(view.entryCount(), 0);
        spy.clear();
        view.setData(QStringLiteral("Value 12"), QStringLiteral("tip"));
        // Both signals come from the one setData call, as the spy was cleared just before it.
        QCOMPARE(codes(spy), QList<int>({ 0, 0 }));
        QCOMPARE(view.numLbl->text(), QStringLiteral("1/1"));
        QCOMPARE(view.browser->toolTip(), QStringLiteral("tip"));
        QCOMPARE(view.getCurrentCode(), 0);
    }

    void toolTipOnlyOnTheStatusLine()
    {
        DataView view;
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setData(QStringLiteral("<p>Query text</p><p>more</p><p>Status: pending</p>"), QStringLiteral("tip"));
        QWidget *port = view.browser->viewport();
        // QTextDocument::find ignores case unless told otherwise, so "status:" finds "Status:".
        const QRect status = view.browser->cursorRect(view.browser->document()->find(QStringLiteral("status:")));
        int probe = 0;
        // Sends a tooltip event by hand and tells whether the view swallowed it. Each probe sets a
        // tip with a new number, so a tip left over from an earlier probe cannot pass for the
        // current one; if the text on display is not the new tip, this event showed nothing.
        auto consumed = [port, &view, &probe](QPoint at) {
            const QString tip = QStringLiteral("tip %1").arg(++probe);
            view.browser->setToolTip(tip);
            QHelpEvent help(QEvent::ToolTip, at, port->mapToGlobal(at));
            QCoreApplication::sendEvent(port, &help);
            return QToolTip::text() != tip;
        };
        QVERIFY(consumed(QPoint(5, 2)));
        QVERIFY(!consumed(QPoint(5, status.center().y())));
        view.setData(QStringLiteral("no line"), QStringLiteral("tip"));
        QVERIFY(consumed(QPoint(5, 2)));
    }

    void breakLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // The first ten characters, "abcd efgh ", end in a blank, and the line break takes its
        // place. At width 9 the same text stays whole, though it has 14 characters.
        QTest::newRow("breaks at the last blank") << "abcd efgh ijkl" << 10 << "abcd efgh\nijkl";
        QTest::newRow("width below ten") << "abcd efgh ijkl" << 9 << "abcd efgh ijkl";
        // 25 letters without a blank: the first piece has 10, the second 9, and the last 6 remain.
        QTest::newRow("hard cuts") << "abcdefghijklmnopqrstuvwxy" << 10 << "abcdefghij\nklmnopqrs\ntuvwxy";
        QTest::newRow("short text") << "short" << 10 << "short";
        QTest::newRow("empty") << "" << 10 << "";
    }

    void breakLines()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QTEST(breakLine(text, width), "expected");
    }
};

OST_TEST(DataViewTest)
#include "tst_dataview.moc"
