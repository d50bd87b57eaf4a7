#include "EntryGuiFixture.h"
#include "OstTest.h"

#include "dataview/canvas/DataWidget.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/VXlineWidget.h"
#include "model/QcRecord.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSignalSpy>

// The plate canvas on the field entry test study: loading a record into
// the field widgets, the canvas size and review scale of the page image,
// the focus moves of edit checks and the double-entry summary.

namespace {

using entrygui::Page;

QByteArray pngOf(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Puts an image into the study's cache as if the server had sent it.
void cacheImage(Study &study, const QString &name, int width, int height, int dpi = 100)
{
    study.imageCache.insert(name, new QByteArray(pngOf(width, height, dpi)), 1);
    study.mediaTypes.insert(name, QStringLiteral("png"));
}

// A record of plate 1, visit 1: the keys, then the values from record
// index 7 on; `id` is the stored patient id.
std::unique_ptr<Record> recordOf(
    const QStringList &values, const QString &id = QStringLiteral("1001"), const QString &plate = QStringLiteral("1"))
{
    QStringList line { QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("img"), QStringLiteral("254"), plate,
        QStringLiteral("1"), id };
    line += values;
    return std::make_unique<Record>(LocalLine::ofFile(line.join(QLatin1Char('|')) + QLatin1Char('|')));
}

// The field of plate 1 at a record index.
Field *fieldAt(Page &p, int index)
{
    for (Field *f : p.s.plate->getFieldList(false))
        if (int(f->getNumber(true)) == index)
            return f;
    return nullptr;
}

} // namespace

class DataWidgetLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        fieldColor().color_image = false;
        // Converted pages are kept by name and study number.
        QPixmapCache::clear();
    }

    // What a stored value shows as, by field and work mode.
    void loadCases_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("seeBlinded");
        QTest::addColumn<bool>("ecHidden");
        QTest::addColumn<int>("work");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<QString>("noted"); // the database value named in the load note

        const int modify = EDC_WORK_MODIFY;
        const int dde = EDC_WORK_DDE;
        const int no = Field::HIDDEN_NO;
        QTest::newRow("id padded to its store length") << 6 << no << true << false << modify << "1234"
                                                       << "001234"
                                                       << "001234"
                                                       << "";
        QTest::newRow("id loses surplus leading zeros") << 6 << no << true << false << modify << "00012345"
                                                        << "012345"
                                                        << "012345"
                                                        << "";
        // Only the editor cuts it, and says so.
        QTest::newRow("long id without zeros kept") << 6 << no << true << false << modify << "1234567"
                                                    << "123456"
                                                    << "123456"
                                                    << "1234567";
        QTest::newRow("dde: user field loads empty") << 10 << no << true << false << dde << "abc"
                                                     << ""
                                                     << "abc"
                                                     << "";
        QTest::newRow("dde: masked field loads empty")
            << 10 << int(Field::HIDDEN_MASKED) << false << false << dde << "abc"
            << ""
            << "abc"
            << "";
        QTest::newRow("dde: key field loads normally") << 6 << no << true << false << dde << "1001"
                                                       << "001001"
                                                       << "001001"
                                                       << "";
        QTest::newRow("dde: unseen blinded field loads normally")
            << 10 << int(Field::HIDDEN_YES) << false << false << dde << "abc"
            << "abc"
            << "abc"
            << "";
        QTest::newRow("dde: field hidden by a check loads normally") << 10 << no << true << true << dde << "abc"
                                                                     << "abc"
                                                                     << "abc"
                                                                     << "";
        QTest::newRow("dde: missing code kept for comparison") << 10 << no << true << false << dde << "NA"
                                                               << ""
                                                               << "NA"
                                                               << "";
    }

    void loadCases()
    {
        QFETCH(int, index);
        QFETCH(int, hidden);
        QFETCH(bool, seeBlinded);
        QFETCH(bool, ecHidden);
        QFETCH(int, work);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, comparison);
        QFETCH(QString, noted);

        Page p;
        Field *f = p.field(Field::TYPE_STRING, unsigned(index), { QRect(10, 10, 100, 22) }, QString(), 6);
        f->hidden = Field::Hidden_Type(hidden);
        QStringList values(3);
        values << (index == 10 ? stored : QStringLiteral("x"));
        auto r = recordOf(values, index == 6 ? stored : QStringLiteral("1001"));
        p.canvas.setAccessBlinded(seeBlinded);
        p.canvas.workMode = EDC_Work(work);
        p.canvas.drawPlate(1, r.get(), false);
        FieldWidget *w = p.canvas.findFieldWidget(index);
        QVERIFY(w);
        if (ecHidden) {
            w->field_mode = EDC_FIELD_HIDDEN;
            p.canvas.load(r.get(), false, true);
        }
        QCOMPARE(w->line_widget->text(), shown);
        QCOMPARE(w->mem_value, comparison);
        const QString note = p.canvas.getLoadChangeNote();
        if (noted.isEmpty())
            QVERIFY2(note.isEmpty(), qPrintable(note));
        else
            QVERIFY2(note.contains(QStringLiteral("<b>database value</b>: ") + noted + QStringLiteral("<br>")),
                qPrintable(note));
    }

    // A value that cannot be shown as stored is named in the note; texts
    // are escaped, and a field the user may not see shows no value.
    void loadNote()
    {
        Page p;
        Field *combo = p.field(Field::TYPE_CHOICE, 10, { QRect(10, 10, 80, 22) });
        combo->setValue(0, 0);
        combo->setValue(1, 1);
        combo->setLabel(1, QStringLiteral("Yes"));
        combo->shortName = QStringLiteral("<b>AE</b>");
        Field *masked = p.field(Field::TYPE_CHOICE, 11, { QRect(10, 40, 80, 22) });
        masked->setValue(0, 0);
        masked->setValue(1, 1);
        masked->shortName = QStringLiteral("SEC");
        masked->hidden = Field::HIDDEN_MASKED;
        p.canvas.setAccessBlinded(false);
        qRegisterMetaType<FieldWidget *>();
        QSignalSpy changed(&p.canvas, qOverload<FieldWidget *>(&DataWidget::ValueChanged));
        auto r = recordOf({ QString(), QString(), QString(), QStringLiteral("7"), QStringLiteral("9") });
        p.canvas.drawPlate(1, r.get(), false);
        const QString note = p.canvas.getLoadChangeNote();
        FieldWidget *w = p.canvas.findFieldWidget(10);
        const QString now = w->fieldValueToSave();
        QCOMPARE(note.left(note.indexOf(QStringLiteral("<br><b>Field 12"))),
            QStringLiteral("<br><b>Field 11 &lt;b&gt;AE&lt;/b&gt;</b>: invalid Choice code"
                           "<br><b>database value</b>: 7<br><b>modified value</b>: ")
                + (now.isEmpty() ? QStringLiteral("(none)") : now) + QStringLiteral(" (")
                + w->decodeValue(now).toHtmlEscaped() + QStringLiteral(")<br>"));
        QVERIFY(note.contains(QStringLiteral("<br><b>Field 12 SEC</b>: invalid Choice code<br>")));
        QVERIFY(!note.contains(QStringLiteral("9")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<FieldWidget *>(), w);
    }

    // A record of another plate, or one without fields, leaves the widgets
    // as they are.
    void foreignRecordLeavesWidgets()
    {
        Page p;
        p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 6);
        auto r = recordOf({ QString(), QString(), QString(), QStringLiteral("abc") });
        p.canvas.drawPlate(1, r.get(), false);
        FieldWidget *w = p.canvas.findFieldWidget(10);
        auto other = recordOf(
            { QString(), QString(), QString(), QStringLiteral("zzz") }, QStringLiteral("1001"), QStringLiteral("2"));
        p.canvas.load(other.get(), false, true);
        QCOMPARE(w->line_widget->text(), QStringLiteral("abc"));
        Record empty;
        p.canvas.load(&empty, false, true);
        QCOMPARE(w->line_widget->text(), QStringLiteral("abc"));
    }

    // Widgets are listed by record index; equal indexes keep the order in
    // which they were made, lower on the page first. Hidden and masked
    // boxes go on the blind list, one per choice box.
    void widgetOrderAndBlindList()
    {
        Page p;
        p.field(Field::TYPE_STRING, 12, { QRect(10, 10, 100, 22) }, QString(), 6);
        Field *upper = p.field(Field::TYPE_STRING, 11, { QRect(10, 40, 100, 22) }, QString(), 6);
        Field *lower = p.field(Field::TYPE_STRING, 11, { QRect(10, 300, 100, 22) }, QString(), 6);
        Field *choice = p.field(Field::TYPE_CHOICE, 13, { QRect(10, 80, 20, 20), QRect(40, 80, 20, 20) });
        choice->hidden = Field::HIDDEN_YES;
        p.field(Field::TYPE_STRING, 14, {}, QString(), 6);
        // A masked value is covered on the page image as a hidden one is.
        Field *masked = p.field(Field::TYPE_STRING, 15, { QRect(10, 200, 100, 22) }, QString(), 6);
        masked->hidden = Field::HIDDEN_MASKED;
        auto r = recordOf({});
        p.canvas.drawPlate(1, r.get(), true);
        QCOMPARE(p.canvas.fieldCount(), 5);
        QCOMPARE(p.canvas.getFieldWidget(0)->field, lower);
        QCOMPARE(p.canvas.getFieldWidget(1)->field, upper);
        QCOMPARE(p.canvas.getFieldWidget(3)->field, choice);
        QCOMPARE(p.canvas.getFieldWidget(4)->field, masked);
        QCOMPARE(p.canvas.getFieldWidget(5), nullptr);
        QCOMPARE(p.canvas.getFieldWidget(-1), nullptr);
        QCOMPARE(p.canvas.getFieldWidget(0)->objectName(), QStringLiteral("plt001_011"));
        QVERIFY(p.canvas.getBlindList());
        QCOMPARE(*p.canvas.getBlindList(),
            (QList<QRect> { QRect(10, 200, 100, 22), QRect(10, 80, 20, 20), QRect(40, 80, 20, 20) }));
        // Only a review canvas takes another's list.
        QList<QRect> other { QRect(1, 1, 5, 5) };
        p.canvas.setBlindList(&other);
        QCOMPARE(p.canvas.getBlindList()->size(), 3);
    }
};

class DataWidgetImageTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        fieldColor().color_image = false;
        // Converted pages are kept by name and study number.
        QPixmapCache::clear();
    }

    // A data-entry canvas is at least 884 x 1100 and grows to its image.
    void canvasSizes_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("canvas");
        QTest::newRow("small image") << QSize(800, 1000) << QSize(884, 1100);
        QTest::newRow("large image") << QSize(1700, 2200) << QSize(1700, 2200);
    }

    void canvasSizes()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, canvas);
        Page p;
        // The study's last page is held under its name and study number.
        p.s.study.number = unsigned(image.width());
        p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 6);
        const QString name = p.s.study.getPlateImageName(1, QStringLiteral("1"), QString(), false);
        QVERIFY(!name.isEmpty());
        cacheImage(p.s.study, name, image.width(), image.height());
        QSignalSpy done(&p.canvas, &DataWidget::DrawImageDone);
        auto r = recordOf({});
        p.canvas.drawPlate(1, r.get(), true);
        QCOMPARE(p.canvas.getImageName(), name);
        QCOMPARE(done.count(), 1);
        p.canvas.grab();
        QCOMPARE(p.canvas.size(), canvas);
        QVERIFY(!p.canvas.imagePending);
    }

    // A one-bit scan shows its marks in the scheme's mark colour on the page
    // colour, painted whole or a part at a time, and in the new colours once
    // the scheme changes.
    void oneBitPageColours()
    {
        Page p;
        p.s.study.number = 7;
        p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 6);
        const QString name = p.s.study.getPlateImageName(1, QStringLiteral("1"), QString(), false);
        QImage scan(900, 1200, QImage::Format_RGB32);
        scan.fill(Qt::white);
        const QRect mark(300, 400, 40, 30);
        QPainter(&scan).fillRect(mark, Qt::black);
        scan = scan.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(scan.save(&buffer, "PNG"));
        QImage loaded;
        QVERIFY(loaded.loadFromData(bytes) && loaded.depth() == 1);
        p.s.study.imageCache.insert(name, new QByteArray(bytes), 1);
        p.s.study.mediaTypes.insert(name, QStringLiteral("png"));
        auto r = recordOf({});
        p.canvas.drawPlate(1, r.get(), true);
        p.canvas.grab();

        EdcColor &scheme = fieldColor();
        const int keptMode = scheme.background_mode;
        const bool keptBlack = scheme.black_background;
        const QPoint inMark = mark.center();
        const QPoint onPage(600, 800);
        const QRect part(250, 350, 200, 150);
        const auto check = [&](const QColor &ink, const QColor &paper) {
            const QImage whole = p.canvas.grab().toImage();
            QCOMPARE(whole.pixelColor(inMark), ink);
            QCOMPARE(whole.pixelColor(onPage), paper);
            const QImage piece = p.canvas.grab(part).toImage();
            QCOMPARE(piece.pixelColor(inMark - part.topLeft()), ink);
            QCOMPARE(piece.pixelColor(QPoint(5, 5)), paper);
        };
        scheme.background_mode = 1;
        scheme.black_background = false;
        check(Qt::black, Qt::white);
        scheme.background_mode = 0;
        scheme.black_background = true;
        check(scheme.image_ink_color, Qt::black);
        scheme.background_mode = keptMode;
        scheme.black_background = keptBlack;
    }

    // An image the cache does not hold yet is painted when it arrives.
    void imageArrivesLater()
    {
        Page p;
        p.s.study.number = 1;
        auto r = recordOf({});
        p.canvas.drawPlate(1, r.get(), true);
        QVERIFY(p.canvas.imagePending);
        QVERIFY(p.canvas.imageTimer.isActive());
        QSignalSpy done(&p.canvas, &DataWidget::DrawImageDone);
        cacheImage(p.s.study, p.canvas.getImageName(), 900, 1200);
        emit p.s.study.ImageAvailable(QStringLiteral("another"));
        QCOMPARE(done.count(), 0);
        emit p.s.study.ImageAvailable(p.canvas.getImageName());
        QCOMPARE(done.count(), 1);
        QVERIFY(!p.canvas.imageTimer.isActive());
    }

    // The automatic review scale aims at 864 pixels across a portrait page.
    void reviewScale_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("ratio");
        QTest::newRow("wide portrait") << QSize(1728, 2200) << 0.5 << 2.0;
        QTest::newRow("narrow portrait") << QSize(600, 800) << 1.0 << 1.0;
        QTest::newRow("landscape keeps the scale") << QSize(2592, 1700) << 0.7 << 3.0;
    }

    void reviewScale()
    {
        QFETCH(QSize, image);
        QFETCH(double, scale);
        QFETCH(double, ratio);
        Study study;
        study.number = unsigned(image.width());
        DataWidget canvas(&study);
        canvas.canvasKind = DataWidget::PageReview;
        canvas.zoomScale = 0.7;
        const QString name = QStringLiteral("2601/0001001");
        cacheImage(study, name, image.width(), image.height());
        QSignalSpy available(&canvas, &DataWidget::CRFisAvailable);
        canvas.drawCRF(name);
        QCOMPARE(canvas.zoomScale, scale);
        QCOMPARE(canvas.scrollRatio, ratio);
        QVERIFY(!DataWidget::is_auto_scale);
        QCOMPARE(available.last().at(0).toBool(), true);
        canvas.grab();
        QCOMPARE(canvas.width(), qMax(884, int(image.width() * scale)));
        // The user's zoom is remembered for the image.
        QCOMPARE(canvas.zoom(2.0), scale * 2);
        QCOMPARE(study.getCrfZoomFactor(name), scale * 2);
        QCOMPARE(canvas.zoom(1.0), 1.0);
    }

    // The 300 dpi form of a page arrived under a zoom remembered for the
    // lower resolution: the scale follows it once.
    void hd300FormArrives()
    {
        Study study;
        study.number = 3;
        DataWidget canvas(&study);
        const QString name = QStringLiteral("2601/0002001");
        study.setCrfZoomFactor(name, 1.5);
        study.imageResolutions.insert(name, 102);
        cacheImage(study, name, 2400, 3300, 300);
        QSignalSpy hd(&canvas, &DataWidget::HD300Available);
        canvas.drawCRF(name);
        QCOMPARE(canvas.zoomScale, 1.5);
        canvas.grab();
        QCOMPARE(canvas.zoomScale, 0.5);
        QCOMPARE(study.getCrfZoomFactor(name), 0.5);
        QCOMPARE(study.getResolution(name), 0);
        canvas.grab();
        QCOMPARE(canvas.zoomScale, 0.5);
        QCOMPARE(hd.count(), 2); // cleared by the drawing, then set once
        QCOMPARE(hd.at(1).at(0).toBool(), true);
    }

    // The current field's query count shows left of its top edge when it has
    // more than one query; in double entry only once the field is settled.
    void queryBadge_data()
    {
        QTest::addColumn<int>("queries");
        QTest::addColumn<bool>("dde");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<bool>("shown");
        QTest::newRow("one query") << 1 << false << false << false;
        QTest::newRow("three queries") << 3 << false << false << true;
        QTest::newRow("dde, not settled") << 3 << true << false << false;
        QTest::newRow("dde, settled") << 3 << true << true << true;
    }

    void queryBadge()
    {
        QFETCH(int, queries);
        QFETCH(bool, dde);
        QFETCH(bool, settled);
        QFETCH(bool, shown);
        Page p;
        p.field(Field::TYPE_STRING, 10, { QRect(100, 100, 100, 22) }, QString(), 6);
        p.open({});
        for (int i = 0; i < queries; ++i) {
            auto *q = new QC_record(10u);
            q->status = 1;
            q->problem = i + 1;
            q->usage = 1;
            p.record->addQC(q);
        }
        FieldWidget *w = p.at(0);
        EDC::evaluateField(w, p.record.get());
        QVERIFY(p.canvas.setCurrentIndex(0));
        p.canvas.workMode = dde ? EDC_WORK_DDE : EDC_WORK_MODIFY;
        if (settled)
            w->setDdeCode(DDE_NO_CHANGE);
        QFont font = p.canvas.font();
        font.setPointSize(font.pointSize() - 2);
        const QRect text = QFontMetrics(font).boundingRect(QStringLiteral("23"));
        const QPoint inBadge(100 - (text.width() + 2) - 3 + 2, 100);
        const QColor badge = fieldColor().color(w->getFieldColor());
        const QImage image = p.canvas.grab().toImage();
        QCOMPARE(image.pixelColor(inBadge) == badge, shown);
    }

    // A name that is not a received page shows nothing.
    void reviewOfNonFaxName()
    {
        Study study;
        DataWidget canvas(&study);
        QSignalSpy available(&canvas, &DataWidget::CRFisAvailable);
        canvas.drawCRF(QStringLiteral("$plt001"));
        QVERIFY(canvas.getImageName().isEmpty());
        QCOMPARE(available.count(), 1);
        QCOMPARE(available.at(0).at(0).toBool(), false);
    }
};

class DataWidgetFocusTest : public QObject
{
    Q_OBJECT

    // Five string fields at record indexes 10 to 14.
    static void fiveFields(Page &p)
    {
        for (unsigned int pos = 10; pos <= 14; ++pos)
            p.field(Field::TYPE_STRING, pos, { QRect(10, 10 + 30 * int(pos - 10), 100, 22) }, QString(), 5);
    }

private slots:
    void cleanup() { DataWidget::ec_p_enter_move_to = -1; }

    // A field whose skip condition holds passes the focus over its skip
    // count; in double entry the skipped fields are settled by pattern.
    void skipInDoubleEntry()
    {
        Page p;
        fiveFields(p);
        Field *first = fieldAt(p, 10);
        QVERIFY(first);
        first->skipCond = QStringLiteral("$(blank)");
        first->skipTo = 3;
        p.open({}, 1, EDC_WORK_DDE);
        p.canvas.workMode = EDC_WORK_DDE;
        p.canvas.buildDdeFieldList();
        QCOMPARE(p.canvas.ddeToProcess(), 5);
        QVERIFY(EDC::enterField(p.at(0), false, false));
        p.canvas.currentIndex = 0;
        QCOMPARE(p.canvas.focusNextField(), 4);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(p.at(i)->getDdeCode(), DDE_SKIPPED_BY_PATTERN);
        QCOMPARE(p.canvas.ddeToProcess(), 2);
        // Past the last field there is nowhere to go.
        QCOMPARE(p.canvas.focusNextField(), -2);
    }

    // An edit check that moves to a blinded field lands on the next
    // visible one going forwards, the previous going backwards, and leaves
    // the page's last field when none is there.
    void blindedMoves_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("landed"); // record index, -1 for none
        QTest::newRow("forwards") << 12 << 1 << 13;
        QTest::newRow("backwards") << 12 << -1 << 11;
        QTest::newRow("forwards to nothing") << 14 << 1 << -1;
        QTest::newRow("not on the page") << 40 << 1 << -1;
    }

    void blindedMoves()
    {
        QFETCH(int, target);
        QFETCH(int, direction);
        QFETCH(int, landed);
        Page p;
        fiveFields(p);
        fieldAt(p, 12)->hidden = Field::HIDDEN_YES; // index 12
        fieldAt(p, 14)->hidden = Field::HIDDEN_YES; // index 14
        p.canvas.setAccessBlinded(false);
        p.open({});
        QVERIFY(!p.canvas.findFieldWidget(12)->hasAccessBlinded());
        QSignalSpy out(&p.canvas, &DataWidget::FocusOutLastField);
        const int result = p.canvas.ecMoveToField(target, direction);
        if (landed < 0) {
            QCOMPARE(result, target);
            QCOMPARE(out.count(), 1);
        } else {
            QCOMPARE(result, landed);
            QCOMPARE(EDC::currentField(), p.canvas.findFieldWidget(landed));
            QCOMPARE(out.count(), 0);
            QVERIFY(EDC::isEcMoveField());
        }
    }

    // Moving on from the last visible field, or back from the first, leaves
    // the page; the fields the user may not see are passed over.
    void leavingThePage()
    {
        Page p;
        fiveFields(p);
        fieldAt(p, 10)->hidden = Field::HIDDEN_YES;
        fieldAt(p, 14)->hidden = Field::HIDDEN_YES;
        p.canvas.setAccessBlinded(false);
        p.open({});
        QSignalSpy last(&p.canvas, &DataWidget::FocusOutLastField);
        QSignalSpy first(&p.canvas, &DataWidget::FocusOutFirstField);
        QVERIFY(p.canvas.setCurrentIndex(3));
        p.canvas.slotMoveFocus(1);
        QCOMPARE(last.count(), 1);
        QCOMPARE(EDC::currentField(), p.at(3));
        QVERIFY(p.canvas.setCurrentIndex(1));
        p.canvas.slotMoveFocus(-1);
        QCOMPARE(first.count(), 1);
        QCOMPARE(EDC::currentField(), p.at(1));
        p.canvas.slotMoveFocus(1);
        QCOMPARE(EDC::currentField(), p.at(2));
        QCOMPARE(last.count() + first.count(), 2);
    }

    // An entry check's move without direction holds against the view's own
    // request for the first field until the page is drawn again; a move to
    // the first field does not.
    void entryCheckMoveHolds()
    {
        Page p;
        fiveFields(p);
        p.open({});
        QCOMPARE(p.canvas.ecMoveToField(13, 0), 13);
        QVERIFY(p.canvas.isVXmovetoByPlateEnterEc());
        QVERIFY(!p.canvas.setCurrentIndex(0));
        QCOMPARE(EDC::currentField(), p.at(3));
        auto r = recordOf({});
        p.canvas.drawPlate(1, r.get(), false);
        QVERIFY(!p.canvas.isVXmovetoByPlateEnterEc());
        QCOMPARE(p.canvas.ecMoveToField(10, 0), 10);
        QVERIFY(p.canvas.isVXmovetoByPlateEnterEc());
        QVERIFY(p.canvas.setCurrentIndex(0));
        QVERIFY(!p.canvas.isVXmovetoByPlateEnterEc());
        QCOMPARE(p.canvas.currentIndex, 0);
    }

    // Double entry with an edit-check move: the fields passed over are
    // settled by the check.
    void ecMoveSettlesPassedFields()
    {
        Page p;
        fiveFields(p);
        p.open({}, 1, EDC_WORK_DDE);
        p.canvas.workMode = EDC_WORK_DDE;
        p.canvas.buildDdeFieldList();
        QVERIFY(p.canvas.setCurrentIndex(0));
        QCOMPARE(p.canvas.ecMoveToField(13, 1), 13);
        QCOMPARE(p.at(1)->getDdeCode(), DDE_SKIPPED_BY_EC);
        QCOMPARE(p.at(2)->getDdeCode(), DDE_SKIPPED_BY_EC);
        QCOMPARE(p.at(3)->getDdeCode(), DDE_UNPROCESSED);
        // Leaving the first field settled it.
        QCOMPARE(p.canvas.ddeFields, (QList<FieldWidget *> { p.at(3), p.at(4) }));
    }

    // A click picks the first field whose rectangle meets a small square
    // round it; a blinded field met first takes the click and selects
    // nothing, and a click on no field keeps the current one.
    void clicks()
    {
        Page p;
        p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 5)->hidden = Field::HIDDEN_YES;
        p.field(Field::TYPE_STRING, 11, { QRect(10, 38, 100, 22) }, QString(), 5);
        p.field(Field::TYPE_STRING, 12, { QRect(10, 200, 100, 22) }, QString(), 5);
        p.canvas.setAccessBlinded(false);
        p.open({});
        QVERIFY(p.canvas.setCurrentIndex(2));
        const QRect blinded = p.at(0)->getScrollRect(false);
        const QRect visible = p.at(1)->getScrollRect(false);
        const int between = (blinded.bottom() + visible.top()) / 2;
        QVERIFY(QRect(45, between - 5, 10, 10).intersects(blinded));
        QVERIFY(QRect(45, between - 5, 10, 10).intersects(visible));
        QTest::mouseClick(&p.canvas, Qt::LeftButton, {}, QPoint(50, between));
        QCOMPARE(EDC::currentField(), p.at(2));
        QTest::mouseClick(&p.canvas, Qt::LeftButton, {}, QPoint(600, 700));
        QCOMPARE(EDC::currentField(), p.at(2));
        QCOMPARE(p.canvas.currentIndex, 2);
        QSignalSpy moved(&p.canvas, &DataWidget::FocusWidgetChanged);
        // Just below the box, off its editor.
        QWidget *under = p.canvas.childAt(QPoint(50, visible.bottom() + 3));
        QVERIFY(!under || under->focusPolicy() == Qt::NoFocus);
        QTest::mouseClick(&p.canvas, Qt::LeftButton, {}, QPoint(50, visible.bottom() + 3));
        QCOMPARE(EDC::currentField(), p.at(1));
        QCOMPARE(p.canvas.currentIndex, 1);
        QVERIFY(moved.count() >= 1);
    }

    void ddeInfo()
    {
        Page p;
        fiveFields(p);
        const char *const names[] = { "Age", "Sex <m/f>", "Weight", "Height", "Note" };
        for (int i = 0; i < 5; ++i)
            fieldAt(p, 10 + i)->desc = QString::fromLatin1(names[i]);
        p.open({});
        p.canvas.workMode = EDC_WORK_DDE;
        p.canvas.buildDdeFieldList();
        QSignalSpy done(&p.canvas, &DataWidget::DdeProcessed);
        p.at(0)->setDdeCode(DDE_NO_CHANGE);
        p.canvas.removeDdeField(p.at(0));
        p.at(1)->setDdeCode(DDE_NEW_VALUE);
        p.canvas.removeDdeField(p.at(1));
        p.canvas.removeDdeField(2, true);
        QCOMPARE(p.canvas.getDdeInfo(),
            QStringLiteral("<b>2&nbsp;Fields remain to be processed:</b><br><br>"
                           "&nbsp;&nbsp;Height<br>&nbsp;&nbsp;Note<br>"
                           "<br><b>3&nbsp;Fields already processed:</b><br><br>"
                           "&nbsp;<b>1&nbsp;No changes:</b><br>&nbsp;&nbsp;Age<br><br>"
                           "&nbsp;<b>1&nbsp;New values entered:</b><br>&nbsp;&nbsp;Sex&nbsp;&lt;m/f&gt;<br><br>"
                           "&nbsp;<b>1&nbsp;Skipped:</b><br>&nbsp;&nbsp;Weight (by edit checks)<br><br>"));
        QCOMPARE(done.count(), 0);
        p.at(3)->setDdeCode(DDE_OLD_VALUE);
        p.canvas.removeDdeField(p.at(3));
        p.canvas.removeDdeField(4, false);
        QCOMPARE(done.count(), 1);
        p.canvas.removeDdeField(p.at(4));
        QCOMPARE(done.count(), 1);
        QCOMPARE(p.canvas.getDdeInfo(),
            QStringLiteral("<b>All fields have been processed:</b><br><br>"
                           "&nbsp;<b>1&nbsp;No changes:</b><br>&nbsp;&nbsp;Age<br><br>"
                           "&nbsp;<b>1&nbsp;Old values selected:</b><br>&nbsp;&nbsp;Height<br><br>"
                           "&nbsp;<b>1&nbsp;New values entered:</b><br>&nbsp;&nbsp;Sex&nbsp;&lt;m/f&gt;<br><br>"
                           "&nbsp;<b>2&nbsp;Skipped:</b><br>&nbsp;&nbsp;Weight (by edit checks)<br>"
                           "&nbsp;&nbsp;Note (by pattern)<br><br>"));
    }
};

OST_TEST(DataWidgetLoadTest)
OST_TEST(DataWidgetImageTest)
OST_TEST(DataWidgetFocusTest)
#include "tst_datawidget.moc"
