#include "OstTest.h"

#include "../model/ModelFixture.h"

#include "batch/PageData.h"
#include "entry/FieldData.h"

#include <QPointer>
#include <QTest>

// The pages of a batch run without a screen: one field-data set per plate,
// the editor kind of each field, and the look-ups by position and index.
class PageDataTest : public QObject
{
    Q_OBJECT

    struct Setup
    {
        Study study;
        Plate *plate1 = nullptr;
        Plate *plate2 = nullptr;
        Setup()
        {
            study.addDefaultStyles();
            Module *keys = fixture::keyModule(study);
            Module *data = fixture::module(study, QStringLiteral("DATA"));
            fixture::moduleField(data, QStringLiteral("AGE"), QStringLiteral("SimpleNumber"), 3);
            fixture::moduleField(data, QStringLiteral("NAME"), QStringLiteral("SimpleString"), 10);
            fixture::moduleField(data, QStringLiteral("NOTE"), QStringLiteral("SimpleString"), 200, 20);
            fixture::moduleField(data, QStringLiteral("SEX"), QStringLiteral("SimpleChoice"));
            fixture::moduleField(data, QStringLiteral("ONSET"), QStringLiteral("SimpleDate"));
            fixture::moduleField(data, QStringLiteral("TIME"), QStringLiteral("SimpleTime"));
            fixture::moduleField(data, QStringLiteral("DONE"), QStringLiteral("SimpleCheck"));
            fixture::moduleField(data, QStringLiteral("PAIN"), QStringLiteral("SimpleVAS"));
            Module *choice = fixture::module(study, QStringLiteral("CHOICE"));
            fixture::moduleField(choice, QStringLiteral("GRADE"), QStringLiteral("SimpleChoice"));
            plate1 = fixture::plate(study, 1);
            fixture::place(keys, plate1);
            fixture::place(data, plate1, 200);
            fixture::place(choice, plate1, 300, 3);
            plate2 = fixture::plate(study, 2);
            fixture::place(keys, plate2);
        }
    };

private slots:
    void editorKinds()
    {
        Setup s;
        PageDataMap map(&s.study);
        PageData *page = map.getPageData(1);
        QCOMPARE(page->getPlateNumber(), 1);
        QCOMPARE(page->getFieldDataList().size(), s.plate1->getFieldList(false).size());
        QList<int> kinds;
        for (FieldData *fd : page->getFieldDataList())
            kinds << int(fd->type);
        // Visit and id, then number, string, multi-line text (store longer
        // than shown), combo (one box), date, time, check, scale, and a
        // choice drawn as three boxes.
        QCOMPARE(kinds, QList<int>({ 1, 1, 1, 2, 7, 8, 3, 9, 6, 4, 5 }));
        for (int i = 0; i < kinds.size(); ++i) {
            FieldData *fd = page->getFieldData(i);
            QCOMPARE(fd->field, s.plate1->getFieldList(false).at(i));
            QCOMPARE(fd->plate, s.plate1);
            QCOMPARE(page->getFieldIndex(fd), i);
            QCOMPARE(page->getFieldData(fd->field), fd);
            QCOMPARE(page->getFieldDataByNumber(int(fd->field->getNumber(true))), fd);
        }
        QVERIFY(!page->getFieldData(-1));
        QVERIFY(!page->getFieldData(int(kinds.size())));
        QVERIFY(!page->getFieldDataByNumber(999));
        // A field data of another page is not this page's.
        QCOMPARE(page->getFieldIndex(map.getPageData(2)->getFieldData(0)), -1);
    }

    void builtOnceAndOwned()
    {
        Setup s;
        auto *map = new PageDataMap(&s.study);
        PageData *first = map->getPageData(1);
        QPointer<FieldData> field = first->getFieldData(0);
        QCOMPARE(map->getPageData(1), first);
        QCOMPARE(first->getFieldDataList().size(), s.plate1->getFieldList(false).size());

        // A plate the study lacks: an empty page data, kept.
        PageData *none = map->getPageData(77);
        QCOMPARE(none->getPlateNumber(), 77);
        QVERIFY(!none->getFieldData(0));
        QCOMPARE(map->getPageData(77), none);
        QCOMPARE(map->size(), 2);

        // init for another plate number leaves the list as it was.
        PageData other(3);
        other.init(&s.study, s.plate1);
        QVERIFY(other.getFieldDataList().isEmpty());

        delete map;
        QVERIFY(field.isNull());
    }
};

OST_TEST(PageDataTest)
#include "tst_pagedata.moc"
