// The road of one page on the Data page against vxserver, with the demo
// study's edit checks compiled as the program compiles them. Open: a click
// on a vital signs page in the record tree (the record read; the patient's
// lock is taken as the tree opens the patient, and the page's visit is
// opened, before the click: a click lands on a row in sight) and the
// canvas drawn with its field editors, with whatever else the open left to
// draw. Save: a changed value saved Incomplete from the save menu (the
// page-exit checks, putrecord, the tree item updated). Each yardstick, in the
// same run: the very requests that the step sent (as the server logged
// them) sent again through DB as bare round trips, one after another; the
// save's putrecord carries the lines the server then held for the page with
// the saved value changed once more: the store does not write a line sent
// again as it stands (no log frame, no sync), which is not the save's work.
// The open's yardstick then draws by plain Qt what the open changes on the
// screen: the same page, in a window of the page view's size scrolling a
// widget that paints the page's picture, with one widget of the Qt class
// each editor is built on at the editor's place, given the editor's value;
// and the rest of the Data page the open changes, in a window of the Data
// page's size: its one-line labels (the task label, the last save, the save
// level) given the texts ours shows, the List View switch enabled as ours
// is, and a tree whose current row moves on, as the click moves ours. Where
// the Data page showed the empty page before the click, the plain page is
// hidden behind an empty one and shown again in its place by the step, as
// ours shows its canvas in the empty page's place: editors left shown under
// an empty page would still take the keyboard, so neither side may leave
// them so. Both are made once, as the page's canvas is, in a first pass
// over the pages that is not timed. Every step, ours and the yardstick's,
// starts with the server idle.
// Each pass over the pages after it is a round, ours and the yardstick's
// taking turns page by page; each side's best round and its median round are set
// against the other's. Target: each step within 1.25 times its yardstick
// (the save's: 1.5 times its round trips), for the best and the median.
#include "BenchServer.h"
#include "BenchSummary.h"
#include "DataFormFixture.h"
#include "widgets/LabelPlace.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int patients = 40;
constexpr qint64 firstPatient = 1101;

// The application lives to the process's end and is never destroyed: its
// destructor run from an exit handler, after the libraries' own statics have
// gone, would crash.
QApplication &guiApp()
{
    static int argc = 1;
    static char name[] = "bench_pageroad";
    static char *argv[] = { name, nullptr };
    static QApplication *app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
    return *app;
}

// Vital signs at visit 1 for the site 1 patients the road walks.
bool seed(ost::VxServerProcess &server)
{
    QFile f(server.dataDir() + QStringLiteral("/studies/254/records.txt"));
    if (!f.open(QIODevice::Append))
        return false;
    const QByteArray stamp = "monitor 26/11/02 10:00:00";
    for (int i = 0; i < patients; ++i)
        f.write("d|2|1|0000/0000000|254|2|1|" + QByteArray::number(firstPatient + i) + "|05/11/2026|72.5|128|35|0|2|"
            + stamp + '|' + stamp + "|\n");
    f.close();
    QFile::remove(server.dataDir() + QStringLiteral("/store.sqlite"));
    return server.restart();
}

// Each timed step, ours and the yardstick's alike, begins once the server
// has been idle a moment, as it is when a user clicks: the bench's own
// control requests just before (clearing the log, reading the stored page
// over a connection of their own) leave the server closing a connection,
// and a step that began then would pay for it where the other did not.
void letTheServerRest()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

// The event loop runs until it finds nothing to do, as it does between a
// user's clicks: one pass is not enough, as a layout request handled posts
// the next one up the window, for the next pass.
void settle()
{
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance();
    for (int pass = 0; pass < 64 && loop && loop->processEvents(QEventLoop::AllEvents); ++pass) { }
}

// What comes just before every timed step, ours and the yardstick's alike:
// whatever is left to draw is drawn, the server's log is cleared and the
// server rests. The log is cleared over a connection of the bench's own,
// whose handshake leaves this process's heap and caches as it leaves them:
// a step that followed one where the other did not would pay for it alone.
void beforeStep(ost::VxServerProcess &server)
{
    settle();
    server.clearLog();
    letTheServerRest();
}

using Request = bench::LoggedRequest;

// The same requests as bare round trips through DB, one after another; a
// POST carries body. Answers how many came back 200 or 404.
int replay(DB &db, const QList<Request> &requests, const QByteArray &body)
{
    bench::Waiter w;
    int ok = 0;
    for (const Request &q : requests) {
        const int before = w.replies;
        const QString target = QString::fromUtf8(q.target);
        if (q.method == "POST")
            db.enqueue(&w, target, body);
        else
            db.enqueue(&w, target);
        w.waitFor(before + 1);
        ok += w.lastStatus == 200 || w.lastStatus == 404 ? 1 : 0;
    }
    return ok;
}

// The held lines of a page with the value at a record index changed.
QByteArray withValue(const QByteArray &held, int index, const QByteArray &value)
{
    QList<QByteArray> lines = held.split('\n');
    for (QByteArray &line : lines) {
        if (!line.startsWith("d|"))
            continue;
        QList<QByteArray> f = line.mid(2).split('|');
        if (index < f.size())
            f[index] = value;
        line = "d|" + f.join('|');
        break;
    }
    return lines.join('\n');
}

QByteArray commands(const QList<Request> &requests)
{
    QByteArray out;
    for (const Request &q : requests)
        out += (out.isEmpty() ? "" : ", ") + bench::commandOf(q.target);
    return out;
}

// The page's picture under plain widgets.
class PlainPage : public QWidget
{
public:
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setClipRect(event->rect());
        p.drawPixmap(0, 0, picture);
    }
};

// A plain Qt copy of one widget of the canvas: the Qt class it is built on,
// at its place; what cannot be told shows as a framed box.
QWidget *plainCopy(QWidget *w, QWidget *parent)
{
    QWidget *copy = nullptr;
    if (qobject_cast<QLineEdit *>(w)) {
        copy = new QLineEdit(parent);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        auto *c = new QComboBox(parent);
        for (int i = 0; i < combo->count(); ++i)
            c->addItem(combo->itemText(i));
        copy = c;
    } else if (qobject_cast<QCheckBox *>(w)) {
        copy = new QCheckBox(parent);
    } else if (qobject_cast<QRadioButton *>(w)) {
        copy = new QRadioButton(parent);
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        copy = new QPushButton(b->text(), parent);
    } else if (qobject_cast<QTextEdit *>(w)) {
        copy = new QTextEdit(parent);
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        copy = new QLabel(l->text(), parent);
    } else {
        auto *f = new QFrame(parent);
        f->setFrameShape(QFrame::Box);
        copy = f;
    }
    copy->setGeometry(w->geometry());
    copy->setVisible(w->isVisible());
    return copy;
}

// Gives each plain copy the value its editor shows.
void copyValues(const QList<QPair<QWidget *, QWidget *>> &pairs)
{
    for (const auto &[ours, plain] : pairs) {
        if (auto *e = qobject_cast<QLineEdit *>(ours))
            static_cast<QLineEdit *>(plain)->setText(e->text());
        else if (auto *c = qobject_cast<QComboBox *>(ours))
            static_cast<QComboBox *>(plain)->setCurrentIndex(c->currentIndex());
        else if (auto *b = qobject_cast<QCheckBox *>(ours))
            static_cast<QCheckBox *>(plain)->setChecked(b->isChecked());
        else if (auto *r = qobject_cast<QRadioButton *>(ours))
            static_cast<QRadioButton *>(plain)->setChecked(r->isChecked());
        else if (auto *t = qobject_cast<QTextEdit *>(ours))
            static_cast<QTextEdit *>(plain)->setPlainText(t->toPlainText());
    }
}

// The open page's plain Qt copy: a scroll area of the page view's size over
// the page's picture (the canvas drawn without its children) and a copy of
// each of the canvas's widgets, with an empty page shown in its place.
struct PlainCopy
{
    std::unique_ptr<QScrollArea> area;
    PlainPage *page = nullptr;
    QWidget *emptyPage = nullptr;
    QList<QPair<QWidget *, QWidget *>> pairs;

    bool make(ImgView *view)
    {
        DataWidget *canvas = view ? view->dataWidget() : nullptr;
        if (!canvas)
            return false;
        area = std::make_unique<QScrollArea>();
        page = new PlainPage;
        page->resize(canvas->size());
        page->picture = QPixmap(canvas->size());
        canvas->render(&page->picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        for (QObject *child : canvas->children())
            if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
                pairs.append(qMakePair(w, plainCopy(w, page)));
        // The empty page takes the page's place in a holder of the page's
        // size: showing the page again changes neither the scroll area's
        // ranges nor its scroll bars, as a canvas shown in the page view
        // does not.
        auto *holder = new QWidget;
        holder->resize(canvas->size());
        page->setParent(holder);
        emptyPage = new QWidget(holder);
        emptyPage->resize(canvas->size());
        emptyPage->setAutoFillBackground(true);
        emptyPage->hide();
        area->setWidget(holder);
        area->resize(view->size());
        area->show();
        return true;
    }

    // The empty page in the page's place, or the page (and its widgets)
    // shown again in the empty page's.
    void showEmpty(bool empty)
    {
        if (empty) {
            emptyPage->show();
            page->hide();
        } else {
            page->show();
            emptyPage->hide();
        }
    }
};

// The rest of the Data page that an open changes, as plain Qt, each at its
// place on the Data page: a label for each of the page's one-line labels, a
// tool button for the List View switch, and a tree of the record tree's size
// with a row for each page the road opens. A look taken of ours (its labels'
// texts and the switch) is given to the copies, with the current row.
struct PlainBar
{
    std::unique_ptr<QWidget> window;
    QList<QPair<QLabel *, QLabel *>> labels;
    QToolButton *ourSwitch = nullptr;
    QToolButton *plainSwitch = nullptr;
    QTreeWidget *tree = nullptr;

    bool make(DataForm *form, RecordTree *ours)
    {
        window = std::make_unique<QWidget>();
        window->resize(form->size());
        for (LabelPlace *place : form->findChildren<LabelPlace *>()) {
            auto *l = new QLabel(window.get());
            l->setGeometry(QRect(place->mapTo(form, QPoint()), place->size()));
            labels.append(qMakePair(place->label(), l));
        }
        for (QToolButton *b : form->findChildren<QToolButton *>())
            if (b->toolTip() == QLatin1String("Switch to List View"))
                ourSwitch = b;
        if (!ourSwitch || labels.isEmpty())
            return false;
        plainSwitch = new QToolButton(window.get());
        plainSwitch->setToolButtonStyle(ourSwitch->toolButtonStyle());
        plainSwitch->setIcon(ourSwitch->icon());
        plainSwitch->setAutoRaise(true);
        plainSwitch->setGeometry(QRect(ourSwitch->mapTo(form, QPoint()), ourSwitch->size()));
        tree = new QTreeWidget(window.get());
        tree->setColumnCount(1);
        tree->setHeaderHidden(true);
        tree->setGeometry(QRect(ours->mapTo(form, QPoint()), ours->size()));
        for (int i = 0; i < 2 * patients; ++i)
            new QTreeWidgetItem(tree, QStringList(QStringLiteral("Vital Signs %1").arg(i)));
        window->show();
        return true;
    }

    // What ours shows now.
    struct Look
    {
        QStringList texts;
        bool switchOn = false;
    };
    Look look() const
    {
        Look l;
        for (const auto &pair : labels)
            l.texts.append(pair.first->text());
        l.switchOn = ourSwitch->isEnabled();
        return l;
    }
    void show(const Look &l, int row)
    {
        for (int i = 0; i < labels.size(); ++i)
            labels.at(i).second->setText(l.texts.value(i));
        plainSwitch->setEnabled(l.switchOn);
        tree->setCurrentItem(tree->topLevelItem(row));
    }
    // The row the click lands on in sight, as ours is before the click.
    void reach(int row) { tree->scrollToItem(tree->topLevelItem(row)); }
};

void BM_PageRoad(benchmark::State &state)
{
    guiApp();
    ost::VxServerProcess server;
    if (!server.start() || !trustTestServer() || !seed(server)) {
        state.SkipWithError("vxserver did not start");
        return;
    }
    DataFormSession s;
    if (!s.open(server.port(), QByteArray(""))) {
        state.SkipWithError("the Data page did not open");
        return;
    }
    EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
    EDC::setESigMode(EDC_SIGN_NONE);
    // The page's item in the tree, its patient opened first where the tree
    // shows it closed (not part of the road: the tree fills itself as nodes
    // open).
    const auto pageItem = [&s](qint64 id) {
        RecordTreeItem *site = s.tree->findSite(1);
        RecordTreeItem *known = site ? s.tree->findPatient(site, id) : nullptr;
        RecordTreeItem *patient = site && s.tree->isItemExpanded(site) && known && s.tree->isItemExpanded(known)
            ? known
            : s.openPatient(1, id);
        RecordTreeItem *page = s.page(patient, 1, 2);
        // A click lands on a row the user sees: its visit open, the row
        // within the view.
        if (page && page->parent() && !s.tree->isItemExpanded(page->parent()))
            s.tree->slotAboutToExpand(page->parent());
        if (page)
            s.tree->scrollToItem(page);
        return page;
    };

    RoundTimes openTimes, openBares, saveTimes, saveBares;
    int opened = 0, saved = 0, bareOk = 0, bareSent = 0, emptied = 0;
    PlainCopy plain;
    PlainBar bar;
    QByteArray openCmds, saveCmds;
    int pass = 0;
    for (auto _ : state) {
        ++pass;
        double open = 0, openB = 0, save = 0, saveB = 0;
        for (int i = 0; i < patients; ++i) {
            RecordTreeItem *p = pageItem(firstPatient + i);
            if (!p) {
                state.SkipWithError("a seeded page is not in the tree");
                return;
            }
            // What the last step left to draw is drawn before the click, as
            // the screen shows it to the user.
            beforeStep(server);
            const PlainBar::Look before = bar.window ? bar.look() : PlainBar::Look();
            const DataWidget *shown = s.form->imageView()->dataWidget();
            const bool fromEmpty = !shown || !shown->plate;
            emptied += fromEmpty ? 1 : 0;
            ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
            const auto t0 = Clock::now();
            s.tree->slotAboutToChange(p);
            // Whatever the open left to draw is drawn, as the event loop
            // does once the click has been handled.
            settle();
            const auto t1 = Clock::now();
            ModalSeam::clear();
            const QList<Request> openReqs = bench::loggedRequests(server.requestLog());
            opened += s.form->openPage() == p ? 1 : 0;
            if (!plain.area && !plain.make(s.form->imageView())) {
                state.SkipWithError("the page has no canvas");
                return;
            }
            if (!bar.window && !bar.make(s.form.get(), s.tree.get())) {
                state.SkipWithError("the Data page has no save bar");
                return;
            }
            const PlainBar::Look after = bar.look();

            const QString pain = QString::number((pass * 7 + i) % 100);
            s.setValue(QStringLiteral("Pain"), pain);
            const FieldWidget *painField = s.field(QStringLiteral("Pain"));
            const int painAt = painField ? int(painField->field->getNumber(true)) : -1;
            beforeStep(server);
            const auto t2 = Clock::now();
            s.form->slotSaveChange(SAVE_INCOMPLETE);
            const auto t3 = Clock::now();
            const QList<Request> saveReqs = bench::loggedRequests(server.requestLog());
            const QByteArray keys = "id=" + QByteArray::number(firstPatient + i) + "&visit=1&plate=2";
            QByteArray stored = server.storedPage(keys);
            const QList<QByteArray> held = stored.left(stored.indexOf('\n')).split('|');
            saved += held.value(painAt + 1) == pain.toUtf8() ? 1 : 0;
            stored = withValue(stored, painAt, QByteArray::number((pain.toInt() + 50) % 100));
            stored.replace("\n", "\r\n");

            // The yardsticks: the same requests again, bare, and the open's
            // plain copies, first as the screen stood before the click (the
            // row to be clicked in sight), then drawn with what the open
            // showed.
            bar.show(before, 2 * i);
            bar.reach(2 * i + 1);
            plain.showEmpty(fromEmpty);
            beforeStep(server);
            const auto t4 = Clock::now();
            bareOk += replay(*s.db, openReqs, QByteArray());
            copyValues(plain.pairs);
            plain.showEmpty(false);
            plain.page->update();
            bar.show(after, 2 * i + 1);
            settle();
            const auto t5 = Clock::now();
            beforeStep(server);
            const auto t5b = Clock::now();
            bareOk += replay(*s.db, saveReqs, stored);
            const auto t6 = Clock::now();
            bareSent += int(openReqs.size() + saveReqs.size());
            open += seconds(t0, t1);
            save += seconds(t2, t3);
            openB += seconds(t4, t5);
            saveB += seconds(t5b, t6);
            if (i == 1) {
                openCmds = commands(openReqs);
                saveCmds = commands(saveReqs);
            }
        }
        // The first pass is not a round: the first page it opens makes the
        // Data page's canvas and its editors (25 ms, where a page after it
        // takes one), and the plain copies are made after it, untimed. Its
        // every step was checked as a round's are.
        if (pass == 1) {
            opened = saved = bareOk = bareSent = emptied = 0;
            continue;
        }
        // A pass is a round: each side's best round and its median round
        // are set against the other's, so that a burst of load on a shared
        // machine in one round decides neither ratio.
        openTimes.add(open);
        openBares.add(openB);
        saveTimes.add(save);
        saveBares.add(saveB);
    }
    EDC::setPasswordPrompt(nullptr);
    const double n = patients;
    const double openTime = openTimes.best(), openBare = openBares.best();
    const double saveTime = saveTimes.best(), saveBare = saveBares.best();
    state.counters["open_ms"] = openTime / n * 1e3;
    state.counters["open_bare_ms"] = openBare / n * 1e3;
    state.counters["save_ms"] = saveTime / n * 1e3;
    state.counters["save_bare_ms"] = saveBare / n * 1e3;
    std::printf("page open %.2f ms, median %.2f (%d opened; requests: %s), bare with a plain page of %lld widgets and "
                "the Data page's bar (%d of %d opens from the empty page) %.2f ms, median %.2f; save %.2f ms, median "
                "%.2f (%d held by the server; requests: %s), bare %.2f ms, median %.2f; %d of %d bare requests "
                "answered\n",
        openTime / n * 1e3, openTimes.median() / n * 1e3, opened, openCmds.constData(), (long long)plain.pairs.size(),
        emptied, opened, openBare / n * 1e3, openBares.median() / n * 1e3, saveTime / n * 1e3,
        saveTimes.median() / n * 1e3, saved, saveCmds.constData(), saveBare / n * 1e3, saveBares.median() / n * 1e3,
        bareOk, bareSent);
    benchSummaryRounds("page opened on the Data page", BenchFigure("%.2f ms/page", openTime / n * 1e3).text,
        BenchFigure("%.2f ms/page (round trips, plain Qt widgets)", openBare / n * 1e3).text, openTimes, openBares,
        1.25);
    benchSummaryRounds("page saved on the Data page", BenchFigure("%.2f ms/page", saveTime / n * 1e3).text,
        BenchFigure("%.2f ms/page (round trips)", saveBare / n * 1e3).text, saveTimes, saveBares, 1.5);
}

} // namespace

BENCHMARK(BM_PageRoad)->Unit(benchmark::kMillisecond)->Iterations(8);
