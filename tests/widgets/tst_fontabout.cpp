/*
 * Checks how FontForm fills its family and size boxes and falls back when a wanted font is not on
 * offer, and how AboutDialog turns a build date text into the dates it shows. The form is driven
 * through setFonts(), setDefaultFont() and its "show all" box, and the results are read from the
 * combo boxes, the preview and getFont(). For the about box, readBuildDate() is tested alone
 * first, then through the labels of whole dialogs.
 */
#include "OstTest.h"

#include "widgets/AboutDialog.h"
#include "widgets/FontForm.h"

#include <QAbstractItemView>

namespace {
// Gives the entries in the order the box lists them, so a comparison checks order and duplicates
// as well as content.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
} // namespace

class FontAboutTest : public QObject
{
    Q_OBJECT
private slots:
    void fontFormStartsAt12()
    {
        FontForm form;
        QCOMPARE(items(form.sizeBox), QStringList({ "6", "7", "8", "9", "10", "11", "12", "14", "16", "18" }));
        QCOMPARE(form.sizeBox->currentText(), QStringLiteral("12"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Font"));
        // The flag chooses between literal and rich text: the same string shows its tag when false
        // and becomes two lines when true.
        form.setPreviewText(QStringLiteral("a<br>b"), false);
        QCOMPARE(form.preview->toPlainText(), QStringLiteral("a<br>b"));
        form.setPreviewText(QStringLiteral("a<br>b"), true);
        QCOMPARE(form.preview->toPlainText(), QStringLiteral("a\nb"));
    }

    void emptyShortListShowsAll()
    {
        FontForm form;
        // The first list is the full one, the second the short one. With no short list there is
        // nothing to toggle, so the box is hidden and ticked, and the repeated "Serif" is listed
        // once, at its first place.
        form.setFonts({ "Serif", "Mono", "Serif", "Sans" }, {});
        QVERIFY(form.allCk->isHidden());
        QVERIFY(form.allCk->isChecked());
        QCOMPARE(items(form.fontBox), QStringList({ "Serif", "Mono", "Sans" }));
        QCOMPARE(form.fontBox->currentIndex(), 0);
    }

    void defaultFontAndShowAll()
    {
        FontForm form;
        const QStringList all { "Arial", "Courier", "DejaVu Sans", "Times" };
        form.setFonts(all, { "Courier", "Times" });
        QVERIFY(!form.allCk->isChecked());
        QCOMPARE(items(form.fontBox), QStringList({ "Courier", "Times" }));

        // The family is taken even though the size is not on offer; the size box then reads 12.
        form.setDefaultFont(QStringLiteral("Times"), 13); // 13 is not offered
        QCOMPARE(form.fontBox->currentText(), QStringLiteral("Times"));
        QCOMPARE(form.sizeBox->currentText(), QStringLiteral("12"));
        form.setDefaultFont(QStringLiteral("Times"), 16);
        QCOMPARE(form.getFont().pointSize(), 16);
        QCOMPARE(form.preview->font().pointSize(), 16);

        // A family only in the full list ticks the box and lists them all.
        form.setDefaultFont(QStringLiteral("DejaVu Sans"), 16);
        QVERIFY(form.allCk->isChecked());
        QCOMPARE(items(form.fontBox), all);
        QCOMPARE(form.fontBox->currentText(), QStringLiteral("DejaVu Sans"));

        // Unticking keeps the short list and falls back to its first family at 12.
        form.allCk->setChecked(false);
        QCOMPARE(items(form.fontBox), QStringList({ "Courier", "Times" }));
        QCOMPARE(form.fontBox->currentText(), QStringLiteral("Courier"));
        QCOMPARE(form.sizeBox->currentText(), QStringLiteral("12"));
        QVERIFY(!form.allCk->isChecked());

        // A family of the short list keeps its size across the toggle.
        form.setDefaultFont(QStringLiteral("Times"), 9);
        form.allCk->setChecked(true);
        form.allCk->setChecked(false);
        QCOMPARE(form.fontBox->currentText(), QStringLiteral("Times"));
        QCOMPARE(form.sizeBox->currentText(), QStringLiteral("9"));
        const QFont font = form.getFont();
        QCOMPARE(font.family(), QStringLiteral("Times"));
        QCOMPARE(font.weight(), QFont::Normal);
        QVERIFY(!font.italic());
    }

    void buildDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        // The texts have the form of the compiler's __DATE__, which pads a single-digit day with a
        // second space. A text that cannot be read as a real date, be it for its month name, its
        // day or being empty, gives today's date.
        QTest::newRow("compiler form") << "Dec 16 2026" << QDate(2026, 12, 16);
        QTest::newRow("single-digit day") << "Mar  7 2026" << QDate(2026, 3, 7);
        QTest::newRow("foreign month") << "Mär  7 2026" << QDate::currentDate();
        QTest::newRow("no such day") << "Feb 30 2026" << QDate::currentDate();
        QTest::newRow("empty") << "" << QDate::currentDate();
    }

    void buildDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(AboutDialog::readBuildDate(text), expected);
    }

    void aboutBox()
    {
        QPixmap icon(32, 32);
        icon.fill(Qt::blue);
        // The version holds angle brackets to check that it is escaped before it goes into the
        // rich text of the label; unescaped, "<beta>" would be taken for a tag and vanish.
        AboutDialog about(nullptr, icon, QStringLiteral("2.1 <beta>"), QStringLiteral("Jan  5 2026"));
        QCOMPARE(about.windowTitle(), QStringLiteral("Ostrella - About"));
        QVERIFY(!about.testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(about.okBtn->isDefault());
        QVERIFY(!about.logoLbl->pixmap().isNull());
        QVERIFY(about.mesgLbl->text().contains(QStringLiteral("Version: 2.1 &lt;beta&gt;")));
        QVERIFY(about.mesgLbl->text().contains(QStringLiteral("Build: 2026/01/05")));
        // The last year of the range comes from the build date, here 2026.
        QVERIFY(about.copyright->text().contains(QStringLiteral("2016-2026")));
        QCOMPARE(about.size(), QSize(368, 270));
        about.resize(600, 600);
        // The width stays at 368 and the height stops at 300, so a request for 600 by 600 ends at
        // 368 by 300.
        QCOMPARE(about.size(), QSize(368, 300));

        AboutDialog foreign(nullptr, icon, QStringLiteral("1"), QStringLiteral("Mär  7 2026"));
        QVERIFY(foreign.copyright->text().contains(QString::number(QDate::currentDate().year())));
        QVERIFY(foreign.mesgLbl->text().contains(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))));
    }
};

OST_TEST(FontAboutTest)
#include "tst_fontabout.moc"
