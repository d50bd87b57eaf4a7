/*
 * Checks the text form of a saved view and the list that holds such views, without a server or any
 * window. A line is split at "|" into a fixed number of fields, with optional criteria and MQC
 * parts after the last one, and getRecordString() writes it back. The accessors are views onto
 * single fields, so the tests compare both the returned value and the raw field text. The list
 * reads one view per line and looks views up by their first field.
 */
#include "OstTest.h"

#include "views/core/ViewDataList.h"

#include <QTest>
#include <QTextStream>

// The saved view: its line, its field accessors, who owns and uses it, and
// the study's collection of views.
class SavedViewsTest : public QObject
{
    Q_OBJECT

    static QString fieldsLine(int parts)
    {
        // Builds "f0|f1|..." so that each value tells its own position; 29 parts make a complete
        // line with 28 bars.
        QStringList p;
        for (int i = 0; i < parts; ++i)
            p.append(QStringLiteral("f%1").arg(i));
        return p.join(QLatin1Char('|'));
    }

private slots:
    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("field0");
        QTest::addColumn<QString>("field28");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<int>("mqc");
        QTest::addColumn<QString>("written");
        const QString full = fieldsLine(29);
        QTest::newRow("plain") << full << "f0"
                               << "f28"
                               << "" << 1 << full;
        // No bar stands between the last field and the criteria word: the text runs
        // "f28VX_CRITERIA=abc|VX_MQC=2". The word must be cut off field 28, while the criteria
        // keep their keyword and closing bar.
        QTest::newRow("criteria and mqc") << full + "VX_CRITERIA=abc|VX_MQC=2"
                                          << "f0"
                                          << "f28"
                                          << "VX_CRITERIA=abc|" << 2 << full + "VX_CRITERIA=abc|VX_MQC=2";
        // 1 is also the value of a line without the word, so it is left out when writing.
        QTest::newRow("mqc 1 not written") << full + "VX_MQC=1"
                                           << "f0"
                                           << "f28"
                                           << "" << 1 << full;
        // Bad text reads as 0, and 0 isn't written either. Reading the written line again
        // therefore gives 1.
        QTest::newRow("mqc not a number") << full + "VX_MQC=x"
                                          << "f0"
                                          << "f28"
                                          << "" << 0 << full;
        // At the very start of a line the word is plain field text, so MQC stays 1. The two parts
        // are filled up to 29 fields: one bar of their own plus 27.
        QTest::newRow("mqc word at 0") << "VX_MQC=3|b"
                                       << "VX_MQC=3"
                                       << ""
                                       << "" << 1 << "VX_MQC=3|b" + QString(27, QLatin1Char('|'));
        QTest::newRow("criteria word at 0") << "VX_CRITERIA=c|d"
                                            << "VX_CRITERIA=c"
                                            << ""
                                            << "" << 1 << "VX_CRITERIA=c|d" + QString(27, QLatin1Char('|'));
        // Surplus parts stay in the last field with their bars. On writing, those bars become "?",
        // so the line has 28 bars again.
        QTest::newRow("31 parts") << fieldsLine(31) << "f0"
                                  << "f28|f29|f30"
                                  << "" << 1 << fieldsLine(28) + "|f28?f29?f30";
        // Missing fields are read as empty and written out: 9 bars plus 19 make 28.
        QTest::newRow("10 parts") << fieldsLine(10) << "f0"
                                  << ""
                                  << "" << 1 << fieldsLine(10) + QString(19, QLatin1Char('|'));
    }
    void lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, field0);
        QFETCH(QString, field28);
        QFETCH(QString, criteria);
        QFETCH(int, mqc);
        QFETCH(QString, written);
        const ViewData v(line);
        QCOMPARE(int(v.fields.size()), ViewData::FieldCount);
        QCOMPARE(v.fields.at(0), field0);
        QCOMPARE(v.fields.at(28), field28);
        QCOMPARE(v.criteria, criteria);
        QCOMPARE(v.mqc, mqc);
        QCOMPARE(v.getRecordString(), written);
        const ViewData back(v.getRecordString());
        QCOMPARE(back.criteria, v.criteria);
        // The bars inside field 28 come back as "?" for this row, so its fields can't match. The
        // tag is compared as a QByteArray because comparing two char pointers would compare
        // addresses.
        if (QTest::currentDataTag() != QByteArray("31 parts"))
            QCOMPARE(back.fields, v.fields);
    }

    void freshAndStrayText()
    {
        ViewData v;
        QCOMPARE(int(v.fields.size()), ViewData::FieldCount);
        // 29 empty fields need 28 bars between them.
        QCOMPARE(v.getRecordString(), QString(28, QLatin1Char('|')));
        QCOMPARE(v.mqc, 1);
        // A "|" that reaches a field never shifts the fields after it, and
        // a line break travels as "\n" and comes back.
        v.fields[0] = QStringLiteral("A");
        v.fields[1] = QStringLiteral("one|two\nthree");
        v.fields[2] = QStringLiteral("5");
        const ViewData back(v.getRecordString());
        // The bar is lost for good, replaced by "?", whereas the line break is restored.
        QCOMPARE(back.fields.at(1), QStringLiteral("one?two\nthree"));
        QCOMPARE(back.fields.at(2), QStringLiteral("5"));
        // A raw line break would split the record in two, since the list reads a view from each
        // line.
        QVERIFY(!v.getRecordString().contains(QLatin1Char('\n')));
    }

    void accessors()
    {
        ViewData v;
        // Field 22 holds two values, the plate list before an "M" and the DV spec after it.
        // Setting the list on an empty field already writes the "M".
        v.setPltList(QStringLiteral("1-5"));
        QCOMPARE(v.fields.at(22), QStringLiteral("1-5M"));
        // Each setter replaces its own side only: the list survives here, and the 12 survives
        // setRPltList() below.
        v.set_DV_spec(12);
        QCOMPARE(v.fields.at(22), QStringLiteral("1-5M12"));
        QCOMPARE(v.getQPltList(), QStringLiteral("1-5"));
        QCOMPARE(v.getRPltList(), QStringLiteral("1-5"));
        QCOMPARE(v.get_DV_spec(), 12);
        v.setRPltList(QStringLiteral("7"));
        QCOMPARE(v.fields.at(22), QStringLiteral("7M12"));
        ViewData w;
        // An empty field reads as spec 0, and a spec set without a list gives just "M3".
        QCOMPARE(w.get_DV_spec(), 0);
        w.set_DV_spec(3);
        QCOMPARE(w.fields.at(22), QStringLiteral("M3"));
        // Text without an "M" is taken as all list. The next setter adds the "M" that was missing.
        w.fields[22] = QStringLiteral("2,4");
        QCOMPARE(w.getPltList(), QStringLiteral("2,4"));
        w.setQPltList(QStringLiteral("9"));
        QCOMPARE(w.fields.at(22), QStringLiteral("9M"));

        // Field 2 holds either a plate number or a capital "M" with an ID. The capital is
        // required, and an ID that isn't a number reads as 0.
        v.setModID(12);
        QCOMPARE(v.fields.at(2), QStringLiteral("M12"));
        QVERIFY(v.isModViewData());
        QCOMPARE(v.getModID(), 12);
        v.fields[2] = QStringLiteral("m12");
        QVERIFY(!v.isModViewData());
        v.fields[2] = QStringLiteral("Mx");
        QCOMPARE(v.getModID(), 0);
        // The whole field is replaced, so setting a plate also ends the view's "M" state.
        v.setPlate(511);
        QCOMPARE(v.fields.at(2), QStringLiteral("511"));
        QVERIFY(!v.isModViewData());
        v.setPrefer(0x80000 | 0x800000);
        // The flags are stored as one decimal number, here 8912896, not in hexadecimal.
        QCOMPARE(v.fields.at(4), QString::number(0x880000));
        v.setTask(321);
        QCOMPARE(v.fields.at(12), QStringLiteral("321"));
    }

    // Field 8 lists the logins that own a view and field 6 those that may use it; the role names
    // stand one field before each.
    void ownAndUse_data()
    {
        QTest::addColumn<int>("loginField");
        QTest::addColumn<QString>("logins");
        QTest::addColumn<QString>("roleNames");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<bool>("granted");
        QTest::newRow("all with blanks") << 8 << " all "
                                         << "" << QStringList() << true;
        QTest::newRow("login other case") << 8 << "JO"
                                          << "" << QStringList() << false;
        // Empty entries grant nothing, even to a user who has a role.
        QTest::newRow("both empty") << 8 << ""
                                    << "" << QStringList { "DM" } << false;
        // "*" lets in a user without any role.
        QTest::newRow("star role") << 8 << ""
                                   << "*" << QStringList() << true;
        // The empty login between the commas does no harm, and the blank before CRA is trimmed.
        // Matching is case-sensitive, as the next row shows for roles and "JO" above for logins.
        QTest::newRow("role in list") << 6 << "ann,,bob"
                                      << "DM, CRA" << QStringList { "CRA" } << true;
        QTest::newRow("role other case") << 6 << ""
                                         << "cra" << QStringList { "CRA" } << false;
        QTest::newRow("login among others") << 6 << "ann, jo"
                                            << "" << QStringList() << true;
    }
    void ownAndUse()
    {
        QFETCH(int, loginField);
        QFETCH(QString, logins);
        QFETCH(QString, roleNames);
        QFETCH(QStringList, roles);
        QFETCH(bool, granted);
        ViewData v;
        v.fields[loginField] = logins;
        v.fields[loginField - 1] = roleNames;
        const bool own = v.ownView(QStringLiteral("jo"), roles);
        const bool use = v.useView(QStringLiteral("jo"), roles);
        // Owning and using are separate grants.
        QCOMPARE(loginField == 8 ? own : use, granted);
        // The fields of the other grant are still empty, so it must be refused whatever the row
        // says.
        QCOMPARE(loginField == 8 ? use : own, false);
    }

    void collection()
    {
        // Of these lines only two become views: the heading, the empty line and the line without a
        // name are passed over, and the second "A" loses to the first.
        QString text = QStringLiteral("   # last modified by jo 26/11/02 10:00:00 (3 views)\n\n"
                                      "|nameless|5\nA|first|5\nB|b|M3\nA|second|7\n");
        QTextStream in(&text);
        ViewDataList views;
        // This view must be gone after load(), which replaces the contents of the list and doesn't
        // add to them.
        views.addViewData(new ViewData(QStringLiteral("old|x")));
        QVERIFY(views.load(in));
        QCOMPARE(views.count(), 2);
        QVERIFY(!views.getViewData(QStringLiteral("old")));
        QCOMPARE(views.getViewData(QStringLiteral("A"))->fields.at(1), QStringLiteral("first"));
        QVERIFY(!views.getViewData(QString()));

        // A refused view stays with the caller, so the test deletes it. An accepted one belongs to
        // the list and must not be deleted here.
        auto *copy = new ViewData(QStringLiteral("A|copy"));
        QVERIFY(!views.addViewData(copy));
        delete copy;
        QVERIFY(!views.addViewData(nullptr));
        auto *c = new ViewData;
        c->fields[0] = QStringLiteral("C");
        QVERIFY(views.addViewData(c));
        // The list keeps the very object it was given, not a copy, so the pointers are equal.
        QCOMPARE(views.getViewData(QStringLiteral("C")), c);

        QStringList names;
        for (const ViewData *v : views.getRecords())
            names.append(v->getName());
        QCOMPARE(names, (QStringList { "A", "B", "C" }));

        QVERIFY(views.deleteViewData(QStringLiteral("B")));
        // Deleting a name that is no longer there reports false and leaves the other two views
        // alone.
        QVERIFY(!views.deleteViewData(QStringLiteral("B")));
        QCOMPARE(views.count(), 2);
        views.clear();
        QCOMPARE(views.count(), 0);
    }
};

OST_TEST(SavedViewsTest)
#include "tst_savedviews.moc"
