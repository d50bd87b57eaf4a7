/*
 * Tests how the page view draws a record, keeps its working copy, and reports to the menus, panes
 * and window. The ViewPage fixture builds a study, a record tree, a data menu and a view; a test
 * adds fields, then a record, then draws, and reads the result from the field widgets, the working
 * record, signal spies or the window's pixels. That order matters, since drawing is what turns
 * fields and record into widgets. EDC, ModalSeam and fieldColor() are shared by all tests in the
 * process: the fixture resets the first two, and the two colour tests put back the scheme they
 * change before their final comparisons.
 */
#include "OstTest.h"

#include "../entry/EntryFixture.h"
#include "../qc/QcFixture.h"

#include "app/menus/DataMenu.h"
#include "app/menus/MenuLabels.h"
#include "dataview/ImgView.h"
#include "dataview/canvas/DataWidget.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "net/DBEvent.h"
#include "widgets/ModalSeam.h"

#include <QBackingStore>
#include <QBuffer>
#include <QCoreApplication>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>

#include <memory>

namespace {

// A data-entry view over a small study: plate 1 (visit and patient id
// fields without boxes, user fields from record position 7), a record tree
// of site 1, patient 1001, visit 2 and the page, and the signed-in user's
// rights to write at levels 0 to 7.
struct ViewPage
{
    // Members are destroyed in reverse order, so the study, declared first, outlives the tree, the
    // records, the menu and the view that were given pointers to it or into it.
    entryfixture::StudyFixture s;
    QTreeWidget tree;
    RecordTreeItem *site = nullptr;
    RecordTreeItem *patient = nullptr;
    RecordTreeItem *visit = nullptr;
    RecordTreeItem *page = nullptr;
    // Owns each record made by record(). The page item and the view hold plain pointers, so a
    // record replaced on the page item stays valid until the fixture ends, and a test can still
    // compare against it.
    std::vector<std::unique_ptr<Record>> records;
    QMenuBar bar;
    DataMenu menu { &bar };
    std::unique_ptr<ImgView> view;

    ViewPage()
    {
        // The rights are granted before the menu and the view receive the study.
        qcfixture::grant(s.study, true);
        s.plate->description = QStringLiteral("Vitals");
        // Pairs the code -1 with its label. Tests rely on both directions: a stored -1 is shown as
        // "Not done", and marking a field "Not done" stores -1.
        s.study.missingMap.map.insert(QStringLiteral("-1"), QStringLiteral("Not done"));
        // Position 5 holds the visit and position 6 the patient id, stored in 3 and 4 characters.
        // They are appended before any user field, so fieldList stays in record order.
        for (unsigned position : { 5u, 6u }) {
            Field *key = s.field(Field::TYPE_NUMBER, QString(), position == 5 ? 3 : 4, position);
            s.plate->fieldList.append(key);
        }
        site = new RecordTreeItem(&tree);
        // The tree texts are padded with zeros, while the problem list is expected to show plain
        // numbers: 1 for this site and 1001 for the patient below.
        site->setText(RecordTree::COL_ID, QStringLiteral("0000000001"));
        patient = new RecordTreeItem(site);
        patient->setText(RecordTree::COL_ID, QStringLiteral("0000000000000001001"));
        visit = new RecordTreeItem(patient);
        visit->setText(RecordTree::COL_ID, QStringLiteral("2"));
        page = new RecordTreeItem(visit);
        page->setText(RecordTree::COL_ID, QStringLiteral("1"));
        // Cleared here as well as in the destructor, so that nothing left in it by another test
        // reaches this one.
        ModalSeam::clear();
        menu.setStudy(&s.study);
        menu.setupMenus();
        view = std::make_unique<ImgView>();
        view->setStudy(&s.study);
        view->setDataMenu(&menu);
        // These three settings are the defaults of every test using the fixture. A test that needs
        // another work mode or sign level sets it after construction and before draw().
        view->setWorkMode(EDC_WORK_MODIFY);
        view->setSignLevel(1);
        view->lockMode = EDC_LOCK_PAGE;
    }

    ~ViewPage()
    {
        // The view goes first, while the records, tree, menu and study it was given still exist.
        // Left to member destruction, it would go only after the EDC state below had been reset.
        view.reset();
        // EDC's field, record and study are static and outlive the fixture. Tests also point
        // EDC::curr_field_w at a widget of this view, so the state is reset before the next test
        // builds its own.
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        EDC::setStudy(nullptr);
        ModalSeam::clear();
        VXdateTime::setClockForTests(QDateTime());
    }

    // A user field with one box, at a record position from 7 on.
    Field *field(unsigned position, Field::Field_Type type = Field::TYPE_NUMBER, const QString &desc = QString(),
        unsigned storeLen = 2)
    {
        Field *f = s.field(type, QString(), storeLen, position);
        // The default of 2 characters holds values such as 50 or -1; tests with text values ask
        // for 8.
        f->displayLen = f->storeLen;
        // Without a description the field is named by its position, for example "Field 8", which
        // is the text the problem list test looks for.
        f->desc = desc.isEmpty() ? QStringLiteral("Field %1").arg(position) : desc;
        // Boxes are 22 high and 30 apart, so they never overlap: position 7 starts at 210 and
        // position 20 at 600. The scrolling test counts on that distance.
        f->addRect(QRect(20, 30 * int(position), 40, 22));
        // The list keeps the order of the calls, so tests add their fields by rising position, and
        // before they draw.
        s.plate->fieldList.append(f);
        return f;
    }

    // A record of plate 1 for visit 2, patient 1001 with user values from
    // position 7, given to the page item.
    Record *record(const QStringList &values, int status = 1, int level = 1, bool isNew = false)
    {
        // Positions count from 0: status 0, level 1, plate 4, visit 5, patient 6. The seven items
        // here therefore put the first of `values` at position 7, where field(7) reads it.
        QStringList line { QString::number(status), QString::number(level), QStringLiteral("0000/0000000"),
            QStringLiteral("254"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1001") };
        line += values;
        // The status is repeated after the user values, followed by the creation and modification
        // times. With one value these land at positions 8, 9 and 10, so `values` needs one entry
        // per user field.
        line += { QString::number(status), QStringLiteral("mo 26/04/01 09:00:00"),
            QStringLiteral("mo 26/04/02 09:00:00") };
        // The line is closed with a separator too, since join() puts them only between items.
        records.push_back(std::make_unique<Record>(LocalLine::ofFile(line.join(QLatin1Char('|')) + QLatin1Char('|'))));
        Record *r = records.back().get();
        // Being new is not part of the line, so it is set on the object. A status 3 record can
        // thus stand for a new page or for a stored pending one.
        r->isNew = isNew;
        // Only the page item changes here. The view goes on showing its earlier record until it is
        // drawn again.
        page->setRecord(r);
        return r;
    }

    // The fourth argument forces the drawing, so that draw() also works when the page is already
    // shown. A test of the unforced case calls drawPlate() itself.
    void draw(bool viewOnly = false) { view->drawPlate(1, page, viewOnly, true, true); }

    // Looks in the canvas now in front. After the empty page is drawn that is another canvas, so
    // tests that go there fetch their widgets beforehand and keep the pointers.
    FieldWidget *widget(int position) const
    {
        DataWidget *c = view->dataWidget();
        return c ? c->findFieldWidget(position) : nullptr;
    }

    // Attaches a reason to a field of the record; tests call it before draw(). The object is
    // handed to the record and not deleted here.
    RSN_record *reason(Record *r, unsigned field, int status, const QString &text)
    {
        auto *rsn = new RSN_record(field);
        // Patient, plate and visit, in that order, equal to the keys that record() writes.
        rsn->setKeys(1001, 1, 2);
        rsn->status = status;
        rsn->setText(text);
        rsn->created = QStringLiteral("mo 26/04/01 09:00:00");
        rsn->modified = QStringLiteral("mo 26/04/02 09:00:00");
        r->addRSN(rsn);
        return rsn;
    }
};

// Builds a server reply by hand. The caller owns it: sendEvent(), unlike postEvent(), does not
// delete the event. An empty type stands for a reply that failed in transport.
DBEvent *reply(const QString &type, int status, const QString &message)
{
    auto *e = new DBEvent(nullptr, QStringLiteral("/DEdid?cmd=test"));
    e->contentType = type;
    e->status = status;
    e->message = message;
    return e;
}

// A page image as the server sends one: a PNG of the given size, white with
// a black mark; with `transparent` its right half lets through what lies
// beneath.
QByteArray pageImage(const QSize &size, bool transparent)
{
    // Only the format with an alpha channel can hold the transparent half.
    QImage image(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(size.width() / 3, size.height() / 3, 50, 40), Qt::black);
    if (transparent) {
        // Source mode replaces the pixels. With the default mode, painting a transparent colour
        // over white would leave the white as it was.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The width is what remains after the left half, so an odd width is covered too. For a
        // width of 884 the clear part starts at 442 and is 442 wide.
        p.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::transparent);
    }
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What the window shows of a widget: its pixels in the window's own image.
QImage shownPixels(QWidget *w)
{
    // The cast holds only where the platform's backing store paints into a QImage, and the
    // widget's window must have been shown for it to have a store at all.
    const auto *screen = static_cast<const QImage *>(w->backingStore()->paintDevice());
    // The widget's corner is translated to window coordinates, because the store covers the whole
    // window. copy() detaches the result from later repaints.
    return screen->copy(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()));
}

} // namespace

// Qt Test runs each private slot as a test of its own, once per row where a slot of the same name
// ending in _data supplies rows. Tests build their own view, so no widget passes from one to the
// next.
class TestImgView : public QObject
{
    Q_OBJECT

private slots:
    // ---- showing a page ----

    void editableFollowsRightsAndStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<int>("signLevel");
        QTest::addColumn<bool>("viewOnly");
        QTest::addColumn<bool>("editable");
        // The later rows vary this one. At sign level 0 a final page is closed while a pending or
        // new one stays open, and a lost page is closed even at sign level 1.
        QTest::newRow("stored final") << 1 << false << 1 << false << true;
        QTest::newRow("view only") << 1 << false << 1 << true << false;
        QTest::newRow("new page") << 3 << true << 1 << false << true;
        QTest::newRow("new page at sign level 0") << 3 << true << 0 << false << true;
        QTest::newRow("final at sign level 0") << 1 << false << 0 << false << false;
        QTest::newRow("pending at sign level 0") << 3 << false << 0 << false << true;
        QTest::newRow("lost") << 0 << false << 1 << false << false;
    }
    void editableFollowsRightsAndStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, isNew);
        QFETCH(int, signLevel);
        QFETCH(bool, viewOnly);
        QFETCH(bool, editable);
        ViewPage p;
        p.field(7);
        p.record({ QStringLiteral("5") }, status, 1, isNew);
        // Set before drawing, since the fields get their edit mode when the page is drawn.
        p.view->setSignLevel(signLevel);
        p.draw(viewOnly);
        FieldWidget *w = p.widget(7);
        QVERIFY(w);
        // Any mode other than none counts as editable, so the test does not depend on which
        // editing mode the field gets.
        QCOMPARE(w->getEditMode() != EDC_EDIT_NONE, editable);
        QCOMPARE(p.view->isLost(), status == 0);
        // A lost page turns the page and field menus off and offers unmark.
        const bool lost = status == 0;
        QCOMPARE(p.menu.pageMenu()->rows.at(EDC_DataPageUnmarkLost)->isEnabled(), lost);
        // Saving does not follow the field's edit mode. A final page at sign level 0 has no
        // editable field, yet its Save row is expected to be on, because the page is neither view
        // only nor lost.
        QCOMPARE(p.menu.pageMenu()->rows.at(EDC_DataPageSave)->isEnabled(), !viewOnly && !lost);
        QCOMPARE(p.view->dataWidget()->noFieldChecks, lost);
        // The working copy takes the keys and the stored status and level.
        if (!viewOnly) {
            // A page that is not view only has a working copy, even when it is lost. Edits go to
            // that copy, which the stored record reaches through getNewRecPtr().
            Record *work = p.view->getWorkingRecord();
            QVERIFY(work);
            QCOMPARE(work->getField(6), QStringLiteral("1001"));
            QCOMPARE(work->getField(5), QStringLiteral("2"));
            QCOMPARE(work->getStatus(), status);
            QCOMPARE(p.page->getRecord()->getNewRecPtr(), work);
        }
    }

    void entryModeForNewMissingAndPendingAtLevelZero_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("entry");
        QTest::newRow("new") << 3 << 0 << true << true;
        QTest::newRow("missing") << 8 << 1 << false << true;
        // The two pending rows differ only in level: 0 still counts as first entry, 1 does not.
        // The record's level decides here, for the view's sign level stays at the fixture's 1.
        QTest::newRow("pending at level 0") << 3 << 0 << false << true;
        QTest::newRow("pending at level 1") << 3 << 1 << false << false;
        QTest::newRow("final") << 1 << 1 << false << false;
    }
    void entryModeForNewMissingAndPendingAtLevelZero()
    {
        QFETCH(int, status);
        QFETCH(int, level);
        QFETCH(bool, isNew);
        QFETCH(bool, entry);
        ViewPage p;
        p.field(7);
        p.record({ QStringLiteral("5") }, status, level, isNew);
        p.draw();
        QCOMPARE(p.widget(7)->entry_mode, entry);
    }

    // Follows one canvas through five drawings, comparing pointers: the canvas must be the same
    // object whenever plate 1 is shown, while the record changes only on a forced drawing.
    void redrawOnlyWhenForcedAndCanvasPerPlate()
    {
        ViewPage p;
        p.field(7);
        Record *first = p.record({ QStringLiteral("5") });
        p.draw();
        DataWidget *canvas = p.view->dataWidget();
        QVERIFY(canvas);
        QCOMPARE(p.view->getRecord(), first);
        // The tree selects the shown page again: nothing happens.
        Record *second = p.record({ QStringLiteral("6") });
        p.view->drawPlate(1, p.page, false, false, true);
        QCOMPARE(p.view->getRecord(), first);
        // Forced, the same plate's canvas shows the new record.
        p.view->drawPlate(1, p.page, false, true, true);
        QCOMPARE(p.view->getRecord(), second);
        QCOMPARE(p.view->dataWidget(), canvas);
        // The reused canvas must also carry the new value; the record pointer alone would not show
        // that the widgets were filled again.
        QCOMPARE(p.widget(7)->fieldValueToSave(), QStringLiteral("6"));
        // Clearing the view shows the empty canvas; the plate's canvas stays
        // in the stack for its next page.
        p.view->drawPlate(0, nullptr, true, true, true);
        // The empty page has a canvas of its own and no tree item, so getItem() is null while it
        // is in front.
        QVERIFY(p.view->dataWidget() != canvas);
        QVERIFY(!p.view->getItem());
        p.view->drawPlate(1, p.page, false, true, true);
        QCOMPARE(p.view->dataWidget(), canvas);
    }

    // Checks that reload() loads only the very record on show, and that its second argument
    // decides whether the page is view only afterwards.
    void reloadShowsTheRecordAgain()
    {
        ViewPage p;
        p.field(7);
        Record *r = p.record({ QStringLiteral("5") });
        p.draw();
        // Changes the stored record behind the view's back; the widget keeps 5 until reload()
        // reads the record again.
        r->setField(7, QStringLiteral("8"));
        // Another record than the shown one is not loaded.
        Record other(LocalLine::ofFile(QStringLiteral("1|1|0000/0000000|254|1|2|1001|9|1|c|m|")));
        p.view->reload(&other, false);
        QCOMPARE(p.widget(7)->fieldValueToSave(), QStringLiteral("5"));
        p.view->reload(r, true);
        QCOMPARE(p.widget(7)->fieldValueToSave(), QStringLiteral("8"));
        QVERIFY(p.view->isViewOnly());
    }

    // The access is changed while the plate's canvas is behind the empty page, so the view has to
    // pass it on to canvases that are not in front.
    void blindingReachesEveryCanvas()
    {
        ViewPage p;
        Field *f = p.field(7);
        f->hidden = Field::HIDDEN_YES;
        p.record({ QStringLiteral("5") });
        p.draw();
        DataWidget *canvas = p.view->dataWidget();
        p.view->drawPlate(0, nullptr, true, true, true);
        p.view->setAccessBlinded(false);
        QVERIFY(!canvas->hasAccessBlinded());
        QVERIFY(!p.view->dataWidget()->hasAccessBlinded());
        p.view->setAccessBlinded(true);
        QVERIFY(canvas->hasAccessBlinded());
    }

    // A plate's canvas behind the empty page takes each access as it comes;
    // drawn again, its blinded editor stands as the last access says, and a
    // canvas in sight, or one set directly (as a trigger's is), at once.
    void blindedEditorFollowsTheLastAccess_data()
    {
        QTest::addColumn<bool>("behind");
        // The accesses are applied in turn and must not be empty, since the test takes the last
        // one as the expected state.
        QTest::addColumn<QList<bool>>("accesses");
        QTest::newRow("in sight, no access") << false << QList<bool> { false };
        QTest::newRow("in sight, off and on") << false << QList<bool> { false, true };
        QTest::newRow("behind, no access") << true << QList<bool> { false };
        QTest::newRow("behind, off and on") << true << QList<bool> { false, true };
        QTest::newRow("behind, off, on and off") << true << QList<bool> { false, true, false };
        QTest::newRow("behind, on again") << true << QList<bool> { true };
    }
    void blindedEditorFollowsTheLastAccess()
    {
        QFETCH(bool, behind);
        QFETCH(QList<bool>, accesses);
        ViewPage p;
        Field *f = p.field(7);
        f->hidden = Field::HIDDEN_YES;
        p.field(8);
        p.record({ QStringLiteral("5"), QStringLiteral("6") });
        p.draw();
        // Canvas and widgets are fetched while the plate is in front, because widget() would
        // search the empty canvas later on.
        DataWidget *canvas = p.view->dataWidget();
        FieldWidget *blinded = p.widget(7);
        FieldWidget *plain = p.widget(8);
        QVERIFY(blinded && plain && blinded->isBlinded());
        // This view is never shown, so isVisible() would be false throughout. isVisibleTo() asks
        // instead whether the editor would appear if the canvas did.
        QVERIFY(blinded->widget()->isVisibleTo(canvas));
        if (behind)
            p.view->drawPlate(0, nullptr, false, true, true);
        for (bool access : accesses) {
            p.view->setAccessBlinded(access);
            // The fields answer with the access at once, behind or not.
            QCOMPARE(blinded->hasAccessBlinded(), access);
            QCOMPARE(canvas->hasAccessBlinded(), access);
        }
        const bool last = accesses.last();
        // For a canvas behind the empty page the editor is not checked yet: only the access flag
        // is promised at once, and the editor has to be right after the next drawing.
        if (!behind) {
            QCOMPARE(blinded->widget()->isVisibleTo(canvas), last);
            QCOMPARE(blinded->widget()->isEnabled(), last);
        }
        // No access is set here, so the drawing has to use the one last given to the view.
        p.draw();
        QCOMPARE(p.view->dataWidget(), canvas);
        QCOMPARE(blinded->widget()->isVisibleTo(canvas), last);
        QCOMPARE(blinded->widget()->isEnabled(), last);
        // Field 8 is not hidden and must stay visible and enabled whatever the access was.
        QVERIFY(plain->widget()->isVisibleTo(canvas));
        QVERIFY(plain->widget()->isEnabled());

        // A canvas hidden in the stack, set directly, takes the access at
        // once: the checks run a trigger's page there.
        p.view->drawPlate(0, nullptr, false, true, true);
        // The opposite of the last access forces a change. If the last was true, the canvas now
        // gets false, and the editor must be hidden and disabled without another drawing.
        canvas->setAccessBlinded(!last);
        QCOMPARE(blinded->widget()->isHidden(), last);
        QCOMPARE(blinded->widget()->isEnabled(), !last);
    }

    // After the empty page of a user with no access, the next page drawn on
    // the same canvas shows as its own access says: the canvas is back in
    // the page view, and the blinded field's value is there to read and
    // change only with the access; without it nothing of the field shows.
    void theNextPageOnTheCanvasCoversItsBlindedFields_data()
    {
        QTest::addColumn<bool>("next");
        QTest::newRow("next page with the access") << true;
        QTest::newRow("next page without it") << false;
    }
    // Visibility is asked relative to the view and not the canvas, so it also covers whether the
    // canvas itself is back in front.
    void theNextPageOnTheCanvasCoversItsBlindedFields()
    {
        QFETCH(bool, next);
        ViewPage p;
        Field *f = p.field(7);
        f->hidden = Field::HIDDEN_YES;
        p.record({ QStringLiteral("5") });
        p.draw();
        DataWidget *canvas = p.view->dataWidget();
        FieldWidget *blinded = p.widget(7);
        QVERIFY(blinded && blinded->isBlinded() && blinded->widget()->isVisibleTo(p.view.get()));

        p.view->drawPlate(0, nullptr, false, true, true);
        // This turns the access off through the view's own setter while the empty page is up. The
        // setAccessBlinded() call further down then gives the access of the next page.
        p.view->setViewAccessBlinded(false);
        QVERIFY(!canvas->isVisibleTo(p.view.get()));

        p.view->setAccessBlinded(next);
        p.draw();
        QCOMPARE(p.view->dataWidget(), canvas);
        QVERIFY(canvas->isVisibleTo(p.view.get()));
        // Both are checked because an editor that is merely disabled would still show its value.
        QCOMPARE(blinded->widget()->isVisibleTo(p.view.get()), next);
        QCOMPARE(blinded->widget()->isEnabled(), next);
    }

    void backgroundFollowsTheColourScheme_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QColor>("base");
        QTest::newRow("dark") << 0 << QColor(Qt::black);
        QTest::newRow("white") << 1 << QColor(Qt::white);
        QTest::newRow("original colours") << 2 << QColor(Qt::white);
        // Modes 1 and 2 give a white base; a number outside the known ones is expected to give
        // black, like mode 0.
        QTest::newRow("unknown") << 3 << QColor(Qt::black);
    }
    void backgroundFollowsTheColourScheme()
    {
        QFETCH(int, mode);
        QFETCH(QColor, base);
        // fieldColor() is shared by the whole process. The old mode goes back right after the slot
        // has run and before the comparisons, because a failing QCOMPARE leaves the function at
        // once.
        const int saved = fieldColor().background_mode;
        fieldColor().background_mode = mode;
        ImgView view;
        QSignalSpy changed(&view, &ImgView::BackgroundChanged);
        view.slotBackgroundChanged();
        fieldColor().background_mode = saved;
        QCOMPARE(view.palette().color(QPalette::Active, QPalette::Base), base);
        // The inactive group is checked as well, since a window without focus takes its colours
        // from there.
        QCOMPARE(view.palette().color(QPalette::Inactive, QPalette::Base), base);
        QCOMPARE(changed.count(), 1);
    }

    void repliesLeaveTheErrorText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("handled");
        // A transport 404 clears the error text, while a router 404 reports it. Other failures
        // give the message with the status added, as in "Locked (error code = 409)".
        QTest::newRow("transport 404") << QString() << 404 << QString() << true;
        QTest::newRow("transport 409") << QString() << 409 << "Locked (error code = 409)" << true;
        QTest::newRow("router 200") << "vessaro/newrouterimage" << 200 << QString() << true;
        QTest::newRow("router 404") << "vessaro/newrouterimage" << 404 << "Locked (error code = 404)" << true;
        // A type the view does not handle leaves everything alone: the old text stays, no signal
        // is sent and the event is reported as not handled.
        QTest::newRow("record reply") << "vessaro/record" << 200 << "old" << false;
    }
    void repliesLeaveTheErrorText()
    {
        QFETCH(QString, type);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(bool, handled);
        ImgView view;
        // Starting from a text that is not empty lets the test tell a cleared error from an
        // untouched one.
        view.lastError = QStringLiteral("old");
        QSignalSpy processed(&view, &ImgView::RequestProcessed);
        std::unique_ptr<DBEvent> e(reply(type, status, QStringLiteral("Locked")));
        // sendEvent() delivers at once and returns what the view's event handling returned, so the
        // results can be read right after it.
        QCOMPARE(QCoreApplication::sendEvent(&view, e.get()), handled);
        QCOMPARE(view.lastError, error);
        QCOMPARE(processed.count(), handled ? 1 : 0);
        if (handled)
            QCOMPARE(processed.at(0).at(0).toInt(), status);
    }

    void keptScrollPositionsComeBack()
    {
        ViewPage p;
        p.field(7);
        p.record({ QStringLiteral("5") });
        // Small enough for the canvas to overflow. The check of the bar's maximum makes sure that
        // 80 can be reached; otherwise setValue() would clamp it.
        p.view->resize(200, 200);
        p.view->show();
        p.draw();
        p.view->slotShowImage();
        QScrollBar *bar = p.view->verticalScrollBar();
        QVERIFY(bar->maximum() > 100);
        bar->setValue(80);
        // Delivers to the bar the event that ends a drag with the mouse, so that the position
        // counts as one the user has chosen.
        QMouseEvent release(
            QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
        // Starting at -1 shows whether getImagePosition() writes its results at all.
        int h = -1, v = -1;
        p.view->getImagePosition(h, v);
        // With keeping turned off the answer is 0, although the bar stands at 80. The same call
        // gives 80 once keepImagePosition is set.
        QCOMPARE(v, 0);
        p.view->keepImagePosition = true;
        p.view->getImagePosition(h, v);
        QCOMPARE(v, 80);
        // Moving the bar without a mouse release does not replace the kept position, so showing
        // the image brings back 80 and not 0.
        bar->setValue(0);
        p.view->slotShowImage();
        QCOMPARE(bar->value(), 80);
        p.view->keepImagePosition = false;
        p.view->slotShowImage();
        QCOMPARE(bar->value(), 0);
    }

    // ---- field events ----

    void focusedFieldScrollsIntoView()
    {
        ViewPage p;
        p.field(7);
        // Position 20 puts this box at 600 on the plate, well below a view 300 pixels high, while
        // the one at position 7 starts at 210.
        p.field(20);
        p.record({ QStringLiteral("5"), QStringLiteral("6") });
        p.view->resize(300, 300);
        p.view->show();
        p.draw();
        p.view->slotShowImage();
        QSignalSpy ensured(p.view.get(), &ImgView::EnsureRectVisible);
        QScrollBar *bar = p.view->verticalScrollBar();
        // A field in sight stays where it is.
        bar->setValue(50);
        // The slot is called directly, so the test does not depend on the window really getting
        // the keyboard focus.
        p.view->slotFocusWidgetChanged(p.widget(7));
        QCOMPARE(bar->value(), 50);
        // One below the view comes to 25 pixels under its top.
        FieldWidget *low = p.widget(20);
        p.view->slotFocusWidgetChanged(low);
        // If the scroll rectangle started at 600, for example, the bar would have to stand at 575.
        QCOMPARE(bar->value(), low->getScrollRect(true).top() - 25);
        QCOMPARE(p.view->horizontalScrollBar()->value(), 0);
        // The signal comes for both fields, also for the one that needed no scrolling.
        QCOMPARE(ensured.count(), 2);
        QCOMPARE(ensured.last().at(0).toRect(), low->getScrollRect(true));
    }

    void reasonPaneTextByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reviewStamp");
        QTest::newRow("approved") << 1 << true;
        QTest::newRow("rejected") << 2 << true;
        QTest::newRow("pending") << 3 << false;
        QTest::newRow("pending as stored 0") << 0 << false;
        // A status of no known kind has been reviewed: it is not pending.
        QTest::newRow("unknown status") << 5 << true;
    }
    void reasonPaneTextByStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, reviewStamp);
        ViewPage p;
        p.field(7);
        Record *r = p.record({ QStringLiteral("5") });
        // The markup characters in the reason must come out escaped, or the pane would render them
        // as formatting.
        p.reason(r, 7, status, QStringLiteral("Scale <b>broken</b> & fixed"));
        p.draw();
        QSignalSpy reasons(p.view.get(), &ImgView::ReasonMessage);
        FieldWidget *w = p.widget(7);
        // The slot is called directly, so the test names the current field itself.
        EDC::curr_field_w = w;
        p.view->slotFieldSelected(w);
        QCOMPARE(reasons.count(), 1);
        const QString text = reasons.at(0).at(0).toString();
        QVERIFY2(text.startsWith(QStringLiteral("<b>Reason:</b> Scale &lt;b&gt;broken&lt;/b&gt; &amp; fixed<br>")),
            qPrintable(text));
        // section() returns what follows the first separator, or an empty string if it is absent.
        // The review stamp therefore has to be there with some text after it.
        const QString tail = text.section(QStringLiteral("<b>Reviewed:</b> "), 1);
        QCOMPARE(tail.isEmpty(), !reviewStamp);
    }

    // Gives one field a reason, a query and a missing code, then selects it masked and again in
    // normal mode, so the empty panes can be due only to the mode.
    void hiddenFieldClearsThePanes()
    {
        ViewPage p;
        p.field(7);
        Record *r = p.record({ QStringLiteral("-1") });
        p.reason(r, 7, 1, QStringLiteral("Secret"));
        r->addQC(qcfixture::query(7, 2, 1));
        p.draw();
        FieldWidget *w = p.widget(7);
        w->setFieldMode(EDC_FIELD_MASKED);
        QSignalSpy queries(p.view.get(), &ImgView::QueryMessage);
        QSignalSpy lists(p.view.get(), &ImgView::QueryList);
        QSignalSpy reasons(p.view.get(), &ImgView::ReasonMessage);
        QSignalSpy missing(p.view.get(), &ImgView::MissingMessage);
        EDC::curr_field_w = w;
        p.view->slotFieldSelected(w);
        // The query list is not sent at all for a masked field, but the three text panes each get
        // one empty message, which removes what the previous field left in them.
        QCOMPARE(lists.count(), 0);
        QCOMPARE(queries.count(), 1);
        QCOMPARE(queries.at(0).at(0).toString(), QString());
        QCOMPARE(reasons.count(), 1);
        QCOMPARE(reasons.at(0).at(0).toString(), QString());
        QCOMPARE(missing.count(), 1);
        QCOMPARE(missing.at(0).at(0).toString(), QString());
        // In its normal mode the same field shows them.
        w->setFieldMode(EDC_FIELD_NORMAL);
        p.view->slotFieldSelected(w);
        QCOMPARE(lists.count(), 1);
        // The stored -1 is turned into its label by the missing value map set up in the fixture.
        QCOMPARE(missing.last().at(0).toString(), QStringLiteral("Not done"));
    }

    void evaluationCountsTheProblems()
    {
        ViewPage p;
        Field *ranged = p.field(7);
        ranged->legal = QStringLiteral("1~10");
        Field *required = p.field(8);
        required->required = true;
        p.field(9);
        Field *masked = p.field(10);
        masked->legal = QStringLiteral("1~10");
        masked->hidden = Field::HIDDEN_MASKED;
        // By position: 7 holds 50, outside 1~10; 8 is empty though required; 9 holds 3 and gets a
        // query and a rejected reason; 10 holds 50 but is masked. Each kind of problem should thus
        // be counted once.
        Record *r = p.record({ QStringLiteral("50"), QString(), QStringLiteral("3"), QStringLiteral("50") });
        r->addQC(qcfixture::query(9, 3, 1));
        p.reason(r, 9, 2, QStringLiteral("No"));
        // This user may not see masked values.
        p.view->setAccessBlinded(false);
        QSignalSpy counts(p.view.get(), &ImgView::ValueChanged);
        p.draw();
        QVERIFY(counts.count() >= 1);
        // Drawing may send the counts more than once; the last signal is the one that stands.
        const QList<QVariant> last = counts.last();
        QCOMPARE(last.at(1).toInt(), 1); // illegal: the masked field does not count
        QCOMPARE(last.at(2).toInt(), 1); // queries
        QCOMPARE(last.at(3).toInt(), 1); // required without value
        QCOMPARE(last.at(4).toInt(), 1); // rejected reasons
        // Drawing a page is not a change by the user, whatever problems it finds.
        QCOMPARE(last.at(5).toBool(), false);
    }

    void correctedValueResolvesOnlyAnsweredByCorrection_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("use");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("resolved");
        // The first row is the full match: a query on an illegal value, external, answered by
        // correction and not pending. Each row expecting false differs from it in one column,
        // which shows that every one of these conditions is needed.
        QTest::newRow("external illegal") << 2 << 2 << 1 << 1 << true;
        QTest::newRow("external missing") << 1 << 2 << 1 << 2 << true;
        QTest::newRow("Q/A") << 2 << 1 << 1 << 1 << false;
        QTest::newRow("internal") << 2 << 2 << 2 << 1 << false;
        QTest::newRow("pending") << 2 << 2 << 1 << 0 << false;
        QTest::newRow("inconsistent") << 3 << 2 << 1 << 1 << false;
    }
    void correctedValueResolvesOnlyAnsweredByCorrection()
    {
        QFETCH(int, code);
        QFETCH(int, type);
        QFETCH(int, use);
        QFETCH(int, status);
        QFETCH(bool, resolved);
        ViewPage p;
        Field *f = p.field(7);
        f->legal = QStringLiteral("1~10");
        Record *r = p.record({ QStringLiteral("50") });
        QC_record *q = qcfixture::query(7, code, status);
        // The helper takes only field, code and status, so type and usage are set before the query
        // goes to the record.
        q->type = type;
        q->usage = use;
        r->addQC(q);
        p.draw();
        FieldWidget *w = p.widget(7);
        EDC::curr_field_w = w;
        // The value moves from 50 to 5, inside the range 1~10. The test then calls
        // slotValueChanged() itself to have the view look at the query again.
        w->setFieldValue(QStringLiteral("5"));
        p.view->slotValueChanged(w);
        QC_record *work = p.view->getWorkingRecord()->getQC2(7, code);
        // A query that the correction does not settle is not found in the working record at all,
        // so null is the expected result for those rows.
        QCOMPARE(work != nullptr, resolved);
        if (work)
            QVERIFY(work->isResolved(false));
    }

    // The field has no missing code to remove, so the request must neither send counts nor mark
    // the page as changed.
    void noCodeOnAnEmptyFieldChangesNothing()
    {
        ViewPage p;
        p.field(7);
        p.record({ QString() });
        p.draw();
        p.view->slotFieldSelected(p.widget(7));
        // Created after drawing and selecting, so that signals from those steps are not counted.
        QSignalSpy counts(p.view.get(), &ImgView::ValueChanged);
        p.view->slotFieldMarkMissing(QStringLiteral("No Code"));
        QCOMPARE(counts.count(), 0);
        QVERIFY(!p.view->isChanged());
    }

    void missingCodeResolvesAndItsRemovalReopens()
    {
        ViewPage p;
        p.field(7);
        Record *r = p.record({ QString() });
        // Field 7, code 1 for a missing value, status 2. The status is one the test can recognise
        // when it comes back at the end.
        r->addQC(qcfixture::query(7, 1, 2));
        p.draw();
        FieldWidget *w = p.widget(7);
        EDC::curr_field_w = w;
        p.view->slotFieldSelected(w);
        // The menu passes the label; the field must end up with the code behind it.
        p.view->slotFieldMarkMissing(QStringLiteral("Not done"));
        QCOMPARE(w->getMissingValue(), QStringLiteral("-1"));
        QVERIFY(p.view->isChanged());
        // The pointer is used again after the code has been removed: the same query object stays
        // in the working record and only its status moves, from 2 to 3 and back to 2.
        QC_record *work = p.view->getWorkingRecord()->getQC2(7, 1);
        QVERIFY(work);
        QCOMPARE(work->status, 3);
        p.view->slotFieldMarkMissing(QStringLiteral("No Code"));
        QVERIFY(w->getMissingValue().isEmpty());
        // Back to the stored query's status.
        QCOMPARE(work->status, 2);
    }

    void ddeWithUnsettledFieldsReportsNoChange()
    {
        ViewPage p;
        p.field(7);
        p.field(8);
        p.record({ QStringLiteral("5"), QStringLiteral("6") });
        // Set before drawing, so that the fields are drawn for double entry and both wait to be
        // settled.
        p.view->setWorkMode(EDC_WORK_DDE);
        p.draw();
        QVERIFY(p.view->dataWidget()->ddeToProcess() > 0);
        QSignalSpy counts(p.view.get(), &ImgView::ValueChanged);
        // Although the slot is called with true, the signal must report no change and saving as
        // final must stay off for as long as fields wait to be settled.
        p.view->slotValueChanged(true);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(5).toBool(), false);
        QVERIFY(!p.menu.saveRows().at(EDC_PageSaveFinal)->isEnabled());
    }

    // ---- problem list ----

    void problemListOfACleanPage()
    {
        ViewPage p;
        p.field(7);
        p.record({ QStringLiteral("5") });
        // Before any page is drawn there is no heading either, just an empty string.
        QCOMPARE(p.view->getProblemList(), QString());
        p.draw();
        // The page name is the plate's description from the fixture. The whole text is compared,
        // including the space after the last tag.
        QCOMPARE(p.view->getProblemList(),
            QStringLiteral("<p align=\"center\"><b>Site:</b> 1, <b>ID:</b> 1001, <b>Assessment:</b> 2 (none), "
                           "<b>Page:</b> Vitals</p><p align=\"left\"><br><br>Total: 0 outstanding problems on this "
                           "page</p> "));
    }

    void problemListPageLabelHidesWhatTheUserMayNotSee_data()
    {
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("shown");
        QTest::newRow("plain field") << int(Field::HIDDEN_NO) << true;
        QTest::newRow("masked field") << int(Field::HIDDEN_MASKED) << false;
        QTest::newRow("blinded field") << int(Field::HIDDEN_YES) << false;
    }
    void problemListPageLabelHidesWhatTheUserMayNotSee()
    {
        QFETCH(int, hidden);
        QFETCH(bool, shown);
        ViewPage p;
        // The %8 in the label is filled with the value at record position 7, which is the eighth
        // item when counting from 1. A hidden field could thus leak its value through the page's
        // name.
        QString map = QStringLiteral("1|0-99|Vitals of %8\n");
        QTextStream in(&map);
        p.s.study.pageMap.load(in);
        Field *f = p.field(7, Field::TYPE_STRING, QString(), 8);
        f->hidden = Field::Hidden_Type(hidden);
        p.record({ QStringLiteral("Secret") });
        // Without the access both the masked and the blinded field must be kept out; the setting
        // has no effect on the plain one.
        p.view->setAccessBlinded(false);
        p.draw();
        const QString text = p.view->getProblemList();
        // Makes sure that a label is there at all, so that a missing label cannot pass for a
        // hidden value.
        QVERIFY2(text.contains(QStringLiteral("<b>Page:</b> ")), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("Secret")), shown);
    }

    // One page with each kind of problem, on which descriptions, values and reasons contain markup
    // characters that must come out escaped.
    void problemListEntriesInFieldOrder()
    {
        ViewPage p;
        p.field(7, Field::TYPE_STRING, QStringLiteral("Weight <kg>"), 8);
        Field *queried = p.field(8);
        queried->legal = QStringLiteral("1~10");
        Field *illegal = p.field(9);
        illegal->legal = QStringLiteral("1~10");
        Field *required = p.field(10);
        required->required = true;
        Field *masked = p.field(11);
        masked->hidden = Field::HIDDEN_MASKED;
        // Field 8 is illegal and queried, field 9 only illegal, field 10 required and empty. Field
        // 11 is masked and gets a rejected reason below.
        Record *r = p.record(
            { QStringLiteral("a<b"), QStringLiteral("50"), QStringLiteral("50"), QString(), QStringLiteral("7") });
        p.reason(r, 7, 2, QStringLiteral("Too <high> & wrong"));
        r->addQC(qcfixture::query(7, 1, 1));
        r->addQC(qcfixture::query(7, 3, 2));
        r->addQC(qcfixture::query(8, 2, 1));
        p.reason(r, 11, 2, QStringLiteral("Masked reason"));
        p.view->setAccessBlinded(false);
        p.draw();
        const QString text = p.view->getProblemList();

        const qsizetype reason = text.indexOf(QStringLiteral("<br><b>Problem:</b> Reason is rejected"));
        // The line break right after the description marks the heading of the queries; the heading
        // of the reason goes on with the value instead. That difference lets the test check that
        // the reason comes first.
        const qsizetype weightQueries = text.indexOf(QStringLiteral("<b><i>Field:</i></b> Weight &lt;kg&gt;<br>"));
        QVERIFY2(reason > 0 && weightQueries > reason, qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("<b><i>Field:</i></b> Weight &lt;kg&gt; <b>=</b> a&lt;b")));
        QVERIFY(text.contains(QStringLiteral("<br><b>Details:</b> Too &lt;high&gt; &amp; wrong")));
        // A queried field shows its queries, not its illegal value.
        QVERIFY(text.contains(QStringLiteral("<b><i>Field:</i></b> Field 8<br>")));
        QVERIFY(!text.contains(QStringLiteral("Field 8 <b>=</b>")));
        QVERIFY(text.contains(QStringLiteral("<b><i>Field:</i></b> Field 9 <b>=</b> 50<br><b>Problem:</b> Value is "
                                             "illegal<br><b>Details:</b> Legal values are: 1~10")));
        QVERIFY(text.contains(QStringLiteral(
            "<b><i>Field:</i></b> Field 10<br><b>Problem:</b> No value<br><b>Details:</b> Value is required")));
        // Nothing of the masked field reaches the list.
        QVERIFY(!text.contains(QStringLiteral("Field 11")));
        QVERIFY(!text.contains(QStringLiteral("Masked reason")));
        // The six are the rejected reason and two queries of field 7, the query of field 8, the
        // illegal value of field 9 and the missing value of field 10. The illegal value of field 8
        // and the reason of masked field 11 do not count.
        QVERIFY2(
            text.endsWith(QStringLiteral("<br><br>Total: 6 outstanding problems on this page</p> ")), qPrintable(text));
    }
    // ---- painting ----

    // The view shows the page's canvas over the view's background colour:
    // around a page image smaller than the canvas or than the view, through
    // an image's transparent pixels, and all over while the image is yet to
    // come; in the black, white and colour page schemes. What the window
    // shows is the view's background filled and the canvas painted over it.
    void pageShowsOverTheViewBackground_data()
    {
        QTest::addColumn<QSize>("image"); // empty: the image is yet to come
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QSize>("viewSize");
        QTest::newRow("small image, black page") << QSize(600, 800) << false << 0 << QSize(800, 900);
        QTest::newRow("small image, white page") << QSize(600, 800) << false << 1 << QSize(800, 900);
        QTest::newRow("image as large as the canvas") << QSize(884, 1100) << false << 1 << QSize(500, 400);
        QTest::newRow("view larger than the canvas") << QSize(884, 1100) << false << 0 << QSize(1000, 1250);
        QTest::newRow("transparent image, colour page") << QSize(884, 1100) << true << 2 << QSize(1000, 600);
        QTest::newRow("image yet to come") << QSize() << false << 1 << QSize(500, 400);
    }

    void pageShowsOverTheViewBackground()
    {
        QFETCH(QSize, image);
        QFETCH(bool, transparent);
        QFETCH(int, scheme);
        QFETCH(QSize, viewSize);
        // A reference to the shared colours, so both settings are kept first and put back before
        // the closing comparison. They are changed before the fixture is built, so that its view
        // starts with the scheme.
        EdcColor &colours = fieldColor();
        const int keptMode = colours.background_mode;
        const bool keptBlack = colours.black_background;
        colours.background_mode = scheme;
        colours.black_background = scheme == 0;
        ViewPage p;
        p.field(7);
        p.record({ QStringLiteral("5") });
        // Converted pages are kept by name and study number.
        static unsigned study = 900;
        // Every row gets a number of its own, 901 for the first one run, so a page converted for
        // an earlier row is not found again.
        p.s.study.number = ++study;
        // With an empty size nothing goes into the cache, which leaves the view waiting for its
        // image.
        if (!image.isEmpty()) {
            const QString name = p.s.study.getPlateImageName(1, QStringLiteral("2"), QString(), false);
            // The name must be the one the view will ask for, hence the same plate and visit as
            // the record. The media type is stored under it too.
            p.s.study.imageCache.insert(name, new QByteArray(pageImage(image, transparent)), 1);
            p.s.study.mediaTypes.insert(name, QStringLiteral("png"));
        }
        p.view->switchBackground();
        p.view->resize(viewSize);
        p.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.view.get()));
        // Handling one event can post others, such as layout and paint requests, so a single pass
        // might stop before the window is fully painted.
        const auto settle = [] {
            for (int i = 0; i < 8; ++i)
                QCoreApplication::processEvents();
        };
        // The page, then the empty page, as the Data page shows them when
        // the user moves on; what the view showed of the page's place is
        // then scrawled over, so that a pixel the page leaves unpainted
        // when it is shown again shows.
        p.draw(true);
        p.view->slotShowImage();
        settle();
        QWidget *port = p.view->viewport();
        // Taken while the plate's canvas is still in front, and cut to the viewport, because a
        // canvas larger than the view reaches beyond what the window shows.
        const QRect place
            = QRect(p.view->dataWidget()->mapTo(port, QPoint(0, 0)), p.view->dataWidget()->size()) & port->rect();
        p.view->drawPlate(0, nullptr, false, true, true);
        p.view->slotShowImage();
        settle();
        // Paints straight into the window's image, past the widgets, so Qt does not know that
        // these pixels changed. Magenta is in none of the schemes or images used here. The
        // temporary painter ends with the statement.
        QPainter(static_cast<QImage *>(p.view->backingStore()->paintDevice()))
            .fillRect(place.translated(port->mapTo(p.view.get(), QPoint(0, 0))), Qt::magenta);
        p.draw(true);
        p.view->slotShowImage();
        settle();

        DataWidget *canvas = p.view->dataWidget();
        QVERIFY(canvas && canvas->isVisible());
        const QImage shown = shownPixels(port);
        // Same size and format as the picture taken from the window, so that the two images can be
        // compared pixel by pixel.
        QImage drawn(shown.size(), shown.format());
        drawn.fill(port->palette().color(QPalette::Base));
        // With DrawChildren alone the canvas's window background is not filled in, so the base
        // colour stays wherever the canvas paints nothing. The offset is negative when the canvas
        // is scrolled.
        canvas->render(&drawn, canvas->mapTo(port, QPoint(0, 0)), QRegion(), QWidget::DrawChildren);
        colours.background_mode = keptMode;
        colours.black_background = keptBlack;
        QCOMPARE(shown, drawn);
    }
};

// The include below brings in the meta-object code of the test class, which is needed because a
// Q_OBJECT class is declared in this source file and not in a header.
OST_TEST(TestImgView)
#include "tst_imgview.moc"
