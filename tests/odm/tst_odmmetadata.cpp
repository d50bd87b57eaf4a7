/*
 * Checks the metadata objects of an ODM export in memory, without writing a document. The first
 * class builds single fields in a bare module, passes them through item definitions and code
 * lists, and compares the results. Those objects read global tables, so its tests create a Tables
 * value before they define anything. The second class works on a demo study: addMetaData takes
 * pairs of visit and plate and already fills the protocol, and createMetaData then makes the
 * event, form, group, item and unit definitions from it.
 */
#include "OdmFixture.h"
#include "OstTest.h"

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "odm/OdmMetaData.h"
#include "odm/VXodm.h"

#include <QTemporaryDir>

namespace {
// A field of no style and no source with the given settings.
Field *field(Module *m, unsigned id, Field::Field_Type type, const QString &format = QString())
{
    // The id also makes the names that later checks expect: id 10001 gives the short name "F10001"
    // and the description "Field 10001".
    auto *f = new Field(m, false, false);
    f->id = id;
    f->type = type;
    f->format = format;
    f->shortName = QStringLiteral("F%1").arg(id);
    f->desc = QStringLiteral("Field %1").arg(id);
    return f;
}

// Both maps are keyed by the position in the list, not by the code. With { 0, "" }, { 7, "Seven" }
// the code 7 and its label both sit under key 1.
void coding(Field *f, const QList<QPair<unsigned short, QString>> &codes)
{
    for (int c = 0; c < codes.size(); ++c) {
        f->codings.values.insert(c, codes.at(c).first);
        f->codings.labels.insert(c, codes.at(c).second);
    }
}

// The number of boxes matters to the code lists; their places do not. Three boxes start at x = 10,
// 40 and 70, each 20 wide, so they never overlap.
void boxes(Field *f, int n)
{
    for (int i = 0; i < n; ++i)
        f->addRect(QRect(10 + 30 * i, 10, 20, 20));
}

// Gives each item as "code=decode", for example "1=Mild", in the list's own order, so one
// comparison covers codes, labels and order.
QStringList itemsOf(const OdmCodeList *l)
{
    QStringList out;
    for (const OdmCodeListItem *i : l->getItems())
        out << i->codedValue + QLatin1Char('=') + i->decode;
    return out;
}

struct Tables
{
    // Fills the global tables that the definitions read. The order of the names counts: system
    // items are looked up by position, so VXSTATUS must stay at 0, VXPID at 6, and VXCREATE and
    // VXMODIFY at the end.
    Tables()
    {
        VXstatus_labels = { "Final", "Incomplete", "Pending" };
        DOvorozu_fields
            = { "VXSTATUS", "VXVALID", "VXRASTER", "VXSTUDY", "VXPLATE", "VXSEQ", "VXPID", "VXCREATE", "VXMODIFY" };
        // Emptied so that a coding met in an earlier test cannot decide the code list OIDs
        // expected in this one.
        CodingOID_map.clear();
    }
};
} // namespace

// The leaves of the metadata: each field's DataType and Length, the code
// lists and how coded fields share them, and the units.
class OdmItemsTest : public QObject
{
    Q_OBJECT
    Study study;
    Module *module = nullptr;

    // Ties ref and the new definition to each other: ref must be filled before setItemRef reads
    // it, and ref.definition points to the result afterwards. The caller owns the definition and
    // declares ref first, so that ref outlives it.
    std::unique_ptr<OdmItemDef> define(Field *f, OdmItemRef &ref)
    {
        ref.ItemOID = QStringLiteral("IT.%1").arg(f->getID());
        ref.field = f;
        auto def = std::make_unique<OdmItemDef>();
        def->setItemRef(&ref);
        return def;
    }

private slots:
    // Qt Test runs this before each test function and each data row, so rows that reuse a field id
    // start with an empty module.
    void init() { module = new Module(&study, false, false); }

    void cleanup()
    {
        delete module;
        module = nullptr;
    }

    void dataTypeAndLength_data()
    {
        // The type column holds the numeric Field_Type. A number format with at most one point and
        // otherwise only digits stays numeric with Length 0; other formats become text as long as
        // the format, so "9.9.9" gives 5.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("extra"); // store length or precision
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<int>("length");
        QTest::newRow("number, no point") << 1 << "999" << 0 << "integer" << 0;
        QTest::newRow("number, one point") << 1 << "999.99" << 0 << "float" << 0;
        QTest::newRow("number, two points") << 1 << "9.9.9" << 0 << "text" << 5;
        QTest::newRow("number, leading sign") << 1 << "-999" << 0 << "text" << 4;
        QTest::newRow("number, colon") << 1 << "99:99" << 0 << "text" << 5;
        QTest::newRow("string of 20") << 2 << "" << 20 << "text" << 20;
        QTest::newRow("date") << 3 << "dd/mm/yyyy" << 0 << "text" << 10;
        QTest::newRow("vas, no decimals") << 4 << "" << 0 << "integer" << 0;
        QTest::newRow("vas, decimals") << 4 << "" << 2 << "float" << 0;
        QTest::newRow("time") << 7 << "hh:mm" << 0 << "text" << 5;
        // ItemDef needs a data type: a field of no known type is text.
        QTest::newRow("unknown") << 0 << "" << 0 << "text" << 0;
    }

    void dataTypeAndLength()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(int, extra);
        Tables tables;
        Field *f = field(module, 10001, Field::Field_Type(type), format);
        // One column serves two settings, as no row needs both: the string row reads 20 as its
        // store length, and the vas row reads 2 as its precision and so becomes a float.
        f->storeLen = unsigned(extra);
        f->precision = quint16(extra);
        OdmItemRef ref;
        auto def = define(f, ref);
        QTEST(def->DataType, "dataType");
        QTEST(def->Length, "length");
        // setItemRef also sets the way back, from the reference to its definition.
        QCOMPARE(ref.definition, def.get());
        QVERIFY(def->getCodeListRefs().isEmpty());
    }

    void namesAndDescriptions()
    {
        Tables tables;
        Field *f = field(module, 10002, Field::TYPE_STRING);
        // With the description equal to the short name, Name already says it all and Description
        // is expected to be empty.
        f->desc = f->shortName;
        f->comment = QStringLiteral("see protocol");
        OdmItemRef ref;
        auto def = define(f, ref);
        QCOMPARE(def->Name, QStringLiteral("F10002"));
        QCOMPARE(def->Description, QString());
        QCOMPARE(def->Comment, QStringLiteral("see protocol"));
    }

    void codedFieldsShareCodeListsByValuesAndLabels()
    {
        Tables tables;
        VXodm odm; // the tables live as long as one export
        Field *a = field(module, 10011, Field::TYPE_CHOICE);
        Field *b = field(module, 10012, Field::TYPE_CHOICE);
        Field *c = field(module, 10013, Field::TYPE_CHOICE);
        for (Field *f : { a, b, c }) {
            // Code 0 has an empty label. It still counts in the coding key but gets no item in the
            // list.
            coding(f, { { 0, "" }, { 1, "Mild" }, { 2, "Moderate" }, { 3, "Severe" } });
            boxes(f, 3);
        }
        // Only one label differs; values and boxes stay the same. That alone must give this field
        // its own list, and it has to happen before define looks up the coding.
        c->codings.labels[2] = QStringLiteral("Medium");
        OdmItemRef ra, rb, rc;
        // The order of these calls decides the OIDs. The first field with a coding names the list,
        // so b, defined after a, refers to CL.10011, while c finds no equal coding and gets
        // CL.10013.
        auto da = define(a, ra);
        auto db = define(b, rb);
        auto dc = define(c, rc);
        QCOMPARE(da->getCodeListRefs().size(), 1);
        QCOMPARE(da->getCodeListRefs().first()->CodeListOID, QStringLiteral("CL.10011"));
        QCOMPARE(db->getCodeListRefs().first()->CodeListOID, QStringLiteral("CL.10011"));
        QCOMPARE(dc->getCodeListRefs().first()->CodeListOID, QStringLiteral("CL.10013"));
        QCOMPARE(da->DataType, QStringLiteral("integer"));
        // Three boxes: codes 0 to 3 in the key, items for 1 to 3.
        QCOMPARE(odmCodingKey(a), QStringLiteral("code-label\n0-\n1-Mild\n2-Moderate\n3-Severe"));
        OdmCodeList list;
        list.setCodeListRef(da->getCodeListRefs().first());
        QCOMPARE(itemsOf(&list), QStringList({ "1=Mild", "2=Moderate", "3=Severe" }));
        // No style name is set here, so the list takes the description of the field that its
        // reference points to.
        QCOMPARE(list.Name, QStringLiteral("Field 10011"));
    }

    void checkFieldsAndCodeListNames()
    {
        Tables tables;
        Field *check = field(module, 10021, Field::TYPE_CHECK);
        // One box but two codes: the key holds both, the list only the code for the checked state.
        coding(check, { { 0, "" }, { 1, "Yes" } });
        boxes(check, 1);
        OdmItemRef ref;
        auto def = define(check, ref);
        OdmCodeList list;
        list.setCodeListRef(def->getCodeListRefs().first());
        QCOMPARE(odmCodingKey(check), QStringLiteral("code-label\n0-\n1-Yes"));
        QCOMPARE(itemsOf(&list), QStringList({ "1=Yes" }));

        // Named by the style unless it is a simple one, then the
        // description, the decoded name, the short name.
        const auto nameFor = [&](const QString &style, const QString &desc, const QString &name) -> QString {
            Field *f = field(module, 10022, Field::TYPE_CHOICE);
            // Code 7 differs from its position 1, which shows that the item carries the code from
            // the map and not the number of the box.
            coding(f, { { 0, "" }, { 7, "Seven" } });
            boxes(f, 1);
            f->styleName = style;
            f->desc = desc;
            f->name = name;
            // The reference is filled by hand, without an item definition, so the shared codings
            // play no part and only the naming is tested.
            OdmCodeListRef r;
            r.CodeListOID = QStringLiteral("CL.1");
            r.field = f;
            OdmCodeList l;
            l.setCodeListRef(&r);
            return l.Name + QLatin1Char('|') + itemsOf(&l).join(QLatin1Char(','));
        };
        QCOMPARE(nameFor("Severity", "Sev", "SEV"), QStringLiteral("Severity|7=Seven"));
        QCOMPARE(nameFor("SimpleChoice", "Sev", "SEV"), QStringLiteral("Sev|7=Seven"));
        QCOMPARE(nameFor("SimpleChoice", "", "SEVNAME"), QStringLiteral("SEVNAME|7=Seven"));
        // Style, description and name all drop out here, which leaves the short name that field()
        // made from the id.
        QCOMPARE(nameFor("SimpleCheck", "", ""), QStringLiteral("F10022|7=Seven"));
    }

    void systemItems()
    {
        Tables tables;
        // A system item has no Field behind it: the system flag and the record position alone
        // select its name, type, length and code list.
        const auto sys = [](int position) {
            OdmItemRef ref;
            ref.system = true;
            ref.recordPosition = position;
            OdmItemDef def;
            def.setItemRef(&ref);
            QString out = def.Name + QLatin1Char(' ') + def.DataType + QLatin1Char(' ') + QString::number(def.Length);
            for (const OdmCodeListRef *c : def.getCodeListRefs())
                out += QLatin1Char(' ') + c->CodeListOID;
            return out;
        };
        QCOMPARE(sys(0), QStringLiteral("VXSTATUS integer 0 CL.0"));
        QCOMPARE(sys(1), QStringLiteral("VXVALID integer 0 CL.1"));
        QCOMPARE(sys(2), QStringLiteral("VXRASTER text 12"));
        QCOMPARE(sys(6), QStringLiteral("VXPID integer 0"));
        // These two positions are special values, not indexes: they lead to the last two of the
        // nine names, at 7 and 8.
        QCOMPARE(sys(99998), QStringLiteral("VXCREATE text 17"));
        QCOMPARE(sys(99999), QStringLiteral("VXMODIFY text 17"));
    }
};
OST_TEST(OdmItemsTest)

// The tree from the chosen visits and plates of the demo study: refusals,
// the order of visits and plates, shared definitions and units.
class OdmMetaDataTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<Study> study;
    // Holds a plain pointer to the study. Declared after it, so it is destroyed first.
    std::unique_ptr<VXodm> odm;

    OdmMetaDataVersion *version() { return odm->getMetaDataVersion(); }

    // Writes each visit as "visit:plates", such as "1:2,3", in the protocol's order. Before any
    // pair is accepted there is no protocol, and the list is empty.
    QStringList eventOrder()
    {
        QStringList out;
        if (version()->getProtocol())
            for (const OdmStudyEventRef *r : version()->getProtocol()->getStudyEventRefs()) {
                QStringList plates;
                for (const Plate *p : r->plates)
                    plates << QString::number(p->getNumber());
                out << QStringLiteral("%1:%2").arg(r->visit).arg(plates.join(QLatin1Char(',')));
            }
        return out;
    }

private slots:
    void init()
    {
        // Each test gets its own study, because some of them change its plates, fields and units.
        study = odmtest::demoStudy();
        QVERIFY(study);
        // Week 5 names plate 1 as its missed-visit plate.
        QString extra = QStringLiteral("5|S|Week 5|||||2|3|1\n");
        QTextStream s(&extra);
        // Adds week 5 to the entries already loaded; the tests go on using the demo's own visits.
        // The plates 2, 3 and 1 in the line give the expected order "5:2,3,1".
        study->visitMap.load(s);
        odm = std::make_unique<VXodm>();
        odm->setStudy(study.get());
    }

    void cleanup()
    {
        odm.reset();
        study.reset();
    }

    void refusedPairsAddNothing()
    {
        QVERIFY(!odm->addMetaData(1, 12)); // not a plate of the visit
        QVERIFY(!odm->addMetaData(1, 77)); // no such plate
        QVERIFY(!odm->addMetaData(50, 2)); // no visit map entry
        QVERIFY(!version()->getProtocol());
        QVERIFY(odm->addMetaData(1, 2));
        // Adding the same pair again succeeds but leaves a single plate in the visit.
        QVERIFY(odm->addMetaData(1, 2));
        QCOMPARE(eventOrder(), QStringList { "1:2" });
    }

    void visitsAndPlatesComeInVisitMapOrder()
    {
        for (const auto &e : QList<QPair<unsigned, unsigned>> {
                 { 3, 3 }, { 1, 2 }, { 2, 2 }, { 1, 3 }, { 5, 1 }, { 5, 3 }, { 5, 2 }, { 0, 1 } })
            QVERIFY(odm->addMetaData(e.first, e.second));
        // Plates in the entry's order; week 5's missed-visit plate last.
        QCOMPARE(eventOrder(), QStringList({ "0:1", "1:2,3", "2:2", "3:3", "5:2,3,1" }));
        // Visit 0 was added last and still comes first, so the order does not depend on the calls.
        const OdmStudyEventRef *first = version()->getProtocol()->getStudyEventRefs().first();
        QCOMPARE(first->OID, QStringLiteral("VISIT.0"));
        QCOMPARE(first->name, QStringLiteral("Screening"));
        QVERIFY(first->Mandatory);
    }

    void onePlateAtThreeVisitsIsOneForm()
    {
        for (unsigned v : { 2u, 3u, 4u })
            QVERIFY(odm->addMetaData(v, 2));
        // The definitions are made here, from the pairs accepted so far; the counts below depend
        // on it.
        odm->createMetaData();
        QCOMPARE(odm->eventCount(), 3);
        QCOMPARE(odm->formCount(), 1);
        for (const OdmStudyEventDef *d : version()->studyEventDefs) {
            QCOMPARE(d->getFormRefs().size(), 1);
            QCOMPARE(d->getFormRefs().first()->FormOID, QStringLiteral("PLATE.2"));
            // The same object is expected, not just an equal OID: all three visits share one form
            // definition.
            QCOMPARE(d->getFormRefs().first()->definition, version()->formDefs.first());
            QVERIFY(d->getFormRefs().first()->Mandatory);
        }
        QCOMPARE(version()->studyEventDefs.at(1)->Name, QStringLiteral("Week 3"));
        // A second run adds nothing.
        odm->createMetaData();
        QCOMPARE(odm->eventCount(), 3);
    }

    void emptyInstancesAndEqualDescriptions()
    {
        Plate *plate = study->getPlate(2);
        QVERIFY(plate);
        ModuleRef *placed = plate->getModuleRefs().last();
        QVERIFY(placed->getRootModule());
        // A description that only repeats the module's name is expected to be left out of the
        // group definition, as checked at the end.
        placed->setDescription(placed->getRootModule()->getName());
        // An instance none of whose fields has a box on the page.
        auto *empty = new ModuleRef(placed->getRootModule(), plate, true);
        // The boxes are freed first and the list cleared after, since qDeleteAll leaves the old
        // pointers in it.
        for (Field *f : empty->getFieldRefs(false))
            qDeleteAll(f->rects), f->rects.clear();
        QVERIFY(odm->addMetaData(1, 2));
        odm->createMetaData();
        const OdmFormDef *form = version()->formDefs.first();
        QStringList groups;
        for (const OdmItemGroupRef *g : form->getItemGroupRefs())
            groups << g->ItemGroupOID;
        QVERIFY(!groups.contains(QStringLiteral("IG.%1").arg(empty->getID())));
        QCOMPARE(groups.first(), QStringLiteral("IG.0"));
        QCOMPARE(groups.size(), plate->getModuleRefs().size()); // system group in, empty instance out
        for (const OdmItemGroupDef *g : version()->itemGroupDefs)
            if (g->OID == QStringLiteral("IG.%1").arg(placed->getID()))
                QCOMPARE(g->Description, QString());
    }

    void unitsAreTrimmedAndKeepTheirCase()
    {
        Plate *plate = study->getPlate(2);
        QList<Field *> fields;
        for (ModuleRef *m : plate->getModuleRefs())
            fields += m->getFieldRefs(true);
        QVERIFY(fields.size() >= 4);
        const QStringList units = { " kg", "kg  ", "KG", "" };
        for (int i = 0; i < units.size(); ++i) {
            // Units go in from the last field backwards, so in field order they read "", "KG", "kg
            // ", " kg". That is why KG is made before kg.
            Field *f = fields.at(fields.size() - 1 - i);
            // Lets the field use a unit of its own instead of the inherited one.
            f->setInherited(Field::PROP_UNITS, false);
            f->units = units.at(i);
        }
        QVERIFY(odm->addMetaData(1, 2));
        odm->createMetaData();
        QStringList made;
        for (const OdmMeasurementUnit *u : odm->getBasicDefinitions()->getMeasurementUnits())
            made << u->units;
        // In the order of the fields, each named after its first field.
        QCOMPARE(made, QStringList({ "KG", "kg" }));
        // The first field with kg in field order is the second from the end, the one given "kg  ",
        // so its id names the unit.
        QCOMPARE(odm->getBasicDefinitions()->getMeasurementUnits().at(1)->OID,
            QStringLiteral("MU.%1").arg(fields.at(fields.size() - 2)->getID()));
        int withUnit = 0;
        for (const OdmItemDef *d : version()->itemDefs)
            withUnit += d->unitRef ? 1 : 0;
        // Three items refer to just two units: both spellings of kg share one, and the field with
        // the empty unit has no reference.
        QCOMPARE(withUnit, 3);
    }
};
OST_TEST(OdmMetaDataTest)

#include "tst_odmmetadata.moc"
