/*
 * Checks the EcPrefs tables without opening a window: the lookup of attribute and value texts, the
 * overlay of a value on two bit masks, the rule for auto-open, and the ECPref set of texts. The
 * mask test goes round in a circle: canonicalValues lists the spellings, overlay lays one over the
 * masks, and describe must read the same spelling back. overlay changes the masks it is given in
 * place, so bits add up over several calls.
 */
#include "OstTest.h"

#include "prefs/Preferences.h"

// The edit-check preference tables: names and values as checks spell them,
// and the bits a kept value lays over the masks.
class EcPrefTablesTest : public QObject
{
    Q_OBJECT
private slots:
    void namesAndValuesIgnoreCase()
    {
        EcPrefAttr attr;
        QVERIFY(EcPrefs::findAttribute(QStringLiteral("advancefield"), &attr));
        QCOMPARE(attr, EcPrefAttr::AdvanceField);
        QVERIFY(EcPrefs::findAttribute(QStringLiteral("AUTOLOGOUT"), &attr));
        QCOMPARE(attr, EcPrefAttr::AutoLogout);
        // The start of a name is no match: the whole name has to agree, apart from case.
        QVERIFY(!EcPrefs::findAttribute(QStringLiteral("Advance"), &attr));
        QCOMPARE(EcPrefs::canonicalValue(EcPrefAttr::AdvanceField, QStringLiteral("YES")), QStringLiteral("Yes"));
        QCOMPARE(EcPrefs::canonicalValue(EcPrefAttr::ShowFieldName, QStringLiteral("name")), QStringLiteral("Generic"));
        QCOMPARE(EcPrefs::canonicalValue(EcPrefAttr::ShowFieldName, QStringLiteral("NumberAlias")),
            QStringLiteral("NumberUnique"));
        QCOMPARE(EcPrefs::canonicalValue(EcPrefAttr::ShowDateField, QStringLiteral("julianimpute")),
            QStringLiteral("JulianImpute"));
        // An empty text is the refusal. Yes is a value of AdvanceField but not of QueryUsage, so a
        // value is judged for its own attribute.
        QVERIFY(EcPrefs::canonicalValue(EcPrefAttr::ScreenSplit, QStringLiteral("Left")).isEmpty());
        QVERIFY(EcPrefs::canonicalValue(EcPrefAttr::QueryUsage, QStringLiteral("Yes")).isEmpty());
    }

    // Every value, laid over masks of any content, reads back as itself and
    // leaves the bits of every other group as they were.
    void eachValueOwnsOnlyItsGroup()
    {
        // A value that clears a bit leaves no trace over 0, and one that sets a bit leaves none
        // over 0xffffffff. With both fills, m ^ n shows either kind of change.
        const unsigned noise[] = { 0u, 0xffffffffu, 0x5a5a5a5au, 0xa5a5a5a5u };
        for (int i = 0; i < EcPrefCount; ++i) {
            const auto attr = EcPrefAttr(i);
            // Auto-open depends on the display method, and the other two hold a type name and a
            // number of minutes, not bits to read back from a mask.
            if (attr == EcPrefAttr::AutoOpenImage || attr == EcPrefAttr::BackgroundType
                || attr == EcPrefAttr::AutoLogout)
                continue;
            const QStringList values = EcPrefs::canonicalValues(attr);
            QVERIFY2(values.size() >= 2, qPrintable(EcPrefs::attributeName(attr)));
            // The bits any value of the attribute may change.
            unsigned group = 0, group2 = 0;
            for (const QString &v : values)
                for (unsigned n : noise) {
                    unsigned m = n, m2 = n;
                    EcPrefs::overlay(attr, v, m, m2);
                    group |= m ^ n;
                    group2 |= m2 ^ n;
                }
            // This needs a second pass, because the group is complete only when all values have
            // been laid over all fills.
            for (const QString &v : values)
                for (unsigned n : noise) {
                    unsigned m = n, m2 = n;
                    EcPrefs::overlay(attr, v, m, m2);
                    const QString what = EcPrefs::attributeName(attr) + QLatin1Char(' ') + v;
                    QVERIFY2(EcPrefs::describe(attr, m, m2) == v, qPrintable(what));
                    QVERIFY2((m & ~group) == (n & ~group) && (m2 & ~group2) == (n & ~group2), qPrintable(what));
                }
            // Groups are small: a value never spreads over unrelated bits.
            QVERIFY(qPopulationCount(group) + qPopulationCount(group2) <= 6);
        }
    }

    void groupsAreThoseTheViewsRead()
    {
        unsigned m = 0, m2 = 0;
        EcPrefs::overlay(EcPrefAttr::ScreenSplit, QStringLiteral("DataRight"), m, m2);
        QCOMPARE(m, PREF_SPLIT_IMAGE_LEFT);
        // m still holds the split bit from the first call, so the two field bits are expected on
        // top of it.
        EcPrefs::overlay(EcPrefAttr::ShowFieldName, QStringLiteral("NumberUnique"), m, m2);
        QCOMPARE(m, PREF_SPLIT_IMAGE_LEFT | PREF_FIELD_ALIAS | PREF_FIELD_NUMBER);
        EcPrefs::overlay(EcPrefAttr::OpenDashboard, QStringLiteral("Yes"), m, m2);
        QCOMPARE(m2, PREF2_OPEN_DASHBOARD);
        EcPrefs::overlay(EcPrefAttr::ShowDateField, QStringLiteral("CalendarImpute"), m, m2);
        QVERIFY((m & (PREF_DATE_CALENDAR | PREF_DATE_IMPUTE)) == (PREF_DATE_CALENDAR | PREF_DATE_IMPUTE));
        // An empty text sets nothing.
        const unsigned before = m;
        EcPrefs::overlay(EcPrefAttr::ShowDateField, QString(), m, m2);
        QCOMPARE(m, before);
    }

    void autoOpenNeedsBothViews()
    {
        QCOMPARE(EcPrefs::withAutoOpen(PREF_SPLIT_DATA_LEFT, true), PREF_SPLIT_DATA_LEFT | PREF_AUTO_OPEN_IMAGE);
        // Asking for auto-open is not enough: toggle does not get the bit, and sticky in the next
        // line loses one it already had.
        QCOMPARE(EcPrefs::withAutoOpen(PREF_TOGGLE_VIEW, true), PREF_TOGGLE_VIEW);
        QCOMPARE(EcPrefs::withAutoOpen(PREF_STICKY_TOGGLE | PREF_AUTO_OPEN_IMAGE, true), PREF_STICKY_TOGGLE);
        QCOMPARE(EcPrefs::withAutoOpen(PREF_SPLIT_IMAGE_TOP | PREF_AUTO_OPEN_IMAGE, false), PREF_SPLIT_IMAGE_TOP);
    }

    void recordTextsStartAndEndEmpty()
    {
        ECPref texts;
        QVERIFY(texts.isEmpty());
        texts[EcPrefAttr::AutoLogout] = QStringLiteral("15");
        QVERIFY(!texts.isEmpty());
        texts.reset();
        QVERIFY(texts.isEmpty());
    }
};
OST_TEST(EcPrefTablesTest)

#include "tst_ecprefs.moc"
