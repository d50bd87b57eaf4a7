#include "../media/DicomFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "RecordingDevice.h"

#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "output/VXwatermark.h"
#include "output/gui/EdcPrint.h"

#include <QBuffer>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

// The page printer's drawing against the demo study: field values written
// into their boxes by type and format, the boxes and masks, and the page
// image's placement on the printer page, seen through a recording device.
class EdcPrintDrawTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession monitor;
    DemoSession site;

    // A field of the plate at record position 7 + number - 3 (the plate's own
    // fields), not placed in the plate's list.
    static std::unique_ptr<Field> makeField(Study *study, Field::Field_Type type, int boxes, int width, int height,
        const QString &format = QString(), unsigned int number = 10, int top = 200)
    {
        auto f = std::make_unique<Field>(static_cast<Plate *>(nullptr), false);
        f->plate = study->getPlate(2);
        f->study = study;
        f->setNumber(number);
        f->setType(type);
        f->setFormat(format);
        f->setDisplayLen(unsigned(boxes));
        f->setStoreLen(unsigned(boxes));
        for (int i = 0; i < boxes; ++i)
            f->addRect(QRect(100 + i * (width + 4), top, width, height));
        return f;
    }

    static std::unique_ptr<Record> makeRecord(unsigned int position, const QString &value)
    {
        auto r = std::make_unique<Record>(40);
        r->setField(0u, 1);
        r->setField(2u, QStringLiteral("0000/0000000"));
        r->setField(3u, 254);
        r->setField(4u, 2);
        r->setField(5u, 1);
        r->setField(6u, QStringLiteral("1001"));
        r->setField(position, value);
        return r;
    }

    static QStringList boxTexts(RecordingDevice &device, const Field &f)
    {
        QStringList texts;
        for (const QRect *box : f.rects)
            texts << device.textIn(*box);
        return texts;
    }

    // A page image in the study's cache under the name, as a PNG.
    static void cacheImage(Study *study, const QString &name, const QImage &image, const QString &type)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        study->imageCache.insert(name, new QByteArray(bytes), 1);
        study->mediaTypes.insert(name, type);
    }

    // A white picture of the size.
    static QImage whiteImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
    {
        QImage image(width, height, format);
        image.fill(Qt::white);
        return image;
    }

    // The letter-size PDF printer the pages are laid out for; nothing is
    // drawn on it, so its file in `dir` is never written.
    static void setUpPdfPrinter(QPrinter &printer, const QTemporaryDir &dir)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("unused.pdf")));
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::Letter));
    }

    // The page image `name` drawn onto the recording device.
    static bool drawImageOn(RecordingDevice &device, EdcPrint &p, QPrinter &printer, const QString &name, Record *r,
        EdcPrint::Image_Type type)
    {
        QPainter painter(&device);
        const bool drawn = p.draw_image(&printer, &painter, name, r, type);
        painter.end();
        return drawn;
    }

    // Draws a page image with the study's watermark at the position and
    // size, in its box, and puts the watermark back; `ink` gets its colour.
    bool drawWatermarked(RecordingDevice &device, QPrinter &printer, int position, int size, QColor *ink)
    {
        Study *study = monitor.study.get();
        cacheImage(study, QStringLiteral("2612/0099004"), whiteImage(400, 400), QStringLiteral("png"));
        auto r = makeRecord(10, QString());
        EdcPrint p(study);
        if (!p.watermark)
            return false;
        VXwatermark *w = p.watermark;
        const VXwatermark kept(*w);
        w->setPosition(position);
        w->setDrawBox(true);
        w->setSize(size);
        p.drawMode = 4;
        const bool drawn
            = drawImageOn(device, p, printer, QStringLiteral("2612/0099004"), r.get(), EdcPrint::IMAGE_NONE);
        *w = kept;
        *ink = w->getTextColor();
        return drawn;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(trustTestServer());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(monitor.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(site.openStudy(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
    }

    // One character a box, shaped by the format.
    void writesValuesByTypeAndFormat()
    {
        const struct
        {
            Field::Field_Type type;
            int boxes;
            int width;
            const char *format;
            const char *value;
            QStringList shown;
        } cases[] = {
            { Field::TYPE_NUMBER, 5, 20, "nnn.nn", "3.5", { "0", "0", "3", "5", "0" } },
            { Field::TYPE_NUMBER, 5, 20, "nnn.nn", "-3.5", { "-", "0", "3", "5", "0" } },
            { Field::TYPE_TIME, 4, 20, "nn:nn", "7:30", { "0", "7", "3", "0" } },
            { Field::TYPE_TIME, 4, 20, "nn:nn", "30", { "0", "0", "3", "0" } },
            { Field::TYPE_NUMBER, 4, 20, "", "42", { "0", "0", "4", "2" } },
            { Field::TYPE_DATE, 6, 20, "", "05/12/21", { "0", "5", "1", "2", "2", "1" } },
            { Field::TYPE_DATE, 3, 80, "", "12-Mar-2016", { "12", "Mar", "2016" } },
        };
        EdcPrint p(monitor.study.get());
        for (const auto &c : cases) {
            auto f = makeField(monitor.study.get(), c.type, c.boxes, c.width, 24, QString::fromLatin1(c.format));
            auto r = makeRecord(f->getNumber(true), QString::fromLatin1(c.value));
            RecordingDevice device;
            QPainter painter(&device);
            p.draw_field(&painter, r.get(), f.get());
            painter.end();
            QCOMPARE(boxTexts(device, *f), c.shown);
        }
    }

    // A cross in the box of the chosen code; the VAS mark along its scale,
    // from the other end when the left value is the greater, and at the
    // start when the scale has no span.
    void marksChecksAndScales()
    {
        EdcPrint p(monitor.study.get());
        auto check = makeField(monitor.study.get(), Field::TYPE_CHECK, 3, 24, 24);
        for (int code = 0; code < 4; ++code) {
            check->setValue(code, (unsigned short)(code * 10));
            check->setLabel(code, QString::number(code));
        }
        auto r = makeRecord(check->getNumber(true), QStringLiteral("20"));
        RecordingDevice device;
        QPainter painter(&device);
        p.draw_field(&painter, r.get(), check.get());
        painter.end();
        QList<QLineF> cross;
        for (const PaintOp &op : device.of(PaintOp::Line))
            if (op.pen.widthF() == 2.0)
                cross << op.line;
        QCOMPARE(cross.size(), 2);
        const QRect second = *check->rects.at(1);
        QCOMPARE(cross.at(0), QLineF(second.left() + 3, second.top() + 3, second.left() + 21, second.top() + 21));

        const struct
        {
            int left;
            int right;
            const char *value;
            int markLeft;
        } scales[] = { { 0, 10, "2", 100 + 20 - 1 }, { 10, 0, "2", 100 + 80 - 1 }, { 5, 5, "5", 100 - 1 } };
        for (const auto &s : scales) {
            auto vas = makeField(monitor.study.get(), Field::TYPE_VAS, 1, 100, 20);
            vas->setLeftValue(s.left);
            vas->setRightValue(s.right);
            auto rec = makeRecord(vas->getNumber(true), QString::fromLatin1(s.value));
            RecordingDevice scale;
            QPainter sp(&scale);
            p.draw_field(&sp, rec.get(), vas.get());
            sp.end();
            int mark = -1;
            for (const PaintOp &op : scale.of(PaintOp::Rect))
                if (op.brush.color() == QColor(Qt::black) && op.brush.style() == Qt::SolidPattern
                    && qRound(op.rect.width()) == 3)
                    mark = qRound(op.rect.left());
            QCOMPARE(mark, s.markLeft);
        }
    }

    // Key fields only with drawMode 2 and no boxes; colours by state.
    void keysOnlyAndColours()
    {
        EdcPrint p(monitor.study.get());
        auto id = makeField(monitor.study.get(), Field::TYPE_NUMBER, 4, 20, 24, QString(), 2);
        QCOMPARE(id->getNumber(true), 6u);
        auto value = makeField(monitor.study.get(), Field::TYPE_NUMBER, 2, 20, 24, QString(), 10, 400);
        auto r = makeRecord(value->getNumber(true), QStringLiteral("42"));
        p.drawMode = 2;
        RecordingDevice device;
        QPainter painter(&device);
        p.draw_field(&painter, r.get(), id.get());
        p.draw_field(&painter, r.get(), value.get());
        painter.end();
        QCOMPARE(boxTexts(device, *id), QStringList({ "1", "0", "0", "1" }));
        QCOMPARE(boxTexts(device, *value), QStringList({ "", "" }));
        QVERIFY(device.of(PaintOp::Rect).isEmpty());

        // A required field left empty is filled with the illegal colour.
        p.drawMode = 1;
        p.colorMode = true;
        value->setValueRequired(Field::VALUE_REQUIRED);
        auto empty = makeRecord(value->getNumber(true), QString());
        RecordingDevice coloured;
        QPainter cp(&coloured);
        p.draw_field(&cp, empty.get(), value.get());
        cp.end();
        const QList<PaintOp> rects = coloured.of(PaintOp::Rect);
        QVERIFY(!rects.isEmpty());
        QCOMPARE(rects.first().brush.color(), EdcPrint::fieldStateColor(3));
    }

    // For a user without blinded access a masked field shows its boxes
    // under the pattern and no value; a hidden one shows nothing. On a page
    // image both are covered.
    void blindedFieldsNeverPrint()
    {
        EdcPrint p(site.study.get());
        auto masked = makeField(site.study.get(), Field::TYPE_NUMBER, 3, 20, 24);
        masked->setHidden(Field::HIDDEN_MASKED);
        auto r = makeRecord(masked->getNumber(true), QStringLiteral("123"));
        RecordingDevice device;
        QPainter painter(&device);
        p.draw_field(&painter, r.get(), masked.get());
        painter.end();
        QCOMPARE(boxTexts(device, *masked), QStringList({ "", "", "" }));
        int patterned = 0;
        for (const PaintOp &op : device.of(PaintOp::Rect))
            if (op.brush.style() == Qt::Dense5Pattern)
                ++patterned;
        QCOMPARE(patterned, 3);

        masked->setHidden(Field::HIDDEN_YES);
        RecordingDevice hidden;
        QPainter hp(&hidden);
        p.draw_field(&hp, r.get(), masked.get());
        hp.end();
        QVERIFY(hidden.ops().isEmpty());

        // The monitor may see them.
        EdcPrint seeing(monitor.study.get());
        auto shown = makeField(monitor.study.get(), Field::TYPE_NUMBER, 3, 20, 24);
        shown->setHidden(Field::HIDDEN_YES);
        RecordingDevice visible;
        QPainter vp(&visible);
        seeing.draw_field(&vp, r.get(), shown.get());
        vp.end();
        QCOMPARE(boxTexts(visible, *shown), QStringList({ "1", "2", "3" }));

        // On a page image the blinded field is covered where it was written.
        Plate *plate = site.study->getPlate(2);
        Field *real = nullptr;
        for (Field *f : plate->getFieldList(false))
            if (f->getNumber(true) >= 7 && !f->rects.isEmpty() && f->rects.first()->isValid()) {
                real = f;
                break;
            }
        QVERIFY(real);
        // A placed field takes the setting from its module's field.
        Field *owner = real->parentField() ? real->parentField() : real;
        const Field::Hidden_Type was = owner->getHidden();
        owner->setHidden(Field::HIDDEN_YES);
        QCOMPARE(real->getHidden(), Field::HIDDEN_YES);
        // A page image of the plate's own size, whose boxes stand on it as
        // the plate gives them.
        cacheImage(site.study.get(), QStringLiteral("2612/0099005"), whiteImage(850, 1100), QStringLiteral("png"));
        QTemporaryDir dir;
        QPrinter printer(QPrinter::ScreenResolution);
        setUpPdfPrinter(printer, dir);
        p.drawMode = 4;
        RecordingDevice onImage;
        QVERIFY(drawImageOn(onImage, p, printer, QStringLiteral("2612/0099005"), r.get(), EdcPrint::IMAGE_NONE));
        owner->setHidden(was);
        bool covered = false;
        const QRectF box(*real->rects.first());
        for (const PaintOp &op : onImage.of(PaintOp::Rect))
            if (op.brush.color() == QColor(Qt::white)
                && op.transform.mapRect(box).toAlignedRect() == op.rect.toAlignedRect())
                covered = true;
        QVERIFY(covered);
    }

    // A long text is clipped in a smaller font, or runs down over the page
    // on a plate whose long texts are printed in full.
    void longTextsShrinkOrExpand()
    {
        EdcPrint p(monitor.study.get());
        auto text = makeField(monitor.study.get(), Field::TYPE_STRING, 1, 200, 20);
        text->setDisplayLen(20);
        text->setStoreLen(300);
        const QString value = QString(QStringLiteral("lorem ipsum ")).repeated(25);
        auto r = makeRecord(text->getNumber(true), value);
        RecordingDevice clipped;
        QPainter cp(&clipped);
        p.draw_field(&cp, r.get(), text.get());
        cp.end();
        QList<PaintOp> texts = clipped.of(PaintOp::Text);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first().font.pointSize(), p.fontSize - 6);

        // The plates printed in full decide for each record drawn.
        RecordingDevice scratch;
        QPainter sp(&scratch);
        for (const auto &[plates, expands] : { std::pair { "2", true }, std::pair { "1,3-4", false },
                 std::pair { "*", true }, std::pair { "0", false } }) {
            p.setExpPlates(QString::fromLatin1(plates));
            p.draw_data(&sp, r.get());
            QCOMPARE(p.expandText, expands);
        }
        sp.end();

        RecordingDevice expanded;
        QPainter ep(&expanded);
        p.expandText = true;
        p.draw_field(&ep, r.get(), text.get());
        ep.end();
        texts = expanded.of(PaintOp::Text);
        QVERIFY(texts.size() > 3);
        QVERIFY(texts.last().point.y() > text->rects.first()->bottom() + 40);
    }

    // An expanded text prints as it was typed: its line breaks break the
    // line, a typed backslash and "n" stay two characters.
    void expandedTextKeepsTypedBackslashes()
    {
        EdcPrint p(monitor.study.get());
        auto text = makeField(monitor.study.get(), Field::TYPE_STRING, 1, 200, 20);
        text->setDisplayLen(20);
        text->setStoreLen(300);
        const QString value = QStringLiteral("see C:\\new folder\nand the next line of the notes");
        auto r = makeRecord(text->getNumber(true), value);
        RecordingDevice expanded;
        QPainter ep(&expanded);
        p.expandText = true;
        p.draw_field(&ep, r.get(), text.get());
        ep.end();
        QString drawn;
        for (const PaintOp &op : expanded.of(PaintOp::Text))
            drawn += op.text + QLatin1Char('|');
        QVERIFY2(drawn.contains(QStringLiteral("C:\\new folder")), qPrintable(drawn));
        QVERIFY2(!drawn.contains(QStringLiteral("folder\nand")), qPrintable(drawn));
    }

    // A fax page of 1728 x 2200 at 204 x 196 dpi is halved under a header
    // and drawn at its own size as a data page's background; a landscape
    // image is turned onto the page.
    void placesPageImages()
    {
        Study *study = monitor.study.get();
        QImage fax = whiteImage(1728, 2200, QImage::Format_Mono);
        fax.setDotsPerMeterX(qRound(204 / 0.0254));
        fax.setDotsPerMeterY(qRound(196 / 0.0254));
        cacheImage(study, QStringLiteral("2612/0099001"), fax, QStringLiteral("png"));
        const QImage wide = whiteImage(1200, 800);
        cacheImage(study, QStringLiteral("2612/0099002"), wide, QStringLiteral("png"));
        cacheImage(study, QStringLiteral("2612/0099003"), whiteImage(1200, 1000), QStringLiteral("png"));

        QTemporaryDir dir;
        QPrinter printer(QPrinter::ScreenResolution);
        setUpPdfPrinter(printer, dir);
        auto r = makeRecord(10, QString());
        EdcPrint p(study);
        p.watermark = nullptr;
        p.drawMode = 4;

        auto drawnSize = [&](const QString &name, EdcPrint::Image_Type type) {
            RecordingDevice device;
            drawImageOn(device, p, printer, name, r.get(), type);
            const QList<PaintOp> images = device.of(PaintOp::Image);
            return images.isEmpty() ? QSize() : images.first().imageSize;
        };
        QCOMPARE(drawnSize(QStringLiteral("2612/0099001"), EdcPrint::IMAGE_PRIMARY), QSize(864, 1100));
        QCOMPARE(drawnSize(QStringLiteral("2612/0099001"), EdcPrint::IMAGE_NONE), QSize(1728, 2200));

        // An attached DICOM object is drawn by its first frame, as an
        // attachment on the page canvas; a missing image is a blank page.
        DicomShape shape;
        shape.frames = 2;
        shape.rows = 300;
        shape.columns = 200;
        study->imageCache.insert(QStringLiteral("2612/0099006"), new QByteArray(dicomBytes(shape)), 1);
        study->mediaTypes.insert(QStringLiteral("2612/0099006"), QStringLiteral("dcm"));
        QCOMPARE(drawnSize(QStringLiteral("2612/0099006"), EdcPrint::IMAGE_PRIMARY), QSize(867, 1078));
        study->imageCache.insert(QStringLiteral("2612/0099007"), new QByteArray, 1);
        QCOMPARE(drawnSize(QStringLiteral("2612/0099007"), EdcPrint::IMAGE_PRIMARY), QSize(864, 1050));

        // A missing blank CRF is taken from the plate's own page, without
        // the background treatment.
        cacheImage(study, QStringLiteral("$plt0099"), wide, QStringLiteral("png"));
        study->imageCache.insert(QStringLiteral("$VXbkgd0099"), new QByteArray, 1);
        QCOMPARE(drawnSize(QStringLiteral("$VXbkgd0099"), EdcPrint::IMAGE_NONE), QSize(1200, 800));
        QVERIFY(!p.isBackground);

        // 800 x 1000 pixels at the screen's 96 dpi.
        printer.setPageSize(QPageSize(QSizeF(600, 750), QPageSize::Point));
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        QCOMPARE(page.size().toSize(), QSize(800, 1000));
        const struct
        {
            const char *name;
            double scale;
            QPointF origin;
        } turned[]
            = { { "2612/0099002", 1000.0 / 1200, QPointF(50, 1000) }, { "2612/0099003", 0.8, QPointF(0, 1000) } };
        for (const auto &t : turned) {
            RecordingDevice device;
            QVERIFY(drawImageOn(device, p, printer, QString::fromLatin1(t.name), r.get(), EdcPrint::IMAGE_NONE));
            const QList<PaintOp> images = device.of(PaintOp::Image);
            QCOMPARE(images.size(), 1);
            const QTransform m = images.first().transform;
            QCOMPARE(m.map(QPointF(0, 0)), t.origin);
            // Turned by 270 degrees: the image's x runs up the page.
            const QPointF step = m.map(QPointF(1, 0)) - m.map(QPointF(0, 0));
            QVERIFY(qAbs(step.x()) < 1e-6);
            QVERIFY(qAbs(step.y() + t.scale) < 1e-6);
        }
    }

    // A blank CRF background is drawn at half its width, into the box of
    // its halved copy from the whole picture; near a fax page's width it
    // comes to the page image's 843 or 864.
    void blankCrfBackgroundIsHalved_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drawnWidth");
        QTest::newRow("narrow page") << 850 << 425;
        QTest::newRow("just under a fax page") << 1690 << 843;
        QTest::newRow("fax page") << 1720 << 864;
        QTest::newRow("wide") << 1800 << 900;
    }
    void blankCrfBackgroundIsHalved()
    {
        QFETCH(int, width);
        QFETCH(int, drawnWidth);
        Study *study = monitor.study.get();
        const QString name = QStringLiteral("$VXbkgd%1").arg(width);
        cacheImage(study, name, whiteImage(width, 2200), QStringLiteral("png"));
        QTemporaryDir dir;
        QPrinter printer(QPrinter::ScreenResolution);
        setUpPdfPrinter(printer, dir);
        auto r = makeRecord(10, QString());
        EdcPrint p(study);
        p.watermark = nullptr;
        RecordingDevice device;
        QVERIFY(drawImageOn(device, p, printer, name, r.get(), EdcPrint::IMAGE_NONE));
        QVERIFY(p.isBackground);
        const QList<PaintOp> images = device.of(PaintOp::Image);
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.first().imageSize, QSize(width, 2200));
        const QRect box = images.first().rect.toRect();
        QCOMPARE(box.topLeft(), QPoint(0, 0));
        QCOMPARE(box.width(), drawnWidth);
        QVERIFY2(qAbs(box.height() - 2200.0 * drawnWidth / width) <= 1, qPrintable(QString::number(box.height())));
    }

    // The role's watermark: turned by 315 degrees in the centre, its box
    // two pixels outside the text, never on a key-fields page.
    void drawsTheWatermark()
    {
        Study *study = monitor.study.get();
        cacheImage(study, QStringLiteral("2612/0099004"), whiteImage(400, 400), QStringLiteral("png"));
        QTemporaryDir dir;
        QPrinter printer(QPrinter::ScreenResolution);
        setUpPdfPrinter(printer, dir);
        auto r = makeRecord(10, QString());
        EdcPrint p(study);
        QVERIFY(p.watermark);
        VXwatermark *w = p.watermark;
        const int position = w->getPosition();
        const bool box = w->isDrawBox();
        w->setPosition(1);
        w->setDrawBox(true);
        p.drawMode = 4;
        RecordingDevice device;
        QVERIFY(drawImageOn(device, p, printer, QStringLiteral("2612/0099004"), r.get(), EdcPrint::IMAGE_NONE));
        w->setPosition(position);
        w->setDrawBox(box);
        PaintOp text;
        for (const PaintOp &op : device.of(PaintOp::Text))
            if (op.text == QLatin1String("OSTRELLA DEMO DATA"))
                text = op;
        QCOMPARE(text.text, QStringLiteral("OSTRELLA DEMO DATA"));
        QCOMPARE(text.pen.color(), w->getTextColor());
        const QPointF step = text.transform.map(QPointF(1, 0)) - text.transform.map(QPointF(0, 0));
        QVERIFY(qAbs(step.x() - std::cos(qDegreesToRadians(315.0))) < 1e-6);
        QVERIFY(qAbs(step.y() - std::sin(qDegreesToRadians(315.0))) < 1e-6);
        bool framed = false;
        for (const PaintOp &op : device.of(PaintOp::Rect))
            if (op.transform == text.transform && op.pen.widthF() == (w->getSize() > 17 ? 3.0 : 2.0))
                framed = true;
        QVERIFY(framed);

        p.drawMode = 2;
        RecordingDevice keys;
        QVERIFY(drawImageOn(keys, p, printer, QStringLiteral("2612/0099004"), r.get(), EdcPrint::IMAGE_NONE));
        for (const PaintOp &op : keys.of(PaintOp::Text))
            QVERIFY(op.text != QLatin1String("OSTRELLA DEMO DATA"));
    }

    // The watermark's box lies wholly on the paper, inside the printer's
    // margin at the sides, wherever it goes, the demo's text at 60 points
    // too.
    void watermarkLiesOnThePaper_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("top") << 0;
        QTest::newRow("centre, turned") << 1;
        QTest::newRow("bottom") << 2;
    }
    void watermarkLiesOnThePaper()
    {
        QFETCH(int, position);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::ScreenResolution);
        setUpPdfPrinter(printer, dir);
        RecordingDevice device;
        QColor ink;
        QVERIFY(drawWatermarked(device, printer, position, 60, &ink));
        // A quarter inch at each side of the paper, the least a printer
        // leaves.
        const QSizeF size = printer.paperRect(QPrinter::DevicePixel).size();
        const QRectF paper = QRectF(QPointF(0, 0), size).adjusted(size.width() / 34, 0, -size.width() / 34, 0);
        QList<QRectF> boxes;
        for (const PaintOp &op : device.of(PaintOp::Rect))
            if (op.pen.color() == ink)
                boxes << op.rect.adjusted(2, 2, -2, -2); // the text within its box
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(paper.contains(boxes.first()),
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(boxes.first().x())
                           .arg(boxes.first().y())
                           .arg(boxes.first().width())
                           .arg(boxes.first().height())));
    }

    // Pictures for the PDF writer: a record without a page image gives its
    // key fields on the blank CRF; a missing image says so; a text page.
    void makesPicturesForThePdfWriter()
    {
        EdcPrint p(monitor.study.get());
        std::unique_ptr<Record> r(p.newRecord(1001, 1, 0));
        QImage image;
        bool landscape = true;
        bool colour = false;
        QVERIFY(p.createDataImage(image, r.get(), landscape, true, colour));
        QCOMPARE(p.drawMode, 2);
        QVERIFY(!landscape);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QVERIFY(image.width() <= 864);

        r->setField(2u, QStringLiteral("2612/0098001"));
        QVERIFY(p.createDataImage(image, r.get(), landscape, false, colour));
        QCOMPARE(image.size(), QSize(864, 1100));
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::white));

        QImage text;
        const QString line(400, QLatin1Char('x'));
        QVERIFY(p.createTextImage(text, line));
        QCOMPARE(text.size(), QSize(864, 1100));
        QCOMPARE(text.pixelColor(2, 1090), QColor(Qt::white));
        // Neither wrapped nor cut: ink reaches the right edge on one line.
        bool inkAtEdge = false;
        for (int y = 0; y < 40 && !inkAtEdge; ++y)
            if (text.pixelColor(860, y) != QColor(Qt::white))
                inkAtEdge = true;
        QVERIFY(inkAtEdge);
    }
};
OST_TEST(EdcPrintDrawTest)

#include "tst_edcprintdraw.moc"
