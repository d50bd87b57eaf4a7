/*
 * Checks the numbers, names and rectangles that a study, its plates and its modules keep in step
 * as fields are placed, copied, imported and deleted. A module owns the defining fields; placing
 * it on a plate makes a ModuleRef whose own fields point back to them through sourceField, and the
 * plate finds and numbers its fields through these references. Nearly every test builds its own
 * Study, gives it default styles, makes modules and their fields, and only then places them, since
 * the reference's fields are made from the module's. The data-driven tests build a new study for
 * each row, so no row sees another's numbering.
 */
#include "OstTest.h"

#include "ModelFixture.h"

#include <QDate>
#include <QPainter>

// Plate side of the model: which fields a plate lists and finds, how it judges its key and
// signature fields, what it takes over from another study's plate, and how it fits field boxes to
// a page image.
class PlateTest : public QObject
{
    Q_OBJECT
private slots:
    // The background name pads the plate number to three digits, so 7 gives $plt007. Plates 510
    // and 511 get their descriptions from the number alone.
    void emptyPlateAndNames()
    {
        Study study;
        Plate *p = fixture::plate(study, 7);
        QVERIFY(p->getFieldList(false).isEmpty());
        QCOMPARE(p->maxFieldNumber(true), 0u);
        QCOMPARE(p->getFieldsBoundingRect(), QRect());
        QVERIFY(!p->reqSignature());
        QCOMPARE(p->bkgdName(), QStringLiteral("$plt007"));
        // Building a Plate directly does not enter it in the study: after this one and the
        // temporary 510 below, study.plates still holds plate 7 alone.
        Plate queries(&study, 511);
        QCOMPARE(queries.bkgdName(), QStringLiteral("$plt511"));
        QCOMPARE(queries.description, QStringLiteral("Quality Control Notes"));
        QCOMPARE(Plate(&study, 510).description, QStringLiteral("Data Change Reasons"));
        QCOMPARE(study.plates.size(), 1);
        QCOMPARE(study.getPlate(7), p);
        QVERIFY(!study.getPlate(0));
        QVERIFY(!study.getPlate(8));
    }

    // A field with no rectangle and number 0 still belongs to its reference. It is found by id, by
    // name with false, and in the reference list, but not in the plate's field list nor by name
    // with true.
    void placedAndUnplacedReferences()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(m, QStringLiteral("B"), QStringLiteral("SimpleNumber"));
        Plate *p = fixture::plate(study, 1);
        ModuleRef *ref = fixture::place(m, p);
        Field *unplaced = ref->moduleFields.at(1);
        // The list holds pointers, so the rectangles are deleted before the list is emptied;
        // clearing first would lose them.
        qDeleteAll(unplaced->rects);
        unplaced->rects.clear();
        unplaced->setNumber(0);
        // The result is dropped: the call is made for its effect, after the field was changed by
        // hand and before the lookups below.
        p->getFieldList(true);

        QVERIFY(p->getFieldRefList().contains(unplaced));
        QCOMPARE(p->getFieldByID(unplaced->id), unplaced);
        QCOMPARE(p->findField(QStringLiteral("B"), false), unplaced);
        QVERIFY(!p->getFieldList(false).contains(unplaced));
        QVERIFY(!p->getField(4));
        QVERIFY(!p->findField(QStringLiteral("B"), true));
        QCOMPARE(p->findField(QPoint(25, 105)), ref->moduleFields.at(0));
        QVERIFY(!p->findField(QPoint(65, 105)));
        QCOMPARE(study.findField(QStringLiteral("A"), true), ref->moduleFields.at(0));
    }

    // A plate counts as the new form when its number is 501 and its fields are exactly these three
    // names, in this order and letter case. Each row after the first breaks one of these
    // conditions.
    void new501Plate_data()
    {
        // The rows write 501u and not 501 because QTest wants a value of the column's exact type.
        QTest::addColumn<unsigned int>("number");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("isNew");
        const QStringList three = { "VXControlNum", "VXSiteNum", "VXReportDate" };
        QTest::newRow("new form") << 501u << three << true;
        QTest::newRow("other plate") << 502u << three << false;
        QTest::newRow("fourth field") << 501u << (three + QStringList { "Extra" }) << false;
        QTest::newRow("other order") << 501u << QStringList { "VXSiteNum", "VXControlNum", "VXReportDate" } << false;
        QTest::newRow("letter case") << 501u << QStringList { "VXControlNum", "VXSiteNum", "vxReportDate" } << false;
    }

    void new501Plate()
    {
        QFETCH(unsigned int, number);
        QFETCH(QStringList, names);
        QFETCH(bool, isNew);
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("QC"));
        for (const QString &n : names)
            fixture::moduleField(m, n, QStringLiteral("SimpleString"));
        Plate *p = fixture::plate(study, number);
        fixture::place(m, p);
        QCOMPARE(p->isNew501Plate(), isNew);
        // The listing asked for with true leaves out a plate 501 of the new form, but keeps one
        // whose fields differ.
        QCOMPARE(study.getPlateListByValue(true).size(), isNew ? 0 : 1);
        // The module's answer hangs on the plate number alone: it is true for the 501 rows whose
        // names do not match too.
        QCOMPARE(m->isQCPlateMod(), number == 501);
    }

    // An ID may go up to 2^48 - 1 = 281474976710655 and a sequence number up to 65535. Each
    // failing row breaks one rule and gives the full message for it; an empty message means the
    // field is valid.
    void keyFieldCheck_data()
    {
        QTest::addColumn<bool>("idField");
        QTest::addColumn<int>("type");
        QTest::addColumn<unsigned int>("store");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("legal");
        QTest::addColumn<QString>("message");
        // Held as an int because the type column is an int and QTest does not convert row values.
        const int number = Field::TYPE_NUMBER;
        QTest::newRow("id range") << true << number << 15u << ""
                                  << "1~281474976710655"
                                  << "";
        QTest::newRow("id above 2^48") << true << number << 15u << ""
                                       << "1~281474976710656"
                                       << "ID field has invalid legal range (Patient ID Range limits: "
                                          "0~281474976710655).";
        // A legal value that is a $( ) reference holds no range to compare, and passes.
        QTest::newRow("id dollar") << true << number << 15u << ""
                                   << "$(ids)"
                                   << "";
        QTest::newRow("id store") << true << number << 16u << ""
                                  << ""
                                  << "ID field has invalid store length (Max: 15).";
        QTest::newRow("visit range") << false << number << 5u << ""
                                     << "0~65535"
                                     << "";
        // 70000 has as many digits as 65535, so this row fails on the value and not on its length;
        // the next row has a digit more.
        QTest::newRow("visit too high") << false << number << 5u << ""
                                        << "0~70000"
                                        << "Sequence field has invalid legal range (Range limits: 0~65535).";
        QTest::newRow("visit six digits") << false << number << 5u << ""
                                          << "0~123456"
                                          << "Sequence field has invalid legal range (Range limits: 0~65535).";
        QTest::newRow("visit format") << false << number << 5u << "nnnn"
                                      << "0~65535"
                                      << "";
        QTest::newRow("visit bad format") << false << number << 5u << "nn-nn"
                                          << ""
                                          << "Sequence field with invalid format (Only positive integers allowed).";
        // The test gives every row's field a precision of 1, yet the plain number rows pass: the
        // precision counts against the VAS type only.
        QTest::newRow("vas decimals") << false << int(Field::TYPE_VAS) << 5u << ""
                                      << ""
                                      << "Sequence field with precision greater than zero (Decimals not allowed).";
    }

    // Sets the row's values on the module's field, places the module, and checks the field of the
    // reference, as a plate's key would be.
    void keyFieldCheck()
    {
        QFETCH(bool, idField);
        QFETCH(int, type);
        QFETCH(unsigned int, store);
        QFETCH(QString, format);
        QFETCH(QString, legal);
        QFETCH(QString, message);
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("K"));
        fixture::moduleField(m, QStringLiteral("V"), QStringLiteral("SimpleNumber"), 5);
        Field *key = fixture::moduleField(m, QStringLiteral("P"),
            type == Field::TYPE_VAS ? QStringLiteral("SimpleVAS") : QStringLiteral("SimpleNumber"), 15);
        // V stands first in the module and plays the sequence field; P stands second and plays the
        // ID. The index into the reference's fields below relies on that order.
        if (!idField)
            key = m->moduleFields.first();
        key->storeLen = store;
        key->format = format;
        key->legal = legal;
        key->precision = 1;
        // The VAS row tests V, which was made as a SimpleNumber whatever the row's type, so it has
        // to be given the VAS style here. Without this the row would check a plain number and find
        // no error.
        if (type == Field::TYPE_VAS)
            key->setStylePtr(study.getStyle(QStringLiteral("SimpleVAS")), false);
        Plate *p = fixture::plate(study, 1);
        ModuleRef *ref = fixture::place(m, p);
        Field *placed = ref->moduleFields.at(idField ? 1 : 0);
        QString text;
        bool error = false;
        // The ID call passes -1 where the sequence call passes its upper bound of 65535; the ID's
        // limit still holds, as the row one above 2^48 - 1 shows. The range text and the field's
        // name go into the message.
        const bool ok = idField ? p->isKeyFieldValid(
                            placed, 0, -1, 15, QStringLiteral("0~281474976710655"), QStringLiteral("ID"), text, &error)
                                : p->isKeyFieldValid(placed, 0, 65535, 5, QStringLiteral("0~65535"),
                                    QStringLiteral("Sequence"), text, &error);
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(error, !message.isEmpty());
        QCOMPARE(text, message);
        // No field at all counts as valid, and the error flag may be left out by passing null.
        QVERIFY(p->isKeyFieldValid(nullptr, 0, 1, 1, QString(), QString(), text, nullptr));
    }

    // The signature's name, date and time are reported as three parallel lists of field numbers,
    // one entry for each signature. With the keys placed ahead of it, the one signature here takes
    // 7, 8 and 9.
    void signatureFields()
    {
        Study study;
        study.addDefaultStyles();
        study.addESignatureModule();
        Module *sig = study.getModule(QStringLiteral("eSignature"));
        QVERIFY(sig);
        Plate *p = fixture::plate(study, 3);
        fixture::place(fixture::keyModule(study), p);
        fixture::place(sig, p, 200);
        QVERIFY(p->reqSignature());
        QList<int> names, dates, times;
        p->getSigFields(names, dates, times);
        QCOMPARE(names, QList<int> { 7 });
        QCOMPARE(dates, QList<int> { 8 });
        QCOMPARE(times, QList<int> { 9 });
        QVERIFY(p->sigWhenFinal());
    }

    // The plate takes over number, description and sequence coding from the source, so target 9
    // becomes plate 4. Its references are rebuilt on the target study's own modules, through a map
    // from the source's field ids to the target's fields.
    void importFromAnotherStudy()
    {
        Study from;
        from.addDefaultStyles();
        Module *m = fixture::module(from, QStringLiteral("M"));
        Field *x = fixture::moduleField(m, QStringLiteral("X"), QStringLiteral("SimpleNumber"));
        Module *gone = fixture::module(from, QStringLiteral("GONE"));
        fixture::moduleField(gone, QStringLiteral("G"), QStringLiteral("SimpleNumber"));
        Plate *source = fixture::plate(from, 4, true);
        source->description = QStringLiteral("Vitals");
        // GONE has no field in the map, so its reference is not brought over. It is placed first,
        // so the import has to pass over it and still reach M.
        fixture::place(gone, source);
        fixture::place(m, source, 200);

        Study to;
        to.addDefaultStyles();
        Module *mine = fixture::module(to, QStringLiteral("M"));
        Field *myX = fixture::moduleField(mine, QStringLiteral("X"), QStringLiteral("SimpleNumber"));
        Plate *target = fixture::plate(to, 9);
        // Read before the import, which uses up ids: the new field must take the target study's
        // next id, not the one it had in the source.
        const unsigned int nextId = to.nextFieldID;
        target->import(source, { { x->id, myX } });
        QCOMPARE(target->number, 4u);
        QCOMPARE(target->description, QStringLiteral("Vitals"));
        QVERIFY(target->sequenceCoded);
        QCOMPARE(target->moduleRefs.size(), 1);
        ModuleRef *ref = target->moduleRefs.first();
        // The reference must lead to the module of its own study; one still tied to the source
        // would depend on a study with a life of its own.
        QCOMPARE(ref->getRootModule(), mine);
        QCOMPARE(ref->moduleFields.first()->sourceField, myX);
        QCOMPARE(ref->moduleFields.first()->id, nextId);
        QCOMPARE(ref->moduleFields.first()->getNumber(true), 6u);
        QCOMPARE(target->getField(6), ref->moduleFields.first());
    }

    // A field's box on the page is sought in the image around its rectangle, here (102, 102, 30,
    // 15), which lies inside the printed border.
    void crfRectsFollowThePageImage()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleNumber"));
        Plate *p = fixture::plate(study, 1);
        Field *f = fixture::place(m, p)->moduleFields.first();
        *f->rects.first() = QRect(102, 102, 30, 15);

        QImage page(300, 300, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the page is made white before the border is drawn.
        page.fill(Qt::white);
        {
            // The inner block ends the painter before the page is read. The four lines close a box
            // over columns 100 to 140 and rows 100 to 120.
            QPainter painter(&page);
            painter.fillRect(QRect(100, 100, 41, 1), Qt::black);
            painter.fillRect(QRect(100, 120, 41, 1), Qt::black);
            painter.fillRect(QRect(100, 100, 1, 21), Qt::black);
            painter.fillRect(QRect(140, 100, 1, 21), Qt::black);
        }
        // Starts as true to prove that a call with no image writes false, and does not merely
        // leave the flag alone.
        bool changed = true;
        p->updateCrfRects(QImage(), &changed);
        QVERIFY(!changed);

        // The box found runs from one column left and one row above the
        // printed border, (99, 99); a rectangle within 5 of it is kept.
        f->setCrfRect(QRect(104, 94, 41, 21));
        // The corner is 5 off both ways, 104 - 99 and 99 - 94, which is still near enough. The
        // bottom edge, row 114 against 120, is 6 off and does not count against it.
        p->updateCrfRects(page, &changed);
        QVERIFY(!changed);
        QCOMPARE(f->getCrfRect(), QRect(104, 94, 41, 21));

        // One column further, 105 - 99 = 6, and the box found replaces the stored one.
        f->setCrfRect(QRect(105, 99, 41, 21));
        p->updateCrfRects(page, &changed);
        QVERIFY(changed);
        // Both corners of a QRect made from two points are inclusive, so this box is 42 by 22.
        QCOMPARE(f->getCrfRect(), QRect(QPoint(99, 99), QPoint(140, 120)));
    }
};

// Module side of the model: how instances of a module are numbered, ordered, copied and removed on
// a plate, and how the study registers modules.
class ModuleTest : public QObject
{
    Q_OBJECT
private slots:
    // Instance numbers count the placings of one module on the plate; order numbers run over all
    // modules there. So B's first instance is number 1 but stands fourth.
    void instanceAndOrderNumbers()
    {
        Study study;
        study.addDefaultStyles();
        Module *a = fixture::module(study, QStringLiteral("A"));
        fixture::moduleField(a, QStringLiteral("F"), QStringLiteral("SimpleNumber"));
        Module *b = fixture::module(study, QStringLiteral("B"));
        Plate *p = fixture::plate(study, 1);

        ModuleRef *first = new ModuleRef(a, p, true);
        QCOMPARE(first->getInstanceNumber(), 1u);
        QCOMPARE(first->getOrderNumber(), 1u);
        QCOMPARE(first->moduleFields.size(), 1);
        QCOMPARE(first->moduleFields.first()->sourceField, a->moduleFields.first());
        ModuleRef *second = new ModuleRef(a, p, true);
        // Leaves 2 unused: the next instance gets 4, one past the highest, and neither fills the
        // gap nor goes by the count.
        second->setInstanceNumber(3);
        ModuleRef *third = new ModuleRef(a, p, true);
        QCOMPARE(third->getInstanceNumber(), 4u);
        QCOMPARE(third->getOrderNumber(), 3u);
        QCOMPARE(a->moduleRefCount(), 3);

        // Past 9999 the lowest free number from 1 is taken.
        second->setInstanceNumber(9999);
        // Numbers 1, 9999 and 2 are now taken, so the next instance finds 3 as the lowest free
        // one.
        third->setInstanceNumber(2);
        ModuleRef *fourth = new ModuleRef(a, p, true);
        QCOMPARE(fourth->getInstanceNumber(), 3u);
        // Deleting it gives its place back, which is why B's instance below gets order number 4
        // and not 5.
        delete fourth;

        ModuleRef *other = new ModuleRef(b, p, true);
        QCOMPARE(other->getInstanceNumber(), 1u);
        QCOMPARE(other->getOrderNumber(), 4u);

        // Order numbers swap with the instance holding the target number.
        third->setOrderNumber(1);
        QCOMPARE(third->getOrderNumber(), 1u);
        QCOMPARE(first->getOrderNumber(), 3u);
        QCOMPARE(p->moduleRefs.first(), third);
        // No instance holds 9, so there is nothing to swap with and the others keep their numbers;
        // setting it again changes nothing.
        other->setOrderNumber(9);
        QCOMPARE(other->getOrderNumber(), 9u);
        QCOMPARE(second->getOrderNumber(), 2u);
        other->setOrderNumber(9);
        QCOMPARE(other->getOrderNumber(), 9u);

        // Destroying an instance closes the gap behind it.
        other->setOrderNumber(4);
        // The orders 1, 2, 3, 4 lose their 2, and the 3 and 4 behind it move down. The instance
        // also takes itself out of the plate's list and the module's count.
        delete second;
        QCOMPARE(third->getOrderNumber(), 1u);
        QCOMPARE(first->getOrderNumber(), 2u);
        QCOMPARE(other->getOrderNumber(), 3u);
        QCOMPARE(a->moduleRefCount(), 2);
        // Compares the address only; the object is already destroyed and must not be read.
        QVERIFY(!p->moduleRefs.contains(second));
    }

    // Two key fields and two instances of two fields make six. With fields 3 and 4 gone, the last
    // instance's 5 and 6 must become 3 and 4, so that each field's number is its position plus
    // one.
    void deletingAnInstanceRenumbersFields()
    {
        Study study;
        study.addDefaultStyles();
        Plate *p = fixture::plate(study, 1);
        fixture::place(fixture::keyModule(study), p);
        Module *m = fixture::module(study, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("X"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(m, QStringLiteral("Y"), QStringLiteral("SimpleNumber"));
        ModuleRef *middle = fixture::place(m, p, 200);
        fixture::place(m, p, 300);
        QCOMPARE(p->maxFieldNumber(false), 6u);
        delete middle;
        // Asked with false straight after the delete: the list is already up to date, with no need
        // to ask with true first.
        const QList<Field *> &fields = p->getFieldList(false);
        QCOMPARE(fields.size(), 4);
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(fields.at(i)->getNumber(false), unsigned(i + 1));
    }

    void copyingAnInstance()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("X"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(m, QStringLiteral("Y"), QStringLiteral("SimpleNumber"));
        Plate *p = fixture::plate(study, 1);
        Plate *q = fixture::plate(study, 2);
        ModuleRef *source = fixture::place(m, p);
        *source->moduleFields.at(0)->rects.first() = QRect(20, 100, 40, 20);

        // A copy on the same plate moves 40 to the right, from x 20 to x 60, and its fields are
        // numbered on after the original's two. They get ids of their own but point to the
        // module's fields, not to those of the copied instance.
        ModuleRef *same = new ModuleRef(source, p, true);
        QCOMPARE(same->getInstanceNumber(), 2u);
        QCOMPARE(*same->moduleFields.at(0)->rects.first(), QRect(60, 100, 40, 20));
        QCOMPARE(*same->moduleFields.at(1)->rects.first(), QRect(100, 100, 30, 20));
        QCOMPARE(same->moduleFields.at(0)->getNumber(false), 3u);
        QCOMPARE(same->moduleFields.at(1)->getNumber(false), 4u);
        QVERIFY(same->moduleFields.at(0)->id != source->moduleFields.at(0)->id);
        QCOMPARE(same->moduleFields.at(0)->sourceField, m->moduleFields.at(0));

        // On another plate, made with false, the copy keeps the original's position and numbering
        // starts again at 1.
        ModuleRef *elsewhere = new ModuleRef(source, q, false);
        QCOMPARE(*elsewhere->moduleFields.at(0)->rects.first(), QRect(20, 100, 40, 20));
        QCOMPARE(elsewhere->moduleFields.at(0)->getNumber(false), 1u);
    }

    // With unique names asked for, each copied field gets the first free suffix. S would become
    // S_1, which the original module holds, so it becomes S_2; S_1 gets a suffix of its own,
    // S_1_1.
    void copyingAModuleKeepsNamesUnique()
    {
        Study study;
        study.addDefaultStyles();
        study.uniqueFieldNames = true;
        study.autoHelp = true;
        Module *m = fixture::module(study, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("S"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(m, QStringLiteral("S_1"), QStringLiteral("SimpleNumber"));
        // At 90 characters the name is cut to its first 70 before the suffix is added.
        const QString longName(90, QLatin1Char('L'));
        fixture::moduleField(m, longName, QStringLiteral("SimpleNumber"));
        Module *copy = new Module(&study, m, QStringLiteral("Copy"));
        QCOMPARE(study.getModule(QStringLiteral("Copy")), copy);
        QCOMPARE(copy->moduleFields.at(0)->getShortName(), QStringLiteral("S_2"));
        QCOMPARE(copy->moduleFields.at(1)->getShortName(), QStringLiteral("S_1_1"));
        QCOMPARE(copy->moduleFields.at(2)->getShortName(), longName.left(70) + QStringLiteral("_1"));
        QCOMPARE(copy->moduleFields.at(0)->getHelp(), QStringLiteral("Legal values are: $(legal)"));
        QVERIFY(copy->id >= 5000);
    }

    // The outline asked for with true is 5 larger on every side than the fields' own rectangle. An
    // instance with no rectangles has neither outline nor handle.
    void rectanglesAndHandles()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("X"), QStringLiteral("SimpleNumber"));
        Plate *p = fixture::plate(study, 1);
        ModuleRef *ref = new ModuleRef(m, p, true);
        QCOMPARE(ref->getModuleRect(true), QRect());
        QCOMPARE(ref->getModuleRectHandle(), QRect());

        Field *f = ref->moduleFields.first();
        f->addRect(QRect(15, 200, 30, 20));
        QCOMPARE(ref->getModuleRect(false), QRect(15, 200, 30, 20));
        QCOMPARE(ref->getModuleRect(true), QRect(QPoint(10, 195), QPoint(49, 224)));
        // The handle is 15 wide and 150 high and shares the outline's bottom row, 224. The outline
        // starts at column 10, too near the edge for 15 columns, so the handle goes to its right.
        QCOMPARE(ref->getModuleRectHandle(), QRect(QPoint(50, 75), QPoint(64, 224)));
        *f->rects.first() = QRect(20, 200, 30, 20);
        // Moved by 5, the outline starts at 15 and leaves just the columns 0 to 14 that the handle
        // needs on the left.
        QCOMPARE(ref->getModuleRectHandle(), QRect(QPoint(0, 75), QPoint(14, 224)));
        QCOMPARE(p->findModuleRef(QPoint(0, 224)), ref);
        // This point is the outline's own bottom left corner, one column past the handle: an
        // instance is picked by its handle, not by its outline.
        QVERIFY(!p->findModuleRef(QPoint(15, 224)));
    }

    // A module refuses to delete a null field or one of another module, and is left unchanged.
    // Deleting its own field also removes the fields made from it on every plate checked here,
    // after which x must not be used.
    void deletingModuleFields()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *x = fixture::moduleField(m, QStringLiteral("X"), QStringLiteral("SimpleNumber"));
        Module *other = fixture::module(study, QStringLiteral("O"));
        Field *y = fixture::moduleField(other, QStringLiteral("Y"), QStringLiteral("SimpleNumber"));
        Plate *p = fixture::plate(study, 1);
        ModuleRef *ref = fixture::place(m, p);
        QVERIFY(!m->deleteField(y, true));
        QVERIFY(!m->deleteField(nullptr, true));
        QCOMPARE(m->moduleFields.size(), 1);
        QVERIFY(m->deleteField(x, true));
        QVERIFY(ref->moduleFields.isEmpty());
        QVERIFY(p->getFieldList(false).isEmpty());
        // Building references for a module with no fields left still succeeds.
        QVERIFY(ref->createModuleFieldsRefs());

        QVERIFY(Module::nameCompare(other, m) == false);
        QVERIFY(Module::nameCompare(m, other));
        // A null module never sorts ahead of a real one.
        QVERIFY(!Module::nameCompare(nullptr, m));
    }

    // A start year of 0 reads as the current year. The next module id is not let below 5000, so
    // 4000 becomes 5000, while the next field id takes 5 as given.
    void studyRegistries()
    {
        Study study;
        QCOMPARE(study.startYear, QDate::currentDate().year());
        study.startYear = 0;
        QCOMPARE(study.getStartYear(), QDate::currentDate().year());
        study.setNextModuleID(4000);
        QCOMPARE(study.nextModuleID, 5000u);
        study.setNextFieldID(5);
        QCOMPARE(study.nextFieldID, 5u);
        QCOMPARE(study.levelLabels.value(3), QStringLiteral("Level 3"));

        Module *sys = fixture::module(study, QStringLiteral("VXsystem"));
        Module *low = fixture::module(study, QStringLiteral("vxlower"));
        // The listing asked for with true leaves out names that begin with VX in capitals; the
        // lower-case vx stays. The hidden module is still found by its id.
        QCOMPARE(study.getModuleListByValue(true), QList<Module *> { low });
        QCOMPARE(study.getModuleByID(sys->id), sys);
        study.addDefaultStyles();
        Field *kept = study.getStyle(QStringLiteral("SimpleDate"));
        study.mappedNumberStyles.insert(QStringLiteral("S"), kept);
        fixture::plate(study, 4);
        study.resetSetup();
        QVERIFY(study.plates.isEmpty());
        QVERIFY(study.modules.isEmpty());
        QVERIFY(study.styles.isEmpty());
        // The mapped styles are not part of what the reset empties. Only the count is checked; the
        // style behind the entry is not read.
        QCOMPARE(study.mappedNumberStyles.size(), 1);
        study.mappedNumberStyles.clear();
    }
};

// Both classes declare Q_OBJECT in a .cpp file, so moc's output is included at the end, where it
// can see their definitions.
OST_TEST(PlateTest)
OST_TEST(ModuleTest)
#include "tst_plate.moc"
