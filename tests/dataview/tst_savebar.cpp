#include "DataFormFixture.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "ScreenTools.h"

#include "dataview/DataForm.h"
#include "widgets/LabelPlace.h"

#include <QAbstractEventDispatcher>
#include <QBackingStore>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <functional>

namespace {

// Runs the event loop until it finds nothing to do, as between a user's
// clicks: a layout request handled posts the next one up the window.
void settle()
{
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance();
    for (int pass = 0; pass < 64 && loop && loop->processEvents(QEventLoop::AllEvents); ++pass) { }
}

// A label in a room of its own, at the left of a wide window's row: shown
// by show(), once the test has set the label as it wants it.
struct LabelRow
{
    QWidget window;
    QLabel *label = nullptr;
    LabelPlace *place = nullptr;

    LabelRow()
    {
        auto *row = new QHBoxLayout(&window);
        label = new QLabel(QStringLiteral("x"), &window);
        row->addWidget(label);
        row->addStretch();
        place = new LabelPlace(label, true);
    }
    bool show()
    {
        window.resize(1200, 60);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

// What the widgets of a frame went through while it watched: each widget
// painted, moved or resized, and each that had its layout asked again.
struct BarWatch : QObject
{
    QWidget *frame;
    QStringList painted, moved, laidOut;

    explicit BarWatch(QWidget *watched)
        : frame(watched)
    {
        qApp->installEventFilter(this);
    }
    ~BarWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || (w != frame && !frame->isAncestorOf(w)))
            return false;
        const QString name
            = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (e->type() == QEvent::Paint)
            painted << name;
        else if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
            moved << name;
        else if (e->type() == QEvent::LayoutRequest && w->layout())
            laidOut << name;
        return false;
    }
};

// What the window shows of a widget: its pixels in the window's own image.
QImage shownPixels(QWidget *w)
{
    const auto *screen = static_cast<const QImage *>(w->backingStore()->paintDevice());
    return screen->copy(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()));
}

} // namespace

// The Data page's save bar keeps its buttons whole when the window is at
// its narrowest: the messages beside them give way first.
class SaveBarTest : public QObject
{
    Q_OBJECT
private slots:
    void buttonsKeepTheirTextAtTheNarrowestWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("795") << 795;
        QTest::newRow("800") << 800;
        QTest::newRow("1000") << 1000;
    }

    void buttonsKeepTheirTextAtTheNarrowestWindow()
    {
        QFETCH(int, width);
        DataForm form(nullptr, nullptr);
        const QString cut = saveBarCut(form, width);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    // The last save gives way to the buttons beside it: where the bar leaves
    // it less room than its stamp needs, it shows the stamp's start and an
    // ellipsis, or nothing, never a fragment cut mid-word; the whole stamp
    // stays in its tool tip.
    void theLastSaveShowsWholeOrItsStartAtAnyWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pane");
        QTest::newRow("800") << 800 << 222;
        QTest::newRow("1000") << 1000 << 222;
        QTest::newRow("1270") << 1270 << 322;
        QTest::newRow("1600") << 1600 << 322;
    }

    void theLastSaveShowsWholeOrItsStartAtAnyWidth()
    {
        QFETCH(int, width);
        QFETCH(int, pane);
        DataForm form(nullptr, nullptr);
        form.setMinimumSize(1, 1);
        form.resize(width, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.mainSplitter->setSizes({ pane, width - pane });
        form.saveLvl->setText(QStringLiteral("Save m[1->1]"));
        const QString stamp = QStringLiteral("Last Save: monitor Wednesday, 30 September 2026 02:46:21");
        form.slotFormatMessage(stamp);
        settle();
        QLabel *line = form.formatMesg;
        QCOMPARE(line->toolTip(), stamp);
        const QRect inBar(line->mapTo(form.btnFm, QPoint(0, 0)), line->size());
        QVERIFY2(inBar.right() < form.btnFm->width(), qPrintable(QString::number(inBar.right())));
        if (line->width() >= line->sizeHint().width())
            return;
        const auto *elided = qobject_cast<const ElidedLabel *>(line);
        const QString shown = elided ? elided->shownText() : line->text();
        QVERIFY2(shown.isEmpty() || (shown.endsWith(QChar(0x2026)) && stamp.startsWith(shown.chopped(1))),
            qPrintable(QStringLiteral("\"%1\" in %2 px").arg(shown).arg(line->width())));
        QVERIFY(shown.isEmpty() || line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width());
    }

    // A label in its room is measured as the label measures itself, framed
    // or not, with margins and indents, for any text, and the room lays out
    // at that size where it follows the text.
    void aRoomMeasuresItsLabelAsTheLabelDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("indent");
        QTest::addColumn<int>("align");
        const QString stamp = QStringLiteral("Last Save: monitor Wednesday, 30 September 2026 23:59:59");
        QTest::newRow("plain") << stamp << int(QFrame::NoFrame) << 0 << -1 << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("empty") << QString() << int(QFrame::NoFrame) << 0 << -1 << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("framed") << stamp << int(QFrame::Box) << 0 << -1 << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("margin and indent")
            << QStringLiteral("Save m[12->7]") << int(QFrame::Panel) << 3 << 5 << int(Qt::AlignRight | Qt::AlignTop);
        QTest::newRow("centred") << QStringLiteral("1101 - 2 of 9") << int(QFrame::NoFrame) << 0 << -1
                                 << int(Qt::AlignCenter);
        QTest::newRow("ampersand") << QStringLiteral("A && B &d") << int(QFrame::NoFrame) << 0 << -1
                                   << int(Qt::AlignLeft);
        QTest::newRow("tab") << QStringLiteral("B\tC") << int(QFrame::NoFrame) << 0 << -1 << int(Qt::AlignLeft);
        QTest::newRow("two lines") << QStringLiteral("B\nCCCC") << int(QFrame::NoFrame) << 0 << -1
                                   << int(Qt::AlignLeft);
        QTest::newRow("rich text") << QStringLiteral("<b>Lost:</b> sent twice") << int(QFrame::NoFrame) << 0 << -1
                                   << int(Qt::AlignLeft);
    }

    void aRoomMeasuresItsLabelAsTheLabelDoes()
    {
        QFETCH(QString, text);
        QFETCH(int, frame);
        QFETCH(int, margin);
        QFETCH(int, indent);
        QFETCH(int, align);
        LabelRow room;
        QLabel *label = room.label;
        LabelPlace *place = room.place;
        label->setFrameShape(QFrame::Shape(frame));
        label->setMargin(margin);
        label->setIndent(indent);
        label->setAlignment(Qt::Alignment(align));
        label->setText(text);
        QVERIFY(room.show());
        settle();
        const QSize own = label->sizeHint();
        QCOMPARE(place->textHint(), own);
        QCOMPARE(place->sizeHint(), own);
        QCOMPARE(label->size(), place->size());
        QCOMPARE(place->width(), own.width());
    }

    // A text the room measured before is measured as the label measures it
    // now: after other texts, and in the label's new font, frame, margin,
    // indent and alignment.
    void aTextComingBackIsMeasuredAsTheLabelNowMeasuresIt()
    {
        LabelRow room;
        QLabel *label = room.label;
        LabelPlace *place = room.place;
        QVERIFY(room.show());
        const QString level = QStringLiteral("Save m[1->7]");
        const QList<std::function<void()>> changes = {
            [] {},
            [label] { label->setText(QStringLiteral("Last Save: monitor Tuesday, 29 December 2026 04:37:02")); },
            [label] { label->setText(QString()); },
            [label] {
                QFont f = label->font();
                f.setPointSize(f.pointSize() + 6);
                label->setFont(f);
            },
            [label] { label->setFrameShape(QFrame::Box); },
            [label] { label->setMargin(4); },
            [label] { label->setIndent(9); },
            [label] { label->setAlignment(Qt::AlignRight | Qt::AlignBottom); },
            [label] { label->setContentsMargins(2, 3, 4, 5); },
        };
        for (const auto &change : changes) {
            change();
            label->setText(level);
            settle();
            QCOMPARE(place->textHint(), label->sizeHint());
            QCOMPARE(place->sizeHint(), label->sizeHint());
        }
    }

    // The buttons below the record tree fill their panel's background
    // themselves: they show the same pixels as when the frames behind them
    // painted it, enabled, disabled, checked or held down.
    void theButtonsBelowTheTreeShowAsOnTheirPanel()
    {
        DataForm form(nullptr, nullptr);
        form.resize(1200, 800);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        settle();
        const QList<QToolButton *> buttons = { form.patientBinderButton(), form.returnToRsnButton(),
            form.returnToQryButton(), form.returnToFaxButton(), form.switchToListButton() };
        const QList<std::function<void(QToolButton *)>> states = {
            [](QToolButton *b) { b->setEnabled(true); },
            [](QToolButton *b) { b->setEnabled(false); },
            [](QToolButton *b) {
                b->setEnabled(true);
                b->setCheckable(true);
                b->setChecked(true);
            },
            [](QToolButton *b) { b->setDown(true); },
        };
        for (QToolButton *b : buttons) {
            QVERIFY(b->isVisible());
            QVERIFY(b->autoFillBackground());
            for (const auto &state : states) {
                state(b);
                form.repaint();
                const QImage filled = shownPixels(b);
                b->setAutoFillBackground(false);
                form.repaint();
                QCOMPARE(filled, shownPixels(b));
                b->setAutoFillBackground(true);
            }
        }
    }
};

OST_TEST(SaveBarTest)

// Opening pages one after another on the Data page against vxserver: what
// the save bar and the task label redraw, and where the bar's buttons stay.
class SaveBarOpenTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // Vital signs of four site 1 patients, saved on dates whose long forms
    // differ in length.
    bool addPages(QString *why)
    {
        QByteArray lines;
        const QList<QByteArray> stamps
            = { "26/11/02 10:00:00", "26/09/30 23:59:59", "26/05/01 09:00:00", "26/11/02 10:00:00" };
        for (int i = 0; i < stamps.size(); ++i) {
            const QByteArray stamp = "monitor " + stamps.at(i);
            lines += "d|2|1|0000/0000000|254|2|1|" + QByteArray::number(1101 + i) + "|05/11/2026|72.5|128|35|0|2|"
                + stamp + '|' + stamp + "|\n";
        }
        return addSeedRecords(server, lines, why);
    }

    // The vital signs page of the patient, the patient opened first (which
    // closes the patient before and empties the page) and the page's row in
    // sight, as a user clicks it.
    static RecordTreeItem *pageInSight(DataFormSession &s, qint64 id)
    {
        RecordTreeItem *p = s.page(s.openPatient(1, id), 1, 2);
        if (p && p->parent() && !s.tree->isItemExpanded(p->parent()))
            s.tree->slotAboutToExpand(p->parent());
        if (p)
            s.tree->scrollToItem(p);
        return p;
    }

    static void click(DataFormSession &s, RecordTreeItem *p)
    {
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        s.tree->slotAboutToChange(p);
        ModalSeam::clear();
    }

private slots:
    void initTestCase() { OST_START_SEEDED_SERVER(server, addPages); }

    // A page opened on the empty page changes the save level, the last save
    // and the task label: those are redrawn, each alone; the save buttons,
    // the lines and the tool buttons beside them, and the frames behind the
    // labels, neither move nor are redrawn, and neither the bar nor the task
    // frame is laid out again.
    void anOpenRedrawsOnlyTheLabelsItChanges()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(s.openPage(1, 1101, 1, 2));
        for (qint64 id : { 1102, 1103 }) {
            RecordTreeItem *p = pageInSight(s, id);
            QVERIFY(p);
            settle();
            QCOMPARE(f.saveLvl->text(), QStringLiteral("Save"));
            QVERIFY(f.formatMesg->text().isEmpty());
            BarWatch bar(f.btnFm), task(f.taskFm);
            click(s, p);
            settle();
            QCOMPARE(f.openPage(), p);
            QCOMPARE(f.saveLvl->text(), QStringLiteral("Save m[1->1]"));
            QVERIFY(f.formatMesg->text().startsWith(QStringLiteral("Last Save: monitor ")));
            QCOMPARE(f.taskLabel()->text(), QStringLiteral("%1 - 2 of 9").arg(id));
            bar.painted.removeDuplicates();
            bar.painted.sort();
            QCOMPARE(bar.painted,
                QStringList({ QStringLiteral("formatMesg"), QStringLiteral("formatMesgPlace"),
                    QStringLiteral("saveLvl"), QStringLiteral("saveLvlPlace") }));
            task.painted.removeDuplicates();
            QCOMPARE(task.painted.size(), 2);
            QVERIFY(!task.painted.contains(QStringLiteral("taskFm")));
            QVERIFY2(bar.moved.isEmpty(), qPrintable(bar.moved.join(QLatin1Char(' '))));
            QVERIFY2(bar.laidOut.isEmpty(), qPrintable(bar.laidOut.join(QLatin1Char(' '))));
            QVERIFY2(task.moved.isEmpty(), qPrintable(task.moved.join(QLatin1Char(' '))));
            QVERIFY2(task.laidOut.isEmpty(), qPrintable(task.laidOut.join(QLatin1Char(' '))));
            QVERIFY(screenIsDrawn(&f));
        }
    }

    // The last save keeps the width of the signed-in user's stamp at the
    // widest date: the buttons beside it stay where they are on the empty
    // page and on pages saved on dates long or short, and each line shows
    // whole in a wide window. A longer line widens it, and it takes its
    // width again after.
    void theButtonsBesideTheLastSaveStayInPlace()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        f.setMinimumSize(1, 1);
        f.resize(1600, 800);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const auto place = [&f] {
            settle();
            return f.imgBtn->mapTo(&f, QPoint(0, 0));
        };
        const auto whole = [&f] { return f.formatMesg->width() >= f.formatMesg->sizeHint().width(); };
        const QPoint empty = place();
        QStringList lines;
        for (qint64 id : { 1101, 1102, 1103, 1104 }) {
            RecordTreeItem *p = pageInSight(s, id);
            QVERIFY(p);
            QCOMPARE(place(), empty);
            click(s, p);
            QCOMPARE(f.openPage(), p);
            QCOMPARE(place(), empty);
            QVERIFY2(whole(), qPrintable(f.formatMesg->text()));
            lines << f.formatMesg->text();
        }
        // The pages' stamps read at three lengths.
        lines.removeDuplicates();
        QCOMPARE(lines.size(), 3);

        f.slotFormatMessage(QStringLiteral("Last Save: ") + QString(30, QLatin1Char('m')));
        QVERIFY(place().x() < empty.x());
        QVERIFY(whole());
        f.slotFormatMessage(lines.first());
        QCOMPARE(place(), empty);
    }

    // A page never saved, opened after a saved one, shows no last save and
    // leaves the List View switch off; a saved page turns it on again.
    void aNewPageShowsNoLastSave()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        DataForm &f = *s.form;
        QVERIFY(s.openPage(1, 1101, 1, 2));
        QVERIFY(f.listSwitchBtn->isEnabled());
        RecordTreeItem *saved = f.openPage();
        RecordTreeItem *fresh = s.page(DataFormSession::patientOf(saved), 1, 3);
        QVERIFY(fresh && fresh->getRecord() && fresh->getRecord()->isNew);
        click(s, fresh);
        QCOMPARE(f.openPage(), fresh);
        QVERIFY(f.formatMesg->text().isEmpty());
        QCOMPARE(f.taskLabel()->text(), QStringLiteral("1101 - 3 of 9"));
        QVERIFY(!f.listSwitchBtn->isEnabled());
        click(s, saved);
        QVERIFY(f.formatMesg->text().startsWith(QStringLiteral("Last Save: monitor ")));
        QCOMPARE(f.taskLabel()->text(), QStringLiteral("1101 - 2 of 9"));
        QVERIFY(f.listSwitchBtn->isEnabled());
    }
};

OST_TEST(SaveBarOpenTest)

// The save bar of the main window at its narrowest, against vxserver.
class SaveBarMainWindowTest : public MainWindowRoadTest
{
    Q_OBJECT

private slots:
    // A page another session holds opens read-only and says so in the
    // status message beside its icon: at 800 px the message shows its text,
    // or its start and an ellipsis, beside the last save, and its tool tip
    // holds the whole text.
    void theStatusMessageShowsItsTextAt800Px()
    {
        ost::VxHttpClient other(server.port());
        QVERIFY(other.openStudy());
        QCOMPARE(other.get("/DEdid?cmd=lock&id=1001").status, 200);
        auto w = makeMainWindow();
        w->show();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        w->resize(800, 600);
        settle();
        QCOMPARE(w->width(), 800);
        // Opened in view mode, as the lock question offers.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        settle();
        ElidedLabel *line = form->statusMesg;
        QCOMPARE(line->toolTip(), line->text());
        QCOMPARE(line->text(), QStringLiteral("Patient 1001: locked by another user"));
        QVERIFY(form->formatMesg->text().startsWith(QStringLiteral("Last Save: monitor ")));
        const QString shown = line->shownText();
        QVERIFY2(line->isVisible() && line->frameShape() == QFrame::Box && shown.size() > 4
                && (shown == line->text()
                    || (shown.endsWith(QChar(0x2026)) && line->text().startsWith(shown.chopped(1)))),
            qPrintable(QStringLiteral("\"%1\" in %2 px").arg(shown).arg(line->width())));
        QVERIFY(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width());
        const QRect inBar(line->mapTo(form->btnFm, QPoint(0, 0)), line->size());
        QVERIFY2(inBar.right() < form->btnFm->width(), qPrintable(QString::number(inBar.right())));
        // The buttons keep their text.
        QWidget *cut = firstCutWidget(form,
            { form->saveLvl, form->finalBtn, form->incompleteBtn, form->pendingBtn, form->statusIcon, form->hdBtn,
                form->imgBtn });
        QVERIFY2(!cut, qPrintable(cut ? cut->objectName() : QString()));
    }
};

OST_TEST(SaveBarMainWindowTest)

#include "tst_savebar.moc"
